// A private folder for the files a fuzz target must hand to a parser by name,
// made once per process and removed with it.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline const std::string& fuzz_folder() {
  static const std::string folder = [] {
    // Under the folder scripts/fuzz.sh makes for a run (STOREDOC_FUZZ_DIR), else TMPDIR or /tmp.
    const char* run = std::getenv("STOREDOC_FUZZ_DIR");
    std::string base = (run && *run ? std::string(run) : std::filesystem::temp_directory_path().string()) +
                       "/storedoc-fuzz-XXXXXX";
    char* made = ::mkdtemp(base.data());
    std::string path = made ? made : ".";
    if (made)
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzz_folder(), ec);
      });
    return path;
  }();
  return folder;
}

// Writes bytes to name inside the folder; its path.
inline std::string fuzz_file(const char* name, const uint8_t* data, size_t size) {
  std::string path = fuzz_folder() + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
