/*
 * Plays scripted keys into a RecordForm over a note table and checks the field texts, the screen
 * and the stored records. The fixture builds the label, code, goods, abbreviation and flag tables
 * anew for each test. A record takes one path: form_edit works on the fields, form_store moves
 * them into the record, and record_append or record_update writes that to the table. What is on
 * the screen only for a moment is caught by a hook that runs during waits and fills g_capture,
 * keyed by the number of keys read so far.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/record_form.h"
#include "platform/clock/clock.h"
#include "platform/speaker/speaker.h"
#include "platform/vga/vga.h"
#include "screen/desktop.h"
#include "screen/fixed_text.h"
#include "screen/key_code.h"
#include "screen/key_source.h"
#include "tests/forms/form_tables.h"
#include "tests/support/screen_text.h"

namespace {

constexpr TableId kNotes = kLoss;
constexpr TableId kStyles = 25;

// Fields of the note table and where they stand among the editable lines.
enum NoteField {
  // Table fields count from 1 but form.field() counts from 0, hence the kStyle - 1 below; value()
  // and get_double take the number as it is.
  kNoteNo = 1,
  kLossDate,
  kStyle,
  kGoodsNo,
  kGoodsName,
  kQuantity,
  kPrice,
  kAmount,
  kRate,
  kKeeper,
  kRemark,
  kCheckDate,
  kExplain
};
// Editable in order: NoteNo, LossDate, Style, GoodsNo, Quantity, Price, Rate, Remark, CheckDate.
constexpr int kEditable = 9;

// Lines are 18 pixels apart from y + 8; labels at x + 8, values at x + 88.
int line_y(int k) { return 64 + 8 + 18 * k; }
constexpr int kLabelX = 144 + 8;
constexpr int kValueX = 144 + 88;

// What the screen showed at one key read of the script (the wait before key `at`).
struct Capture {
  uint32_t at = 0;
  // A slot whose cells are 0 is unused, and the hook passes over it.
  int x = 0, y = 0, cells = 0;
  uint8_t fg = 0;
  std::string text;
  std::string shot;
  int pixel = -1;  // colour at (x, y) at that moment
};
// Global because the hook is a plain function that knows nothing of the test object. It outlives a
// test, so SetUp has to clear it.
Capture g_capture[4];

// The hook may run several times before a key is read. Each run overwrites the slot, so what stays
// is the screen as last seen before that key.
void capture_hook(uint64_t, uint32_t) {
  for (Capture& c : g_capture) {
    if (c.cells && key_script_keys_read() == c.at) {
      c.text = screen_text(c.x, c.y, c.cells, c.fg);
      c.pixel = vga_pixel(c.x, c.y);
      if (!c.shot.empty()) save_shot(c.shot);
    }
  }
}

class RecordFormTest : public FormTablesTest {
 protected:
  void SetUp() override {
    FormTablesTest::SetUp();
    for (Capture& c : g_capture) c = Capture{};
    make_tables("FGC");
  }
  void TearDown() override {
    // The hook goes first, so that it cannot run while the base class takes things down.
    clock_set_wait_hook(nullptr);
    FormTablesTest::TearDown();
  }
  void make_tables(const char* amount_letters) {
    // The letters in the fourth column stand for field numbers, A for 1. "ABC" lists goods columns
    // 1 to 3. "BD" copies goods column 2, found through the form's field 4, the goods number. In
    // "FGC" F and G are the quantity and the price, fields 6 and 7, and the last letter is the
    // operation, here multiplication. The second column gives the class: Z and G are codes, and
    // the cursor does not stop on X, A and M.
    make_engch({{"NoteNo", "E", 0, "", "单号"},
                {"LossDate", "E", 0, "", "损耗日期"},
                {"Style", "Z", kStyles, "", "损耗类型"},
                {"GoodsNo", "G", kGoods, "ABC", "商品编号"},
                {"GoodsName", "X", kGoods, "BD", "商品名称"},
                {"Quantity", "E", 0, "", "数量"},
                {"Price", "E", 0, "", "单价"},
                {"Amount", "A", 0, amount_letters, "金额"},
                {"Rate", "P", 0, "", "比例"},
                {"Keeper", "M", 0, "", "保管员"},
                {"Remark", "E", 0, "", "备注"},
                {"CheckDate", "E", 0, "", "检查日期"},
                {"Made", "E", 0, "", "日期"},
                {"Stock", "E", 0, "", "库存"},
                {"Code", "E", 0, "", "代码"},
                {"Name", "E", 0, "", "名称"},
                {"Short", "E", 0, "", "简称"},
                {"Full", "E", 0, "", "全称"},
                {"Flags", "E", 0, "", "标志"}});
    make_notes({});
    make_table(kStyles, {"Code", "Name"}, {"A4", "A20"}, {{A("L1"), A("破损")}, {A("L2"), A("丢失")}});
    make_table(kGoods, {"GoodsNo", "GoodsName", "Price", "Made", "Stock"}, {"A4", "A20", "N", "D", "S"}, goods_rows(5));
    make_table(kCodeTran, {"Short", "Full"}, {"A10", "A40"}, {{A("gs"), A("广州商务公司")}});
    const std::string zeros(40, '0');
    make_table(kChangeFlags, {"Name", "Flags"}, {"A10", "A40"},
               {{A("one"), A(zeros)}, {A("two"), A(zeros)}, {A("three"), A(zeros)}}, false);
  }
  void make_notes(const std::vector<std::vector<Cell>>& rows) {
    // Explain has no label above. The form leaves this field out and so can open all the same,
    // while the unlabelled Nobody further down makes form_open fail.
    make_table(kNotes,
               {"NoteNo", "LossDate", "Style", "GoodsNo", "GoodsName", "Quantity", "Price", "Amount", "Rate", "Keeper",
                "Remark", "CheckDate", "Explain"},
               {"A8", "D", "A4", "A4", "A20", "N", "$", "N", "N", "A10", "A30", "D", "A10"}, rows, false);
  }
  // Opens the form on the note table with a new record of today's dates.
  void open_form(RecordForm& form, int16_t max_lines = 19) {
    // The frame is set before form_open because it limits the lines shown. A failed ASSERT leaves
    // only this helper, so the test itself would go on.
    FormFrame frame;
    frame.max_lines = max_lines;
    form.form_set_frame(frame);
    ASSERT_EQ(0, form.form_open(kNotes, false));
    form.form_clear(true);
  }
  uint64_t beeps_since(uint64_t tones) const { return (speaker_tone_count() - tones) / 8; }
  std::vector<KeyCode> downs(int n) { return std::vector<KeyCode>(static_cast<size_t>(n), kKeyDown); }
  std::vector<KeyCode> keys(std::initializer_list<std::vector<KeyCode>> parts) {
    std::vector<KeyCode> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  void watch(int i, uint32_t at, int x, int y, int cells, uint8_t fg, const std::string& shot_name = "") {
    // An at of 0 means before the first key, 5 after the fifth and before the sixth. The pixel
    // keeps its -1 until the hook has filled the slot.
    g_capture[i] = Capture{at, x, y, cells, fg, "", shot_name};
    clock_set_wait_hook(capture_hook);
  }
};

TEST_F(RecordFormTest, OpenReadsFieldsClassesAndLines) {
  RecordForm form;
  open_form(form);
  EXPECT_EQ(12, form.field_count());  // "Explain" is left out
  // Twelve fields less the goods name, the amount and the keeper, which the cursor does not visit,
  // leave nine.
  EXPECT_EQ(kEditable, form.editable_count());
  EXPECT_EQ(kEditable, form.line_count());
  EXPECT_EQ(FieldClass::kAddableCode, form.field(kStyle - 1).field_class);
  EXPECT_STREQ("\1", form.field(kStyle - 1).pick_columns());  // its letters are replaced by the code alone
  EXPECT_STREQ("\1\2\3", form.field(kGoodsNo - 1).pick_columns());
  EXPECT_EQ(FieldClass::kCheckedCode, form.field(kGoodsNo - 1).field_class);
  EXPECT_EQ(2, form.field(kGoodsName - 1).derived_from());
  EXPECT_EQ(4, form.field(kGoodsName - 1).derived_key_position());
  EXPECT_EQ(20, form.field(kGoodsName - 1).width);
  EXPECT_EQ(10, form.field(kQuantity - 1).column_width);
  EXPECT_EQ(8, form.field(kStyle - 1).column_width);
  EXPECT_EQ(10, form.field(kQuantity - 1).width);
  EXPECT_STREQ("金额", form.field(kAmount - 1).label);
  EXPECT_EQ(3, vga_pixel(144 + 20, 64 + 300));  // the sunken cyan panel
}

TEST_F(RecordFormTest, MissingEngchNameFailsTheForm) {
  make_table(kStockIn, {"NoteNo", "Nobody"}, {"A8", "N"}, {});
  // The x closes the error box of form_open. form_edit and form_store then refuse at once, without
  // a further key.
  script_keys({'x'});
  RecordForm form;
  EXPECT_EQ(1, form.form_open(kStockIn, false));
  EXPECT_TRUE(form.failed());
  EXPECT_EQ(FormAnswer::kDoNotSave, form.form_edit());
  EXPECT_EQ(1, form.form_store());
}

TEST_F(RecordFormTest, LinesShowLabelsValuesUnitsAndTodayInEveryDateField) {
  script_keys({kKeyEsc, 'n'});
  watch(0, 0, kValueX, line_y(1), 10, 14, "form_new_record");
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kDoNotSave, form.form_edit());
  EXPECT_EQ("1997.03.08", g_capture[0].text);
  EXPECT_STREQ("1997.03.08", form.field(kLossDate - 1).text.get());
  EXPECT_STREQ("1997.03.08", form.field(kCheckDate - 1).text.get());
  EXPECT_EQ("1997.03.08", screen_text(kValueX, line_y(8), 10, 14));
  EXPECT_EQ("损耗日期", screen_text(kLabelX, line_y(1), 8, 0));
  EXPECT_EQ(":", screen_text(144 + 72, line_y(1), 1, 0));
  // The unit stands 8 pixels behind the ten value cells: 144 + 88 + 80 + 8.
  EXPECT_EQ("人民币", screen_text(144 + 96 + 80, line_y(5), 6, 14));  // after the price
  EXPECT_EQ("％", screen_text(144 + 96 + 80, line_y(6), 2, 14));      // after the rate
  EXPECT_EQ(3, vga_pixel(144 + 8, line_y(0) + 17));
}

TEST_F(RecordFormTest, CurrentFieldIsRedOnBlueOrOnGreenForCodes) {
  // L is no complete style code, so Esc first brings the not-found question, which takes the first
  // n; the second n answers the save question.
  script_keys({'N', '5', kKeyDown, kKeyDown, 'L', kKeyEsc, 'n', 'n'});
  // Two keys are read after N5, five after L. The pixel at the corner of the text gives the
  // background: 1 blue, 2 green, 3 cyan.
  watch(0, 2, kValueX, line_y(0), 8, 12);
  watch(1, 5, kValueX, line_y(2), 4, 12, "form_code_field");
  watch(2, 5, kValueX, line_y(0), 8, 14);
  RecordForm form;
  open_form(form);
  form.form_edit();
  EXPECT_EQ("N5      ", g_capture[0].text);
  EXPECT_EQ(1, g_capture[0].pixel);
  EXPECT_EQ("L   ", g_capture[1].text);
  EXPECT_EQ(2, g_capture[1].pixel);
  EXPECT_EQ("N5      ", g_capture[2].text);  // a finished field: yellow on cyan
  EXPECT_EQ(3, g_capture[2].pixel);
}

TEST_F(RecordFormTest, ScrollsOneLineAtATimePastTheMaximumLines) {
  script_keys(keys({downs(4), {kKeyPgUp, kKeyPgDn, kKeyHome, kKeyEnd}, {kKeyEsc, 'n'}}));
  RecordForm form;
  open_form(form, 4);
  EXPECT_EQ(4, form.line_count());
  EXPECT_EQ(FormAnswer::kDoNotSave, form.form_edit());
  EXPECT_EQ(1, form.first_shown());
  EXPECT_EQ(3, form.current_line());
  EXPECT_EQ("损耗日期", screen_text(kLabelX, line_y(0), 8, 0));
  EXPECT_EQ("数量    ", screen_text(kLabelX, line_y(3), 8, 0));
  EXPECT_STREQ("", form.field(kQuantity - 1).text.get());  // PgUp, PgDn, Home, End did nothing
}

TEST_F(RecordFormTest, ScrollsBackWithUpOnTheTopLineAndBeepsAtBothEnds) {
  // Eight Downs reach the last of the nine lines and eight Ups the first again, all without a
  // sound. Enter moves on like Down, so it beeps on the last line as well.
  script_keys(keys({{kKeyUp},
                    downs(kEditable - 1),
                    {kKeyEnter, kKeyDown},
                    std::vector<KeyCode>(8, kKeyUp),
                    {kKeyUp, kKeyEsc, 'n'}}));
  RecordForm form;
  open_form(form, 4);
  const uint64_t tones = speaker_tone_count();
  form.form_edit();
  EXPECT_EQ(4u, beeps_since(tones));  // Up on the first, Enter and Down on the last, Up on the first
  EXPECT_EQ(0, form.first_shown());
  EXPECT_EQ(0, form.current_line());
  EXPECT_EQ("单号    ", screen_text(kLabelX, line_y(0), 8, 0));
}

TEST_F(RecordFormTest, LeavingAnAbbreviationPutsTheFullTextOnTheScreen) {
  // Seven Downs reach the remark and Up leaves it. The full text has to replace gs both in the
  // field and on its line, without waiting for form_store.
  script_keys(keys({downs(7), {'g', 's', kKeyUp, kKeyEsc, 'n'}}));
  RecordForm form;
  open_form(form);
  form.form_edit();
  EXPECT_STREQ("广州商务公司", form.field(kRemark - 1).text.get());
  EXPECT_EQ("广州商务公司  ", screen_text(kValueX, line_y(7), 14, 14));
}

TEST_F(RecordFormTest, TextWithoutAbbreviationStays) {
  script_keys({'g', 'x', kKeyDown, kKeyEsc, 'n'});
  RecordForm form;
  open_form(form);
  form.form_edit();
  EXPECT_FALSE(form.failed());
  EXPECT_STREQ("gx", form.field(kNoteNo - 1).text.get());
}

TEST_F(RecordFormTest, MissingCodeIsAddedWithOnlyItsKeyByEnterBeforeTheSaveQuestion) {
  // Down, Down, L, 9, Esc, then the not-found window reads key 5 and the save question key 6.
  // "n" at the save question: the code was added before it was even answered.
  script_keys({kKeyDown, kKeyDown, 'L', '9', kKeyEsc, kKeyEnter, 'n'});
  watch(0, 5, 158 + 34, 208 + 20, 28, 15, "form_code_not_found");
  watch(1, 5, 158 + 50, 208 + 48, 21, 14);
  watch(2, 6, 158 + 30, 208 + 30, 24, 15, "form_save_question");
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kDoNotSave, form.form_edit());
  EXPECT_EQ("在库中没找到这个损耗类型的值", g_capture[0].text);
  EXPECT_EQ("是否添加到库里[Y/N] Y", g_capture[1].text);
  EXPECT_EQ("编辑内容是否存盘[y/n] ? ", g_capture[2].text);
  // Enter took the Y that the question offers. The new code sorts behind L1 and L2, so it is
  // record 3.
  ASSERT_EQ(3, count(kStyles));
  EXPECT_EQ("L9", value(kStyles, 3, 1));
  EXPECT_EQ("<blank>", value(kStyles, 3, 2));
}

TEST_F(RecordFormTest, MissingCodeLeftOutWithN) {
  // q is no answer, and the question goes on waiting. N leaves the table alone while the field
  // keeps its code; the last n is for the save question.
  script_keys({kKeyDown, kKeyDown, 'L', '9', kKeyEsc, 'q', 'N', 'n'});
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kDoNotSave, form.form_edit());
  EXPECT_EQ(2, count(kStyles));
  EXPECT_STREQ("L9", form.field(kStyle - 1).text.get());
}

TEST_F(RecordFormTest, MissingGoodsCodeIsReportedAndKept) {
  // Goods are checked but cannot be added from here: there is only a message, closed by k. The
  // last Esc is pressed at the save question and gives an answer of its own, neither kSave nor
  // kDoNotSave.
  script_keys({kKeyDown, kKeyDown, kKeyDown, 'G', '9', '9', '9', kKeyEsc, 'k', kKeyEsc});
  watch(0, 8, 158 + 80, 208 + 48, 19, 14);
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kEsc, form.form_edit());
  EXPECT_EQ("请加入他所在的库中!", g_capture[0].text);
  EXPECT_STREQ("G999", form.field(kGoodsNo - 1).text.get());
  EXPECT_EQ(5, count(kGoods));
}

TEST_F(RecordFormTest, KnownGoodsCodeFillsTheDerivedName) {
  // Esc leaves the field too, so the code has to be checked and its name fetched although the
  // cursor never went to another line.
  script_keys({kKeyDown, kKeyDown, kKeyDown, 'G', '0', '0', '3', kKeyEsc, 'y'});
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kSave, form.form_edit());
  EXPECT_STREQ("商品G003", form.field(kGoodsName - 1).text.get());
}

TEST_F(RecordFormTest, EnterAtTheSaveQuestionGoesBackToTheFieldWithAllTextsKept) {
  script_keys({'N', '1', kKeyDown, kKeyEsc, kKeyEnter, '2', kKeyEsc, 'y'});
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kSave, form.form_edit());
  EXPECT_EQ(1, form.current_line());  // back on the date field where Esc was pressed
  EXPECT_STREQ("N1", form.field(kNoteNo - 1).text.get());
  // Typing in the date field overwrites: back at its first character, the 2 replaces the 1 of
  // 1997.
  EXPECT_STREQ("2997.03.08", form.field(kLossDate - 1).text.get());
  EXPECT_EQ("N1      ", screen_text(kValueX, line_y(0), 8, 14));
}

TEST_F(RecordFormTest, InsOffersThePickListOfCodeFieldsOnly) {
  // If Ins opened a list on the note number, the a would go there and not into the field. In the
  // lists Tab leads to the entries, then Down to the second and End to the last.
  script_keys(keys({{kKeyIns, 'a'},
                    downs(2),
                    {kKeyIns, kKeyTab, kKeyDown, kKeyEnter},
                    {kKeyDown, kKeyIns, kKeyTab, kKeyEnd, kKeyEnter, kKeyEsc, 'y'}}));
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kSave, form.form_edit());
  EXPECT_STREQ("a", form.field(kNoteNo - 1).text.get());  // Ins on a plain field does nothing
  EXPECT_STREQ("L2", form.field(kStyle - 1).text.get());
  EXPECT_STREQ("G005", form.field(kGoodsNo - 1).text.get());
  EXPECT_STREQ("商品G005", form.field(kGoodsName - 1).text.get());
  EXPECT_EQ(2, count(kStyles));
}

TEST_F(RecordFormTest, PickListOpensOverTheFormWithTheFieldLabelAsTitle) {
  draw_desktop();
  // Down, Down, Ins, then inside the pick list: Tab (key 3), Down (key 4), Enter (key 5).
  script_keys({kKeyDown, kKeyDown, kKeyIns, kKeyTab, kKeyDown, kKeyEnter, kKeyEsc, 'n'});
  watch(0, 5, 144 + 8, 109, 8, 12, "form_pick_list");
  watch(1, 5, 144 + 8, 109 + 36 + 18, 4, 15);  // the second code, highlighted
  watch(2, 6, kValueX, line_y(2), 4, 12);      // back in the field, the code taken over
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kDoNotSave, form.form_edit());
  EXPECT_EQ("损耗类型", g_capture[0].text);
  EXPECT_EQ("L2  ", g_capture[1].text);
  EXPECT_EQ("L2  ", g_capture[2].text);
  EXPECT_EQ(2, g_capture[2].pixel);
}

struct ComputeCase {
  const char* letters;
  // before is what the amount holds ahead of form_store, after what the record must hold once it
  // is done.
  double quantity, price, before, after;
  int beeps;
};

class ComputedFieldTest : public RecordFormTest, public ::testing::WithParamInterface<ComputeCase> {};

TEST_P(ComputedFieldTest, StoreComputesTheAmount) {
  // Replaces the fixture's tables to give the amount other letters; the form must not be open yet,
  // as it reads them on opening.
  make_tables(GetParam().letters);
  const ComputeCase& c = GetParam();
  script_keys({'x'});  // closes the error box when there is one
  RecordForm form;
  open_form(form);
  // Set directly, without form_edit, so the result can only come from form_store.
  form.field(kQuantity - 1).number = c.quantity;
  form.field(kPrice - 1).number = c.price;
  form.field(kAmount - 1).number = c.before;
  const uint64_t tones = speaker_tone_count();
  EXPECT_EQ(0, form.form_store());
  EXPECT_EQ(static_cast<uint64_t>(c.beeps), beeps_since(tones));
  EXPECT_FALSE(form.failed());
  double stored = -1;
  ASSERT_EQ(0, get_double(form.record(), kAmount, &stored));
  EXPECT_DOUBLE_EQ(c.after, stored);
}

// The third letter A adds, B subtracts, C multiplies and D divides: 3 / 2.5 = 1.2. With a price of
// 0 the division puts 0 in place of the old 9. E is no operation: the amount keeps its 42 and the
// error box beeps once, yet form_store still returns 0.
INSTANTIATE_TEST_SUITE_P(Operators, ComputedFieldTest,
                         ::testing::Values(ComputeCase{"FGA", 3, 2.5, 0, 5.5, 0}, ComputeCase{"FGB", 3, 2.5, 0, 0.5, 0},
                                           ComputeCase{"FGC", 3, 2.5, 0, 7.5, 0}, ComputeCase{"FGD", 3, 2.5, 0, 1.2, 0},
                                           ComputeCase{"FGD", 3, 0, 9, 0, 0},  // nothing divided by 0 is 0
                                           ComputeCase{"FGE", 3, 2.5, 42, 42, 1}));

TEST_F(RecordFormTest, StoredRecordLoadsBackWithItsTexts) {
  script_keys({'N',      '7', kKeyDown, kKeyDown, 'L', '1', kKeyDown, 'G', '0',     '0', '2',
               kKeyDown, '4', kKeyDown, '1',      '.', '5', kKeyDown, '9', kKeyEsc, 'y'});
  {
    RecordForm form;
    open_form(form);
    ASSERT_EQ(FormAnswer::kSave, form.form_edit());
    // The cursor does not stop on the keeper, so its text is set directly; 11 is ten characters
    // and the closing zero.
    copy_text(form.field(kKeeper - 1).text.get(), 11, "张三");
    // The check date is emptied: it is stored blank.
    form.field(kCheckDate - 1).text[0] = '\0';
    form.field(kCheckDate - 1).blank = true;
    ASSERT_EQ(0, form.form_store());
    ASSERT_EQ(0, record_append(form.table(), form.record()));
    form.form_mark_changed(kNotes);
  }
  // 4 times 1.5, worked out by form_store although no key touched the amount.
  EXPECT_EQ("6", value(kNotes, 1, kAmount));
  EXPECT_EQ("<blank>", value(kNotes, 1, kCheckDate));
  EXPECT_EQ("1997.3.8", value(kNotes, 1, kLossDate));
  RecordForm form;
  open_form(form);
  // form_goto counts records from 0 and value() from 1; both mean the first one here.
  ASSERT_EQ(0, form.form_goto(0));
  ASSERT_EQ(0, form.form_load());
  EXPECT_STREQ("N7", form.field(kNoteNo - 1).text.get());
  EXPECT_STREQ("1997.03.08", form.field(kLossDate - 1).text.get());
  EXPECT_STREQ("商品G002", form.field(kGoodsName - 1).text.get());
  EXPECT_STREQ("1.5", form.field(kPrice - 1).text.get());
  EXPECT_STREQ("6", form.field(kAmount - 1).text.get());
  EXPECT_STREQ("张三", form.field(kKeeper - 1).text.get());
  EXPECT_STREQ("", form.field(kCheckDate - 1).text.get());
  EXPECT_TRUE(form.field(kCheckDate - 1).blank);

  // Passing through the blank date field leaves it blank: it shows empty and is stored blank.
  script_keys(keys({downs(kEditable - 1), {kKeyUp, kKeyEsc, 'y'}}));
  ASSERT_EQ(FormAnswer::kSave, form.form_edit());
  EXPECT_STREQ("", form.field(kCheckDate - 1).text.get());
  EXPECT_EQ("          ", screen_text(kValueX, line_y(8), 10, 14));
  ASSERT_EQ(0, form.form_store());
  ASSERT_EQ(0, form.form_goto(0));
  ASSERT_EQ(0, record_update(form.table(), form.record()));
  EXPECT_EQ("<blank>", value(kNotes, 1, kCheckDate));
  EXPECT_EQ("1997.3.8", value(kNotes, 1, kLossDate));
}

// The texts are fitted to ten columns and hold less than the numbers: -12345.6789 shows as
// -12345.679. Storing from the text would lose digits, so an untouched field has to store the
// number it loaded, and a blank one has to stay blank and not become 0.
TEST_F(RecordFormTest, BlankAndLongNumbersLoadAsTheyAreAndStoreUnchanged) {
  make_notes({{A("N1"), D(1997, 3, 8), A("L1"), A("G001"), A("商品G001"), Blank(), N(-12345.6789), N(12345678901.5),
               N(0.1234567891), A(""), A(""), D(1997, 3, 8), A("")}});
  RecordForm form;
  open_form(form);
  ASSERT_EQ(0, form.form_goto(0));
  ASSERT_EQ(0, form.form_load());
  EXPECT_STREQ("", form.field(kQuantity - 1).text.get());
  EXPECT_STREQ("-12345.679", form.field(kPrice - 1).text.get());  // rounded to fit 10 columns
  EXPECT_STREQ("1.2346e+10", form.field(kAmount - 1).text.get());
  EXPECT_STREQ("0.12345679", form.field(kRate - 1).text.get());

  // Through every line and stored: the numbers nobody changed keep their values.
  script_keys(keys({downs(kEditable - 1), {kKeyEsc, 'y'}}));
  ASSERT_EQ(FormAnswer::kSave, form.form_edit());
  EXPECT_EQ("          ", screen_text(kValueX, line_y(4), 10, 14));
  ASSERT_EQ(0, form.form_store());
  ASSERT_EQ(0, form.form_goto(0));
  ASSERT_EQ(0, record_update(form.table(), form.record()));
  EXPECT_EQ("<blank>", value(kNotes, 1, kQuantity));
  EXPECT_EQ("-12345.6789", value(kNotes, 1, kPrice));
  EXPECT_EQ("0.1234567891", value(kNotes, 1, kRate));

  // A number typed into the blank field is taken.
  script_keys(keys({downs(4), {'7', kKeyEsc, 'y'}}));
  // form_edit starts on the first line again though the last run ended on the ninth, so four Downs
  // reach the quantity.
  ASSERT_EQ(FormAnswer::kSave, form.form_edit());
  ASSERT_EQ(0, form.form_store());
  EXPECT_EQ(7, form.field(kQuantity - 1).number);
  EXPECT_FALSE(form.field(kQuantity - 1).blank);
}

TEST_F(RecordFormTest, ShortNumberOutsideItsRangeIsRefusedInTheField) {
  // The quantity as a short field: 99999 would be stored wrapped round as -31073.
  make_table(kNotes,
             {"NoteNo", "LossDate", "Style", "GoodsNo", "GoodsName", "Quantity", "Price", "Amount", "Rate", "Keeper",
              "Remark", "CheckDate", "Explain"},
             {"A8", "D", "A4", "A4", "A20", "S", "$", "N", "N", "A10", "A30", "D", "A10"}, {}, false);
  // The first value is far above the range, the second just one below it, though it would still
  // fit 16 bits.
  for (const char* typed : {"99999", "-32768"}) {
    SCOPED_TRACE(typed);
    std::vector<KeyCode> typing;
    for (const char* c = typed; *c; ++c) typing.push_back(static_cast<KeyCode>(*c));
    // Esc on the field brings the message (closed by 'x'), not the save question;
    // the field keeps the text until it is mended.
    script_keys(
        keys({downs(4), typing, {kKeyEsc, 'x'}, std::vector<KeyCode>(6, kKeyBackspace), {'1', '2', kKeyEsc, 'y'}}));
    // Four Downs, the typed characters and Esc make 10 keys for 99999 and 11 for -32768; at that
    // wait the message is open. The six Backspaces are enough for the longer text and one more
    // than the shorter needs.
    watch(0, 4 + static_cast<uint32_t>(std::strlen(typed)) + 1, 150 + 8 + 22, 200 + 8 + 20, 31, 15);
    RecordForm form;
    open_form(form);
    EXPECT_EQ(FormAnswer::kSave, form.form_edit());
    EXPECT_EQ("数值必须在 -32767 到 32767 之间", g_capture[0].text);
    EXPECT_EQ(12, form.field(kQuantity - 1).short_value);
  }
}

TEST_F(RecordFormTest, TwentyNinthFebruaryOfACenturyIsKeptAsTheDayBefore) {
  // The date field lets 1900.02.29 stand; the table's calendar has no such day.
  script_keys({kKeyDown, '1', '9', '0', '0', '0', '2', '2', '9', kKeyEsc, 'y'});
  // The digits overwrite 1997.03.08 and step over the points. 1900 divides by 100 but not by 400,
  // so it is no leap year. The field's text is corrected before form_store, so the screen text and
  // the stored date agree.
  RecordForm form;
  open_form(form);
  EXPECT_EQ(FormAnswer::kSave, form.form_edit());
  EXPECT_FALSE(form.failed());
  EXPECT_STREQ("1900.02.28", form.field(kLossDate - 1).text.get());
  ASSERT_EQ(0, form.form_store());
  ASSERT_EQ(0, record_append(form.table(), form.record()));
  EXPECT_EQ("1900.2.28", value(kNotes, 1, kLossDate));
}

TEST_F(RecordFormTest, MarkChangedSetsTheFlagInEveryRecord) {
  RecordForm form;
  open_form(form);
  form.form_mark_changed(kNotes);
  EXPECT_FALSE(form.failed());
  std::string expected(40, '0');
  // The table's id is the place of its flag, so just this one of the 40 characters changes, and it
  // has to in all three records.
  expected[kNotes] = '1';
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(expected, value(kChangeFlags, n, 2)) << n;
}

}  // namespace
