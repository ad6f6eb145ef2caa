#include "tools/table/table_report.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/clock/clock.h"
#include "platform/dos/encoding.h"
#include "platform/engine/engine.h"
#include "report/print_report.h"
#include "report/screen_report.h"
#include "tables/error_code.h"
#include "tables/table_directory.h"

namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute_dir(const std::string& dir) {
  char resolved[PATH_MAX];
  return realpath(dir.c_str(), resolved) ? std::string(resolved) : std::string();
}

// A scratch directory for the report's tables and files, removed with them;
// the working directory is given back when it goes.
class Scratch {
 public:
  Scratch() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) old_ = cwd;
    char pattern[] = "/tmp/storedoc-report-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~Scratch() {
    if (!old_.empty() && chdir(old_.c_str()) != 0) {
      // nothing more to do: the process ends soon after
    }
    if (path_.empty()) return;
    for (const char* t : {"TMPTABLE", "1ENGCH"}) table_delete((path_ + "/" + t).c_str());
    for (int i = 0; i < 4; ++i) unlink((path_ + "/REPORT_" + std::to_string(i) + ".FIL").c_str());
    rmdir(path_.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool ok() const { return !path_.empty() && !old_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string old_;
  std::string path_;
};

std::string utf8_of(const std::string& gb) {
  std::string out;
  gb2312_to_utf8(gb, &out);
  return out;
}

// A report file as UTF-8 lines with LF ends (the file's CR LF taken out).
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return utf8_of(text);
}

}  // namespace

int table_report(const std::string& table, const std::string& settings, bool print, FILE* out, FILE* err) {
  if (settings.empty()) {
    std::fprintf(err, "storedoc-table: %s is not in an installation (no %s found); give --settings FILE\n",
                 table.c_str(), "STOREDOC.INI");
    return 1;
  }
  const std::string root = absolute_dir(directory_of(settings));
  const std::string table_dir = absolute_dir(directory_of(table));
  if (root.empty() || table_dir.empty()) {
    std::fprintf(err, "storedoc-table: cannot find the directory of %s\n", table.c_str());
    return 1;
  }
  const std::string source = table_dir + "/" + base_of(table);
  // The field labels come from the installation's ENGCH, wherever CONFIG puts it.
  Scratch scratch;
  if (!scratch.ok() || chdir(root.c_str()) != 0) {
    std::fprintf(err, "storedoc-table: cannot prepare the report\n");
    return 1;
  }
  clock_use_virtual(true);  // an error box of the layout waits for no one
  reset_table_directory();
  load_configuration();
  const std::string engch = root + "/" + table_name(kEngch);
  reset_table_directory();
  // The report is made of a copy, as the system makes it of its result table,
  // in a directory of its own, so no file of the installation is touched.
  short rc = table_copy(source.c_str(), (scratch.path() + "/TMPTABLE").c_str());
  if (rc == 0) rc = table_copy(engch.c_str(), (scratch.path() + "/1ENGCH").c_str());
  if (rc || chdir(scratch.path().c_str()) != 0) {
    std::string why = rc ? utf8_of(error_message(rc)) : "cannot enter the scratch directory";
    std::fprintf(err, "storedoc-table: cannot read %s: engine code %d (%s)\n", table.c_str(), rc, why.c_str());
    return 1;
  }
  const std::string title = base_of(table);
  std::unique_ptr<Report> report;
  int16_t failed = 1;
  if (print) {
    auto printed = std::make_unique<PrintReport>(kTmpTable, title.c_str());
    failed = printed->report_write(nullptr);
    report = std::move(printed);
  } else {
    auto screen = std::make_unique<ScreenReport>(kTmpTable, title.c_str());
    failed = screen->report_write(nullptr);
    report = std::move(screen);
  }
  if (failed) {
    const ErrorCode code = report->failure();
    std::fprintf(err, "storedoc-table: no report of %s: error %d (%s)\n", table.c_str(), code,
                 utf8_of(error_message(code)).c_str());
    return 1;
  }
  for (int part = 0; part < report->parts(); ++part) {
    if (part > 0) std::fputs("\n", out);
    std::fputs(file_text(report->file_name(part)).c_str(), out);
  }
  return 0;
}
