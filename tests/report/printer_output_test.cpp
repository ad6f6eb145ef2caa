// The printer output: the status loop with its messages, and the bytes that
// reach the printer for a report file, heading, pages and footer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bios/printer.h"
#include "platform/clock/clock.h"
#include "platform/speaker/speaker.h"
#include "report/print_report.h"
#include "report/printer_output.h"
#include "screen/key_source.h"
#include "tests/report/report_tables.h"
#include "tests/support/screen_text.h"

namespace {

class Printer : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    spool_ = dir_.file("SPOOL.PRN");
    bios_printer_set_target(spool_.c_str());
    bios_printer_set_status_script(nullptr, 0);
  }
  void TearDown() override {
    bios_printer_set_target(nullptr);
    bios_printer_set_status_script(nullptr, 0);
    ReportTest::TearDown();
  }
  std::string spool() {
    bios_printer_flush();
    auto b = read_file_bytes(spool_);
    return std::string(b.begin(), b.end());
  }
  void organisation(const std::string& name) { make_table_in_place("ORGANIZE", name); }
  void make_table_in_place(const char* table, const std::string& name) {
    const char* names[] = {"ORGNAME"};
    const char* types[] = {"A40"};
    ASSERT_EQ(0, table_create(table, 1, names, types));
    if (name.empty()) return;
    TableHandle h;
    RecordHandle r;
    ASSERT_EQ(0, table_open(table, &h, 0, 0));
    ASSERT_EQ(0, recbuf_open(h, &r));
    ASSERT_EQ(0, put_alpha(r, 1, to_gb(name).c_str()));
    ASSERT_EQ(0, record_append(h, r));
    recbuf_close(r);
    table_close(h);
  }
  // TMPTABLE of four A40 columns, too wide for the printer's line, with one row
  // of value + the column's number (or value alone, unnumbered).
  void make_wide_table(const std::string& value, bool numbered) {
    std::vector<Column> columns;
    std::vector<Value> row;
    for (int i = 0; i < 4; ++i) {
      columns.push_back({"COLUMN" + std::string(1, static_cast<char>('A' + i)) + "X", "A40", u8"栏"});
      row.push_back(A(numbered ? value + std::to_string(i) : value));
    }
    make_report_table(kTmpTable, columns, {row});
  }
  void report_file(const std::string& text) {
    ASSERT_TRUE(write_file(dir_.file("REPORT_0.FIL"), std::vector<uint8_t>(text.begin(), text.end())));
  }
  std::string spool_;
};

// One run of the status loop. The printer answers with statuses in turn and with held once they're
// used up, so a held value of 0x90 lets the loop end as ready.
struct Status {
  std::vector<uint8_t> statuses;
  uint8_t held;
  std::vector<uint16_t> keys;
  int16_t result;
  const char* message;  // UTF-8, "" for none
  uint32_t keys_read;
};

class PrinterStatus : public Printer, public ::testing::WithParamInterface<Status> {};

TEST_P(PrinterStatus, ReadyOrAMessageAndAKey) {
  const Status& c = GetParam();
  script_keys(c.keys);
  bios_printer_set_status_script(c.statuses.data(), static_cast<uint32_t>(c.statuses.size()));
  bios_printer_hold_status(c.held);
  // The message row of the status box (160, 180): its first line at (16, 18).
  watch_text(184, 206, 31, 12);
  // The key counter is compared with its value before the call, so only keys taken by the loop
  // count.
  const uint32_t keys_before = key_script_keys_read();
  EXPECT_EQ(c.result, PrinterOutput::printer_ready());
  EXPECT_EQ(c.keys_read, key_script_keys_read() - keys_before);
  EXPECT_EQ(std::string(c.message), watched_text());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, PrinterStatus,
    ::testing::Values(Status{{}, 0x90, {}, 0, "", 0},
                      // Selected but busy: asked again at once, without a message or a key.
                      Status{{0x10, 0x10, 0x90}, 0x90, {}, 0, "", 0}, Status{{0xD0}, 0x90, {}, 0, "", 0},
                      Status{{0x20}, 0x90, {'x'}, 0, u8"打印机缺纸, 请检查好后按任一", 1},
                      Status{{0x08}, 0x90, {'x'}, 0, u8"打印机未联机, 请检查好后按任一", 1},
                      Status{{0x01}, 0x90, {'x'}, 0, u8"打印机超时错误, 请检查后按任一", 1},
                      Status{{0x30}, 0x90, {'x'}, 0, u8"打印机未接好, 请检查好后按任一", 1},
                      Status{{0x80}, 0x90, {'x'}, 0, u8"打印机未接好, 请检查好后按任一", 1},
                      Status{{0xB0}, 0x90, {'x'}, 0, u8"打印机缺纸, 请检查好后按任一", 1},
                      // An error or time-out bit beside "selected" is not ready.
                      Status{{0x18}, 0x90, {'x'}, 0, u8"打印机未联机, 请检查好后按任一", 1},
                      Status{{0x11}, 0x90, {'x'}, 0, u8"打印机超时错误, 请检查后按任一", 1},
                      Status{{0x98, 0x19}, 0x90, {'x', 'y'}, 0, u8"打印机未联机, 请检查好后按任一", 2},
                      // No bit at all: a beep and a key, no message.
                      Status{{0x00}, 0x90, {'x'}, 0, "", 1},
                      // Esc at a message gives up.
                      Status{{0x20}, 0x20, {kKeyEsc}, 1, u8"打印机缺纸, 请检查好后按任一", 1},
                      Status{{0x08, 0x08}, 0x90, {'x', kKeyEsc}, 1, u8"打印机未联机, 请检查好后按任一", 2}));

TEST_F(Printer, BusyForSecondsOffersTheTimeOutMessageAndEsc) {
  script_keys({kKeyEsc});
  // The status stays busy for good, so only the time limit can bring up the message, and the
  // scripted Esc then ends the loop with 1. The bounds check that the message comes no earlier
  // than kPrinterBusyMs and less than two seconds after it.
  bios_printer_hold_status(0x10);
  watch_text(184, 206, 31, 12);
  const uint64_t start = clock_now_ms();
  EXPECT_EQ(1, PrinterOutput::printer_ready());
  EXPECT_GE(clock_now_ms() - start, kPrinterBusyMs);
  EXPECT_LT(clock_now_ms() - start, kPrinterBusyMs + 2000);
  EXPECT_EQ(u8"打印机超时错误, 请检查后按任一", watched_text());
}

// The heading, the lines, the body filled to 43 lines and one more, the footer, a form feed.
std::string heading(int width, const std::string& organisation_gb, const std::string& title) {
  return std::string(static_cast<size_t>((width - 2 * static_cast<int>(organisation_gb.size())) / 2), ' ') + "`@D_`" +
         organisation_gb + "`@A\n" + "`=`\n" +
         std::string(static_cast<size_t>((width - 2 * static_cast<int>(title.size())) / 2), ' ') + "`@D>`" + title +
         "`@A\n";
}
std::string footer(int width, int page) {
  return "\n" + std::string(static_cast<size_t>((width - 44) / 2), ' ') +
         to_gb(u8"制 表 时 间  1997年03月08日        制 表 人") + "\n\n" +
         std::string(static_cast<size_t>((width - 12) / 2), ' ') + to_gb(u8"第   ") + std::to_string(page) +
         to_gb(u8"   页") + "\n";
}

TEST_F(Printer, OnePageWithHeadingAndFooter) {
  organisation(u8"青禾");
  // The last line has no line end: it is printed complete.
  report_file("L1\r\nL2\tx\r\nL3");
  PrinterOutput printer("REPORT_0.FIL", 68);
  // The first argument is the index of the last page and the last one is the index of the part, so
  // this prints page 1 of the first part.
  EXPECT_EQ(0, printer.print_report_file(0, "goods", nullptr, 0));
  // Three report lines and 41 line feeds make the 44 lines of the body. Each CR LF becomes a plain
  // line feed, and the tab a run of eight spaces.
  const std::string expected = heading(68, to_gb(u8"青禾"), "goods") + "L1\nL2        x\nL3\n" + std::string(41, '\n') +
                               footer(68, 1) + "\f";
  EXPECT_EQ(expected, spool());
}

TEST_F(Printer, LaterPartsHaveFourEmptyLinesForHeadingAndFooter) {
  organisation(u8"青禾");
  report_file("L1\r\nL2\r\n");
  PrinterOutput printer("REPORT_0.FIL", 68);
  EXPECT_EQ(0, printer.print_report_file(1, "goods", nullptr, 1));
  // Two report lines and 42 line feeds again make 44. The file ends on this page, but the page
  // index of 1 still calls for a second page, which has an empty body.
  const std::string page = "\n\n\n\n" + std::string("L1\nL2\n") + std::string(42, '\n') + "\n\n\n\n\f";
  const std::string empty_page = "\n\n\n\n" + std::string(44, '\n') + "\n\n\n\n\f";
  EXPECT_EQ(page + empty_page, spool());
}

TEST_F(Printer, WideTitleCentredAndNoOrganisation) {
  organisation("");
  report_file("");
  PrinterOutput printer("REPORT_0.FIL", 200);
  EXPECT_EQ(132, printer.width());
  EXPECT_EQ(0, printer.print_report_file(0, to_gb(u8"库存表统计表").c_str(), nullptr, 0));
  const std::string s = spool();
  EXPECT_EQ(
      0u, s.find(std::string(66, ' ') + "`@D_``@A\n`=`\n" + std::string(54, ' ') + "`@D>`" + to_gb(u8"库存表统计表")));
}

TEST_F(Printer, MissingOrganisationIsShownAndTheLinePrintedWithoutAName) {
  report_file("L1\r\n");
  script_keys({'x'});
  watch_error();
  PrinterOutput printer("REPORT_0.FIL", 68);
  // The scripted key answers the message, and the printout then goes on and returns 0: a missing
  // organisation table doesn't stop it.
  EXPECT_EQ(0, printer.print_report_file(0, "goods", nullptr, 0));
  EXPECT_EQ(u8"未找到该数据表", watched_text());
  EXPECT_EQ(0u, spool().find(heading(68, "", "goods") + "L1\n"));
}

TEST_F(Printer, ThreeHundredPagesPrintThreeHundred) {
  organisation(u8"青禾");
  report_file("");
  PrinterOutput printer("REPORT_0.FIL", 80);
  // The last page index of 299 is more than one byte can hold, so the page counter has to be wider
  // than that. The report file is empty, so the pages come from the index alone.
  EXPECT_EQ(0, printer.print_report_file(299, "goods", nullptr, 0));
  const std::string s = spool();
  EXPECT_EQ(300, std::count(s.begin(), s.end(), '\f'));
  EXPECT_NE(std::string::npos, s.find(to_gb(u8"第   300   页")));
}

// A spool that cannot be written is the printer off line: its message, and Esc gives up.
TEST_F(Printer, UnwritableSpoolIsThePrintersErrorAndEscGivesUp) {
  organisation(u8"青禾");
  report_file("L1\r\nL2\r\n");
  const std::string missing = dir_.file("GONE") + "/SPOOL.PRN";
  bios_printer_set_target(missing.c_str());
  script_keys({'x', kKeyEsc});  // the page's key, then Esc at the message
  PrinterOutput printer("REPORT_0.FIL", 68);
  EXPECT_EQ(1, printer.print_report_file(0, "goods", nullptr, 0));
  // The message the user met there.
  bios_printer_send('A');
  script_keys({kKeyEsc});
  watch_text(184, 206, 31, 12);
  EXPECT_EQ(1, PrinterOutput::printer_ready());
  EXPECT_EQ(u8"打印机未联机, 请检查好后按任一", watched_text());
  bios_printer_end_job();
}

// A printout given up at the printer leaves nothing behind: once the spool can
// be written again, the next printout is there whole and alone.
TEST_F(Printer, NextPrintoutAfterAGivenUpOneIsWholeAndAlone) {
  organisation(u8"青禾");
  report_file("L1\r\n");
  const std::string folder = dir_.file("LATER");
  const std::string later = folder + "/SPOOL.PRN";
  bios_printer_set_target(later.c_str());
  script_keys({'x', kKeyEsc});  // the page's key, then Esc at the message
  {
    PrinterOutput printer("REPORT_0.FIL", 68);
    EXPECT_EQ(1, printer.print_report_file(0, "goods", nullptr, 0));
  }
  bios_printer_end_job();
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  PrinterOutput printer("REPORT_0.FIL", 68);
  EXPECT_EQ(0, printer.print_report_file(0, "goods", nullptr, 0));
  bios_printer_end_job();
  auto b = read_file_bytes(later);
  const std::string expected = heading(68, to_gb(u8"青禾"), "goods") + "L1\n" + std::string(43, '\n') + footer(68, 1) +
                               "\f";
  EXPECT_EQ(expected, std::string(b.begin(), b.end()));
}

TEST_F(Printer, SpoolIsForItsOwnerOnly) {
  ::umask(022);
  organisation(u8"青禾");
  report_file("L1\r\n");
  PrinterOutput printer("REPORT_0.FIL", 68);
  EXPECT_EQ(0, printer.print_report_file(0, "goods", nullptr, 0));
  struct stat st;
  ASSERT_EQ(0, ::stat(spool_.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(Printer, MissingFileIsReported) {
  // With the organisation table in place, the one message and key of this test belong to the
  // missing report file.
  organisation(u8"青禾");
  script_keys({'x'});
  watch_error();
  PrinterOutput printer("REPORT_0.FIL", 80);
  EXPECT_EQ(1, printer.print_report_file(0, "goods", nullptr, 0));
  EXPECT_EQ(u8"不能打开文本文件", watched_text());
}

TEST_F(Printer, EscAtAMessageEndsThePartAndTheNextPartStartsAfresh) {
  organisation(u8"青禾");
  make_wide_table("v", true);
  // The wide-paper notice takes the first key; the first part's status check
  // finds no paper and takes Esc; the second part prints.
  script_keys({'x', kKeyEsc});
  const uint8_t no_paper = 0x20;
  bios_printer_set_status_script(&no_paper, 1);
  PrintReport report(kTmpTable, "wide");
  EXPECT_EQ(0, report.report_print());
  const std::string s = spool();
  EXPECT_EQ(0u, s.find("\n\n\n\n" + to_gb(u8"┏━━┳")));
  EXPECT_EQ(std::string::npos, s.find("`@D_`"));
  EXPECT_NE(std::string::npos, s.find("v3"));
  EXPECT_EQ(std::string::npos, s.find("v0"));
  EXPECT_EQ(1, std::count(s.begin(), s.end(), '\f'));
}

// The progress window (160, 90) at the key before the first page of the second part.
struct Probe {
  // A piece of text on the screen: its pixel position, its length in half-width cells, the colour
  // it's drawn in and the expected UTF-8 text.
  int x, y, cells;
  uint8_t colour;
  const char* text;
};
// Labels and numbers differ in colour, so each is read by a probe of its own. A cell is 8 pixels
// wide: the 8-cell label at 184 ends at 248, and its number follows one free cell later at 256.
const Probe kProgress[] = {
    {184, 98, 28, 12, u8"表格较宽，系统已进行自动分割"},
    {184, 116, 8, 12, u8"共分割为"},
    {256, 116, 1, 9, "2"},
    {272, 116, 6, 12, u8"个报表"},
    {184, 134, 10, 12, u8"正在打印第"},
    {272, 134, 1, 9, "2"},
    {288, 134, 4, 12, u8"个表"},
    {184, 152, 8, 12, u8"该报表共"},
    {256, 152, 1, 9, "1"},
    {304, 152, 10, 12, u8"正在打印第"},
    {392, 152, 1, 9, "1"},
    {184, 170, 17, 9, u8"请按任一键继续..."},
};
std::vector<std::string> g_seen;
int g_reads = 0;
// The wait is tested first, so other waits don't raise g_reads. Acting on the third key read alone
// fills g_seen once.
void take_progress(uint64_t, uint32_t wait_ms) {
  if (wait_ms != kKeyPauseMs || ++g_reads != 3) return;  // the notice, part 1's page, part 2's page
  for (const Probe& p : kProgress) g_seen.push_back(to_utf8(screen_text(p.x, p.y, p.cells, p.colour)));
}

TEST_F(Printer, ProgressWindowNamesThePartAndThePage) {
  organisation(u8"青禾");
  make_wide_table("v", false);
  g_seen.clear();
  g_reads = 0;
  clock_set_wait_hook(take_progress);
  PrintReport report(kTmpTable, "wide");
  EXPECT_EQ(0, report.report_print());
  clock_set_wait_hook(nullptr);
  ASSERT_EQ(std::size(kProgress), g_seen.size());
  for (size_t i = 0; i < g_seen.size(); ++i) EXPECT_EQ(kProgress[i].text, g_seen[i]) << i;
}

std::string g_job;
// Replaces the earlier contents instead of adding to them, so g_job holds the latest job alone.
void keep_job(const uint8_t* bytes, size_t size) { g_job.assign(reinterpret_cast<const char*>(bytes), size); }

TEST_F(Printer, EachPrintoutEndsAsOneJobWithAllItsBytes) {
  organisation(u8"青禾");
  make_goods(kTmpTable, 25);
  g_job.clear();
  bios_printer_set_job_hook(keep_job);
  for (int printout = 0; printout < 2; ++printout) {
    PrintReport report(kTmpTable, "goods");
    EXPECT_EQ(0, report.report_print());
    // The hook gets this printout's bytes only, the spool keeps them all.
    const std::string all = spool();
    // Both printouts are equally long. In the first round the offset is 0 and the whole spool is
    // compared; in the second it's half the size, where the second printout begins.
    EXPECT_EQ(all.substr(all.size() / 2 * printout), g_job);
    EXPECT_EQ(2, std::count(g_job.begin(), g_job.end(), '\f'));
  }
  bios_printer_set_job_hook(nullptr);
}

}  // namespace
