// The program binary: host options first, then the system's own start-up.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/host_options.h"
#include "app/installation_files.h"
#include "app/known_settings.h"
#include "app/results_csv.h"
#include "app/results_png.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/printer.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/private_file.h"
#include "platform/dos/server_setting.h"
#include "platform/dos/settings.h"
#include "platform/dos/working_folder.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server_session.h"
#include "platform/host/host.h"
#include "screen/fixed_text.h"
#include "screen/glyphs.h"
#include "screen/key_source.h"
#include "shell/menu_rights.h"
#include "shell/startup.h"
#include "tools/print/printer_pdf.h"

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
  bios_printer_flush();
  engine_exit();
  working_folder_close();
  host_stop(clock_now_ms());
  if (g_headless) report_outputs();
}

void report_outputs() {
  if (!g_options.record_gif.empty()) std::fprintf(stderr, u8"recording: %s\n", g_options.record_gif.c_str());
  if (!g_options.screenshot_png.empty()) std::fprintf(stderr, u8"last screen: %s\n", g_options.screenshot_png.c_str());
  if (!g_options.screenshots_dir.empty())
    std::fprintf(stderr, u8"screens per key: %s\n", g_options.screenshots_dir.c_str());
  if (!g_options.results_dir.empty()) std::fprintf(stderr, u8"results: %s\n", g_options.results_dir.c_str());
}

// The desk's name: desk= of the settings, else the installation folder's own name.
std::string desk_name() {
  char desk[64] = {};
  if (settings_get("desk", desk, sizeof desk) && desk[0]) return desk;
  const std::string here = current_directory();
  const size_t slash = here.find_last_of('/');
  return slash == std::string::npos || slash + 1 == here.size() ? here : here.substr(slash + 1);
}

bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Each printout also as a PDF beside the spool, when the settings name one.
char g_printer_pdf[PATH_MAX];
Paper g_printer_paper = Paper::a4;  // printer_paper= of the settings
void write_printer_pdf(const uint8_t* bytes, size_t size) {
  std::string error;
  if (!private_file_prepare(g_printer_pdf) ||
      !spool_to_pdf(std::string(reinterpret_cast<const char*>(bytes), size), g_printer_pdf, g_printer_paper, &error)) {
    std::fprintf(stderr, u8"storedoc: the printout's PDF %s could not be written: %s\n", g_printer_pdf, error.c_str());
  }
}

// A PDF named without a folder goes beside the spool (a spool of --printer in
// a folder of its own keeps its PDF there too).
std::string beside_spool(const std::string& spool, const char* pdf) {
  const size_t slash = spool.rfind('/');
  if (pdf[0] == '/' || std::strchr(pdf, '/') || slash == std::string::npos) return pdf;
  return spool.substr(0, slash + 1) + pdf;
}

// Whether the table server answers; when not, one message naming it (without
// its credentials) and why.
bool reach_server(const std::string& url) {
  ServerSession link;
  if (link.open(url, 3000) == 0) return true;
  std::string why = server_message_line(link.last_error());
  std::fprintf(stderr, u8"storedoc: cannot reach the table server %s%s%s\n", server_printable_url(url).c_str(),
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
  o.script = absolute(o.script);
  o.results_dir = absolute(o.results_dir);
  // F12's screenshots go where the program was started, not into the installation.
  const std::string started_in = current_directory();
  if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) {
    std::fprintf(stderr, u8"storedoc: cannot enter the installation directory %s\n", o.dir.c_str());
    return kBadOptionsExit;
  }

  settings_load(kSettingsFile);
  const std::string unknown = unknown_settings();
  if (!unknown.empty())
    std::fprintf(stderr, u8"storedoc: %s: unknown settings, ignored: %s\n", kSettingsFile, unknown.c_str());
  // The tables on a server: it is chosen and reached before anything is made.
  std::string server;
  if (!choose_server(o.server, &server, &error)) {
    std::fprintf(stderr, u8"storedoc: %s\n", error.c_str());
    return kBadOptionsExit;
  }
  const std::string missing = missing_installation_file(!server.empty());
  if (!missing.empty()) {
    std::fprintf(stderr, u8"storedoc: %s is not an installation: %s is missing (storedoc-install DIR makes one)\n",
                 o.dir.empty() ? u8"the current directory" : o.dir.c_str(), missing.c_str());
    return kBadOptionsExit;
  }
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
  // The program's own result tables, report files and scratch files, removed
  // at its end (a folder left by a program that died goes at the next start).
  if (!working_folder_open(".", &error)) {
    std::fprintf(stderr, u8"storedoc: %s\n", error.c_str());
    return kBadOptionsExit;
  }
  struct FolderOfThisRun {
    ~FolderOfThisRun() { working_folder_close(); }
  } folder_of_this_run;
  // A desk names itself to the server, so that pg_stat_activity shows who
  // holds what: desk= of the settings, else the installation's folder.
  const std::string desk = desk_name();
  if (!server.empty()) server_set_application_name("storedoc " + desk);
  if (!server.empty()) {
    if (!reach_server(server)) return 1;
    engine_set_server(server.c_str(), current_directory().c_str());
    engine_set_desk(working_folder_token());
  }
  // The printer is the spool named by --printer or the settings, as named:
  // every program that names it prints into it, a printout at a time.
  std::string spool = o.printer;
  char setting[256];
  if (spool.empty() && settings_get("printer_spool", setting, sizeof setting)) spool = setting;
  if (!spool.empty()) bios_printer_set_target(spool.c_str());
  if (settings_get("printer_pdf", setting, sizeof setting)) {
    copy_text(g_printer_pdf, sizeof g_printer_pdf, beside_spool(spool, setting).c_str());
    bios_printer_set_job_hook(write_printer_pdf);
  }
  if (!o.script.empty()) key_script_use_file(o.script.c_str());
  char paper[16];
  if (settings_get("printer_paper", paper, sizeof paper) && !paper_from_name(paper, &g_printer_paper))
    std::fprintf(stderr, u8"storedoc: %s: printer_paper=%s is neither A4 nor Letter; A4 is used\n", kSettingsFile,
                 paper);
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

  static const struct {
    const char* name;
    DeskRight right;
  } kRights[] = {{"query", DeskRight::kQuery},
                 {"stock", DeskRight::kStock},
                 {"business", DeskRight::kBusiness},
                 {"all", DeskRight::kAll}};
  for (const auto& r : kRights) {
    if (o.desk_right == r.name) set_desk_right(r.right);
  }

  HostConfig host;
  host.headless = o.headless || o.desk_fd >= 0 || (!o.windowed && !display_available());
  host.desk_fd = o.desk_fd;
  host.scale = o.scale;
  host.record_gif = o.record_gif;
  host.final_png = o.screenshot_png;
  host.screenshots_dir = o.screenshots_dir;
  host.screenshot_folder = started_in;
  host.window_title = u8"青禾商务管理系统【库存管理子系统】";
  if (!server.empty()) host.window_title += u8" — " + desk;
  if (!host_start(host)) {
    std::fprintf(stderr, u8"storedoc: no window could be opened; running headless\n");
    host.headless = true;
    if (!host_start(host)) return kBadOptionsExit;
  }
  g_headless = host.headless;
  bios_keyboard_set_delivered_hook(&host_key_delivered);
  if (o.stop_after_script) {
    dos_set_stop_after_script(0);
  } else if (host.headless && !o.keyboard && o.desk_fd < 0) {
    dos_set_stop_after_script(kHeadlessGraceKeys);
  }
  clock_set_wait_hook(on_wait);
  dos_set_exit_hook(on_exit);

  int code = inventory_main();
  bios_printer_flush();

  dos_set_exit_hook(nullptr);
  host_stop(clock_now_ms());
  if (host.headless) report_outputs();
  return code;
}
