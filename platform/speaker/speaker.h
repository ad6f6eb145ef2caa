// PC speaker: a tone at a frequency until switched off.
#pragma once
#include <cstdint>

// Frequencies of 18 Hz or less leave the speaker silent, as the timer divisor overflows.
void speaker_on(uint32_t hz);
void speaker_off();
bool speaker_is_on();
uint32_t speaker_frequency();
// Number of times a sounding tone was started (headless runs and tests count beeps).
uint64_t speaker_tone_count();

// The host may hook the speaker to play it through the audio device.
using SpeakerSink = void (*)(uint32_t hz);  // 0 = off
void speaker_set_sink(SpeakerSink sink);
