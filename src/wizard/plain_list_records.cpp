#include "wizard/plain_list_records.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "platform/items/number_text.h"
#include "wizard/record_json.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace wizard {

namespace {

// A byte that ends a plain integer: the comma before the next item, or the CR of the line end.
bool EndsInteger(char byte) {
  return byte == ',' || byte == '\r';
}

// The value of the plain integer in [begin, end), by the exact rules: a plain integer always
// has one that fits.
int16_t PlainIntegerValue(const char* begin, const char* end) {
  platform::NumberText number;
  for (const char* at = begin; at != end; ++at) {
    number.Feed(static_cast<unsigned char>(*at));
  }
  int16_t value = 0;
  number.Result(value);
  return value;
}

const char* IntegerEnd(const char* at) {
  while (!EndsInteger(*at)) {
    ++at;
  }
  return at;
}

template <size_t N>
void Put(char*& out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  out += N - 1;
}

// The plain integer in [integer, end), written at `out` as its value. Digits without a leading
// zero, with or without a minus before them, are the value as written: copied, eight bytes at
// once, as there is room for them on both sides. Anything else by the exact rules.
[[gnu::always_inline]] inline void WriteInteger(const char* integer, const char* end, char*& out) {
  const auto length = static_cast<size_t>(end - integer);
  const size_t sign = *integer == '-' ? 1 : 0;
  const char* digits = integer + sign;
  if (platform::LeadingDigits(digits) >= length - sign && length > sign &&
      (*digits != '0' || length == 1)) {
    std::memcpy(out, integer, 8);
    out += length;
  } else {
    out = std::to_chars(out, out + 8, PlainIntegerValue(integer, end)).ptr;
  }
}

// The plain integer at `at`, written at `out`. Returns where it ends.
[[gnu::always_inline]] inline const char* WritePlainInteger(const char* at, char*& out) {
  const char* end = IntegerEnd(at);
  WriteInteger(at, end, out);
  return end;
}

// The text in quotes at `at`, its opening quote, written at `out` as a JSON string. Returns the
// place after its closing quote. Bytes after those written may be written too, as `out` has room:
// what comes next writes over them.
[[gnu::always_inline]] inline const char* WritePlainText(const char* at, char*& out) {
  char* o = out;
  *o++ = '"';
  const char* text = at + 1;
  for (;;) {
#if defined(__x86_64__)
    // Sixteen bytes at a time, up to the first that a JSON string cannot hold as it is, but for
    // backslashes, which paths are full of: after the copy of all sixteen, the bytes from each
    // backslash on are copied again one place further on, so that each backslash is doubled.
    // The copies do not wait for each other, as a loop that restarts after each one would.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),  // and above 127
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
    const auto stop =
        static_cast<uint32_t>(std::countr_zero(_mm_movemask_epi8(special) | 0x10000u));
    auto backslashes =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')))) &
        ((1u << stop) - 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
    uint32_t doubled = 0;
    while (backslashes != 0) {
      const auto place = static_cast<uint32_t>(std::countr_zero(backslashes));
      backslashes &= backslashes - 1;
      ++doubled;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + place + doubled),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + place)));
    }
    text += stop;
    o += stop + doubled;
    if (stop == 16) {
      continue;
    }
#else
    while (static_cast<unsigned char>(*text) >= 0x20 && static_cast<unsigned char>(*text) < 0x7F &&
           *text != '"') {
      if (*text == '\\') {
        *o++ = '\\';
      }
      *o++ = *text++;
    }
#endif
    const auto byte = static_cast<unsigned char>(*text++);
    if (byte == '"') {
      break;
    }
    o = WriteJsonEscape(o, byte);
  }
  *o++ = '"';
  out = o;
  return text;
}

const char* ReadPlainInteger(const char* at, int16_t& value) {
  const char* end = IntegerEnd(at);
  value = PlainIntegerValue(at, end);
  return end;
}

const char* ReadPlainText(const char* at, std::string& text) {
  const char* quote = at + 1;
  while (*quote != '"') {
    ++quote;  // a text may hold bytes 0: no string function sees its end
  }
  text.assign(at + 1, quote);
  return quote + 1;
}

}  // namespace

LineDigits::LineDigits(uint64_t line) {
  size_ = static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, line).ptr - digits_);
}

namespace {

// The bytes of the 64 from a record's start as masks, bit i for byte i: quotes, backslashes, and
// the bytes that a text may not hold here (control bytes, CR among them, 127 and those above);
// commas in the first sixteen, where the first integer ends.
struct WindowClasses {
  uint64_t quotes = 0, backslashes = 0, others = 0;
  uint32_t first_commas = 0;
};

#if defined(__x86_64__)
WindowClasses ClassifyWindow(const char* bytes) {
  WindowClasses classes;
  auto mask = [](__m128i hits) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits)));
  };
  for (size_t part = 0; part < 4; ++part) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    if (part == 0) {
      classes.first_commas = static_cast<uint32_t>(mask(_mm_cmpeq_epi8(b, _mm_set1_epi8(','))));
    }
    classes.quotes |= mask(_mm_cmpeq_epi8(b, _mm_set1_epi8('"'))) << (16 * part);
    classes.backslashes |= mask(_mm_cmpeq_epi8(b, _mm_set1_epi8('\\'))) << (16 * part);
    // Signed, bytes above 127 lie below 0x20 with the control bytes.
    classes.others |= mask(_mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)),
                                        _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F))))
                      << (16 * part);
  }
  return classes;
}
#else
WindowClasses ClassifyWindow(const char* bytes) {
  WindowClasses classes;
  for (size_t i = 0; i < 64; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const uint64_t bit = uint64_t{1} << i;
    classes.quotes |= byte == '"' ? bit : 0;
    classes.backslashes |= byte == '\\' ? bit : 0;
    classes.others |= byte < 0x20 || byte >= 0x7F ? bit : 0;
    classes.first_commas |= i < 16 && byte == ',' ? static_cast<uint32_t>(bit) : 0;
  }
  return classes;
}
#endif

// The bits strictly between bits `first` and `last` (0..63).
uint64_t Between(unsigned first, unsigned last) {
  return ((uint64_t{1} << last) - 1) & ~((uint64_t{2} << first) - 1);
}

void Copy16s(char* to, const char* from, size_t count) {
  for (size_t copied = 0; copied < count; copied += 16) {
    std::memcpy(to + copied, from + copied, 16);
  }
}

// The text between the quotes at `open` and `close` of the window at `record`, written at `out`
// as a JSON string: copied sixteen bytes at a time, then from each backslash on copied again one
// place further on, so that each one is doubled; none of these copies waits for another.
[[gnu::always_inline]] inline void WriteWindowText(const char* record, uint64_t backslashes,
                                                   unsigned open, unsigned close, char*& out) {
  char* o = out;
  *o++ = '"';
  Copy16s(o, record + open + 1, close - open - 1);
  unsigned doubled = 0;
  for (backslashes &= Between(open, close); backslashes != 0; backslashes &= backslashes - 1) {
    const auto place = static_cast<unsigned>(std::countr_zero(backslashes));
    ++doubled;
    Copy16s(o + place - open - 1 + doubled, record + place, close - place);
  }
  o += close - open - 1 + doubled;
  *o++ = '"';
  out = o;
}

// A record's JSON line on `line`, as AppendRecordJson writes it, with a line feed; `write_item`
// writes item 0 to 5 (first, second, icon, name, command, last) at the place it is given.
template <class WriteItem>
[[gnu::always_inline]] inline void WriteJsonLine(const LineDigits& line, char*& out,
                                                 WriteItem write_item) {
  char* o = out;
  Put(o, "{\"line\":");
  std::memcpy(o, line.Data(), LineDigits::kCopied);
  o += line.Size();
  Put(o, ",\"first\":");
  write_item(0, o);
  Put(o, ",\"second\":");
  write_item(1, o);
  Put(o, ",\"icon\":");
  write_item(2, o);
  Put(o, ",\"name\":");
  write_item(3, o);
  Put(o, ",\"command\":");
  write_item(4, o);
  Put(o, ",\"last\":");
  write_item(5, o);
  Put(o, "}\n");
  out = o;
}

// The record written from one look at the 64 bytes from its start, when it lies whole in them and
// its texts hold no byte to escape but backslashes, as nearly every record does; nullptr, with
// nothing written, otherwise.
const char* WriteWindowRecord(const char* record, const LineDigits& line, char*& out) {
  const WindowClasses classes = ClassifyWindow(record);
  unsigned quotes[6];
  uint64_t left = classes.quotes;
  for (unsigned& quote : quotes) {
    if (left == 0) {
      return nullptr;
    }
    quote = static_cast<unsigned>(std::countr_zero(left));
    left &= left - 1;
  }
  // The CR that ends the record, after its last integer.
  const uint64_t after_texts = ~((uint64_t{2} << quotes[5]) - 1);
  const uint64_t texts =
      Between(quotes[0], quotes[1]) | Between(quotes[2], quotes[3]) | Between(quotes[4], quotes[5]);
  if ((classes.others & after_texts) == 0 || (classes.others & texts) != 0) {
    return nullptr;
  }
  const auto end = static_cast<unsigned>(std::countr_zero(classes.others & after_texts));
  const auto comma = static_cast<unsigned>(std::countr_zero(classes.first_commas));
  // Where each integer begins and ends in the record.
  const unsigned integers[3][2] = {{0, comma}, {comma + 1, quotes[0] - 1}, {quotes[5] + 2, end}};
  WriteJsonLine(line, out, [&](int item, char*& o) {
    if (item >= 2 && item <= 4) {
      const int text = item - 2;
      WriteWindowText(record, classes.backslashes, quotes[2 * text], quotes[2 * text + 1], o);
    } else {
      const unsigned* integer = integers[item == 5 ? 2 : item];
      WriteInteger(record + integer[0], record + integer[1], o);
    }
  });
  return record + end + 2;
}

// The record item by item, each found from where the one before ends.
const char* WriteRecordItemByItem(const char* record, const LineDigits& line, char*& out) {
  const char* at = record;
  WriteJsonLine(line, out, [&](int item, char*& o) {
    at = (item >= 2 && item <= 4 ? WritePlainText(at, o) : WritePlainInteger(at, o)) + 1;
  });
  return at + 1;  // past CR LF: the last item's end and the byte after it
}

}  // namespace

const char* WritePlainRecordJson(const char* record, const LineDigits& line, char*& out) {
  const char* end = WriteWindowRecord(record, line, out);
  return end != nullptr ? end : WriteRecordItemByItem(record, line, out);
}

const char* ReadPlainRecord(const char* record, ListRecord& into) {
  const char* at = ReadPlainInteger(record, into.first_integer) + 1;
  at = ReadPlainInteger(at, into.second_integer) + 1;
  at = ReadPlainText(at, into.icon_path) + 1;
  at = ReadPlainText(at, into.shortcut_name) + 1;
  at = ReadPlainText(at, into.command_line) + 1;
  return ReadPlainInteger(at, into.last_integer) + 2;
}

}  // namespace wizard
