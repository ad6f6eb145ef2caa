/*
 * Reads the command line into HostOptions. Each argument is looked up first among the options that
 * take a text, then among the switches, and last among the few whose value needs checking. Rules
 * that involve several options are tested after the loop, so the order of the arguments does not
 * matter for them. The first mistake ends the reading with a message in *error, and the fields set
 * up to then keep their new values.
 */
#include "app/host_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool parse_date(const char* text, DosDate* date) {
  int y, m, d;
  char tail;
  // The result must be exactly 3: a character after the day fills tail and makes it 4, so
  // 2026-01-05x is refused. The widths are upper limits, so 2026-1-5 is accepted.
  if (std::sscanf(text, "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  // The month has to be checked before it is used as an index into kDays.
  if (y < 1900 || y > 2099 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;  // no 31 June, no 29 February 2026
  *date = DosDate{y, m, d};
  return true;
}

// The options that take a text, and the ones that are a switch alone.
struct TextOption {
  const char* name;
  std::string HostOptions::*field;
};
const TextOption kTextOptions[] = {
    {"--dir", &HostOptions::dir},
    {"--record", &HostOptions::record_gif},
    {"--screenshot", &HostOptions::screenshot_png},
    {"--screenshots", &HostOptions::screenshots_dir},
    {"--operator-keys", &HostOptions::operator_keys},
    {"--printer", &HostOptions::printer},
    {"--script", &HostOptions::script},
    {"--results", &HostOptions::results_dir},
    {"--server", &HostOptions::server},
    {"--desk-right", &HostOptions::desk_right},
};
// A switch can only be turned on; its row names the bool that becomes true. Two names may share a
// field, as --help and -h do.
struct SwitchOption {
  const char* name;
  bool HostOptions::*field;
};
const SwitchOption kSwitches[] = {
    {"--headless", &HostOptions::headless},
    {"--window", &HostOptions::windowed},
    {"--virtual-clock", &HostOptions::virtual_clock},
    {"--keyboard", &HostOptions::keyboard},
    {"--stop-after-script", &HostOptions::stop_after_script},
    {"--help", &HostOptions::help},
    {"-h", &HostOptions::help},
};

// Null means the name is not in this table, and the parser goes on to the next kind of option.
const TextOption* text_option(const std::string& name) {
  for (const TextOption& t : kTextOptions)
    if (name == t.name) return &t;
  return nullptr;
}

const SwitchOption* switch_option(const std::string& name) {
  for (const SwitchOption& s : kSwitches)
    if (name == s.name) return &s;
  return nullptr;
}

}  // namespace

// Only returns the text; printing it is left to the caller. The limits and option names are
// written out here by hand and must be kept in step with the tables and checks.
const char* host_options_usage() {
  return u8"usage: storedoc [options]\n"
         u8"  --dir DIR             installation directory (default: the current one)\n"
         u8"  --headless            no window (default when no display is available)\n"
         u8"  --window              a window even if the display looks absent\n"
         u8"  --scale N             window scale factor (default: the largest that fits)\n"
         u8"  --virtual-clock       waits advance a counter instead of sleeping\n"
         u8"  --date YYYY-MM-DD     fixed date instead of today's\n"
         u8"  --record FILE.gif     animated GIF of the whole run, with its real timing\n"
         u8"  --screenshot FILE.png PNG of the last screen\n"
         u8"  --screenshots DIR     one PNG per key read: DIR/key-0000.png, ...\n"
         u8"  --operator-keys FILE  operator keys (key-script byte format) for the keyboard service\n"
         u8"  --keyboard            interactive: every key from the operator keyboard, no pause\n"
         u8"  --stop-after-script   end once the key script is used up, with exit code 3\n"
         u8"  --printer FILE        printer output file (default: the installation's setting)\n"
         u8"  --script FILE         the key script (default: STOREDOC.TUR of the installation)\n"
         u8"  --results DIR         results for spreadsheets and documents: every query result as\n"
         u8"                        DIR/query-0000.csv (UTF-8, Chinese labels as header), every\n"
         u8"                        chart drawn as DIR/chart-0000.png, ...\n"
         u8"  --server URL          the tables on this PostgreSQL server, postgresql://USER@HOST:PORT/DBNAME\n"
         u8"                        (over the settings' server= line; the password in ~/.pgpass)\n"
         u8"  --desk-fd N           a desk in the browser: frames out and keys in on this socket\n"
         u8"                        (given by storedoc-web; no window)\n"
         u8"  --desk-right RIGHT    the menu items the desk may run: query, stock, business, all\n"
         u8"  --help                this text\n"
         u8"Exit codes: 0 normal end, 1 engine or graphics start-up failed (the table server cannot be\n"
         u8"reached) or the engine did not shut down cleanly, 2 bad options or no installation, 3 the\n"
         u8"key script was used up.\n";
}

bool parse_host_options(int argc, char** argv, HostOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like, so --dir --help sets the directory to
    // --help. Moving i on keeps the loop from reading the value as an option of its own.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = a + u8" needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    // An option given twice is not an error; the later value replaces the earlier.
    if (const TextOption* t = text_option(a)) {
      if (!value(&(o->*(t->field)))) return false;
    } else if (const SwitchOption* sw = switch_option(a)) {
      o->*(sw->field) = true;
    } else if (a == "--scale") {
      if (!value(&v)) return false;
      char* end = nullptr;
      long scale = std::strtol(v.c_str(), &end, 10);
      // The whole text must be a number: in 2x the end pointer stops at the x. Anything unusable
      // becomes 0, which lies outside 1 to 8 and so can serve as the mark of failure below.
      o->scale = (end && *end == '\0' && scale >= 1 && scale <= 8) ? static_cast<int>(scale) : 0;
      if (o->scale == 0) {
        *error = u8"--scale takes 1 to 8";
        return false;
      }
    } else if (a == "--desk-fd") {
      if (!value(&v)) return false;
      char* end = nullptr;
      long fd = std::strtol(v.c_str(), &end, 10);
      // 0 to 2 are the standard input, output and error streams and cannot be the desk's socket.
      // An empty text is read as 0 and is refused by the same test.
      if (!end || *end != '\0' || fd < 3 || fd > 1023) {
        *error = u8"--desk-fd takes a socket number from 3 to 1023";
        return false;
      }
      o->desk_fd = static_cast<int>(fd);
    } else if (a == "--date") {
      if (!value(&v)) return false;
      // parse_date writes the date only when it returns true, so a bad text leaves the earlier one
      // in place.
      if (!parse_date(v.c_str(), &o->date)) {
        *error = u8"--date takes YYYY-MM-DD";
        return false;
      }
    } else {
      *error = u8"unknown option " + a;
      return false;
    }
  }
  // The empty string is in the list so that an empty desk_right passes. Names are compared
  // exactly, capitals included.
  static const char* const kRights[] = {"", "query", "stock", "business", "all"};
  bool right_known = false;
  for (const char* r : kRights) right_known = right_known || o->desk_right == r;
  if (!right_known) {
    *error = u8"--desk-right takes query, stock, business or all";
    return false;
  }
  // A number accepted above is at least 3, so a value from 0 up shows that a desk is in use.
  // --headless may be combined with it; only the window is ruled out.
  if (o->desk_fd >= 0 && o->windowed) {
    *error = u8"--desk-fd and --window exclude each other";
    return false;
  }
  if (o->headless && o->windowed) {
    *error = u8"--headless and --window exclude each other";
    return false;
  }
  return true;
}
