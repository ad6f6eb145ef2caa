// Random unit journals through the decoder, against a folder as a journal's
// own; a journal that decodes is encoded again and must decode to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/file/unit_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  UnitJournal journal;
  if (!decode_unit_journal(bytes, "/srv/shop/DATA", &journal)) return 0;
  UnitJournal again;
  if (!decode_unit_journal(encode_unit_journal(journal, "/srv/shop/DATA"), "/srv/shop/DATA", &again)) std::abort();
  if (again.id != journal.id || again.entries.size() != journal.entries.size()) std::abort();
  return 0;
}
