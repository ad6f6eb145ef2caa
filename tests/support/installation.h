// A demo installation in the test's temporary directory, opened in this process
// as the program opens it: the current directory, the settings with their drive
// map, the table engine with the passwords and the expanded table names. Keys
// come from a script, and what the screen showed at each key read is recorded
// at chosen probes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/key_code.h"
#include "tests/support/fixture.h"

// The table files below an installation directory, relative and without
// ".DB" ("CONFIG", "DATA/STORE", ...), sorted.
std::vector<std::string> installation_table_files(const std::string& install);

struct ScreenProbe {
  int x, y, cells;
  uint8_t colour;
};

class InstalledTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The installation directory (the current directory of the test).
  const std::string& install() const { return install_; }
  // Keys for the next dialogue; text() turns ASCII into its keys.
  void keys(const std::vector<uint16_t>& codes) { script_keys(codes); }
  static std::vector<uint16_t> text(const std::string& ascii);
  // From now on the texts at the probes are taken before every key read.
  void watch(const std::vector<ScreenProbe>& probes);
  // Whether a probe ever read a text holding this one.
  bool seen(const std::string& text) const;
  // The rows of a table exported by the table tool as UTF-8 CSV, header first.
  std::vector<std::string> exported(const std::string& table);
  // Beeps sounded since the test began.
  int beeps() const;

 private:
  std::string install_;
  uint64_t tones_at_start_ = 0;
};
