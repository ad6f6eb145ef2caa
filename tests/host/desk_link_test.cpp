#include "platform/host/desk_link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/desk_protocol.h"
#include "platform/vga/vga.h"

namespace {

constexpr size_t kPixels = static_cast<size_t>(kVgaWidth) * kVgaHeight;

TEST(DeskChangedRects, RowsNearTogetherJoinAndFarApartSplit) {
  std::vector<uint8_t> a(kPixels, 7), b;
  auto at = [&](int x, int y) -> uint8_t& { return b[static_cast<size_t>(y) * kVgaWidth + x]; };
  struct Case {
    // Pixels are x, y; rectangles are x, y, width, height. Changes at (100,50) and (30,55) span
    // columns 30 to 100 and rows 50 to 55, hence 71 by 6.
    std::vector<std::pair<int, int>> pixels;
    std::vector<ChangedRect> rects;
  };
  const Case cases[] = {
      {{}, {}},
      {{{10, 20}}, {{10, 20, 1, 1}}},
      {{{0, 0}, {639, 479}}, {{0, 0, 1, 1}, {639, 479, 1, 1}}},
      // Five rows apart: one rectangle over both, as wide as both.
      {{{100, 50}, {30, 55}}, {{30, 50, 71, 6}}},
      // Twenty rows apart: two.
      {{{100, 50}, {30, 70}}, {{100, 50, 1, 1}, {30, 70, 1, 1}}},
  };
  for (const Case& c : cases) {
    // Start from the unchanged picture again, or the previous case's pixels would count as changes
    // too.
    b = a;
    for (auto [x, y] : c.pixels) at(x, y) = 12;
    EXPECT_EQ(host_changed_rects(a.data(), b.data(), 8), c.rects) << c.pixels.size();
  }
}

// The web server's end of the socket: reads the program's messages and keeps
// the screen they draw.
class Page {
 public:
  // Takes over the descriptor: hang_up() or the destructor closes it.
  explicit Page(int fd) : fd_(fd), screen_(kPixels, 0) {}
  ~Page() {
    if (fd_ >= 0) close(fd_);
  }
  void hang_up() {
    close(fd_);
    // Keeps the destructor from closing the same number again, which might by then belong to
    // another file.
    fd_ = -1;
  }
  // Reads what is waiting; returns the message types in order.
  std::string read_all() {
    std::string types;
    // Drain without blocking: recv gives -1 when nothing is waiting and 0 when the other end has
    // closed, and both end the loop.
    for (;;) {
      uint8_t buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) break;
      in_.insert(in_.end(), buffer, buffer + n);
    }
    size_t at = 0;
    // A message is a type byte, a 32-bit payload size and the payload. One that is still
    // incomplete stays in in_ for the next call.
    while (in_.size() - at >= kDeskHeaderSize) {
      const uint32_t size = desk_get32(&in_[at + 1]);
      if (in_.size() - at - kDeskHeaderSize < size) break;
      const uint8_t* p = &in_[at + kDeskHeaderSize];
      types += static_cast<char>(in_[at]);
      if (in_[at] == kDeskFrame) draw(p, size);
      if (in_[at] == kDeskCursor) cursor_ = std::string(reinterpret_cast<const char*>(p), size);
      at += kDeskHeaderSize + size;
    }
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(at));
    return types;
  }
  static std::string message(uint8_t type, const std::string& payload) {
    uint8_t header[kDeskHeaderSize] = {type};
    // The size counts the payload alone, without the header, as read_all() expects.
    desk_put32(header + 1, static_cast<uint32_t>(payload.size()));
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + payload;
  }
  void send(uint8_t type, const std::string& payload) { send_bytes(message(type, payload)); }
  void send_bytes(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  const std::vector<uint8_t>& screen() const { return screen_; }
  size_t last_area() const { return last_area_; }

 private:
  // The payload is x, y, width and height in 16 bits each, then a zlib stream of one byte per
  // pixel. A failed assertion leaves the screen and last_area_ as they were.
  void draw(const uint8_t* p, size_t size) {
    const uint32_t x = desk_get16(p), y = desk_get16(p + 2), w = desk_get16(p + 4), h = desk_get16(p + 6);
    std::vector<uint8_t> rect(static_cast<size_t>(w) * h);
    // Goes in as the room available and comes back as the length unpacked, so the second check
    // catches a stream that is too short.
    uLongf n = rect.size();
    ASSERT_EQ(uncompress(rect.data(), &n, p + 8, size - 8), Z_OK);
    ASSERT_EQ(n, rect.size());
    // Rows are packed at the rectangle's width but lie kVgaWidth apart on the screen, so each is
    // copied separately.
    for (uint32_t row = 0; row < h; ++row) std::memcpy(&screen_[(y + row) * kVgaWidth + x], &rect[row * w], w);
    last_area_ = rect.size();
  }
  int fd_;
  std::vector<uint8_t> in_, screen_;
  std::string cursor_;
  size_t last_area_ = 0;
};

struct Pair {
  // A constructor cannot use the ASSERT macros, which return from the function, so a failure here
  // is only recorded.
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  int fds[2];
};

TEST(DeskLink, WholeScreenFirstThenOnlyChangesAndWholeAgainOnRequest) {
  Pair pair;
  DeskLink link(pair.fds[0]);
  Page page(pair.fds[1]);
  std::vector<uint8_t> image(kPixels);
  for (size_t i = 0; i < kPixels; ++i) image[i] = static_cast<uint8_t>((i / 7 + i / 640) % 16);
  const CursorOverlay cursor{true, 80, 284, 8};
  link.present(image.data(), cursor);
  EXPECT_EQ(page.read_all(), "FC");
  EXPECT_EQ(page.screen(), image);
  EXPECT_EQ(page.last_area(), kPixels);

  link.present(image.data(), cursor);  // nothing changed: nothing sent
  EXPECT_EQ(page.read_all(), "");

  // Columns 206 to 212 of this row already hold 14, but both ends change (from 13 and 5), so the
  // rectangle is still 60 by 1.
  for (int x = 200; x < 260; ++x) image[300 * kVgaWidth + x] = 14;
  link.present(image.data(), cursor);
  EXPECT_EQ(page.read_all(), "F");
  EXPECT_EQ(page.screen(), image);
  EXPECT_EQ(page.last_area(), 60u);

  std::deque<uint16_t> keys;
  page.send(kDeskWholeScreen, "");
  // The request takes effect only after pump() has read it; the next present() then repeats the
  // cursor as well, though neither it nor the image changed.
  ASSERT_TRUE(link.pump(1000, &keys));
  link.present(image.data(), cursor);
  EXPECT_EQ(page.read_all(), "FC");
  EXPECT_EQ(page.last_area(), kPixels);
}

TEST(DeskLink, KeysAndTypedTextArriveAsTheWindowsWouldAndAHangUpEndsIt) {
  Pair pair;
  DeskLink link(pair.fds[0]);
  Page page(pair.fds[1]);
  page.send(kDeskKey, std::string("\xD0\x00", 2));  // Down, 208
  // A character with no GB2312 form refuses its whole piece of text, as the
  // window does: no key, a hint and a beep for the page.
  page.send(kDeskText, reinterpret_cast<const char*>(u8"中\U0001F600"));
  // Chinese through the input method and an ASCII letter.
  page.send(kDeskText, reinterpret_cast<const char*>(u8"中a"));
  std::deque<uint16_t> keys;
  ASSERT_TRUE(link.pump(1000, &keys));
  // One pump may return before all the messages are handled, so ask again a limited number of
  // times.
  for (int i = 0; i < 20 && keys.size() < 3 && link.pump(100, &keys); ++i) {
  }
  // Exactly three also shows that the 中 in the refused text did not slip through as a fourth key.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], 208);
  EXPECT_EQ(keys[1], 0xD0D6);  // 中 is D6 D0 in GB2312
  EXPECT_EQ(keys[2], 'a');
  const std::string told = page.read_all();
  EXPECT_NE(told.find(static_cast<char>(kDeskHint)), std::string::npos) << told;
  EXPECT_NE(told.find(static_cast<char>(kDeskTone)), std::string::npos) << told;
  page.hang_up();
  for (int i = 0; i < 50 && link.pump(100, &keys); ++i) {
  }
  EXPECT_FALSE(link.alive());
}

TEST(DeskLink, KeysFarAheadWaitInTheSocket) {
  Pair pair;
  DeskLink link(pair.fds[0]);
  Page page(pair.fds[1]);
  std::string keys_typed;
  for (int i = 0; i < 200; ++i) keys_typed += Page::message(kDeskKey, std::string("a\0", 2));
  page.send_bytes(keys_typed);
  std::deque<uint16_t> keys;
  ASSERT_TRUE(link.pump(100, &keys));
  EXPECT_LE(keys.size(), 70u);
  size_t taken = 0;
  // Each round counts the batch from the previous pump and empties the queue, which makes room for
  // the next batch.
  for (int round = 0; round < 100 && taken < 200; ++round) {
    taken += keys.size();
    keys.clear();
    ASSERT_TRUE(link.pump(10, &keys));
  }
  EXPECT_EQ(taken, 200u);
}

}  // namespace
