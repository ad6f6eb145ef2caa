// Printer service of the first parallel port: send a byte, read the status byte.
#pragma once
#include <cstdint>

// Bytes go to this spool file (appended); none set: they are dropped.
void bios_printer_set_target(const char* path);
// A scripted sequence of status bytes for tests; when used up, the status is ready (0x90).
void bios_printer_set_status_script(const uint8_t* statuses, uint32_t count);
// Returns the status byte after the send.
uint8_t bios_printer_send(uint8_t byte);
uint8_t bios_printer_status();
void bios_printer_flush();
