/*
 * Records the emulated adapter's screen to GIF and PNG files in a temporary directory, then reads
 * the files back and compares them with the adapter's own picture. A recording test starts the
 * host, alternates drawing with host_present(), and calls host_stop() before it opens the GIF.
 * Times are plain millisecond arguments, so the expected delays, in hundredths of a second, do not
 * depend on the machine's speed. The adapter's state is shared by the whole process, which is why
 * the fixture resets it before each test.
 */
#include <SDL.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/host.h"
#include "tests/host/vga_pattern.h"

// Kept outside the unnamed namespace because vga_pattern.h declares it for other tests. mkdtemp
// writes the final name into its argument, so that must be a writable array; an empty result means
// failure.
std::string make_temp_dir() {
  char name[] = "/tmp/host-test-XXXXXX";
  const char* dir = mkdtemp(name);
  return dir ? dir : "";
}

namespace {

// A file that cannot be opened gives an empty vector, so check the size before comparing two
// files, or two missing ones would look equal.
std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The three vectors run in parallel: entry i of each belongs to frame i.
struct DecodedGif {
  std::vector<int> delays;
  std::vector<std::vector<uint8_t>> canvases;  // the picture after each frame
  std::vector<GifImageDesc> rects;
};

// Decodes with giflib and composes the frames the way a viewer does ("do not dispose").
bool decode_gif(const std::string& path, DecodedGif* out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->SWidth == kVgaWidth && gif->SHeight == kVgaHeight && gif->SColorMap &&
            gif->SColorMap->ColorCount == 16;
  // Frames are compared by colour index, which is meaningful only if each index stands for the
  // same colour as on the adapter.
  for (int i = 0; ok && i < 16; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    ok = ((uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue) == vga_palette_rgb(i);
  }
  // One canvas serves all frames and is never cleared between them, so a partial frame leaves the
  // rest of the picture standing.
  std::vector<uint8_t> canvas(static_cast<size_t>(kVgaWidth) * kVgaHeight, 0);
  for (int i = 0; ok && i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // A frame without a graphics control block fails here. Refusing local colour maps keeps the
    // palette check above valid for every frame, and leaves no pointer into the closed file in the
    // copied descriptors.
    ok = DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK && gcb.DisposalMode == DISPOSE_DO_NOT &&
         !frame.ImageDesc.ColorMap;
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; ok && y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        canvas[static_cast<size_t>(d.Top + y) * kVgaWidth + d.Left + x] =
            frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
      }
    }
    out->delays.push_back(gcb.DelayTime);
    out->canvases.push_back(canvas);
    out->rects.push_back(d);
  }
  // Frees the raster data, so everything kept in out has been copied by now. After a failure, out
  // may hold only some of the frames.
  DGifCloseFile(gif, &error);
  return ok;
}

int sum(const std::vector<int>& v) {
  int s = 0;
  for (int d : v) s += d;
  return s;
}

class HostRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    vga_reset();
  }
  void TearDown() override {
    std::error_code ignored;
    // SetUp may have failed before there was a directory. The error_code form keeps a failed
    // removal from throwing.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  HostConfig headless() {
    HostConfig config;
    config.headless = true;
    config.record_gif = dir_ + "/run.gif";
    return config;
  }
  std::string dir_;
};

TEST_F(HostRecording, OneFramePerChangeWithItsRealDuration) {
  ASSERT_TRUE(host_start(headless()));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // headless never touches the display system
  std::vector<std::vector<uint8_t>> shown;
  host_present(0);
  shown.push_back(visible_image());
  pattern_fill(10, 20, 50, 60, 4);
  host_present(1000);
  shown.push_back(visible_image());
  host_present(1500);  // nothing changed: the frame lasts longer
  host_present(1700);
  pattern_fill(200, 300, 201, 301, 15);
  host_present(2345);
  pattern_fill(200, 300, 201, 301, 2);  // replaced within the same 1/100 s
  host_present(2349);
  shown.push_back(visible_image());
  ASSERT_TRUE(host_stop(5007));

  DecodedGif gif;
  ASSERT_TRUE(decode_gif(dir_ + "/run.gif", &gif));
  // The changes fall at hundredths 0, 100 and 234 and the stop at 500, giving 100, 134 and 266.
  // Both 2345 and 2349 lie in hundredth 234, so they share one frame.
  ASSERT_EQ(gif.delays, (std::vector<int>{100, 134, 266}));
  ASSERT_EQ(gif.canvases.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(gif.canvases[i], shown[i]) << "frame " << i;
  // Later frames carry only the changed rectangle.
  EXPECT_EQ(gif.rects[1].Left, 10);
  EXPECT_EQ(gif.rects[1].Top, 20);
  EXPECT_EQ(gif.rects[1].Width, 40);
  EXPECT_EQ(gif.rects[1].Height, 40);
  EXPECT_EQ(gif.rects[2].Width, 1);
  EXPECT_EQ(gif.rects[2].Height, 1);
}

TEST_F(HostRecording, DurationsCarryTheRoundingSoTheyAddUpToTheRun) {
  ASSERT_TRUE(host_start(headless()));
  // A change every 15 ms: each frame alone would round down to 1/100 s.
  for (int i = 0; i < 100; ++i) {
    // The colour runs from 1 to 15 and never 0, and each step takes a fresh pixel, so every
    // present has a change to record.
    pattern_fill(i, 0, i + 1, 1, static_cast<uint8_t>(1 + i % 15));
    host_present(static_cast<uint64_t>(i) * 15 + 7);
  }
  ASSERT_TRUE(host_stop(100 * 15 + 7));
  DecodedGif gif;
  ASSERT_TRUE(decode_gif(dir_ + "/run.gif", &gif));
  EXPECT_EQ(gif.delays.size(), 100u);
  // The run lasts 1500 ms, so 150 hundredths. Cutting each 15 ms frame down to 1 would give only
  // 100.
  EXPECT_EQ(sum(gif.delays), 150);
  EXPECT_EQ(gif.canvases.back(), visible_image());
}

TEST_F(HostRecording, RecordingEndsOnTheScreenAtStop) {
  ASSERT_TRUE(host_start(headless()));
  host_present(0);
  pattern_draw();                  // drawn after the last wait
  ASSERT_TRUE(host_stop(700000));  // longer than one GIF delay can hold
  DecodedGif gif;
  ASSERT_TRUE(decode_gif(dir_ + "/run.gif", &gif));
  // 700000 ms is 70000 hundredths, above the 65535 that a 16-bit delay can hold, so the time has
  // to be spread over more than one frame.
  EXPECT_EQ(sum(gif.delays), 70000);
  for (int d : gif.delays) EXPECT_LE(d, 65535);
  EXPECT_EQ(gif.canvases.back(), visible_image());
}

TEST_F(HostRecording, VirtualTimeIsRecordedNotHostTime) {
  ASSERT_TRUE(host_start(headless()));
  host_present(500000);  // the clock may start anywhere: the recording starts with it
  pattern_fill(0, 0, 8, 8, 7);
  host_present(500400);
  ASSERT_TRUE(host_stop(500400));
  DecodedGif gif;
  ASSERT_TRUE(decode_gif(dir_ + "/run.gif", &gif));
  // From 500000 to 500400 is 400 ms, hence 40. The second picture appears at the very moment of
  // the stop and lasts 0.
  EXPECT_EQ(gif.delays, (std::vector<int>{40, 0}));
}

TEST_F(HostRecording, PngIsExactAndDeterministic) {
  pattern_draw();
  const std::vector<uint8_t> image = visible_image();
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  ASSERT_TRUE(host_write_png(a.c_str(), image.data(), kVgaWidth, kVgaHeight));
  ASSERT_TRUE(host_write_png(b.c_str(), image.data(), kVgaWidth, kVgaHeight));
  const std::vector<uint8_t> bytes = file_bytes(a);
  // The signature takes 8 bytes, the chunk length and type 8 more, and width and height another 8,
  // which puts bit depth at offset 24 and colour type at 25.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes, file_bytes(b));
  EXPECT_EQ(bytes[24], 4);  // IHDR bit depth
  EXPECT_EQ(bytes[25], 3);  // IHDR colour type: palette
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(host_read_png(a.c_str(), &back, &w, &h));
  EXPECT_EQ(w, kVgaWidth);
  EXPECT_EQ(h, kVgaHeight);
  EXPECT_EQ(back, image);
}

TEST_F(HostRecording, PngErrorsAreReported) {
  // A valid 4 by 4 image, so the first write can fail only because of its directory.
  std::vector<uint8_t> image(16, 3);
  EXPECT_FALSE(host_write_png((dir_ + "/missing/x.png").c_str(), image.data(), 4, 4));
  image[5] = 16;  // not a palette colour
  EXPECT_FALSE(host_write_png((dir_ + "/x.png").c_str(), image.data(), 4, 4));
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  EXPECT_FALSE(host_read_png((dir_ + "/none.png").c_str(), &back, &w, &h));
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // read.
  std::ofstream(dir_ + "/junk.png") << "not a png";
  EXPECT_FALSE(host_read_png((dir_ + "/junk.png").c_str(), &back, &w, &h));
}

TEST_F(HostRecording, ScreenshotPerKeyAndFinalScreen) {
  HostConfig config;
  config.screenshots_dir = dir_ + "/keys";  // created by the host
  config.final_png = dir_ + "/final.png";
  ASSERT_TRUE(host_start(config));
  const std::vector<uint8_t> before = visible_image();
  // The number passed in names the file, padded to four digits: 0 gives key-0000.png and 17 gives
  // key-0017.png.
  host_key_delivered(0);
  pattern_draw();  // no wait in between: the screenshot still shows the screen of the moment
  host_key_delivered(17);
  ASSERT_TRUE(host_stop(100));
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(host_read_png((dir_ + "/keys/key-0000.png").c_str(), &back, &w, &h));
  EXPECT_EQ(back, before);
  ASSERT_TRUE(host_read_png((dir_ + "/keys/key-0017.png").c_str(), &back, &w, &h));
  EXPECT_EQ(back, visible_image());
  ASSERT_TRUE(host_read_png((dir_ + "/final.png").c_str(), &back, &w, &h));
  EXPECT_EQ(back, visible_image());
}

TEST_F(HostRecording, UnwritableRecordingFailsTheStart) {
  HostConfig config = headless();
  config.record_gif = dir_ + "/missing/run.gif";
  EXPECT_FALSE(host_start(config));
  // Restores a usable GIF path, so only the screenshot directory can make this start fail. No
  // host_stop() comes between, so a failed start must leave the host ready for another.
  config = headless();
  // A plain file takes the name, so no directory can be created there.
  std::ofstream(dir_ + "/file") << "x";
  config.screenshots_dir = dir_ + "/file";
  EXPECT_FALSE(host_start(config));
}

}  // namespace
