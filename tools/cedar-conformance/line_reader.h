// Reads a file line by line, gzip-compressed or plain (zlib reads plain files
// transparently).
#pragma once

#include <string>
#include <string_view>

namespace halvern::conformance {

class LineReader {
 public:
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  [[nodiscard]] bool is_open() const { return file_ != nullptr; }
  // The next line without its line break; false at the end or on a read error.
  [[nodiscard]] bool next(std::string& line);
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  bool fill();

  void* file_ = nullptr;  // gzFile
  std::string buffer_;
  std::size_t start_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

}  // namespace halvern::conformance
