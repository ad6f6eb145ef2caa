// The program's side of a desk in the browser: the emulated screen goes out over
// a socket the web server gave the program, as the rectangles that changed since
// the last frame (palette indexes, compressed), and keys and typed text come in.
// The whole screen goes out first and again whenever the page asks for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/window.h"

// A changed part of the screen: whole rows top..top+height-1, columns left..
struct ChangedRect {
  int left, top, width, height;
  bool operator==(const ChangedRect&) const = default;
};
// The rectangles covering every pixel that differs between two 640 x 480 images:
// runs of changed rows (runs less than gap rows apart are joined), each cut to the
// columns that changed in it. None when the images are equal.
std::vector<ChangedRect> host_changed_rects(const uint8_t* before, const uint8_t* after, int gap);

class DeskLink {
 public:
  // Takes the socket; it is closed with the link.
  explicit DeskLink(int fd);
  ~DeskLink();
  DeskLink(const DeskLink&) = delete;
  DeskLink& operator=(const DeskLink&) = delete;

  // Sends what changed since the last frame, and the cursor when it moved.
  void present(const uint8_t* image, const CursorOverlay& cursor);
  // Takes what the page sent, waiting up to timeout_ms for the first of it; keys
  // (typed text as its ASCII and GB2312 codes) are appended to keys. False once
  // the socket is closed.
  bool pump(int timeout_ms, std::deque<uint16_t>* keys);
  void tone(uint32_t hz);
  void printout(const uint8_t* bytes, size_t size);
  bool alive() const { return fd_ >= 0; }

 private:
  bool send(uint8_t type, const uint8_t* payload, size_t size);
  void send_rect(const uint8_t* image, const ChangedRect& r);
  void take(uint8_t type, const uint8_t* payload, size_t size, std::deque<uint16_t>* keys);
  void lose();
  // Text with a character the tables cannot hold: its hint and a short beep.
  void refuse(const std::string& character);

  int fd_;
  bool whole_ = true;           // the page has no screen yet
  bool beeping_ = false;        // the refusal's beep, ended by the pump after its time
  uint64_t beep_until_ms_ = 0;  // on the monotonic clock
  CursorOverlay cursor_;
  std::vector<uint8_t> shown_;  // what the page shows
  std::vector<uint8_t> in_;     // bytes read and not yet a whole message
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> rect_;
};
