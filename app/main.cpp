// The program binary: host options first, then the system's own start-up.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/chart_pictures.h"
#include "app/host_options.h"
#include "app/result_tables.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/printer.h"
#include "tools/print/printer_pdf.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/private_file.h"
#include "platform/dos/server_setting.h"
#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/pg_link.h"
#include "platform/engine/server_route.h"
#include "platform/host/host.h"
#include "screen/glyphs.h"
#include "shell/startup.h"

namespace {

constexpr int kBadOptionsExit = 2;
// Past the end of its script a headless run still gets keys of value 0, but it
// ends after this many so that it never runs on without anyone watching.
constexpr uint32_t kHeadlessGraceKeys = 256;

HostOptions g_options;
bool g_headless = true;

// The current directory, "" when it cannot be told.
std::string current_directory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

void on_wait(uint64_t now_ms, uint32_t /*wait_ms*/) {
  host_present(now_ms);
  // Closing the window ends the program; every table change is already stored.
  if (host_quit_requested()) dos_exit(0);
}

void report_outputs();

void on_exit(int /*code*/) {
  engine_exit();
  host_stop(clock_now_ms());
  if (g_headless) report_outputs();
}

void report_outputs() {
  if (!g_options.record_gif.empty()) std::fprintf(stderr, u8"recording: %s\n", g_options.record_gif.c_str());
  if (!g_options.screenshot_png.empty())
    std::fprintf(stderr, u8"last screen: %s\n", g_options.screenshot_png.c_str());
  if (!g_options.screenshots_dir.empty())
    std::fprintf(stderr, u8"screens per key: %s\n", g_options.screenshots_dir.c_str());
  if (!g_options.results_dir.empty()) std::fprintf(stderr, u8"results: %s\n", g_options.results_dir.c_str());
}

bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Each printout also as a PDF beside the spool, when the settings name one.
char g_printer_pdf[256];
void write_printer_pdf(const uint8_t* bytes, size_t size) {
  std::string error;
  if (!private_file_prepare(g_printer_pdf) ||
      !spool_to_pdf(std::string(reinterpret_cast<const char*>(bytes), size), g_printer_pdf, &error)) {
    std::fprintf(stderr, u8"storedoc: the printout's PDF %s could not be written: %s\n", g_printer_pdf, error.c_str());
  }
}

// Whether the table server answers; when not, one message naming it (without
// its credentials) and why.
bool reach_server(const std::string& url) {
  PgLink link;
  if (link.open(url, 3000) == 0) return true;
  std::string why = server_message_line(link.last_error());
  std::fprintf(stderr, u8"storedoc: cannot reach the table server %s%s%s\n", pg_printable_url(url).c_str(),
               why.empty() ? "" : ": ", why.c_str());
  return false;
}

// Files of tables built under another name and unit journals that killed
// programs left in the installation's folders go before anything opens a table.
void remove_leftovers() {
  (void)engine_remove_leftovers(".");
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec))
    if (entry.is_directory(ec)) (void)engine_remove_leftovers(entry.path().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!parse_host_options(argc, argv, &g_options, &error)) {
    std::fprintf(stderr, u8"storedoc: %s\n%s", error.c_str(), host_options_usage());
    return kBadOptionsExit;
  }
  if (g_options.help) {
    std::fputs(host_options_usage(), stdout);
    return 0;
  }
  HostOptions& o = g_options;
  o.record_gif = absolute(o.record_gif);
  o.screenshot_png = absolute(o.screenshot_png);
  o.screenshots_dir = absolute(o.screenshots_dir);
  o.operator_keys = absolute(o.operator_keys);
  o.printer = absolute(o.printer);
  o.results_dir = absolute(o.results_dir);
  // F12's screenshots go where the program was started, not into the installation.
  const std::string started_in = current_directory();
  if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) {
    std::fprintf(stderr, u8"storedoc: cannot enter the installation directory %s\n", o.dir.c_str());
    return kBadOptionsExit;
  }

  settings_load(kSettingsFile);
  remove_leftovers();
  // An installation made before the layouts were kept has no such file: its tables are taken as they are.
  if (short code = engine_load_layouts(kLayoutsFile); code && code != kEngineFileNotFound) {
    engine_forget_layouts();
    std::fprintf(stderr, u8"storedoc: %s/%s is damaged (engine code %d); the tables' layouts are not checked\n",
                 current_directory().c_str(), kLayoutsFile, code);
  }
  {
    // Without a whole glyph file every Chinese text is blank: say which file.
    std::error_code ec;
    const auto size = std::filesystem::file_size(kGlyphFile, ec);
    if (ec || size < static_cast<uintmax_t>(kGlyphFileSize))
      std::fprintf(stderr, u8"storedoc: the glyph file %s/%s is %s: Chinese text will be blank\n",
                   current_directory().c_str(), kGlyphFile, ec ? u8"missing" : u8"damaged (too short)");
  }
  // The tables on a server: it is chosen and reached before anything is made.
  std::string server;
  if (!choose_server(o.server, &server, &error)) {
    std::fprintf(stderr, u8"storedoc: %s\n", error.c_str());
    return kBadOptionsExit;
  }
  if (!server.empty()) {
    if (!reach_server(server)) return 1;
    engine_set_server(server.c_str(), current_directory().c_str());
  }
  char spool[256];
  if (!o.printer.empty()) {
    bios_printer_set_target(o.printer.c_str());
  } else if (settings_get("printer_spool", spool, sizeof spool)) {
    bios_printer_set_target(spool);
  }
  if (settings_get("printer_pdf", g_printer_pdf, sizeof g_printer_pdf)) bios_printer_set_job_hook(write_printer_pdf);
  clock_use_virtual(o.virtual_clock);
  dos_set_fixed_date(o.date);
  if (!o.operator_keys.empty() && !bios_keyboard_load_file(o.operator_keys.c_str())) {
    std::fprintf(stderr, u8"storedoc: cannot read the operator keys %s\n", o.operator_keys.c_str());
    return kBadOptionsExit;
  }
  bios_keyboard_set_interactive(o.keyboard);
  if (!o.results_dir.empty()) {
    std::error_code made;
    std::filesystem::create_directories(o.results_dir, made);
    if (!std::filesystem::is_directory(o.results_dir)) {
      std::fprintf(stderr, u8"storedoc: cannot make the results directory %s\n", o.results_dir.c_str());
      return kBadOptionsExit;
    }
    write_chart_pictures_to(o.results_dir);
    write_result_tables_to(o.results_dir);
  }

  HostConfig host;
  host.headless = o.headless || (!o.windowed && !display_available());
  host.scale = o.scale;
  host.record_gif = o.record_gif;
  host.final_png = o.screenshot_png;
  host.screenshots_dir = o.screenshots_dir;
  host.screenshot_folder = started_in;
  host.window_title = u8"青禾商务管理系统【库存管理子系统】";
  if (!host_start(host)) {
    std::fprintf(stderr, u8"storedoc: no window could be opened; running headless\n");
    host.headless = true;
    if (!host_start(host)) return kBadOptionsExit;
  }
  g_headless = host.headless;
  bios_keyboard_set_delivered_hook(&host_key_delivered);
  if (o.stop_after_script) {
    dos_set_stop_after_script(0);
  } else if (host.headless && !o.keyboard) {
    dos_set_stop_after_script(kHeadlessGraceKeys);
  }
  clock_set_wait_hook(on_wait);
  dos_set_exit_hook(on_exit);

  int code = inventory_main();

  dos_set_exit_hook(nullptr);
  host_stop(clock_now_ms());
  if (host.headless) report_outputs();
  return code;
}
