// A second program (a forked child with its own engine) that takes hold of
// something, says so, and keeps it until the test lets it go.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/engine/engine.h"

class OtherProgram {
 public:
  OtherProgram() = default;
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  ~OtherProgram() { release(); }

  // Starts it; true once hold() has succeeded there. let_go runs in the child
  // when it is released, before it ends.
  bool start(
      const std::function<bool()>& hold, const std::function<void()>& let_go = [] {}) {
    if (pipe(ready_) != 0 || pipe(done_) != 0) return false;
    child_ = fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
      engine_exit();
      engine_init();
      char c = 1;
      if (!hold() || write(ready_[1], &c, 1) != 1 || read(done_[0], &c, 1) != 1) _exit(2);
      let_go();
      _exit(0);
    }
    char c;
    return read(ready_[0], &c, 1) == 1;
  }

  // Lets it go and waits for it to end; false when it could not be told.
  bool release() {
    if (child_ <= 0) return true;
    char c = 1;
    bool told = write(done_[1], &c, 1) == 1;
    waitpid(child_, nullptr, 0);
    child_ = -1;
    for (int fd : {ready_[0], ready_[1], done_[0], done_[1]}) close(fd);
    return told;
  }

 private:
  pid_t child_ = -1;
  int ready_[2] = {-1, -1};
  int done_[2] = {-1, -1};
};
