/*
 * Picks the table server URL for a run and refuses a password that other users could see. The
 * command line option wins over the settings, which must be loaded before the choice is made. A
 * true result with an empty URL means no server; on false the URL is empty too and the reason is
 * in *why.
 */
#include "platform/dos/server_setting.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/dos/settings.h"

namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

bool server_url_has_password(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme != std::string::npos) {
    size_t start = scheme + 3;
    size_t end = url.find_first_of("/?", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only a colon before the last '@' marks a password: "bob:pw@host:5432" has one, while in
    // "bob@host:5432" the colon belongs to the port.
    size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos) return true;
  }
  size_t query = url.find('?');
  if (query == std::string::npos) return false;
  // at stands on the '?' or an '&', so the compare begins at an option's first letter and
  // "xpassword=" does not match.
  for (size_t at = query; at != std::string::npos && at < url.size(); at = url.find('&', at + 1)) {
    if (starts_with(url.substr(at + 1), "password=")) return true;
  }
  return false;
}

bool choose_server(const std::string& option, std::string* url, std::string* why) {
  url->clear();
  if (!option.empty()) {
    if (server_url_has_password(option)) {
      *why = "the server URL given on the command line carries a password, which other users of this machine "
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
  // settings_get cuts silently at 1023 characters, so a full buffer may hold a shortened URL; a
  // value of exactly 1023 is refused as well.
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
    // Any group or other permission bit refuses the file: 0640 & 077 leaves 040, while 0600 and
    // 0400 leave 0.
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
    bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    // Drops leading blanks and all but the first of a run, so at most one is left to strip at the
    // end: "a\r\n\tb\n" becomes "a b".
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
