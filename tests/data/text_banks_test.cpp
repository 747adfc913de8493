// Every language's text table matches the English one id by id: the same ids,
// and in each text the same format codes in the same order and the same line
// breaks, since the code fills a translated text with the arguments it gives
// the English one. Each table's compiled bank loads and holds its texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/engine_files_fixture.h"
#include "engine/files/text_bank.h"
#include "platform/input.h"

namespace {

namespace fs = std::filesystem;

using Table = std::map<int32_t, std::string>;  // id -> text as written (UTF-8)

fs::path TextFolder() { return fs::path(RC_TEST_SOURCE_DIR) / "data" / "text"; }

Table ReadTable(const fs::path& path) {
  Table table;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;  // the compiler refuses such a line; the build fails first
    table.emplace(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
  }
  return table;
}

// Every table but the English one (the folder's CMakeLists.txt is no table).
std::vector<fs::path> Translations() {
  std::vector<fs::path> tables;
  for (const auto& entry : fs::directory_iterator(TextFolder())) {
    const fs::path& path = entry.path();
    if (path.extension() == ".txt" && path.stem() != "usa" && path.stem() != "CMakeLists") tables.push_back(path);
  }
  return tables;
}

// The format codes in order, then the count of "\n".
std::vector<std::string> Codes(const std::string& text) {
  static const std::regex code(R"(%%|%b\d+|%[sdicu]|\\n)");
  std::vector<std::string> codes;
  for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it) codes.push_back(it->str());
  return codes;
}

// The text in the game's code page, as the bank gives it back.
std::string InCodePage(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    uint32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(static_cast<char>(platform::GameCharFromCodePoint(cp)));
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

TEST(TextBankTables, EveryLanguageHasTheEnglishIdsWithTheSameCodes) {
  const Table english = ReadTable(TextFolder() / "usa.txt");
  ASSERT_GT(english.size(), 1000u);
  for (const fs::path& path : Translations()) {
    SCOPED_TRACE(path.filename().string());
    const Table table = ReadTable(path);
    for (const auto& [id, text] : english) {
      auto it = table.find(id);
      if (it == table.end()) {
        ADD_FAILURE() << "id " << id << " missing";
        continue;
      }
      EXPECT_EQ(Codes(it->second), Codes(text)) << "id " << id << ": " << it->second;
      // A leading or trailing space is part of the layout (" AM" follows a number).
      EXPECT_EQ(it->second.starts_with(' '), text.starts_with(' ')) << "id " << id;
    }
    for (const auto& [id, text] : table) EXPECT_TRUE(english.contains(id)) << "id " << id << " not in English";
  }
}

// The clock's 12-hour time tells the morning from the afternoon in every
// language: the two halves of the day have different words.
TEST(TextBankTables, TheClockTellsMorningFromAfternoon) {
  constexpr int32_t kMorning = 1374, kAfternoon = 1375;
  for (const fs::path& path : Translations()) {
    const Table table = ReadTable(path);
    ASSERT_TRUE(table.contains(kMorning) && table.contains(kAfternoon)) << path.filename();
    EXPECT_NE(table.at(kMorning), table.at(kAfternoon)) << path.filename();
  }
}

// Where the code shows a text of its own for a count of one, every language
// words it apart from the count's other text: "1 second", not "1 seconds"
// (a turn's seconds, a set's next holder, a star heading, the mayor's days).
TEST(TextBankTables, ACountOfOneHasItsOwnWording) {
  const struct {
    int32_t one, many;
  } kForms[] = {{3004, 1562}, {1818, 1819}, {3005, 43}, {3006, 1843}, {3007, 1849}};
  std::vector<fs::path> tables = Translations();
  tables.push_back(TextFolder() / "usa.txt");
  for (const fs::path& path : tables) {
    const Table table = ReadTable(path);
    for (const auto& f : kForms) {
      ASSERT_TRUE(table.contains(f.one) && table.contains(f.many)) << path.filename() << " " << f.one;
      EXPECT_NE(table.at(f.one), table.at(f.many)) << path.filename() << " " << f.one;
    }
  }
}

constexpr int32_t kLease = 47, kGiveUp = 48, kAskForRights = 53, kBuild = 1511, kBusinessOk = 1435, kCardOk = 1127;

struct Named {
  int32_t message, label;
};

// The lesson steps that wait for what one labelled button does, read from
// the lessons' script: a step waits for the event, so its words must name
// the press that brings it (a plot placed waits for Build, and the player
// who is not told so waits too).
std::vector<Named> StepsWaitingForAPress() {
  const struct {
    const char* event;
    int32_t label;
  } kPresses[] = {{"TUT_EVENT_CONSTRUCTION_STARTED", kBuild},  {"TUT_EVENT_BUSINESS_OPENED", kBuild},
                  {"TUT_EVENT_BLOCK_LEASED", kLease},           {"TUT_EVENT_RAILROAD_OR_UTILITY_LEASED", kLease},
                  {"TUT_EVENT_BLOCK_RETURNED", kGiveUp},        {"TUT_BUILD_RIGHTS_BUTTON", kAskForRights},
                  {"TUT_BAP_OK_BUTTON", kBusinessOk},           {"TUT_EVENT_CARD_PUT_AWAY", kCardOk}};
  std::ifstream in(fs::path(RC_TEST_SOURCE_DIR) / "data" / "game" / "scripts" / "tutorial" / "lessons.lua");
  const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  static const std::regex step(R"(act = (\d+), wait = \{ ([A-Z_0-9, ]+) \})");
  std::vector<Named> out;
  // A step may wait for one of several events (a block given up, or a
  // business sold): the first with a press of its own names the label.
  static const std::regex event(R"([A-Z_0-9]+)");
  for (std::sregex_iterator it(script.begin(), script.end(), step), end; it != end; ++it) {
    const std::string waits = (*it)[2].str();
    bool named = false;
    for (std::sregex_iterator e(waits.begin(), waits.end(), event); e != end && !named; ++e)
      for (const auto& p : kPresses)
        if (!named && e->str() == p.event) {
          out.push_back({std::stoi((*it)[1].str()), p.label});
          named = true;
        }
  }
  return out;
}

// A lesson's messages that tell the player to press or choose a control
// name it as its label reads, in every language: the prompt's Continue
// (never "OK"), the construction panel's types, and every button a step
// waits for (the block page's Lease and building-rights buttons, Build, the
// business panel's and the card's OK).
TEST(TextBankTables, ALessonNamesTheControlsByTheirLabels) {
  constexpr int32_t kContinue = 1707, kBusiness = 860, kResidential = 859, kLandscape = 861;
  std::vector<Named> named = {{3751, kContinue}, {3760, kContinue}, {3791, kBusiness}, {3811, kResidential},
                              {3821, kLandscape}};
  const std::vector<Named> presses = StepsWaitingForAPress();
  // The script read as it is written: the lease, rights, build, business,
  // OK, give-up and card steps.
  ASSERT_GE(presses.size(), 10u);
  named.insert(named.end(), presses.begin(), presses.end());
  std::vector<fs::path> tables = Translations();
  tables.push_back(TextFolder() / "usa.txt");
  for (const fs::path& path : tables) {
    const Table table = ReadTable(path);
    for (const Named& n : named) {
      ASSERT_TRUE(table.contains(n.message) && table.contains(n.label)) << path.filename() << " " << n.message;
      const std::string& text = table.at(n.message);
      EXPECT_NE(text.find(table.at(n.label)), std::string::npos)
          << path.filename() << " " << n.message << " names no \"" << table.at(n.label) << "\": " << text;
      if (n.label == kContinue) {
        EXPECT_EQ(text.find("OK"), std::string::npos) << path.filename() << " " << n.message;
      }
    }
  }
}

// The code check itself: a dropped, swapped or stray code is told apart.
TEST(TextBankTables, CodesTellOrderAndLineBreaks) {
  EXPECT_EQ(Codes("%s offers %c%d for %i."), (std::vector<std::string>{"%s", "%c", "%d", "%i"}));
  EXPECT_NE(Codes("%d for %i %c %s"), Codes("%s offers %c%d for %i."));
  EXPECT_EQ(Codes("50%% off %b12\\n%u"), (std::vector<std::string>{"%%", "%b12", "\\n", "%u"}));
  EXPECT_NE(Codes("a\\nb"), Codes("a b"));
}

class TextBankBuilt : public EngineFilesTest {
 protected:
  void SetUp() override {
    EngineFilesTest::SetUp();
    fs::copy(fs::path(RC_GAME_ROOT) / "language", Real("language"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
};

TEST_F(TextBankBuilt, EachLanguageBankLoadsWithItsTexts) {
  for (const fs::path& path : Translations()) {
    const std::string lang = path.stem().string();
    SCOPED_TRACE(lang);
    CTextSystem text;
    ASSERT_TRUE(text.LoadTextBankFile("language\\" + lang + "\\civano"));
    for (const auto& [id, source] : ReadTable(path)) {
      std::string loaded;
      ASSERT_TRUE(text.GetTextAscii(loaded, id)) << "id " << id;
      EXPECT_EQ(loaded, InCodePage(source)) << "id " << id;
    }
  }
}

}  // namespace
