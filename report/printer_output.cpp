/*
 * Prints one report file page by page and stops for the user when the printer is not ready.
 * print_report_file prepares the heading lines, opens the file, and for each page sends a heading,
 * a fixed number of lines, a footer and a form feed. It calls printer_ready between these stages;
 * if the user gives up there, it returns 1 with the file still open, and the destructor closes it.
 * Only part 0 carries the headings and the footer text, the other parts get blank lines in their
 * place.
 */
#include "report/printer_output.h"

#include <cstdio>
#include <cstring>

#include "platform/bios/printer.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "tables/error_code.h"
#include "tables/table_directory.h"

namespace {

// The printer's own commands, sent inside the text.
constexpr char kOrganisationCommand[] = "`@D_`";
constexpr char kTitleCommand[] = "`@D>`";
constexpr char kLineEndCommand[] = "`@A";
constexpr char kMiddleLineCommand[] = "`=`";

void send_text(const char* text) {
  for (const char* p = text; *p; ++p) bios_printer_send(static_cast<uint8_t>(*p));
}

// The message of a status byte that is not ready; null when the status shows none.
const char* status_message(uint8_t s) {
  // Later tests replace the message of earlier ones: no paper wins over a time-out, and the exact
  // bytes 0x80 and 0x30 win over both.
  const char* message = nullptr;
  if (s & kPrinterTimeOut) message = "打印机超时错误, 请检查后按任一";
  if ((s & kPrinterIoError) && !(s & kPrinterNoPaper)) message = "打印机未联机, 请检查好后按任一";
  if (s & kPrinterNoPaper) message = "打印机缺纸, 请检查好后按任一";
  if (s == 0x80 || s == 0x30) message = "打印机未接好, 请检查好后按任一";
  return message;
}

// ORGANIZE with a record buffer, closed on every return.
class OrganisationTable {
 public:
  OrganisationTable() {
    ok_ = show_error(table_open(table_name(kOrganize), &table_, 0, 0)) == 0;
    if (ok_ && show_error(recbuf_open(table_, &record_)) != 0) {
      // The destructor does nothing when ok_ is false, so the table has to be closed here if its
      // record buffer cannot be opened.
      table_close(table_);
      ok_ = false;
    }
  }
  ~OrganisationTable() {
    if (!ok_) return;
    // The buffer is closed before the table it belongs to.
    show_error(recbuf_close(record_));
    show_error(table_close(table_));
  }
  OrganisationTable(const OrganisationTable&) = delete;
  OrganisationTable& operator=(const OrganisationTable&) = delete;
  bool ok() const { return ok_; }
  TableHandle table() const { return table_; }
  RecordHandle record() const { return record_; }

 private:
  bool ok_ = false;
  TableHandle table_ = 0;
  RecordHandle record_ = 0;
};

}  // namespace

PrinterOutput::PrinterOutput(const char* file_name, int16_t width)
    : width_(width < kPrinterMaxWidth ? width : kPrinterMaxWidth) {
  copy_text(file_name_, sizeof file_name_, file_name);
}

PrinterOutput::~PrinterOutput() {
  // print_report_file sets file_ to -1 after its own close, so the file is not closed twice.
  if (file_ >= 0) dos_close(file_);
}

int16_t PrinterOutput::output(const char* text) {
  print_text_line(text);
  return 0;
}

// Returns 0 once the printer is ready and 1 when the user presses Esc; any other key asks for the
// status again.
int16_t PrinterOutput::printer_ready() {
  ScopedWindow box(160, 180, 320, 90, kLightGrey, kWindowBox);
  uint32_t busy_ms = 0;
  for (;;) {
    const uint8_t s = bios_printer_status();
    const char* message = status_message(s);
    // A time-out or an I/O error is never ready, whatever else the byte says.
    const bool failed = (s & (kPrinterTimeOut | kPrinterIoError)) != 0;
    // Equality, not a bit test: the selected bit must be the only one set for the printer to count
    // as busy.
    if (!failed && s == kPrinterSelected) {
      // Selected but busy: ask again, until it has been busy too long.
      if (busy_ms < kPrinterBusyMs) {
        dos_delay_ms(kPrinterPollMs);
        busy_ms += kPrinterPollMs;
        continue;
      }
      // Being busy sets none of the bits status_message tests, so the text is supplied here.
      message = "打印机超时错误, 请检查后按任一";
    } else if (!failed && (s & kPrinterSelected) && s != 0x30 && s != 0xB0) {
      // Being selected is not enough: 0x30, and 0xB0, which is 0x30 with the top bit set, go on to
      // the prompt.
      return 0;
    }
    // After the user's key a busy printer gets the full waiting time again.
    busy_ms = 0;
    // Without a message or a window the beep and the wait for a key remain, so the loop does not
    // spin.
    if (message && box.get()) {
      box.open();
      // Wipes the line first, since a shorter message would leave the end of a longer one.
      window_text_opaque(box.get(), 16, 18, "                               ", kLightGrey, kLightGrey);
      window_text_opaque(box.get(), 16, 18, message, kLightRed, kLightGrey);
      window_text_opaque(box.get(), 16, 36, "键继续,  如想退出请按<ESC>键", kLightRed, kLightGrey);
    }
    beep();
    if (read_key_help(kHelpPrinter) == kKeyEsc) return 1;
  }
}

void PrinterOutput::print_text_line(const char* text) {
  send_text(text);
  print_line_feed();
}

void PrinterOutput::print_line_feed() { bios_printer_send(0x0A); }

void PrinterOutput::print_form_feed() { bios_printer_send(0x0C); }

void PrinterOutput::centre_for_printer(const char* text, PrinterLine kind, char* out, size_t size) const {
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // Each byte of the text is counted as two cells: 10 bytes in a width of 80 give (80 - 20) / 2 =
  // 30 spaces. The printer command put before the text is not counted.
  int32_t spaces = (width_ - 2 * length) / 2;
  if (spaces < 0) spaces = 0;
  if (size == 0) return;
  // Keeps one byte for the terminator written after the spaces.
  if (static_cast<size_t>(spaces) > size - 1) spaces = static_cast<int32_t>(size - 1);
  std::memset(out, ' ', static_cast<size_t>(spaces));
  out[spaces] = '\0';
  FixedText<512> rest(kind == PrinterLine::organisation ? kOrganisationCommand : kTitleCommand);
  rest.append(text);
  copy_text(out + spaces, size - static_cast<size_t>(spaces), rest.c_str());
}

int16_t PrinterOutput::read_organisation_name(char* buffer, size_t size) {
  // Emptied first, so that the failing returns leave an empty string.
  if (size) buffer[0] = '\0';
  OrganisationTable organise;
  if (!organise.ok()) return 1;
  short rc = record_first(organise.table());
  if (rc == kEngineEmptyTable) return 1;  // no organisation yet: the line stays empty
  if (show_error(rc)) return 1;
  if (show_error(record_get(organise.table(), organise.record()))) return 1;
  char name[129];
  if (show_error(get_alpha(organise.record(), 1, sizeof name, name))) return 1;
  copy_text(buffer, size, name);
  return 0;
}

// Sends four line feeds in all, as many as the other parts send in place of a footer.
void PrinterOutput::print_page_footer(int32_t page) const {
  const DosDate today = dos_today();
  char date[32];
  std::snprintf(date, sizeof date, "%04d年%02d月%02d日", today.year, today.month, today.day);
  char line[256];
  // A width of 80 gives 18 leading spaces here and 34 for the page number below; a narrow report
  // starts at the left edge.
  int spaces = width_ > 44 ? (width_ - 44) / 2 : 0;
  print_line_feed();
  std::snprintf(line, sizeof line, "%*s制 表 时 间  %s        制 表 人", spaces, "", date);
  print_text_line(line);
  print_line_feed();
  spaces = width_ > 12 ? (width_ - 12) / 2 : 0;
  std::snprintf(line, sizeof line, "%*s第   %d   页", spaces, "", static_cast<int>(page + 1));
  print_text_line(line);
}

int16_t PrinterOutput::print_file_line() {
  bool any = false;
  for (;;) {
    char c;
    if (dos_read(file_, &c, 1) != 1) break;
    any = true;
    // The line end itself is not sent; print_line_feed adds it, so a last line without one is
    // still ended.
    if (c == '\n') break;
    if (c == '\t') {
      // A tab is always eight blanks, whatever the column.
      send_text("        ");
    } else {
      bios_printer_send(static_cast<uint8_t>(c));
    }
  }
  // At the end of the file a line is sent only when it held something: the
  // file's last line end is not one more empty line.
  if (!any) return 1;
  print_line_feed();
  return 0;
}

int16_t PrinterOutput::print_report_file(int32_t pages, const char* title, Window* progress, int16_t part) {
  if (printer_ready()) return 1;
  char title_line[512];
  // The 4 bytes held back leave room for the three characters of kLineEndCommand that strcat adds.
  centre_for_printer(title, PrinterLine::title, title_line, sizeof title_line - 4);
  std::strcat(title_line, kLineEndCommand);
  char name[129];
  // A missing name does not stop the printout; the organisation line then holds only spaces and
  // commands.
  if (read_organisation_name(name, sizeof name)) name[0] = '\0';
  char organisation_line[512];
  centre_for_printer(name, PrinterLine::organisation, organisation_line, sizeof organisation_line - 4);
  std::strcat(organisation_line, kLineEndCommand);

  file_ = dos_open(file_name_, kDosRead, true);
  if (file_ < 0) {
    show_error(kErrCannotOpenText);
    return 1;
  }
  static const char* const kTurning[4] = {"\xA6\xB9", "\xA6\xBC", "\xA6\xBA", "\xA6\xBB"};
  // pages is the number of page breaks, so 2 prints three pages. The file stays open, and each
  // page goes on where the last one stopped.
  for (int32_t p = 0; p <= pages; ++p) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(p + 1));
    window_text_opaque(progress, 136, 54, "正在打印第   页", kLightRed, kLightGrey);
    window_text_opaque(progress, 224, 54, number, kLightBlue, kLightGrey);
    // Any key starts the page, Esc too; giving up is possible only in printer_ready.
    window_text_opaque(progress, 16, 72, "请按任一键继续... ", kLightBlue, kLightGrey);
    (void)read_key();
    window_text_opaque(progress, 16, 72, "请等待 ......     ", kLightRed, kLightGrey);
    if (part == 0) {
      if (printer_ready()) return 1;
      print_text_line(organisation_line);
      print_text_line(kMiddleLineCommand);
      if (printer_ready()) return 1;
      print_text_line(title_line);
    } else {
      for (int i = 0; i < 4; ++i) print_line_feed();
    }
    int n = 0;
    while (n < kPrinterPageLines) {
      if (printer_ready()) return 1;
      // The four strings take turns, one for each line, so the display moves while the page
      // prints.
      window_text_opaque(progress, 144, 72, kTurning[n % 4], kLightBlue, kLightGrey);
      if (print_file_line()) break;
      ++n;
    }
    if (printer_ready()) return 1;
    // Fills a short page, so that the footer stands at the same height on each one: after 10
    // lines, kPrinterPageLines - 10 feeds follow.
    for (; n < kPrinterPageLines; ++n) print_line_feed();
    print_line_feed();
    if (part == 0) {
      print_page_footer(p);
    } else {
      for (int i = 0; i < 4; ++i) print_line_feed();
    }
    print_form_feed();
  }
  if (!dos_close(file_)) show_error(kErrCannotCloseText);
  // Set even after a failed close, so that the destructor does not try again.
  file_ = -1;
  // The last page is not printed until the printer has taken it: a spool that
  // cannot be written is the printer's error, not a printout that vanished.
  (void)bios_printer_flush();
  return printer_ready();
}
