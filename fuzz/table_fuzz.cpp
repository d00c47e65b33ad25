// libFuzzer target: a DBF table and an NTX index made from the input, opened and walked the way
// a browse and a seek walk them (go top, skip both ways, seek, verify). The input is a 4-byte
// little-endian length of the table, the table's bytes, then the index's bytes. Refusals of
// damaged files are expected; a crash, a hang or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_folder.h"
#include "xbase/dbf_table.h"
#include "xbase/error.h"
#include "xbase/ntx_index.h"

namespace {

void walkTable(const std::string& path) {
  xbase::DbfTable table;
  try {
    table.open(path, xbase::OpenMode::Shared, true);
    const uint32_t count = table.recCount();
    for (uint32_t r = 1; r <= count && r <= 64; ++r) {
      table.goTo(r);
      for (size_t f = 0; f < table.fields().size(); ++f) table.get(static_cast<int>(f));
    }
    table.goTo(count + 1);
  } catch (const xbase::Error&) {
  }
}

void walkIndex(const std::string& path) {
  for (bool shared : {false, true}) {
    xbase::NtxIndex ix;
    try {
      ix.open(path, shared, true);
      int steps = 0;
      for (bool ok = ix.first(); ok && steps < 4096; ok = ix.next()) ++steps;
      steps = 0;
      for (bool ok = ix.last(); ok && steps < 4096; ok = ix.prev()) ++steps;
      bool exact = false;
      ix.seek("0", exact);
      ix.seek(std::string(ix.keySize(), '\xFF'), exact);
      ix.verify(64);
    } catch (const xbase::Error&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzzing::runFolder("table-fuzz");
  if (size < 4) return 0;
  const uint32_t dbfLength = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  data += 4;
  size -= 4;
  const size_t split = dbfLength < size ? dbfLength : size;
  const std::string dbf = folder + "/t.dbf", ntx = folder + "/t.ntx";
  fuzzing::writeFile(dbf, data, split);
  fuzzing::writeFile(ntx, data + split, size - split);
  walkTable(dbf);
  walkIndex(ntx);
  return 0;
}
