#include "screen/help_viewer.h"

#include <cstring>
#include <new>

#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/draw.h"
#include "screen/key_code.h"
#include "screen/operator_key.h"
#include "screen/prompts.h"

namespace {

// First line and line count of every topic. Topic 22 has the six lines before
// topic 23 starts; nine would show the head of the record browser's help.
constexpr HelpTopic kTopics[kHelpTopicCount] = {
    {0, 4},   {5, 5},   {11, 2},  {14, 52}, {67, 4},  {72, 4},  {77, 3},  {81, 5},  {87, 1},
    {89, 1},  {91, 7},  {99, 3},  {103, 4}, {108, 4}, {113, 4}, {118, 3}, {122, 6}, {129, 6},
    {136, 4}, {141, 5}, {147, 9}, {157, 9}, {167, 6}, {173, 5}, {179, 5}, {185, 3},
};

constexpr int16_t kViewerX = 8, kViewerY = 180;
constexpr uint8_t kViewerColour = kCyan, kViewerStyle = kWindowList;
constexpr uint8_t kTextColour = kLightGreen, kTitleColour = kYellow;

// Reads one line the way a line read of at most 89 characters does: the line
// feed stays in the text, and a longer line leaves its rest for the next read.
// False at the end of the file with nothing read.
bool read_limited_line(int handle, char* out) {
  uint32_t n = 0;
  while (n < kHelpLineLimit) {
    char c;
    if (dos_read(handle, &c, 1) != 1) break;
    out[n++] = c;
    if (c == '\n') break;
  }
  out[n] = '\0';
  return n > 0;
}

}  // namespace

const HelpTopic* help_topic(int16_t index) {
  if (index < 0 || index >= kHelpTopicCount) return nullptr;
  return &kTopics[index];
}

HelpViewer::HelpViewer(int16_t topic)
    : window(window_make(kViewerX, kViewerY, 40 * 8 + 32, 10 * 18 + 40, kViewerColour, kViewerStyle)) {
  saved_cursor_position = static_cast<int16_t>(cursor_get_position());
  saved_cursor_shape = static_cast<char>(cursor_get_shape());
  cursor_set_shape(0);
  const HelpTopic* entry = help_topic(topic);
  if (!entry) {
    failed = 1;
    return;
  }
  read_topic(*entry);
  if (failed) return;
  for (HelpLine* line = lines.next; line; line = line->next) {
    char* feed = std::strchr(line->text, '\n');
    if (feed) *feed = '\0';
  }
  // Without room in the save pool nothing could be shown or given back.
  if (window_open(&window) != 0) {
    failed = 1;
    return;
  }
  for (uint16_t k = 0; k < 4; ++k)
    draw_dither_hline(static_cast<uint16_t>(11 - k), static_cast<uint16_t>(210 - k), static_cast<uint16_t>(346 + 2 * k),
                      kViewerColour, static_cast<uint8_t>(k));
  window_text(&window, 80, 0, "帮助信息窗口  【Esc 键退出】", kTitleColour);
  top = 0;
  draw_rows();
}

// The file is closed when the topic has been read, however the reading ends.
void HelpViewer::read_topic(const HelpTopic& entry) {
  DosFile file(kHelpFile, kDosRead, true);
  if (!file.ok()) {
    // F1 would otherwise do nothing at all: the user is told once a run.
    static bool told = false;
    if (!told) {
      told = true;
      beep();
      show_hint("找不到帮助文件  SWHELP.DOC");
    }
    failed = 1;
    return;
  }
  char text[kHelpLineLimit + 1];
  for (int16_t i = 0; i < entry.first_line; ++i) {
    if (!read_limited_line(file.handle(), text)) break;
  }
  count = 0;
  HelpLine* last = &lines;
  while (count < entry.lines && read_limited_line(file.handle(), text)) {
    HelpLine* line = new (std::nothrow) HelpLine{count, {}, nullptr};
    if (!line) {
      failed = 1;
      return;
    }
    std::memcpy(line->text, text, sizeof line->text);
    last->next = line;
    last = line;
    ++count;
  }
}

const HelpLine* HelpViewer::line_at(int16_t index) const {
  for (const HelpLine* line = lines.next; line; line = line->next) {
    if (line->index == index) return line;
  }
  return nullptr;
}

void HelpViewer::draw_rows() {
  for (int16_t i = 0; i < rows; ++i) {
    const HelpLine* line = line_at(static_cast<int16_t>(top + i));
    window_text_field(&window, 16, static_cast<int16_t>(18 * i + 26), line ? line->text : "", kTextColour,
                      kViewerColour, static_cast<uint16_t>(width));
  }
}

void HelpViewer::help_run() {
  if (failed) return;
  for (;;) {
    KeyCode key = read_operator_key();
    switch (key) {
      case kKeyEsc: return;
      case kKeyUp:
        if (top > 0) {
          --top;
        } else {
          beep();
        }
        break;
      case kKeyPgUp:
        if (top > 0) {
          top = static_cast<int16_t>(top > rows ? top - rows : 0);
        } else {
          beep();
        }
        break;
      case kKeyDown:
        if (top + rows < count) {
          ++top;
        } else {
          beep();
        }
        break;
      case kKeyPgDn:
        if (top + rows < count) {
          top = static_cast<int16_t>(top + rows);
        } else {
          beep();
        }
        break;
      default: beep(); break;
    }
    draw_rows();
  }
}

HelpViewer::~HelpViewer() {
  if (window.open) window_close(&window);
  HelpLine* line = lines.next;
  while (line) {
    HelpLine* next = line->next;
    delete line;
    line = next;
  }
  uint16_t position = static_cast<uint16_t>(saved_cursor_position);
  cursor_place(static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position & 0xFF),
               static_cast<uint8_t>(saved_cursor_shape));
}

void show_help(int16_t topic) {
  HelpViewer viewer(topic);
  viewer.help_run();
}
