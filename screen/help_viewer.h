// The help viewer: F1 at a key read with a help topic shows that topic's lines
// of the help file "SWHELP.DOC" in a scrollable window until Esc. Its keys come
// from the operator keyboard, so the key script does not move while it is open.
#pragma once
#include <cstdint>

#include "screen/window.h"

constexpr const char* kHelpFile = "SWHELP.DOC";
constexpr int16_t kHelpTopicCount = 26;
constexpr uint32_t kHelpLineLimit = 89;  // characters read per line; longer lines go on as more lines

struct HelpTopic {
  int16_t first_line;  // 0-based line of the help file
  int16_t lines;
};
// The topic table; nullptr for an index outside it.
const HelpTopic* help_topic(int16_t index);

// One line of the topic, numbered from 0.
struct HelpLine {
  int16_t index;
  char text[kHelpLineLimit + 1];
  HelpLine* next;
};

class HelpViewer {
 public:
  explicit HelpViewer(int16_t topic);
  ~HelpViewer();
  HelpViewer(const HelpViewer&) = delete;
  HelpViewer& operator=(const HelpViewer&) = delete;

  void help_run();

  bool is_failed() const { return failed != 0; }
  int16_t top_line() const { return top; }
  int16_t line_count() const { return count; }

 private:
  void read_topic(const HelpTopic& entry);
  void draw_rows();
  const HelpLine* line_at(int16_t index) const;

  Window window;
  int16_t top = 0;
  int16_t count = 0;
  int16_t width = 40;
  int16_t rows = 10;
  char failed = 0;
  int16_t saved_cursor_position = 0;
  char saved_cursor_shape = 0;
  HelpLine lines{-1, {}, nullptr};  // the head node; the topic's lines follow it
};

// What F1 runs: create the viewer on a topic index, run it, destroy it.
void show_help(int16_t topic);
