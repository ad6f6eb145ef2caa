// storedoc-keyscript compile SOURCE OUT | decompile SCRIPT [OUT]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/keyscript/keyscript.h"
#include "tools/usage.h"

namespace {

// Binary mode matters for compiled scripts, where 0x0A and 0x0D are data and must arrive
// unchanged.
bool read_file(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int usage() {
  std::fputs(
      "usage: storedoc-keyscript compile SOURCE OUT\n"
      "       storedoc-keyscript decompile SCRIPT [OUT]\n",
      stderr);
  // Exit code 2 marks a wrong call; files that can't be read or compiled give 1.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (usage_asked(argc, argv,
                  "usage: storedoc-keyscript compile SOURCE OUT\n       storedoc-keyscript decompile SCRIPT [OUT]\n"))
    return 0;
  if (argc < 3) return usage();
  std::string mode = argv[1];
  std::string input;
  // The input is read before the mode is looked at, so an unreadable file is reported even when
  // the mode is unknown.
  if (!read_file(argv[2], &input)) {
    std::fprintf(stderr, "storedoc-keyscript: cannot read %s\n", argv[2]);
    return 1;
  }
  if (mode == "compile" && argc == 4) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!compile_key_script(input, &bytes, &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
      return 1;
    }
    // Opened only after a successful compile, because opening empties the file: a source with
    // errors leaves an earlier output as it was.
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "storedoc-keyscript: cannot write %s\n", argv[3]);
      return 1;
    }
    // The size goes to standard error with the limit, so the author of a script sees how much room
    // is left.
    std::fprintf(stderr, "%s: %zu of %zu bytes\n", argv[3], bytes.size(), kKeyScriptLimit);
    return 0;
  }
  if (mode == "decompile" && (argc == 3 || argc == 4)) {
    std::string text = decompile_key_script(std::vector<uint8_t>(input.begin(), input.end()));
    // Without an output path the text goes to standard output, with nothing else mixed in.
    if (argc == 3) {
      std::fputs(text.c_str(), stdout);
      return 0;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    return out ? 0 : 1;
  }
  // Reached by an unknown mode and by a known one with the wrong number of arguments.
  return usage();
}
