// The bulk build of an NTX index: every key sorted once, full pages written bottom-up into a
// temporary file that is synced and then put in place.
#include "xbase/ntx_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

#include "platform/file.h"
#include "platform/process.h"
#include "xbase/error.h"
#include "xbase/ntx_page.h"

namespace xbase {

using namespace ntx;

namespace {

// Page sizes for n items at one level: full pages with one separator between neighbours, the
// last two pages evened out when the last would be less than half full.
std::vector<uint32_t> partition(uint32_t n, uint32_t maxItems, uint32_t half) {
  std::vector<uint32_t> sizes;
  uint32_t remaining = n;
  while (remaining > maxItems) {
    sizes.push_back(maxItems);
    remaining -= maxItems + 1;
  }
  sizes.push_back(remaining);
  if (sizes.size() > 1 && remaining < half) {
    uint32_t total = sizes[sizes.size() - 2] + remaining;
    sizes[sizes.size() - 2] = total / 2;
    sizes.back() = total - total / 2;
  }
  return sizes;
}

void writeEmptyHeaderFields(char* h, uint16_t keySize, const std::string& expression) {
  wr16(h, kSignature);
  wr16(h + 12, static_cast<uint16_t>(keySize + 8));
  wr16(h + 14, keySize);
  wr16(h + 16, 0);
  uint16_t maxItems = capacityFor(keySize);
  wr16(h + 18, maxItems);
  wr16(h + 20, static_cast<uint16_t>(maxItems / 2));
  std::memcpy(h + 22, expression.data(), std::min(expression.size(), NtxIndex::kMaxExpression - 1));
}

}  // namespace

void NtxIndex::build(const std::string& path, const std::string& expression, uint16_t keySize,
                     uint32_t recordCount, const KeySource& keyOf, Publish publish) {
  if (keySize == 0 || keySize > kMaxKeySize)
    throwFileError(kErrCreate, 1026, path, "index", "invalid key size " + std::to_string(keySize));
  if (expression.size() >= kMaxExpression)
    throwFileError(kErrCreate, 1026, path, "index", "key expression too long");
  const uint16_t maxItems = capacityFor(keySize);
  const uint16_t half = static_cast<uint16_t>(maxItems / 2);
  const uint16_t itemSize = static_cast<uint16_t>(keySize + 8);
  const size_t ks = keySize;

  std::vector<char> keys(static_cast<size_t>(recordCount) * ks);
  for (uint32_t r = 1; r <= recordCount; ++r) keyOf(r, keys.data() + (r - 1) * ks);

  // Records are mostly appended in key order (dates and times), so check before sorting.
  bool sorted = true;
  for (uint32_t i = 1; i < recordCount && sorted; ++i)
    sorted = std::memcmp(keys.data() + (i - 1) * ks, keys.data() + i * ks, ks) <= 0;
  std::vector<uint32_t> order;  // sorted position -> record number - 1; empty when identity
  if (!sorted) {
    // Sort on 16-byte big-endian prefixes held beside the record number, so that almost every
    // comparison stays inside the array being sorted.
    struct Entry {
      uint64_t a, b;
      uint32_t rec;
    };
    std::vector<Entry> entries(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i) {
      unsigned char pre[16] = {0};
      std::memcpy(pre, keys.data() + i * ks, std::min<size_t>(16, ks));
      uint64_t a = 0, b = 0;
      for (int j = 0; j < 8; ++j) a = (a << 8) | pre[j];
      for (int j = 8; j < 16; ++j) b = (b << 8) | pre[j];
      entries[i] = Entry{a, b, i};
    }
    const char* base = keys.data();
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
      if (x.a != y.a) return x.a < y.a;
      if (x.b != y.b) return x.b < y.b;
      if (ks > 16) {
        int c = std::memcmp(base + x.rec * ks + 16, base + y.rec * ks + 16, ks - 16);
        if (c != 0) return c < 0;
      }
      return x.rec < y.rec;
    });
    order.resize(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i) order[i] = entries[i].rec;
  }
  auto recAt = [&](uint32_t pos) { return order.empty() ? pos : order[pos]; };

  const std::string built = path + ".~" + std::to_string(platform::processId());
  platform::File file;
  if (!file.create(built))
    throwFileError(kErrCreate, 1004, path, "index", std::strerror(file.errorCode()), file.errorCode());
  try {
    // Pages are gathered into large writes.
    std::vector<char> out;
    out.reserve(256 * kPageSize);
    uint32_t nextPage = kPageSize;
    uint64_t flushedTo = kPageSize;
    auto flushOut = [&] {
      if (out.empty()) return;
      file.writeAt(flushedTo, out.data(), out.size());
      flushedTo += out.size();
      out.clear();
    };
    auto emitPage = [&](const uint32_t* items, uint32_t n, const uint32_t* children) {
      size_t start = out.size();
      out.resize(start + kPageSize, 0);
      char* p = out.data() + start;
      wr16(p, static_cast<uint16_t>(n));
      const uint16_t first = static_cast<uint16_t>(2 + 2 * (maxItems + 1));
      for (int i = 0; i <= maxItems; ++i) wr16(p + 2 + 2 * i, static_cast<uint16_t>(first + i * itemSize));
      for (uint32_t i = 0; i <= n; ++i) {
        char* it = p + first + i * itemSize;
        wr32(it, children ? children[i] : 0);
        if (i < n) {
          uint32_t rec = recAt(items[i]);
          wr32(it + 4, rec + 1);
          std::memcpy(it + 8, keys.data() + static_cast<size_t>(rec) * ks, ks);
        }
      }
      uint32_t offset = nextPage;
      nextPage += kPageSize;
      if (out.size() >= 256 * kPageSize) flushOut();
      return offset;
    };

    std::vector<uint32_t> items(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i) items[i] = i;
    std::vector<uint32_t> children;  // page offsets of the level below; empty for leaves
    uint32_t root = 0;
    while (true) {
      const uint32_t n = static_cast<uint32_t>(items.size());
      if (n <= maxItems) {
        root = emitPage(items.data(), n, children.empty() ? nullptr : children.data());
        break;
      }
      std::vector<uint32_t> sizes = partition(n, maxItems, half);
      std::vector<uint32_t> separators;
      std::vector<uint32_t> pages;
      separators.reserve(sizes.size());
      pages.reserve(sizes.size());
      uint32_t at = 0, childAt = 0;
      for (size_t s = 0; s < sizes.size(); ++s) {
        pages.push_back(emitPage(items.data() + at, sizes[s],
                                 children.empty() ? nullptr : children.data() + childAt));
        at += sizes[s];
        childAt += sizes[s] + 1;
        if (s + 1 < sizes.size()) separators.push_back(items[at++]);
      }
      items = std::move(separators);
      children = std::move(pages);
    }
    flushOut();

    char header[kPageSize] = {0};
    writeEmptyHeaderFields(header, keySize, expression);
    wr16(header + 2, 1);
    wr32(header + 4, root);
    wr32(header + 8, 0);
    file.writeAt(0, header, kPageSize);
    file.sync();
  } catch (const std::system_error& e) {
    file.close();
    ::unlink(built.c_str());
    throwFileError(kErrWrite, 1011, path, "index", e.what(), e.code().value());
  }
  file.close();
  int error = 0;
  if (publish == Publish::IfAbsent) {
    // link() publishes the file only where none is: an index another process put there first
    // stays, and ours is dropped.
    const bool linked = ::link(built.c_str(), path.c_str()) == 0;
    error = linked || errno == EEXIST ? 0 : errno;
    ::unlink(built.c_str());
  } else if (!platform::renameFile(built, path, error)) {
    ::unlink(built.c_str());
  }
  if (error != 0) throwFileError(kErrCreate, 1004, path, "index", std::strerror(error), error);
}

}  // namespace xbase
