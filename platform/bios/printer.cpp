#include "platform/bios/printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {
std::string g_target;
// Bytes sent and not yet in the spool: several programs may print into one
// spool, so a printout goes in with one write under the spool's lock and
// never mixes with another program's.
std::vector<uint8_t> g_pending;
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
  g_pending.clear();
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
  return next_status();
}

uint8_t bios_printer_status() { return next_status(); }

void bios_printer_flush() {
  if (g_pending.empty() || g_target.empty()) return;
  int fd = ::open(g_target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;  // no spool: the bytes are lost, as on a printer that is not there
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  const uint8_t* at = g_pending.data();
  size_t left = g_pending.size();
  while (left > 0) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    left -= static_cast<size_t>(n);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  g_pending.clear();
}

void bios_printer_set_job_hook(PrinterJobHook hook) {
  g_job_hook = hook;
  g_job.clear();
}

void bios_printer_end_job() {
  bios_printer_flush();
  if (g_job_hook) g_job_hook(g_job.data(), g_job.size());
  g_job.clear();
}
