// Failed logins slow the next answers, per user name and per address: each
// failure doubles the wait (one second after the first, at most a minute),
// forgotten a quarter of an hour after the last one; a good login clears the
// user's count.
#pragma once
#include <chrono>
#include <map>
#include <string>

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  // How long to hold the answer to a login by this user from this address.
  std::chrono::milliseconds delay(const std::string& user, const std::string& address, Clock::time_point now);
  void failed(const std::string& user, const std::string& address, Clock::time_point now);
  void succeeded(const std::string& user);

 private:
  struct Count {
    int failures = 0;
    Clock::time_point last;
  };
  std::chrono::milliseconds wait_for(Count* c, Clock::time_point now);
  std::map<std::string, Count> users_, addresses_;
};
