#include "platform/host/desk_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/desk_protocol.h"
#include "platform/host/keymap.h"
#include "platform/vga/vga.h"

namespace {

constexpr size_t kPixels = static_cast<size_t>(kVgaWidth) * kVgaHeight;
// Rows of the same picture closer than this go out as one rectangle: one more
// message costs more than a few unchanged rows.
constexpr int kJoinGap = 8;
// Typed text is cut at this many characters per message.
constexpr size_t kTextCodes = 256;
// Keys taken from the socket ahead of the program.
constexpr size_t kKeysAhead = 64;

}  // namespace

std::vector<ChangedRect> host_changed_rects(const uint8_t* before, const uint8_t* after, int gap) {
  std::vector<ChangedRect> rects;
  int top = -1, last = -1, left = kVgaWidth, right = -1;
  auto close_run = [&]() {
    if (top >= 0) rects.push_back({left, top, right - left + 1, last - top + 1});
    top = -1;
    left = kVgaWidth;
    right = -1;
  };
  for (int y = 0; y < kVgaHeight; ++y) {
    const uint8_t* a = before + static_cast<size_t>(y) * kVgaWidth;
    const uint8_t* b = after + static_cast<size_t>(y) * kVgaWidth;
    if (std::memcmp(a, b, kVgaWidth) == 0) continue;
    if (top >= 0 && y - last > gap) close_run();
    if (top < 0) top = y;
    last = y;
    int x0 = 0;
    while (a[x0] == b[x0]) ++x0;
    int x1 = kVgaWidth - 1;
    while (a[x1] == b[x1]) --x1;
    if (x0 < left) left = x0;
    if (x1 > right) right = x1;
  }
  close_run();
  return rects;
}

DeskLink::DeskLink(int fd) : fd_(fd), shown_(kPixels, 0) {}

DeskLink::~DeskLink() {
  if (fd_ >= 0) ::close(fd_);
}

void DeskLink::lose() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool DeskLink::send(uint8_t type, const uint8_t* payload, size_t size) {
  if (fd_ < 0) return false;
  uint8_t header[kDeskHeaderSize];
  header[0] = type;
  desk_put32(header + 1, static_cast<uint32_t>(size));
  struct Part {
    const uint8_t* p;
    size_t n;
  } parts[2] = {{header, sizeof header}, {payload, size}};
  for (Part& part : parts) {
    while (part.n > 0) {
      const ssize_t n = ::send(fd_, part.p, part.n, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        lose();
        return false;
      }
      part.p += n;
      part.n -= static_cast<size_t>(n);
    }
  }
  return true;
}

void DeskLink::send_rect(const uint8_t* image, const ChangedRect& r) {
  rect_.resize(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y) {
    const size_t start = static_cast<size_t>(r.top + y) * kVgaWidth + static_cast<size_t>(r.left);
    std::memcpy(rect_.data() + static_cast<size_t>(y) * r.width, image + start, static_cast<size_t>(r.width));
    std::memcpy(shown_.data() + start, image + start, static_cast<size_t>(r.width));
  }
  uLongf packed_size = compressBound(rect_.size());
  packed_.resize(8 + packed_size);
  desk_put16(packed_.data(), r.left);
  desk_put16(packed_.data() + 2, r.top);
  desk_put16(packed_.data() + 4, r.width);
  desk_put16(packed_.data() + 6, r.height);
  if (compress2(packed_.data() + 8, &packed_size, rect_.data(), rect_.size(), Z_BEST_SPEED) != Z_OK) return;
  send(kDeskFrame, packed_.data(), 8 + packed_size);
}

void DeskLink::present(const uint8_t* image, const CursorOverlay& cursor) {
  if (fd_ < 0) return;
  if (whole_) {
    send_rect(image, {0, 0, kVgaWidth, kVgaHeight});
    whole_ = false;
    cursor_ = CursorOverlay{};
    cursor_.visible = !cursor.visible;  // the cursor goes out too
  } else {
    for (const ChangedRect& r : host_changed_rects(shown_.data(), image, kJoinGap)) send_rect(image, r);
  }
  if (cursor == cursor_) return;
  uint8_t c[7];
  desk_put16(c, static_cast<uint32_t>(cursor.x));
  desk_put16(c + 2, static_cast<uint32_t>(cursor.y));
  desk_put16(c + 4, static_cast<uint32_t>(cursor.width));
  c[6] = cursor.visible ? 1 : 0;
  if (send(kDeskCursor, c, sizeof c)) cursor_ = cursor;
}

void DeskLink::tone(uint32_t hz) {
  uint8_t p[4];
  desk_put32(p, hz);
  send(kDeskTone, p, sizeof p);
}

void DeskLink::printout(const uint8_t* bytes, size_t size) {
  send(kDeskPrintout, bytes, size < kDeskMaxPayload ? size : kDeskMaxPayload);
}

void DeskLink::take(uint8_t type, const uint8_t* payload, size_t size, std::deque<uint16_t>* keys) {
  switch (type) {
    case kDeskKey:
      if (size == 2) keys->push_back(static_cast<uint16_t>(desk_get16(payload)));
      break;
    case kDeskText: {
      // The same conversion as the window's text input: text with a character
      // the tables cannot hold is not typed at all; the page beeps and names it.
      std::string text(reinterpret_cast<const char*>(payload), size);
      uint16_t codes[kTextCodes];
      std::string refused;
      const size_t n = host_keys_for_text(text.c_str(), codes, kTextCodes, &refused);
      if (!refused.empty()) {
        refuse(refused);
        break;
      }
      for (size_t i = 0; i < n; ++i) keys->push_back(codes[i]);
      break;
    }
    case kDeskWholeScreen: whole_ = true; break;
    default: break;  // unknown messages are ignored, so a newer page still works
  }
}

namespace {
// Real time, whatever clock the program's waits run on: a beep is heard.
uint64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}
}  // namespace

void DeskLink::refuse(const std::string& character) {
  const std::string hint = host_refused_text_hint(character);
  std::fprintf(stderr, "storedoc: %s\n", hint.c_str());
  send(kDeskHint, reinterpret_cast<const uint8_t*>(hint.data()), hint.size());
  tone(kRefusedToneHz);
  beep_until_ms_ = monotonic_ms() + kRefusedToneMs;
  beeping_ = true;
}

bool DeskLink::pump(int timeout_ms, std::deque<uint16_t>* keys) {
  if (beeping_ && monotonic_ms() >= beep_until_ms_) {
    beeping_ = false;
    tone(0);
  }
  for (int wait = timeout_ms;; wait = 0) {
    size_t at = 0;
    while (in_.size() - at >= kDeskHeaderSize && keys->size() < kKeysAhead) {
      const uint32_t size = desk_get32(in_.data() + at + 1);
      if (size > kDeskMaxPayload) {  // not our web server
        lose();
        return false;
      }
      if (in_.size() - at - kDeskHeaderSize < size) break;
      take(in_[at], in_.data() + at + kDeskHeaderSize, size, keys);
      at += kDeskHeaderSize + size;
    }
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(at));
    if (fd_ < 0) return false;
    // Keys typed far ahead wait in the socket, not in memory, and none is lost.
    if (keys->size() >= kKeysAhead) return true;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, wait) <= 0) return true;
    uint8_t buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n <= 0) {
      lose();
      return false;
    }
    in_.insert(in_.end(), buffer, buffer + n);
  }
}
