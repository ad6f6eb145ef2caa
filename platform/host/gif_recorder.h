// Animated GIF of a run: one frame per change of the image, each lasting until
// the next change. Frames carry only the rectangle that changed since the frame
// before ("do not dispose"), so long runs of a mostly still screen stay small.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

class GifRecorder {
 public:
  GifRecorder() = default;
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Creates the file and writes the header with the 16-colour palette.
  bool open(const std::string& path);
  // The image (640 x 480 palette indexes) shown at now_ms. An image equal to the
  // one before only makes that frame last longer.
  void capture(const uint8_t* image, uint64_t now_ms);
  // The last frame lasts until now_ms; writes the trailer and closes the file.
  // False when any part of the recording could not be written.
  bool finish(uint64_t now_ms);

 private:
  void write_pending(uint64_t centiseconds);
  void write_frame(uint16_t delay);
  void fail();

  GifFileType* gif_ = nullptr;
  std::string path_;
  bool failed_ = false;
  bool has_pending_ = false;
  bool shown_anything_ = false;
  uint64_t origin_ms_ = 0;         // time of the first frame
  uint64_t pending_start_ms_ = 0;  // since origin_ms_
  std::vector<uint8_t> shown_;     // what a viewer shows after the frames written
  std::vector<uint8_t> pending_;   // the frame waiting to learn its duration
  std::vector<uint8_t> row_;
};
