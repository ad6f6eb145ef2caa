// Reads a report file for the viewer in blocks of 8192 bytes, only one of them
// in memory, and keeps the offset of every line's start so any line can be read
// by its number. Offsets are of the text as DOS text mode gives it: a CR LF pair
// is one line feed, and a Ctrl-Z ends the text. The line index grows with the
// file, so a report of any length can be browsed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kReportBlockBytes = 8192;
constexpr int kReportReadLine = 720;  // bytes of a line as read_line gives it
constexpr uint8_t kTextEnd = 0x1A;

class ReportReader {
 public:
  explicit ReportReader(const char* file_name);
  virtual ~ReportReader();
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;

  // The line at a text offset, tabs as 8 spaces, padded with spaces to 720
  // bytes and NUL-terminated at byte 720 (buffer holds 721 bytes).
  virtual void read_line(char* buffer, int32_t offset);
  // Records the line starts of the current block.
  virtual void index_block();

  // 155 when the file is not there, 142 when it cannot be opened (shown). 0 or 1.
  int16_t reader_open();
  // 143 when the file cannot be closed (shown). 0 or 1.
  int16_t reader_close();
  // Loads the current block; 1 only when the buffer cannot be had (140 shown).
  int16_t load_block();
  // The character at a text offset, loading the block that holds it; 0x1A at
  // or past the end.
  uint8_t char_at(int32_t offset);

  // Indexing the whole file: the viewer loads and indexes block after block.
  bool last_block() const { return last_block_; }
  void next_block() { ++block_; }
  void previous_block() {
    if (block_ > 0) --block_;
  }
  void set_block(uint32_t block) { block_ = block; }
  void set_indexed() { indexed_ = true; }
  bool single_block() const { return block_starts_.size() <= 1; }

  int32_t line_count() const { return static_cast<int32_t>(line_starts_.size()); }
  int32_t line_start(int32_t line) const;
  // 40-byte steps of the widest line (the line before the last).
  int16_t horizontal_limit() const { return horizontal_limit_; }
  // Bytes this reader holds in memory: the block and the two indexes.
  size_t held_bytes() const;

 private:
  // The block that holds a text offset, once the file is indexed.
  uint32_t block_of(int32_t offset) const;

  char file_name_[36];
  std::unique_ptr<uint8_t[]> block_buffer_;  // kReportBlockBytes once allocated
  uint32_t block_ = 0;
  bool last_block_ = false;
  bool first_block_ = true;
  std::vector<int32_t> line_starts_;
  int32_t block_length_ = 0;
  int32_t bytes_read_ = 0;
  int32_t block_begin_ = 0;
  int32_t block_end_ = 0;
  std::vector<int32_t> block_starts_;
  std::vector<int32_t> block_reads_;
  bool indexed_ = false;
  int64_t file_size_ = 0;
  int handle_ = -1;
  int16_t horizontal_limit_ = 0;
};
