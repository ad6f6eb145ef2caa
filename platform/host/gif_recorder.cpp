/*
 * Writes a run as an animated GIF through giflib, one frame behind the screen, because a frame's
 * delay is written ahead of its pixels and is known only when the next image comes. open writes
 * the header, palette and loop block, and has to succeed before capture does anything. capture
 * holds the newest image in pending_, and a differing image sends the held one through
 * write_pending to write_frame, which cuts it to the part that differs from shown_. finish writes
 * the held image and closes the file. The first write error sets failed_, after which no more
 * frames are written and finish returns false.
 */
#include "platform/host/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/private_file.h"
#include "platform/vga/vga.h"

namespace {

constexpr int kColours = 16;
constexpr size_t kPixels = static_cast<size_t>(kVgaWidth) * kVgaHeight;
constexpr uint64_t kMaxDelay = 0xFFFF;  // the delay field is 16 bits of 1/100 s

struct Rect {
  int left, top, width, height;
};

// Bounding rectangle of the pixels that differ; a 1 x 1 rectangle when none do,
// for a frame that only carries time.
Rect changed_rect(const uint8_t* before, const uint8_t* after) {
  int top = -1, bottom = -1, left = kVgaWidth, right = -1;
  for (int y = 0; y < kVgaHeight; ++y) {
    const uint8_t* a = before + static_cast<size_t>(y) * kVgaWidth;
    const uint8_t* b = after + static_cast<size_t>(y) * kVgaWidth;
    if (std::memcmp(a, b, kVgaWidth) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // The memcmp above found a difference in this row, so both scans stop inside it without a
    // bounds check.
    int x0 = 0;
    while (a[x0] == b[x0]) ++x0;
    int x1 = kVgaWidth - 1;
    while (a[x1] == b[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  if (top < 0) return {0, 0, 1, 1};
  // Both edges are inclusive, hence the + 1: changes in columns 10 to 12 give a width of 3.
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// Without finish the file is still closed, but the held image is not written.
GifRecorder::~GifRecorder() {
  if (gif_) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

bool GifRecorder::open(const std::string& path) {
  int error = 0;
  // A recording shows the installation's data: the tables' mode.
  int fd = private_file_open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) return false;
  gif_ = EGifOpenFileHandle(fd, &error);
  if (!gif_) {
    ::close(fd);
    return false;
  }
  path_ = path;
  EGifSetGifVersion(gif_, true);
  GifColorType colours[kColours];
  for (int i = 0; i < kColours; ++i) {
    const uint32_t c = vga_palette_rgb(i);
    colours[i].Red = static_cast<GifByteType>(c >> 16);
    colours[i].Green = static_cast<GifByteType>(c >> 8);
    colours[i].Blue = static_cast<GifByteType>(c);
  }
  ColorMapObject* map = GifMakeMapObject(kColours, colours);
  const bool ok = map && EGifPutScreenDesc(gif_, kVgaWidth, kVgaHeight, 4, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Loop the recording, as a viewer of a demonstration expects.
  static const GifByteType kNetscape[] = "NETSCAPE2.0";
  // Sub-block number 1, then a 16-bit loop count whose value 0 means endless.
  static const GifByteType kLoopForever[] = {1, 0, 0};
  const bool loop_ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                       EGifPutExtensionBlock(gif_, 11, kNetscape) == GIF_OK &&
                       EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_OK &&
                       EGifPutExtensionTrailer(gif_) == GIF_OK;
  if (!loop_ok) {
    EGifCloseFile(gif_, &error);
    // A null gif_ keeps capture, finish and the destructor off the closed handle.
    gif_ = nullptr;
    return false;
  }
  shown_.assign(kPixels, 0);
  pending_.assign(kPixels, 0);
  row_.assign(kVgaWidth, 0);
  return true;
}

void GifRecorder::fail() {
  if (!failed_) std::fprintf(stderr, "storedoc: writing the recording %s failed\n", path_.c_str());
  failed_ = true;
}

void GifRecorder::capture(const uint8_t* image, uint64_t now_ms) {
  if (!gif_ || failed_) return;
  if (!has_pending_) {
    std::memcpy(pending_.data(), image, kPixels);
    origin_ms_ = now_ms;
    pending_start_ms_ = 0;
    has_pending_ = true;
    return;
  }
  if (std::memcmp(pending_.data(), image, kPixels) == 0) return;
  // A clock that steps back cannot make the duration negative, since the time is held at the
  // pending frame's start or later.
  const uint64_t at = std::max(now_ms >= origin_ms_ ? now_ms - origin_ms_ : 0, pending_start_ms_);
  // Durations are differences of whole centiseconds since the start, so the
  // rounding never accumulates: the delays add up to the run's time.
  const uint64_t centiseconds = at / 10 - pending_start_ms_ / 10;
  // With a start of 14 ms, an image at 19 ms gives 1 - 1 = 0 and inherits that start; one at 26 ms
  // gives 2 - 1 = 1.
  if (centiseconds == 0) {
    // Shown for less than a GIF tick: the newer image takes its place.
    std::memcpy(pending_.data(), image, kPixels);
    return;
  }
  write_pending(centiseconds);
  std::memcpy(pending_.data(), image, kPixels);
  pending_start_ms_ = at;
}

void GifRecorder::write_pending(uint64_t centiseconds) {
  // A pause longer than the delay field holds goes on in frames that change nothing.
  do {
    // 70000 centiseconds become a frame of 65535 and one of 4465. The loop runs once even for 0,
    // so the last image is written however briefly it was shown.
    const uint64_t part = std::min(centiseconds, kMaxDelay);
    write_frame(static_cast<uint16_t>(part));
    centiseconds -= part;
  } while (centiseconds > 0 && !failed_);
}

void GifRecorder::write_frame(uint16_t delay) {
  if (failed_) return;
  // The first frame covers the whole screen, because the zeros in shown_ are not yet anything a
  // viewer has drawn.
  const Rect r = shown_anything_ ? changed_rect(shown_.data(), pending_.data()) : Rect{0, 0, kVgaWidth, kVgaHeight};
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
      EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, nullptr) != GIF_OK) {
    fail();
    return;
  }
  for (int y = r.top; y < r.top + r.height; ++y) {
    const size_t start = static_cast<size_t>(y) * kVgaWidth + static_cast<size_t>(r.left);
    // giflib may mask the line in place, so it gets a copy and pending_ stays intact.
    std::memcpy(row_.data(), pending_.data() + start, static_cast<size_t>(r.width));
    std::memcpy(shown_.data() + start, row_.data(), static_cast<size_t>(r.width));
    if (EGifPutLine(gif_, row_.data(), r.width) != GIF_OK) {
      fail();
      return;
    }
  }
  shown_anything_ = true;
}

bool GifRecorder::finish(uint64_t now_ms) {
  if (!gif_) return false;
  if (has_pending_ && !failed_) {
    const uint64_t at = std::max(now_ms >= origin_ms_ ? now_ms - origin_ms_ : 0, pending_start_ms_);
    write_pending(at / 10 - pending_start_ms_ / 10);
  }
  int error = 0;
  const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
  gif_ = nullptr;
  if (!closed) fail();
  return !failed_;
}
