/*
 * Runs the menu shown after a statistics: it loops over key presses until the user leaves, and a
 * choice views or prints the result table through a report or opens the charts. Both reports are
 * built from setup.result_table, so that table has to live as long as the loop and is deleted
 * after it. The captions are copied once beforehand and used when there is a comparison.
 */
#include "stats/result_menu.h"

#include <cstring>
#include <memory>
#include <new>

#include "forms/list_picker.h"
#include "query/query.h"
#include "report/print_report.h"
#include "report/screen_report.h"
#include "screen/colours.h"
#include "screen/help_topics.h"
#include "screen/key_code.h"
#include "screen/key_source.h"
#include "screen/window.h"
#include "stats/chart_menu.h"
#include "tables/error_code.h"

namespace {

const char* const kItems[4] = {"浏览结果", "打印结果", "图形显示", "退    出"};

std::unique_ptr<ListPicker> make_list(Window* menu) {
  auto list = std::make_unique<ListPicker>(menu, 16, 18, 8, 4, kBlack, kLightGrey, kYellow, kGreen, kWindowSunken);
  for (const char* item : kItems) list->set_value(item);
  list->activate();
  window_text_opaque(menu, 0, 216, "请输入您的选择", kYellow, kLightRed);
  return list;
}

CaptionBlock captions_of(const StatisticsResult& result) {
  CaptionBlock block{};
  for (int i = 0; i < 3; ++i) std::memcpy(block.lines[i], result.caption[i], sizeof block.lines[i]);
  return block;
}

}  // namespace

int16_t statistics_result_menu(const StatisticsSetup& setup, const StatisticsResult& result, const char* title,
                               int16_t* result_state) {
  // captions_of copies as many bytes as a CaptionBlock line holds, so a longer one would read past
  // the source line.
  static_assert(sizeof(CaptionBlock{}.lines[0]) == kCaptionLineSize, "one caption line");
  CaptionBlock captions = captions_of(result);
  {
    ScopedWindow menu(0, 120, 144, 300, kLightRed, kWindowPanel);
    menu.open();
    std::unique_ptr<ListPicker> list = make_list(menu.get());
    for (;;) {
      KeyCode key = read_key_help(kHelpStatisticsResult);
      if (key == kKeyEsc) break;
      if (list->handle_key(key) != 1) continue;
      int16_t choice = list->selection();
      if (choice == 0) {
        // The picker was made on this window, so it goes before the window closes; both are made
        // anew once the report is destroyed at the end of the inner block.
        list.reset();
        window_close(menu.get());
        {
          std::unique_ptr<ScreenReport> report(new (std::nothrow) ScreenReport(setup.result_table, title));
          if (!report)
            show_error(kErrNoMemory);
          else if (setup.comparison())
            (void)report->report_view_captioned(captions);
          else
            (void)report->report_view();
        }
        menu.open();
        list = make_list(menu.get());
      } else if (choice == 1) {
        std::unique_ptr<PrintReport> report(new (std::nothrow) PrintReport(setup.result_table, title));
        if (!report)
          show_error(kErrNoMemory);
        else if (setup.comparison())
          (void)report->report_print_captioned(captions);
        else
          (void)report->report_print();
      } else if (choice == 2) {
        chart_menu(setup, result);
      } else {
        break;
      }
    }
  }
  redraw_empty_hint_panel();
  // Esc and the last item both come through here; a failed deletion changes *result_state, while
  // the return stays 0.
  if (show_error(table_delete(table_name(setup.result_table)))) *result_state = 2;
  return 0;
}
