// Proof that the fuzzing is guided by coverage: this target aborts only for
// inputs that begin with the GB2312 text "库存" and "!!", one byte compared at a
// time. Blind mutation would need about 2^48 tries to hit six given bytes; the
// coverage map rewards each byte found, so AFL++ gets there in seconds. The
// suite runs it expecting the crash (scripts/fuzz.sh --expect-crash).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// volatile: the compiler must not merge the byte tests into one comparison.
volatile const char kGoal[] = "库存!!";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  if (data[0] != static_cast<uint8_t>(kGoal[0])) return 0;
  if (data[1] != static_cast<uint8_t>(kGoal[1])) return 0;
  if (data[2] != static_cast<uint8_t>(kGoal[2])) return 0;
  if (data[3] != static_cast<uint8_t>(kGoal[3])) return 0;
  if (data[4] != static_cast<uint8_t>(kGoal[4])) return 0;
  if (data[5] != static_cast<uint8_t>(kGoal[5])) return 0;
  std::abort();
}
