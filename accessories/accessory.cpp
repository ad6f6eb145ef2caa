#include "accessories/accessory.h"

#include <memory>
#include <new>

#include "accessories/calculator_program.h"
#include "accessories/calendar_program.h"
#include "platform/dos/program.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/window.h"

namespace {

constexpr uint8_t kAccessoryColour = kCyan, kAccessoryStyle = kWindowList;

const Window kCalculatorWindow = window_make(kCalculatorX, kCalculatorY, kCalculatorWidth, kCalculatorHeight,
                                             kAccessoryColour, kAccessoryStyle);
const Window kCalendarWindow = window_make(kCalendarX, kCalendarY, kCalendarWidth, kCalendarHeight, kAccessoryColour,
                                           kAccessoryStyle);

// One run: the window from a copy of its record, the program, the window closed.
// A window that cannot be opened still lets the program run; nothing is given
// back afterwards then. The program's exit status is not looked at.
void run_in_window(const Window& record, const char* program) {
  Window window = record;
  bool opened = window_open(&window) == 0;
  (void)dos_run_program(program);
  if (opened) window_close(&window);
}

}  // namespace

Accessory::Accessory()
    : cursor_position(static_cast<int16_t>(cursor_get_position())),
      cursor_shape(static_cast<char>(cursor_get_shape())) {
  cursor_set_shape(0);
}

Accessory::~Accessory() {
  uint16_t position = static_cast<uint16_t>(cursor_position);
  cursor_place(static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position & 0xFF),
               static_cast<uint8_t>(cursor_shape));
}

void Accessory::run_calculator() { run_in_window(kCalculatorWindow, kCalculatorProgram); }
void Accessory::run_calendar() { run_in_window(kCalendarWindow, kCalendarProgram); }

void register_accessory_programs() {
  dos_register_program(kCalculatorProgram, calculator_program);
  dos_register_program(kCalendarProgram, calendar_program);
}

namespace {
// Runs one accessory with the cursor kept around it; without the memory for
// that, the program still runs in its window.
template <typename Run>
void run_accessory(Run run, const Window& record, const char* program) {
  std::unique_ptr<Accessory> accessory(new (std::nothrow) Accessory);
  if (accessory) {
    run(*accessory);
  } else {
    run_in_window(record, program);
  }
}
}  // namespace

void accessory_calculator() {
  run_accessory([](Accessory& a) { a.run_calculator(); }, kCalculatorWindow, kCalculatorProgram);
}

void accessory_calendar() {
  run_accessory([](Accessory& a) { a.run_calendar(); }, kCalendarWindow, kCalendarProgram);
}
