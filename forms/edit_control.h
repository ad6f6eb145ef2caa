// What every edit field shares: the focus and the text cursor, which only the
// active control owns (an inactive one leaves it alone).
#pragma once
#include <cstdint>

#include "forms/control.h"

class EditControl : public Control {
 public:
  // An active control gives the cursor up as it goes.
  ~EditControl() override;

  void activate() final;
  void deactivate() final;
  bool active() const { return active_ != 0; }

 protected:
  EditControl() = default;
  // Puts the cursor on the control's current column; only called while active.
  virtual void place_cursor() const = 0;
  void show_cursor() const;
  void hide_cursor() const;

 private:
  uint8_t active_ = 0;
};
