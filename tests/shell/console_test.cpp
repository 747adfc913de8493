/*
 * Tests the console command table: registering the fixed list of names, finding a command's first
 * word whatever its case, handing the rest of the line to the attached handler, and reporting
 * unknown words through the fixture's captured lines_. The recording handlers write to one shared
 * list that SetUp clears. They return different numbers so a test can tell from
 * ExecuteConsoleCommand's result which one ran. The word-reading and number helpers and the print
 * sink are tested here too.
 */
#include "engine/core/console.h"

#include <string>
#include <vector>

#include "console_fixture.h"
#include "engine/core/debug_flags.h"

namespace {

// Records what handlers were called with.
std::vector<std::string>& Calls() {
  // A function-local static, so all tests share one list, built on first use;
  // CommandTableTest::SetUp empties it.
  static std::vector<std::string> calls;
  return calls;
}
// Returns 7, and RecordB returns 8, because ExecuteConsoleCommand passes the handler's result back
// and the tests use it to tell which entry was found.
int RecordA(const char* rest) {
  Calls().push_back(std::string("A:") + rest);
  return 7;
}
int RecordB(const char* rest) {
  Calls().push_back(std::string("B:") + rest);
  return 8;
}

class CommandTableTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Calls().clear();
  }
  void TearDown() override {
    // The fixed list keeps attached handlers across tests; detach ours.
    SetConsoleCommandHandler("SAVEGAME", nullptr);
    ConsoleTest::TearDown();
  }
};

// Registering appends rather than replaces: the 27 fixed names twice make 54 entries, and i % 27
// maps an index back into expected.
TEST_F(CommandTableTest, RegisteredTwiceTheListHoldsEveryNameTwiceInOrder) {
  RegisterConsoleCommands();
  RegisterConsoleCommands();
  const auto table = ConsoleCommandTable();
  ASSERT_EQ(table.size(), 54u);
  const char* expected[] = {"SYSSETUP", "LOADGAME", "SAVEGAME", "LOADEVENTRECORD", "SAVEEVENTRECORD",
                            "?", "ADDTOTRACKER", "DEBUGFLAG", "BLOCKCLASSSCORE", "PROXIMITYSCORE",
                            "BLOCKRENTSCORE", "APARTMENTRENTADJUST", "TEXTUREPRESTIGERANKING",
                            "BUILDINGCOSTPERUNIT", "BUILDINGCOSTTODEMOLISH", "BUILDINGTIMETOBUILD",
                            "BUILDINGTIMETODEMOLISH", "BUILDINGRENT", "BUILDINGMAINTENANCECOST",
                            "BUILDINGLIFEEXPECTANCY", "CLASSWEIGHTING", "TIMETABLE", "ADD_DAILY_OBJECTIVE",
                            "PEOPLESPEED", "DISTRICTCOLOUR", "DISTRICTTEXTCOLOUR", "LOCKCAM"};
  for (size_t i = 0; i < 54; ++i) EXPECT_STREQ(table[i].name, expected[i % 27]) << i;
  // The later copy is the one found.
  EXPECT_EQ(FindConsoleCommand("SYSSETUP"), 27);

  // "?" prints every entry's name as a reply in table order, duplicates included, so 54 lines.
  ExecuteConsoleCommand("?");
  ASSERT_EQ(lines_.size(), 54u);
  for (size_t i = 0; i < 54; ++i) {
    EXPECT_EQ(lines_[i], (Line{expected[i % 27], kConsoleReply})) << i;
  }
}

TEST_F(CommandTableTest, LinesThatDoNothingAndUnknownWords) {
  RegisterConsoleCommands();
  SetConsoleCommandHandler("SAVEGAME", RecordA);
  // Empty, blank-only, comment-after-blanks and bare line-end inputs each return 0 and print
  // nothing; the commented-out SYSSETUP leaves width at its default 640.
  for (const char* quiet : {"", "   ", "\n", "  \t//SYSSETUP width 800", "//", "\r\n"}) {
    EXPECT_EQ(ExecuteConsoleCommand(quiet), 0) << quiet;
  }
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(g_RendererSettings.width, 640);

  // The error upper-cases the first word and names only that word: "/x" becomes "/X", and
  // "frobnicate now" reports FROBNICATE.
  ExecuteConsoleCommand("/x");
  ExecuteConsoleCommand("  frobnicate now\n");
  EXPECT_EQ(lines_, (std::vector<Line>{{"Error. Unrecognised command /X", kConsoleError},
                                       {"Error. Unrecognised command FROBNICATE", kConsoleError}}));
  // A command known by name but whose subsystem has not attached a handler.
  lines_.clear();
  // LOCKCAM is in the table but has no handler, so it returns 0 without a message, unlike an
  // unknown word.
  EXPECT_EQ(ExecuteConsoleCommand("LOCKCAM 1"), 0);
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(CommandTableTest, EmptyTableReportsEveryCommand) {
  ExecuteConsoleCommand("SYSSETUP width 800");
  EXPECT_EQ(lines_, (std::vector<Line>{{"Error. Unrecognised command SYSSETUP", kConsoleError}}));
}

TEST_F(CommandTableTest, CommandWordsIgnoreCaseAndTheRestIsHandedOnAsWritten) {
  RegisterConsoleCommands();
  SetConsoleCommandHandler("savegame", RecordA);
  // The result is RecordA's 7, and the rest after the word, with its leading blank and line end,
  // reaches the handler as " Test\n".
  EXPECT_EQ(ExecuteConsoleCommand("savegame Test\n"), 7);
  EXPECT_EQ(ExecuteConsoleCommand("\t SaveGame  x"), 7);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"A: Test\n", "A:  x"}));
  // Without the word it cannot do without, the handler never runs and the
  // word is named.
  EXPECT_EQ(ExecuteConsoleCommand("\t SaveGame \n"), 0);
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_EQ(lines_, (std::vector<Line>{{"Error. SAVEGAME is missing a save's name; nothing changed", kConsoleError}}));
}

TEST_F(CommandTableTest, AttachingAHandlerReachesEntriesBeforeAndAfter) {
  RegisterConsoleCommands();                               // an entry already in the table
  // The name matches whatever its case, and the entry already registered at index 2, the third
  // fixed name, takes the handler.
  EXPECT_TRUE(SetConsoleCommandHandler("SaveGame", RecordA));
  EXPECT_EQ(ConsoleCommandTable()[2].handler, &RecordA);
  RegisterConsoleCommands();  // and the next registration
  // Index 29 is 27 + 2: the second registration's SAVEGAME also gets RecordA.
  EXPECT_EQ(ConsoleCommandTable()[29].handler, &RecordA);
  EXPECT_FALSE(SetConsoleCommandHandler("NOSUCHCOMMAND", RecordB));

  // A name outside the fixed list is found once registered; the last entry wins.
  RegisterConsoleCommand("extra", RecordA);
  RegisterConsoleCommand("EXTRA", RecordB);
  // Both "extra" and "EXTRA" entries exist; the later one, RecordB, is found and returns 8.
  EXPECT_EQ(ExecuteConsoleCommand("Extra 1"), 8);
  EXPECT_TRUE(SetConsoleCommandHandler("extra", RecordA));
  // After attaching RecordA by name, the found entry returns 7.
  EXPECT_EQ(ExecuteConsoleCommand("extra 2"), 7);
}

TEST_F(CommandTableTest, TableHoldsTwoHundredFiftySixEntriesAndAllCanBeFound) {
  for (int i = 0; i < kMaxConsoleCommands; ++i) {
    ASSERT_TRUE(RegisterConsoleCommand(("cmd" + std::to_string(i)).c_str(), RecordA));
  }
  // With the table full, the next registration fails and shows exactly one message box.
  EXPECT_FALSE(RegisterConsoleCommand("onetoomany", RecordB));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ConsoleCommandTable().size(), 256u);
  // "CMD255" matches the entry registered as "cmd255", the last of the 256.
  EXPECT_EQ(ExecuteConsoleCommand("CMD255 x"), 7);  // beyond the first 128
  EXPECT_EQ(Calls(), (std::vector<std::string>{"A: x"}));

  ClearConsoleCommandTable();
  const std::string long_name(100, 'q');
  RegisterConsoleCommand(long_name.c_str(), RecordB);
  // A 100-character name is stored cut to 63 characters and upper-cased.
  EXPECT_EQ(std::string(ConsoleCommandTable()[0].name), std::string(63, 'Q'));
}

TEST_F(CommandTableTest, RegisteringClearsTheConsoleOpenFlag) {
  SetConsoleOpen(true);
  RegisterConsoleCommands();
  EXPECT_FALSE(IsConsoleOpen());
}

TEST(ConsoleWords, WordsNumbersAndMissingWords) {
  // The cursor moves past each value read; blanks, tabs and carriage returns before a word are
  // skipped.
  const char* cursor = " \t\r one\rtwo  3x \n next";
  std::string word;
  ASSERT_TRUE(ReadConsoleWord(cursor, word));
  EXPECT_EQ(word, "one\rtwo");  // a carriage return inside a word stays
  int32_t n = -1;
  // The whole word "3x" is consumed and its leading digits give 3, so the next read meets the line
  // feed.
  ASSERT_TRUE(ReadConsoleInt(cursor, n));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(ReadConsoleWord(cursor, word));  // a line feed is not skipped: the line is over

  const struct {
    const char* word;
    int32_t as_int;
    float as_float;
  } numbers[] = {{"12", 12, 12.0f},       {"-7", -7, -7.0f},     {"abc", 0, 0.0f},
                 {"7.9", 7, 7.9f},         {"99999999999", INT32_MAX, 99999999999.0f},
                 {"-99999999999", INT32_MIN, -99999999999.0f}, {"1e999", 1, 3.4028235e38f},
                 {"nan", 0, 0.0f}};
  // Non-numbers and "nan" give 0, 7.9 truncates to 7, out-of-range integers clamp to INT32_MAX or
  // INT32_MIN, and "1e999" gives 1 as an integer but the largest float.
  for (const auto& c : numbers) {
    EXPECT_EQ(ConsoleWordToInt(c.word), c.as_int) << c.word;
    EXPECT_FLOAT_EQ(ConsoleWordToFloat(c.word), c.as_float) << c.word;
  }
}

TEST_F(ConsoleTest, PrintsWithoutASinkAreDroppedAndLongRepliesAreCut) {
  // SetConsoleSink returns the sink it replaces; putting it back lets the fixture capture again.
  ConsoleSink mine = SetConsoleSink(nullptr);
  ConsolePrint("nobody hears this", kConsoleReply);
  SetConsoleSink(std::move(mine));
  EXPECT_TRUE(lines_.empty());
  const std::string big(5000, 'x');
  // A 5000-character message arrives cut to 1023 characters, keeping its kind.
  ConsolePrintF(kConsoleError, "%s", big.c_str());
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text.size(), 1023u);
  EXPECT_EQ(lines_[0].kind, kConsoleError);
}

}  // namespace
