/* Edge coverage for AFL++ from GCC's own instrumentation.
 *
 * The whole fuzzing build is compiled with -fsanitize-coverage=trace-pc,trace-cmp,
 * so GCC calls __sanitizer_cov_trace_pc at the start of every basic block and the
 * trace-cmp hooks before every comparison. AFL++'s runtime (afl-compiler-rt.o,
 * linked into the fuzz targets only) supplies the shared coverage map, the fork
 * server and the comparison hooks that feed its input-to-state stage; here each
 * block hit is turned into an AFL edge (previous block, this block) in that map.
 *
 * Every other program of that build (tests, tools) links this file too but not the
 * runtime: the weak references stay null there and every hook returns at once. */
#include <stdint.h>

#define NO_COVERAGE __attribute__((no_sanitize_coverage))
#define FALLBACK __attribute__((weak, no_sanitize_coverage))

extern uint8_t* __afl_area_ptr __attribute__((weak));
extern uint32_t __afl_map_size __attribute__((weak));

static __thread uintptr_t previous_block;

NO_COVERAGE void __sanitizer_cov_trace_pc(void) {
  if (!&__afl_area_ptr || !__afl_area_ptr) return;
  uintptr_t pc = (uintptr_t)__builtin_return_address(0);
  /* Block addresses are fixed for a whole campaign (the fork server forks one
   * loaded image), so a hash of the address names the block. */
  uint32_t block = (uint32_t)((pc ^ (pc >> 17)) * 0x9E3779B1u) >> 16;
  uint32_t size = &__afl_map_size && __afl_map_size ? __afl_map_size : 65536u;
  uint8_t* cell = &__afl_area_ptr[(block ^ previous_block) % size];
  *cell = (uint8_t)(*cell + 1 + (*cell == 0xFF)); /* never wraps to zero */
  previous_block = block >> 1;
}

/* Comparison hooks for the programs that run without AFL++'s runtime. */
FALLBACK void __sanitizer_cov_trace_cmp1(uint8_t a, uint8_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmp2(uint16_t a, uint16_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmp4(uint32_t a, uint32_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmp8(uint64_t a, uint64_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp1(uint8_t a, uint8_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp2(uint16_t a, uint16_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp4(uint32_t a, uint32_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_const_cmp8(uint64_t a, uint64_t b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmpf(float a, float b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_cmpd(double a, double b) {
  (void)a;
  (void)b;
}
FALLBACK void __sanitizer_cov_trace_switch(uint64_t value, uint64_t* cases) {
  (void)value;
  (void)cases;
}
