// Printer service of the first parallel port: send a byte, read the status byte.
#pragma once
#include <cstddef>
#include <cstdint>

// Status bits of the service.
enum : uint8_t {
  kPrinterTimeOut = 0x01,
  kPrinterIoError = 0x08,  // off line
  kPrinterSelected = 0x10,
  kPrinterNoPaper = 0x20,
  kPrinterNotBusy = 0x80,
  kPrinterReady = 0x90,
};

// Bytes go to this spool file (appended, created with the tables' mode: each
// printout, up to the flush or the end of the job, in one write under the
// file's lock); none set: they are dropped. A spool that cannot be written
// makes the status the I/O error (off line) until the bytes could be written
// after all.
void bios_printer_set_target(const char* path);
// A scripted sequence of status bytes for tests; when used up, the status is
// the held one (ready, 0x90, unless bios_printer_hold_status changed it).
void bios_printer_set_status_script(const uint8_t* statuses, uint32_t count);
void bios_printer_hold_status(uint8_t status);
// Returns the status byte after the send.
uint8_t bios_printer_send(uint8_t byte);
uint8_t bios_printer_status();
// Writes what was sent; false (and the I/O error status) when it cannot.
bool bios_printer_flush();

// The end of a printout: the bytes sent since the previous one go to the job
// hook (the host turns them into a PDF when the settings ask for one).
using PrinterJobHook = void (*)(const uint8_t* bytes, size_t size);
void bios_printer_set_job_hook(PrinterJobHook hook);
void bios_printer_end_job();
