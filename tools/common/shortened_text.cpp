/*
 * Cuts the middle out of a long text, keeping whole UTF-8 characters on both sides of the gap.
 */
#include "tools/common/shortened_text.h"

namespace tools::common {
namespace {

bool continues_a_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string shortened(const std::string& text, std::size_t head, std::size_t tail) {
  if (text.size() <= head + tail) return text;
  // A cut inside a character drops it: with "é" at bytes 399 and 400, head_end goes from 400 to
  // 399.
  std::size_t head_end = head;
  while (head_end > 0 && continues_a_character(text[head_end])) --head_end;
  std::size_t tail_start = text.size() - tail;
  while (tail_start < text.size() && continues_a_character(text[tail_start])) ++tail_start;
  return text.substr(0, head_end) + "\u2026(" + std::to_string(tail_start - head_end) +
         " more bytes)\u2026" + text.substr(tail_start);
}

}  // namespace tools::common
