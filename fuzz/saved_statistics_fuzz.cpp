// Random STACOND texts (the three parameter fields of a saved statistics)
// through the decoder and the texts the dialogue derives from the values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stats/statistics_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three NUL-separated texts, as the fields come out of the table.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = text.find('\0', at);
    parts[i] = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  StoredParameters p;
  if (!decode_stored_statistics(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), &p)) return 0;
  (void)time_basis_text(p.period_count, p.time_basis);
  (void)encode_stored_statistics(p);
  return 0;
}
