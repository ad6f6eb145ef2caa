/*
 * Decides which connection string the run uses and refuses one whose password could be seen by
 * others. choose_server takes the option first and the stored setting second, and puts both
 * through server_url_has_password. An empty url with a true result means that no server is
 * configured.
 */
#include "platform/dos/server_setting.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/dos/settings.h"

// Parsed by the client library itself, so that a URL and a key=value
// connection string are read exactly as the connection will read them.
bool server_url_has_password(const std::string& url) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
  if (!options) {
    // Not a connection string the library understands: it will not connect,
    // but it is not shown or passed on as if it held no secret either.
    PQfreemem(error);
    if (url.find("password") != std::string::npos) return true;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const std::string authority = url.substr(scheme + 3, url.find_first_of("/?", scheme + 3) - (scheme + 3));
    const size_t at = authority.rfind('@');
    return at != std::string::npos && authority.find(':') < at;
  }
  bool password = false;
  // The parsed list also holds options the string did not set; their val is null.
  for (const PQconninfoOption* o = options; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val) password = true;
  PQconninfoFree(options);
  return password;
}

bool choose_server(const std::string& option, std::string* url, std::string* why) {
  url->clear();
  if (!option.empty()) {
    if (server_url_has_password(option)) {
      *why =
          "the server URL given on the command line carries a password, which other users of this machine "
          "can see; keep the password in ~/.pgpass (or the file PGPASSFILE names) or in the server= line of "
          "the settings file (mode 0600)";
      return false;
    }
    *url = option;
    return true;
  }
  char value[1024];
  if (!settings_get("server", value, sizeof value) || value[0] == '\0') return true;
  std::string setting = value;
  // settings_get cuts silently at 1023 characters, so a value of that length may be incomplete and
  // is refused along with it.
  if (setting.size() + 1 >= sizeof value) {
    *why = "the server= line of the settings file is too long";
    return false;
  }
  if (server_url_has_password(setting)) {
    struct stat st;
    if (::stat(settings_path(), &st) != 0) {
      *why = std::string("cannot look at the settings file ") + settings_path();
      return false;
    }
    // Any group or other permission bit refuses the file: 0640 leaves 040, while 0600 and 0400
    // leave 0.
    if ((st.st_mode & 077) != 0) {
      *why = std::string("the settings file ") + settings_path() +
             " holds the server's password but other users may read it; make it private (chmod 600) or keep "
             "the password in ~/.pgpass instead";
      return false;
    }
  }
  *url = setting;
  return true;
}

std::string server_message_line(const std::string& message) {
  std::string line;
  for (char c : message) {
    // A blank is dropped at the start or after another blank, so "a\r\n\tb" becomes "a b"; at most
    // one is left at the end for the loop below.
    bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
