// Which table server an installation uses: the settings' "server=" line
// (postgresql://USER@HOST:PORT/DBNAME), which a host option may override; no
// server means every table is a file of its own. The URL is a secret when it
// carries a password: it is then only taken from a settings file that no one
// but its owner can read, never from a command line (other users see those),
// and it is never shown or logged.
#pragma once
#include <string>

// Whether the connection string carries a password: a URL (user:password@ or a
// password= option) or the key=value form (password=...), read by libpq.
bool server_url_has_password(const std::string& url);

// The server for this run. option: the host option's URL ("" when not given);
// it must not carry a password. Else the loaded settings' "server=" line;
// its file (settings_path()) must be mode 0600 or stricter when that URL
// carries a password. False with the reason in *why (without the URL).
bool choose_server(const std::string& option, std::string* url, std::string* why);

// A message of the server's client library on one line: line ends and tabs
// become single blanks, none at either end.
std::string server_message_line(const std::string& message);
