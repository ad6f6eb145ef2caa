#include "tools/table/ledger_check.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/dos/encoding.h"
#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "tables/open_table.h"

namespace {

// Field numbers of the stock tables, as the stock movements use them.
constexpr FieldHandle kStoreGoods = 1, kYearStart = 12, kStock = 21;
constexpr FieldHandle kNoteNumber = 1, kNoteGoods = 2, kNoteQuantity = 6, kNoteCovered = 7, kNoteDate = 9;
constexpr FieldHandle kShortageGoods = 1, kShortageQuantity = 6;
// Sums of doubles drift in the last digits, so 0.1 + 0.2 has to pass as 0.3.
constexpr double kTolerance = 1e-6;

// Both ends belong to the period. The index means the same period here, in Movements and in
// kPeriodNames.
struct Periods {
  DateValue start[3];  // year, quarter, month
  DateValue end[3];
};

struct Note {
  DateValue day;
  double in, out;  // the quantity on the side of its direction
};

struct Movements {
  std::vector<Note> notes;
  // Runs over the notes of all dates, unlike the totals by period.
  double shortage = 0;
};

// The stock-in and stock-out of the notes dated from start to end.
void moved_between(const Movements& m, DateValue start, DateValue end, double* in, double* out) {
  *in = *out = 0;
  for (const Note& n : m.notes)
    if (n.day >= start && n.day <= end) {
      *in += n.in;
      *out += n.out;
    }
}

// The first day of the period of level p (0 year, 1 quarter, 2 month) that
// lies `back` periods before the one holding day; false past the engine's range.
bool period_start_before(DateValue day, int p, int back, DateValue* out) {
  short m = 0, d = 0, y = 0;
  if (date_decode(day, &m, &d, &y) != 0) return false;
  const int months = p == 0 ? 12 : p == 1 ? 3 : 1;
  int index = y * 12 + (p == 0 ? 0 : p == 1 ? (m - 1) / 3 * 3 : m - 1) - back * months;
  return index >= 0 && date_encode(static_cast<short>(index % 12 + 1), 1, static_cast<short>(index / 12), out) == 0;
}

// The period a start day opens, as the listing names it: 2026, 2026-Q4, 2026-12.
std::string period_name(DateValue start, int p) {
  short m = 0, d = 0, y = 0;
  date_decode(start, &m, &d, &y);
  char text[16];
  if (p == 0)
    std::snprintf(text, sizeof text, "%04d", y);
  else if (p == 1)
    std::snprintf(text, sizeof text, "%04d-Q%d", y, (m - 1) / 3 + 1);
  else
    std::snprintf(text, sizeof text, "%04d-%02d", y, m);
  return text;
}

struct Disagreement {
  std::string goods, what;
  double stored, expected;
};

// Checks the shape of the text; whether there is such a day is left to date_encode in
// make_periods.
bool parse_date(const std::string& text, short* y, short* m, short* d) {
  int year = 0, month = 0, day = 0;
  char a = 0, b = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d", &year, &a, &month, &b, &day) != 5 || a != '-' || b != '-') return false;
  *y = static_cast<short>(year);
  *m = static_cast<short>(month);
  *d = static_cast<short>(day);
  return true;
}

// Each end is the day before the next period starts, so lengths of months and leap years need no
// table: for 2024-02-10 the month ends one day before 2024-03-01, on the 29th.
bool make_periods(const std::string& date, Periods* p) {
  short y = 0, m = 0, d = 0;
  if (date.empty()) {
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    y = static_cast<short>(local.tm_year + 1900);
    m = static_cast<short>(local.tm_mon + 1);
    d = static_cast<short>(local.tm_mday);
  } else if (!parse_date(date, &y, &m, &d)) {
    return false;
  }
  DateValue check = 0;
  if (date_encode(m, d, y, &check) != 0) return false;
  // First month of the quarter by whole-number division: November gives 10 / 3 * 3 + 1 = 10, and
  // the next quarter is then January of the following year.
  short quarter = static_cast<short>((m - 1) / 3 * 3 + 1);
  short next_quarter_year = quarter == 10 ? static_cast<short>(y + 1) : y;
  short next_quarter = quarter == 10 ? 1 : static_cast<short>(quarter + 3);
  short next_month_year = m == 12 ? static_cast<short>(y + 1) : y;
  short next_month = m == 12 ? 1 : static_cast<short>(m + 1);
  DateValue next[3];
  bool ok = date_encode(1, 1, y, &p->start[0]) == 0 && date_encode(quarter, 1, y, &p->start[1]) == 0 &&
            date_encode(m, 1, y, &p->start[2]) == 0;
  // The last year the engine knows has no next period: its end is its last day.
  if (date_encode(1, 1, static_cast<short>(y + 1), &next[0]) != 0) next[0] = kEngineLastDay + 1;
  if (date_encode(next_quarter, 1, next_quarter_year, &next[1]) != 0) next[1] = kEngineLastDay + 1;
  if (date_encode(next_month, 1, next_month_year, &next[2]) != 0) next[2] = kEngineLastDay + 1;
  for (int i = 0; i < 3; ++i) p->end[i] = next[i] - 1;
  return ok;
}

std::string text_of(RecordHandle r, FieldHandle f) {
  char buf[64] = {};
  get_alpha(r, f, sizeof buf, buf);
  return buf;
}

// Blank and NaN count as 0. A NaN would spread through the sums, and since comparing with it is
// false, the disagreement would go unreported.
double number_of(RecordHandle r, FieldHandle f) {
  double v = 0;
  short blank = 0;
  if (field_is_blank(r, f, &blank) != 0 || blank) return 0;
  get_double(r, f, &v);
  return std::isnan(v) ? 0 : v;
}

// Walks every record of a table; false (with the code) when it cannot be read.
template <typename Visit>
short walk(const std::string& name, Visit visit) {
  // Records are numbered from 1 and the count is taken once, before the loop. The first failing
  // code ends the walk, and visit is not called for a record that was not read.
  OpenTable t;
  short code = t.open(name.c_str());
  RecordNumber count = 0;
  if (!code) code = table_record_count(t.table(), &count);
  for (RecordNumber n = 1; !code && n <= count; ++n) {
    code = record_goto(t.table(), n);
    if (!code) code = record_get(t.table(), t.record());
    if (!code) visit(t.record());
  }
  return code;
}

// The field names of a table, empty when it cannot be opened.
std::vector<std::string> field_names(const std::string& table) {
  std::vector<std::string> names;
  OpenTable t;
  short count = 0;
  if (t.open(table.c_str()) != 0 || table_field_count(t.table(), &count) != 0) return names;
  for (short f = 1; f <= count; ++f) {
    char name[32] = {};
    if (field_name(t.table(), f, sizeof name - 1, name) != 0) return {};
    names.push_back(name);
  }
  return names;
}

// The tables on the drives the settings map into the installation (FLOPPY/
// for A:), where the note backups go; names without ".DB", sorted.
std::vector<std::string> backup_tables(const std::string& dir) {
  std::set<std::string> folders = {"FLOPPY"};
  for (const char* key : {"drive_A", "drive_B"}) {
    char value[256] = {};
    if (!settings_get(key, value, sizeof value)) continue;
    std::string folder = value;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (!folder.empty() && folder[0] != '/' && folder != "." && folder.find("..") == std::string::npos)
      folders.insert(folder);
  }
  std::vector<std::string> tables;
  for (const std::string& folder : folders) {
    DIR* d = opendir((dir + "/" + folder).c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".DB") == 0)
        tables.push_back(dir + "/" + folder + "/" + name.substr(0, name.size() - 3));
    }
    closedir(d);
  }
  std::sort(tables.begin(), tables.end());
  return tables;
}

// What STOCKLOG (written beside STORE) tells of changes without a note.
struct StockLog {
  struct StockSet {
    std::string day;
    double before, after;
  };
  std::map<std::string, std::vector<StockSet>> stock_sets;  // by goods, oldest first
  std::vector<std::string> cleared[2];                      // the days stock-in, stock-out notes were cleared
  std::vector<long> cleared_notes[2];
  // Each reorganisation with what the notes held for each goods as it ran.
  struct Reorganisation {
    DateValue day;
    int period;  // 0 monthly, 1 quarterly, 2 yearly
    std::map<std::string, std::pair<double, double>> sums;
  };
  std::vector<Reorganisation> reorganisations;
};

std::string day_text(DateValue day) {
  short m = 0, d = 0, y = 0;
  char text[24] = "?";
  if (date_decode(day, &m, &d, &y) == 0) std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

StockLog read_stock_log(const std::string& data) {
  StockLog log;
  short exists = 0;
  const std::string name = data + "STOCKLOG";
  if (table_exists(name.c_str(), &exists) != 0 || !exists) return log;
  std::map<std::string, std::map<std::string, std::pair<double, double>>> pending;  // by run
  (void)walk(name, [&](RecordHandle r) {
    const std::string kind = text_of(r, 1);
    DateValue day = 0;
    get_date(r, 2, &day);
    if (kind == "SETSTOCK") {
      log.stock_sets[text_of(r, 3)].push_back({day_text(day), number_of(r, 4), number_of(r, 5)});
    } else if (kind == "REORGSUMS") {
      pending[text_of(r, 7)][text_of(r, 3)] = {number_of(r, 4), number_of(r, 5)};
    } else if (kind == "REORG") {
      // A run counts once its mark follows its sums.
      const std::string run = text_of(r, 7);
      log.reorganisations.push_back({day, static_cast<int>(number_of(r, 6)), pending[run]});
      pending.erase(run);
    } else if (kind == "CLEARIN" || kind == "CLEAROUT") {
      const int side = kind == "CLEARIN" ? 0 : 1;
      log.cleared[side].push_back(day_text(day));
      log.cleared_notes[side].push_back(static_cast<long>(number_of(r, 6)));
    }
  });
  return log;
}

// The directory is field 2 of record 5 of CONFIG. Callers append table names without a slash, so
// the stored value has to end in one. The path means nothing when *code is set.
std::string data_directory(const std::string& dir, short* code) {
  OpenTable config;
  *code = config.open((dir + "/CONFIG").c_str());
  char value[32] = {};
  if (!*code) *code = record_goto(config.table(), 5);
  if (!*code) *code = record_get(config.table(), config.record());
  if (!*code) *code = get_alpha(config.record(), 2, sizeof value, value);
  return dir + "/" + value;
}

// Bytes that do not convert are shown as they are, so the goods still appears in the list.
std::string utf8_of(const std::string& gb) {
  std::string out;
  return gb2312_to_utf8(gb.c_str(), &out) ? out : gb;
}

// Ten significant digits hide rounding noise: 0.30000000000000004 prints as 0.3.
std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

int ledger_check(const std::string& dir, const std::string& date, FILE* out, FILE* err) {
  Periods periods;
  if (!make_periods(date, &periods)) {
    std::fprintf(err, "storedoc-table: %s is not a date (YYYY-MM-DD)\n", date.c_str());
    return 2;
  }
  short code = 0;
  const std::string data = data_directory(dir, &code);
  if (code) {
    std::fprintf(err, "storedoc-table: %s/CONFIG cannot be read (engine code %d)\n", dir.c_str(), code);
    return 2;
  }
  std::map<std::string, Movements> moved;
  long notes = 0;
  std::vector<std::string> remarks;
  for (int direction = 0; direction < 2 && !code; ++direction) {
    const std::string table = data + (direction == 0 ? "INCOSTOR" : "OUPTSTOR");
    std::set<std::string> numbers;  // the note numbers counted, a note once however many copies hold it
    auto take = [&](RecordHandle r) {
      if (!numbers.insert(text_of(r, kNoteNumber)).second) return false;
      ++notes;
      Movements& m = moved[text_of(r, kNoteGoods)];
      double quantity = number_of(r, kNoteQuantity), covered = number_of(r, kNoteCovered);
      DateValue day = 0;
      get_date(r, kNoteDate, &day);
      m.notes.push_back({day, direction == 0 ? quantity : 0, direction == 0 ? 0 : quantity});
      m.shortage += direction == 0 ? -covered : covered - quantity;
      return true;
    };
    code = walk(table, [&](RecordHandle r) { (void)take(r); });
    if (code) {
      std::fprintf(err, "storedoc-table: %s cannot be read (engine code %d)\n", table.c_str(), code);
      break;
    }
    // Notes cleared from the table after a backup are still the ledger's:
    // the backups on the mapped drives with the note table's fields count too.
    const std::vector<std::string> fields = field_names(table);
    for (const std::string& backup : backup_tables(dir)) {
      if (field_names(backup) != fields) continue;
      long only_there = 0;
      if (walk(backup, [&](RecordHandle r) { only_there += take(r) ? 1 : 0; }) != 0) continue;
      if (only_there)
        remarks.push_back(std::to_string(only_there) + (direction == 0 ? " stock-in" : " stock-out") +
                          " notes are held in the backup " + backup.substr(dir.size() + 1) +
                          " only (cleared from the table), and counted");
    }
  }
  if (code) return 2;

  static const char* const kPeriodNames[3] = {"YEAR", "QUAR", "MONTH"};
  static const char* const kPeriodWords[3] = {"year", "quarter", "month"};
  struct StoreRow {
    std::string goods;
    double stock, start[3], in[3], out[3];
  };
  std::vector<StoreRow> rows;
  code = walk(data + "STORE", [&](RecordHandle r) {
    StoreRow row;
    row.goods = text_of(r, kStoreGoods);
    row.stock = number_of(r, kStock);
    for (int p = 0; p < 3; ++p) {
      row.start[p] = number_of(r, static_cast<FieldHandle>(kYearStart + p));
      row.in[p] = number_of(r, static_cast<FieldHandle>(15 + 2 * p));
      row.out[p] = number_of(r, static_cast<FieldHandle>(16 + 2 * p));
    }
    rows.push_back(row);
  });
  if (code) {
    std::fprintf(err, "storedoc-table: %sSTORE cannot be read (engine code %d)\n", data.c_str(), code);
    return 2;
  }
  const long goods = static_cast<long>(rows.size());
  std::vector<Disagreement> found;
  const StockLog log = read_stock_log(data);
  for (const StoreRow& row : rows) {
    // A stock set by hand since a period began leaves the period's balance off
    // by what it changed: by the last change, or the last few together.
    auto set_by_hand = [&](double off) {
      auto it = log.stock_sets.find(row.goods);
      if (it == log.stock_sets.end()) return false;
      double changed = 0;
      for (auto set = it->second.rbegin(); set != it->second.rend(); ++set) {
        changed += set->after - set->before;
        if (std::fabs(changed - off) <= kTolerance) return true;
      }
      return false;
    };
    bool named = false;
    for (int p = 0; p < 3; ++p) {
      const std::string name = kPeriodNames[p];
      const double balance = row.start[p] + row.in[p] - row.out[p];
      if (std::fabs(balance - row.stock) <= kTolerance) continue;
      if (set_by_hand(row.stock - balance)) {
        if (!named) {
          const auto& last = log.stock_sets.at(row.goods).back();
          remarks.push_back(utf8_of(row.goods) + ": stock set by hand on " + last.day + " (" +
                            number_text(last.before) + " to " + number_text(last.after) + "), no note moved it");
          named = true;
        }
        continue;
      }
      found.push_back({row.goods, "STOCKNUM = " + name + "BEG + " + name + "IN - " + name + "OUT", row.stock, balance});
    }
  }
  for (int side = 0; side < 2; ++side)
    for (size_t i = 0; i < log.cleared[side].size(); ++i)
      remarks.push_back(std::string(side == 0 ? "stock-in" : "stock-out") + " notes cleared on " +
                        log.cleared[side][i] + " (" + std::to_string(log.cleared_notes[side][i]) + " notes)");
  // A period's totals run from the last reorganisation of its length, which
  // nothing records: the start that explains STORE's totals best is taken,
  // the reference date's period first, then each earlier one (a new month not
  // reorganised yet keeps the totals of the months since the last run). Only
  // what no start explains is a disagreement.
  constexpr int kPeriodsBack[3] = {3, 8, 24};
  const bool cleared_in = !log.cleared[0].empty(), cleared_out = !log.cleared[1].empty();
  for (int p = 0; p < 3; ++p) {
    // A reorganisation recorded: the period's totals are what the notes
    // gained since it ran, whatever their dates.
    const StockLog::Reorganisation* last = nullptr;
    for (const auto& run : log.reorganisations)
      if (run.period >= 2 - p) last = &run;
    if (last) {
      for (const StoreRow& row : rows) {
        double in = 0, out_total = 0;
        auto it = moved.find(row.goods);
        if (it != moved.end())
          for (const Note& n : it->second.notes) {
            in += n.in;
            out_total += n.out;
          }
        auto before = last->sums.find(row.goods);
        if (before != last->sums.end()) {
          in -= before->second.first;
          out_total -= before->second.second;
        }
        const std::string name = kPeriodNames[p];
        if (std::fabs(row.in[p] - in) > kTolerance && !(cleared_in && row.in[p] > in))
          found.push_back({row.goods, name + "IN", row.in[p], in});
        if (std::fabs(row.out[p] - out_total) > kTolerance && !(cleared_out && row.out[p] > out_total))
          found.push_back({row.goods, name + "OUT", row.out[p], out_total});
      }
      if (last->day < periods.start[p])
        remarks.push_back(std::string("the last ") + kPeriodWords[p] + "ly reorganisation ran on " +
                          day_text(last->day) + ", for " + period_name(last->day, p) + ": " +
                          period_name(periods.start[p], p) + " is not reorganised yet");
      continue;
    }
    std::vector<Disagreement> best;
    DateValue best_start = periods.start[p];
    bool have_best = false;
    for (int back = 0; back <= kPeriodsBack[p]; ++back) {
      DateValue start = 0;
      if (!period_start_before(periods.start[p], p, back, &start)) break;
      std::vector<Disagreement> seen;
      for (const StoreRow& row : rows) {
        // A period reorganised since it began (or a goods set up in it) starts afresh.
        const bool fresh = row.in[p] == 0 && row.out[p] == 0 && std::fabs(row.start[p] - row.stock) <= kTolerance;
        if (fresh) continue;
        double in = 0, out_total = 0;
        auto it = moved.find(row.goods);
        if (it != moved.end()) moved_between(it->second, start, periods.end[p], &in, &out_total);
        const std::string name = kPeriodNames[p];
        // Notes cleared without a backup took their part of the totals with them.
        if (std::fabs(row.in[p] - in) > kTolerance && !(cleared_in && row.in[p] > in))
          seen.push_back({row.goods, name + "IN", row.in[p], in});
        if (std::fabs(row.out[p] - out_total) > kTolerance && !(cleared_out && row.out[p] > out_total))
          seen.push_back({row.goods, name + "OUT", row.out[p], out_total});
      }
      if (!have_best || seen.size() < best.size()) {
        best = seen;
        best_start = start;
        have_best = true;
      }
      if (best.empty()) break;
    }
    if (best_start != periods.start[p])
      remarks.push_back(std::string("the ") + kPeriodWords[p] + "'s totals run from " + period_name(best_start, p) +
                        ": the last reorganisation was for " + period_name(best_start, p) + ", " +
                        period_name(periods.start[p], p) + " is not reorganised yet");
    found.insert(found.end(), best.begin(), best.end());
  }
  // Goods deleted from STORE (a reorganisation offers it at zero stock) keep their notes.
  for (const auto& [g, m] : moved) {
    bool held = false;
    for (const StoreRow& row : rows) held = held || row.goods == g;
    if (!held)
      remarks.push_back(utf8_of(g) + " is not in STORE: its " + std::to_string(m.notes.size()) +
                        " notes moved no stock it holds");
  }
  std::map<std::string, double> shortages;
  long shortage_records = 0;
  code = walk(data + "LACKGOOD", [&](RecordHandle r) {
    ++shortage_records;
    shortages[text_of(r, kShortageGoods)] += number_of(r, kShortageQuantity);
  });
  if (code) {
    std::fprintf(err, "storedoc-table: %sLACKGOOD cannot be read (engine code %d)\n", data.c_str(), code);
    return 2;
  }
  for (auto& [g, m] : moved)
    if (!shortages.count(g)) shortages[g] = 0;
  for (auto& [g, stored] : shortages) {
    double expected = moved.count(g) ? moved[g].shortage : 0;
    // The shortages follow from the notes: cleared ones leave them unexplained, not wrong.
    if (std::fabs(stored - expected) > kTolerance && !cleared_in && !cleared_out)
      found.push_back({g, "LACKNUM", stored, expected});
  }

  for (const std::string& remark : remarks) std::fprintf(out, "note: %s\n", remark.c_str());
  if (found.empty()) {
    std::fprintf(out, "ledger agrees: %ld goods in STORE, %ld notes, %ld shortages\n", goods, notes, shortage_records);
    return 0;
  }
  std::fprintf(out, "%-10s %-34s %12s %12s\n", "goods", "what", "stored", "from notes");
  for (const Disagreement& d : found)
    std::fprintf(out, "%-10s %-34s %12s %12s\n", utf8_of(d.goods).c_str(), d.what.c_str(),
                 number_text(d.stored).c_str(), number_text(d.expected).c_str());
  std::fprintf(out, "%zu disagreements\n", found.size());
  return 1;
}
