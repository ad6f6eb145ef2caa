/*
 * Runs the real installer into the test's directory and opens the result in this process, on top
 * of the screen fixture. Settings are loaded and the table directory is reset before the engine
 * starts, and the configuration is read last. Once watch() is called, the clock's wait hook
 * samples the probes at each key pause and collects the texts that seen() searches.
 */
#include "tests/support/installation.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "platform/speaker/speaker.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"
#include "tests/support/screen_text.h"

std::vector<std::string> installation_table_files(const std::string& install) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(install)) {
    std::string rel = fs::relative(e.path(), install).string();
    // "DATA/STORE.DB" becomes "DATA/STORE"; a bare ".DB" has no name and is skipped.
    if (rel.size() > 3 && rel.compare(rel.size() - 3, 3, ".DB") == 0) names.push_back(rel.substr(0, rel.size() - 3));
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::vector<ScreenProbe> g_probes;
std::vector<std::string> g_seen;

void take_probes(uint64_t, uint32_t wait) {
  // Only the pause of a key read counts; other waits may come while the screen is half drawn.
  if (wait != kKeyPauseMs) return;
  for (const ScreenProbe& p : g_probes) {
    std::string t = screen_text(p.x, p.y, p.cells, p.colour);
    // For a text of blanks only, npos + 1 wraps to 0 and the whole text is erased, so it is not
    // recorded.
    t.erase(t.find_last_not_of(' ') + 1);
    if (!t.empty() && std::find(g_seen.begin(), g_seen.end(), t) == g_seen.end()) g_seen.push_back(t);
  }
}

}  // namespace

void InstalledTest::SetUp() {
  ScreenTest::SetUp();
  install_ = dir_.file("inst");
  ASSERT_EQ(0, run_command(bin_path("storedoc-install") + " " + install_ + " >/dev/null"));
  ASSERT_EQ(0, chdir(install_.c_str()));
  ASSERT_TRUE(settings_load(kSettingsFile));
  reset_table_directory();
  ASSERT_EQ(0, engine_init());
  load_configuration();
  g_probes.clear();
  g_seen.clear();
  tones_at_start_ = speaker_tone_count();
}

void InstalledTest::TearDown() {
  // The hook goes first, so that no later wait samples the screen during the shutdown.
  clock_set_wait_hook(nullptr);
  engine_exit();
  settings_clear();
  reset_table_directory();
  ScreenTest::TearDown();
}

std::vector<uint16_t> InstalledTest::text(const std::string& ascii) {
  return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

void InstalledTest::watch(const std::vector<ScreenProbe>& probes) {
  g_probes = probes;
  g_seen.clear();
  clock_set_wait_hook(take_probes);
}

bool InstalledTest::seen(const std::string& text) const {
  for (const std::string& s : g_seen)
    if (s.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> InstalledTest::exported(const std::string& table) {
  std::string out = dir_.file("export.csv");
  std::vector<std::string> rows;
  // A failed export gives no rows at all, not even the header.
  if (run_command(bin_path("storedoc-table") + " export " + install_ + "/" + table + " " + out + " >/dev/null") != 0)
    return rows;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

int InstalledTest::beeps() const {
  // A beep is eight tones.
  return static_cast<int>((speaker_tone_count() - tones_at_start_) / 8);
}
