// The speaker through the audio device: a square wave at the tone's frequency.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

class ToneOutput {
 public:
  // Opens the default audio device; nullptr when there is none (the run goes on silent).
  static std::unique_ptr<ToneOutput> open();
  ~ToneOutput();
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  void set_frequency(uint32_t hz);  // 0 = silent

 private:
  ToneOutput() = default;
  static void fill(void* self, uint8_t* stream, int bytes);

  uint32_t device_ = 0;
  int rate_ = 0;
  std::atomic<uint32_t> hz_{0};
  uint64_t phase_ = 0;  // audio thread only: position in the wave, in 1/rate_ cycles
};
