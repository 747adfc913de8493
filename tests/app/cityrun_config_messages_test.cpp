// What the game says about the lines of config.cfg and the parameter files
// at start-up, as a player reads it in the program's output: each fault once,
// naming the file, the line or the word left out, and nothing beyond the
// fault is changed or dropped.
#include "app/cityrun_fixture.h"
#include "engine/files/save_game.h"

namespace {

class CityrunConfigMessagesTest : public CityrunTest {
 protected:
  void SetUp() override {
    CityrunTest::SetUp();
    CopyCompiledData();
    fs::create_directories(Saves());
    for (const char* folder : {"scripts", "parameters"})
      fs::copy(fs::path(RC_GAME_ROOT) / folder, dir_ / folder, fs::copy_options::recursive);
  }
  // Runs the game until `text` is in its log, or one of `wrong` (an outcome
  // the test refuses, seen early: the checks after it say what is wrong),
  // then closes it as a user does.
  std::string RunUntil(const std::string& name, const std::string& text, const std::vector<std::string>& wrong = {}) {
    const fs::path log = dir_ / (name + ".log");
    pid_t game = Start(log.string());
    auto seen = [&] {
      const std::string now = Read(log);
      return now.find(text) != std::string::npos ||
             std::any_of(wrong.begin(), wrong.end(), [&](const std::string& w) { return now.find(w) != std::string::npos; });
    };
    EXPECT_TRUE(WaitUntil(seen, 120, "\"" + text + "\" in " + log.string(), [&] { return EndOfWriter(log); }))
        << Read(log);
    ::kill(game, SIGTERM);
    int status = Wait(game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(log);
    return Read(log);
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // The game's folder for saves when no player is chosen (a headless start).
  fs::path Saves() const { return dir_ / "profiles"; }
};

// A setting or command with its value left out names what is missing, once,
// and changes nothing; a line with a byte a command cannot hold is named by
// file and line, once, and every line after it still runs. A comment may
// hold any byte.
TEST_F(CityrunConfigMessagesTest, LinesLeftIncompleteOrUnreadableAreNamedOnceAndTheRestRuns) {
  Write(dir_ / "config.cfg",
        "// Einstellungen f\xC3\xBCr Zo\xC3\xAB\n"
        "SysSetup api D3D\n"
        "SysSetup width\n"
        "SAVEGAME\n"
        "LOADGAME   \n"
        "SysSetup Texdetail 1 // gr\xC3\xB6\xC3\x9F" "er\n"
        "SysSetup NoMovie 1\n"
        "WHEN TICK 5 SAVEGAME fromconfig\n");
  std::ofstream(dir_ / "parameters" / "parameter.prm", std::ios::app)
      << "\n// sch\xC3\xB6n\nPEOPLESPEED ADULT 1 \xC3\xBC\nWHEN TICK 6 SAVEGAME fromparameters\n";
  std::ofstream(dir_ / "parameters" / "timetable.prm", std::ios::app) << "\nTIMETABLE 0 \xE9t\xE9\n";
  const std::string log = RunUntil("lines", "File fromparameters saved successfully");
  for (const char* said :
       {"Error. SYSSETUP WIDTH is missing its value; nothing changed",
        "Error. SAVEGAME is missing a save's name; nothing changed",
        "Error. LOADGAME is missing a save's name; nothing changed",
        "config.cfg: line 6 did not run: a command takes only plain ASCII letters, and it holds a byte above 0x7F.",
        "parameters/parameter.prm: line ", "parameters/timetable.prm: line "})
    EXPECT_EQ(Count(log, said), 1u) << said << "\n" << log;
  EXPECT_EQ(log.find("Script ended early"), std::string::npos) << log;
  // The lines after the unreadable ones ran, the console's saves as the
  // pages list them.
  EXPECT_NE(log.find("File fromconfig saved successfully"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(Saves() / "fromconfig.sav"));
  EXPECT_TRUE(fs::exists(Saves() / "fromparameters.sav"));
  EXPECT_FALSE(fs::exists(Saves() / "fromconfig"));
}

// Each line of config.cfg runs once, and two lines alike once each: the
// price and rent arrows and the game's commands, which wait for the game,
// as well as the parameter commands, which refuse a number outside their
// range in the words the console uses.
TEST_F(CityrunConfigMessagesTest, EveryLineOfConfigRunsOnceAndAParameterOutOfRangeIsRefused) {
  Write(dir_ / "config.cfg",
        "SysSetup api D3D\n"
        "SHOPPRICE 0 3\n"
        "HOMERENT 2\n"
        "HOMERENT 2\n"
        "WHEN TICK 5 SAVEGAME alike\n"
        "WHEN TICK 5 SAVEGAME alike\n"
        "BUILDINGCOSTPERUNIT RETAIL -100\n"
        "TIMETABLE 100000 HOUR99 SLEEP\n"
        "DISTRICTCOLOUR DISTRICT_CIVIC 300 -5 99999\n"
        "WHEN TICK 50 SAVEGAME done\n");
  const std::string log = RunUntil("once", "File done saved successfully");
  const struct {
    const char* said;
    size_t times;
  } lines[] = {
      {"Error. SHOPPRICE 0 3: no shop of yours to price", 1},
      {"Error. HOMERENT 2: no residence of yours to let", 2},
      {"File alike saved successfully", 2},
      {"Error. BUILDINGCOSTPERUNIT takes a number from 0 to 65535, not -100; nothing changed", 1},
      {"Error. TIMETABLE takes a number from 0 to 99, not 100000; nothing changed", 1},
      {"Error. DISTRICTCOLOUR takes a number from 0 to 255, not 300; nothing changed", 1},
  };
  for (const auto& line : lines) EXPECT_EQ(Count(log, line.said), line.times) << line.said << "\n" << log;
}

// A whole save named by a LOADGAME line of config.cfg loads once the game has
// started (the line waits, as the other game commands do), by its name as
// the console wrote it; it is never called damaged.
TEST_F(CityrunConfigMessagesTest, AWholeSaveNamedInConfigLoadsOnceTheGameHasStarted) {
  Write(dir_ / "config.cfg", "SysSetup api D3D\nWHEN TICK 5 SAVEGAME whole\n");
  RunUntil("save", "File whole saved successfully");
  ASSERT_TRUE(fs::exists(Saves() / "whole.sav"));

  Write(dir_ / "config.cfg", "SysSetup api D3D\nLOADGAME whole\n");
  const std::string log = RunUntil("load", "File whole loaded successfully");
  EXPECT_EQ(Count(log, "File whole loaded successfully"), 1u) << log;
  EXPECT_EQ(Count(log, "LOADGAME waits for the game to start"), 1u) << log;
  EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
  EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
}

// A save's name in a SAVEGAME or LOADGAME line is the rest of the line, as
// the save page lets a player type it with spaces: each line saves or loads
// the save it names, and a name the save page refuses is refused with why.
TEST_F(CityrunConfigMessagesTest, SaveAndLoadLinesTakeTheWholeNameTheyWrite) {
  Write(dir_ / "config.cfg",
        "SysSetup api D3D\n"
        "WHEN TICK 5 SAVEGAME one\n"
        "WHEN TICK 5 SAVEGAME save 001\n"
        "WHEN TICK 5 SAVEGAME my  city 2\n"
        "WHEN TICK 5 SAVEGAME dotted.\n"
        "WHEN TICK 6 SAVEGAME done\n");
  const std::string saved = RunUntil("save", "File done saved successfully");
  for (const char* said : {"File one saved successfully", "File save 001 saved successfully",
                           "File my  city 2 saved successfully",
                           "File dotted. could not be saved: a save may not take that name: it cannot start or end "
                           "with a dot or a space; nothing changed"})
    EXPECT_EQ(Count(saved, said), 1u) << said << "\n" << saved;
  for (const char* file : {"one.sav", "save 001.sav", "my  city 2.sav"}) EXPECT_TRUE(fs::exists(Saves() / file)) << file;
  for (const char* file : {"save.sav", "my.sav", "dotted..sav"}) EXPECT_FALSE(fs::exists(Saves() / file)) << file;

  // Beside "save.sav" (here a damaged one), "save 002" loads itself.
  fs::copy_file(Saves() / "save 001.sav", Saves() / "save 002.sav");
  Write(Saves() / "save.sav", "not a save");
  Write(dir_ / "config.cfg", "SysSetup api D3D\nLOADGAME save 002\nWHEN TICK 5 LOADGAME one\n");
  const std::string loaded = RunUntil("load", "File one loaded successfully");
  EXPECT_EQ(Count(loaded, "File save 002 loaded successfully"), 1u) << loaded;
  EXPECT_EQ(loaded.find("File save loaded"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("could not be loaded"), std::string::npos) << loaded;
}

// A save's name keeps the blanks at its ends, as the save page takes it:
// SAVEGAME refuses such a name and writes nothing (a stray blank never
// writes over the save without it), and LOADGAME reaches a save an older
// program wrote under such a name.
TEST_F(CityrunConfigMessagesTest, BlanksAtTheEndsOfASaveNameAreTheNames) {
  Write(dir_ / "config.cfg", "SysSetup api D3D\nWHEN TICK 5 SAVEGAME lead\nWHEN TICK 5 SAVEGAME zz_last\n");
  RunUntil("save", "File zz_last saved successfully");
  // "zz_last .sav" from an older program; beside it a damaged "zz_last.sav".
  fs::rename(Saves() / "zz_last.sav", Saves() / "zz_last .sav");
  Write(Saves() / "zz_last.sav", "not a save");
  const std::string lead = Read(Saves() / "lead.sav");
  fs::last_write_time(Saves() / "lead.sav", fs::file_time_type{});  // long ago

  const std::string refused = " could not be saved: a save may not take that name: it cannot start or end with a "
                              "dot or a space; nothing changed";
  const struct {
    const char* line;
    std::string said;
  } cases[] = {
      {"SAVEGAME lead ", "Error. File lead " + refused},
      {"SAVEGAME  lead", "Error. File  lead" + refused},
      {"SAVEGAME   my  city 2  ", "Error. File   my  city 2  " + refused},
      {"LOADGAME zz_last ", "File zz_last  loaded successfully"},
  };
  std::string config = "SysSetup api D3D\n";
  for (const auto& c : cases) config += std::string("WHEN TICK 5 ") + c.line + "\n";
  Write(dir_ / "config.cfg", config);
  const std::string log =
      RunUntil("lines", "File zz_last  loaded successfully", {"saved successfully", "damaged", "could not be loaded"});
  for (const auto& c : cases) EXPECT_EQ(Count(log, c.said), 1u) << c.line << "\n" << log;
  EXPECT_EQ(log.find("saved successfully"), std::string::npos) << log;
  EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
  EXPECT_TRUE(Read(Saves() / "lead.sav") == lead) << "lead.sav was written over";
  EXPECT_EQ(fs::last_write_time(Saves() / "lead.sav"), fs::file_time_type{});
  for (const char* none : {"lead .sav", " lead.sav", "  my  city 2  .sav", "my  city 2.sav"})
    EXPECT_FALSE(fs::exists(Saves() / none)) << none;
  EXPECT_EQ(Read(Saves() / "zz_last.sav"), "not a save");
}

// config.cfg runs before any game: a SAVEGAME line waits for the first
// screen as LOADGAME does, in the order given, and with no game then it is
// refused, saying why, and writes nothing. A file that holds no game (as
// such a line once wrote) is refused on load as damaged, and the lines
// after it run: a load, then a save of the loaded game.
TEST_F(CityrunConfigMessagesTest, ASaveLineWithNoGameWritesNothingAndAFileWithNoGameLoadsNothing) {
  Write(dir_ / "config.cfg", "SysSetup api D3D\nSAVEGAME my saved game\nWHEN TICK 5 SAVEGAME done\n");
  const std::string first = RunUntil("save", "File done saved successfully");
  EXPECT_EQ(Count(first, "SAVEGAME waits for the game to start"), 1u) << first;
  EXPECT_EQ(Count(first, "Error. File my saved game could not be saved: no game is running"), 1u) << first;
  EXPECT_EQ(first.find("File my saved game saved"), std::string::npos) << first;
  EXPECT_FALSE(fs::exists(Saves() / "my saved game.sav"));

  // A whole file of the container that holds no game: its version and its end.
  std::string empty(8, '\0');
  empty[0] = char(kChunkVersion);
  empty[4] = char(kSaveVersionLength);
  empty.append(reinterpret_cast<const char*>(kSaveVersionBlock), kSaveVersionLength);
  empty.append(4, '\xFF');
  Write(Saves() / "no game.sav", empty);
  Write(dir_ / "config.cfg", "SysSetup api D3D\nLOADGAME no game\nLOADGAME done\nSAVEGAME copy of done\n");
  const std::string second = RunUntil("load", "File copy of done saved successfully");
  EXPECT_EQ(Count(second, "no game.sav is damaged (it holds no game)"), 1u) << second;
  EXPECT_EQ(Count(second, "Error. File no game could not be loaded"), 1u) << second;
  EXPECT_EQ(second.find("File no game loaded"), std::string::npos) << second;
  EXPECT_EQ(Count(second, "File done loaded successfully"), 1u) << second;
  EXPECT_EQ(Read(Saves() / "no game.sav"), empty);
  EXPECT_GT(fs::file_size(Saves() / "copy of done.sav"), 100000u);
}

}  // namespace
