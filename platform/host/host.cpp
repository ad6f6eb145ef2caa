#include "platform/host/host.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/bios/cursor.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/printer.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/host/desk_link.h"
#include "platform/host/gif_recorder.h"
#include "platform/host/keymap.h"
#include "platform/host/tone.h"
#include "platform/host/window.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"

namespace {

constexpr size_t kPixels = static_cast<size_t>(kVgaWidth) * kVgaHeight;
// Keys typed ahead of the program; like the BIOS buffer, a full queue drops keys.
constexpr size_t kKeyQueueLimit = 64;
// The longest wait in window_key between two calls of host_present when no event arrives.
constexpr int kKeyWaitSliceMs = 20;

// SDL video for the lifetime of the window.
class SdlVideo {
 public:
  // The object exists only after SDL video has started, so the destructor never shuts down
  // something that failed to start.
  static std::unique_ptr<SdlVideo> open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "storedoc: no display for the window: %s\n", SDL_GetError());
      return nullptr;
    }
    return std::unique_ptr<SdlVideo>(new SdlVideo());
  }
  ~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Ends all of SDL, so the window and the audio must be gone by then.
    SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

 private:
  SdlVideo() = default;
};

struct Host {
  HostConfig config;
  std::vector<uint8_t> image;  // the visible page as last read
  bool have_image = false;
  uint64_t image_changes = 0;  // vga_change_count() when image was read
  std::unique_ptr<GifRecorder> gif;
  uint64_t gif_changes = 0;  // image_changes the recorder last saw
  bool gif_seen = false;
  bool recordings_ok = true;
  // Window side; the members below video are empty in headless runs.
  std::unique_ptr<SdlVideo> video;
  std::unique_ptr<HostWindow> window;
  std::unique_ptr<ToneOutput> tone;
  std::deque<uint16_t> keys;
  bool quit = false;
  bool redraw = true;           // exposed, resized or never drawn
  uint64_t window_changes = 0;  // image_changes the window shows
  CursorOverlay shown_cursor;
  // A refused character's hint in the title until the next key; its beep until then.
  bool hint_in_title = false;
  bool refusal_beeping = false;
  uint32_t refusal_beep_end = 0;  // SDL ticks
  // A desk in the browser; empty otherwise.
  std::unique_ptr<DeskLink> desk;
};

std::unique_ptr<Host> g_host;

// Reads the visible page when the adapter saw writes since the last read.
void refresh_image(Host& h) {
  // The count is taken before the pixels are read, so a write that falls in between leaves the
  // counts different and causes another read next time.
  const uint64_t changes = vga_change_count();
  if (h.have_image && changes == h.image_changes) return;
  vga_visible_indexes(h.image.data());
  h.image_changes = changes;
  h.have_image = true;
}

void record_frame(Host& h, uint64_t now_ms) {
  // gif_seen lets the first image through even when the change count is still 0. Skipping an
  // unchanged image loses no time, as the recorder works from the times of changes.
  if (!h.gif || (h.gif_seen && h.gif_changes == h.image_changes)) return;
  h.gif->capture(h.image.data(), now_ms);
  h.gif_changes = h.image_changes;
  h.gif_seen = true;
}

void write_screenshot(Host& h) {
  refresh_image(h);
  std::string folder = h.config.screenshot_folder;
  if (folder.empty()) {
    char cwd[4096];
    folder = getcwd(cwd, sizeof cwd) ? cwd : ".";
  }
  char name[32];
  // Takes the first free number: with 0000 and 0001 present it writes screenshot-0002.png. A
  // failed write ends the search too, instead of trying the next name.
  for (unsigned n = 0; n < 10000; ++n) {
    std::snprintf(name, sizeof name, "/screenshot-%04u.png", n);
    const std::string path = folder + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) continue;
    if (host_write_png(path.c_str(), h.image.data(), kVgaWidth, kVgaHeight)) {
      std::fprintf(stderr, "storedoc: screenshot %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "storedoc: cannot write the screenshot %s\n", path.c_str());
    }
    return;
  }
  std::fprintf(stderr, "storedoc: no free screenshot name in %s\n", folder.c_str());
}

void queue_key(Host& h, uint16_t code) {
  if (h.hint_in_title) {
    h.window->set_title(h.config.window_title);
    h.hint_in_title = false;
  }
  if (h.keys.size() < kKeyQueueLimit) h.keys.push_back(code);
}

// Text with a character the tables cannot hold is not typed at all: the field
// keeps what it had, and the person hears a beep and reads which character it was.
void refuse_text(Host& h, const std::string& character) {
  const std::string hint = host_refused_text_hint(character);
  std::fprintf(stderr, "storedoc: %s\n", hint.c_str());
  h.window->set_title(h.config.window_title + reinterpret_cast<const char*>(u8" — ") + hint);
  h.hint_in_title = true;
  if (!speaker_is_on()) {
    speaker_on(kRefusedToneHz);
    h.refusal_beeping = true;
    h.refusal_beep_end = SDL_GetTicks() + kRefusedToneMs;
  }
}

// Ends the refusal beep once its time is up, unless the program has set a tone of its own since.
void end_refusal_beep(Host& h) {
  if (!h.refusal_beeping || static_cast<int32_t>(SDL_GetTicks() - h.refusal_beep_end) < 0) return;
  h.refusal_beeping = false;
  if (speaker_is_on() && speaker_frequency() == kRefusedToneHz) speaker_off();
}

void request_quit(Host& h) {
  h.quit = true;
  // The program still has to end cleanly; the window goes at once so closing feels done.
  h.window->hide();
}

void handle_event(Host& h, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: request_quit(h); break;
    case SDL_WINDOWEVENT:
      if (!h.window->is_window(e.window.windowID)) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        request_quit(h);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
        h.redraw = true;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11) {
        if (!e.key.repeat) {
          h.window->toggle_fullscreen();
          h.redraw = true;
        }
      } else if (e.key.keysym.sym == SDLK_F12) {
        if (!e.key.repeat) write_screenshot(h);
      } else if (uint16_t code = host_key_for_keydown(e.key.keysym.sym, e.key.keysym.mod)) {
        queue_key(h, code);
      }
      break;
    case SDL_TEXTINPUT: {
      uint16_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
      std::string refused;
      const size_t n = host_keys_for_text(e.text.text, codes, SDL_TEXTINPUTEVENT_TEXT_SIZE, &refused);
      if (!refused.empty()) refuse_text(h, refused);
      for (size_t i = 0; i < n; ++i) queue_key(h, codes[i]);
      break;
    }
    default: break;
  }
}

void present_window(Host& h) {
  const CursorOverlay cursor = host_cursor_overlay(bios_cursor_row(), bios_cursor_column(), bios_cursor_shape());
  if (!h.redraw && h.window_changes == h.image_changes && cursor == h.shown_cursor) return;
  h.window->present(h.image.data(), cursor);
  h.window_changes = h.image_changes;
  h.shown_cursor = cursor;
  h.redraw = false;
}

// The live key source of windowed runs: blocks, keeping the window alive, until
// a key is typed or the window is closed.
bool window_key(uint16_t* key) {
  for (;;) {
    Host* h = g_host.get();
    // Checked before the queue, so keys typed ahead are no longer delivered once the window was
    // closed.
    if (!h || !h->window || h->quit) return false;
    if (!h->keys.empty()) {
      *key = h->keys.front();
      h->keys.pop_front();
      return true;
    }
    // With a null pointer SDL leaves the event in its queue, where the poll in host_present picks
    // it up.
    SDL_WaitEventTimeout(nullptr, kKeyWaitSliceMs);
    host_present(clock_now_ms());
  }
}

// The live key source of a desk in the browser: blocks, sending frames, until a
// key comes. A desk whose web server has gone ends the program; no unit of work
// is open while a key is awaited, so every change is stored.
bool desk_key(uint16_t* key) {
  for (;;) {
    Host* h = g_host.get();
    if (!h || !h->desk) return false;
    if (!h->keys.empty()) {
      *key = h->keys.front();
      h->keys.pop_front();
      return true;
    }
    // What the last key drew goes out before the wait for the next.
    host_present(clock_now_ms());
    if (!h->desk->pump(kKeyWaitSliceMs, &h->keys)) {
      h->quit = true;
      dos_exit(0);
      return false;
    }
  }
}

void speaker_to_desk(uint32_t hz) {
  if (g_host && g_host->desk) g_host->desk->tone(hz);
}

void printout_to_desk(const uint8_t* bytes, size_t size) {
  if (g_host && g_host->desk) g_host->desk->printout(bytes, size);
}

void speaker_to_audio(uint32_t hz) {
  if (g_host && g_host->tone) g_host->tone->set_frequency(hz);
}

bool make_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  struct stat st;
  // EEXIST is also reported when a plain file has the name, hence the check for a directory.
  // Missing parent directories are not created.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool host_start(const HostConfig& config) {
  if (g_host) host_stop(clock_now_ms());
  auto h = std::make_unique<Host>();
  h->config = config;
  h->image.assign(kPixels, 0);
  if (!config.screenshots_dir.empty() && !make_directory(config.screenshots_dir)) {
    std::fprintf(stderr, "storedoc: cannot create the screenshots directory %s\n", config.screenshots_dir.c_str());
    return false;
  }
  if (!config.record_gif.empty()) {
    h->gif = std::make_unique<GifRecorder>();
    if (!h->gif->open(config.record_gif)) {
      std::fprintf(stderr, "storedoc: cannot create the recording %s\n", config.record_gif.c_str());
      return false;
    }
  }
  if (!config.headless) {
    h->video = SdlVideo::open();
    if (!h->video) return false;
    h->window = HostWindow::open(config.window_title, config.scale);
    if (!h->window) return false;
    SDL_StartTextInput();
    h->tone = ToneOutput::open();
  }
  if (config.desk_fd >= 0) h->desk = std::make_unique<DeskLink>(config.desk_fd);
  g_host = std::move(h);
  if (g_host->desk) {
    bios_keyboard_set_source(&desk_key);
    speaker_set_sink(&speaker_to_desk);
    bios_printer_set_job_hook(&printout_to_desk);
  }
  if (g_host->window) {
    bios_keyboard_set_source(&window_key);
    if (g_host->tone) speaker_set_sink(&speaker_to_audio);
  }
  return true;
}

void host_present(uint64_t now_ms) {
  Host* h = g_host.get();
  if (!h) return;
  if (h->window) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(*h, e);
    end_refusal_beep(*h);
  }
  // Headless without a recording or a desk nobody looks at the screen between keys.
  if (!h->window && !h->gif && !h->desk) return;
  refresh_image(*h);
  record_frame(*h, now_ms);
  if (h->window && !h->quit) present_window(*h);
  if (h->desk) {
    // Keys typed ahead and a page that asks for the whole screen again.
    h->desk->pump(0, &h->keys);
    h->desk->present(h->image.data(),
                     host_cursor_overlay(bios_cursor_row(), bios_cursor_column(), bios_cursor_shape()));
  }
}

void host_key_delivered(uint32_t n) {
  Host* h = g_host.get();
  if (!h || h->config.screenshots_dir.empty()) return;
  refresh_image(*h);
  char name[32];
  // n only names the file, 12 giving key-0012.png, so a repeated number writes to the same path.
  std::snprintf(name, sizeof name, "/key-%04u.png", n);
  const std::string path = h->config.screenshots_dir + name;
  if (!host_write_png(path.c_str(), h->image.data(), kVgaWidth, kVgaHeight)) {
    std::fprintf(stderr, "storedoc: cannot write the screenshot %s\n", path.c_str());
    // The run goes on, and host_stop reports the failure through its result.
    h->recordings_ok = false;
  }
}

bool host_quit_requested() { return g_host && g_host->quit; }

bool host_window_image_position(int* x, int* y, int* factor) {
  if (!g_host || !g_host->window) return false;
  g_host->window->image_on_screen(x, y, factor);
  return true;
}

bool host_stop(uint64_t now_ms) {
  Host* h = g_host.get();
  if (!h) return true;
  // The recordings end on the screen as it is now.
  if (h->gif || !h->config.final_png.empty()) refresh_image(*h);
  bool ok = h->recordings_ok;
  if (h->gif) {
    record_frame(*h, now_ms);
    ok = h->gif->finish(now_ms) && ok;
  }
  if (!h->config.final_png.empty() &&
      !host_write_png(h->config.final_png.c_str(), h->image.data(), kVgaWidth, kVgaHeight)) {
    std::fprintf(stderr, "storedoc: cannot write the screenshot %s\n", h->config.final_png.c_str());
    ok = false;
  }
  if (h->window || h->desk) {
    if (h->refusal_beeping && speaker_frequency() == kRefusedToneHz) speaker_off();
    bios_keyboard_set_source(nullptr);
    speaker_set_sink(nullptr);
  }
  if (h->desk) bios_printer_set_job_hook(nullptr);
  // Audio before the window, the window before video.
  h->tone.reset();
  h->window.reset();
  h->video.reset();
  g_host.reset();
  return ok;
}
