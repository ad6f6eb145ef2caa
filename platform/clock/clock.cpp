/*
 * Gives elapsed milliseconds and waits, on either the system's monotonic clock or a plain counter.
 * The two keep separate times, so switching with clock_use_virtual can make clock_now_ms jump. A
 * wait calls the hook first in both modes.
 */
#include "platform/clock/clock.h"

#include <time.h>

namespace {
bool g_virtual = false;
uint64_t g_virtual_ms = 0;
ClockWaitHook g_hook = nullptr;

uint64_t monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

const uint64_t g_start = monotonic_ms();

void sleep_ms(uint64_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  // An interrupted nanosleep stores the time still left in ts, so the loop sleeps only the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}
}  // namespace

void clock_use_virtual(bool on) { g_virtual = on; }
bool clock_is_virtual() { return g_virtual; }

uint64_t clock_now_ms() { return g_virtual ? g_virtual_ms : monotonic_ms() - g_start; }

void clock_set_wait_hook(ClockWaitHook hook) { g_hook = hook; }

void clock_wait_ms(uint32_t ms) {
  if (g_hook) g_hook(clock_now_ms(), ms);
  if (g_virtual) {
    g_virtual_ms += ms;
    return;
  }
  // Sleep in slices so the window stays responsive during long waits.
  const uint64_t end = clock_now_ms() + ms;
  for (;;) {
    uint64_t now = clock_now_ms();
    if (now >= end) break;
    uint64_t left = end - now;
    sleep_ms(left > 20 ? 20 : left);
    // A 50 ms wait sleeps about 20, 20 and 10 ms, with this call after the first two slices.
    if (g_hook && left > 20) g_hook(clock_now_ms(), 0);
  }
}
