#include "shell/startup.h"

#include "accessories/accessory.h"
#include "platform/bgi/graphics.h"
#include "platform/engine/engine.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/desktop.h"
#include "screen/draw.h"
#include "screen/help_viewer.h"
#include "screen/key_source.h"
#include "shell/menu_rights.h"
#include "shell/menu_runner.h"
#include "shell/menu_tree.h"
#include "tables/error_code.h"
#include "tables/table_directory.h"

namespace {

bool start_graphics() {
  if (bgi_register_linked_driver() < 0) return false;
  int driver = kBgiDetect;
  int mode = 0;
  bgi_init_graph(&driver, &mode, "");
  return bgi_graph_result() == kGrOk;
}

}  // namespace

int inventory_main() {
  // F1 and F2 reach their programs from every key read of the run, the first error box included.
  set_help_runner(show_help);
  register_accessory_programs();
  set_calculator_runner(accessory_calculator);
  if (show_error(engine_init()) != 0) return 1;
  if (!start_graphics()) {
    show_error(kErrGraphics);
    engine_exit();
    return 1;
  }
  static MenuTree tree;  // lives for the whole run, as the menus point into it
  build_menu_tree(&tree);
  apply_menu_rights(&tree, desk_right());
  load_configuration();
  cursor_set_shape(0);
  load_key_script();
  draw_desktop();
  draw_text(128, 5, "青禾商务管理系统【库存管理子系统】", kBlack);
  char today[24];
  format_today(today);
  draw_text_opaque(432, 5, today, kLightRed, kLightGrey);

  MenuRunner runner = make_menu_runner(tree.root);
  runner_run(&runner);

  bgi_close_graph();
  if (show_error(engine_exit()) != 0) return 1;
  return 0;
}
