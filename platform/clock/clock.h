// One clock for every wait. The real clock sleeps; the virtual clock only
// advances a counter, so recordings keep real timing at no cost.
#pragma once
#include <cstdint>

// Called before every wait with the time the wait starts and its length, so the
// host can present a frame and pump its events.
using ClockWaitHook = void (*)(uint64_t now_ms, uint32_t wait_ms);

void clock_use_virtual(bool on);
bool clock_is_virtual();
// Milliseconds since the clock was started (virtual or real).
uint64_t clock_now_ms();
// Wait: runs the hook, then sleeps (real) or advances the counter (virtual).
void clock_wait_ms(uint32_t ms);
void clock_set_wait_hook(ClockWaitHook hook);
