// The web desk's passwords: one line per user, "NAME<TAB>HASH", in the file
// WEBPASS of the installation (mode 0600). Only Argon2id hashes are kept.
#pragma once
#include <map>
#include <string>

constexpr const char* kPasswordFileName = "WEBPASS";

class PasswordFile {
 public:
  // Reads the file; a missing file is an empty one. False when it cannot be read.
  bool load(const std::string& path, std::string* error);
  // Writes it whole through a temporary file, so a crash leaves the old one.
  bool save(const std::string& path, std::string* error) const;
  // Sets the user's password (hashed here).
  bool set(const std::string& user, const std::string& password, std::string* error);
  // Whether the user has a password and this is it.
  bool verify(const std::string& user, const std::string& password) const;
  bool has(const std::string& user) const { return hashes_.count(user) != 0; }

 private:
  std::map<std::string, std::string> hashes_;
};
