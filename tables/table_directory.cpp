#include "tables/table_directory.h"

#include <cstring>
#include <initializer_list>

#include "platform/dos/settings.h"
#include "platform/dos/working_folder.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/table_password.h"

namespace {

const char* const kBuiltIn[kTableCount] = {
    "3GOODS",    "3CLIENT",   "3STAFF",    "3GOODSALE", "3INCOGOOD", "3SALECNTC", "3SUPLCNTC", "3STORE",    "3INCOSTOR",
    "3OUPTSTOR", "3LACKGOOD", "3LOSTSTOR", "3MARKET",   "3DOCUMENT", "3NAMECARD", "3MANDAILY", "1CODETRAN", "2NATIZONE",
    "2NATIXZQH", "2CLITRMCL", "2CLITCLAF", "2PROFESON", "2CNTCSTYL", "2GGODSWAY", "2PAYMWAYS", "2LOSTSTYL", "2MARKFLAG",
    "2DOCUCLAF", "3SALENAME", "3SUPLNAME", "3SALEWNAM", "3SUPLWNAM", "3SALEWORK", "3SUPLWORK", "1ENGCH",    "1SEACOND",
    "1SSEACOND", "1STACOND",  "USER",      "ORGANIZE",  "1CHANFLAG", "TMPTABLE",  "RLTTABLE",
};

char g_directory[kTableCount][kTableEntrySize];
bool g_loaded_once = false;

void ensure_built_in() {
  if (g_loaded_once) return;
  reset_table_directory();
}

// A fault of the settings file, named with the file, in a box like the error box.
void show_settings_fault(const char* first, const char* second) {
  ScopedWindow box(160, 306, 448, 90, kLightGrey, kWindowBox);
  box.open();
  FixedText<96> line(first);
  line.append(settings_path());
  window_text(box.get(), 16, 18, line.c_str(), kLightRed);
  window_text(box.get(), 16, 36, second, kLightRed);
  window_text(box.get(), 16, 54, "请按任一键继续...", kLightRed);
  beep();
  (void)read_key();
}

// A protected table that a registered password does not open: the seeds are not
// the ones the tables were protected with.
bool seeds_fit_tables() {
  for (TableId id : {kEngch, kGoods}) {
    OpenTable probe;
    if (probe.open(g_directory[id]) == kEngineNoAccess) return false;
  }
  return true;
}

// Reads field 2 of CONFIG records 3, 4 and 5; false after the first failure (shown).
bool read_directories(char slots[3][kTableEntrySize]) {
  OpenTable config;
  if (show_error(config.open("CONFIG"))) return false;
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    ok = show_error(record_goto(config.table(), 3 + i)) == 0 &&
         show_error(record_get(config.table(), config.record())) == 0 &&
         show_error(get_alpha(config.record(), 2, 25, slots[i])) == 0;
  }
  return ok;
}

}  // namespace

void reset_table_directory() {
  for (int i = 0; i < kTableCount; ++i) copy_text(g_directory[i], kTableEntrySize, kBuiltIn[i]);
  // The result tables are the running program's own: in its working folder
  // when it has one, else in the installation directory.
  for (TableId id : {kTmpTable, kResultTable}) {
    FixedText<kTableEntrySize> entry(working_folder());
    entry.append(kBuiltIn[id]);
    copy_text(g_directory[id], kTableEntrySize, entry.c_str());
  }
  g_loaded_once = true;
}

const char* table_name(TableId id) {
  ensure_built_in();
  if (id < 0 || id >= kTableCount) return "";
  return g_directory[id];
}

void load_configuration() {
  ensure_built_in();
  const bool seeds = register_table_passwords();
  // Without the settings file, or with seeds that are not the tables' own, no
  // protected table opens: one message at the start says so and names the file,
  // in place of an error box at every table.
  const SettingsState settings = settings_state();
  if (settings == SettingsState::kUnreadable) {
    show_settings_fault("读不出设置文件 ", "受口令保护的数据表都打不开，请检查安装");
  } else if (settings == SettingsState::kLoaded && !seeds) {
    show_settings_fault("设置文件中缺少口令种子: ", "受口令保护的数据表都打不开，请检查安装");
  }
  char slots[3][kTableEntrySize] = {};
  if (!read_directories(slots)) return;
  for (int i = 0; i <= kChangeFlags; ++i) {
    char digit = g_directory[i][0];
    if (digit < '1' || digit > '3') continue;
    FixedText<kTableEntrySize> entry(slots[digit - '1']);
    entry.append(g_directory[i] + 1);
    copy_text(g_directory[i], kTableEntrySize, entry.c_str());
  }
  if (settings == SettingsState::kLoaded && seeds && !seeds_fit_tables())
    show_settings_fault("口令种子与数据表不符: ", "受口令保护的数据表都打不开，请检查安装");
}
