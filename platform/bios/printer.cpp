/*
 * Appends printed bytes to a spool file and answers each send with a status byte, scripted ones
 * first and the held one after that. The file is opened at the first send after a target is set,
 * so a target that is never printed to creates no file. While a job hook is set the bytes also
 * collect in g_job, which bios_printer_end_job hands over and empties.
 */
#include "platform/bios/printer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::string g_target;
FILE* g_file = nullptr;
std::vector<uint8_t> g_statuses;
size_t g_status_pos = 0;
uint8_t g_held = kPrinterReady;
PrinterJobHook g_job_hook = nullptr;
std::vector<uint8_t> g_job;  // bytes of the printout under way, kept only while a hook wants them

uint8_t next_status() {
  if (g_status_pos < g_statuses.size()) return g_statuses[g_status_pos++];
  return g_held;
}
}  // namespace

void bios_printer_set_target(const char* path) {
  bios_printer_flush();
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_target = path ? path : "";
}

void bios_printer_set_status_script(const uint8_t* statuses, uint32_t count) {
  g_statuses.assign(statuses, statuses + count);
  g_status_pos = 0;
  g_held = kPrinterReady;
}

void bios_printer_hold_status(uint8_t status) { g_held = status; }

uint8_t bios_printer_send(uint8_t byte) {
  if (!g_file && !g_target.empty()) g_file = std::fopen(g_target.c_str(), "ab");
  if (g_file) std::fputc(byte, g_file);
  if (g_job_hook) g_job.push_back(byte);
  return next_status();
}

uint8_t bios_printer_status() { return next_status(); }

void bios_printer_flush() {
  if (g_file) std::fflush(g_file);
}

void bios_printer_set_job_hook(PrinterJobHook hook) {
  g_job_hook = hook;
  // Bytes gathered for the previous hook are discarded, so a new one starts with an empty job.
  g_job.clear();
}

void bios_printer_end_job() {
  bios_printer_flush();
  if (g_job_hook) g_job_hook(g_job.data(), g_job.size());
  g_job.clear();
}
