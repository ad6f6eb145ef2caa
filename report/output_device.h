// Where a report's texts go: the viewer's window, or the printer.
#pragma once
#include <cstdint>

#include "screen/colours.h"
#include "screen/window.h"

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // 0, or 1 when the text could not go out.
  virtual int16_t output(const char* text) = 0;
};

// Texts at the top-left of a window, black on light grey (the viewer's title line).
class ScreenOutput : public OutputDevice {
 public:
  explicit ScreenOutput(Window* window) : window_(window) {}
  int16_t output(const char* text) override {
    window_text_opaque(window_, 0, 0, text, kBlack, kLightGrey);
    return 0;
  }
  Window* window() const { return window_; }

 private:
  Window* window_;
};
