// The result of a query: TMPTABLE made from the shown fields, filled with the
// records that pass, named and saved, browsed and printed, removed again.
#include <cstring>
#include <memory>
#include <new>

#include "forms/list_picker.h"
#include "platform/clock/clock.h"
#include "query/date_condition.h"
#include "query/name_dialogue.h"
#include "query/number_condition.h"
#include "query/query.h"
#include "query/saved_conditions.h"
#include "query/text_condition.h"
#include "report/print_report.h"
#include "report/screen_report.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"

namespace {

// The turning sign of the run: up, right, down, left.
const char* const kTurningSign[4] = {"\xA6\xB9", "\xA6\xBC", "\xA6\xBA", "\xA6\xBB"};

// The order matters: show_result_menu acts on the item's place, with 0 for browsing, 1 for
// printing and anything else for leaving.
const char* const kResultItems[3] = {"浏览结果", "打印结果", "退　　出"};

// Shows the error box of a failed engine call of the run's inner loop; false
// without a call for a call that went well.
bool failed(ErrorCode code) { return code != 0 && show_error(code) != 0; }

// The result menu's list with its caption, the cursor on the first item.
std::unique_ptr<ListPicker> make_result_list(Window* menu) {
  auto list = std::make_unique<ListPicker>(menu, 16, 18, 8, 3, kBlack, kLightGrey, kYellow, kGreen, kWindowSunken);
  for (const char* item : kResultItems) list->set_value(item);
  list->activate();
  window_text_opaque(menu, 0, 216, "请输入您的选择", kYellow, kLightRed);
  return list;
}

}  // namespace

// Replaces any earlier result table. A failed delete is passed over here, and it is the outcome of
// the create that decides the return value.
int16_t Query::create_result_table() {
  short exists = 0;
  if (table_exists(result_name, &exists) == 0 && exists) (void)table_delete(result_name);
  const char* names[kSchemaMaxFields] = {};
  const char* types[kSchemaMaxFields] = {};
  short n = 0;
  // The shown fields become columns without gaps, in field order. With flags 1,0,1 the first and
  // third fields become columns 1 and 2; copy_record and run_into_result_table count in the same
  // way.
  for (int i = 0; i < field_count; ++i) {
    if (display_flags[i] != '1') continue;
    names[n] = fields[i].name;
    types[n] = fields[i].type;
    ++n;
  }
  if (show_error(table_create(result_name, n, names, types))) return 1;
  result_state = 1;
  return 0;
}

// Parses the confirmed conditions and then lists them in tested_ with their fields, which both
// record_passes and engine_filters read. It must run before either of them; a parse error gives 1
// and leaves the old list as it was.
int16_t Query::parse_conditions() {
  for (int i = 0; i < condition_count; ++i)
    if (conditions[i] && conditions[i]->is_set() && conditions[i]->parse()) return 1;
  // The conditions follow the condition fields in field order; an
  // unconfirmed condition accepts every record and is not tested.
  tested_count_ = 0;
  int16_t number = 0;
  for (int i = 0; i < field_count && number < kSchemaMaxFields; ++i) {
    if (condition_flags[i] != '1') continue;
    // The number moves on for each flagged field, even when its condition is not set, to stay in
    // step with create_conditions. With flags 0,1,1 and only the second condition set, the list
    // holds one entry: field 2 with conditions[1].
    QueryCondition* c = conditions[number++].get();
    if (c && c->is_set()) tested_[tested_count_++] = {static_cast<int16_t>(i), c};
  }
  return 0;
}

// The return value tells whether reading went well, and the verdict goes into passes. The
// conditions are joined by "and", so the first one that fails ends the test.
int16_t Query::record_passes(bool* passes) {
  *passes = true;
  for (int n = 0; n < tested_count_; ++n) {
    const int i = tested_[n].field;
    QueryCondition* c = tested_[n].condition;
    // The engine counts fields from 1, the arrays here from 0.
    const FieldHandle field = static_cast<FieldHandle>(i + 1);
    int16_t ok = 0;
    switch (fields[i].type[0]) {
      case 'A': {
        char text[128];
        if (failed(get_alpha(record(), field, sizeof text, text))) return 1;
        ok = c->test_text(text);
        break;
      }
      case 'S': {
        short v = 0;
        if (failed(get_short(record(), field, &v))) return 1;
        // Short values are widened so that one number test serves them and the doubles of the
        // default case.
        const double d = v;
        ok = c->test_number(&d);
        break;
      }
      case 'D': {
        DateValue v = 0;
        if (failed(get_date(record(), field, &v))) return 1;
        ok = c->test_date(&v);
        break;
      }
      default: {
        double v = 0;
        if (failed(get_double(record(), field, &v))) return 1;
        ok = c->test_number(&v);
        break;
      }
    }
    if (!ok) {
      *passes = false;
      return 0;
    }
  }
  return 0;
}

int16_t Query::copy_record(RecordHandle into) {
  FieldHandle to = 1;
  for (int i = 0; i < field_count; ++i) {
    if (display_flags[i] != '1') continue;
    // The target column moves on for shown fields only, which matches the columns made by
    // create_result_table.
    if (failed(field_value_copy(fields[i].type[0], record(), static_cast<FieldHandle>(i + 1), into, to))) return 1;
    ++to;
  }
  return 0;
}

namespace {

// The turning sign while SQLite runs the filter: a quarter turn whenever a
// tenth of a second has passed on the program's clock.
struct TurningSign {
  Window* window = nullptr;
  // Clock time in milliseconds of the last drawing, against which turn_sign measures its tenth of
  // a second.
  uint64_t drawn_at = 0;
  int quarter = 0;
};

// Handed to table_select_into as its callback, with the TurningSign as context. Calls that come
// too soon return without drawing: after a drawing at 1000 ms, one at 1099 is skipped and one at
// 1100 turns the sign.
void turn_sign(void* context) {
  TurningSign* sign = static_cast<TurningSign*>(context);
  const uint64_t now = clock_now_ms();
  if (now - sign->drawn_at < 100) return;
  sign->drawn_at = now;
  sign->quarter = (sign->quarter + 1) % 4;
  window_text_opaque(sign->window, 64, 36, kTurningSign[sign->quarter], kLightRed, kLightGrey);
}

}  // namespace

// Translates the tested conditions into engine filters, one for each. It gives false as soon as a
// condition is not of the class its field type calls for; the set is then incomplete and callers
// fall back to testing the records one by one.
bool Query::engine_filters(FilterSet* set) const {
  set->count = 0;
  for (int n = 0; n < tested_count_; ++n) {
    const int i = tested_[n].field;
    QueryCondition* c = tested_[n].condition;
    EngineFilter& f = set->filters[set->count];
    EngineFilterPart* parts = set->parts[set->count];
    // The set may have been used before, as selection_ is, so the old contents are cleared first.
    f = EngineFilter{};
    f.field = static_cast<FieldHandle>(i + 1);
    // The filter points to parts reached through the set, so the set must outlive every use of its
    // filters.
    f.parts = parts;
    switch (fields[i].type[0]) {
      case 'A': {
        const auto* text = dynamic_cast<const TextCondition*>(c);
        if (!text) return false;
        f.text_size = 128;  // the value as the record test reads it
        // The condition's own count is one less than its number of parts: a count of 2 means parts
        // 0, 1 and 2.
        f.part_count = static_cast<short>(text->part_count() + 1);
        for (short k = 0; k < f.part_count; ++k) {
          const TextPart& p = text->part(k);
          parts[k] = EngineFilterPart{};
          parts[k].test = text->match_mode() == '1' ? 'e' : 'c';
          parts[k].negate = p.negation;
          parts[k].connector = p.connector;
          parts[k].text = p.text;
        }
        break;
      }
      case 'D': {
        const auto* date = dynamic_cast<const DateCondition*>(c);
        if (!date) return false;
        // A date filter is a range and carries no parts.
        f.from = date->from_date();
        f.to = date->to_date();
        break;
      }
      // Every type other than 'A' and 'D' is a number here, as in record_passes.
      default: {
        const auto* number = dynamic_cast<const NumberCondition*>(c);
        if (!number) return false;
        f.part_count = static_cast<short>(number->part_count() + 1);
        for (short k = 0; k < f.part_count; ++k) {
          const NumberPart& p = number->part(k);
          parts[k] = EngineFilterPart{};
          parts[k].test = p.relation;
          parts[k].connector = p.connector;
          parts[k].number = p.value;
        }
        break;
      }
    }
    ++set->count;
  }
  return true;
}

// Expects the empty result table to exist already. The engine does the selecting when all
// conditions can be turned into filters; otherwise run_record_by_record does it.
int16_t Query::run_into_result_table() {
  if (parse_conditions()) return 1;
  // A table without records gives an empty result, not an error.
  const ErrorCode first = record_first(table());
  if (first != 0 && first != kEngineEmptyTable) {
    show_error(first);
    return 1;
  }
  FilterSet set;
  // The outcome of record_first goes along, so the slower run knows whether there is a first
  // record to start from.
  if (!engine_filters(&set)) return run_record_by_record(first);
  FieldHandle shown[kSchemaMaxFields] = {};
  short shown_count = 0;
  for (int i = 0; i < field_count; ++i)
    if (display_flags[i] == '1') shown[shown_count++] = static_cast<FieldHandle>(i + 1);
  ScopedWindow window(256, 72, 256, 72, kLightGrey, kWindowBox);
  window.open();
  window_text_opaque(window.get(), 16, 18, "正在查询，请等待", kLightRed, kLightGrey);
  TurningSign sign;
  sign.window = window.get();
  // Starting from the present time keeps the first sign on screen for a full tenth of a second.
  sign.drawn_at = clock_now_ms();
  if (first == 0) window_text_opaque(window.get(), 64, 36, kTurningSign[0], kLightRed, kLightGrey);
  // TMPTABLE is this run's own and made anew by every run: no syncs.
  return show_error(
             table_select_into(table(), result_name, shown_count, shown, set.count, set.filters, 0, turn_sign, &sign))
             ? 1
             : 0;
}

// Prefers to keep the selection as filters in selection_, with in_place_ true and no result table
// made. If the filters cannot be built, the records are copied into a result table instead.
int16_t Query::select_records() {
  in_place_ = false;
  // Every field counts as shown, as the saved flags of a statistics keep it.
  display_all_fields();
  if (parse_conditions()) return 1;
  if (engine_filters(&selection_)) {
    in_place_ = true;
    return 0;
  }
  // The run starts only if the table was made, since a 1 from the first call ends the expression.
  return create_result_table() || run_into_result_table() ? 1 : 0;
}

int16_t Query::run_record_by_record(ErrorCode first) {
  OpenTable result;
  if (show_error(result.open(result_name))) return 1;
  result_table = result.table();
  result_record = result.record();
  ScopedWindow sign(256, 72, 256, 72, kLightGrey, kWindowBox);
  sign.open();
  window_text_opaque(sign.get(), 16, 18, "正在查询，请等待", kLightRed, kLightGrey);
  // The whole result is one commit: a run broken off leaves no half result.
  FirstFailure failure;
  (void)failure.ok(engine_begin_bulk(result_table));
  // An empty table arrives here with a nonzero first, so the loop is skipped and the result stays
  // empty.
  for (uint32_t n = 0; first == 0 && !failure.failed(); ++n) {
    // The sign turns on every second record: n of 0, 2, 4 and 6 gives signs 0 to 3, and 8 starts
    // again at 0.
    if (n % 2 == 0) window_text_opaque(sign.get(), 64, 36, kTurningSign[(n % 8) / 2], kLightRed, kLightGrey);
    if (!failure.ok(record_get(table(), record()))) break;
    bool passes = false;
    // A read error has already been shown by failed(), so nothing more is reported here.
    if (record_passes(&passes)) return 1;
    if (passes) {
      if (copy_record(result_record)) return 1;
      if (!failure.ok(record_append(result_table, result_record))) break;
    }
    const ErrorCode next = record_next(table());
    // The end of the table is the normal way out and must not be counted as a failure. Any other
    // code goes to failure, which stops the loop.
    if (next == kEngineEndOfTable) break;
    (void)failure.ok(next);
  }
  if (failure.failed()) return 1;
  // Reached only without a failure, so a broken run never ends the bulk write as if it were
  // complete.
  if (!failure.ok(engine_end_bulk(result_table))) return 1;
  return failure.ok(result.close()) ? 0 : 1;
}

int16_t Query::delete_result_table() {
  if (table_delete(result_name) != 0) {
    // State 2 records that the table could not be deleted, 1 that it was made and 0 that it is
    // gone.
    result_state = 2;
    return 1;
  }
  result_state = 0;
  return 0;
}

int16_t Query::show_result_menu() {
  {
    ScopedWindow menu(0, 120, 144, 300, kLightRed, kWindowPanel);
    menu.open();
    std::unique_ptr<ListPicker> list = make_result_list(menu.get());
    for (;;) {
      const KeyCode key = read_key_help(kHelpQueryResult);
      if (key == kKeyEsc) break;
      if (list->handle_key(key) != 1) continue;
      const int16_t choice = list->selection();
      if (choice == 0) {
        // The list draws in the menu window, so it goes before the window closes. The report has a
        // scope of its own and is destroyed before the menu is opened and its list built anew.
        list.reset();
        window_close(menu.get());
        {
          std::unique_ptr<ScreenReport> report(new (std::nothrow) ScreenReport(kTmpTable, name));
          if (report)
            (void)report->report_view();
          else
            show_error(kErrNoMemory);
        }
        menu.open();
        list = make_result_list(menu.get());
      } else if (choice == 1) {
        // Printing leaves the menu and its list standing, so nothing has to be rebuilt afterwards.
        std::unique_ptr<PrintReport> report(new (std::nothrow) PrintReport(kTmpTable, name));
        if (report)
          (void)report->report_print();
        else
          show_error(kErrNoMemory);
      } else {
        break;
      }
    }
  }
  // The menu window's scope has ended by now, so the hint panel is redrawn after the menu is gone.
  redraw_empty_hint_panel();
  return 0;
}

int16_t Query::name_and_save() {
  // Saving is handed over as a callback that receives the overwrite choice. The same name is later
  // passed to both reports by show_result_menu.
  return ask_name_and_save(kSavedQuery, table_id, name, kSavedNameBytes,
                           [this](int16_t overwrite) { return store_saved_flags(*this, overwrite, kSavedQuery); });
}
