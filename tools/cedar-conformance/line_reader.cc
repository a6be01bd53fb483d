/*
 * Cuts a zlib stream into lines. next() looks for a line break from start_ onwards and calls
 * fill() for another chunk when there is none, so a line may span any number of chunks.
 */
#include "line_reader.h"

#include <zlib.h>

namespace halvern::conformance {

LineReader::LineReader(const std::string& path) : file_(gzopen(path.c_str(), "rb")) {}

LineReader::~LineReader() {
  if (file_ != nullptr) gzclose(static_cast<gzFile>(file_));
}

bool LineReader::fill() {
  if (eof_) return false;
  // Drops the lines already handed out, which leaves the unfinished line for the new chunk to
  // continue.
  buffer_.erase(0, start_);
  start_ = 0;
  char chunk[1 << 16];
  int read = gzread(static_cast<gzFile>(file_), chunk, sizeof chunk);
  if (read < 0) {
    failed_ = true;
    eof_ = true;
    return false;
  }
  if (read == 0) {
    eof_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(read));
  return true;
}

bool LineReader::next(std::string& line) {
  if (file_ == nullptr) return false;
  while (true) {
    std::size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      line.assign(buffer_, start_, end - start_);
      start_ = end + 1;
      return true;
    }
    if (!fill()) {
      // A last line without a line break is still handed out, once.
      if (start_ >= buffer_.size()) return false;
      line.assign(buffer_, start_, std::string::npos);
      start_ = buffer_.size();
      return true;
    }
  }
}

}  // namespace halvern::conformance
