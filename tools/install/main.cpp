// storedoc-install DIR [--tour NAME] [--data DIR] [--server URL [--replace]]:
// builds a runnable installation: the settings file, the tables with the demo
// data (as files, or moved onto a PostgreSQL server), the glyph file and a key
// script.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/encoding.h"
#include "platform/dos/server_setting.h"
#include "platform/engine/engine.h"
#include "platform/engine/server_session.h"
#include "tables/table_password.h"
#include "tools/install/existing_installation.h"
#include "tools/install/install_tables.h"
#include "tools/install/server_load.h"
#include "tools/keyscript/keyscript.h"

#ifndef STOREDOC_DATA_DIR
// The fallback is relative, so without --data it is looked up from the current directory.
#define STOREDOC_DATA_DIR "data"
#endif

namespace {

// Its presence also marks a directory as an earlier installation, which main may then replace.
const char* const kSettingsName = "STOREDOC.INI";

bool read_file(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool write_file(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// stat follows links, so a link to nothing counts as absent.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The directory of this program, to find the glyph file built next to it.
std::string program_dir() {
  char self[PATH_MAX];
  // readlink does not terminate the text it returns; one byte is held back for the '\0' added
  // below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = '\0';
  std::string s = self;
  return s.substr(0, s.rfind('/'));
}

// A random seed of printable letters and digits.
bool random_seed(size_t length, std::string* out) {
  static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  if (!urandom) return false;
  out->clear();
  while (out->size() < length) {
    unsigned char c;
    if (!urandom.read(reinterpret_cast<char*>(&c), 1)) return false;
    // The alphabet has 57 characters and 256 = 4 * 57 + 28, so bytes 228..255 are drawn again.
    // Keeping them would make the first 28 characters come up more often.
    if (c >= 256 - 256 % (sizeof kAlphabet - 1)) continue;  // no bias
    *out += kAlphabet[c % (sizeof kAlphabet - 1)];
  }
  return true;
}

// The settings file holds the password seeds: only its owner may read it. With
// pdf every printout is also kept as a PDF (the tours that print show it). With
// a server the tables are there (the URL carries no password: that is in ~/.pgpass).
bool write_settings(const std::string& dir, const std::string& seed1, const std::string& seed2, bool pdf,
                    const std::string& server) {
  std::string path = dir + "/" + kSettingsName;
  std::string text =
      "# Settings of this installation. It holds the table password seeds: keep it private (mode 0600).\n"
      "password_seed_1=" +
      seed1 +
      "\n"
      "password_seed_2=" +
      seed2 +
      "\n"
      "# Drive letters typed in the program (A:\\IN9701) and the directories they stand for.\n"
      "drive_A=FLOPPY/\n"
      "drive_B=FLOPPY/\n"
      "drive_C=./\n"
      "# Where the printer's bytes go.\n"
      "printer_spool=PRINTER.PRN\n"
      "# Each printout also as a PDF (written again at the end of every printout).\n" +
      std::string(pdf ? "" : "#") +
      "printer_pdf=PRINTER.PDF\n"
      "# The PostgreSQL server that holds the tables (none: each table is a file of its own).\n" +
      std::string(server.empty() ? "#server=postgresql://USER@HOST:PORT/DBNAME\n" : "server=" + server + "\n");
  ::unlink(path.c_str());
  mode_t old = umask(077);
  bool ok = write_file(path, text.data(), text.size());
  umask(old);
  return ok && chmod(path.c_str(), 0600) == 0;
}

// The usage on out; 0 when it was asked for (--help), 2 after bad arguments.
int usage(FILE* out, int code) {
  std::fputs(
      "usage: storedoc-install DIR [--tour menus|stock|query|maintenance|yearend|...] [--data DIR]\n"
      "                        [--server postgresql://USER@HOST:PORT/DBNAME] [--replace]\n"
      "Builds a complete installation in DIR (created when missing). An installation already in DIR\n"
      "is refused, changing nothing, unless --replace: then it is replaced, keeping its backups in\n"
      "FLOPPY/ and its old settings file (the seeds its backups need) as STOREDOC.INI.old.\n"
      "With --server its tables go onto that server (the password in ~/.pgpass); a database that\n"
      "holds an installation's tables already is refused unless --replace.\n",
      out);
  return code;
}

}  // namespace

// The data and the glyph file: installed, they lie in share/storedoc beside
// the program's bin folder; in the build tree the data is the source tree's
// and the glyph file is in the build's share folder.
std::string installed_share() { return program_dir() + "/../share/storedoc"; }

std::string default_data_dir() {
  const std::string installed = installed_share();
  return is_dir(installed + "/tours") ? installed : STOREDOC_DATA_DIR;
}

std::string glyph_file_path() {
  const std::string installed = installed_share() + "/DOT";
  return exists(installed) ? installed : program_dir() + "/../share/DOT";
}

int main(int argc, char** argv) {
  std::string dir, tour = "menus", data = default_data_dir(), server_option;
  bool replace = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") return usage(stdout, 0);
    if (a == "--tour" && i + 1 < argc) {
      tour = argv[++i];
    } else if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (a == "--server" && i + 1 < argc) {
      server_option = argv[++i];
    } else if (a == "--replace") {
      replace = true;
    } else if (!a.empty() && a[0] != '-' && dir.empty()) {
      dir = a;
    } else {
      return usage(stderr, 2);
    }
  }
  if (dir.empty()) return usage(stderr, 2);
  if (tour.find('/') != std::string::npos || tour.find("..") != std::string::npos) {
    std::fprintf(stderr, "storedoc-install: bad tour name %s\n", tour.c_str());
    return 2;
  }

  std::string tour_source;
  if (!read_file(data + "/tours/" + tour + ".txt", &tour_source)) {
    std::fprintf(stderr, "storedoc-install: no tour %s in %s/tours\n", tour.c_str(), data.c_str());
    return 1;
  }
  std::vector<uint8_t> script;
  std::string error;
  if (!compile_key_script(tour_source, &script, &error)) {
    std::fprintf(stderr, "storedoc-install: tour %s: %s\n", tour.c_str(), error.c_str());
    return 1;
  }
  // A tour may bring the keys of the person at the keyboard (help, calculator,
  // calendar): OPERATOR.TUR, for the host option --operator-keys.
  std::string operator_source;
  std::vector<uint8_t> operator_keys;
  const bool has_operator_keys = read_file(data + "/tours/" + tour + ".keys", &operator_source);
  if (has_operator_keys && !compile_key_script(operator_source, &operator_keys, &error)) {
    std::fprintf(stderr, "storedoc-install: operator keys of tour %s: %s\n", tour.c_str(), error.c_str());
    return 1;
  }
  std::string dot;
  std::string dot_path = glyph_file_path();
  if (!read_file(dot_path, &dot)) {
    std::fprintf(stderr, "storedoc-install: no glyph file at %s (build the project first)\n", dot_path.c_str());
    return 1;
  }
  // The help text is kept in UTF-8; the program reads it as a DOS text file in GB2312.
  std::string help_source, help;
  if (!read_file(data + "/help/SWHELP.DOC", &help_source)) {
    std::fprintf(stderr, "storedoc-install: cannot read %s/help/SWHELP.DOC\n", data.c_str());
    return 1;
  }
  if (!utf8_to_gb2312(help_source, &help)) {
    std::fprintf(stderr, "storedoc-install: the help file holds characters outside GB2312\n");
    return 1;
  }
  std::string help_dos;
  for (char c : help) {
    if (c == '\n') help_dos += '\r';
    help_dos += c;
  }

  // An installation already there is never replaced unasked: its notes and the
  // backups made with its seeds would be gone.
  bool installed = false;
  std::string kept_settings;
  if (exists(dir)) {
    if (!is_dir(dir)) {
      std::fprintf(stderr, "storedoc-install: %s is not a directory\n", dir.c_str());
      return 1;
    }
    installed = exists(dir + "/" + kSettingsName);
    bool empty = true;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
      }
      closedir(d);
    }
    if (!installed && !empty) {
      std::fprintf(stderr, "storedoc-install: %s holds other files; give an empty or new directory\n", dir.c_str());
      return 1;
    }
    if (installed && !replace) {
      std::fprintf(stderr,
                   "storedoc-install: %s is an installation already (%s); nothing was changed (--replace "
                   "replaces it, keeping FLOPPY/ and the old settings file)\n",
                   dir.c_str(), describe_installation(look_into_installation(dir)).c_str());
      return 2;
    }
  }

  // The server is reached and looked at before anything is made or replaced.
  std::string server;
  ServerSession link;
  if (!server_option.empty()) {
    if (!choose_server(server_option, &server, &error)) {
      std::fprintf(stderr, "storedoc-install: %s\n", error.c_str());
      return 2;
    }
    if (short rc = link.open(server, 3000)) {
      std::string why = server_message_line(link.last_error());
      std::fprintf(stderr, "storedoc-install: cannot reach the table server %s (engine code %d)%s%s\n",
                   server_printable_url(server).c_str(), rc, why.empty() ? "" : ": ", why.c_str());
      return 1;
    }
    bool holds = false;
    short rc = server_holds_installation(link, &holds);
    if (rc == 0 && holds && !replace) {
      std::fprintf(stderr,
                   "storedoc-install: the database %s holds an installation's tables already; nothing was changed "
                   "(--replace replaces them)\n",
                   server_printable_url(server).c_str());
      return 1;
    }
    if (rc) {
      std::fprintf(stderr, "storedoc-install: cannot look into the database %s (engine code %d)\n",
                   server_printable_url(server).c_str(), rc);
      return 1;
    }
  }

  if (installed && !clear_for_replacement(dir, &kept_settings, &error)) {
    std::fprintf(stderr, "storedoc-install: %s; the installation in %s is left as it is\n", error.c_str(), dir.c_str());
    return 1;
  }
  // The installation is for its owner only (README: sharing it with a group).
  if (!exists(dir) && mkdir(dir.c_str(), 0700) != 0) {
    std::fprintf(stderr, "storedoc-install: cannot create %s\n", dir.c_str());
    return 1;
  }

  std::string seed1, seed2;
  if (!random_seed(8, &seed1) || !random_seed(9, &seed2) || !write_settings(dir, seed1, seed2, tour == "query", "")) {
    std::fprintf(stderr, "storedoc-install: cannot write the settings file\n");
    return 1;
  }
  char password1[16], password2[16];
  make_table_password(seed1.c_str(), password1, sizeof password1);
  make_table_password(seed2.c_str(), password2, sizeof password2);
  bool tables_ok = engine_init() == 0;
  if (!tables_ok) error = "the table engine did not start";
  if (tables_ok) tables_ok = install_tables(data + "/tables", dir, password1, password2, &error);
  if (engine_exit() != 0 && tables_ok) {
    tables_ok = false;
    error = "the table engine did not shut down cleanly";
  }
  std::memset(password1, 0, sizeof password1);
  std::memset(password2, 0, sizeof password2);
  if (!tables_ok) {
    std::fprintf(stderr, "storedoc-install: %s\n", error.c_str());
    return 1;
  }
  if (!server.empty()) {
    short rc = replace ? drop_server_installation(link) : 0;
    if (rc) error = "the old tables on the server could not be dropped (engine code " + std::to_string(rc) + ")";
    if (rc || !move_installation_to_server(dir, server, link, &error)) {
      std::fprintf(stderr, "storedoc-install: %s; the tables stay files in %s\n", error.c_str(), dir.c_str());
      return 1;
    }
    if (!write_settings(dir, seed1, seed2, tour == "query", server)) {
      std::fprintf(stderr, "storedoc-install: cannot write the settings file\n");
      return 1;
    }
  }
  if (!write_file(dir + "/SWHELP.DOC", help_dos.data(), help_dos.size())) {
    std::fprintf(stderr, "storedoc-install: cannot write the help file\n");
    return 1;
  }
  if (!write_file(dir + "/DOT", dot.data(), dot.size()) ||
      !write_file(dir + "/STOREDOC.TUR", script.data(), script.size()) ||
      (has_operator_keys && !write_file(dir + "/OPERATOR.TUR", operator_keys.data(), operator_keys.size()))) {
    std::fprintf(stderr, "storedoc-install: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("installation in %s (tour %s, %zu of %zu script bytes)%s%s\n", dir.c_str(), tour.c_str(), script.size(),
              kKeyScriptLimit, server.empty() ? "" : ", tables on ",
              server.empty() ? "" : server_printable_url(server).c_str());
  if (!kept_settings.empty())
    std::printf("the old settings file is %s/%s: the backups in FLOPPY/ made before need its seeds\n", dir.c_str(),
                kept_settings.c_str());
  return 0;
}
