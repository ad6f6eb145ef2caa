/*
 * Builds, fills and closes the message windows of the note maintenance; maint_window only makes
 * one, so its caller must open it, write the texts and close it.
 */
#include "maint/maint_dialogs.h"

#include "screen/colours.h"
#include "screen/key_source.h"
#include "screen/prompts.h"

namespace {
constexpr int16_t kWindowWidth = 300, kWindowHeight = 100;
}

Window maint_window(int16_t x, int16_t y, int16_t colour) {
  return window_make(x, y, kWindowWidth, kWindowHeight, colour, kMaintWindowStyle);
}

void maint_texts(const Window* w, const MaintText* texts, int count, uint8_t colour) {
  for (int i = 0; i < count; ++i) window_text(w, texts[i].x, texts[i].y, texts[i].text, colour);
}

void show_maint_done(const char* what) {
  Window w = maint_window(150, 196, kRed);
  window_open(&w);
  const MaintText texts[] = {{30, 30, what}, {90, 60, "请按任一键返回!"}};
  maint_texts(&w, texts, 2, kYellow);
  (void)read_key();
  window_close(&w);
}

// Esc gives 2, which also tests as true, so callers must compare with 1 for yes.
int16_t read_yes_no_esc() {
  for (;;) {
    KeyCode key = read_key();
    if (key == 'y' || key == 'Y') return 1;
    if (key == 'n' || key == 'N') return 0;
    if (key == kKeyEsc) return 2;
  }
}

// Paints over what a dialogue drew outside any window, such as NoteBackup's labels and fields,
// whose destructor calls this.
void redraw_maint_work_area() { draw_frame(kFrameRaised, 144, 50, 496, 370, kLightGrey); }
