#include "platform/host/tone.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

namespace {
constexpr int16_t kAmplitude = 4000;  // a PC speaker is loud; keep the square wave modest

// ALSA's library writes its own lines to stderr for every part of a device it
// does not find (eight of them on a machine without a sound card) before SDL
// reports the failure we name in one line. The library SDL loads is the one
// loaded here, so a silent error handler set on it keeps those lines away.
extern "C" void alsa_silent(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;  // no ALSA, nothing to say
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&alsa_silent);
  // The library stays loaded for SDL, which opens it by the same name.
}
}  // namespace

std::unique_ptr<ToneOutput> ToneOutput::open() {
  silence_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "storedoc: no audio (%s); the speaker stays silent\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<ToneOutput> tone(new ToneOutput());
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &ToneOutput::fill;
  want.userdata = tone.get();
  tone->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (tone->device_ == 0) {
    std::fprintf(stderr, "storedoc: no audio device (%s); the speaker stays silent\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  tone->rate_ = have.freq;
  SDL_PauseAudioDevice(tone->device_, 0);
  return tone;
}

ToneOutput::~ToneOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // stops the callback before the object goes
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void ToneOutput::set_frequency(uint32_t hz) { hz_.store(hz); }

void ToneOutput::fill(void* self, uint8_t* stream, int bytes) {
  auto* tone = static_cast<ToneOutput*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = bytes / static_cast<int>(sizeof(int16_t));
  const uint64_t hz = tone->hz_.load();
  const uint64_t rate = static_cast<uint64_t>(tone->rate_);
  if (hz == 0 || rate == 0) {
    for (int i = 0; i < count; ++i) samples[i] = 0;
    tone->phase_ = 0;
    return;
  }
  // phase_ counts hz per sample; a full cycle is rate units, high for the first half.
  for (int i = 0; i < count; ++i) {
    // At 44100 samples a second and 441 Hz this gives 50 high samples, then 50 low ones. The phase
    // carries over to the next buffer, so the wave continues unbroken.
    samples[i] = tone->phase_ < rate / 2 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    tone->phase_ = (tone->phase_ + hz) % rate;
  }
}
