// Arbitrary condition texts through the three conditions: load_text, parse and
// the record tests. The first byte picks the kind and the match mode; the bytes
// up to the first NUL are the saved text after its set digit, the rest the
// record values tested (texts split at NUL, numbers and dates from 8 and 4 bytes).
// Besides the sanitizers' checks: a saved text reads back to itself, and parsing
// twice tests alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/glyph_source.h"
#include "fuzz/scratch_dir.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/vga/vga.h"
#include "query/date_condition.h"
#include "query/number_condition.h"
#include "query/text_condition.h"
#include "screen/key_source.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "conditions_fuzz: %s\n", what);
    std::abort();
  }
}

// The saved text must read back to the same saved text.
void round_trip(QueryCondition& cond, QueryCondition& copy) {
  const std::string saved = cond.save_text();
  copy.load_text(saved.c_str());
  check(saved == copy.save_text(), "a saved text reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    // A folder of its own for the glyph file the error boxes draw from.
    if (enter_scratch_dir("conditions-fuzz")) (void)link_glyph_file();
    vga_reset();
    clock_use_virtual(true);
    dos_set_stop_after_script(kDosNeverStop);
    dos_set_fixed_date(DosDate{1996, 2, 29});
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  key_script_set_bytes(nullptr, 0);  // error boxes wait for keys of 0
  const uint8_t selector = data[0];
  const char* begin = reinterpret_cast<const char*>(data + 1);
  const char* end = reinterpret_cast<const char*>(data + size);
  const char* nul = static_cast<const char*>(std::memchr(begin, 0, static_cast<size_t>(end - begin)));
  const std::string text = std::string(1, (selector & 0x08) ? '1' : '0') + std::string(begin, nul ? nul : end);
  const char* values = nul ? nul + 1 : end;
  const size_t value_bytes = static_cast<size_t>(end - values);

  switch (selector % 3) {
    case 0: {
      TextCondition cond(nullptr, 0, "名称"), copy(nullptr, 1, "名称");
      cond.load_text(text.c_str());
      if (selector & 0x10) cond.set_match_mode('1');
      round_trip(cond, copy);
      if (cond.parse() != 0) break;
      std::vector<std::string> records;
      for (const char* p = values; p < end;) {
        const char* q = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        records.emplace_back(p, q ? q : end);
        p = q ? q + 1 : end;
      }
      records.emplace_back();
      std::vector<int16_t> first;
      for (const std::string& r : records) first.push_back(cond.test_text(r.c_str()));
      for (int16_t i = 0; i <= cond.part_count(); ++i) check(std::strlen(cond.part_text(i)) <= 40, "long part");
      check(cond.parse() == 0, "a second parse failed");
      for (size_t i = 0; i < records.size(); ++i) check(first[i] == cond.test_text(records[i].c_str()), "parse twice");
      break;
    }
    case 1: {
      NumberCondition cond(nullptr, 0, "数量"), copy(nullptr, 1, "数量");
      cond.load_text(text.c_str());
      round_trip(cond, copy);
      if (cond.parse() != 0) break;
      std::vector<double> records = {0, -0.0, 1, -1, 1e300, cond.part(0).value};
      for (size_t i = 0; i + 8 <= value_bytes; i += 8) {
        double v;
        std::memcpy(&v, values + i, 8);
        records.push_back(v);
      }
      std::vector<int16_t> first;
      for (double r : records) first.push_back(cond.test_number(&r));
      check(cond.parse() == 0, "a second parse failed");
      for (size_t i = 0; i < records.size(); ++i) check(first[i] == cond.test_number(&records[i]), "parse twice");
      break;
    }
    default: {
      DateCondition cond(nullptr, 0, "日期"), copy(nullptr, 1, "日期");
      cond.load_text(text.c_str());
      round_trip(cond, copy);
      DateValue from = 0, to = 0;
      if (cond.get_range(&from, &to) != 0) break;
      check(from <= to, "a range that ends before it starts");
      for (size_t i = 0; i + 4 <= value_bytes; i += 4) {
        DateValue v;
        std::memcpy(&v, values + i, 4);
        check(cond.test_date(&v) == (from <= v && v <= to), "a date test outside its range");
      }
      break;
    }
  }
  return 0;
}
