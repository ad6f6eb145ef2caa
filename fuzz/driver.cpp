// A small mutating fuzz driver: runs every file of a corpus directory, then
// mutations of them (bit flips, byte changes, insertions, cuts, splices of
// interesting bytes) until the time is up. Crashes are caught by the sanitizers.
#include <dirent.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Each fuzz target defines this function; main calls it directly, first with the corpus files as
// they are and then with mutated copies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

double now_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The result holds at least one input: a missing or empty directory gives one empty byte string,
// so main can take rng() % corpus.size() without dividing by zero.
std::vector<std::vector<uint8_t>> load_corpus(const std::string& dir) {
  std::vector<std::vector<uint8_t>> corpus;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    closedir(d);
  }
  if (corpus.empty()) corpus.emplace_back();
  return corpus;
}

void mutate(std::vector<uint8_t>* v, std::mt19937* rng) {
  static const uint8_t kInteresting[] = {0x00, 0x0A, 0x0D, 0x1B, 0x7F, 0x80, 0x9E, 0x9F, 0xA1, 0xB0,
                                         0xBB, 0xBC, 0xC8, 0xCD, 0xD0, 0xD2, 0xFF, '1', 'y', 'N'};
  int steps = 1 + static_cast<int>((*rng)() % 8);
  for (int s = 0; s < steps; ++s) {
    // One draw serves three choices: the whole number gives the position, the bits from 8 up the
    // operation and those from 16 up its detail. On ten bytes, r = 0x00030205 gives position 5,
    // operation 2 and kInteresting[3], so 0x1B goes in before the byte at index 5.
    uint32_t r = (*rng)();
    size_t at = v->empty() ? 0 : r % v->size();
    switch ((r >> 8) % 6) {
      case 0:
        if (!v->empty()) (*v)[at] ^= static_cast<uint8_t>(1 << ((r >> 16) % 8));
        break;
      case 1:
        if (!v->empty()) (*v)[at] = static_cast<uint8_t>(r >> 16);
        break;
      case 2:
        v->insert(v->begin() + static_cast<long>(at), kInteresting[(r >> 16) % sizeof kInteresting]);
        break;
      case 3:
        // Cuts 1 to 16 bytes, clipped at the end of the input; at is below the size, so at least
        // one byte goes.
        if (!v->empty()) v->erase(v->begin() + static_cast<long>(at), v->begin() + static_cast<long>(std::min(v->size(), at + 1 + (r >> 16) % 16)));
        break;
      case 4:
        for (int k = 0; k < 8; ++k) v->push_back(static_cast<uint8_t>((*rng)()));
        break;
      default:
        if (!v->empty()) {
          size_t from = (r >> 16) % v->size();
          v->insert(v->begin() + static_cast<long>(at), v->begin() + static_cast<long>(from),
                    v->begin() + static_cast<long>(std::min(v->size(), from + 8)));
        }
        break;
    }
  }
  // The steps may grow the input beyond this in between; the cap holds for what the target gets.
  if (v->size() > 4096) v->resize(4096);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string corpus_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      corpus_dir = argv[i];
    }
  }
  std::vector<std::vector<uint8_t>> corpus = load_corpus(corpus_dir);
  for (const auto& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
  // The fixed seed gives the same sequence of draws on each start; the time limit decides how far
  // it gets.
  std::mt19937 rng(20261222);
  double end = now_seconds() + seconds;
  uint64_t runs = 0;
  while (now_seconds() < end) {
    // mutate changes a copy, so an input is never more than eight steps away from a corpus file.
    std::vector<uint8_t> input = corpus[rng() % corpus.size()];
    mutate(&input, &rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  std::printf("%llu runs\n", static_cast<unsigned long long>(runs));
  return 0;
}
