/*
 * Writes a seeded, repeatable table of sample weighings and builds its indexes.
 * writeSampleWeighings creates the table, looks up the field layout once, fills whole records in a
 * space-filled buffer with values from a Mersenne Twister seeded by the yard, and appends them in
 * batches of 4096. buildWeighingIndexes opens the finished table in a separate workspace and
 * builds the weighing indexes the catalogue defines for WDATA1, naming the files after this table.
 */
#include "storage/sample_yard.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "xbase/date.h"
#include "xbase/number_text.h"
#include "platform/clock.h"
#include "storage/catalogue.h"
#include "xbase/runtime.h"

namespace storage {

namespace {
// Thai farmer names in code page 874 ("สมชาย", "สมศรี", "บุญมี", "ประเสริฐ").
const char* const kNames[] = {"\xca\xc1\xaa\xd2\xc2", "\xca\xc1\xc8\xc3\xd5", "\xba\xd8\xad\xc1\xd5",
                              "\xbb\xc3\xd0\xe0\xca\xc3\xd4\xb0"};
const char* const kProducts[] = {"RICE1", "RICE2", "CORN", "CASSAVA"};
// Twenty-five letters, matching the rng() % 25 that picks from them.
const char kPlateLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";

void setText(char* rec, const xbase::Field& f, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), f.len);
  // Copies at most the field's width; the rest of the field keeps the spaces the record was filled
  // with.
  std::memcpy(rec + f.offset, text.data(), n);
}
}  // namespace

uint32_t writeSampleWeighings(const std::string& path, const SampleYard& yard) {
  xbase::DbfTable::create(path, weighingFields());
  xbase::DbfTable table;
  table.open(path, xbase::OpenMode::Exclusive);
  const auto& f = table.fields();
  auto field = [&](const char* name) { return f[static_cast<size_t>(table.fieldIndex(name))]; };
  const xbase::Field fStat = field("STAT"), fTicket = field("TICKET"), fTruck = field("TRUCK"),
                     fCompany = field("COMPANY"), fFarmer = field("FARMER"), fName = field("FMNAME"),
                     fProduct = field("PRODUCT"), fDayIn = field("DAYIN"), fTmIn = field("TMIN"),
                     fWin = field("WIN"), fDayOut = field("DAYOUT"), fTmOut = field("TMOUT"),
                     fWout = field("WOUT"), fAdjW = field("ADJ_W"), fPrice = field("PRICE"),
                     fAdjM = field("ADJ_M"), fMove = field("MOVE"), fScale = field("SCALE"),
                     fStaff = field("STAFF");
  // A fixed seed gives the same table on every run.
  std::mt19937 engine(yard.seed);
  auto rng = [&engine] { return static_cast<unsigned>(engine()); };
  const uint32_t recLen = table.recordLength();
  const uint32_t batch = 4096;
  std::string buf;
  buf.reserve(static_cast<size_t>(batch) * recLen);
  xbase::JulianDay day = xbase::julianFromYmd(yard.startYear, 1, 1);
  int onDay = 0, minute = 5 * 60;
  // Only the last 50 records can be left waiting, each with even odds.
  const uint32_t waitingFrom = yard.records > 50 ? yard.records - 50 : 0;
  char tmp[32];
  for (uint32_t r = 0; r < yard.records; ++r) {
    // After trucksPerDay records the date moves on and the clock goes back to 05:00.
    if (onDay >= yard.trucksPerDay) {
      ++day;
      onDay = 0;
      minute = 5 * 60;
    }
    ++onDay;
    // Each truck arrives 1 to 3 minutes after the one before, capped at 23:59. With 300 trucks a
    // day the latest arrival is 300 + 900 = 1200 minutes, 20:00.
    minute = std::min(minute + 1 + static_cast<int>(rng() % 3), 23 * 60 + 59);
    size_t at = buf.size();
    buf.append(recLen, ' ');
    char* rec = buf.data() + at;
    bool waiting = r >= waitingFrom && rng() % 2 == 0;
    setText(rec, fStat, waiting ? "1" : "2");
    // Ticket numbers count from 000001 and wrap after six digits.
    std::snprintf(tmp, sizeof tmp, "%06u", (r + 1) % 1000000);
    setText(rec, fTicket, tmp);
    // Plate text such as "3K-0042": a digit from 1 to 9, a letter, a dash, four digits.
    std::snprintf(tmp, sizeof tmp, "%u%c-%04u", 1 + rng() % 9, kPlateLetters[rng() % 25], rng() % 10000);
    setText(rec, fTruck, tmp);
    std::snprintf(tmp, sizeof tmp, "C%03u", rng() % 200);
    setText(rec, fCompany, tmp);
    std::snprintf(tmp, sizeof tmp, "F%04u", rng() % 3000);
    setText(rec, fFarmer, tmp);
    setText(rec, fName, kNames[rng() % 4]);
    setText(rec, fProduct, kProducts[rng() % 4]);
    setText(rec, fDayIn, xbase::dtos(day));
    std::snprintf(tmp, sizeof tmp, "%02d:%02d", minute / 60, minute % 60);
    setText(rec, fTmIn, tmp);
    int win = 8000 + static_cast<int>(rng() % 30000);
    xbase::formatFixed(win, fWin.len, 0, rec + fWin.offset);
    // A waiting truck has only its first weighing; the out, price and charge fields stay blank.
    if (!waiting) {
      setText(rec, fDayOut, xbase::dtos(day));
      int out = std::min(minute + 20 + static_cast<int>(rng() % 60), 23 * 60 + 59);
      std::snprintf(tmp, sizeof tmp, "%02d:%02d", out / 60, out % 60);
      setText(rec, fTmOut, tmp);
      xbase::formatFixed(4000 + static_cast<int>(rng() % 4000), fWout.len, 0, rec + fWout.offset);
      xbase::formatFixed(static_cast<int>(rng() % 200), fAdjW.len, 0, rec + fAdjW.offset);
      // Price runs from 6000.00 to 9999.99 in steps of 0.01.
      xbase::formatFixed(6000 + (rng() % 400000) / 100.0, fPrice.len, 2, rec + fPrice.offset);
      xbase::formatFixed(0, fAdjM.len, 2, rec + fAdjM.offset);
      xbase::formatFixed(50, fMove.len, 2, rec + fMove.offset);
      xbase::formatFixed(30, fScale.len, 2, rec + fScale.offset);
    }
    setText(rec, fStaff, "CLERK");
    if (buf.size() >= static_cast<size_t>(batch) * recLen) {
      table.appendRecords(buf);
      buf.clear();
    }
  }
  // Appends what is left of the last batch, which may be nothing.
  table.appendRecords(buf);
  table.commit(xbase::Durability::Durable);
  table.close();
  return yard.records;
}

std::vector<std::string> buildWeighingIndexes(const std::string& tablePath) {
  std::string base = tablePath;
  // Drops the extension only when the dot comes after the start of the last path component, so a
  // leading dot or a dot in a folder name is kept: "data/WDATA7.dbf" becomes "data/WDATA7".
  if (auto dot = base.find_last_of('.'); dot != std::string::npos && dot > base.find_last_of('/') + 1)
    base.erase(dot);
  // The three indexes of a weighing table, as the catalogue gives them for WDATA1.
  const TableDef* def = findTable("WDATA1");
  platform::SystemClock clock;
  xbase::Workspace ws;
  // A workspace and runtime of its own, so the caller's open areas are not touched.
  xbase::Runtime rt(ws, clock);
  xbase::WorkArea& area = ws.area(1);
  area.use(tablePath, xbase::OpenMode::Exclusive);
  std::vector<std::string> paths;
  for (const IndexDef& ix : def->indexes) {
    // The suffix is what follows "WDATA1" in the catalogue's index name, so an index "WDATA12" of
    // table "data/WDATA7" is written to "data/WDATA72.ntx".
    paths.push_back(base + ix.name.substr(def->name.size()) + ".ntx");
    area.createIndex(paths.back(), ix.expression);
  }
  return paths;
}

}  // namespace storage
