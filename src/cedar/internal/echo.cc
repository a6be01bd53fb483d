/*
 * Cuts long text at a character boundary; the mark comes on top, so 1024 bytes can become 1027.
 */
#include "cedar/internal/echo.h"

#include "platform/unicode.h"

namespace halvern::cedar::internal {

std::string cut_echo(std::string text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  text.resize(unicode::truncate_to_char_boundary(text, max_bytes).size());
  text += kCutMark;
  return text;
}

}  // namespace halvern::cedar::internal
