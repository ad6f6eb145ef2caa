#include "platform/bios/printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/private_file.h"

namespace {
std::string g_target;
// Bytes sent and not yet in the spool: several programs may print into one
// spool, so a printout goes in with one write under the spool's lock and
// never mixes with another program's. While the spool cannot take them (a full
// disk, a folder we may not write) the printer reports an I/O error, as a
// printer that is off line does, and they are tried again at each status.
std::vector<uint8_t> g_pending;
bool g_failing = false;
std::vector<uint8_t> g_statuses;
size_t g_status_pos = 0;
uint8_t g_held = kPrinterReady;
PrinterJobHook g_job_hook = nullptr;
std::vector<uint8_t> g_job;  // bytes of the printout under way, kept only while a hook wants them

// The spool opened for appending, made with the tables' mode when missing; -1 when it cannot be.
int open_spool() { return private_file_open(g_target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC); }

// Writes what is pending in one write under the spool's lock; false when the
// spool cannot take it (what was written is not written again).
bool write_pending() {
  if (g_target.empty()) {
    g_pending.clear();
    return true;
  }
  if (g_pending.empty()) return true;
  const int fd = open_spool();
  if (fd < 0) return false;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  size_t done = 0;
  while (done < g_pending.size()) {
    ssize_t n = ::write(fd, g_pending.data() + done, g_pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  g_pending.erase(g_pending.begin(), g_pending.begin() + static_cast<std::ptrdiff_t>(done));
  return g_pending.empty();
}

// Whether the spool can be written at all, without writing the printout yet.
bool spool_reachable() {
  if (g_target.empty()) return true;
  const int fd = open_spool();
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

uint8_t next_status() {
  uint8_t status = g_status_pos < g_statuses.size() ? g_statuses[g_status_pos++] : g_held;
  return g_failing ? static_cast<uint8_t>(kPrinterIoError) : status;
}
}  // namespace

void bios_printer_set_target(const char* path) {
  bios_printer_flush();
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
  return next_status();
}

uint8_t bios_printer_status() {
  // A printout that could not be written is tried again; before that, a spool
  // that cannot be opened is a printer off line once there is something to print.
  g_failing = g_failing ? !write_pending() : !g_pending.empty() && !spool_reachable();
  return next_status();
}

bool bios_printer_flush() {
  g_failing = !write_pending();
  return !g_failing;
}

void bios_printer_set_job_hook(PrinterJobHook hook) {
  g_job_hook = hook;
  // Bytes gathered for the previous hook are discarded, so a new one starts with an empty job.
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
