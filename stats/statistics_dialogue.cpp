// The dialogue of a statistics: the window "统计器对话窗口" with its step
// markers, the lists of fields and time bases and the date and year prompts.
#include <cstring>
#include <functional>
#include <memory>

#include "forms/date_field.h"
#include "forms/list_picker.h"
#include "forms/text_field.h"
#include "query/name_dialogue.h"
#include "query/saved_conditions.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "stats/period_end.h"
#include "stats/row_sums.h"
#include "stats/statistics.h"
#include "stats/statistics_store.h"
#include "tables/error_code.h"

namespace {

const char kMarker[] = "\xA6\xB9";
const char kListHint[] =
    "请输入您的选择，↑、↓键移动，PageUp、PageDn键上下翻页，Home键到头，End 键到尾，Enter 键完成，Esc 退出";
// The position in this list is the time_basis code that is stored and given to period_end(), so
// the order must stay. ask_period() also relies on each text beginning with the same two
// characters.
const char* const kTimeBases[7] = {"按每天  统计", "按每周  统计", "按每半月统计", "按每月  统计",
                                   "按每季  统计", "按每半年统计", "按每年  统计"};
const char* const kYearBases[2] = {"按每年度月份统计", "按每年度季度统计"};

// The date and year last entered, for every statistics of the program run.
char g_date_preset[11] = "1990.01.01";
char g_year_preset[5] = "1900";

struct Geometry {
  int16_t x, y, w, h;
};
struct PickerShape {
  int16_t dx, dy, width, rows;
};

// What a chosen item leads to: take it, keep the list up, or give up.
enum class Verdict { kTake, kStay, kFail };

void append_text(char* dest, size_t size, const char* source) {
  // dest must already be terminated. In a buffer of 64, a text of 62 bytes leaves a size of 2 for
  // one more byte and the NUL; at 63 nothing is appended.
  const size_t used = std::strlen(dest);
  if (used + 1 < size) copy_text(dest + used, size - used, source);
}

// Keys read with read_key, no help topic at all.
constexpr int16_t kNoHelp = -1;

// A list of items in its window under a prompt window; keys from the help
// topic (or without help for kNoHelp). judge sees the chosen index.
// 0 when an item was taken, 1 on Esc or a failing verdict.
int16_t pick(Geometry list_at, PickerShape shape, Geometry prompt_at, const char* prompt, const char* const* items,
             int count, int16_t topic, const std::function<Verdict(int)>& judge) {
  // Both windows belong to this scope, so each return takes them down.
  ScopedWindow list_window(list_at.x, list_at.y, list_at.w, list_at.h, kLightRed, kWindowBox);
  list_window.open();
  auto list = std::make_unique<ListPicker>(list_window.get(), shape.dx, shape.dy, shape.width, shape.rows, kBlack,
                                           kLightGrey, kYellow, kGreen, kWindowSunken);
  for (int i = 0; i < count; ++i) list->set_value(items[i]);
  list->activate();
  ScopedWindow prompt_window(prompt_at.x, prompt_at.y, prompt_at.w, prompt_at.h, kLightGrey, kWindowList);
  prompt_window.open();
  window_text_opaque(prompt_window.get(), 0, 0, prompt, kLightRed, kLightGrey);
  for (;;) {
    const KeyCode key = topic < 0 ? read_key() : read_key_help(topic);
    if (key == kKeyEsc) return 1;
    if (list->handle_key(key) != 1) continue;
    const int chosen = list->selection();
    // An index outside the items is ignored, so judge can use it without a check. With an empty
    // list no index passes, and Esc is the one way out.
    if (chosen < 0 || chosen >= count) continue;
    const Verdict v = judge(chosen);
    if (v == Verdict::kTake) return 0;
    // kStay falls through to the next key with the list and its selection still up.
    if (v == Verdict::kFail) return 1;
  }
}

// The first field whose label begins with text (over text's length); -1 when none.
int16_t field_by_label(const TableSchema& t, const char* text) {
  const size_t n = std::strlen(text);
  for (int i = 0; i < t.field_count; ++i)
    if (std::strncmp(t.fields[i].label, text, n) == 0) return static_cast<int16_t>(i + 1);
  return -1;
}

// A field of the table chosen from the list of its labels, with the list's
// keys on the hint line meanwhile. A label that names no field is the
// chooser's error and the end; a field whose type is not one of types gets
// the box of refusal and the list stays; take is given the field taken.
int16_t pick_field(const TableSchema& t, const char* prompt, const char* const* items, int n, int16_t topic,
                   const char* types, ErrorCode refusal, const std::function<void(int16_t)>& take) {
  // The list's keys replace the hint line here and are blanked after pick(), whether a field was
  // taken or not.
  show_hint(kListHint);
  const int16_t r = pick({480, 72, 112, 234}, {8, 18, 8, 10}, {416, 306, 208, 36}, prompt, items, n, topic,
                         [&](int chosen) {
                           const int16_t f = field_by_label(t, items[chosen]);
                           if (f < 0) {
                             show_error(kErrChooser);
                             return Verdict::kFail;
                           }
                           const char type = t.fields[f - 1].type[0];
                           // strchr also finds the terminating NUL of types, so an empty type has
                           // to be refused by its own test.
                           if (type == '\0' || !std::strchr(types, type)) {
                             show_error(refusal);
                             return Verdict::kStay;
                           }
                           take(f);
                           return Verdict::kTake;
                         });
  show_hint(" ");
  return r;
}

}  // namespace

void Statistics::show_marker(int16_t x, int16_t y) { window_text_opaque(dialogue_, x, y, kMarker, kWhite, kLightBlue); }

// Blanks in the background colour cover 36 columns of 8 pixels, from x 16 to 304, so the marker
// disappears from whichever of its positions it held.
void Statistics::blank_row(int16_t y) { window_text_field(dialogue_, 16, y, "  ", kLightBlue, kLightBlue, 36); }

void Statistics::show_basis_text() {
  // x 112 is where the placeholder begins: 16 plus the 12 bytes before it at 8 pixels each. The
  // width of 16 holds the longest basis text.
  window_text_field(dialogue_, 112, 54, setup.time_basis_text, kLightRed, kLightBlue, 16);
}

void Statistics::show_counted_labels() {
  char text[64] = {};
  // Field numbers are 1-based, hence the - 1; counted_fields[0] must have been chosen or loaded
  // before this is called.
  copy_text(text, sizeof text, fields[setup.counted_fields[0] - 1].label);
  if (setup.extra_count) {
    append_text(text, sizeof text, " 和 ");
    append_text(text, sizeof text, fields[setup.counted_fields[1] - 1].label);
  }
  window_text_opaque(dialogue_, 152, 18, text, kLightRed, kLightBlue);
}

namespace {
// The dialogue window with its fixed texts; null when there was no memory.
Window* open_dialogue() {
  Window* w = window_create(144, 104, 336, 126, kLightBlue, kWindowSunken);
  if (!w) return nullptr;
  window_open(w);
  window_text_opaque(w, 16, 0, "━━━━━ 统计器对话窗口 ━━━━━", kWhite, kLightBlue);
  window_text_opaque(w, 16, 54, "统计时间为  什么时间范围", kYellow, kLightBlue);
  window_text_opaque(w, 16, 90, "■请按步骤与计算机统计器对话", kWhite, kLightBlue);
  return w;
}
}  // namespace

// Leads through the steps in a fixed order, each writing its choice to setup before the next one
// reads it. The marker moves under the words being settled, and the chosen label then replaces
// them. A step that gives 1 ends the dialogue.
int16_t Statistics::statistics_dialogue() {
  dialogue_ = open_dialogue();
  if (!dialogue_) {
    show_error(kErrNoMemory);
    return 1;
  }
  window_text_opaque(dialogue_, 16, 18, "按 什么内容 统计 什么内容", kYellow, kLightBlue);
  collect_date_fields();
  // Each exit after the window is up goes through here, so that dialogue_ is null again before the
  // destructor sees it.
  auto end = [this](int16_t r) {
    window_destroy(dialogue_);
    dialogue_ = nullptr;
    return r;
  };
  show_marker(64, 36);
  if (choose_grouping_field()) return end(1);
  window_text_opaque(dialogue_, 40, 18, fields[setup.grouping_field - 1].label, kLightRed, kLightBlue);
  blank_row(36);
  show_marker(176, 36);
  if (choose_counted_fields()) return end(1);
  show_counted_labels();
  blank_row(36);
  show_marker(152, 72);
  // An 'A' field gives one row per value over a chosen time span. The other type offered, 'D',
  // makes the months or quarters of a year the rows.
  if (fields[setup.grouping_field - 1].type[0] == 'A') {
    if (choose_time_basis()) return end(1);
    show_basis_text();
    blank_row(72);
    // Without a date field choose_time_basis() has already called whole_time(), so there is no
    // period to ask for.
    if (date_field_count > 0 && ask_period(false)) return end(1);
  } else {
    // time_field is not set on this path: a record is placed by the date in the grouping field
    // itself.
    if (choose_year_basis()) return end(1);
    show_basis_text();
    blank_row(72);
    if (ask_year_periods(false)) return end(1);
  }
  show_basis_text();
  blank_row(72);
  // Without comparison this gives 3 columns for one summed field and 4 for two; with comparison 7
  // and 11.
  result_columns = static_cast<int16_t>(setup.comparison() ? 4 * setup.extra_count + 7 : setup.extra_count + 3);
  return end(0);
}

// Shows the stored choices in the same window without asking for them again; the period prompts
// are the one thing to answer. Needs setup filled by load_statistics(), as the labels are looked
// up by its field numbers.
int16_t Statistics::statistics_redisplay() {
  dialogue_ = open_dialogue();
  if (!dialogue_) {
    show_error(kErrNoMemory);
    return 1;
  }
  char line[64] = "按 ";
  append_text(line, sizeof line, fields[setup.grouping_field - 1].label);
  append_text(line, sizeof line, " 统计");
  append_text(line, sizeof line, "   　　　");
  window_text_opaque(dialogue_, 16, 18, line, kYellow, kLightBlue);
  show_marker(64, 36);
  blank_row(36);
  show_marker(176, 36);
  show_counted_labels();
  blank_row(36);
  show_marker(152, 72);
  int16_t failed = 0;
  if (fields[setup.grouping_field - 1].type[0] == 'A') {
    show_basis_text();
    // With no date field in the table or none in the record, a stored basis and comparison are
    // dropped and the whole time is counted.
    if (date_field_count == 0 || setup.time_field < 1)
      whole_time();
    else
      failed = ask_period(true);
  } else {
    show_basis_text();
    failed = ask_year_periods(true);
  }
  // The window goes before the result is returned, so success and Esc share one way out.
  window_destroy(dialogue_);
  dialogue_ = nullptr;
  return failed;
}

int16_t Statistics::choose_grouping_field() {
  const char* items[kSchemaMaxFields] = {};
  int n = 0;
  for (int i = 0; i < field_count; ++i)
    if ((fields[i].type[0] == 'A' || fields[i].type[0] == 'D') && fields[i].kind != 'E') items[n++] = fields[i].label;
  // pick_field() finds the field again by its label, so the types are tested there once more
  // although the list was already filtered.
  return pick_field(*this, "请输入按什么内容进行统计", items, n, kHelpGroupingField, "AD", kErrCannotGroupBy,
                    [&](int16_t f) { setup.grouping_field = f; });
}

int16_t Statistics::choose_counted_fields() {
  const char* items[kSchemaMaxFields] = {};
  int n = 0;
  for (int i = 0; i < field_count; ++i)
    if (fields[i].type[0] == '$' || fields[i].type[0] == 'N') items[n++] = fields[i].label;
  if (pick_field(*this, "请输入您要进行统计的内容", items, n, kHelpCountedFields, "N$", kErrCannotSum, [&](int16_t f) {
        // The second field is reset together with the first, so that an earlier choice of two
        // fields cannot linger when the question below is answered with no.
        setup.counted_fields[0] = f;
        setup.counted_fields[1] = -1;
        setup.extra_count = 0;
      }))
    return 1;
  const int16_t f = setup.counted_fields[0];
  // The field after a 'Y' field is summed too unless the answer is no (Esc and Enter sum both).
  if (fields[f - 1].kind == 'Y' && f < field_count) {
    char question[64] = "是否统计相关的";
    // f is 1-based, so fields[f] is the field after the chosen one: for f = 3 the chosen field is
    // fields[2] and the related one fields[3]. The test f < field_count keeps this index inside
    // the table.
    append_text(question, sizeof question, fields[f].label);
    if (ask_yes_no(question, true) != YesNo::kNo) {
      setup.counted_fields[1] = static_cast<int16_t>(f + 1);
      setup.extra_count = 1;
    }
  }
  return 0;
}

// Expects at least one date field, as date_fields[0] is the default. The result of pick() is
// dropped, because after Esc that default simply stands.
int16_t Statistics::choose_time_field() {
  const char* items[kSchemaMaxFields] = {};
  for (int i = 0; i < date_field_count; ++i) items[i] = fields[date_fields[i] - 1].label;
  // Esc takes the first date field.
  setup.time_field = date_fields[0];
  (void)pick({480, 144, 112, 100}, {8, 10, 8, 3}, {384, 244, 224, 36}, "请输入按哪一个时间进行统计", items,
             date_field_count, kNoHelp, [&](int chosen) {
               // The items were listed in the order of date_fields, so the index leads straight to
               // the field number and no label is looked up.
               setup.time_field = date_fields[chosen];
               return Verdict::kTake;
             });
  return 0;
}

// Settles which date field places a record and then the length of the period. The field is asked
// for only when there are two or more. period_count is left alone here, unlike in
// choose_year_basis().
int16_t Statistics::choose_time_basis() {
  if (date_field_count == 0) {
    whole_time();
    return 0;
  }
  if (date_field_count >= 2)
    (void)choose_time_field();
  else
    setup.time_field = date_fields[0];
  return pick({480, 72, 144, 180}, {8, 18, 12, 7}, {416, 252, 208, 36}, "请输入统计的时间范围", kTimeBases, 7,
              kHelpTimeRange, [&](int chosen) {
                setup.time_basis = static_cast<int16_t>(chosen);
                copy_text(setup.time_basis_text, sizeof setup.time_basis_text, kTimeBases[chosen]);
                return Verdict::kTake;
              });
}

int16_t Statistics::choose_year_basis() {
  return pick({400, 180, 176, 90}, {8, 18, 16, 2}, {384, 270, 208, 36}, "请输入统计的时间范围", kYearBases, 2,
              kHelpYearRange, [&](int chosen) {
                // A period_count above 0 tells the rest of the statistics that the rows are
                // periods. The basis codes 3 and 4 are the positions of month and quarter in
                // kTimeBases.
                setup.period_count = chosen == 0 ? 12 : 4;
                setup.time_basis = chosen == 0 ? 3 : 4;
                copy_text(setup.time_basis_text, sizeof setup.time_basis_text, kYearBases[chosen]);
                return Verdict::kTake;
              });
}

int16_t Statistics::ask_date(bool comparison, DateValue* out) {
  ScopedWindow box(160, 246, 288, 72, kLightGrey, kWindowBox);
  box.open();
  // If the window could not be had, the field is placed by the coordinates the window would have
  // had.
  const int16_t x = box.get() ? box.get()->x : 160;
  const int16_t y = box.get() ? box.get()->y : 246;
  // The field snaps to the text grid (rows 270 to 287); the prompt stands below it.
  window_text_opaque(box.get(), 16, 36,
                     comparison ? "请输入被分析比较数据的开始时间：" : "请输入被统计数据的起始时间：", kLightRed,
                     kLightGrey);
  DateField field(static_cast<uint16_t>(x + 64), static_cast<uint16_t>(y + 36), kYellow, kGreen);
  field.set_value(g_date_preset);
  field.activate();
  for (;;) {
    const KeyCode key = read_key();
    if (key == kKeyEsc) return 1;
    // 0 means that the entry is not finished yet, so the next key is read.
    if (field.handle_key(key) == 0) continue;
    const char* text = field.get_value();
    // The entry is remembered before it is checked, so even a refused date is offered again at the
    // next prompt.
    copy_text(g_date_preset, sizeof g_date_preset, text);
    DateValue value = 0;
    // A text that is no date ends the prompt with 1 after the message; it is not asked again here.
    if (show_error(date_from_text(text, &value))) return 1;
    *out = value;
    return 0;
  }
}

int16_t Statistics::ask_year(int16_t* year) {
  ScopedWindow box(160, 246, 256, 72, kLightGrey, kWindowBox);
  box.open();
  const int16_t x = box.get() ? box.get()->x : 160;
  const int16_t y = box.get() ? box.get()->y : 246;
  // As the date prompt, below the field.
  window_text_opaque(box.get(), 16, 36, "请输入年份：", kLightRed, kLightGrey);
  TextField field(static_cast<uint16_t>(x + 64), static_cast<uint16_t>(y + 36), 4, kYellow, kBlue);
  field.set_value(g_year_preset);
  field.activate();
  for (;;) {
    const KeyCode key = read_key();
    if (key == kKeyEsc) return 1;
    if (field.handle_key(key) == 0) continue;
    char text[5] = {};
    copy_text(text, sizeof text, field.get_value());
    copy_text(g_year_preset, sizeof g_year_preset, text);
    int value = 0;
    // Reading stops at the first character that is not a digit: "1990" grows as 1, 19, 199, 1990,
    // while "19" followed by a blank gives 19 and an empty entry 0. Four digits give at most 9999,
    // which fits int16_t.
    for (int i = 0; i < 4 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    *year = static_cast<int16_t>(value);
    return 0;
  }
}

// Fills periods[0] and, if wanted, comparison_periods[0]. A stored statistics takes the decision
// to compare from its record; a new one asks. time_basis must be set first, since it fixes the
// length of both periods.
int16_t Statistics::ask_period(bool stored) {
  DateValue start = 0, end = 0;
  if (ask_date(false, &start)) return 1;
  if (show_error(period_end(setup.time_basis, start, &end))) return 1;
  setup.periods[0] = {start, end};
  bool compare = stored && setup.comparison();
  if (!stored) {
    char question[64] = "是否需要和某";
    // Skips the first two characters, 4 bytes, of the basis text: "按每月  统计" puts "月  统计" into the
    // question. The length test keeps the pointer inside a shorter text.
    append_text(question, sizeof question, std::strlen(setup.time_basis_text) > 4 ? setup.time_basis_text + 4 : "");
    append_text(question, sizeof question, "相比较");
    compare = ask_yes_no(question, false) == YesNo::kYes;
  }
  if (!compare) {
    setup.comparison_basis = kNoComparison;
    return 0;
  }
  DateValue from = 0;
  // Repeats until the comparison starts no later than the statistics period; the same day is
  // accepted. Esc leaves with 1.
  for (;;) {
    if (ask_date(true, &from)) return 1;
    if (from <= start) break;
    show_error(kErrDateOrder);
  }
  setup.comparison_basis = setup.time_basis;
  // end can be used again because the first period has already been copied into setup.
  if (show_error(period_end(setup.time_basis, from, &end))) return 1;
  setup.comparison_periods[0] = {from, end};
  return 0;
}

int16_t Statistics::ask_year_periods(bool stored) {
  int16_t year = 0;
  if (ask_year(&year)) return 1;
  // period_count must be 12 or 4 by now, from choose_year_basis() or the stored record; it decides
  // how many periods and labels are filled.
  if (show_error(build_year_periods(year, setup.period_count, setup.periods, setup.period_labels))) return 1;
  bool compare = stored && setup.comparison();
  if (!stored) compare = ask_yes_no("是否需要和某年相比较", false) == YesNo::kYes;
  if (!compare) {
    setup.comparison_basis = kNoComparison;
    return 0;
  }
  int16_t earlier = 0;
  for (;;) {
    if (ask_year(&earlier)) return 1;
    // The same year is accepted; a later one brings the message and the prompt again.
    if (earlier <= year) break;
    show_error(kErrDateOrder);
  }
  setup.comparison_basis = setup.time_basis;
  // No labels are asked for, because the comparison shares its rows, and so their labels, with the
  // statistics year.
  return show_error(build_year_periods(earlier, setup.period_count, setup.comparison_periods, nullptr)) ? 1 : 0;
}

int16_t Statistics::save_in_one_unit(int16_t overwrite) {
  // The conditions and the parameters of a named statistics are one entry:
  // both are stored or neither, so that the chooser never lists half of one.
  const char* tables[2] = {table_name(kSavedQueryConditions), table_name(kSavedStatistics)};
  // Both tables are named when the unit begins, before either is written.
  if (show_error(engine_begin_unit(tables, 2)) != 0) return 1;
  int16_t result = store_saved_flags(*this, overwrite, kSavedQueryConditions);
  // The parameters are written only after the conditions were stored, so result holds the first
  // failure.
  if (result == 0) result = write_stored_statistics(static_cast<TableId>(table_id), name, stored_parameters());
  // Abandoning the unit takes back conditions already stored when the parameters could not be
  // written.
  if (result != 0) {
    (void)engine_abandon_unit();
    return result;
  }
  return show_error(engine_commit_unit()) != 0 ? 1 : 0;
}

int16_t Statistics::name_and_save() {
  // The name dialogue supplies the overwrite value and calls back to save. The parameters come
  // from setup, so this also works after the schema has been closed, as in run_universal().
  return ask_name_and_save(kSavedQueryConditions, static_cast<TableId>(table_id), name, kSavedNameBytes,
                           [this](int16_t overwrite) { return save_in_one_unit(overwrite); });
}
