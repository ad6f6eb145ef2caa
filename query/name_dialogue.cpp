/*
 * Reads keys in a small window until a name is accepted or given up, checks the name against the
 * store and leaves the saving itself to the caller's function. The result stays 1 on every way out
 * except through that function.
 */
#include "query/name_dialogue.h"

#include "forms/text_field.h"
#include "query/saved_conditions.h"
#include "screen/colours.h"
#include "screen/fixed_text.h"
#include "screen/help_topics.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"

int16_t ask_name_and_save(TableId store, TableId table, char* name, int name_bytes, const SaveUnderName& save) {
  name[0] = '\0';
  int16_t result = 1;
  {
    ScopedWindow box(256, 138, 352, 72, kCyan, kWindowBox);
    box.open();
    // Without a window the field falls back to the position the box was asked to take.
    const int16_t x = box.get() ? box.get()->x : 256;
    const int16_t y = box.get() ? box.get()->y : 138;
    TextField field(static_cast<uint16_t>(x + 32), static_cast<uint16_t>(y + 36), static_cast<uint16_t>(name_bytes),
                    kWhite, kBlue);
    field.activate();
    show_hint("请您为本次查询操作命名，以便再次使用本查询时直接从条件查询中选择，若不想命名请按ESC 键");
    window_text_opaque(box.get(), 16, 36, "请输入您的命名，Enter 键完成，Esc 键退出", kLightRed, kCyan);
    for (;;) {
      const KeyCode key = read_key_help(kHelpSavedName);
      if (key == kKeyEsc) break;
      if (field.handle_key(key) == 0) continue;
      const char* typed = field.get_value();
      if (!typed || !typed[0]) break;
      // Copied before the lookup, which needs it, so name stays filled even when the lookup or the
      // saving fails.
      copy_text(name, static_cast<size_t>(name_bytes) + 1, typed);
      const SavedName found = saved_name_exists(store, table, name);
      if (found == SavedName::kError) break;
      int16_t overwrite = 0;
      if (found == SavedName::kFound) {
        // Esc at the question overwrites, as Yes and Enter do.
        if (ask_yes_no("您命名的这个名字以前已经存在，覆盖它吗", true) == YesNo::kNo) {
          field.activate();
          continue;
        }
        overwrite = 1;
      }
      result = save(overwrite);
      break;
    }
  }
  // Runs after the block has ended and the box is gone.
  clear_hint();
  return result;
}
