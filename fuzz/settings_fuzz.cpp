// Random settings files (STOREDOC.INI) through the loader and the drive map,
// and their server= line (or the whole input) through the server URL checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/dos/dos.h"
#include "platform/dos/server_setting.h"
#include "platform/dos/settings.h"
#include "platform/engine/server_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_file("STOREDOC.INI", data, size);
  settings_clear();
  dos_clear_drive_map();
  if (settings_load(path.c_str())) {
    char value[512];
    for (const char* key : {"password_seed_1", "password_seed_2", "printer_spool", "server", "drive_A"})
      (void)settings_get(key, value, sizeof value);
    char host[256];
    (void)dos_translate_path("A:\\..\\X", host, sizeof host);
    std::string url, why;
    (void)choose_server("", &url, &why);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)server_url_has_password(text);
  (void)server_printable_url(text);
  std::string url, why;
  (void)choose_server(text, &url, &why);
  return 0;
}
