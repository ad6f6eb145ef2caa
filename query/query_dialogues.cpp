// The dialogues of a query: the condition window, the two field choices, the
// entry of the conditions and the fuzzy question.
#include <cstring>
#include <memory>
#include <new>

#include "forms/check_list.h"
#include "query/condition_for_type.h"
#include "query/date_condition.h"
#include "query/number_condition.h"
#include "query/query.h"
#include "query/text_condition.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "tables/error_code.h"

namespace {

const char kChoiceHint[] =
    "请输入您的选择，↑、↓键移动，PageUp、PageDn键上下翻页，Home键到头，End 键到尾，Enter 键选择，Esc 键完成";
const char kEntryHint[] =
    "请输入您要查询的条件，Enter 键完成，↑、↓键上下移动，PageUp，PageDn键上下翻页，F4键取消此条件，F5键开始查询";

// Whether the user has typed into the condition's edit field since it was
// last confirmed.
bool typed_unconfirmed(QueryCondition* c) {
  if (!c->editing()) return false;
  switch (c->type_code()) {
    case '1': {
      auto* t = static_cast<TextCondition*>(c);
      return t->edit_field() && std::strcmp(t->edit_field()->get_value(), t->input()) != 0;
    }
    case '2': {
      auto* n = static_cast<NumberCondition*>(c);
      return n->edit_field() && std::strcmp(n->edit_field()->get_value(), n->input()) != 0;
    }
    case '3': {
      auto* d = static_cast<DateCondition*>(c);
      // Being on the to field means the from field was already taken with Enter while the date as
      // a whole is still open, so no text needs comparing.
      if (d->on_to_field()) return true;
      return d->from_field() && std::strncmp(d->from_field()->get_value(), d->from_text(), 10) != 0;
    }
    default: return false;
  }
}

}  // namespace

void Query::open_condition_window() {
  // A second call keeps the window that is there. If creating it fails the pointer stays null, and
  // a later call tries again.
  if (condition_window) return;
  condition_window = window_create(144, 50, 496, 370, kLightGrey, kWindowPanel);
  if (condition_window) window_open(condition_window);
}

void Query::close_condition_window() {
  window_destroy(condition_window);
  condition_window = nullptr;
}

// Serves both choices with one check list and works straight on the flag array and count of the
// chosen kind. It gives 1 when no field is flagged at the end or the list fails, and 0 otherwise.
int16_t Query::choose_fields(bool for_conditions) {
  ScopedWindow box(320, 72, 136, 288, kLightRed, kWindowBox);
  box.open();
  auto list = std::make_unique<CheckList>(box.get(), 16, 18, 8, 10, kBlack, kLightGrey, kYellow, kGreen, kWindowSunken);
  window_text_opaque(box.get(), 0, 234, for_conditions ? "请输入您要查询" : "请输入您要求显", kYellow, kLightRed);
  window_text_opaque(box.get(), 0, 252, for_conditions ? "的条件项" : "示的表项", kYellow, kLightRed);
  // Item n of the list is field fields_of_items[n]: a field is found by its
  // place in the list, never by its label (two fields may share one).
  int16_t fields_of_items[kSchemaMaxFields] = {};
  int16_t items = 0;
  if (!for_conditions) {
    display_count = 0;
    // Condition fields start out as shown fields and are counted at once. With condition flags
    // 1,0,1 the display flags become 1,0,1 and the count 2, so leaving with Esc straight away
    // still gives 0.
    for (int i = 0; i < field_count; ++i) {
      display_flags[i] = condition_flags[i] == '1' ? '1' : '0';
      display_count = static_cast<int8_t>(display_count + (display_flags[i] == '1'));
    }
  }
  for (int16_t i = 0; i < field_count; ++i) {
    // In the display choice the condition fields are left out of the list, because the loop above
    // has already marked them as shown and they cannot be switched off here.
    const bool offered = for_conditions ? fields[i].kind != 'E' : condition_flags[i] != '1';
    if (!offered) continue;
    // The index entry and the list entry must be added together, or every later item would toggle
    // the wrong field.
    fields_of_items[items++] = i;
    list->set_value(fields[i].label);
  }
  list->activate();
  show_hint(kChoiceHint);
  char* flags = for_conditions ? condition_flags : display_flags;
  int8_t& count = for_conditions ? condition_count : display_count;
  for (;;) {
    const KeyCode key = read_key_help(for_conditions ? kHelpConditionFields : kHelpDisplayFields);
    if (key == kKeyEsc) {
      // Too many condition fields keep the user in the list until some are switched off. The
      // display choice has no such limit.
      if (!for_conditions || condition_count <= kMaxConditionFields) break;
      show_error(kErrTooManyConditions);
      continue;
    }
    if (list->handle_key(key) != 1) continue;
    const int16_t item = list->selection();
    if (item < 0 || item >= items) {
      show_error(kErrChooser);
      list.reset();
      clear_hint();
      return 1;
    }
    // Choosing an item again takes it back, and the count moves with the flag by one either way.
    char& flag = flags[fields_of_items[item]];
    flag = flag == '1' ? '0' : '1';
    count = static_cast<int8_t>(count + (flag == '1' ? 1 : -1));
  }
  list.reset();
  clear_hint();
  return count == 0 ? 1 : 0;
}

int16_t Query::choose_condition_fields() { return choose_fields(true); }

int16_t Query::choose_display_fields() { return choose_fields(false); }

void Query::display_all_fields() {
  // The flags past the last field are cleared too, so nothing remains from a table with more
  // fields.
  for (int i = 0; i < kSchemaMaxFields; ++i) display_flags[i] = i < field_count ? '1' : '0';
  display_count = static_cast<int8_t>(field_count);
}

// Makes one condition for each flagged field, packed without gaps in field order and linked both
// ways for move_current. With flags 0,1,1 field 1 gets conditions[0] and field 2 gets
// conditions[1]; parse_conditions relies on this same order to find the field again.
int16_t Query::create_conditions() {
  int16_t made = 0;
  QueryCondition* prev = nullptr;
  for (int i = 0; i < field_count && made < kSchemaMaxFields; ++i) {
    if (condition_flags[i] != '1') continue;
    conditions[made] = condition_for_type(fields[i].type, condition_window, made, fields[i].label);
    QueryCondition* c = conditions[made].get();
    if (!c) {
      // A run that fails halfway drops the conditions made so far, so no partly linked chain is
      // left behind.
      for (auto& done : conditions) done.reset();
      show_error(kErrNoMemory);
      return 1;
    }
    c->set_prev(prev);
    if (prev) prev->set_next(c);
    prev = c;
    ++made;
  }
  condition_count = static_cast<int8_t>(made);
  current = conditions[0].get();
  conditions_made = 1;
  return 0;
}

// Draws the visible conditions, with the current one as an edit row and the others as plain rows.
// Without whole_page just the row that was left is drawn again, unless last_edited is null, as on
// entry, when all of them are.
void Query::draw_condition_page(bool whole_page) {
  if (!current) return;
  const int16_t c = current->index();
  for (int16_t i = top; i < top + rows && i < condition_count; ++i) {
    QueryCondition* other = conditions[i].get();
    if (other == current) continue;
    if (whole_page || !last_edited || other == last_edited) other->show_row(static_cast<int16_t>(i - top));
  }
  current->edit_row(static_cast<int16_t>(c - top));
  char blanks[57];
  std::memset(blanks, ' ', 56);
  blanks[56] = '\0';
  // Rows below the last condition are blanked. With 3 conditions, top 0 and 5 rows, rows 3 and 4
  // are cleared, at y 68 and 86.
  for (int16_t r = static_cast<int16_t>(condition_count - top); r < rows; ++r)
    if (r >= 0)
      window_text_opaque(condition_window, 0, static_cast<int16_t>(18 * r + 14), blanks, kLightGrey, kLightGrey);
}

// Walks the chain one condition at a time and stops at its end with a beep, keeping the steps
// already made. The result tells whether the page scrolled, which callers pass on as whole_page.
bool Query::move_current(int steps) {
  const int16_t old_top = top;
  bool stopped = false;
  for (int s = 0; s < (steps < 0 ? -steps : steps); ++s) {
    QueryCondition* to = steps < 0 ? current->prev() : current->next();
    if (!to) {
      stopped = true;
      break;
    }
    current = to;
  }
  if (stopped) beep();
  const int16_t c = current->index();
  if (c < top) top = c;
  // Scrolls just far enough to make the current condition the bottom row: index 12 with 10 rows
  // gives top 3.
  if (c >= top + rows) top = static_cast<int16_t>(c - rows + 1);
  return top != old_top;
}

void Query::confirm_typed_condition() {
  if (!current || !typed_unconfirmed(current)) return;
  // A date takes its from field and then its to field, each with Enter.
  for (int enters = 0; enters < 2; ++enters) {
    // A result of 0 means the condition has been accepted. Two tries are enough for the two fields
    // of a date, and the limit ends the loop if the entry is refused.
    if (current->edit_key(kKeyEnter) == 0) {
      current->show_row(static_cast<int16_t>(current->index() - top));  // the mark shows
      break;
    }
  }
}

// Gives 0 to start the query and 1 when the user leaves with Esc. Without conditions it gives 0 at
// once, since there is nothing to enter.
int16_t Query::enter_conditions() {
  if (!current) return 0;
  show_hint(kEntryHint);
  cursor_set_shape(0);
  last_edited = nullptr;
  draw_condition_page(true);
  for (;;) {
    const KeyCode key = read_key_help(kHelpQueryConditions);
    switch (key) {
      case kKeyEsc:
        cursor_set_shape(0);
        clear_hint();
        return 1;
      case kKeyF5:
        // Text typed but not yet closed with Enter is confirmed before the run, because
        // parse_conditions passes over conditions that are not set. Esc above leaves such text
        // unconfirmed.
        confirm_typed_condition();
        cursor_set_shape(0);
        clear_hint();
        return 0;
      case kKeyF4:
        // F4 works on a confirmed condition; on one that is not set it just beeps.
        if (!current->is_set()) {
          beep();
          break;
        }
        current->clear_mark();
        current->reset();
        current->edit_row(static_cast<int16_t>(current->index() - top));
        break;
      case kKeyUp:
      case kKeyDown:
      case kKeyPgUp:
      case kKeyPgDn: {
        // The old condition must be noted before move_current changes current, or its row would
        // stay drawn as an edit field.
        last_edited = current;
        const int steps = key == kKeyUp ? -1 : key == kKeyDown ? 1 : key == kKeyPgUp ? -rows : rows;
        const bool moved = move_current(steps);
        cursor_set_shape(0);
        draw_condition_page(moved);
        cursor_set_shape(0x10);
        break;
      }
      default:
        // A condition accepted with Enter moves on to the next one as the Down key does. On the
        // last one move_current beeps and the same row is opened again.
        if (current->edit_key(key) == 0) {
          last_edited = current;
          draw_condition_page(move_current(1));
        }
        break;
    }
  }
}

void Query::ask_fuzzy_matching() {
  // Y, Enter and Esc keep the substring matching every text condition starts
  // with; N makes every text condition match whole values only.
  if (ask_yes_no("是否打开模糊查询开关", true) != YesNo::kNo) return;
  // engine_filters reads mode '1' as the engine test 'e' and any other mode as 'c', so this must
  // happen before the filters are built.
  for (int i = 0; i < condition_count; ++i)
    if (conditions[i]) conditions[i]->set_match_mode('1');
}
