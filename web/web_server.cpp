/*
 * Serves a page over HTTP or TLS and gives each logged-in session a child process whose screen and
 * keys travel over a WebSocket. Server owns sessions and desks, HttpConnection answers requests
 * and hands an upgraded stream to a PageSocket, and Desk relays between that socket and its
 * program. One thread runs the io_context, and the state shared through handlers is touched there
 * without locks. Password checks and PDF making go to a pool thread, which works on copies and
 * posts its outcome back. A desk stays in the pid map until its process has been reaped.
 */
#include "web/web_server.h"

#include <signal.h>

#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "platform/host/desk_protocol.h"
#include "tools/print/printer_pdf.h"
#include "web/login_throttle.h"
#include "web/password_file.h"
#include "web/user_table.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

// Counted from the login and not renewed by use, so a busy session also ends after twelve hours.
constexpr auto kSessionLife = std::chrono::hours(12);
// Used twice: as the delay before SIGKILL in Desk::end, and as the base of the deadline when the
// whole server stops.
constexpr auto kEndGrace = std::chrono::seconds(10);  // a desk told to end gets this long
// 64u << 20 is 67,108,864 bytes. The count includes the message being written, since its bytes are
// taken off only once the write completes.
constexpr size_t kMaxPageQueue = 64u << 20;           // a page this far behind is dropped
constexpr size_t kMaxRequestBody = 8192;
constexpr size_t kMaxPageMessage = 4096;

void log_line(const std::string& text) { std::fprintf(stderr, "storedoc-web: %s\n", text.c_str()); }

// Makes the session id that serves both as the cookie value and as the key of the session map. The
// 32 random bytes become 64 hex digits, high half first: the byte 0xaf gives "af".
std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

std::string json_escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Decodes application/x-www-form-urlencoded fields.
std::map<std::string, std::string> form_fields(const std::string& body) {
  std::map<std::string, std::string> fields;
  // Turns "a%2Bb+c" into "a+b c". A percent sign without two hex digits after it is kept as it
  // stands, and that check also keeps std::stoi from throwing.
  auto decode = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::stringstream in(body);
  std::string pair;
  while (std::getline(in, pair, '&')) {
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    // Splitting comes before decoding, so an encoded & or = inside a value (%26, %3D) stays part
    // of that value. When a field is repeated, the last one wins.
    fields[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
  }
  return fields;
}

// Walks the parts between semicolons and returns the first with this name, or an empty string when
// there is none. Callers can't tell a missing cookie from an empty one.
std::string cookie_value(const http::request<http::string_body>& req, const std::string& name) {
  const auto it = req.find(http::field::cookie);
  if (it == req.end()) return "";
  std::string cookies(it->value());
  std::stringstream in(cookies);
  std::string part;
  while (std::getline(in, part, ';')) {
    while (!part.empty() && part[0] == ' ') part.erase(0, 1);
    // The equals sign is part of the comparison, so looking for "desk" compares five characters
    // and doesn't take "desk2=x" for a match.
    if (part.compare(0, name.size() + 1, name + "=") == 0) return part.substr(name.size() + 1);
  }
  return "";
}

class Server;

// What a desk needs of its page's WebSocket, plain or under TLS.
class PageLink {
 public:
  virtual ~PageLink() = default;
  virtual void send(std::string bytes, bool binary) = 0;
  virtual void close(const std::string& why) = 0;
};

// One running program and what the page of its session needs of it.
class Desk : public std::enable_shared_from_this<Desk> {
 public:
  Desk(Server& server, DeskProcess process);
  // Separate from the constructor because the timers and reads need shared_from_this, which works
  // only once a shared_ptr owns the desk.
  void start();
  void attach(const std::shared_ptr<PageLink>& page);
  void detach(const PageLink* page);
  // From the page: a key, typed text or the wish for the whole screen.
  void from_page(uint8_t type, const uint8_t* payload, size_t size);
  // Ends the desk: the program sees its socket close and ends at its next key read.
  void end(const std::string& why);
  void exited(int status);
  // Not the opposite of ended(): between end() and the reaping of the process a desk is both ended
  // and running. It then takes no more input but still counts toward the limit.
  bool running() const { return !exited_; }
  bool ended() const { return ending_; }
  pid_t pid() const { return process_.pid; }
  // The files this desk may download: results and printouts, by their bare names.
  std::map<std::string, std::filesystem::path> downloads() const;
  const std::string& folder() const { return process_.folder; }

 private:
  void read_header();
  void read_payload(uint8_t type, uint32_t size);
  void to_program(uint8_t type, const uint8_t* payload, size_t size);
  void write_next();
  void printout(std::shared_ptr<std::string> bytes);
  void touch();
  void notify(const std::string& json);

  Server& server_;
  DeskProcess process_;
  local::socket socket_;
  asio::steady_timer grace_;
  asio::steady_timer idle_;
  asio::steady_timer kill_;
  // Weak because the PageSocket holds its desk strongly; two strong pointers would keep each other
  // alive for good.
  std::weak_ptr<PageLink> page_;
  std::array<uint8_t, kDeskHeaderSize> header_{};
  std::vector<uint8_t> payload_;
  // The front message is the one being written. A deque keeps its elements in place when others
  // are pushed at the back, so the buffer handed to async_write stays valid.
  std::deque<std::string> writes_;
  bool ending_ = false;
  bool exited_ = false;
  int printouts_ = 0;
  // The tone the program last sent, for a page that comes back.
  std::string last_screen_note_;
};

struct Session {
  std::string user;
  DeskRight right = DeskRight::kQuery;
  // Null until the first /desk request. It may also point to a desk that has ended, which desk_for
  // then replaces.
  std::shared_ptr<Desk> desk;
  std::chrono::steady_clock::time_point created;
};

class Server {
 public:
  // The pool has one thread, so password checks and PDFs are handled one at a time, in the order
  // they were posted.
  Server(const WebSettings& settings, asio::io_context& io)
      : settings_(settings), io_(io), pool_(1), acceptor_(io), signals_(io, SIGINT, SIGTERM), children_(io, SIGCHLD) {}
  int run();

  const WebSettings& settings() const { return settings_; }
  // Under TLS, here or at a proxy: cookies are Secure and the page's origin https.
  bool secure() const { return settings_.behind_proxy || tls_ != nullptr; }
  // Loads the certificate and key when TLS is asked for; false with a message.
  bool load_tls();
  asio::io_context& io() { return io_; }
  asio::thread_pool& pool() { return pool_; }
  // Finds the live session for the request's cookie, or null. An expired one is ended and erased
  // on the way. The pointer leads into sessions_, so use it within the current handler and don't
  // keep it across an asynchronous step, where a logout or a login's sweep may erase the session.
  Session* session_of(const http::request<http::string_body>& req) {
    const std::string sid = cookie_value(req, "desk");
    auto it = sessions_.find(sid);
    if (sid.empty() || it == sessions_.end()) return nullptr;
    if (std::chrono::steady_clock::now() - it->second.created > kSessionLife) {
      if (it->second.desk) it->second.desk->end("session over");
      sessions_.erase(it);
      return nullptr;
    }
    return &it->second;
  }
  // A login: answers through done(ok, cookie or message) after the hash check
  // (in the pool) and the delay for earlier failures.
  void login(const std::string& user, const std::string& password, const std::string& address,
             std::function<void(bool, std::string)> done);
  void logout(const http::request<http::string_body>& req);
  // The session's desk, started when it has none; null with the reason when at the limit.
  std::shared_ptr<Desk> desk_for(Session* session, std::string* why);
  int desks_running() const;
  void desk_gone(Desk* desk);

 private:
  void accept();
  void reap();
  // At the stop: runs until every desk's program ended, or the time is up.
  void wait_for_desks();

  const WebSettings& settings_;
  asio::io_context& io_;
  asio::thread_pool pool_;
  tcp::acceptor acceptor_;
  asio::signal_set signals_;
  asio::signal_set children_;
  std::map<std::string, Session> sessions_;
  // Keeps a desk alive after its session is gone, so that reap can still find it by pid, tell it
  // of the exit and remove its folder.
  std::map<pid_t, std::shared_ptr<Desk>> desks_;
  // Stays null when no certificate is configured; accept and run choose between plain and TLS by
  // this pointer.
  std::unique_ptr<asio::ssl::context> tls_;
  asio::steady_timer stop_poll_{io_};
  std::chrono::steady_clock::time_point stop_by_;
  LoginThrottle throttle_;
};

// The WebSocket of one page.
template <class Stream>
class PageSocket : public PageLink, public std::enable_shared_from_this<PageSocket<Stream>> {
 public:
  PageSocket(Stream stream, std::shared_ptr<Desk> desk) : ws_(std::move(stream)), desk_(std::move(desk)) {}
  void start(http::request<http::string_body> req) {
    // Beast's suggested server settings include an idle timeout, so a connection that died
    // silently ends in a read error, which leads to detach and the desk's grace time.
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.binary(true);
    // A page sends keys and short texts only.
    ws_.read_message_max(kMaxPageMessage);
    auto self = this->shared_from_this();
    ws_.async_accept(req, [self](beast::error_code ec) {
      if (ec) return;
      // Set before attach, so that what the desk sends from then on can be written at once; the
      // write_next call at the end picks up whatever was queued earlier.
      self->open_ = true;
      self->desk_->attach(self);
      self->read();
      self->write_next();
    });
  }
  void send(std::string bytes, bool binary) override {
    if (closing_) return;
    queued_ += bytes.size();
    if (queued_ > kMaxPageQueue) {
      close("too far behind");
      return;
    }
    out_.push_back({std::move(bytes), binary});
    // A size of one means the queue was empty and no write is under way. Otherwise the completion
    // handler of the current write carries on with the new message.
    if (out_.size() == 1 && open_) write_next();
  }
  void close(const std::string& why) override {
    if (closing_) return;
    closing_ = true;
    out_.clear();
    auto self = this->shared_from_this();
    ws_.async_close(websocket::close_reason(websocket::close_code::normal, why), [self](beast::error_code) {});
  }

 private:
  struct Out {
    std::string bytes;
    bool binary;
  };
  // Keeps one read pending for the life of the page; the captured pointer is what holds the socket
  // object. On an error the desk is told and no new read starts, so the object can go.
  void read() {
    auto self = this->shared_from_this();
    ws_.async_read(in_, [self](beast::error_code ec, size_t) {
      if (ec) {
        self->desk_->detach(self.get());
        return;
      }
      const auto data = self->in_.cdata();
      const auto* p = static_cast<const uint8_t*>(data.data());
      const size_t n = data.size();
      // Text and binary frames have different uses: the text "end" closes the desk, while a binary
      // frame carries a type byte followed by the payload.
      if (self->ws_.got_text()) {
        if (std::string(reinterpret_cast<const char*>(p), n) == "end") self->desk_->end("closed by the page");
      } else if (n >= 1) {
        self->desk_->from_page(p[0], p + 1, n - 1);
      }
      // Beast appends to the buffer, so without this the next message would arrive behind the old
      // one and be read with the wrong type byte.
      self->in_.consume(n);
      self->read();
    });
  }
  void write_next() {
    if (out_.empty() || writing_ || closing_) return;
    writing_ = true;
    // The text or binary mode belongs to the stream, not to the message, so it is set again before
    // each write: notices are text, screen data is binary.
    ws_.binary(out_.front().binary);
    auto self = this->shared_from_this();
    ws_.async_write(asio::buffer(out_.front().bytes), [self](beast::error_code ec, size_t) {
      self->writing_ = false;
      if (ec || self->out_.empty()) return;
      self->queued_ -= self->out_.front().bytes.size();
      self->out_.pop_front();
      self->write_next();
    });
  }

  websocket::stream<Stream> ws_;
  std::shared_ptr<Desk> desk_;
  beast::flat_buffer in_;
  std::deque<Out> out_;
  size_t queued_ = 0;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
};

Desk::Desk(Server& server, DeskProcess process)
    : server_(server),
      process_(std::move(process)),
      socket_(server.io()),
      grace_(server.io()),
      idle_(server.io()),
      kill_(server.io()) {
  // The socket takes over the descriptor, so closing the socket in end() or exited() closes the
  // server's side of the connection to the program.
  socket_.assign(local(), process_.fd);
}

void Desk::start() {
  touch();
  read_header();
}

void Desk::touch() {
  // Setting a new expiry cancels the pending wait, whose handler then gets an error and does
  // nothing. Only the wait from the last touch can end the desk, with the default 1800 seconds
  // half an hour after the last input.
  idle_.expires_after(std::chrono::seconds(server_.settings().idle_seconds));
  // The timer holds the desk weakly, so a waiting idle timer alone doesn't keep a finished desk in
  // memory.
  std::weak_ptr<Desk> weak = shared_from_this();
  idle_.async_wait([weak](beast::error_code ec) {
    if (auto self = weak.lock(); self && !ec) self->end("idle");
  });
}

void Desk::notify(const std::string& json) {
  if (auto page = page_.lock()) page->send(json, false);
}

// Makes this the desk's only page; the newest one wins. With two tabs open, the first is closed
// with "opened elsewhere". Its later detach is ignored, because page_ already points to the
// second.
void Desk::attach(const std::shared_ptr<PageLink>& page) {
  if (auto old = page_.lock(); old && old != page) old->close("opened elsewhere");
  page_ = page;
  grace_.cancel();
  // The page has no screen yet: the whole of it.
  to_program(kDeskWholeScreen, nullptr, 0);
  // The desk can end between the upgrade request and the finished WebSocket handshake; such a late
  // page is closed at once.
  if (ending_) page->close("ended");
}

// Called when a page's read fails. If it is still the current page, the program runs on for
// grace_seconds, so a reload or a short network failure finds the same desk again.
void Desk::detach(const PageLink* page) {
  if (page_.lock().get() != page) return;
  page_.reset();
  if (ending_) return;
  grace_.expires_after(std::chrono::seconds(server_.settings().grace_seconds));
  std::weak_ptr<Desk> weak = shared_from_this();
  grace_.async_wait([weak](beast::error_code ec) {
    // Cancelling can come too late, when the handler is already queued without an error. The check
    // for an expired page keeps such a handler from ending a desk whose page has come back.
    if (auto self = weak.lock(); self && !ec && self->page_.expired()) self->end("not back in time");
  });
}

// Filters by type and size: a key must have exactly 2 bytes, a text 1 to 1024; anything else is
// dropped silently. A request for the whole screen loses its payload and doesn't call touch, so a
// page that only redraws can't keep an unused desk alive.
void Desk::from_page(uint8_t type, const uint8_t* payload, size_t size) {
  if (ending_) return;
  // Only what a keyboard and a screen may say reaches the program.
  if (type == kDeskKey && size == 2) {
    touch();
    to_program(type, payload, size);
  } else if (type == kDeskText && size > 0 && size <= 1024) {
    touch();
    to_program(type, payload, size);
  } else if (type == kDeskWholeScreen) {
    to_program(type, nullptr, 0);
  }
}

void Desk::to_program(uint8_t type, const uint8_t* payload, size_t size) {
  if (ending_ || exited_) return;
  // The message is one type byte, the payload size written from byte 1, then the payload after the
  // header. read_header takes messages from the program apart in the same way.
  std::string message(kDeskHeaderSize + size, '\0');
  message[0] = static_cast<char>(type);
  desk_put32(reinterpret_cast<uint8_t*>(message.data()) + 1, static_cast<uint32_t>(size));
  if (size) std::memcpy(message.data() + kDeskHeaderSize, payload, size);
  writes_.push_back(std::move(message));
  if (writes_.size() == 1) write_next();
}

void Desk::write_next() {
  if (writes_.empty()) return;
  auto self = shared_from_this();
  asio::async_write(socket_, asio::buffer(writes_.front()), [self](beast::error_code ec, size_t) {
    if (ec) return;
    self->writes_.pop_front();
    self->write_next();
  });
}

// Starts the reading loop: header, payload, then the next header. Only one read is under way at a
// time, which is why header_ and payload_ can be reused for each message.
void Desk::read_header() {
  auto self = shared_from_this();
  asio::async_read(socket_, asio::buffer(header_), [self](beast::error_code ec, size_t) {
    if (ec) return;  // the program ended; the child handler finishes the desk
    const uint32_t size = desk_get32(self->header_.data() + 1);
    // Checked before the payload buffer is sized, since a 32-bit size could otherwise ask for up
    // to 4 GiB. After a bad size the message boundaries are lost, so the desk ends instead of
    // reading on.
    if (size > kDeskMaxPayload) {
      self->end("bad message from the program");
      return;
    }
    self->read_payload(self->header_[0], size);
  });
}

void Desk::read_payload(uint8_t type, uint32_t size) {
  payload_.resize(size);
  auto self = shared_from_this();
  asio::async_read(socket_, asio::buffer(payload_), [self, type](beast::error_code ec, size_t) {
    if (ec) return;
    if (type == kDeskPrintout) {
      // Copied into a string of its own, because the pool works on it while payload_ is already
      // being filled by the next message.
      self->printout(std::make_shared<std::string>(self->payload_.begin(), self->payload_.end()));
    } else if (type == kDeskFrame || type == kDeskCursor || type == kDeskTone || type == kDeskHint) {
      // The page gets the type byte and the payload without the size, as a WebSocket frame knows
      // its own length. With no page attached the message is dropped; attach later asks for the
      // whole screen.
      std::string message(1 + self->payload_.size(), '\0');
      message[0] = static_cast<char>(type);
      if (!self->payload_.empty()) std::memcpy(message.data() + 1, self->payload_.data(), self->payload_.size());
      if (auto page = self->page_.lock()) page->send(std::move(message), true);
    }
    self->read_header();
  });
}

// Numbers the printout, starting with printout-0000.pdf, and has the pool make the PDF. The job
// takes copies of what it needs and only a weak pointer, so the desk may go while it runs. The
// page hears of the file only after the rename has succeeded.
void Desk::printout(std::shared_ptr<std::string> bytes) {
  char name[32];
  std::snprintf(name, sizeof name, "printout-%04d.pdf", printouts_++);
  const std::string path = process_.folder + "/" + name;
  const std::string file = name;
  std::weak_ptr<Desk> weak = shared_from_this();
  asio::io_context& io = server_.io();
  const Paper paper = server_.settings().paper;
  asio::post(server_.pool(), [bytes, path, file, weak, &io, paper]() {
    std::string error;
    // Written under another name first, so the list never offers half a PDF.
    const std::string part = path + ".part";
    // The rename stays within one folder, so the finished file appears under its name in one step.
    // Until then its extension is ".part", which downloads() doesn't list.
    const bool ok = spool_to_pdf(*bytes, part.c_str(), paper, &error) && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(part.c_str());
    // Back to the io thread, because the desk and its page are used only there.
    asio::post(io, [ok, error, file, weak]() {
      auto self = weak.lock();
      if (!self) return;
      if (ok) {
        self->notify("{\"download\":\"" + json_escape(file) + "\"}");
      } else {
        log_line("a printout's PDF could not be made: " + error);
      }
    });
  });
}

// Reads the folders anew at each call, so new files show up without any bookkeeping. If a name
// occurs in both folders, the one in results wins, as it is read second. A folder that can't be
// opened adds nothing, and the extension must be in lower case.
std::map<std::string, std::filesystem::path> Desk::downloads() const {
  std::map<std::string, std::filesystem::path> files;
  std::error_code ec;
  for (const std::string& dir : {process_.folder, process_.folder + "/results"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (ext == ".pdf" || ext == ".csv" || ext == ".png") files[name] = entry.path();
    }
  }
  return files;
}

// Ends the desk once; later calls return at the top, so the first reason is the one that counts.
// The process is still alive when this returns. It is reaped later, and only then does the desk
// leave the server's map.
void Desk::end(const std::string& why) {
  if (ending_) return;
  ending_ = true;
  grace_.cancel();
  idle_.cancel();
  notify("{\"ended\":\"" + json_escape(why) + "\"}");
  if (auto page = page_.lock()) page->close(why);
  beast::error_code ignored;
  socket_.close(ignored);
  // A program busy past the grace is stopped; every table change is durable.
  kill_.expires_after(kEndGrace);
  // A strong pointer, unlike in the idle and grace timers: the desk must last until it is settled
  // whether its program needs killing.
  auto self = shared_from_this();
  kill_.async_wait([self](beast::error_code ec) {
    // Once a child is reaped, the system may give its pid to another process. Checking exited_
    // keeps the signal from reaching a stranger.
    if (!ec && !self->exited_) kill(self->process_.pid, SIGKILL);
  });
}

// Called by reap after the process is gone. If end() came first, only the kill timer is left to
// cancel; otherwise the program quit by itself, and the page is told and closed here.
void Desk::exited(int status) {
  exited_ = true;
  kill_.cancel();
  if (!ending_) {
    ending_ = true;
    grace_.cancel();
    idle_.cancel();
    notify("{\"ended\":\"the program ended\"}");
    if (auto page = page_.lock()) page->close("the program ended");
    beast::error_code ignored;
    socket_.close(ignored);
  }
  (void)status;
}

// One HTTP connection; a WebSocket upgrade leaves it for a PageSocket.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  HttpConnection(Server& server, Stream stream) : server_(server), stream_(std::move(stream)) {}
  void start() { read(); }

 private:
  void read() {
    // A parser serves a single message, so each request on a kept-alive connection gets a new one.
    // buffer_ stays, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(30));
    auto self = this->shared_from_this();
    http::async_read(stream_, buffer_, *parser_, [self](beast::error_code ec, size_t) {
      if (ec) return;
      self->handle(self->parser_->release());
    });
  }

  void reply(http::status status, const std::string& type, std::string body,
             const std::vector<std::pair<http::field, std::string>>& extra = {}) {
    // Shared because async_write only refers to the response; the handler's copy of the pointer
    // keeps it alive until the last byte is out.
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::server, "storedoc-web");
    res->set(http::field::content_type, type);
    res->set(http::field::cache_control, "no-store");
    res->set("X-Content-Type-Options", "nosniff");
    res->set("X-Frame-Options", "DENY");
    res->set("Content-Security-Policy",
             "default-src 'self'; connect-src 'self'; img-src 'self' blob: data:; frame-ancestors 'none'");
    for (const auto& [field, value] : extra) res->set(field, value);
    res->body() = std::move(body);
    res->keep_alive(keep_alive_);
    res->prepare_payload();
    auto self = this->shared_from_this();
    http::async_write(stream_, *res, [self, res](beast::error_code ec, size_t) {
      if (ec) return;
      // The next request is read only after this answer has been written, so answers on one
      // connection keep their order.
      if (res->keep_alive()) {
        self->read();
      } else {
        beast::error_code ignored;
        beast::get_lowest_layer(self->stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
      }
    });
  }

  void reply_text(http::status status, const std::string& text) { reply(status, "text/plain; charset=utf-8", text); }

  std::string page_file(const std::string& name) {
    std::ifstream in(server_.settings().page_folder + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The page's own origin, as a browser names it: same scheme and host.
  bool same_origin(const http::request<http::string_body>& req) {
    const auto origin = req.find(http::field::origin);
    const auto host = req.find(http::field::host);
    if (origin == req.end() || host == req.end()) return false;
    const std::string scheme = server_.secure() ? "https://" : "http://";
    return std::string(origin->value()) == scheme + std::string(host->value());
  }

  void handle(http::request<http::string_body> req) {
    keep_alive_ = req.keep_alive();
    const std::string target(req.target());
    // Drops the query: "/files?x=1" is handled as "/files". Without a question mark, find gives
    // npos and the whole target is kept.
    const std::string path = target.substr(0, target.find('?'));
    std::string address;
    beast::error_code ec;
    const auto remote = beast::get_lowest_layer(stream_).socket().remote_endpoint(ec);
    if (!ec) address = remote.address().to_string();

    if (req.method() == http::verb::get && (path == "/" || path == "/index.html")) {
      reply(http::status::ok, "text/html; charset=utf-8", page_file("index.html"));
    } else if (req.method() == http::verb::get && path == "/desk.css") {
      reply(http::status::ok, "text/css; charset=utf-8", page_file("desk.css"));
    } else if (req.method() == http::verb::get && path == "/desk.js") {
      reply(http::status::ok, "text/javascript; charset=utf-8", page_file("desk.js"));
    } else if (req.method() == http::verb::post && path == "/login") {
      if (!same_origin(req)) return reply_text(http::status::forbidden, "wrong origin");
      auto fields = form_fields(req.body());
      // The answer comes after the hash check and any delay; this pointer keeps the connection
      // alive until then.
      auto self = this->shared_from_this();
      const bool secure = server_.secure();
      server_.login(fields["user"], fields["password"], address, [self, secure](bool ok, std::string value) {
        if (!ok) return self->reply_text(http::status::unauthorized, value);
        std::string cookie = "desk=" + value + "; Path=/; HttpOnly; SameSite=Strict";
        if (secure) cookie += "; Secure";
        self->reply(http::status::ok, "application/json", "{\"ok\":true}", {{http::field::set_cookie, cookie}});
      });
    } else if (req.method() == http::verb::post && path == "/logout") {
      if (!same_origin(req)) return reply_text(http::status::forbidden, "wrong origin");
      server_.logout(req);
      reply(http::status::ok, "application/json", "{\"ok\":true}",
            {{http::field::set_cookie, "desk=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0"}});
    } else if (path == "/desk" && websocket::is_upgrade(req)) {
      // Session and origin are checked before desk_for, because that call may start a process.
      Session* session = server_.session_of(req);
      if (!session) return reply_text(http::status::unauthorized, "log in first");
      if (!same_origin(req)) return reply_text(http::status::forbidden, "wrong origin");
      std::string why;
      std::shared_ptr<Desk> desk = server_.desk_for(session, &why);
      if (!desk) return reply_text(http::status::service_unavailable, why);
      // The WebSocket stream has its own timeouts; the 30 seconds set for reading a request would
      // otherwise cut off the page.
      beast::get_lowest_layer(stream_).expires_never();
      // Moves the stream out of this connection, which must not read or reply afterwards. Nothing
      // holds the object any longer once the handler returns.
      std::make_shared<PageSocket<Stream>>(std::move(stream_), desk)->start(std::move(req));
    } else if (req.method() == http::verb::get && path == "/files") {
      Session* session = server_.session_of(req);
      if (!session || !session->desk) return reply_text(http::status::unauthorized, "no desk");
      std::string json = "[";
      for (const auto& [name, file] : session->desk->downloads()) {
        if (json.size() > 1) json += ",";
        json += "\"" + json_escape(name) + "\"";
      }
      reply(http::status::ok, "application/json", json + "]");
    } else if (req.method() == http::verb::get && path.compare(0, 7, "/files/") == 0) {
      Session* session = server_.session_of(req);
      if (!session || !session->desk) return reply_text(http::status::unauthorized, "no desk");
      // The name is looked up among the desk's own files, never used as a path.
      const auto files = session->desk->downloads();
      const auto it = files.find(path.substr(7));
      if (it == files.end()) return reply_text(http::status::not_found, "no such file");
      std::ifstream in(it->second, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      const std::string ext = it->second.extension().string();
      // downloads() lets only three extensions through, so whatever is neither PDF nor PNG is a
      // CSV file.
      const std::string type = ext == ".pdf"   ? "application/pdf"
                               : ext == ".png" ? "image/png"
                                               : "text/csv; charset=utf-8";
      reply(http::status::ok, type, s.str(),
            {{http::field::content_disposition, "attachment; filename=\"" + it->first + "\""}});
    } else {
      reply_text(http::status::not_found, "not here");
    }
  }

  Server& server_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keep_alive_ = false;
};

// Goes through three stages: the delay is read on the io thread, the password and rights are
// checked in the pool, and the result is posted back and held until the delay is over. The delay
// applies to right and wrong passwords alike, and done is always called on the io thread.
void Server::login(const std::string& user, const std::string& password, const std::string& address,
                   std::function<void(bool, std::string)> done) {
  const auto now = std::chrono::steady_clock::now();
  const auto wait = throttle_.delay(user, address, now);
  const WebSettings& s = settings_;
  asio::io_context& io = io_;
  // The check runs in the pool: hashing takes a good part of a second.
  asio::post(pool_, [this, user, password, address, wait, done, &s, &io]() {
    std::map<std::string, DeskRight> users;
    std::string error;
    PasswordFile passwords;
    bool ok = passwords.load(s.desk.installation + "/" + kPasswordFileName, &error) && passwords.verify(user, password);
    DeskRight right = DeskRight::kQuery;
    if (ok) {
      // A correct password isn't enough: the user must also appear in the rights table, which
      // decides the right the desk is started with.
      ok = read_user_rights(s.desk.installation, s.desk.server, &users, &error) && users.count(user) != 0;
      if (ok) right = users[user];
    }
    asio::post(io, [this, user, address, wait, done, ok, right]() {
      auto finish = [this, user, address, done, ok, right]() {
        if (!ok) {
          throttle_.failed(user, address, std::chrono::steady_clock::now());
          log_line("a failed login");
          // An unknown user, a wrong password and a missing right all get this same message.
          return done(false, u8"用户名或口令错误");
        }
        throttle_.succeeded(user);
        // Sessions past their life go as new ones come.
        const auto now = std::chrono::steady_clock::now();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
          if (now - it->second.created > kSessionLife) {
            if (it->second.desk) it->second.desk->end("session over");
            it = sessions_.erase(it);
          } else {
            ++it;
          }
        }
        const std::string sid = random_token();
        sessions_[sid] = Session{user, right, nullptr, std::chrono::steady_clock::now()};
        done(true, sid);
      };
      // The handler holds the timer as well; without that the timer would be destroyed at the end
      // of this block, and the wait would be cut short.
      auto timer = std::make_shared<asio::steady_timer>(io_, wait);
      timer->async_wait([timer, finish](beast::error_code) { finish(); });
    });
  });
}

// Without a matching session nothing happens. Otherwise the desk is ended first and the session
// erased, while desks_ holds the desk until its process exits.
void Server::logout(const http::request<http::string_body>& req) {
  const std::string sid = cookie_value(req, "desk");
  auto it = sessions_.find(sid);
  if (it == sessions_.end()) return;
  if (it->second.desk) it->second.desk->end("logged out");
  sessions_.erase(it);
}

// Counts processes rather than sessions, so a desk that was told to end keeps its place under
// max_desks until it has exited.
int Server::desks_running() const {
  int n = 0;
  for (const auto& [pid, desk] : desks_) n += desk->running() ? 1 : 0;
  return n;
}

// Returns the session's desk as long as it hasn't ended, so a reloaded page meets the same
// program. Otherwise it starts a new one within the limit. On failure the session stays usable and
// the page can try again.
std::shared_ptr<Desk> Server::desk_for(Session* session, std::string* why) {
  if (session->desk && !session->desk->ended()) return session->desk;
  if (desks_running() >= settings_.max_desks) {
    *why = u8"同时使用的桌面已满，请稍后再试";
    return nullptr;
  }
  DeskProcess process;
  std::string error;
  if (!start_desk_process(settings_.desk, desk_right_option(session->right), &process, &error)) {
    log_line(error);
    *why = "the desk could not start";
    return nullptr;
  }
  auto desk = std::make_shared<Desk>(*this, process);
  // Entered under its pid before control returns to the event loop, so reap can't run for this
  // child before it is known.
  desks_[process.pid] = desk;
  desk->start();
  session->desk = desk;
  return desk;
}

void Server::reap() {
  children_.async_wait([this](beast::error_code ec, int) {
    if (ec) return;
    int status = 0;
    pid_t pid;
    // Several children ending close together may raise just one SIGCHLD, so this collects until
    // none is left. WNOHANG makes waitpid return 0 while others still run, instead of blocking the
    // server.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
      auto it = desks_.find(pid);
      if (it == desks_.end()) continue;
      it->second->exited(status);
      // Only now is the program done with its folder. Results and printouts go with it, so they
      // can be downloaded only while the desk exists.
      remove_desk_folder(it->second->folder());
      desks_.erase(it);
    }
    reap();
  });
}

// Looks every 100 milliseconds whether reap has emptied desks_. The io_context must be stopped
// explicitly, since the child-signal wait and open connections would keep run() from returning.
void Server::wait_for_desks() {
  if (desks_.empty() || std::chrono::steady_clock::now() > stop_by_) {
    io_.stop();
    return;
  }
  stop_poll_.expires_after(std::chrono::milliseconds(100));
  stop_poll_.async_wait([this](beast::error_code) { wait_for_desks(); });
}

bool Server::load_tls() {
  // Without a certificate this is a success that leaves tls_ null, and the server speaks plain
  // HTTP.
  if (settings_.tls_certificate.empty()) return true;
  tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  // With these versions switched off, TLS 1.2 is the oldest a client can use.
  tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                    asio::ssl::context::single_dh_use);
  beast::error_code ec;
  tls_->use_certificate_chain_file(settings_.tls_certificate, ec);
  if (!ec) tls_->use_private_key_file(settings_.tls_key, asio::ssl::context::pem, ec);
  if (ec) {
    log_line("cannot load the TLS certificate or key: " + ec.message());
    return false;
  }
  return true;
}

void Server::accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!ec && !tls_) {
      std::make_shared<HttpConnection<beast::tcp_stream>>(*this, beast::tcp_stream(std::move(socket)))->start();
    } else if (!ec) {
      using Tls = beast::ssl_stream<beast::tcp_stream>;
      auto stream = std::make_shared<Tls>(beast::tcp_stream(std::move(socket)), *tls_);
      // Limits the handshake, so a client that connects and then stays silent is dropped after 30
      // seconds.
      beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(30));
      stream->async_handshake(asio::ssl::stream_base::server, [this, stream](beast::error_code ec) {
        if (!ec) std::make_shared<HttpConnection<Tls>>(*this, std::move(*stream))->start();
      });
    }
    accept();
  });
}

// Returns 2 for an unusable address or certificate, 1 when listening fails and 0 after a normal
// stop. Each step of opening the port runs only if the one before succeeded, so ec holds the first
// error.
int Server::run() {
  if (!load_tls()) return 2;
  beast::error_code ec;
  const auto address = asio::ip::make_address(settings_.listen_address, ec);
  if (ec) {
    log_line("not an address: " + settings_.listen_address);
    return 2;
  }
  const tcp::endpoint endpoint(address, settings_.listen_port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    log_line("cannot listen on " + settings_.listen_address + ":" + std::to_string(settings_.listen_port) + ": " +
             ec.message());
    return 1;
  }
  std::fprintf(stderr, "storedoc-web: listening on %s://%s:%u/\n", tls_ ? "https" : "http",
               settings_.listen_address.c_str(), acceptor_.local_endpoint().port());
  accept();
  reap();
  signals_.async_wait([this](beast::error_code, int) {
    acceptor_.close();
    for (auto& [pid, desk] : desks_) desk->end("the web server stops");
    // Give the programs their moment, then stop whatever is left.
    stop_by_ = std::chrono::steady_clock::now() + kEndGrace + std::chrono::seconds(1);
    wait_for_desks();
  });
  io_.run();
  // Waits for the pool first, so no PDF is still being written when the folders below are removed.
  pool_.join();
  // Whatever is still in the map was not reaped in time. The event loop has stopped, so these
  // programs are killed, waited for and cleaned up here directly.
  for (auto& [pid, desk] : desks_) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    remove_desk_folder(desk->folder());
  }
  return 0;
}

}  // namespace

int run_web_server(const WebSettings& settings) {
  // Must come before random_token uses the library. A result of 1 means it was already
  // initialised, so only a negative value is a failure.
  if (sodium_init() < 0) {
    log_line("libsodium did not start");
    return 1;
  }
  asio::io_context io;
  // Declared after io, so it is destroyed first; its sockets, timers and signal sets need the
  // io_context to outlive them.
  Server server(settings, io);
  return server.run();
}
