#include "wizard/list_records.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

#include "platform/items/code_page_437.h"
#include "wizard/check_list.h"
#include "wizard/error_line.h"
#include "wizard/pages.h"
#include "wizard/plain_list_records.h"
#include "wizard/visible_bytes.h"

namespace wizard {

namespace {

// The widest integer, -32768, and a line number of a list of a billion lines.
constexpr size_t kIntegerWidth = 6;
constexpr size_t kLineWidth = 10;

// The longest line a record read item by item gives: three texts of the longest length, each
// byte shown in at most six bytes, and the rest.
constexpr size_t kExactRecordMax = 6 * 3 * platform::ItemReader::kMaxTextLength + 256;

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
  // Written out a block at a time. A reading that meets a change by another program starts
  // again from the first record: that change is a record being appended, or a list replaced
  // under its name while the open one reads on unchanged, so the records already written out
  // are the same and are not written twice.
  constexpr size_t kBlockBytes = 64 * 1024;
  // A block, and room after it for the longest record that may still be put before it goes out.
  const size_t capacity = kBlockBytes + std::max(kPlainRecordJsonMax, kExactRecordMax);
  const std::unique_ptr<char[]> block(new char[capacity]);
  char* out = block.get();
  uint64_t written = 0;  // records written out
  uint64_t seen = 0;     // records of this reading
  auto write_out = [&] {
    std::cout.write(block.get(), out - block.get());
    out = block.get();
    written = seen;
  };
  auto put = [&](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    *out++ = '\n';
  };
  ListVisitor visitor;
  visitor.start = [&] {
    out = block.get();
    seen = 0;
    if (!json && written == 0) {
      put(RecordColumnTitles());
    }
  };
  visitor.seen = [&](const ListRecord& record, const platform::ItemReader::Place& first_item) {
    if (++seen <= written) {
      return;
    }
    put(json ? RecordJson({first_item.line, record}) : RecordColumns({first_item.line, record}));
    if (out - block.get() >= static_cast<ptrdiff_t>(kBlockBytes)) {
      write_out();
    }
  };
  // Plain records straight from their bytes: each one line, so their lines are counted on.
  visitor.plain = [&](std::string_view bytes, uint64_t records, uint64_t first_line) {
    const char* record = bytes.data();
    LineDigits line(first_line);
    ListRecord read;
    for (uint64_t i = 0; i < records; ++i, line.Next()) {
      if (++seen <= written) {
        record = static_cast<const char*>(std::memchr(record, '\n', bytes.end() - record)) + 1;
        continue;
      }
      if (json) {
        record = WritePlainRecordJson(record, line, out);
      } else {
        record = ReadPlainRecord(record, read);
        put(RecordColumns({first_line + i, read}));
      }
      if (out - block.get() >= static_cast<ptrdiff_t>(kBlockBytes)) {
        write_out();
      }
    }
  };
  const ListCheck check = CheckList(fs, kListFileName, &visitor);
  write_out();
  std::cout << std::flush;
  if (check.status != 0) {
    std::cerr << CheckFailure(check, program, ListPath()) << std::flush;
  }
  return check.status;
}

}  // namespace wizard
