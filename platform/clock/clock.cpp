#include "platform/clock/clock.h"

#include <chrono>
#include <thread>

namespace {
bool g_virtual = false;
uint64_t g_virtual_ms = 0;
ClockWaitHook g_hook = nullptr;
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

void clock_use_virtual(bool on) { g_virtual = on; }
bool clock_is_virtual() { return g_virtual; }

uint64_t clock_now_ms() {
  if (g_virtual) return g_virtual_ms;
  auto d = std::chrono::steady_clock::now() - g_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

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
    std::this_thread::sleep_for(std::chrono::milliseconds(left > 20 ? 20 : left));
    if (g_hook && left > 20) g_hook(clock_now_ms(), 0);
  }
}
