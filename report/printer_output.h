// Prints one report file on the first parallel printer, page by page: the
// organisation and the title on the first part, 43 report lines, a footer with
// the date and the page number, a form feed. Before every line the printer's
// status is polled; a printer that is not ready shows its message and waits for
// a key to try again or Esc to give up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "report/output_device.h"
#include "screen/window.h"

constexpr int kPrinterPageLines = 43;
constexpr int16_t kPrinterMaxWidth = 132;
// How long a printer may stay busy before the user is asked what to do.
constexpr uint32_t kPrinterBusyMs = 3000;
constexpr uint32_t kPrinterPollMs = 10;

enum class PrinterLine : uint8_t { title = 0, organisation = 1 };

class PrinterOutput : public OutputDevice {
 public:
  PrinterOutput(const char* file_name, int16_t width);
  ~PrinterOutput() override;

  // pages is the number of pages minus one; part 0 is the first or only part.
  // 0 when every page was sent, 1 when printing was given up or the file
  // cannot be opened (142 shown).
  int16_t print_report_file(int32_t pages, const char* title, Window* progress, int16_t part);
  // One text and a line feed to the printer.
  int16_t output(const char* text) override;

  // 0 when the printer is ready, 1 when the user gave up with Esc.
  static int16_t printer_ready();
  static void print_text_line(const char* text);
  static void print_line_feed();
  static void print_form_feed();
  // Spaces that centre the text as if each byte took two columns, the command
  // of the line and the text.
  void centre_for_printer(const char* text, PrinterLine kind, char* out, size_t size) const;
  // Field 1 of the first record of ORGANIZE; 1 on any failure (engine errors
  // shown, an empty table silent). buffer holds 129 bytes.
  static int16_t read_organisation_name(char* buffer, size_t size);
  void print_page_footer(int32_t page) const;
  int16_t width() const { return width_; }

 private:
  // One report line to the printer: 1 when the file had nothing left (nothing sent).
  int16_t print_file_line();

  int file_ = -1;
  char file_name_[32];
  int16_t width_;
};
