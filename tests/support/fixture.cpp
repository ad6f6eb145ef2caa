/*
 * Gives each screen test a known starting state and supplies file, command and key helpers. SetUp
 * moves the process into a fresh temporary directory with a link to the glyph file, then resets
 * clock, keyboard, cursor, date and graphics, which are shared by the whole process. The engine
 * fixture starts the table engine on top of that and stops it before the directory is left.
 * TearDown must change back first, because the directory is deleted when the fixture object is
 * destroyed afterwards.
 */
#include "tests/support/fixture.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/bgi/graphics.h"
#include "platform/bios/cursor.h"
#include "platform/bios/keyboard.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/engine/engine.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"
#include "tests/support/screen_text.h"

TempDir::TempDir() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/storedoc-test-XXXXXX";
  char* made = mkdtemp(pattern);
  if (!made) {
    // Never a shared folder in its place: another user's files could be met there.
    std::perror("mkdtemp /tmp/storedoc-test-XXXXXX");
    std::abort();
  }
  path_ = made;
}

TempDir::~TempDir() {
  // rfind with position 0 matches at the start only, so rm -rf runs on nothing but a directory
  // with the prefix made above.
  if (path_.rfind("/tmp/storedoc-test-", 0) == 0) run_command("rm -rf '" + path_ + "'");
}

std::string bin_path(const std::string& name) {
  const char* bin = std::getenv("STOREDOC_BIN");
  return std::string(bin ? bin : STOREDOC_BIN_DIR) + "/" + name;
}

std::string source_path(const std::string& relative) {
  const char* src = std::getenv("STOREDOC_SOURCE");
  return std::string(src ? src : STOREDOC_SOURCE_DIR) + "/" + relative;
}

int run_command(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1) return -1;
  // A command ended by a signal gives -1 as well. One the shell cannot find gives the shell's own
  // status, 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Replaces an existing file. If it cannot be opened, the stream is already in error, the write
// does nothing and the result is false.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A missing file gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The starting point is arbitrary; only differences between two calls mean something.
double seconds_now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void ScreenTest::SetUp() {
  char cwd[PATH_MAX];
  old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
  std::string dot = built_dot_path();
  char resolved[PATH_MAX];
  // The link is read from inside the temporary directory, where a relative target would lead
  // elsewhere, so the path is made absolute before the chdir.
  if (realpath(dot.c_str(), resolved)) dot = resolved;
  ASSERT_EQ(0, symlink(dot.c_str(), dir_.file("DOT").c_str())) << dot;
  ASSERT_EQ(0, chdir(dir_.path().c_str()));
  // Loaded once per process; the remembered result makes every later test fail too if the glyphs
  // are missing.
  static bool glyphs_loaded = screen_text_load_glyphs(dot);
  ASSERT_TRUE(glyphs_loaded) << "glyph file " << dot;
  clock_use_virtual(true);
  // A hook left by an earlier test would otherwise run in this one.
  clock_set_wait_hook(nullptr);
  dos_set_stop_after_script(kDosNeverStop);
  bios_keyboard_set_interactive(false);
  bios_keyboard_set_bytes(nullptr, 0);
  bios_cursor_set_shape(0, 0);
  bios_cursor_move(0, 0);
  dos_set_fixed_date(DosDate{1997, 3, 8});
  bgi_register_linked_driver();
  int driver = kBgiDetect, mode = 0;
  bgi_init_graph(&driver, &mode, "");
  ASSERT_EQ(kGrOk, bgi_graph_result());
  script_bytes({});
}

void ScreenTest::TearDown() {
  // The runners outlive the test object, so they are taken out here.
  set_calculator_runner(nullptr);
  set_help_runner(nullptr);
  if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
}

void EngineScreenTest::SetUp() {
  ScreenTest::SetUp();
  reset_table_directory();
  short rc = engine_init();
  ASSERT_TRUE(rc == 0 || rc == 82) << rc;
}

void EngineScreenTest::TearDown() {
  engine_exit();
  ScreenTest::TearDown();
}

void ScreenTest::script_keys(const std::vector<uint16_t>& keys) {
  std::vector<uint8_t> bytes;
  for (uint16_t k : keys) {
    bytes.push_back(static_cast<uint8_t>(k & 0xFF));
    // A high byte of 0x0A is written twice, so such a key takes three script bytes: 0x0A41 becomes
    // 41 0A 0A. key_bytes() writes plain pairs. Tests that check the script position must count
    // this.
    if ((k >> 8) == 0x0A) bytes.push_back(0x0A);
    bytes.push_back(static_cast<uint8_t>(k >> 8));
  }
  script_bytes(bytes);
}

void ScreenTest::script_bytes(const std::vector<uint8_t>& bytes) {
  key_script_set_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void ScreenTest::script_file(const std::vector<uint16_t>& keys) {
  key_script_set_bytes(nullptr, 0);
  ASSERT_TRUE(write_file(dir_.file("STOREDOC.TUR"), key_bytes(keys)));
}

void ScreenTest::operator_keys(const std::vector<uint16_t>& keys) {
  const std::vector<uint8_t> bytes = key_bytes(keys);
  bios_keyboard_set_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::vector<uint8_t> key_bytes(const std::vector<uint16_t>& keys) {
  std::vector<uint8_t> bytes;
  for (uint16_t k : keys) {
    bytes.push_back(static_cast<uint8_t>(k & 0xFF));
    bytes.push_back(static_cast<uint8_t>(k >> 8));
  }
  return bytes;
}

std::vector<std::string> results_csv_lines(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file_bytes(path);
  std::string text(bytes.begin(), bytes.end());
  const std::string mark = "\xEF\xBB\xBF";
  if (text.compare(0, mark.size(), mark) == 0) {
    text.erase(0, mark.size());
  } else {
    // Not fatal: the lines are still returned, with nothing removed.
    ADD_FAILURE() << path << " does not begin with the UTF-8 mark";
  }
  std::vector<std::string> out;
  size_t start = 0;
  // A newline at the end adds no empty line, but empty lines between others are kept: "a\n\nb\n"
  // gives "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}
