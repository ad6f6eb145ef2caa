#include "platform/bios/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/private_file.h"

namespace {
std::string g_target;
int g_fd = -1;
// Bytes sent but not yet in the spool. While they cannot be written (a full
// disk, a folder we may not write) the printer reports an I/O error, as a
// printer that is off line does, and they are tried again at each status.
std::vector<uint8_t> g_pending;
bool g_failing = false;
constexpr size_t kWriteAt = 4096;
std::vector<uint8_t> g_statuses;
size_t g_status_pos = 0;
uint8_t g_held = kPrinterReady;
PrinterJobHook g_job_hook = nullptr;
std::vector<uint8_t> g_job;  // bytes of the printout under way, kept only while a hook wants them

// Writes what is pending; false when the spool cannot take it.
bool write_pending() {
  if (g_target.empty()) {
    g_pending.clear();
    return true;
  }
  if (g_pending.empty()) return true;
  if (g_fd < 0) g_fd = private_file_open(g_target.c_str(), O_WRONLY | O_APPEND);
  if (g_fd < 0) return false;
  size_t done = 0;
  while (done < g_pending.size()) {
    ssize_t n = ::write(g_fd, g_pending.data() + done, g_pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  g_pending.erase(g_pending.begin(), g_pending.begin() + static_cast<std::ptrdiff_t>(done));
  return g_pending.empty();
}

uint8_t next_status() {
  uint8_t status = g_status_pos < g_statuses.size() ? g_statuses[g_status_pos++] : g_held;
  return g_failing ? kPrinterIoError : status;
}
}  // namespace

void bios_printer_set_target(const char* path) {
  bios_printer_flush();
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
  g_pending.clear();
  g_failing = false;
  g_target = path ? path : "";
}

void bios_printer_set_status_script(const uint8_t* statuses, uint32_t count) {
  g_statuses.assign(statuses, statuses + count);
  g_status_pos = 0;
  g_held = kPrinterReady;
}

void bios_printer_hold_status(uint8_t status) { g_held = status; }

uint8_t bios_printer_send(uint8_t byte) {
  if (!g_target.empty()) g_pending.push_back(byte);
  if (g_job_hook) g_job.push_back(byte);
  if (!g_failing && g_pending.size() >= kWriteAt) g_failing = !write_pending();
  return next_status();
}

uint8_t bios_printer_status() {
  // The bytes sent so far go to the spool before the status is told.
  g_failing = !write_pending();
  return next_status();
}

bool bios_printer_flush() {
  g_failing = !write_pending();
  return !g_failing;
}

void bios_printer_set_job_hook(PrinterJobHook hook) {
  g_job_hook = hook;
  g_job.clear();
}

void bios_printer_end_job() {
  // What could not be written after all belongs to a printout given up at the
  // printer: the next one starts afresh.
  if (!bios_printer_flush()) {
    g_pending.clear();
    g_failing = false;
  }
  if (g_job_hook) g_job_hook(g_job.data(), g_job.size());
  g_job.clear();
}
