/*
 * Keeps one failure count per user name and one per address, and turns a count into a wait.
 * delay() looks both counts up without creating entries and takes the longer wait, failed() raises
 * both and then trims the maps, and succeeded() drops the name's count but leaves the address's.
 */
#include "web/login_throttle.h"

#include <algorithm>

namespace {
constexpr auto kForget = std::chrono::minutes(15);
constexpr auto kLongest = std::chrono::milliseconds(60000);
// Counts of this many names or addresses at most; the oldest go first.
constexpr size_t kKept = 10000;

template <typename Map>
void keep_bounded(Map* m) {
  while (m->size() > kKept) {
    auto oldest = std::min_element(m->begin(), m->end(),
                                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    m->erase(oldest);
  }
}
}  // namespace

std::chrono::milliseconds LoginThrottle::wait_for(Count* c, Clock::time_point now) {
  if (c->failures == 0 || now - c->last > kForget) {
    c->failures = 0;
    return std::chrono::milliseconds(0);
  }
  // The cap on doublings keeps the shift small however high the count climbs. One failure gives 1
  // s, four give 8 s, and seven or more give 64 s, which kLongest cuts to 60 s.
  const int doublings = std::min(c->failures - 1, 6);
  return std::min(kLongest, std::chrono::milliseconds(1000) * (1 << doublings));
}

std::chrono::milliseconds LoginThrottle::delay(const std::string& user, const std::string& address,
                                               Clock::time_point now) {
  // Only failures make entries: unknown names cost no memory.
  std::chrono::milliseconds wait(0);
  if (auto it = users_.find(user); it != users_.end()) wait = std::max(wait, wait_for(&it->second, now));
  if (auto it = addresses_.find(address); it != addresses_.end()) wait = std::max(wait, wait_for(&it->second, now));
  return wait;
}

void LoginThrottle::failed(const std::string& user, const std::string& address, Clock::time_point now) {
  for (Count* c : {&users_[user], &addresses_[address]}) {
    if (now - c->last > kForget) c->failures = 0;
    ++c->failures;
    c->last = now;
  }
  keep_bounded(&users_);
  keep_bounded(&addresses_);
}

void LoginThrottle::succeeded(const std::string& user) { users_.erase(user); }
