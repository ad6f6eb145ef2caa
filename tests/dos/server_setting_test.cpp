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
      {"postgresql://desk:@db.example/stock", false},  // an empty password: libpq sends none
      {"postgres://desk@db.example/stock?password=s3cret", true},
      {"postgresql://desk@db.example/stock?sslmode=require&password=s3cret", true},
      {"postgresql://desk@db.example/stock?sslmode=require", false},
      {"postgresql://[::1]:5432/stock", false},
      {"postgresql://desk@[::1]:5432/stock", false},
      // Strings the library cannot read are judged by their look.
      {"postgresql://desk@db.example/stock?frobnicate=1&password=s3cret", true},
      {"postgresql://desk:s3cret@db.example/stock?frobnicate=1", true},
      {"postgresql://desk@db.example/stock?frobnicate=1", false},
      {"postgresql://desk@db.example/stock?passfile=/home/desk/.pgpass", false},
      // The key=value form of a connection string.
      {"host=db.example user=desk dbname=stock", false},
      {"host=db.example user=desk password=s3cret dbname=stock", true},
      {"host=db.example password = 's3 cret' dbname=stock", true},
      {"host=db.example passfile=/home/desk/.pgpass", false},
  };
  for (const auto& c : cases) EXPECT_EQ(server_url_has_password(c.url), c.password) << c.url;
}

TEST(ServerSettingTest, ServerMessagesFitOnOneLine) {
  EXPECT_EQ(server_message_line("connection failed: refused\n\tIs the server running?\n"),
            "connection failed: refused Is the server running?");
  EXPECT_EQ(server_message_line(""), "");
}

}  // namespace
