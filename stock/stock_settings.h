// The stock settings of one goods: the actual stock, its amount, the highest and
// lowest limits, the estimated monthly sales and the storage place, set up for a
// goods that STORE does not hold yet or changed for one that it holds.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"
#include "tables/first_failure.h"
#include "tables/open_table.h"

class StockSettings {
 public:
  StockSettings();
  ~StockSettings() = default;
  StockSettings(const StockSettings&) = delete;
  StockSettings& operator=(const StockSettings&) = delete;

  void stock_settings_run();

  struct NumberSetting {
    uint8_t field;
    double stored;
    double edited;
  };
  // In the order of the dialogue's lines: 21 stock, 22 amount, 9 highest, 10 lowest, 11 monthly sales.
  NumberSetting numbers[5];
  char name[25];
  char model[17];
  char origin[9];
  char unit[9];
  char maker[25];
  double price;
  char place_edited[32];
  char place_stored[32];
  char goods[17];
  int16_t new_goods;
  RecordNumber record_number_;

 private:
  bool choose_goods();
  bool load();
  bool read_goods();
  // true when the user answered "y" to the save question.
  bool dialogue();
  // false after Esc, which ends the pass.
  bool edit_number(int line);
  bool edit_place();
  enum class SaveAnswer { kDoNotSave, kSave, kAgain };
  // Enter asks for another pass.
  SaveAnswer ask_save();
  void write();
  // true when the code passed; else the error box is shown and the action stops.
  bool ok(ErrorCode code) { return failure_.ok(code); }

  OpenTable store_;
  FirstFailure failure_;
};
