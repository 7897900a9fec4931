#include "wizard/list_records.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/items/code_page_437.h"
#include "wizard/check_list.h"
#include "wizard/error_line.h"
#include "wizard/list_output.h"
#include "wizard/pages.h"
#include "wizard/visible_bytes.h"

namespace wizard {

namespace {

// The widest integer, -32768, and a line number of a list of a billion lines.
constexpr size_t kIntegerWidth = 6;
constexpr size_t kLineWidth = 10;

// `text` padded with blanks to `width` characters; a longer one is kept whole.
void AppendColumn(std::string& row, std::string_view text, size_t characters, size_t width,
                  bool last) {
  row += text;
  if (!last) {
    row.append(characters < width ? width - characters + 1 : 1, ' ');
  }
}

void AppendNumberColumn(std::string& row, int64_t value, size_t width) {
  const std::string text = std::to_string(value);
  row.append(text.size() < width ? width - text.size() : 0, ' ');
  row += text + ' ';
}

void AppendTextColumn(std::string& row, const std::string& bytes, size_t width, bool last) {
  std::string shown;
  size_t characters = 0;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    shown +=
        code >= 128 ? platform::Utf8FromCodePage437(std::string_view(&byte, 1)) : VisibleByte(code);
    characters += code >= 128 ? 1 : VisibleByte(code).size();
  }
  AppendColumn(row, shown, characters, width, last);
}

size_t FieldWidth(const PageLayout& layout) {
  return static_cast<size_t>(layout.max_length);
}

}  // namespace

std::string RecordColumnTitles() {
  std::string row;
  const struct {
    const char* title;
    size_t width;
    bool right;
  } titles[] = {{"LINE", kLineWidth, true},
                {"FIRST", kIntegerWidth, true},
                {"SECOND", kIntegerWidth, true},
                {"ICON", FieldWidth(IconPageLayout()), false},
                {"NAME", FieldWidth(NamePageLayout()), false},
                {"COMMAND", FieldWidth(CommandLinePageLayout()), false},
                {"LAST", kIntegerWidth, true}};
  for (const auto& column : titles) {
    const std::string title = column.title;
    if (column.right) {
      row.append(column.width - title.size(), ' ');
    }
    AppendColumn(row, title, column.right ? column.width : title.size(), column.width,
                 &column == &titles[std::size(titles) - 1]);
  }
  return row;
}

std::string RecordColumns(const ListedRecord& listed) {
  const ListRecord& record = listed.record;
  std::string row;
  AppendNumberColumn(row, static_cast<int64_t>(listed.line), kLineWidth);
  AppendNumberColumn(row, record.first_integer, kIntegerWidth);
  AppendNumberColumn(row, record.second_integer, kIntegerWidth);
  AppendTextColumn(row, record.icon_path, FieldWidth(IconPageLayout()), false);
  AppendTextColumn(row, record.shortcut_name, FieldWidth(NamePageLayout()), false);
  AppendTextColumn(row, record.command_line, FieldWidth(CommandLinePageLayout()), false);
  const std::string last = std::to_string(record.last_integer);
  row.append(kIntegerWidth - last.size(), ' ');
  return row + last;
}

int RunListCommand(std::string_view program, bool json, platform::FileSystem& fs) {
  // A reading that meets a change by another program starts again from the first record: that
  // change is a record being appended, or a list replaced under its name while the open one
  // reads on unchanged, so the records already handed over for writing are the same and are not
  // handed over twice.
  uint64_t handed = 0;  // records handed over by the readings so far
  uint64_t seen = 0;    // records of this reading
  ListCheck check;
  {
    ListOutput output(json);
    if (!json) {
      output.AddLine(RecordColumnTitles());
    }
    ListVisitor visitor;
    visitor.start = [&] {
      handed = std::max(handed, seen);
      seen = 0;
    };
    visitor.seen = [&](const ListRecord& record, const platform::ItemReader::Place& first_item) {
      if (++seen > handed) {
        output.AddLine(json ? RecordJson({first_item.line, record})
                            : RecordColumns({first_item.line, record}));
      }
    };
    visitor.plain = [&](std::string_view bytes, uint64_t records, uint64_t first_line) {
      const uint64_t skipped = handed > seen ? std::min(records, handed - seen) : 0;
      seen += records;
      const char* from = bytes.data();
      for (uint64_t i = 0; i < skipped; ++i) {
        from = static_cast<const char*>(std::memchr(from, '\n', bytes.end() - from)) + 1;
      }
      if (skipped < records) {
        output.AddPlain(std::string_view(from, static_cast<size_t>(bytes.end() - from)),
                        records - skipped, first_line + skipped);
      }
    };
    check = CheckList(fs, kListFileName, &visitor);
  }
  std::cout << std::flush;
  if (check.status != 0) {
    std::cerr << CheckFailure(check, program, ListPath()) << std::flush;
  }
  return check.status;
}

}  // namespace wizard
