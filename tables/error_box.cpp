#include <cstdio>

#include "screen/fixed_text.h"
#include "screen/key_source.h"
#include "screen/prompts.h"
#include "screen/window.h"
#include "tables/error_code.h"

#include <string>

#include "platform/engine/server_route.h"
#include "screen/colours.h"

ErrorCode show_error(ErrorCode code) { return show_error_about(code, nullptr); }

ErrorCode show_error_about(ErrorCode code, const char* detail) {
  if (code == 0) return 0;
  ScopedWindow box(160, 324, 448, 72, kLightGrey, kWindowBox);
  box.open();
  char number[8];
  std::snprintf(number, sizeof number, "%d", code);
  window_text(box.get(), 16, 18, "错误 ", kLightRed);
  window_text(box.get(), 56, 18, number, kLightRed);
  window_text(box.get(), 80, 18, " :", kLightRed);
  // A 126 that is the server gone says so, and names the server (never its
  // user or password).
  const std::string server = code == kEngineHardwareError && !(detail && *detail) ? engine_lost_server_name() : "";
  if (!server.empty()) {
    FixedText<96> line(server_lost_message());
    line.append("：");
    line.append(server.c_str());
    window_text_field(box.get(), 112, 18, line.c_str(), kLightRed, kLightGrey, 40);
  } else if (detail && *detail) {
    // The message line holds 40 cells; the detail takes what is left after it.
    FixedText<96> line(error_message(code));
    line.append("：");
    line.append(detail);
    window_text_field(box.get(), 112, 18, line.c_str(), kLightRed, kLightGrey, 40);
  } else {
    window_text(box.get(), 112, 18, error_message(code), kLightRed);
  }
  window_text(box.get(), 16, 36, "请按任一键继续...", kLightRed);
  beep();
  (void)read_key();
  return code;
}
