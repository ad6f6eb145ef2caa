// Free text in ASCII and GB2312 on one line of the graphics screen.
#pragma once
#include <cstdint>

#include "forms/control.h"
#include "forms/edit_text.h"

class TextField final : public Control {
 public:
  // Draws width blank cells at once; inactive, cursor at 0.
  TextField(uint16_t x, uint16_t y, uint16_t width, int16_t foreground, int16_t background);
  ~TextField() override;

  int16_t handle_key(KeyCode key) override;
  const char* get_value() override;
  void set_value(const char* text) override;
  void clear() override;
  void activate() override;
  void deactivate() override;

  uint16_t length() const { return edit_.length(); }
  int16_t position() const { return edit_.position(); }
  uint8_t wide() const { return wide_; }
  bool active() const { return active_; }

 private:
  void show_cursor() const;
  void hide_cursor() const;
  void step_left();
  void erase_at_cursor();

  EditText edit_;
  uint8_t active_ = 0;
  uint8_t wide_ = 0;
};
