// storedoc-web-bench: key-to-frame time and bytes of a running storedoc-web on
// loopback, and memory and CPU of its desks.
//   storedoc-web-bench --port P --user U --password-file F --web-pid PID [--desks N] [--keys K]
//                      [--tour FILE --touring T [--pace MS]] [--seconds S]
// Desk 0 gets K keys (Right and Left in turn at the menu bar); desks 1 to T play
// the tour FILE's keys and texts over and over, one every MS milliseconds (the
// tour must end at the menu bar and not leave the program); every other desk stays open at its menus. CPU is
// measured over the K keys, or over S seconds if that is longer. The password
// is read from a file, never the command line.
#include <dirent.h>
#include <unistd.h>
#include <utility>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string g_host;
std::string g_port;

std::string url_encode(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string login(asio::io_context& io, const std::string& user, const std::string& password) {
  tcp::resolver resolver(io);
  beast::tcp_stream stream(io);
  stream.connect(resolver.resolve(g_host, g_port));
  http::request<http::string_body> req(http::verb::post, "/login", 11);
  req.set(http::field::host, g_host + ":" + g_port);
  req.set(http::field::origin, "http://" + g_host + ":" + g_port);
  req.set(http::field::content_type, "application/x-www-form-urlencoded");
  req.body() = "user=" + url_encode(user) + "&password=" + url_encode(password);
  req.prepare_payload();
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(stream, buffer, res);
  if (res.result() != http::status::ok) return "";
  std::string cookie(res[http::field::set_cookie]);
  return cookie.substr(0, cookie.find(';'));
}

struct Desk {
  explicit Desk(asio::io_context& io) : ws(io) {}
  websocket::stream<tcp::socket> ws;
  beast::flat_buffer buffer;
};

std::unique_ptr<Desk> open_desk(asio::io_context& io, const std::string& cookie, size_t* whole_bytes) {
  auto d = std::make_unique<Desk>(io);
  tcp::resolver resolver(io);
  asio::connect(d->ws.next_layer(), resolver.resolve(g_host, g_port));
  d->ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& r) {
    r.set(http::field::cookie, cookie);
    r.set(http::field::origin, "http://" + g_host + ":" + g_port);
  }));
  d->ws.handshake(g_host + ":" + g_port, "/desk");
  d->ws.binary(true);
  // The whole screen comes first.
  for (;;) {
    d->buffer.clear();
    d->ws.read(d->buffer);
    const auto* p = static_cast<const uint8_t*>(d->buffer.cdata().data());
    if (!d->ws.got_text() && p[0] == 'F') {
      *whole_bytes = d->buffer.size();
      break;
    }
  }
  return d;
}

// Reads the next frame message; its size, and whether it is the whole screen.
size_t next_frame(Desk& d, bool* whole) {
  for (;;) {
    d.buffer.clear();
    d.ws.read(d.buffer);
    const auto* p = static_cast<const uint8_t*>(d.buffer.cdata().data());
    if (d.ws.got_text() || p[0] != 'F') continue;
    *whole = (p[5] | p[6] << 8) == 640 && (p[7] | p[8] << 8) == 480;
    return d.buffer.size();
  }
}

struct ProcessFigures {
  long rss_kib = 0;
  long ticks = 0;
};

ProcessFigures figures_of(int pid) {
  ProcessFigures f;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) f.rss_kib = std::stol(line.substr(6));
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  if (all.rfind(')') == std::string::npos) return f;  // the process has ended
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  f.ticks = utime + stime;
  return f;
}

std::vector<int> children_of(int pid) {
  std::vector<int> kids;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  int k;
  while (in >> k) kids.push_back(k);
  return kids;
}

// One message of a tour: a key ('K', code) or a text ('T', UTF-8) as the page sends them.
using TourStep = std::vector<uint8_t>;

// The keys and texts of a tour file: "keys" lines of key names and quoted
// characters, "type" lines of text; captions and comments left out.
bool read_tour(const std::string& path, std::vector<TourStep>* steps) {
  static const std::map<std::string, uint16_t> named = {
      {"Backspace", 8}, {"Tab", 9},    {"Enter", 13}, {"Esc", 27},   {"Space", 32}, {"F1", 187},    {"F2", 188},
      {"F3", 189},      {"F4", 190},   {"F5", 191},   {"F6", 192},   {"F7", 193},   {"F8", 194},    {"F9", 195},
      {"F10", 196},     {"Home", 199}, {"Up", 200},   {"PgUp", 201}, {"Left", 203}, {"Right", 205}, {"End", 207},
      {"Down", 208},    {"PgDn", 209}, {"Ins", 210},  {"Del", 211},
  };
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("type ", 0) == 0) {
      TourStep t{'T'};
      t.insert(t.end(), line.begin() + 5, line.end());
      steps->push_back(t);
    } else if (line.rfind("keys ", 0) == 0) {
      std::istringstream words(line.substr(5));
      std::string w;
      while (words >> w) {
        uint16_t code = 0;
        if (w.size() == 3 && w[0] == '\'' && w[2] == '\'') {
          code = static_cast<uint8_t>(w[1]);
        } else if (auto it = named.find(w); it != named.end()) {
          code = it->second;
        } else {
          std::fprintf(stderr, "tour: unknown key %s\n", w.c_str());
          return false;
        }
        steps->push_back({'K', static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)});
      }
    }
  }
  return !steps->empty();
}

// Plays the tour on one desk until told to stop, reading away its frames.
void play_tour(Desk& d, const std::vector<TourStep>& tour, int pace_ms, const std::atomic<bool>& stop,
               std::atomic<long>* steps_sent) {
  beast::error_code ec;
  while (!stop) {
    for (const TourStep& step : tour) {
      if (stop) break;
      d.ws.write(asio::buffer(step), ec);
      if (ec) return;
      ++*steps_sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(pace_ms));
      while (d.ws.next_layer().available(ec) > 0 && !ec) {
        d.buffer.clear();
        d.ws.read(d.buffer, ec);
        if (ec) return;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string user, password_file;
  std::string tour_file;
  int web_pid = 0, desks = 1, keys = 200, touring = 0, pace_ms = 100, seconds_at_least = 0;
  g_host = "127.0.0.1";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--port") g_port = argv[i + 1];
    if (a == "--user") user = argv[i + 1];
    if (a == "--password-file") password_file = argv[i + 1];
    if (a == "--web-pid") web_pid = std::atoi(argv[i + 1]);
    if (a == "--desks") desks = std::atoi(argv[i + 1]);
    if (a == "--keys") keys = std::atoi(argv[i + 1]);
    if (a == "--tour") tour_file = argv[i + 1];
    if (a == "--touring") touring = std::atoi(argv[i + 1]);
    if (a == "--pace") pace_ms = std::atoi(argv[i + 1]);
    if (a == "--seconds") seconds_at_least = std::atoi(argv[i + 1]);
  }
  std::string password;
  std::ifstream(password_file) >> password;
  if (g_port.empty() || user.empty() || password.empty()) {
    std::fprintf(stderr,
                 "usage: storedoc-web-bench --port P --user U --password-file F [--web-pid PID] "
                 "[--desks N] [--keys K] [--tour FILE --touring T [--pace MS]] [--seconds S]\n");
    return 2;
  }
  std::vector<TourStep> tour;
  if (touring > 0 && !read_tour(tour_file, &tour)) {
    std::fprintf(stderr, "no keys in the tour file '%s'\n", tour_file.c_str());
    return 2;
  }
  touring = std::max(0, std::min(touring, desks - 1));
  asio::io_context io;
  std::vector<std::unique_ptr<Desk>> open;
  size_t whole = 0;
  for (int i = 0; i < desks; ++i) {
    const std::string cookie = login(io, user, password);
    if (cookie.empty()) {
      std::fprintf(stderr, "login refused after %d desks\n", i);
      return 1;
    }
    open.push_back(open_desk(io, cookie, &whole));
  }
  std::printf("desks: %d\nwhole screen: %zu bytes\n", desks, whole);
  std::vector<int> pids = web_pid ? children_of(web_pid) : std::vector<int>{};
  std::atomic<bool> stop{false};
  std::atomic<long> tour_steps{0};
  std::vector<std::thread> tours;
  for (int i = 1; i <= touring; ++i) {
    tours.emplace_back(play_tour, std::ref(*open[i]), std::cref(tour), pace_ms, std::cref(stop), &tour_steps);
  }
  if (touring > 0) std::this_thread::sleep_for(std::chrono::seconds(2));  // the tours under way
  std::vector<ProcessFigures> before;
  for (int pid : pids) before.push_back(figures_of(pid));
  const auto started = Clock::now();
  tour_steps = 0;
  std::vector<double> ms;
  size_t move_bytes = 0;
  for (int k = 0; k < keys; ++k) {
    const uint8_t key[3] = {'K', static_cast<uint8_t>(k % 2 ? 203 : 205), 0};
    const auto sent = Clock::now();
    open[0]->ws.write(asio::buffer(key, sizeof key));
    bool whole_screen = false;
    size_t bytes = next_frame(*open[0], &whole_screen);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    // The rest of this key's frames went out with the first; asking for the whole
    // screen marks their end.
    const uint8_t again[1] = {'S'};
    open[0]->ws.write(asio::buffer(again, sizeof again));
    for (;;) {
      const size_t n = next_frame(*open[0], &whole_screen);
      if (whole_screen) break;
      bytes += n;
    }
    move_bytes += bytes;
  }
  std::sort(ms.begin(), ms.end());
  while (Clock::now() - started < std::chrono::seconds(seconds_at_least)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf("key to frame: median %.2f ms, 99th percentile %.2f ms over %d keys\n", ms[ms.size() / 2],
              ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], keys);
  std::printf("menu move: %.0f bytes of frames on average\n", static_cast<double>(move_bytes) / keys);
  if (!pids.empty()) {
    // The desks' programs were started in the order the desks were opened.
    long rss = 0, rss_touring = 0, ticks_busy = 0, ticks_touring = 0, ticks_rest = 0;
    const size_t n_touring = std::min(pids.size() - 1, static_cast<size_t>(touring));
    const size_t n_rest = pids.size() - 1 - n_touring;
    size_t ended = 0;
    for (size_t i = 0; i < pids.size(); ++i) {
      const ProcessFigures now = figures_of(pids[i]);
      if (now.rss_kib == 0) ++ended;
      rss += now.rss_kib;
      const long used = now.ticks - before[i].ticks;
      if (i == 0) {
        ticks_busy += used;
      } else if (i <= n_touring) {
        ticks_touring += used;
        rss_touring += now.rss_kib;
      } else {
        ticks_rest += used;
      }
    }
    if (ended) std::printf("ended during the run: %zu desks (their figures count as nothing)\n", ended);
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    auto share = [&](long ticks, size_t n) {
      return n ? 100.0 * ticks / tick / seconds / static_cast<double>(n) : 0.0;
    };
    std::printf("memory: %ld KiB resident per desk on average (%zu desks)\n", rss / static_cast<long>(pids.size()),
                pids.size());
    if (n_touring) {
      std::printf("touring: %zu desks, %ld KiB resident each on average, %ld keys and texts in %.1f s\n", n_touring,
                  rss_touring / static_cast<long>(n_touring), tour_steps.load(), seconds);
    }
    std::printf("CPU over %.1f s, of one core: the typing desk %.1f%%", seconds, share(ticks_busy, 1));
    if (n_touring) std::printf(", each touring desk %.2f%%", share(ticks_touring, n_touring));
    if (n_rest) std::printf(", each desk at its menus %.2f%%", share(ticks_rest, n_rest));
    std::printf("\n");
    const ProcessFigures web = figures_of(web_pid);
    std::printf("web server: %ld KiB resident\n", web.rss_kib);
  }
  stop = true;
  for (auto& t : tours) t.join();
  for (auto& d : open) {
    beast::error_code ec;
    d->ws.close(websocket::close_code::normal, ec);
  }
  return 0;
}
