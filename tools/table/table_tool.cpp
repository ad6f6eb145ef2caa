/*
 * Runs one table command from its arguments to its exit code. table_tool_run sorts out the options
 * and the target, starts the engine, registers passwords from the settings, sets the chosen server
 * and hands over to a cmd_ function; migrate makes its own server link instead. The commands open
 * tables through OpenTable and carry an engine code in rc, where 0 means go on and another value
 * is turned into text by engine_text. The engine and its server outlast a single call, so
 * EngineSession and ServerScope undo them when the run returns.
 */
#include "tools/table/table_tool.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/encoding.h"
#include "platform/dos/server_setting.h"
#include "platform/dos/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_codes.h"
#include "platform/engine/server_session.h"
#include "tables/error_code.h"
#include "tables/open_table.h"
#include "tables/table_password.h"
#include "tools/table/cell_value.h"
#include "tools/table/csv.h"
#include "tools/table/ledger_check.h"
#include "tools/table/table_names.h"
#include "tools/table/table_report.h"

namespace {

// Ties engine_init and engine_exit to a scope. engine_exit runs only after a start that returned
// 0, so ok() has to be asked before a table is used.
class EngineSession {
 public:
  EngineSession() : ok_(engine_init() == 0) {}
  ~EngineSession() {
    if (ok_) engine_exit();
  }
  // A copy would call engine_exit a second time for one start.
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// The number is in the text in every case. The engine's message is added only when there is one
// and it converts from GB2312, so a message that does not convert leaves just "engine code N".
std::string engine_text(short code) {
  std::string text = "engine code " + std::to_string(code);
  const char* message = error_message(code);
  std::string utf8;
  if (message && *message && gb2312_to_utf8(message, &utf8)) text += " (" + utf8 + ")";
  return text;
}

// Works on the text alone, without looking at the disk: "demo/DATA/STORE" gives "demo/DATA",
// "STORE" gives "." and "/STORE" gives "/".
std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// stat follows links, so a link to a regular file counts. A directory of that name, or a path that
// cannot be reached, does not.
bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The settings file of the installation a directory belongs to: the nearest
// STOREDOC.INI in the directory or above it.
std::string find_settings(const std::string& start) {
  // The climb needs an absolute path. From a relative one directory_of would come to "." and then
  // return "." for ever, while an absolute path ends at "/". A start that does not exist gives "".
  char resolved[PATH_MAX];
  if (!realpath(start.c_str(), resolved)) return "";
  std::string dir = resolved;
  for (;;) {
    // From /srv/demo/DATA the tries are that folder, /srv/demo, /srv and the root. The root gets
    // an empty prefix, as it would otherwise put two slashes before the file name.
    std::string candidate = (dir == "/" ? "" : dir) + "/" + kSettingsFile;
    if (file_exists(candidate)) return candidate;
    if (dir == "/" || dir.empty()) return "";
    dir = directory_of(dir);
  }
}

// Builds the two passwords from the seeds and registers them; they live only
// in these buffers, which are wiped at once.
void register_passwords(const std::string& settings_path) {
  // Clearing comes before loading, so the passwords are built from this file alone. When the load
  // fails nothing is registered and the command still goes on.
  settings_clear();
  if (!settings_load(settings_path.c_str())) return;
  (void)register_table_passwords();
}

std::string strip_db(std::string name) {
  // Only an upper-case ending counts, and a name that is nothing but the ending stays whole:
  // "STORE.DB" becomes "STORE", "STORE.db" is left alone.
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".DB") == 0) name.resize(name.size() - 3);
  return name;
}

// The two lists run side by side: names[i] and types[i] belong to the engine's field i + 1, since
// the engine counts fields from 1.
struct FieldList {
  std::vector<std::string> names;  // as stored (ASCII in practice)
  std::vector<std::string> types;
};

short read_fields(const OpenTable& table, FieldList* fields) {
  short count = 0;
  short rc = table_field_count(table.table(), &count);
  // Stops at the first failing field, whose entry is still added. The lists may therefore be used
  // only when 0 was returned.
  for (short n = 1; rc == 0 && n <= count; ++n) {
    // Both buffers start zeroed in each round, so no text of the field before can show through,
    // and both are larger than the sizes passed below (25 and 5).
    char name[32] = {}, type[8] = {};
    rc = field_name(table.table(), n, 25, name);
    if (rc == 0) rc = field_type(table.table(), n, 5, type);
    std::string utf8;
    gb2312_to_utf8(name, &utf8);
    fields->names.push_back(utf8);
    fields->types.push_back(type);
  }
  return rc;
}

// The fields of a table that is closed again at once; false after the failure was written to err.
bool read_table_fields(const std::string& name, FieldList* fields, FILE* err) {
  OpenTable table;
  short rc = table.open(name.c_str());
  if (rc == 0) rc = read_fields(table, fields);
  if (rc) std::fprintf(err, "storedoc-table: %s: %s\n", name.c_str(), engine_text(rc).c_str());
  return rc == 0;
}

// The tables of a folder that the server holds: 0 and *on_server, or the
// engine code of the failure.
short server_table_names(const std::string& dir, bool* on_server, std::vector<std::string>* names) {
  ServerTable probe;
  *on_server = false;
  // server_table_of takes the path of a table, so a made-up name is put behind the folder; only
  // the schema of the answer is used. Without a server set, the function returns 0 with *on_server
  // false, and the caller reads the folder on disk.
  if (engine_server_url().empty() || server_table_of((dir + "/PROBE").c_str(), on_server, &probe) != 0 || !*on_server)
    return 0;
  ServerSession session;
  short rc = session.open(engine_server_url(), 3000);
  return rc ? rc : session.table_names(probe.schema, names);
}

int cmd_list(const std::string& dir, FILE* out, FILE* err) {
  std::vector<std::string> names;
  bool on_server = false;
  if (short rc = server_table_names(dir, &on_server, &names)) {
    std::fprintf(err, "storedoc-table: the tables of %s on the server: %s\n", dir.c_str(), engine_text(rc).c_str());
    return 1;
  }
  // The folder on disk is read only when the server does not hold it, so the two sources are not
  // mixed in one list.
  if (!on_server && !table_names_in(dir, &names)) {
    std::fprintf(err, "storedoc-table: cannot read directory %s\n", dir.c_str());
    return 1;
  }
  std::sort(names.begin(), names.end());
  int failures = 0;
  for (const std::string& name : names) {
    OpenTable table;
    RecordNumber records = 0;
    short rc = table.open((dir + "/" + name).c_str());
    if (rc == 0) rc = table_record_count(table.table(), &records);
    // A table that fails shows its reason where the count would stand, and the list goes on with
    // the next one. The exit code is 1 if at least one failed.
    if (rc) {
      std::fprintf(out, "%-12s %s\n", name.c_str(), engine_text(rc).c_str());
      ++failures;
    } else {
      std::fprintf(out, "%-12s %6ld\n", name.c_str(), static_cast<long>(records));
    }
  }
  return failures ? 1 : 0;
}

int cmd_fields(const std::string& name, FILE* out, FILE* err) {
  FieldList fields;
  if (!read_table_fields(name, &fields, err)) return 1;
  // The flag costs a copy of the table and a trial append, so it is asked for once, and not for a
  // table without fields.
  int keyed = fields.names.empty() ? 0 : table_key_flag(name);
  for (size_t i = 0; i < fields.names.size(); ++i) {
    // Only the first field can carry a mark: 1 prints "key", a negative answer (could not be told)
    // prints "key?", and 0 prints nothing.
    const char* key = (i == 0 && keyed == 1) ? "key" : (i == 0 && keyed < 0) ? "key?" : "";
    std::fprintf(out, "%3zu  %-24s %-5s %s\n", i + 1, fields.names[i].c_str(), fields.types[i].c_str(), key);
  }
  return 0;
}

int cmd_export(const std::string& name, const char* file, bool utf8_mark, FILE* out, FILE* err) {
  OpenTable table;
  FieldList fields;
  short rc = table.open(name.c_str());
  if (rc == 0) rc = read_fields(table, &fields);
  RecordNumber count = 0;
  if (rc == 0) rc = table_record_count(table.table(), &count);
  if (rc) {
    std::fprintf(err, "storedoc-table: %s: %s\n", name.c_str(), engine_text(rc).c_str());
    return 1;
  }
  // Plain UTF-8 for other programs; with the mark for spreadsheets, which
  // otherwise take the Chinese text for another encoding.
  std::string text = utf8_mark ? "\xEF\xBB\xBF" : "";
  // The header is made from the same field names that cmd_import compares with, in the same order.
  text += csv_line(fields.names);
  // Records are numbered from 1 to the count taken at the start. The first failure is reported
  // with its record number and ends the loop through rc.
  for (RecordNumber n = 1; n <= count && rc == 0; ++n) {
    rc = record_goto(table.table(), n);
    if (rc == 0) rc = record_get(table.table(), table.record());
    CsvRow row;
    for (size_t f = 0; rc == 0 && f < fields.types.size(); ++f) {
      std::string cell;
      rc = get_cell(table.record(), static_cast<FieldHandle>(f + 1), fields.types[f].c_str(), &cell);
      row.push_back(cell);
    }
    if (rc == 0)
      text += csv_line(row);
    else
      std::fprintf(err, "storedoc-table: %s record %ld: %s\n", name.c_str(), static_cast<long>(n),
                   engine_text(rc).c_str());
  }
  if (rc) return 1;
  // The target is opened only now, with the whole text in memory. A table that cannot be read to
  // its end therefore leaves an existing file untouched, since "wb" would have emptied it.
  FILE* target = file ? std::fopen(file, "wb") : out;
  if (!target) {
    std::fprintf(err, "storedoc-table: cannot write %s\n", file);
    return 1;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), target) == text.size();
  // fclose stands first in the condition so that the file is closed even after a short write. Its
  // result counts, because buffered data may fail to reach the disk only then. The caller's out
  // stays open.
  if (file) written = (std::fclose(target) == 0) && written;
  if (!written) {
    std::fprintf(err, "storedoc-table: writing %s failed\n", file ? file : "the output");
    return 1;
  }
  return 0;
}

// Closes the file of an import.
struct ClosedFile {
  FILE* file;
  ~ClosedFile() {
    if (file) std::fclose(file);
  }
};

int cmd_import(const std::string& name, const char* file, FILE* out, FILE* err) {
  // Declared before the reader that uses the file, so it is destroyed after it. It also closes the
  // file on the many early returns below.
  ClosedFile source{std::fopen(file, "rb")};
  if (!source.file) {
    std::fprintf(err, "storedoc-table: cannot read %s\n", file);
    return 1;
  }
  // The file is read a record at a time, so memory stays the same whatever its length.
  CsvReader reader(source.file);
  CsvRecord record;
  std::string why;
  // A false return has three meanings. With why set, the CSV is malformed; without it, the file is
  // either at its end or could not be read, which read_error() tells apart further down.
  const bool header = reader.next(&record, &why);
  if (!why.empty()) {
    std::fprintf(err, "storedoc-table: %s: %s; nothing imported\n", file, why.c_str());
    return 1;
  }
  FieldList fields;
  if (!read_table_fields(name, &fields, err)) return 1;
  // Number, spelling and order must all match. For a table with fields CODE and NAME, the header
  // "NAME,CODE" is refused, since the cells below are matched to fields by position alone.
  if (!header || record.cells != fields.names) {
    if (reader.read_error()) {
      std::fprintf(err, "storedoc-table: cannot read %s\n", file);
      return 1;
    }
    std::fprintf(err, "storedoc-table: %s: the header row must name the fields of %s in order: %s", file, name.c_str(),
                 csv_line(fields.names).c_str());
    return 1;
  }
  // All rows go in as one bulk work on the table: other programs do not write
  // it meanwhile (a program that does waits for the import, or the import for
  // it), and a bad row or one the table refuses (a key that is already there)
  // ends the import with the table closed before the end of the bulk work,
  // which drops everything, leaving the table as it was.
  OpenTable table;
  short rc = table.open(name.c_str());
  if (rc == 0) rc = engine_begin_bulk(table.table());
  if (rc) {
    std::fprintf(err, "storedoc-table: %s: %s; nothing imported\n", name.c_str(), engine_text(rc).c_str());
    return 1;
  }
  // Sized once and used again for each row. All cells of a row are parsed into it before the
  // record buffer is touched.
  std::vector<CellValue> values(fields.names.size());
  size_t r = 0;
  while (reader.next(&record, &why)) {
    ++r;
    // A short row is not filled up and a long one is not cut. The check also keeps the index f
    // below within types and values. r counts data rows from 1, without the header.
    if (record.cells.size() != fields.names.size()) {
      std::fprintf(err, "storedoc-table: %s row %zu (line %d): %zu cells, the table has %zu fields; nothing imported\n",
                   file, r, record.line, record.cells.size(), fields.names.size());
      return 1;
    }
    for (size_t f = 0; f < record.cells.size(); ++f) {
      if (!parse_cell(fields.types[f].c_str(), record.cells[f], &values[f], &why)) {
        std::fprintf(err, "storedoc-table: %s row %zu (line %d), field %s: %s; nothing imported\n", file, r,
                     record.line, fields.names[f].c_str(), why.c_str());
        return 1;
      }
    }
    // The buffer is shared by all rows, so it is emptied before each one is filled in. Fields are
    // numbered from 1, hence f + 1.
    rc = recbuf_empty(table.record());
    for (size_t f = 0; rc == 0 && f < values.size(); ++f)
      rc = put_cell(table.record(), static_cast<FieldHandle>(f + 1), values[f]);
    if (rc == 0) rc = record_append(table.table(), table.record());
    if (rc) {
      std::fprintf(err, "storedoc-table: %s row %zu (line %d): the table refused it: %s; nothing imported\n", file, r,
                   record.line, engine_text(rc).c_str());
      return 1;
    }
  }
  // The loop also ends when the rest of the file is malformed or unreadable. Both cases must be
  // ruled out before the bulk work is ended, or the rows read so far would be kept as if the file
  // were complete.
  if (!why.empty()) {
    std::fprintf(err, "storedoc-table: %s: %s; nothing imported\n", file, why.c_str());
    return 1;
  }
  if (reader.read_error()) {
    std::fprintf(err, "storedoc-table: cannot read %s; nothing imported\n", file);
    return 1;
  }
  // The success line with its row count is printed only when both the end of the bulk work and the
  // close returned 0.
  rc = engine_end_bulk(table.table());
  if (rc == 0) rc = table.close();
  if (rc) {
    std::fprintf(err, "storedoc-table: %s: %s; nothing imported\n", name.c_str(), engine_text(rc).c_str());
    return 1;
  }
  std::fprintf(out, "%zu rows imported into %s\n", r, name.c_str());
  return 0;
}

// The table files of an installation: its own folder and the folders in it
// ("" for the installation's folder), each with its table names, sorted.
std::vector<std::pair<std::string, std::vector<std::string>>> installation_tables(const std::string& dir) {
  // The empty name makes the path "dir/", the installation itself, and sorts before the others. If
  // the directory cannot be opened it is the only entry left.
  std::vector<std::string> folders = {""};
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string sub = e->d_name;
      struct stat st;
      // Goes one level deep only. "." and ".." are left out, as the first would list the
      // installation's own tables twice and the second would leave it.
      if (sub != "." && sub != ".." && ::stat((dir + "/" + sub).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        folders.push_back(sub);
    }
    closedir(d);
  }
  std::sort(folders.begin(), folders.end());
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const std::string& folder : folders) {
    std::vector<std::string> names;
    (void)table_names_in(dir + "/" + folder, &names);
    if (!names.empty()) out.emplace_back(folder, std::move(names));
  }
  return out;
}

// Moves every table of the installation in dir onto the server at url, each
// read back and compared record for record. Tables already on the server are
// refused before anything moves; the files stay as they are.
// The installation's settings name the server from now on: the server= line
// (or its commented example) becomes server=URL, else the line is added. The
// file is written beside and moved into place, private as before.
bool write_server_line(const std::string& dir, const std::string& url, FILE* err) {
  const std::string path = dir + "/" + kSettingsFile;
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  } else {
    std::fprintf(err, "storedoc-table: cannot read %s\n", path.c_str());
    return false;
  }
  std::string result;
  bool written = false;
  // Copies the text line by line and ends each line with a newline, also a last one that had none.
  // With the lines a=1, #server=x and server=y, the result is a=1 and server=URL: the first match
  // is replaced in its place and the later one dropped.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.rfind("server=", 0) == 0 || line.rfind("#server=", 0) == 0) {
      if (written) continue;
      line = "server=" + url;
      written = true;
    }
    result += line + "\n";
  }
  if (!written) result += "server=" + url + "\n";
  // The new file lies in the same directory, so the rename below stays within one file system and
  // replaces the old file in one step. A leftover of that name is removed first, because opening
  // it again would keep its old mode.
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  // The mask makes the file private from the moment it is created, not only after the chmod. It
  // applies to the whole process, so it is put back right after the open.
  const mode_t old = umask(077);
  FILE* f = std::fopen(temp.c_str(), "wb");
  umask(old);
  bool ok = f && std::fwrite(result.data(), 1, result.size(), f) == result.size();
  // Closes the file whether or not the write went well, and counts a failed close as a failed
  // write. The rename below is then skipped and the settings keep their old content.
  if (f) ok = std::fclose(f) == 0 && ok;
  ok = ok && ::chmod(temp.c_str(), 0600) == 0 && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    std::fprintf(err, "storedoc-table: cannot write %s\n", path.c_str());
  }
  return ok;
}

int cmd_migrate(const std::string& dir, const std::string& url, bool set_server, FILE* out, FILE* err) {
  // Messages show this form of the address, not the one given on the command line.
  const std::string shown = server_printable_url(url);
  std::string checked, why;
  if (!choose_server(url, &checked, &why)) {
    std::fprintf(err, "storedoc-table: %s\n", why.c_str());
    return 1;
  }
  ServerSession link;
  short rc = link.open(url, 3000);
  if (rc) {
    std::fprintf(err, "storedoc-table: cannot reach the server %s: %s\n%s", shown.c_str(), engine_text(rc).c_str(),
                 link.last_error().c_str());
    return 1;
  }
  // server_table_of needs the engine's server and installation to tell which tables belong there.
  // The setting is needed only while the list of moves is made, and each way out of that loop
  // takes it back.
  engine_set_server(url.c_str(), dir.c_str());
  struct Move {
    std::string label, path;
    ServerTable t;
  };
  // The whole list is checked before the first move. One table that cannot be held, or is there
  // already, ends the command with the server as it was.
  std::vector<Move> moves;
  for (const auto& [folder, names] : installation_tables(dir))
    for (const std::string& name : names) {
      Move m;
      m.label = folder.empty() ? name : folder + "/" + name;
      m.path = dir + "/" + m.label + ".DB";
      bool on_server = false;
      rc = server_table_of((dir + "/" + m.label).c_str(), &on_server, &m.t);
      // A table in some other folder is no error: it is reported, left out of the list and stays a
      // file.
      if (rc == 0 && !on_server) {
        std::fprintf(out, "%-16s stays a file (only the installation's own folders go onto the server)\n",
                     m.label.c_str());
        continue;
      }
      if (rc) {
        std::fprintf(err, "storedoc-table: %s cannot be held on the server (%s)\n", m.label.c_str(),
                     engine_text(rc ? rc : kEngineBadTableName).c_str());
        engine_set_server("", "");
        return 1;
      }
      bool exists = false;
      rc = link.has_table(m.t, &exists);
      if (rc || exists) {
        std::fprintf(err, "storedoc-table: %s: %s\n", m.label.c_str(),
                     rc ? engine_text(rc).c_str() : "the server holds this table already; nothing was moved");
        engine_set_server("", "");
        return 1;
      }
      moves.push_back(std::move(m));
    }
  engine_set_server("", "");
  if (moves.empty()) {
    std::fprintf(err, "storedoc-table: no tables in %s\n", dir.c_str());
    return 1;
  }
  for (const Move& m : moves) {
    size_t records = 0;
    rc = link.move_table(m.path, m.t, false, &records);
    if (rc) {
      std::fprintf(err, "storedoc-table: %s: %s\n", m.label.c_str(), engine_text(rc).c_str());
      return 1;
    }
    std::fprintf(out, "%-16s %6zu records checked\n", m.label.c_str(), records);
  }
  std::fprintf(out, "%zu tables moved to %s\n", moves.size(), shown.c_str());
  // Reached only when every table in the list was moved. After an earlier failure the settings
  // still say what they said before.
  if (set_server) {
    if (!write_server_line(dir, url, err)) return 1;
    std::fprintf(out, "%s/%s names the server now; the table files stay as they were, unused\n", dir.c_str(),
                 kSettingsFile);
  }
  return 0;
}

// Hands the code back so that a caller can print and return in one statement: help goes to out
// with 0, a wrong call to err with 2.
int usage(FILE* out, int code) {
  std::fprintf(out,
               "usage: storedoc-table [--settings FILE] [--server URL] list DIR\n"
               "       storedoc-table [--settings FILE] [--server URL] fields TABLE\n"
               "       storedoc-table [--settings FILE] [--server URL] export TABLE [FILE] [--utf8-mark]\n"
               "       storedoc-table [--settings FILE] [--server URL] import TABLE FILE\n"
               "       storedoc-table [--settings FILE] [--server URL] check DIR [YYYY-MM-DD]\n"
               "       storedoc-table [--settings FILE] [--server URL] report TABLE [--print]\n"
               "       storedoc-table migrate DIR postgresql://USER@HOST:PORT/DBNAME [--set-server]\n"
               "TABLE is a table name with its directory, for example demo/DATA/STORE. The tables are on\n"
               "the server that the installation's settings name (server=), or the one --server names.\n"
               "export writes plain UTF-8 CSV; --utf8-mark begins it with the byte-order mark that\n"
               "spreadsheets (LibreOffice, Excel) need to read the Chinese text. migrate --set-server\n"
               "writes the server= line of the installation's settings once every table is moved.\n");
  return code;
}

// The name comes by value and is raised to upper case here, a to z only, so "data" and "Data"
// match too.
bool is_folder_name(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name == "SYSTEM" || name == "CODE" || name == "DATA";
}

// The installation a command works on: the folder of its settings file, else
// the directory given (or the one above a table's SYSTEM, CODE or DATA).
std::string installation_of(const std::string& settings, const std::string& target, bool directory) {
  // Without settings, "demo/DATA/STORE" has the folder "demo/DATA", whose last part is a known
  // one, so the installation is "demo". "demo/STORE" also gives "demo", and "DATA/STORE" gives
  // ".". For a directory command the target is taken as it is.
  if (!settings.empty()) return directory_of(settings);
  if (directory) return target;
  std::string folder = directory_of(target);
  size_t slash = folder.find_last_of('/');
  std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return is_folder_name(last) ? directory_of(folder) : folder;
}

// Sets the engine onto the installation's server, when it has one; false after
// the reason was written to err.
bool use_server(const std::string& option, const std::string& installation, FILE* err) {
  std::string url, why;
  if (!choose_server(option, &url, &why)) {
    std::fprintf(err, "storedoc-table: %s\n", why.c_str());
    return false;
  }
  // No server chosen is a success too: the engine is left as it is and the command works on the
  // table files.
  if (url.empty()) return true;
  // This link only tries whether the server answers and is gone when the function returns. The
  // engine is set onto the server after that, so an unreachable one is reported here once and not
  // by each table.
  ServerSession link;
  if (short rc = link.open(url, 3000)) {
    std::string said = server_message_line(link.last_error());
    std::fprintf(err, "storedoc-table: cannot reach the table server %s: %s%s%s\n", server_printable_url(url).c_str(),
                 engine_text(rc).c_str(), said.empty() ? "" : ": ", said.c_str());
    return false;
  }
  engine_set_server(url.c_str(), installation.c_str());
  return true;
}

// Leaves the engine without a server again when the command ends.
struct ServerScope {
  ~ServerScope() { engine_set_server("", ""); }
};

}  // namespace

int table_key_flag(const std::string& table) {
  // The trial appends a record, so it runs on a copy in a fresh folder of its own and the real
  // table is not written to.
  char pattern[] = "/tmp/storedoc-key-XXXXXX";
  if (!mkdtemp(pattern)) return -1;
  std::string probe = std::string(pattern) + "/PROBE";
  int result = -1;
  if (table_copy(table.c_str(), probe.c_str()) == 0) {
    {
      // The inner block ends before table_delete, so the copy is closed by the time its files are
      // removed. rmdir then needs the folder to be empty.
      OpenTable copy;
      RecordNumber count = 0;
      char type[8] = {};
      short rc = copy.open(probe.c_str());
      if (rc == 0) rc = table_record_count(copy.table(), &count);
      if (rc == 0) rc = field_type(copy.table(), 1, 5, type);
      // The test needs one record that is surely in the copy. An existing first record is read
      // into the buffer; an empty table gets a made-up one with only field 1 filled.
      if (rc == 0 && count > 0) {
        rc = record_first(copy.table());
        if (rc == 0) rc = record_get(copy.table(), copy.record());
      } else if (rc == 0) {
        CellValue value;
        std::string why;
        // The sample must parse as the type of the field: a date for D, a letter for A, and "1"
        // for the rest.
        const char* sample = type[0] == 'D' ? "2000-01-01" : type[0] == 'A' ? "K" : "1";
        if (!parse_cell(type, sample, &value, &why)) rc = kEngineOutOfRange;
        if (rc == 0) rc = recbuf_empty(copy.record());
        if (rc == 0) rc = put_cell(copy.record(), 1, value);
        if (rc == 0) rc = record_append(copy.table(), copy.record());
      }
      if (rc == 0) {
        // The buffer still holds a record that is in the copy. Accepted again means no unique key
        // (0), a key violation means there is one (1), and another code leaves the question open
        // (-1).
        short again = record_append(copy.table(), copy.record());
        result = again == 0 ? 0 : again == kEngineKeyViolation ? 1 : -1;
      }
    }
    table_delete(probe.c_str());
  }
  rmdir(pattern);
  return result;
}

int table_tool_run(int argc, char** argv, FILE* out, FILE* err) {
  // argv begins with the first argument here, not with the program's name.
  if (argc >= 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) return usage(out, 0);
  std::string settings, server;
  int i = 0;
  // Takes options in pairs, only ahead of the command, and the last one given wins. An option
  // without a value, or an unknown one, ends the loop and is then taken for the command, which
  // leads to the usage.
  while (argc - i >= 2 && (std::strcmp(argv[i], "--settings") == 0 || std::strcmp(argv[i], "--server") == 0)) {
    (std::strcmp(argv[i], "--settings") == 0 ? settings : server) = argv[i + 1];
    i += 2;
  }
  if (argc - i < 2) return usage(err, 2);
  std::string command = argv[i];
  bool utf8_mark = false, set_server = false;
  // The flag counts only as the last of exactly four words: migrate, directory, address, flag.
  // Taking it off leaves the same count as the plain form, so the test of extra below serves both.
  if (command == "migrate" && argc - i == 4 && std::strcmp(argv[argc - 1], "--set-server") == 0) {
    set_server = true;
    --argc;
  }
  if (command == "export") {
    // The option may stand anywhere after the command; the rest keep their order.
    int kept = i + 1;
    // Moves the remaining words down over the option within argv itself. "export T --utf8-mark
    // f.csv" becomes "export T f.csv", and argc is cut to match.
    for (int a = i + 1; a < argc; ++a) {
      if (std::strcmp(argv[a], "--utf8-mark") == 0)
        utf8_mark = true;
      else
        argv[kept++] = argv[a];
    }
    argc = kept;
    if (argc - i < 2) return usage(err, 2);
  }
  std::string target = argv[i + 1];
  // Counts the words after command and target. The test below guards each later use of argv[i +
  // 2], so a new command needs its own line there.
  int extra = argc - i - 2;
  bool known = (command == "list" && extra == 0) || (command == "fields" && extra == 0) ||
               (command == "export" && extra <= 1) || (command == "import" && extra == 1) ||
               (command == "check" && extra <= 1) || (command == "migrate" && extra == 1) ||
               (command == "report" && (extra == 0 || (extra == 1 && std::strcmp(argv[i + 2], "--print") == 0)));
  if (!known) return usage(err, 2);
  if (command != "list" && command != "check" && command != "migrate") target = strip_db(target);

  EngineSession engine;
  if (!engine.ok()) {
    std::fprintf(err, "storedoc-table: the table engine did not start\n");
    return 1;
  }
  const bool directory = command == "list" || command == "check" || command == "migrate";
  // The search starts at the target for a directory command and at the table's folder for the
  // others. Finding nothing is no error: the command then runs without registered passwords.
  if (settings.empty()) settings = find_settings(directory ? target : directory_of(target));
  if (!settings.empty()) {
    if (!file_exists(settings)) {
      std::fprintf(err, "storedoc-table: cannot read %s\n", settings.c_str());
      return 1;
    }
    register_passwords(settings);
  }
  // Declared after the engine, so it is destroyed first and the server is taken away before
  // engine_exit runs. It also covers a failed use_server.
  ServerScope scope;
  if (command != "migrate" && !use_server(server, installation_of(settings, target, directory), err)) return 1;
  if (command == "list") return cmd_list(target, out, err);
  if (command == "migrate") return cmd_migrate(target, argv[i + 2], set_server, out, err);
  if (command == "check") {
    int result = ledger_check(target, extra ? argv[i + 2] : "", out, err);
    // In this tool 2 means bad usage, so a 2 from the ledger check is handed on as 1.
    return result == 2 ? 1 : result;
  }
  if (command == "fields") return cmd_fields(target, out, err);
  if (command == "report") return table_report(target, settings, extra == 1, out, err);
  if (command == "export") return cmd_export(target, extra ? argv[i + 2] : nullptr, utf8_mark, out, err);
  return cmd_import(target, argv[i + 2], out, err);
}
