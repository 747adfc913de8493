#include "engine/core/config_file.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "console_fixture.h"
#include "engine/core/command_script.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ConsoleTest, TheShippedConfigHoldsTheDefaults) {
  const std::string shipped = ReadAll(std::filesystem::path(RC_TEST_SOURCE_DIR) / "data/game/config.cfg");
  EXPECT_EQ(shipped, FormatConfigFile(RendererSettings{}, SoundSettings{}, StartupOptions{}));
}

TEST_F(ConsoleTest, WrittenSettingsComeBackThroughTheCommandTable) {
  g_RendererSettings.api = kApiTest;
  g_RendererSettings.width = 1600;
  g_RendererSettings.height = 1200;
  g_RendererSettings.bitDepth = 32;
  g_RendererSettings.texBitDepth = 32;
  g_RendererSettings.device = 2;
  g_RendererSettings.texDetail = 1;
  g_RendererSettings.windowed = 1;
  g_RendererSettings.fog = 0;
  g_RendererSettings.multiTexture = 0;
  g_RendererSettings.halos = 0;
  g_StartupOptions.noMovie = true;
  // Accented letters, a per cent sign and a stray line end in a device name.
  const char* name = "Haut-parleurs (R\xC3\xA9" "altek\xAE) 100% \nX ";
  std::strcpy(g_SoundSettings.deviceDescription, name);
  g_SoundSettings.shware = 1;
  g_SoundSettings.avail = 1;
  g_SoundSettings.music = 0;
  g_SoundSettings.no3d = 1;
  const RendererSettings renderer = g_RendererSettings;
  const SoundSettings sound = g_SoundSettings;

  ASSERT_TRUE(WriteConfigFile());
  const std::string text = ReadAll(root_ / "config.cfg");
  for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
  EXPECT_NE(text.find("SysSetup api Test\n"), std::string::npos);
  EXPECT_NE(text.find("SysSetup NoMovie  1\n"), std::string::npos);

  ResetSystemSettings();
  RegisterConsoleCommands();
  ReadParameterFile(kConfigFileName);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(std::memcmp(&renderer, &g_RendererSettings, sizeof renderer), 0);
  EXPECT_STREQ(g_SoundSettings.deviceDescription, name);
  EXPECT_EQ(g_SoundSettings.shware, sound.shware);
  EXPECT_EQ(g_SoundSettings.avail, sound.avail);
  EXPECT_EQ(g_SoundSettings.music, sound.music);
  EXPECT_EQ(g_SoundSettings.no3d, sound.no3d);
  EXPECT_TRUE(g_StartupOptions.noMovie);

  // Read twice, as at start-up: every line simply sets its value again.
  ResetSoundSetupFlags();
  EXPECT_EQ(g_SoundSettings.avail, 0);
  RegisterConsoleCommands();
  ReadParameterFile(kConfigFileName);
  EXPECT_EQ(g_SoundSettings.avail, 1);
  EXPECT_EQ(std::memcmp(&renderer, &g_RendererSettings, sizeof renderer), 0);
}

TEST_F(ConsoleTest, AFailedWriteWarnsAndKeepsTheOldFile) {
  std::ofstream(root_ / "config.cfg") << "SysSetup width 800\n";
  EXPECT_FALSE(WriteConfigFile("no_such_folder\\config.cfg"));
  // The warning says what happened, whole: the write failed, why, and what
  // the file keeps.
  EXPECT_EQ(boxes_, (std::vector<std::string>{
                        "WARNING!|Unable to write config.cfg (No such file or directory); it keeps the settings it had."}));
  EXPECT_EQ(ReadAll(root_ / "config.cfg"), "SysSetup width 800\n");
  EXPECT_TRUE(WriteConfigFile("CONFIG.CFG"));  // replaces the existing file, whatever its case
  EXPECT_FALSE(std::filesystem::exists(root_ / "CONFIG.CFG"));
  EXPECT_TRUE(ReadAll(root_ / "config.cfg").starts_with("SysSetup width 640\nSysSetup api D3D\n"));
}

// The settings' lines are written over their own lines in place; every
// other line, its line end and its place stay as they were.
TEST(ConfigFileMerge, OnlyTheSettingsLinesChange) {
  const std::string settings = "SysSetup api Software\nSysSetup width 640\nSysSetup height 480\n";
  const struct {
    const char* old;
    const char* merged;
  } cases[] = {
      {"", "SysSetup api Software\nSysSetup width 640\nSysSetup height 480\n"},
      {"// mine\nSysSetup width 1024\nWHEN TICK 30 SAVEGAME keep.sav\nSysSetup api D3D\nDEBUGFLAG AIDEBUG 1",
       "// mine\nSysSetup width 640\nWHEN TICK 30 SAVEGAME keep.sav\nSysSetup api Software\nDEBUGFLAG AIDEBUG 1\n"
       "SysSetup height 480\n"},
      // Line ends of every kind, keys in any case, blanks before the command.
      {"  sysSETUP  Height 1\r\nSTARTLEVEL 200002 1\rSysSetup api D3D\r\n",
       "SysSetup height 480\r\nSTARTLEVEL 200002 1\rSysSetup api Software\r\nSysSetup width 640\n"},
      // A key written twice takes the setting twice; a key the settings do not
      // hold, a command that carries SysSetup and a comment are the player's.
      {"SysSetup width 1\nSysSetup width 2\nSysSetup gamma 3\nWHEN TICK 5 SysSetup width 9\n//SysSetup width 7\n",
       "SysSetup width 640\nSysSetup width 640\nSysSetup gamma 3\nWHEN TICK 5 SysSetup width 9\n"
       "//SysSetup width 7\nSysSetup api Software\nSysSetup height 480\n"},
      // A line with a byte of 0x80 or above is not run, so it sets nothing:
      // it stays as written, and the lines after it take their settings.
      {"SysSetup api D3D\nDEBUGFLAG \xE9t\xE9 1\nSysSetup width 1 // \xE9\nSysSetup width 2\n",
       "SysSetup api Software\nDEBUGFLAG \xE9t\xE9 1\nSysSetup width 1 // \xE9\nSysSetup width 640\nSysSetup height 480\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(MergeConfigFile(c.old, settings), c.merged) << c.old;
}

// Root reads every file whatever its permissions: for as long as it lives
// this thread gives up that override, as a player's account has none, so a
// test of a file the player cannot read runs under root too.
class WithoutRootsFileOverride {
 public:
  WithoutRootsFileOverride() {
    if (::syscall(SYS_capget, &header_, before_) != 0) return;
    __user_cap_data_struct lowered[2] = {before_[0], before_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutRootsFileOverride() {
    if (lowered_) ::syscall(SYS_capset, &header_, before_);
  }
  WithoutRootsFileOverride(const WithoutRootsFileOverride&) = delete;
  WithoutRootsFileOverride& operator=(const WithoutRootsFileOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct before_[2]{};
  bool lowered_ = false;
};

// A config.cfg that cannot be read is left as it is (writing the settings
// alone would lose the player's lines in it), and the write says it failed.
TEST_F(ConsoleTest, AConfigThatCannotBeReadIsKept) {
  const std::filesystem::path config = root_ / "config.cfg";
  std::ofstream(config) << "WHEN TICK 30 SAVEGAME keep.sav\n";
  std::filesystem::permissions(config, std::filesystem::perms::none);
  {
    const WithoutRootsFileOverride asAPlayer;
    ASSERT_FALSE(std::ifstream(config).good()) << "the test's file can still be read";
    EXPECT_FALSE(WriteConfigFile());
  }
  std::filesystem::permissions(config, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadAll(config), "WHEN TICK 30 SAVEGAME keep.sav\n");
}

// A folder in config.cfg's place stays, with whatever it holds.
TEST_F(ConsoleTest, AFolderInPlaceOfTheConfigIsKept) {
  const std::filesystem::path config = root_ / "config.cfg";
  std::filesystem::create_directories(config);
  std::ofstream(config / "mine.txt") << "kept\n";
  EXPECT_FALSE(WriteConfigFile());
  ASSERT_TRUE(std::filesystem::is_directory(config));
  EXPECT_EQ(ReadAll(config / "mine.txt"), "kept\n");
}

TEST(ConfigValueEscapes, RoundTripOfEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string escaped = EscapeConfigValue(all);
  for (const char c : escaped) {
    EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
    EXPECT_LT(static_cast<unsigned char>(c), 0x7Fu);
  }
  EXPECT_EQ(UnescapeConfigValue(escaped), all);
  EXPECT_EQ(EscapeConfigValue("Primary Sound Driver"), "Primary Sound Driver");
  EXPECT_EQ(UnescapeConfigValue("50% off %4"), "50% off %4");
}

}  // namespace
