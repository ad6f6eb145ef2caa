// DOS file handles: binary or text mode. Names are DOS-style or host paths and
// go through the drive map. Text mode writes CR LF for LF, reads CR LF and LF as
// line ends and stops at Ctrl-Z.
#pragma once
#include <cstdint>

enum DosOpenMode { kDosRead = 0, kDosWrite = 1, kDosReadWrite = 2, kDosCreate = 3, kDosAppend = 4 };

// Returns a handle >= 0, or -1 when the file cannot be opened.
int dos_open(const char* name, DosOpenMode mode, bool text);
// False when what was written could not all reach the file (a full disk).
bool dos_close(int handle);
// Bytes read (0 at the end, -1 on error).
int32_t dos_read(int handle, void* buffer, uint32_t size);
int32_t dos_write(int handle, const void* buffer, uint32_t size);
// Absolute seek; false when the position is not valid.
bool dos_seek(int handle, int32_t position);
// Text mode: reads one line without its line end (bounded, NUL included);
// false at the end of the text.
bool dos_read_line(int handle, char* out, uint32_t out_size);
bool dos_remove(const char* name);
bool dos_exists(const char* name);

// RAII holder so an early return closes the file.
class DosFile {
 public:
  DosFile(const char* name, DosOpenMode mode, bool text) : handle_(dos_open(name, mode, text)) {}
  ~DosFile() {
    if (handle_ >= 0) dos_close(handle_);
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  bool ok() const { return handle_ >= 0; }
  int handle() const { return handle_; }

 private:
  int handle_;
};
