/*
 * Converts text between code page 874 bytes and UTF-8. highChar maps a high byte to a Unicode code
 * point and byteFor maps back; bytes below 0x80 pass unchanged in both directions. Conversion is
 * one byte at a time, with a replacement for anything unmapped.
 */
#include "xbase/codepage.h"

#include <cstdint>

namespace xbase {

namespace {

// Unicode of bytes 0x80..0xFF; 0 where the code page defines no character.
uint32_t highChar(unsigned char b) {
  switch (b) {
    case 0x80: return 0x20AC;
    case 0x85: return 0x2026;
    case 0x91: return 0x2018;
    case 0x92: return 0x2019;
    case 0x93: return 0x201C;
    case 0x94: return 0x201D;
    case 0x95: return 0x2022;
    case 0x96: return 0x2013;
    case 0x97: return 0x2014;
    case 0xA0: return 0x00A0;
    default: break;
  }
  // Two contiguous runs map linearly, e.g. byte 0xA3 gives 0x0E01 + 2 = 0x0E03. Bytes 0xDB..0xDE
  // and 0xFC..0xFF give 0.
  if (b >= 0xA1 && b <= 0xDA) return 0x0E01 + (b - 0xA1);
  if (b >= 0xDF && b <= 0xFB) return 0x0E3F + (b - 0xDF);
  return 0;
}

void appendUtf8(std::string& out, uint32_t cp) {
  // Three bytes at most are enough, because every code point written here, U+FFFD included, is
  // below 0x10000.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int byteFor(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0E01 && cp <= 0x0E3A) return static_cast<int>(0xA1 + (cp - 0x0E01));
  if (cp >= 0x0E3F && cp <= 0x0E5B) return static_cast<int>(0xDF + (cp - 0x0E3F));
  // Code points outside the two runs are found by trying bytes 0x80..0xA0 through highChar.
  for (int b = 0x80; b <= 0xA0; ++b)
    if (highChar(static_cast<unsigned char>(b)) == cp) return b;
  return -1;
}

}  // namespace

std::string cp874ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    uint32_t cp = highChar(b);
    // A byte without a character becomes U+FFFD.
    appendUtf8(out, cp ? cp : 0xFFFD);
  }
  return out;
}

std::string utf8ToCp874(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    int extra;
    if (b < 0x80) { cp = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
    else { out += '?'; ++i; continue; }
    // A multi-byte sequence cut off by the end of the text gives one '?' and ends the conversion.
    if (i + static_cast<size_t>(extra) >= text.size() + (extra ? 0 : 1) && extra) {
      out += '?';
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // After a bad continuation byte only the lead byte is consumed, and decoding resumes at the
    // next byte.
    if (!ok) { out += '?'; ++i; continue; }
    i += static_cast<size_t>(extra) + 1;
    // A four-byte character always gives '?', since byteFor has no byte for code points that high.
    int byte = byteFor(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

}  // namespace xbase
