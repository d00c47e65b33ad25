// The layout of an NTX file's pages, shared by the index, its bulk builder and its verifier:
// little-endian fields, the capacity of a page for a key size, and the items of a node page
// (a count, then the offsets of maxItems + 1 items, each a child page, a record number and a key).
#pragma once

#include <cstdint>

#include "xbase/ntx_index.h"

namespace xbase::ntx {

constexpr uint16_t kSignature = 6;

inline uint16_t rd16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
inline uint32_t rd32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0] | (u[1] << 8) | (u[2] << 16)) | (static_cast<uint32_t>(u[3]) << 24);
}
inline void wr16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
inline void wr32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint16_t capacityFor(uint16_t keySize) {
  int m = (static_cast<int>(NtxIndex::kPageSize) - 2) / (keySize + 10) - 1;
  if (m & 1) --m;
  return static_cast<uint16_t>(m);
}

// Raw page accessors.
inline uint16_t pgCount(const char* p) { return rd16(p); }
inline const char* pgItem(const char* p, int i) { return p + rd16(p + 2 + 2 * i); }
inline uint32_t pgChild(const char* p, int i) { return rd32(pgItem(p, i)); }
inline uint32_t pgRecno(const char* p, int i) { return rd32(pgItem(p, i) + 4); }
inline const char* pgKey(const char* p, int i) { return pgItem(p, i) + 8; }
inline bool pgLeaf(const char* p) { return pgChild(p, 0) == 0; }

}  // namespace xbase::ntx
