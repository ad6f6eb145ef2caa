/*
 * Starts a desk program with a socket to the web server and a folder of its own.
 * start_desk_process makes folder, socket pair and argument list in that order, then forks, and
 * undoes what it made if a step fails. On success the caller holds the process, the socket end and
 * the folder, which it gives to remove_desk_folder later.
 */
#include "web/desk_process.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// The "3" after --desk-fd must agree with the descriptor the child sets up.
std::vector<std::string> desk_arguments(const DeskSetup& setup, const char* right_option, const std::string& folder) {
  std::vector<std::string> a = {
      setup.program,  "--dir",      setup.installation, "--keyboard",        "--desk-fd", "3",
      "--desk-right", right_option, "--results",        folder + "/results", "--printer", folder + "/printer.spool"};
  if (!setup.server.empty()) {
    a.push_back("--server");
    a.push_back(setup.server);
  }
  if (!setup.date.empty()) {
    a.push_back("--date");
    a.push_back(setup.date);
  }
  return a;
}

bool start_desk_process(const DeskSetup& setup, const char* right_option, DeskProcess* out, std::string* error) {
  std::string pattern = setup.work_root + "/desk-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    *error = std::string("cannot make a desk folder in ") + setup.work_root + ": " + std::strerror(errno);
    return false;
  }
  const std::string folder = pattern;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    *error = std::string("no socket for the desk: ") + std::strerror(errno);
    remove_desk_folder(folder);
    return false;
  }
  std::vector<std::string> args = desk_arguments(setup, right_option, folder);
  // The pointers lead into args, which must stay unchanged until execv.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("cannot start a desk: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    remove_desk_folder(folder);
    return false;
  }
  if (pid == 0) {
    // The child: the socket as fd 3, nothing else of the web server's.
    if (fds[1] == 3) {
      fcntl(3, F_SETFD, 0);
    } else if (dup2(fds[1], 3) < 0) {
      _exit(127);
    }
    for (int fd = 4; fd < 1024; ++fd) close(fd);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
      dup2(null, 0);
      if (null != 0) close(null);
    }
    // Working tables and scratch files of this desk stay in its folder.
    setenv("TMPDIR", folder.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With this copy closed, the parent can see end of file when the desk ends, also after a failed
  // execv.
  close(fds[1]);
  out->pid = pid;
  out->fd = fds[0];
  out->folder = folder;
  return true;
}

void remove_desk_folder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
