/*
 * Walks a condition table once, gathers the set names that belong to one table into a list, then
 * runs a key loop in which a name is picked or deleted. The condition table is closed again before
 * the first key is read. The caller's buffer is filled for a deletion too, so its contents count
 * only when the returned pointer is not null.
 */
#include "shell/saved_condition_chooser.h"

#include <cstring>
#include <memory>

#include "forms/list_picker.h"
#include "query/saved_conditions.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/error_code.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"

namespace {

// Adds the names of the table's sets, a name repeated in consecutive sets once;
// false after an engine error was shown.
bool list_names(ListPicker& list, TableId condition_table, TableId table, int* added) {
  FirstFailure failure;
  OpenTable sets;
  if (!failure.ok(sets.open(table_name(condition_table)))) return false;
  // An empty condition table has no set of this table either (158 below).
  const ErrorCode first = record_first(sets.table());
  // An empty table passes this test with a nonzero code, so the loop is skipped and the zero count
  // below reports it.
  if (first != kEngineEmptyTable && !failure.ok(first)) return false;
  char last[kChosenNameBytes] = {};
  while (first == 0) {
    short id = -1;
    char text[kChosenNameBytes] = {};
    (void)record_get(sets.table(), sets.record());
    (void)get_short(sets.record(), 1, &id);
    (void)get_alpha(sets.record(), 2, sizeof text, text);
    // Only the last name added is compared: A, A, B, A is listed as A, B, A. Records of other
    // tables in between leave that name unchanged.
    if (id == table && (*added == 0 || std::strcmp(text, last) != 0)) {
      list.set_value(text);
      copy_text(last, sizeof last, text);
      ++*added;
    }
    if (record_next(sets.table()) != 0) break;
  }
  if (*added == 0) {
    show_error(kErrSavedQueryWalk);
    return false;
  }
  return failure.ok(sets.close());
}

}  // namespace

char* choose_saved_condition(char* dest, TableId condition_table, TableId table) {
  cursor_set_shape(0);
  ScopedWindow box(160, 72, 336, 198, kLightRed, kWindowBox);
  box.open();
  // Declared after the box whose window it uses, so it is destroyed first.
  auto list = std::make_unique<ListPicker>(box.get(), 8, 14, 36, 8, kBlack, kLightGrey, kYellow, kGreen, kWindowSunken);
  int added = 0;
  if (!list_names(*list, condition_table, table, &added)) return nullptr;
  list->activate();
  show_hint(
      "请输入您的选择，↑、↓键移动，PageUp、PageDn键上下翻页，Home键到头，End 键到尾，Enter 键完成，Del "
      "键删除一个条件，Esc 退出");
  for (;;) {
    const KeyCode key = read_key_help(kHelpSavedConditions);
    if (key == kKeyEsc) return nullptr;
    const int16_t answer = list->handle_key_or_delete(key);
    if (answer == 0) continue;
    // Copied before the answer is told apart, because the deletion below identifies its set by
    // this name.
    copy_text(dest, kChosenNameBytes, list->get_value());
    if (answer == 1) return dest;
    // Any answer but yes returns to the key loop with the list unchanged.
    if (ask_yes_no("真的要删除本项条件吗", false) == YesNo::kYes) {
      SavedSet set(table, dest, condition_table);
      (void)delete_saved_set(set);
      return nullptr;
    }
  }
}
