// The accessories: the calculator (F2 at any key read) and the calendar (the
// accessories menu). Around each run the text cursor is hidden and a framed
// window saves the screen where the program draws; afterwards both come back,
// so the interrupted dialogue goes on unchanged.
#pragma once
#include <cstdint>

class Accessory {
 public:
  Accessory();   // saves the text cursor and hides it
  ~Accessory();  // puts the text cursor back
  Accessory(const Accessory&) = delete;
  Accessory& operator=(const Accessory&) = delete;

  void run_calculator();
  void run_calendar();

 private:
  int16_t cursor_position;
  char cursor_shape;
};

// Makes "calculat.com" and "calendar.com" programs that DOS can start.
void register_accessory_programs();

// What F2 runs: an Accessory for one calculator run. Without memory for it the
// run still happens, without saving and restoring the text cursor.
void accessory_calculator();
// The calendar menu action's work, likewise.
void accessory_calendar();
