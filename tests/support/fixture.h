// Test fixtures: a fresh graphics mode, the virtual clock, a temporary working
// directory holding the built glyph file, and key scripts from bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A temporary directory, removed with everything in it when the holder goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the key script with these key codes (lo, hi pairs).
  void script_keys(const std::vector<uint16_t>& keys);
  void script_bytes(const std::vector<uint8_t>& bytes);
  // Writes these key codes as the program's key file STOREDOC.TUR in the test
  // directory; no script is loaded, the run loads it as a new process does.
  void script_file(const std::vector<uint16_t>& keys);
  // Queues these key codes as the operator's own keys at the keyboard.
  static void operator_keys(const std::vector<uint16_t>& keys);

  TempDir dir_;
  std::string old_cwd_;
};

// A screen test with the table engine running (a test may have started it
// already) and the built-in table directory; the engine stops afterwards.
class EngineScreenTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Key codes as the bytes of a key file: low byte, then high byte.
std::vector<uint8_t> key_bytes(const std::vector<uint16_t>& keys);
// Writes bytes to a file; false on failure.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file_bytes(const std::string& path);
// The whole file as it is on disk; empty when it cannot be read.
std::string read_text(const std::string& path);
// Seconds on the monotonic clock.
double seconds_now();
// Runs a command, returns its exit status (-1 when it could not run).
int run_command(const std::string& command);
// Path of a built program (STOREDOC_BIN/name).
std::string bin_path(const std::string& name);
// The lines of a results CSV (written for spreadsheets), the UTF-8 mark it
// begins with taken off; a file without the mark is a test failure.
std::vector<std::string> results_csv_lines(const std::string& path);
// Path in the source tree (STOREDOC_SOURCE/relative).
std::string source_path(const std::string& relative);
