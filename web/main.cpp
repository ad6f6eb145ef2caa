// storedoc-web --dir INSTALLATION [--server URL] [--listen 127.0.0.1:8080] ...
// storedoc-web passwd USER --dir INSTALLATION   sets a user's password
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "platform/dos/server_setting.h"
#include "platform/dos/settings.h"
#include "tools/print/printer_pdf.h"
#include "web/password_file.h"
#include "web/user_table.h"
#include "web/web_server.h"

namespace {

const char kUsage[] =
    u8"usage: storedoc-web --dir INSTALLATION [options]\n"
    u8"       storedoc-web passwd USER --dir INSTALLATION [--server URL]\n"
    u8"  --server URL        the installation's tables on this PostgreSQL server\n"
    u8"  --listen ADDR:PORT  where to listen (default 127.0.0.1:8080); another address than\n"
    u8"                      a loopback one only with --tls-cert and --tls-key\n"
    u8"  --tls-cert FILE     TLS: the certificate chain (PEM)\n"
    u8"  --tls-key FILE      TLS: its private key (PEM)\n"
    u8"  --behind-proxy      a TLS reverse proxy is in front: cookies are Secure and the\n"
    u8"                      page's origin is https\n"
    u8"  --grace SECONDS     a dropped connection may come back this long (default 60)\n"
    u8"  --idle SECONDS      a desk without keys this long ends (default 1800)\n"
    u8"  --max-desks N       desks at once (default 20)\n"
    u8"  --program FILE      the storedoc binary (default: beside this one)\n"
    u8"  --page DIR          the page's files (default: the built-in folder)\n"
    u8"  --work DIR          where desks' private folders are made (default: $TMPDIR)\n"
    u8"  --date YYYY-MM-DD   a fixed date for every desk\n"
    u8"The password of passwd is read from the terminal, or one line of standard input.\n";

// Resolves a relative path against the folder the program was started in. An empty path stays
// empty, so the later tests for options not given still work; if getcwd fails the path is returned
// unchanged.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// Takes the folder from the /proc/self/exe link: /opt/bin/storedoc-web and "storedoc" give
// /opt/bin/storedoc. readlink adds no terminating zero, so the string is built from the returned
// length. If the link cannot be read, the bare name is returned.
std::string beside_this_program(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

bool loopback(const std::string& address) {
  return address.compare(0, 4, "127.") == 0 || address == "::1" || address == "localhost";
}

// Reads one line, with echo switched off only when standard input is a terminal; piped input gets
// no prompt. The old terminal mode is put back before the result is looked at, so end of input
// restores echo too. An empty line counts as no password.
bool read_password(std::string* password) {
  termios old{};
  const bool tty = isatty(0) && tcgetattr(0, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(0, TCSAFLUSH, &quiet);
    std::fputs(u8"password: ", stderr);
  }
  const bool got = static_cast<bool>(std::getline(std::cin, *password));
  if (tty) {
    tcsetattr(0, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
  }
  return got && !password->empty();
}

// Checks the name against the USER table before asking for a password, so an unknown user is
// turned away without a prompt. Returns the exit code: 2 when no password was given, 1 for the
// other failures.
int set_password(const std::string& user, const std::string& dir, const std::string& server) {
  std::map<std::string, DeskRight> users;
  std::string error;
  if (!read_user_rights(dir, server, &users, &error)) {
    std::fprintf(stderr, "storedoc-web: %s\n", error.c_str());
    return 1;
  }
  if (!users.count(user)) {
    std::fprintf(stderr, u8"storedoc-web: %s is not a user of the USER table\n", user.c_str());
    return 1;
  }
  std::string password;
  if (!read_password(&password)) {
    std::fprintf(stderr, u8"storedoc-web: no password given\n");
    return 2;
  }
  PasswordFile file;
  const std::string path = dir + "/" + kPasswordFileName;
  // The chain stops at the first failure, so nothing is written unless load and set both worked.
  // The load must come first because save writes the whole map: without it the other users' lines
  // would be lost.
  const bool ok = file.load(path, &error) && file.set(user, password, &error) && file.save(path, &error);
  // Wiped before ok is tested, so the failure path clears the password as well.
  sodium_memzero(password.data(), password.size());
  if (!ok) {
    std::fprintf(stderr, "storedoc-web: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, u8"storedoc-web: the password of %s is set\n", user.c_str());
  return 0;
}

// Accepts a decimal number from low to high with nothing after it: "80x" fails because end stops
// at the x. A value too big for long is clamped by strtol and then fails the range test. On
// failure out is untouched, and the range has int bounds, so the cast loses nothing.
bool number(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to run before the password hashing. It returns 1 when the library is already initialised,
  // so only a negative result is a failure.
  if (sodium_init() < 0) return 1;
  WebSettings s;
  std::string passwd_user;
  bool passwd = false;
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; --work, parsed below, overrides either.
  s.desk.work_root = tmp && *tmp ? tmp : "/tmp";
  s.desk.program = beside_this_program("storedoc");
  s.page_folder = STOREDOC_WEB_PAGE_DIR;
  std::string listen = "127.0.0.1:8080";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    auto bad = [&]() {
      std::fprintf(stderr, u8"storedoc-web: bad option %s\n%s", a.c_str(), kUsage);
      return 2;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "passwd" && i == 1 && has_value) {
      // Only recognised as the first argument; anywhere else the word falls through to a bad
      // option.
      passwd = true;
      passwd_user = argv[++i];
    } else if (a == "--behind-proxy") {
      s.behind_proxy = true;
    } else if (!has_value) {
      // Every option tested after this point reads argv[++i], and this check guarantees that the
      // element exists. Options without a value must be handled above it, or they would be refused
      // as the last argument.
      return bad();
    } else if (a == "--dir") {
      s.desk.installation = absolute(argv[++i]);
    } else if (a == "--server") {
      s.desk.server = argv[++i];
    } else if (a == "--listen") {
      listen = argv[++i];
    } else if (a == "--tls-cert") {
      s.tls_certificate = absolute(argv[++i]);
    } else if (a == "--tls-key") {
      s.tls_key = absolute(argv[++i]);
    } else if (a == "--program") {
      s.desk.program = absolute(argv[++i]);
    } else if (a == "--page") {
      s.page_folder = absolute(argv[++i]);
    } else if (a == "--work") {
      s.desk.work_root = absolute(argv[++i]);
    } else if (a == "--date") {
      s.desk.date = argv[++i];
    } else if (a == "--grace") {
      if (!number(argv[++i], 1, 86400, &s.grace_seconds)) return bad();
    } else if (a == "--idle") {
      if (!number(argv[++i], 1, 86400 * 7, &s.idle_seconds)) return bad();
    } else if (a == "--max-desks") {
      if (!number(argv[++i], 1, 1000, &s.max_desks)) return bad();
    } else {
      return bad();
    }
  }
  if (s.desk.installation.empty()) {
    std::fprintf(stderr, u8"storedoc-web: --dir INSTALLATION is needed\n%s", kUsage);
    return 2;
  }
  // Stands before the passwd branch so that both modes refuse such a URL.
  if (!s.desk.server.empty() && server_url_has_password(s.desk.server)) {
    std::fprintf(stderr, u8"storedoc-web: a password in the URL is refused; put it in ~/.pgpass\n");
    return 2;
  }
  // Leaves before the address, TLS and program checks, which matter only to the server.
  if (passwd) return set_password(passwd_user, s.desk.installation, s.desk.server);
  // Each printout's PDF on the installation's paper.
  char paper[16];
  // The warning needs all three: the settings file loads, printer_paper is present, and its name
  // is unknown. A missing file or setting passes silently.
  if (settings_load((s.desk.installation + "/STOREDOC.INI").c_str()) &&
      settings_get("printer_paper", paper, sizeof paper) && !paper_from_name(paper, &s.paper))
    std::fprintf(stderr, u8"storedoc-web: printer_paper=%s is neither A4 nor Letter; A4 is used\n", paper);

  // The last colon is the separator, since an IPv6 address has colons of its own: [::1]:8080
  // splits into [::1] and 8080.
  const size_t colon = listen.rfind(':');
  int port = 0;
  if (colon == std::string::npos || !number(listen.c_str() + colon + 1, 0, 65535, &port)) {
    std::fprintf(stderr, u8"storedoc-web: --listen takes ADDRESS:PORT\n");
    return 2;
  }
  s.listen_address = listen.substr(0, colon);
  // Drops the first and last character, so [::1] becomes ::1, the form loopback() compares with.
  if (s.listen_address.size() > 2 && s.listen_address.front() == '[') {
    s.listen_address = s.listen_address.substr(1, s.listen_address.size() - 2);
  }
  if (s.listen_address == "localhost") s.listen_address = "127.0.0.1";
  s.listen_port = static_cast<unsigned short>(port);
  // True when exactly one of the two is given. Past this point an empty certificate means no TLS
  // at all, which is why the next check looks at the certificate alone.
  if (s.tls_certificate.empty() != s.tls_key.empty()) {
    std::fprintf(stderr, u8"storedoc-web: --tls-cert and --tls-key go together\n");
    return 2;
  }
  if (!loopback(s.listen_address) && s.tls_certificate.empty()) {
    std::fprintf(stderr,
                 u8"storedoc-web: %s is not a loopback address; other PCs reach the desks only over TLS:\n"
                 u8"give --tls-cert and --tls-key, or put a reverse proxy that speaks TLS in front (see the README)\n",
                 s.listen_address.c_str());
    return 2;
  }
  // Tests the path as it stands, without a PATH search: a bare name is looked for in the current
  // folder.
  if (access(s.desk.program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, u8"storedoc-web: no program %s\n", s.desk.program.c_str());
    return 2;
  }
  return run_web_server(s);
}
