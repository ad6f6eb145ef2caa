// An edit field on a one-line text buffer (TextField, NumberField): the buffer,
// its value and where the cursor stands in it.
#pragma once
#include <cstdint>

#include "forms/edit_control.h"
#include "forms/edit_text.h"

class EditLine : public EditControl {
 public:
  const char* get_value() override { return edit_.value(); }
  void set_value(const char* text) override;
  void clear() override;
  uint16_t length() const { return edit_.length(); }
  int16_t position() const { return edit_.position(); }

 protected:
  EditLine(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background)
      : edit_(x, y, width, foreground, background) {}
  // The whole text was replaced, the cursor stands at its start.
  virtual void text_replaced() {}

  EditText edit_;
};
