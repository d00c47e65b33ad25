#include "app/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "accounts/status_posting.h"
#include "app/demo_yard.h"
#include "app/speech_files.h"
#include "app/table_commands.h"
#include "app/workstation.h"
#include "common/trim.h"
#include "platform/process.h"
#include "platform/wav_file.h"
#include "shell/config.h"
#include "storage/catalogue.h"
#include "storage/transaction_kind.h"
#include "storage/running_numbers.h"
#include "support/scripted_operator.h"
#include "support/test_support.h"
#include "users/login.h"
#include "xbase/codepage.h"

namespace {

using namespace xbase;
namespace fs = std::filesystem;

class InstallationTest : public ::testing::Test {
 protected:
  // Opens the installation as the program does: its configuration, then the routines.
  void start() {
    std::string problem;
    ASSERT_TRUE(station.load(dir.file("yard/kesto.ini"), problem)) << problem;
    access = &station.access();
  }
  // Every table and index of the catalogue verifies.
  void expectSound() {
    for (const storage::TableDef& t : storage::catalogue()) {
      const std::string folder = config.hostFolder(t.folderGlobal);
      std::vector<std::string> indexes;
      for (const auto& ix : t.indexes) indexes.push_back(folder + platform::asciiLower(ix.name) + ".ntx");
      std::ostringstream out, err;
      EXPECT_EQ(app::tableVerify(folder + platform::asciiLower(t.name) + ".dbf", indexes, t.name, out, err), 0)
          << t.name << out.str() << err.str();
    }
  }
  testsupport::TempDir dir;
  platform::FakeClock clock{{2024, 3, 21, 9, 0, 0}};
  testsupport::ScriptedOperator ui;
  testsupport::RecordingSound sound;
  app::Workstation station{clock, ui, sound};
  Workspace& ws = station.ws;
  Runtime& rt = station.rt;
  shell::Configuration& config = station.config;
  storage::TableAccess* access = nullptr;
  std::ostringstream log;
};

TEST_F(InstallationTest, AnEmptyInstallationOpensAndItsAdministratorLogsIn) {
  app::prepareInstallation(dir.file("yard"), {"boss", "s3cret"}, clock, log);
  for (const char* sub : {"tables/library", "tables/sounds", "tables/IMAGE", "data", "backup", "work"})
    EXPECT_TRUE(fs::is_directory(dir.file(std::string("yard/") + sub))) << sub;
  start();
  expectSound();
  EXPECT_EQ(config.hostFolder("CDRV1"), dir.file("yard/tables/"));
  // Every table opens through OPEN with its first index.
  for (const storage::TableDef& t : storage::catalogue()) {
    if (t.indexes.empty()) continue;
    const std::string folder = rt.vars().find(t.folderGlobal)->asText();
    EXPECT_TRUE(access->OPEN(folder, t.name, t.indexes[0].expression, false, t.name, t.indexes[0].name)) << t.name;
    // The passwords' fields hold a hash whole from the start.
    for (const char* field : {"PASS_W", "PASSWORD"})
      if (const int i = ws.current().fieldIndex(field); i >= 0)
        EXPECT_EQ(ws.current().table().fields()[static_cast<size_t>(i)].len, storage::kPasswordFieldWidth) << t.name;
  }
  ws.closeAll();
  // The report codes of the shipped reports, each with its definition in the code-table folder
  // (no code beginning with TRN0101: it would leave out weighings with a third remark).
  ASSERT_TRUE(access->OPEN(rt.vars().find("CDRV1")->asText(), "Replist", "code", false, "Replist", "Replist"));
  std::vector<std::string> codes;
  for (WorkArea& list = ws.current(); !list.eof(); list.skip(1)) {
    const std::string code = common::trimmed(list.get("CODE").asText()), name = common::trimmed(list.get("NAME").asText());
    codes.push_back(code);
    EXPECT_FALSE(name.empty()) << code;
    EXPECT_NE(code.rfind("TRN0101", 0), 0u) << code;
    EXPECT_TRUE(fs::is_regular_file(dir.file("yard/tables/" + platform::asciiLower(code) + ".txt"))) << code;
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"COD01", "COD02", "COD05", "STA1", "TRN201", "TRN202", "TRN203",
                                             "TRN204", "TRN205", "TRN206"}));
  ws.closeAll();
  EXPECT_TRUE(users::USERCHK(rt, *access, ui, "BOSS", "S3CRET"));
  EXPECT_EQ(rt.vars().find("CTRUSTEE")->asText(), std::string(30, '6'));
  storage::RunningNumbers& numbers = station.numbers();
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(numbers.next('R', n), "000001");
  // An existing installation is never overwritten, nor a yard's whose configuration is in capitals.
  EXPECT_THROW(app::prepareInstallation(dir.file("yard"), {"X", "Y"}, clock, log), std::runtime_error);
  fs::create_directories(dir.file("old"));
  testsupport::writeFile(dir.file("old/KESTO.INI"), "[Path]\r\nTable=.\\\r\n");
  EXPECT_THROW(app::prepareInstallation(dir.file("old"), {"X", "Y"}, clock, log), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir.file("old/tables")));
  // No built-in account: the administrator must be named.
  EXPECT_THROW(app::prepareInstallation(dir.file("other"), {"", ""}, clock, log), std::runtime_error);
  EXPECT_THROW(app::prepareInstallation(dir.file("other"), {"ADMIN", "toolongpw"}, clock, log), std::runtime_error);
}

// The yard's name given for a new installation is the company name of its configuration.
TEST_F(InstallationTest, TheYardsNameIsTheCompanyName) {
  const std::string name = xbase::utf8ToCp874("ลานมันเจริญผล");
  app::prepareInstallation(dir.file("yard"), {"boss", "s3cret"}, clock, log, name);
  start();
  EXPECT_EQ(rt.vars().find("CHLINE")->asText(), name);
}

TEST_F(InstallationTest, DemoTransactionsAreBookedConsistently) {
  app::prepareInstallation(dir.file("yard"), {"ADMIN", "PW"}, clock, log);
  app::addDemoData(dir.file("yard"), clock, log);
  start();
  expectSound();
  EXPECT_NE(log.str().find("demo employee CLERK password "), std::string::npos);
  // Book every completed transaction again and compare with the status records.
  std::map<std::pair<JulianDay, std::string>, std::map<std::string, double>> expected;
  for (int kind = 1; kind <= 9; ++kind) {
    WorkArea& a = ws.area(1);
    a.use(config.hostFolder("CDRV2") + platform::asciiLower(storage::transactionTable(kind)) + ".dbf", OpenMode::Shared);
    int last = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
      last = std::max(last, std::stoi(a.get("TICKET").asText()));
      accounts::Transaction t;
      t.kind = kind;
      t.company = a.get("COMPANY").asText();
      if (kind <= 6) {
        if (a.get("STAT").asText() != "2") continue;
        t.farmer = a.get("FARMER").asText();
        t.date = a.get("DAYOUT").asDate();
        t.time = a.get("TMOUT").asText();
        for (auto [field, slot] : {std::pair{"WIN", &t.win}, {"WOUT", &t.wout}, {"ADJ_W", &t.adjW}, {"PRICE", &t.price},
                                   {"MOVE", &t.move}, {"SCALE", &t.scale}, {"ADJ_M", &t.adjM}})
          *slot = a.get(field).asNumber();
      } else {
        t.date = a.get("DATE").asDate();
        t.time = a.get("TIME").asText();
        t.amount = a.get("AMOUNT").asNumber();
      }
      auto b = accounts::bookingOf(t, +1, "24:00", 2, true);
      for (const auto& p : b.postings) expected[{b.day, p.code}][p.field] += p.delta;
    }
    a.close();
    storage::RunningNumbers& numbers = station.numbers();
    EXPECT_EQ(std::stoi(numbers.next('R', kind).value()), last + 1) << kind;
  }
  WorkArea& s = ws.area(1);
  s.use(config.hostFolder("CDRV2") + "status.dbf", OpenMode::Shared);
  EXPECT_EQ(s.recCount(), expected.size());
  for (s.goTop(); !s.eof(); s.skip()) {
    const auto& totals = expected[{s.get("DATE").asDate(), s.get("CODE").asText()}];
    for (const auto& [field, value] : totals) EXPECT_NEAR(s.get(field).asNumber(), value, 0.005) << field;
  }
  EXPECT_EQ(rt.vars().find("CLASTAC")->asDate(), julianFromYmd(2024, 3, 1));
  // The merchants end the three weeks as a yard's merchants do: their money with the yard
  // between a small debit and some hundreds of thousands of baht, never millions in debit.
  std::map<std::string, double> balance;
  for (s.goTop(); !s.eof(); s.skip()) {
    auto f = [&s](const char* name) { return s.get(name).asNumber(); };
    balance[s.get("CODE").asText()] +=
        f("M_IN") - f("M_OUT") + f("M_TRN") - f("M_BUY") - f("M_MOV") - f("M_SCL") - f("M_OTH");
  }
  EXPECT_EQ(balance.size(), 8u);
  for (const auto& [code, money] : balance) {
    EXPECT_GT(money, -300000) << code;
    EXPECT_LT(money, 1000000) << code;
  }
  // Every merchant has interest terms: the general ones ("-") or its own.
  s.close();
  s.use(config.hostFolder("CDRV1") + "company.dbf", OpenMode::Shared);
  for (s.goTop(); !s.eof(); s.skip()) {
    const std::string levelc = s.get("LEVELC").asText();
    EXPECT_TRUE(levelc[0] == '-' || ((levelc[0] == 'S' || levelc[0] == 'F') && s.get("INT_R1").asNumber() > 0))
        << s.get("CODE").asText() << " " << levelc;
  }
}

}  // namespace

namespace {

// The spoken numbers and cues of a new installation, when espeak-ng is there; without it the
// files are left out and the log says why.
TEST(SpeechFiles, SpokenWhenASynthesiserIsThere) {
  testsupport::TempDir dir;
  std::ostringstream log;
  const int written = app::writeSpeechFiles(dir.path(), log);
  if (platform::findProgram({"espeak-ng"}).empty()) {
    EXPECT_EQ(written, 0);
    EXPECT_NE(log.str().find("espeak-ng"), std::string::npos);
    return;
  }
  EXPECT_EQ(written, 38) << log.str();
  for (const char* name : {"Number00.wav", "Number21.wav", "TSound12.wav"}) {
    platform::PcmSound sound;
    std::string why;
    EXPECT_TRUE(platform::parseWav(testsupport::readFile(dir.file(name)), sound, why)) << name << ": " << why;
  }
  EXPECT_EQ(app::writeSpeechFiles(dir.path(), log), 0);  // what is there is kept
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  std::ostringstream none;
  EXPECT_EQ(app::writeSpeechFiles(dir.file("other"), none), 0);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_NE(none.str().find("espeak-ng"), std::string::npos);
}

}  // namespace
