/*
 * Holds the password hashes in memory by user name and moves them to and from a text file. load()
 * replaces the whole map, set() changes only memory, and save() writes everything out, so changing
 * one password takes load, set and save in that order. verify() answers from whatever the map
 * holds at that moment.
 */
#include "web/password_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

bool PasswordFile::load(const std::string& path, std::string* error) {
  hashes_.clear();
  std::ifstream in(path);
  if (!in) {
    if (access(path.c_str(), F_OK) != 0) return true;
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    // A line without a tab or with an empty name is skipped, and so disappears at the next save.
    if (tab == std::string::npos || tab == 0) continue;
    hashes_[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return true;
}

bool PasswordFile::save(const std::string& path, std::string* error) const {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temporary;
    return false;
  }
  std::string text;
  for (const auto& [user, hash] : hashes_) text += user + "\t" + hash + "\n";
  // A short write counts as a failure. The fsync comes before the rename so that the new name does
  // not reach the disk ahead of its contents.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool PasswordFile::set(const std::string& user, const std::string& password, std::string* error) {
  // Tab and line feed are the file's separators; a name holding one would be read back as a
  // different entry.
  if (user.empty() || user.find_first_of("\t\n\r") != std::string::npos) {
    *error = "a user name without tabs or line breaks";
    return false;
  }
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    *error = "not enough memory to hash the password";
    return false;
  }
  hashes_[user] = hash;
  return true;
}

bool PasswordFile::verify(const std::string& user, const std::string& password) const {
  const auto it = hashes_.find(user);
  if (it == hashes_.end()) {
    // As long as for a known name, so the time does not tell which names exist.
    static const std::string kNobody = [] {
      // Uses the same limits as set(); change them together, or the two paths take different
      // times. The zeroed array keeps the string terminated even if hashing fails.
      char hash[crypto_pwhash_STRBYTES] = {};
      crypto_pwhash_str_alg(hash, "-", 1, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13);
      return std::string(hash);
    }();
    (void)crypto_pwhash_str_verify(kNobody.c_str(), password.data(), password.size());
    return false;
  }
  return crypto_pwhash_str_verify(it->second.c_str(), password.data(), password.size()) == 0;
}
