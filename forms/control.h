// The abstract input control: every edit field, list picker and check list is
// driven by its owner through these seven operations, in this order. A control
// never reads keys itself and knows nothing of tables.
#pragma once
#include <cstdint>

#include "screen/key_code.h"

class Control {
 public:
  // 0: the key was taken and editing goes on; 1: the owner should end editing
  // (list controls also answer 2).
  virtual int16_t handle_key(KeyCode key) = 0;
  // The current text, NUL-terminated, owned by the control.
  virtual const char* get_value() = 0;
  virtual void set_value(const char* text) = 0;
  virtual void clear() = 0;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  // Number of the selected entry; edit fields have none.
  virtual int16_t selection() { return -1; }

  // An owner may hold and destroy any control through this class.
  virtual ~Control() = default;

 protected:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
};

// Text cells are 8 pixels wide and rows 18 pixels high; the cursor shapes of a
// one-column and a two-column cursor.
constexpr uint16_t kCellWidth = 8;
constexpr uint16_t kRowHeight = 18;
constexpr uint8_t kCursorNarrow = 0x10;
constexpr uint8_t kCursorWide = 0x20;
