// The unit journal's format and file, the tables' unit numbers, and the
// changesets that carry a unit's changes into a table.
//
// Format: "SDUNIT1\n", the 16-byte id, the entry count (4 bytes), then per
// entry the table's path relative to the journal's folder (4-byte length +
// bytes; an absolute path is taken as it stands), the sequence (8 bytes) and the
// changeset (4-byte length + bytes); last the SHA-256 of everything before.
// Numbers are little-endian.
#define SQLITE_ENABLE_SESSION 1
// Both defines must stand before sqlite3.h, which the next header pulls in: it declares the
// changeset functions and types only when they are set.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "platform/engine/file/unit_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/engine/engine_codes.h"
#include "platform/engine/file/file_table.h"
#include "platform/engine/sha256.h"

namespace {

constexpr char kMagic[] = "SDUNIT1\n";
// Eight characters without the literal's closing NUL, which must not get into the journal.
constexpr size_t kMagicSize = 8;
constexpr size_t kIdSize = 16;
constexpr size_t kDigestSize = 32;

// Lowest byte first, whatever the machine's own order: 258 in 4 bytes goes out as 02 01 00 00.
void put_number(std::string* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool take_number(const std::string& in, size_t* at, int bytes, uint64_t* value) {
  // Subtracting cannot wrap, since *at moves only after a check like this one; adding bytes to *at
  // instead could overflow.
  if (in.size() - *at < static_cast<size_t>(bytes)) return false;
  *value = 0;
  // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // higher bytes.
  for (int i = 0; i < bytes; ++i) *value |= static_cast<uint64_t>(static_cast<unsigned char>(in[*at + i])) << (8 * i);
  *at += static_cast<size_t>(bytes);
  return true;
}

bool take_bytes(const std::string& in, size_t* at, std::string* out) {
  uint64_t n = 0;
  // The stored length is checked against what is left before anything is copied, so an oversized
  // one ends in false. *at may by then stand past the length, so callers give up on false.
  if (!take_number(in, at, 4, &n) || in.size() - *at < n) return false;
  out->assign(in, *at, n);
  *at += n;
  return true;
}

std::string digest_of(const char* data, size_t size) {
  uint8_t digest[kDigestSize];
  Sha256 sha;
  sha.update(data, size);
  sha.finish(digest);
  return std::string(reinterpret_cast<const char*>(digest), kDigestSize);
}

// Reads errno, so it must run before any cleanup call that could overwrite it.
short errno_code() {
  switch (errno) {
    case ENOSPC:
    case EDQUOT: return kEngineDiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return kEngineWriteProtected;
    default: return kEngineHardwareError;
  }
}

bool read_whole(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  ::close(fd);
  // Zero is the end of the file, negative a read error; an empty file therefore counts as read.
  return n == 0;
}

// SQLite accepts REPLACE only for these two kinds of conflict and fails the apply with a misuse
// error for others. Those, such as a row that is gone, are skipped with OMIT.
int conflict_policy(void*, int conflict, sqlite3_changeset_iter*) {
  // The table stood locked since the unit began, so conflicts only come from
  // writes made outside any unit meanwhile: the unit's values win.
  return conflict == SQLITE_CHANGESET_DATA || conflict == SQLITE_CHANGESET_CONFLICT ? SQLITE_CHANGESET_REPLACE
                                                                                    : SQLITE_CHANGESET_OMIT;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    // Empty pieces are dropped, so "/a//b/" gives a and b.
    if (slash > at) out.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return out;
}

// path relative to folder, both canonical and absolute.
std::string relative_to(const std::string& folder, const std::string& path) {
  // Without a folder, or with a path that is not absolute, there is nothing to compare and the
  // path stays as it is.
  if (folder.empty() || path.empty() || path[0] != '/') return path;
  std::vector<std::string> from = components(folder), to = components(path);
  size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::string out;
  for (size_t i = common; i < from.size(); ++i) out += "../";
  // Folder "/data/a" and path "/data/b/X.DB" share one component: one "../" for a, then "b/X.DB",
  // giving "../b/X.DB". The file name never counts as shared, so the result is not empty.
  for (size_t i = common; i < to.size(); ++i) out += (i > common ? "/" : "") + to[i];
  return out;
}

// A relative name resolved against folder, in the form table identities take:
// the canonical folder of the file followed by its name.
std::string resolve_against(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/' || folder.empty()) return name;
  std::vector<std::string> parts = components(folder);
  for (const std::string& c : components(name)) {
    if (c == ".") continue;
    if (c == "..") {
      // At the root a further ".." has no effect.
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(c);
    }
  }
  std::string joined;
  for (const std::string& c : parts) joined += "/" + c;
  if (joined.empty()) return "/";
  // The ".." steps were taken on the text alone; this resolves links in the folder but leaves the
  // file's own name unresolved. If the folder cannot be resolved, the joined path is returned. A
  // folder of "/" becomes "" so that the result does not start with two slashes.
  std::string dir = canonical_folder_of(joined);
  size_t slash = joined.rfind('/');
  return dir.empty() ? joined : (dir == "/" ? "" : dir) + joined.substr(slash);
}

}  // namespace

std::string canonical_folder_of(const std::string& path) {
  char real[PATH_MAX];
  // Only the directory has to exist, not the file itself.
  if (!::realpath(directory_part(path).c_str(), real)) return {};
  return real;
}

std::string unit_journal_path(const std::string& table_path) { return table_path + "-unit"; }

std::string encode_unit_journal(const UnitJournal& journal, const std::string& folder) {
  std::string out(kMagic, kMagicSize);
  // Written without a length, so the id must be exactly 16 bytes: the decoder cuts out that many.
  out += journal.id;
  put_number(&out, journal.entries.size(), 4);
  for (const UnitJournalEntry& e : journal.entries) {
    std::string name = relative_to(folder, e.identity);
    put_number(&out, name.size(), 4);
    out += name;
    put_number(&out, static_cast<uint64_t>(e.sequence), 8);
    put_number(&out, e.changeset.size(), 4);
    out += e.changeset;
  }
  // The digest is taken before it is appended, so it covers everything up to itself.
  out += digest_of(out.data(), out.size());
  return out;
}

// On false the journal may already hold the id and some entries, so its content counts only when
// the result is true.
bool decode_unit_journal(const std::string& bytes, const std::string& folder, UnitJournal* journal) {
  // The smallest journal, one without entries, has 8 + 16 + 4 + 32 = 60 bytes; below that, the
  // subtraction for the body could wrap.
  if (bytes.size() < kMagicSize + kIdSize + 4 + kDigestSize) return false;
  if (bytes.compare(0, kMagicSize, kMagic, kMagicSize) != 0) return false;
  size_t body = bytes.size() - kDigestSize;
  if (digest_of(bytes.data(), body) != bytes.substr(body)) return false;
  // With the digest cut off, the take functions cannot run into it.
  std::string head = bytes.substr(0, body);
  size_t at = kMagicSize;
  journal->id = head.substr(at, kIdSize);
  at += kIdSize;
  uint64_t count = 0;
  if (!take_number(head, &at, 4, &count)) return false;
  journal->entries.clear();
  for (uint64_t i = 0; i < count; ++i) {
    UnitJournalEntry e;
    uint64_t sequence = 0;
    if (!take_bytes(head, &at, &e.identity) || !take_number(head, &at, 8, &sequence) ||
        !take_bytes(head, &at, &e.changeset))
      return false;
    e.sequence = static_cast<int64_t>(sequence);
    e.identity = resolve_against(folder, e.identity);
    journal->entries.push_back(std::move(e));
  }
  // Bytes left over after the last entry make the journal invalid too.
  return at == head.size();
}

short write_unit_journal(const std::string& table_path, const std::string& bytes) {
  std::string final_path = unit_journal_path(table_path);
  // In the same folder as the final name, so that the rename replaces the journal in one step and
  // a reader finds the old or the new one, not a half-written one.
  std::string temp = final_path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno_code();
  (void)::flock(fd, LOCK_EX | LOCK_NB);  // ours while it is written: not a leftover of a kill
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full disk.
      if (n == 0) errno = ENOSPC;
      short code = errno_code();
      ::close(fd);
      ::unlink(temp.c_str());
      return code;
    }
    done += static_cast<size_t>(n);
  }
  // The content must be on disk before the rename, or a power loss could leave the final name on
  // an incomplete journal.
  if (::fsync(fd) != 0) {
    short code = errno_code();
    ::close(fd);
    ::unlink(temp.c_str());
    return code;
  }
  ::close(fd);
  if (::rename(temp.c_str(), final_path.c_str()) != 0) {
    short code = errno_code();
    ::unlink(temp.c_str());
    return code;
  }
  // Syncing the folder makes the rename itself last; the outcome of this step does not alter the
  // returned code.
  int dir = ::open(directory_part(final_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return kEngineOk;
}

bool read_unit_journal(const std::string& journal_path, std::string* bytes) { return read_whole(journal_path, bytes); }

std::string unit_journal_id(const std::string& journal_path) {
  std::string bytes;
  UnitJournal journal;
  // Only the id is wanted, so the empty folder leaves the table names unresolved and spares the
  // path lookups.
  if (!read_whole(journal_path, &bytes) || !decode_unit_journal(bytes, std::string(), &journal)) return {};
  return journal.id;
}

void remove_unit_journal(sqlite3* db, const std::string& table_path, const std::string& id) {
  // The lock is tried once without waiting. If another connection holds it, or db is already in a
  // transaction, BEGIN fails and the journal stays.
  sqlite3_busy_timeout(db, 0);
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    std::string path = unit_journal_path(table_path);
    // A missing or unreadable journal gives an empty id, which matches no real one.
    if (unit_journal_id(path) == id) ::unlink(path.c_str());
    // The transaction served only as the lock and wrote nothing.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_busy_timeout(db, engine_state().busy_ms);
}

// A failed prepare and a missing row both give 0, the same as a table without journalled units.
int64_t read_unit_sequence(sqlite3* db) {
  Statement st;
  if (st.prepare(db, "SELECT value FROM meta WHERE name = 'unit'") != SQLITE_OK) return 0;
  int64_t value = 0;
  if (st.step() == SQLITE_ROW) value = sqlite3_column_int64(st.get(), 0);
  st.reset();
  return value;
}

int write_unit_sequence(sqlite3* db, int64_t sequence) {
  Statement st;
  int rc = st.prepare(db, "INSERT OR REPLACE INTO meta (name, value) VALUES ('unit', ?1)");
  if (rc != SQLITE_OK) return rc;
  sqlite3_bind_int64(st.get(), 1, sequence);
  rc = st.step();
  // A finished insert reports SQLITE_DONE; callers get SQLITE_OK for it and other codes unchanged.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int apply_unit_changeset(sqlite3* db, const std::string& changeset) {
  // An empty changeset is a success that leaves the table alone.
  if (changeset.empty()) return SQLITE_OK;
  return sqlite3changeset_apply(db, static_cast<int>(changeset.size()), const_cast<char*>(changeset.data()), nullptr,
                                conflict_policy, nullptr);
}

std::string random_unit_id() {
  std::string id(kIdSize, '\0');
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  ssize_t got = fd >= 0 ? ::read(fd, id.data(), id.size()) : -1;
  if (fd >= 0) ::close(fd);
  // A failed open or a short read discards what came and draws all 16 bytes anew from
  // random_device.
  if (got != static_cast<ssize_t>(id.size())) {
    std::random_device rd;
    for (char& c : id) c = static_cast<char>(rd());
  }
  return id;
}
