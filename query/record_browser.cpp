/*
 * Shows the records of a table as a scrolling grid and, in the editable modes, adds, changes and
 * deletes them through the form it inherits. The record under the bar is top + cursor, counted
 * from 0, and first_column says which field stands at the left. The constructor opens the table,
 * lays out the columns and draws the grid; browse_run then reads keys until Esc or a failure. Grid
 * lines are loaded through the form's own fields, so drawing overwrites what the form holds. The
 * bar is switched off before a move or redraw and on again afterwards.
 */
#include "query/record_browser.h"

#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"

namespace {

constexpr int16_t kGap = 8;
constexpr uint8_t kGridColour = kGreen, kColumnColour = kBlue, kHeaderColour = kLightRed, kTextColour = kYellow,
                  kBarColour = kRed;

const char kBrowseHint[] =
    "请用↑、↓、←、→键上下左右移动，PageUp、PageDn键上下翻页，Ins 键增加，Del 键删除，空格键修改，Tab "
    "键与上面切换，Esc 退出";

// The form below the grid and the grid's lines, by mode.
struct ModeLayout {
  int16_t lines;
  FormFrame frame;
};

// The frame of the grid is 18 * lines + 36 pixels high from y 72. With 12 lines it ends at 324 and
// with 6 at 216, ten pixels above the form; the 16 lines of the read-only grid reach to 396, over
// the unused form area.
ModeLayout layout_of(uint8_t mode) {
  if (mode == RecordBrowser::kEditableWide) return {12, FormFrame{144, 334, 488, 86, 4}};
  if (mode == RecordBrowser::kReadOnly) return {16, FormFrame{144, 226, 488, 194, 10}};
  return {6, FormFrame{144, 226, 488, 194, 10}};
}

// "y"/"Y" yes; "n", "N" or Esc no; other keys are ignored.
bool confirm_record_deletion() {
  ScopedWindow box(150, 200, 300, 100, kRed, kWindowList);
  box.open();
  window_text(box.get(), 30, 40, "是否确定删除这个记录 [y/n] ? ", kWhite);
  for (;;) {
    KeyCode key = read_key();
    if (key == 'y' || key == 'Y') return true;
    if (key == 'n' || key == 'N' || key == kKeyEsc) return false;
  }
}

}  // namespace

RecordBrowser::RecordBrowser(TableId table_id_, uint8_t mode_) : table_id(table_id_), mode(mode_) {
  const ModeLayout layout = layout_of(mode);
  // The wide mode differs in layout alone. It is folded into the editable mode after the layout
  // was taken, so the key loop has a single mode to test for editing.
  if (mode == kEditableWide) mode = kEditable;
  lines = layout.lines;
  form_set_frame(layout.frame);
  // The form's panel is drawn only where the form is used.
  if (form_open(table_id, mode != kEditable) != 0) return;
  draw_frame(kFrameRidge, grid_x, grid_y, grid_width, static_cast<int16_t>(18 * lines + 36), kGridColour);
  // The frame above is drawn with the full 488 pixels. The columns get 16 less, which leaves 8 on
  // each side, so the order of these lines matters.
  grid_width = 472;
  lay_out_columns();
  header_dirty = 1;
  if (!ok(table_record_count(table(), &count))) return;
  redraw();
}

RecordBrowser::~RecordBrowser() { draw_frame(kFrameRaised, 144, 50, 496, 370, kLightGrey); }

int16_t RecordBrowser::column_pixels(int i) const {
  // A field wider than the grid is shown cut to the grid rather than never.
  const int pixels = field(i).column_width * 8;
  return static_cast<int16_t>(pixels < grid_width ? pixels : grid_width);
}

// Fills the grid with columns from first_column on, setting their places, their number and
// used_width. With widths 200, 200 and 100 in 472 pixels the first two stand at 0 and 208; the
// third would end at 516 and is left out.
void RecordBrowser::lay_out_columns() {
  for (;;) {
    used_width = 0;
    shown_columns = 0;
    for (int i = first_column; i < field_count() && shown_columns < kMaxColumns; ++i) {
      column_x[shown_columns] = used_width;
      const int16_t w = column_pixels(i);
      if (used_width + w > grid_width) break;
      used_width = static_cast<int16_t>(used_width + w + kGap);
      ++shown_columns;
    }
    // A grid scrolled to the right end stays full: take in the field on the left while it fits.
    if (first_column > 0 && grid_width - used_width >= column_pixels(first_column - 1)) {
      // used_width includes the gap after the last column, so a field that passes this test fits
      // together with its own gap and pushes no column out on the right. The loop ends because
      // first_column falls on each round.
      --first_column;
      continue;
    }
    return;
  }
}

// Brings in the next field on the right and drops fields on the left until the row fits. With
// widths 200, 200 and 100 and two shown, three need 516 pixels; dropping the first leaves 308. The
// caller must make sure that a further field exists.
void RecordBrowser::show_one_more_column() {
  ++shown_columns;
  int used = 0;
  for (int k = 0; k < shown_columns; ++k) used += column_pixels(first_column + k) + (k ? kGap : 0);
  while (used > grid_width && shown_columns > 1) {
    used -= column_pixels(first_column) + kGap;
    ++first_column;
    --shown_columns;
  }
  lay_out_columns();
}

void RecordBrowser::draw_lines(int32_t from, int32_t to) {
  if (failed()) return;
  // Repainting the background wipes all lines, so whoever sets header_dirty must redraw the whole
  // grid and not just a part.
  if (header_dirty) {
    fill_rect(static_cast<uint16_t>(grid_x + 4), static_cast<uint16_t>(grid_y + 4),
              static_cast<uint16_t>(grid_width + 4), static_cast<uint16_t>(18 * lines + 28), kGridColour);
    for (int k = 0; k < shown_columns; ++k) {
      const uint16_t x = static_cast<uint16_t>(grid_x + 8 + column_x[k]);
      const int16_t w = column_pixels(first_column + k);
      fill_rect(x, static_cast<uint16_t>(grid_y + 8), static_cast<uint16_t>(w), static_cast<uint16_t>(18 * lines + 18),
                kColumnColour);
      draw_text_field(x, static_cast<uint16_t>(grid_y + 8), field(first_column + k).label, kHeaderColour, kGridColour,
                      static_cast<uint16_t>(w / 8));
    }
    header_dirty = 0;
  }
  for (int32_t a = from; a < to && a < lines; ++a) {
    // Lines past the last record are drawn from a cleared form, which wipes what stood there
    // before.
    if (top + a < count) {
      if (form_goto(top + a) != 0 || form_load() != 0) return;
    } else {
      form_clear(false);
    }
    for (int k = 0; k < shown_columns; ++k) {
      const int16_t w = column_pixels(first_column + k);
      draw_text_right(static_cast<uint16_t>(grid_x + 8 + column_x[k]), static_cast<uint16_t>(grid_y + 26 + 18 * a),
                      field(first_column + k).text.get(), kTextColour, kColumnColour, static_cast<uint16_t>(w / 8));
    }
  }
}

// A second call at the same place takes the bar away again. Cursor and used_width must therefore
// not change between switching it on and off, which is why callers toggle before they move or lay
// out columns.
void RecordBrowser::toggle_bar() {
  fill_rect_op(static_cast<uint16_t>(grid_x + 4), static_cast<uint16_t>(grid_y + 26 + 18 * cursor),
               static_cast<uint16_t>(used_width), 18, kBarColour, 3);
}

// Any answer other than save or Esc opens the form again. The write runs only after form_store
// succeeded; if storing fails, the editing ends without writing.
template <typename Write>
void RecordBrowser::edit_until_saved(Write write) {
  for (;;) {
    const FormAnswer answer = form_edit();
    if (failed() || answer == FormAnswer::kEsc) return;
    if (answer == FormAnswer::kSave) {
      if (form_store() == 0) write();
      return;
    }
  }
}

void RecordBrowser::add_record() {
  form_clear(true);
  edit_until_saved([this] {
    // The count grows only when the append succeeded, so it stays in step with the table.
    if (ok(record_append(table(), record()))) ++count;
  });
}

void RecordBrowser::change_record() {
  // The record is loaded anew because drawing the grid left another line's values in the form.
  if (form_goto(top + cursor) != 0 || form_load() != 0) return;
  edit_until_saved([this] { (void)ok(record_update(table(), record())); });
}

void RecordBrowser::delete_record() {
  if (!confirm_record_deletion()) return;
  if (form_goto(top + cursor) != 0 || !ok(record_delete(table()))) return;
  --count;
  // Keep the cursor on a record: the line above, or the page one record back.
  if (top + cursor >= count) {
    if (cursor == 0 && top > 0)
      --top;
    else if (cursor > 0)
      --cursor;
  }
}

int16_t RecordBrowser::browse_keys() {
  if (failed()) return 0;
  show_hint(kBrowseHint);
  toggle_bar();
  while (!failed()) {
    const KeyCode key = read_key_help(kHelpRecordBrowser);
    switch (key) {
      case kKeyTab:
      case kKeyEsc:
        // The bar is taken away before leaving, so the next call can switch it on afresh.
        toggle_bar();
        clear_hint();
        return key == kKeyTab ? 1 : 0;
      case kKeyUp:
        if (top + cursor == 0) {
          beep();
          break;
        }
        toggle_bar();
        if (cursor > 0) {
          --cursor;
        } else {
          --top;
          redraw();
        }
        toggle_bar();
        break;
      case kKeyDown:
        // An empty table gives -1 on the right, so Down just beeps there.
        if (top + cursor >= count - 1) {
          beep();
          break;
        }
        toggle_bar();
        if (cursor < lines - 1) {
          ++cursor;
        } else {
          ++top;
          redraw();
        }
        toggle_bar();
        break;
      case kKeyPgUp:
        if (top == 0 && cursor == 0) {
          beep();
          break;
        }
        toggle_bar();
        if (top > 0) {
          // A page up stops at the first record: from top 4 with 6 lines it goes to 0, not to -2.
          top = top < lines ? 0 : top - lines;
          cursor = 0;
          redraw();
        } else {
          cursor = 0;
        }
        toggle_bar();
        break;
      case kKeyPgDn:
        if (top + lines < count) {
          toggle_bar();
          top += lines;
          cursor = lines - 1 < count - 1 - top ? lines - 1 : count - 1 - top;
          redraw();
          toggle_bar();
        } else if (top + cursor >= count - 1) {
          beep();
        } else {
          toggle_bar();
          // The last record is already on the page, so the cursor moves there without a redraw.
          cursor = count - 1 - top;
          toggle_bar();
        }
        break;
      case kKeyLeft:
        if (first_column == 0) {
          beep();
          break;
        }
        toggle_bar();
        --first_column;
        lay_out_columns();
        header_dirty = 1;
        redraw();
        toggle_bar();
        break;
      case kKeyRight:
        if (first_column + shown_columns >= field_count()) {
          beep();
          break;
        }
        toggle_bar();
        show_one_more_column();
        header_dirty = 1;
        redraw();
        toggle_bar();
        break;
      case ' ':
        if (mode != kEditable) {
          beep();
          break;
        }
        toggle_bar();
        // On an empty table there is nothing to change, so the space key adds the first record.
        if (count > 0)
          change_record();
        else
          add_record();
        draw_lines(cursor, cursor + 1);
        toggle_bar();
        show_hint(kBrowseHint);
        break;
      case kKeyIns:
        if (mode != kEditable) {
          beep();
          break;
        }
        toggle_bar();
        add_record();
        // The whole grid is drawn again, as the new record may fall on a visible line; top and
        // cursor stay where they are.
        redraw();
        toggle_bar();
        show_hint(kBrowseHint);
        break;
      case kKeyDel:
        if (mode != kEditable || count == 0) {
          beep();
          break;
        }
        toggle_bar();
        delete_record();
        draw_lines(cursor, lines);
        toggle_bar();
        break;
      default: break;
    }
  }
  clear_hint();
  return 0;
}

void RecordBrowser::browse_run() {
  // Tab comes back as 1 and just starts the key loop again, with the position in the grid kept.
  while (!failed() && browse_keys() == 1) {
  }
}
