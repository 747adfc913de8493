// Player profiles: created, listed, selected, saved, loaded and deleted, with
// the settings written as escaped script text and names kept to plain folders.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/temp_dir.h"
#include "script/profiles.h"
#include "script_fixture.h"
#include "engine/core/system_settings.h"

namespace {

// FakeLevels records every call the profile code makes on its services, so tests can check them:
// reset and unlock counts, each level info passed in, the last volumes, board and cursor.
// SavedLevels returns whatever a test puts in saved.
struct FakeLevels : ProfileServices {
  struct Info {
    int32_t id, state;
    bool completed[3];
  };
  std::vector<Info> infos;
  std::vector<LevelProgress> saved;
  int resets = 0, unlocks = 0;
  // Both start at -1, so a test can tell that SetVolumes was never called.
  int32_t music = -1, effects = -1;
  std::string board;
  bool cursor = false;

  void ResetScenarioProgress() override { ++resets; }
  void UnlockFirstScenario() override { ++unlocks; }
  // The three flags are copied one by one because an array member cannot be initialised from an
  // array reference. It always returns true, so every level line read back is accepted.
  bool SetLevelInfo(int32_t id, int32_t state, const bool (&completed)[3]) override {
    infos.push_back({id, state, {completed[0], completed[1], completed[2]}});
    return true;
  }
  std::vector<LevelProgress> SavedLevels() const override { return saved; }
  void SetVolumes(int32_t m, int32_t e) override {
    music = m;
    effects = e;
  }
  void LoadBoard(const char* b) override { board = b; }
  void ShowSystemCursor(bool show) override { cursor = show; }
};

class ProfileTest : public ScriptTest {
 protected:
  // The temp root and the services are installed and the global profile is reset before
  // ScriptTest::SetUp runs, so the base setup already sees them.
  void SetUp() override {
    old_root_ = platform::GameRoot();
    platform::SetGameRoot(dir_.path());
    SetProfileServices(&levels_);
    PlayerProfile() = CPlayerProfile{};
    ScriptTest::SetUp();
  }
  // The steps of SetUp are undone in reverse order. The services pointer is cleared before levels_
  // is destroyed, and the previous root is restored so later tests do not use this test's temp
  // directory.
  void TearDown() override {
    ScriptTest::TearDown();
    PlayerProfile() = CPlayerProfile{};
    SetProfileServices(nullptr);
    platform::SetGameRoot(old_root_);
  }
  // Binary mode keeps \r\n as written. A missing file gives an empty string, because nothing is
  // copied from the stream.
  std::string Read(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(dir_ / relative); }

  TempDir dir_;
  std::string old_root_;
  FakeLevels levels_;
};

TEST_F(ProfileTest, NewProfileTakesItsNamesAndTheInstalledBoard) {
  // CreateNew takes BoardName from this file's DefaultBoard. Once the file is removed, "usa" is
  // expected instead.
  dir_.Write("settings.ini", "[Rentopia Civano]\nDefaultBoard=uk\n");
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  EXPECT_STREQ(p.name, "Ada");
  EXPECT_STREQ(p.PlayerName, "Ada");
  EXPECT_STREQ(p.SessionName, "Ada");
  EXPECT_STREQ(p.BoardName, "uk");
  // These are the defaults a new profile starts with, and CreateNew also passes them to the
  // services through SetVolumes.
  EXPECT_EQ(p.MusicVolume, 63);
  EXPECT_EQ(p.SoundVolume, 83);
  EXPECT_EQ(levels_.unlocks, 1);
  EXPECT_EQ(levels_.board, "uk");
  EXPECT_EQ(levels_.music, 63);
  // memory.lua holds only the last profile's name, with no trailing newline.
  EXPECT_EQ(Read("profiles/memory.lua"), "ProfileName = \"Ada\"");

  std::filesystem::remove(dir_ / "settings.ini");
  ASSERT_TRUE(p.CreateNew("Bea"));
  EXPECT_STREQ(p.BoardName, "usa");
  // The default cursor follows the startup performance option: 1 when performance is 0, otherwise
  // 0.
  EXPECT_EQ(p.HardwareCursor, g_StartupOptions.performance == 0 ? 1 : 0);
}

TEST_F(ProfileTest, SettingsAreWrittenAsScriptText) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  // Save must write this entry as SetLevelInfo(id, DEPRECATED, state, flags...), and Reload must
  // hand the same values back through SetLevelInfo.
  levels_.saved = {{100001, 2, {1, 0, 1}}};
  p.GammaLevel = 40;
  p.InverseMouse = 1;
  ASSERT_TRUE(p.Save());
  const std::string text = Read("profiles/Ada/settings.lua");
  EXPECT_NE(text.find("g_ProfileOptions.PlayerName = \"Ada\"\n"), std::string::npos);
  EXPECT_NE(text.find("g_ProfileOptions.GammaLevel = 40\n"), std::string::npos);
  // Int fields that hold flags are written as Lua true or false. AutoRotateCamera is true from the
  // new profile's defaults.
  EXPECT_NE(text.find("g_ProfileOptions.InverseMouse = true\n"), std::string::npos);
  EXPECT_NE(text.find("g_ProfileOptions.AutoRotateCamera = true\n"), std::string::npos);
  EXPECT_NE(text.find("SetLevelInfo(100001, DEPRECATED, 2, 1, 0, 1)\n"), std::string::npos);

  // Read back into a changed record: the file's values and the level progress return.
  p.GammaLevel = 1;
  // Both fields are changed before Reload, so the asserts prove the values come from the file and
  // not from the record.
  p.InverseMouse = 0;
  ASSERT_TRUE(p.Reload());
  EXPECT_EQ(p.GammaLevel, 40);
  EXPECT_EQ(p.InverseMouse, 1);
  ASSERT_EQ(levels_.infos.size(), 1u);
  EXPECT_EQ(levels_.infos[0].id, 100001);
  EXPECT_EQ(levels_.infos[0].state, 2);
  EXPECT_TRUE(levels_.infos[0].completed[0]);
  EXPECT_FALSE(levels_.infos[0].completed[1]);
}

TEST_F(ProfileTest, NamesCannotBreakTheFileOrInjectScript) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  // The name holds a closing quote, an assignment, a comment marker, a newline, a backslash and a
  // control byte. If Save wrote it unescaped, reading it back would run the assignment and set
  // MusicVolume to 1.
  const std::string hostile = "Bob\" g_ProfileOptions.MusicVolume = 1 --\n\\\x01 end";
  ASSERT_TRUE(RunScript("g_ProfileOptions.PlayerName = " + QuoteScriptString(hostile)));
  EXPECT_EQ(std::string(p.PlayerName), hostile);
  ASSERT_TRUE(p.Save());
  p.MusicVolume = 20;
  ASSERT_TRUE(p.Reload());
  EXPECT_EQ(std::string(p.PlayerName), hostile);
  // 63 is the value that was saved, so the 20 set after the save is discarded.
  EXPECT_EQ(p.MusicVolume, 63);  // the name did not run as script
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ProfileTest, SelectSavesTheCurrentProfileAndLoadsTheOther) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  p.MusicVolume = 11;
  ASSERT_TRUE(p.CreateNew("Bea"));  // saves nothing of Ada: CreateNew takes the new name at once
  p.MusicVolume = 22;
  ASSERT_TRUE(p.Select("Ada"));  // saves Bea
  EXPECT_STREQ(p.name, "Ada");
  // Ada's file still holds the values CreateNew wrote, so the 11 set afterwards is lost.
  EXPECT_EQ(p.MusicVolume, 63);
  ASSERT_TRUE(p.Select("Bea"));
  EXPECT_EQ(p.MusicVolume, 22);
  // Selecting also passes the loaded volumes to the services and rewrites memory.lua with the new
  // name.
  EXPECT_EQ(levels_.music, 22);
  EXPECT_EQ(Read("profiles/memory.lua"), "ProfileName = \"Bea\"");

  // A profile without settings clears the name.
  EXPECT_FALSE(p.Select("Nobody"));
  // The failed Select leaves no profile current and creates no folder.
  EXPECT_STREQ(p.name, "");
  EXPECT_FALSE(Exists("profiles/Nobody"));
}

TEST_F(ProfileTest, StartUpLoadsTheLastProfile) {
  CPlayerProfile& p = PlayerProfile();
  EXPECT_FALSE(p.LoadLast());  // no memory.lua: the front end asks for a profile
  EXPECT_STREQ(p.name, "");

  ASSERT_TRUE(p.CreateNew("Ada"));
  p.DetailLevel = 0;
  ASSERT_TRUE(p.Save());
  // Resetting the record and creating the script state again acts as a fresh start, so LoadLast
  // must get the name from memory.lua.
  p = CPlayerProfile{};
  ASSERT_TRUE(Script().Create());
  ASSERT_TRUE(p.LoadLast());
  EXPECT_STREQ(p.name, "Ada");
  EXPECT_EQ(p.DetailLevel, 0);

  // memory.lua naming a path is not followed.
  dir_.Write("profiles/memory.lua", "ProfileName = \"../../etc\"");
  p = CPlayerProfile{};
  EXPECT_FALSE(p.LoadLast());
  EXPECT_STREQ(p.name, "");
}

TEST_F(ProfileTest, LinesThatDoNotParseAreSkipped) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  dir_.Write("profiles/Ada/settings.lua",
             "g_ProfileOptions.MusicVolume = 10\nthis is not script\ng_ProfileOptions.SoundVolume = 20\r\n"
             "g_ProfileOptions.GammaLevel = nil + 1\n\ng_ProfileOptions.DetailLevel = 1");
  ASSERT_TRUE(p.Reload());
  EXPECT_EQ(p.MusicVolume, 10);
  EXPECT_EQ(p.SoundVolume, 20);
  EXPECT_EQ(p.GammaLevel, 35);
  EXPECT_EQ(p.DetailLevel, 1);
  // The lines that did not run are reported together, with the file.
  EXPECT_EQ(CountBoxes("profiles/Ada/settings.lua: lines 2, 4 did not run"), 1);
  // A second box for the same failures would make this count 2.
  EXPECT_EQ(CountBoxes("did not run"), 1);
}

// Values the options pages could never set are brought into range when read,
// and so written back in range; a board name that is a path is dropped.
TEST_F(ProfileTest, SettingsOutOfRangeAreClampedWhenRead) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  dir_.Write("profiles/Ada/settings.lua",
             "g_ProfileOptions.MusicVolume = 2147483647\ng_ProfileOptions.SoundVolume = -5\n"
             "g_ProfileOptions.GammaLevel = 99999\ng_ProfileOptions.MouseSensitivity = -1000000000\n"
             "g_ProfileOptions.PreferredCharacter = 2147483647\ng_ProfileOptions.DetailLevel = 7\n"
             "g_ProfileOptions.BoardName = \"../../../etc\"\n");
  ASSERT_TRUE(p.Reload());
  // Each Case copies its field at construction, so the array holds the values as they were after
  // Reload.
  struct Case {
    int32_t value, expected;
  } cases[] = {{p.MusicVolume, 100},     {p.SoundVolume, 0},          {p.GammaLevel, 100},
               {p.MouseSensitivity, 0}, {p.PreferredCharacter, 9}, {p.DetailLevel, 2}};
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
  EXPECT_EQ(std::string(p.BoardName).find(".."), std::string::npos) << p.BoardName;
  // All six clamps together raise a single box.
  EXPECT_EQ(CountBoxes("out of range"), 1);
  ASSERT_TRUE(p.Save());
  const std::string written = Read("profiles/Ada/settings.lua");
  for (const char* line : {"MusicVolume = 100\n", "GammaLevel = 100\n", "SoundVolume = 0\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << written;
  EXPECT_EQ(written.find("../"), std::string::npos) << written;
}

// A profile's settings cannot rename it: the name stays its folder's, so
// saves and settings stay inside the game.
TEST_F(ProfileTest, SettingsCannotRenameTheProfile) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Ada"));
  // ProfileName is the key memory.lua uses. Inside settings.lua it must not change the name, while
  // the line after it still applies.
  dir_.Write("profiles/Ada/settings.lua", "ProfileName = \"../../../../tmp/x\"\ng_ProfileOptions.MusicVolume = 10\n");
  ASSERT_TRUE(p.Reload());
  EXPECT_STREQ(p.name, "Ada");
  EXPECT_EQ(p.MusicVolume, 10);
  ASSERT_TRUE(p.Select("Ada"));
  EXPECT_STREQ(p.name, "Ada");
}

TEST_F(ProfileTest, ProfileNamesMustBePlainFolderNames) {
  // The list covers empty and dot-only names, separators, a tab, a leading or trailing dot, spaces
  // at either end and a 32-character name.
  for (const char* bad : {"", ".", "..", "...", "../x", "a/b", "a\\b", "..\\..\\x", "tab\there", ".hidden", "trail.",
                          " lead", "trail ", "0123456789012345678901234567890x"}) {
    EXPECT_FALSE(IsValidProfileName(bad)) << bad;
    EXPECT_FALSE(PlayerProfile().CreateNew(bad)) << bad;
    EXPECT_FALSE(DeleteProfile(bad)) << bad;
  }
  // kProfileNameSize characters are too many and kProfileNameMax characters are allowed, so the
  // limit is one character below the size.
  EXPECT_FALSE(IsValidProfileName(std::string(kProfileNameSize, 'a')));
  EXPECT_TRUE(IsValidProfileName("Ada Lovelace 2"));
  EXPECT_TRUE(IsValidProfileName("a.b c"));
  EXPECT_TRUE(IsValidProfileName(std::string(kProfileNameMax, 'a')));  // 31: the list's width
  // No rejected name created anything, not even memory.lua.
  EXPECT_FALSE(Exists("x"));
  EXPECT_FALSE(Exists("profiles/memory.lua"));
}

TEST_F(ProfileTest, ListAndDelete) {
  CPlayerProfile& p = PlayerProfile();
  ASSERT_TRUE(p.CreateNew("Cy"));
  ASSERT_TRUE(p.CreateNew("Ada"));
  ASSERT_TRUE(p.CreateNew("Bea"));
  // A plain file in profiles is not listed as a profile. The save inside Bea must go when Bea's
  // folder is deleted.
  dir_.Write("profiles/notes.txt", "not a profile");
  dir_.Write("profiles/Bea/game1.sav", "save");
  // Profiles are listed in name order, not in the order they were created.
  EXPECT_EQ(ListProfiles(), std::vector<std::string>({"Ada", "Bea", "Cy"}));

  // A folder outside the profiles survives whatever the name says.
  dir_.Write("keep/file.txt", "keep");
  EXPECT_FALSE(DeleteProfile("../keep"));
  EXPECT_TRUE(Exists("keep/file.txt"));

  ASSERT_TRUE(DeleteProfile("Bea"));
  EXPECT_FALSE(Exists("profiles/Bea"));
  EXPECT_STREQ(p.name, "");  // it was the current profile
  ASSERT_TRUE(DeleteProfile("Cy"));
  EXPECT_EQ(ListProfiles(), std::vector<std::string>({"Ada"}));
  // Deleting a profile that is already gone fails.
  EXPECT_FALSE(DeleteProfile("Cy"));
}

}  // namespace
