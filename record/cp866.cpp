// Run-time conversions between CP866 and UTF-8 (keyboard input, the viewer, tests).
#include "record/cp866.h"

namespace cp866 {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string from_utf8(std::u8string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const int b = from_unicode(decode_utf8(text, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string from_utf8(std::string_view text) {
  return from_utf8(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string to_utf8(std::string_view bytes, bool glyphs) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    if (!glyphs && (b < 0x20 || b == 0x7F))
      out += static_cast<char>(b);
    else
      append_utf8(out, to_unicode(b));
  }
  return out;
}

}  // namespace cp866
