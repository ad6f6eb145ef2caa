// Random key sequences into every edit control, the lookup pop-up and the record
// form on a small demo table set: nothing may crash, write out of bounds or hang.
// The first byte picks the target; the rest become keys (a byte below 200 picks
// one of the keys the dialogues know, the others start a raw 16-bit key).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/date_field.h"
#include "forms/lookup_field.h"
#include "forms/number_field.h"
#include "forms/record_form.h"
#include "forms/text_field.h"
#include "fuzz/glyph_source.h"
#include "fuzz/scratch_dir.h"
#include "platform/clock/clock.h"
#include "platform/dos/dos.h"
#include "platform/engine/engine.h"
#include "platform/vga/vga.h"
#include "screen/key_source.h"
#include "tables/table_directory.h"

namespace {

const KeyCode kKeys[] = {kKeyBackspace, kKeyTab, kKeyEnter, kKeyEsc,  kKeyHome, kKeyUp,  kKeyPgUp, kKeyLeft,
                         kKeyRight,     kKeyEnd, kKeyDown,  kKeyPgDn, kKeyIns,  kKeyDel, kKeyF4,   kKeyF5,
                         'y',           'n',     'Y',       'N',      'G',      'L',     '0',      '1',
                         '2',           '9',     '.',       '>',      '=',      'g',     's',      ' ',
                         0xA1B0,        0xA1B1,  0x00B0,    0x41B0,   0x0A41};
// Together with the 80 closing keys a script holds at most 600 keys, far below the limit in
// hang_guard. Raise both together.
constexpr size_t kMaxKeys = 520;

std::vector<KeyCode> decode_keys(const uint8_t* data, size_t size) {
  std::vector<KeyCode> keys;
  for (size_t i = 0; i < size && keys.size() < kMaxKeys; ++i) {
    // A raw key takes three bytes: the marker, then the low and the high byte, so C8 41 00 becomes
    // 0x0041. A marker with fewer than two bytes behind it falls back to the table, which keeps
    // the reads inside the input.
    if (data[i] < 200 || i + 2 >= size) {
      keys.push_back(kKeys[data[i] % (sizeof kKeys / sizeof kKeys[0])]);
    } else {
      keys.push_back(static_cast<KeyCode>(data[i + 1] | data[i + 2] << 8));
      i += 2;
    }
  }
  return keys;
}

// The keys as a key script, ended by enough Esc and "n" to leave any dialogue.
void script(const std::vector<KeyCode>& keys) {
  std::vector<uint8_t> bytes;
  auto put = [&](KeyCode k) {
    uint8_t lo = static_cast<uint8_t>(k), hi = static_cast<uint8_t>(k >> 8);
    if (lo == 0x9E) lo = 0x9D;  // no captions: they would shift the pairs
    bytes.push_back(lo);
    // A high byte of 0x0A is written twice, so key 0x0A41 becomes 41 0A 0A; other keys take two
    // bytes.
    if (hi == 0x0A) bytes.push_back(0x0A);
    bytes.push_back(hi);
  };
  for (KeyCode k : keys) put(k);
  for (int i = 0; i < 40; ++i) {
    put(kKeyEsc);
    put('n');
  }
  key_script_set_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A run that reads far more keys than the script holds is stuck in a loop.
void hang_guard(uint64_t, uint32_t) {
  // setup installs this as the clock's wait hook, so the check is made whenever the clock calls
  // it. The abort turns an endless dialogue into a crash that the fuzzer records.
  if (key_script_keys_read() > 4000) {
    std::fprintf(stderr, "forms_fuzz: still reading keys after the script ended\n");
    std::abort();
  }
}

void table(TableId id, std::vector<const char*> names, std::vector<const char*> types,
           const std::vector<std::vector<const char*>>& rows, bool keyed = true) {
  const char* name = table_name(id);
  table_delete(name);
  table_create_keyed(name, static_cast<short>(names.size()), names.data(), types.data(), keyed ? 1 : 0);
  TableHandle h;
  RecordHandle r;
  if (table_open(name, &h, 0, 0)) return;
  if (recbuf_open(h, &r) == 0) {
    for (const auto& row : rows) {
      recbuf_empty(r);
      for (size_t i = 0; i < row.size(); ++i) {
        const FieldHandle f = static_cast<FieldHandle>(i + 1);
        if (types[i][0] == 'A')
          put_alpha(r, f, row[i]);
        else if (types[i][0] == 'S')
          put_short(r, f, static_cast<short>(std::atoi(row[i])));
        else if (types[i][0] == 'D')
          put_date(r, f, std::atoi(row[i]));
        else
          put_double(r, f, std::atof(row[i]));
      }
      record_append(h, r);
    }
    recbuf_close(r);
  }
  table_close(h);
}

// The goods the lookups list; the lookup's Del may delete some.
constexpr RecordNumber kGoodsCount = 25;

void make_goods_table() {
  std::vector<std::vector<const char*>> goods;
  static char keys[kGoodsCount][8];
  for (int i = 0; i < kGoodsCount; ++i) {
    std::snprintf(keys[i], sizeof keys[i], "G%03d", (i + 1) % 1000);
    goods.push_back({keys[i], "商品", "1.5", "35000", "7"});
  }
  table(kGoods, {"GoodsNo", "GoodsName", "Price", "Made", "Stock"}, {"A4", "A20", "N", "D", "S"}, goods);
}

void make_demo_tables() {
  table(kEngch, {"FieldName", "Kind", "Number", "Code", "Label"}, {"A24", "A1", "S", "A6", "A8"},
        {{"NoteNo", "E", "0", "", "单号"},
         {"LossDate", "E", "0", "", "损耗日期"},
         {"Style", "Z", "25", "", "损耗类型"},
         {"GoodsNo", "G", "0", "ABC", "商品编号"},
         {"GoodsName", "X", "0", "BD", "商品名称"},
         {"Quantity", "E", "0", "", "数量"},
         {"Price", "E", "0", "", "单价"},
         {"Amount", "A", "0", "FGD", "金额"},
         {"Rate", "P", "0", "", "比例"},
         {"Keeper", "M", "0", "", "保管员"},
         {"Remark", "E", "0", "", "备注"},
         {"Made", "E", "0", "", "日期"},
         {"Stock", "E", "0", "", "库存"},
         {"Code", "E", "0", "", "代码"},
         {"Name", "E", "0", "", "名称"},
         {"Short", "E", "0", "", "简称"},
         {"Full", "E", "0", "", "全称"},
         {"Flags", "E", "0", "", "标志"}});
  table(kLoss,
        {"NoteNo", "LossDate", "Style", "GoodsNo", "GoodsName", "Quantity", "Price", "Amount", "Rate", "Keeper",
         "Remark"},
        {"A8", "D", "A4", "A4", "A20", "N", "$", "N", "N", "A10", "A30"}, {}, false);
  table(25, {"Code", "Name"}, {"A4", "A20"}, {{"L1", "破损"}, {"L2", "丢失"}});
  make_goods_table();
  table(kCodeTran, {"Short", "Full"}, {"A10", "A40"}, {{"gs", "广州商务公司"}});
  table(kChangeFlags, {"Name", "Flags"}, {"A10", "A40"}, {{"one", "0000000000"}}, false);
}

// In memory where the host has it (scripts/fuzz.sh puts the run's folder in
// /dev/shm): every table write syncs, which on a disk costs milliseconds per input.
bool setup() {
  if (!enter_scratch_dir("forms-fuzz")) return false;
  (void)link_glyph_file();
  vga_reset();
  clock_use_virtual(true);
  clock_set_wait_hook(hang_guard);
  dos_set_stop_after_script(kDosNeverStop);
  dos_set_fixed_date(DosDate{1997, 3, 8});
  reset_table_directory();
  return engine_init() == 0;
}

template <class Field>
void drive(Field& field, const std::vector<KeyCode>& keys) {
  // The edit controls get their keys directly, without the key script. Some keys also trigger a
  // call a dialogue would make, after the field has handled the key itself: F4 leaves the field,
  // F5 enters it again, Ins sets a text that is no number, and Home clears it.
  field.activate();
  for (size_t i = 0; i < keys.size(); ++i) {
    field.handle_key(keys[i]);
    if (keys[i] == kKeyF4) field.deactivate();
    if (keys[i] == kKeyF5) field.activate();
    if (keys[i] == kKeyIns) field.set_value("1997.02.3啊");
    if (keys[i] == kKeyHome) field.clear();
  }
  (void)field.get_value();
}

RecordNumber record_count(TableId id) {
  TableHandle h;
  RecordNumber count = -1;
  if (table_open(table_name(id), &h, 0, 0) == 0) {
    (void)table_record_count(h, &count);
    table_close(h);
  }
  return count;
}

// The tables are made once; an input changes only the loss table (its
// notes), CHANFLAG (the change mark) and the goods (a lookup's Del), which
// are put back before an input that reads them when an earlier one may have
// moved them: making every table afresh for each input took most of its
// time, and so did looking at all three for every input.
bool g_tables_made = false;
bool g_goods_touched = false;  // a lookup saw Del, or a form ran
bool g_notes_touched = false;  // a form ran

void put_back_goods() {
  if (!g_tables_made) {
    make_demo_tables();
    g_tables_made = true;
  }
  if (g_goods_touched && record_count(kGoods) != kGoodsCount) make_goods_table();
  g_goods_touched = false;
}

void put_back_notes() {
  put_back_goods();
  if (!g_notes_touched) return;
  g_notes_touched = false;
  if (record_count(kLoss) != 0) table_empty(table_name(kLoss));
  TableHandle h;
  RecordHandle r;
  if (table_open(table_name(kChangeFlags), &h, 0, 0) == 0) {
    char flags[48] = {};
    if (recbuf_open(h, &r) == 0) {
      if (record_first(h) == 0 && record_get(h, r) == 0 && get_alpha(r, 2, sizeof flags, flags) == 0 &&
          std::string(flags) != "0000000000") {
        put_alpha(r, 2, "0000000000");
        record_update(h, r);
      }
      recbuf_close(r);
    }
    table_close(h);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setup();
  if (!ready || size == 0) return 0;
  const std::vector<KeyCode> keys = decode_keys(data + 1, size - 1);
  const uint16_t width = static_cast<uint16_t>(1 + data[0] / 8 % 12);
  switch (data[0] % 5) {
    case 0: {
      TextField f(600, 460, width, 14, 1);  // near the corner: drawing runs off the screen
      drive(f, keys);
      break;
    }
    case 1: {
      NumberField f(80, 90, width, 14, 1);
      drive(f, keys);
      break;
    }
    case 2: {
      DateField f(80, 90, 14, 1);
      drive(f, keys);
      break;
    }
    case 3: {
      put_back_goods();
      for (KeyCode k : keys) g_goods_touched = g_goods_touched || k == kKeyDel;
      script(keys);
      static const char columns[] = {1, 2, 3, 4, 5, 0};
      LookupField lookup(static_cast<int16_t>(width), table_name(kGoods), columns, data[0] & 0x80 ? "A" : "商品编号");
      if (lookup.lookup_run() == 1) {
        (void)lookup.lookup_result_position();
        (void)lookup.lookup_result_text();
      }
      break;
    }
    default: {
      put_back_notes();
      g_goods_touched = g_notes_touched = true;
      script(keys);
      RecordForm form;
      FormFrame frame;
      frame.max_lines = static_cast<int16_t>(width % 9 + 1);
      form.form_set_frame(frame);
      if (form.form_open(kLoss, false) == 0) {
        form.form_clear(true);
        if (form.form_edit() == FormAnswer::kSave && form.form_store() == 0) {
          record_append(form.table(), form.record());
          form.form_mark_changed(kLoss);
        }
      }
      break;
    }
  }
  return 0;
}
