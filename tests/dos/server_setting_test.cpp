// Which server URLs carry a password (and so may not come from a command line
// or from a settings file that others can read).
#include <gtest/gtest.h>

#include "platform/dos/server_setting.h"

namespace {

TEST(ServerSettingTest, UrlsWithAPasswordAreTold) {
  const struct {
    const char* url;
    bool password;
  } cases[] = {
      {"postgresql://desk@db.example:5432/stock", false},
      {"postgresql://db.example/stock", false},
      {"postgresql://desk:s3cret@db.example:5432/stock", true},
      {"postgresql://desk:@db.example/stock", true},
      {"postgres://desk@db.example/stock?password=s3cret", true},
      {"postgresql://desk@db.example/stock?sslmode=require&password=s3cret", true},
      {"postgresql://desk@db.example/stock?sslmode=require", false},
      {"postgresql://[::1]:5432/stock", false},
      {"postgresql://desk@[::1]:5432/stock", false},
  };
  for (const auto& c : cases) EXPECT_EQ(server_url_has_password(c.url), c.password) << c.url;
}

TEST(ServerSettingTest, ServerMessagesFitOnOneLine) {
  EXPECT_EQ(server_message_line("connection failed: refused\n\tIs the server running?\n"),
            "connection failed: refused Is the server running?");
  EXPECT_EQ(server_message_line(""), "");
}

}  // namespace
