/*
 * Keeps the current frequency, where 0 means silent, and a count of started tones, and passes
 * starts and stops to the sink if one is set.
 */
#include "platform/speaker/speaker.h"

namespace {
uint32_t g_hz = 0;
uint64_t g_tones = 0;
SpeakerSink g_sink = nullptr;
}  // namespace

void speaker_on(uint32_t hz) {
  if (hz <= 18) {
    speaker_off();
    return;
  }
  g_hz = hz;
  ++g_tones;
  if (g_sink) g_sink(hz);
}

void speaker_off() {
  // An already silent speaker sends the sink nothing.
  if (g_hz && g_sink) g_sink(0);
  g_hz = 0;
}

bool speaker_is_on() { return g_hz != 0; }
uint32_t speaker_frequency() { return g_hz; }
uint64_t speaker_tone_count() { return g_tones; }
void speaker_set_sink(SpeakerSink sink) { g_sink = sink; }
