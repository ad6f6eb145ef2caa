/*
 * Plays a spool through a small state machine that holds the open page, the open line, the head's
 * column and the type size. Commands are recognised first; what remains moves the head or places a
 * character in the open line. Finished lines move into the page and finished pages into the
 * printout. Finishing must come last and once, because it closes what is still open and moves the
 * result out.
 */
#include "tools/print/printer_model.h"

#include <algorithm>
#include <unordered_map>

#include "platform/dos/encoding.h"

namespace {

constexpr char kOrganisation[] = "`@D_`";
constexpr char kTitle[] = "`@D>`";
constexpr char kLineEnd[] = "`@A";
constexpr char kRule[] = "`=`";

// A GB2312 pair as UTF-8 (U+FFFD when it is no character), decoded once.
const std::string& decode_pair(uint8_t first, uint8_t second) {
  static std::unordered_map<uint16_t, std::string> decoded;
  const uint16_t key = static_cast<uint16_t>(first << 8 | second);
  auto it = decoded.find(key);
  if (it != decoded.end()) return it->second;
  std::string utf8;
  const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
  if (!gb2312_to_utf8(std::string(pair, 2), &utf8)) utf8 = "\xEF\xBF\xBD";
  return decoded.emplace(key, utf8).first->second;
}

class Model {
 public:
  Printout finish() {
    // Input may end without a line feed. A rule has no characters, so the style is tested as well,
    // or a closing rule would be lost.
    if (!line_.chars.empty() || line_.style != PrintedStyle::normal) end_line();
    if (!page_.lines.empty()) end_page();
    int widest = 0;
    for (const PrintedPage& p : out_.pages) {
      for (const PrintedLine& l : p.lines) {
        for (const PrintedChar& c : l.chars) widest = std::max(widest, c.column + c.columns);
      }
    }
    // The right edge of the widest line decides for the whole printout: 80 columns stay narrow, 81
    // make it wide.
    out_.columns = widest <= kModelNarrowColumns ? kModelNarrowColumns : kModelWideColumns;
    return std::move(out_);
  }

  void feed(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n;) {
      if (starts(b, n, i, kOrganisation)) {
        line_.style = PrintedStyle::organisation;
        large_ = true;
        // sizeof counts the closing zero, hence the minus one.
        i += sizeof kOrganisation - 1;
      } else if (starts(b, n, i, kTitle)) {
        line_.style = PrintedStyle::title;
        large_ = true;
        i += sizeof kTitle - 1;
      } else if (starts(b, n, i, kLineEnd)) {
        // Only the size goes back to normal; the line keeps its organisation or title style.
        large_ = false;
        i += sizeof kLineEnd - 1;
      } else if (column_ == 0 && line_.chars.empty() && starts(b, n, i, kRule) &&
                 (i + 3 == n || b[i + 3] == '\n' || b[i + 3] == '\r')) {
        // This holds only at the start of an empty line with nothing but a line end or the end of
        // input behind it. Elsewhere the three characters are printed as text.
        line_.style = PrintedStyle::rule;
        i += sizeof kRule - 1;
      } else {
        i += put(b, n, i);
      }
    }
  }

 private:
  // A command cut off by the end of the input does not match and is printed as text.
  static bool starts(const uint8_t* b, size_t n, size_t i, const char* s) {
    for (size_t k = 0; s[k]; ++k) {
      if (i + k >= n || b[i + k] != static_cast<uint8_t>(s[k])) return false;
    }
    return true;
  }

  // One character or control at i; the bytes it took.
  size_t put(const uint8_t* b, size_t n, size_t i) {
    const uint8_t c = b[i];
    switch (c) {
      case '\n': end_line(); return 1;
      case '\f':
        if (!line_.chars.empty() || line_.style != PrintedStyle::normal) end_line();
        // At the top of a sheet the page broke at by itself, the form feed has nothing to skip.
        if (!page_.lines.empty() || !broke_by_itself_) end_page();
        // Only the first form feed after an automatic break is swallowed; a second one gives an
        // empty page.
        broke_by_itself_ = false;
        return 1;
      // The line's characters stay, so what follows prints over them.
      case '\r': column_ = 0; return 1;
      // Columns 0 to 7 go to 8, and column 8 goes to 16.
      case '\t': column_ = (column_ / 8 + 1) * 8; return 1;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) return 1;  // other controls print nothing
    if (c < 0x80) {
      place(std::string(1, static_cast<char>(c)), 1);
      return 1;
    }
    // When the second byte does not fit, only the first is used up, and the second is judged by
    // itself.
    if (c >= 0xA1 && i + 1 < n && b[i + 1] >= 0xA1 && b[i + 1] != 0xFF) {
      place(decode_pair(b[i], b[i + 1]), 2);
      return 2;
    }
    place("\xEF\xBF\xBD", 1);  // a byte that is no character
    return 1;
  }

  void place(const std::string& text, int columns) {
    if (large_) columns *= 2;
    // A two-column character fits at column 130, ending at 132, but at 131 it moves to the next
    // line.
    if (column_ + columns > kModelWideColumns) {
      // The end of the carriage: the printer goes on on the next line.
      PrintedStyle style = line_.style;
      end_line();
      line_.style = style;
    }
    // Since this comes before the overprinting step, spaces after a carriage return leave earlier
    // characters standing.
    if (text == " ") {  // a space moves the head and prints nothing
      column_ += columns;
      return;
    }
    // Printing over columns already printed replaces what was there.
    auto& chars = line_.chars;
    chars.erase(std::remove_if(chars.begin(), chars.end(),
                               [&](const PrintedChar& p) {
                                 // Two column ranges overlap when each starts before the other
                                 // ends. A pair placed at column 4 removes one at 3 but leaves one
                                 // at 2, which ends where the new one begins.
                                 return p.column < column_ + columns && column_ < p.column + p.columns;
                               }),
                chars.end());
    PrintedChar pc;
    pc.column = column_;
    pc.columns = columns;
    pc.large = large_;
    pc.text = text;
    // After a carriage return a character may belong before others, and page_text and the PDF
    // drawing rely on column order to fill the gaps.
    auto at = std::upper_bound(chars.begin(), chars.end(), column_,
                               [](int col, const PrintedChar& p) { return col < p.column; });
    chars.insert(at, pc);
    column_ += columns;
  }

  // Large type ends with the line even without its closing command. The 66th line closes the page
  // at once, and the flag is set after that so a form feed coming next is recognised.
  void end_line() {
    page_.lines.push_back(std::move(line_));
    line_ = PrintedLine{};
    column_ = 0;
    large_ = false;
    broke_by_itself_ = false;
    if (static_cast<int>(page_.lines.size()) >= kModelPageLines) {
      end_page();
      broke_by_itself_ = true;
    }
  }

  void end_page() {
    out_.pages.push_back(std::move(page_));
    page_ = PrintedPage{};
  }

  Printout out_;
  PrintedPage page_;
  PrintedLine line_;
  int column_ = 0;
  bool large_ = false;
  bool broke_by_itself_ = false;
};

}  // namespace

Printout model_printout(const uint8_t* bytes, size_t size) {
  Model m;
  m.feed(bytes, size);
  return m.finish();
}

std::vector<std::string> page_text(const PrintedPage& page) {
  std::vector<std::string> out;
  for (const PrintedLine& line : page.lines) {
    std::string text;
    // Counts printer columns, not bytes: a double-byte character advances it by 2 or more. A
    // character at column 10 after one ending at 4 gets six spaces before it.
    int column = 0;
    for (const PrintedChar& c : line.chars) {
      if (c.column > column) text.append(static_cast<size_t>(c.column - column), ' ');
      text += c.text;
      column = c.column + c.columns;
    }
    out.push_back(text);
  }
  return out;
}

bool is_box_drawing(const std::string& s) {
  // U+2500..U+257F is E2 94 80 .. E2 95 BF in UTF-8.
  return s.size() == 3 && static_cast<uint8_t>(s[0]) == 0xE2 &&
         (static_cast<uint8_t>(s[1]) == 0x94 || static_cast<uint8_t>(s[1]) == 0x95);
}
