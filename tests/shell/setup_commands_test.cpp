/*
 * Tests the SYSSETUP and DEBUGFLAG commands by running lines through ExecuteConsoleCommand after
 * the fixture registers the full command list. Each test then reads the globals they set:
 * g_RendererSettings, g_SoundSettings, g_StartupOptions and g_DebugFlags. Replies and errors land
 * in the fixture's lines_. A malformed line must leave the renderer settings byte for byte
 * unchanged.
 */
#include "engine/core/setup_commands.h"

#include <cstring>
#include <string>

#include "console_fixture.h"

namespace {

class SetupCommandTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Without this the table is empty and every SYSSETUP line is reported as unrecognised.
    RegisterConsoleCommands();
  }
};

TEST_F(SetupCommandTest, EveryKeySetsItsSetting) {
  // Keys come in mixed case, some with two blanks before the value; each of the sixteen lines sets
  // one setting.
  const char* lines[] = {
      "SysSetup api Software", "SysSetup width 1024",  "SysSetup height 768",   "SysSetup device 1",
      "SysSetup Texdetail 0",  "SysSetup NoMovie  1",  "SysSetup Window 1",     "SysSetup shware 1",
      "SysSetup avail 1",      "SysSetup music 0",     "SysSetup No3d 5",       "SysSetup Fog 0",
      "SysSetup Multitexture  0", "SysSetup Halos 0",  "SysSetup bitdepth 32",  "SysSetup texbitdepth 32",
  };
  for (const char* line : lines) ExecuteConsoleCommand(line);
  // Well-formed lines print nothing.
  EXPECT_TRUE(lines_.empty());
  const RendererSettings& r = g_RendererSettings;
  EXPECT_EQ(r.api, kApiSoftware);
  EXPECT_EQ(r.width, 1024);
  EXPECT_EQ(r.height, 768);
  EXPECT_EQ(r.device, 1);
  EXPECT_EQ(r.texDetail, 0);
  EXPECT_EQ(r.windowed, 1);
  EXPECT_EQ(r.fog, 0);
  EXPECT_EQ(r.multiTexture, 0);
  EXPECT_EQ(r.halos, 0);
  EXPECT_EQ(r.bitDepth, 32);
  EXPECT_EQ(r.texBitDepth, 32);
  EXPECT_TRUE(g_StartupOptions.noMovie);
  EXPECT_EQ(g_SoundSettings.shware, 1);
  EXPECT_EQ(g_SoundSettings.avail, 1);
  EXPECT_EQ(g_SoundSettings.music, 0);
  EXPECT_EQ(g_SoundSettings.no3d, 1);  // any non-zero value is on
}

TEST_F(SetupCommandTest, ApiWordsDepthsAndIgnoredInput) {
  const struct {
    const char* line;
    int32_t api;
  } apis[] = {{"SYSSETUP API test", kApiTest}, {"SYSSETUP API d3d", kApiDirect3D},
              {"SYSSETUP API Software", kApiSoftware}, {"SYSSETUP API OpenGL", kApiSoftware},
              {"SYSSETUP API", kApiSoftware}};
  // "test" and "d3d" set their renderer whatever the case. An unknown word like "OpenGL" and a
  // missing value leave the api as it was, Software from the line before, so the order of the
  // cases matters.
  for (const auto& c : apis) {
    ExecuteConsoleCommand(c.line);
    EXPECT_EQ(g_RendererSettings.api, c.api) << c.line;
  }
  ExecuteConsoleCommand("SYSSETUP BITDEPTH 32");
  ExecuteConsoleCommand("SYSSETUP BITDEPTH 24");
  // After 32, the value 24 gives 16, not a kept 32.
  EXPECT_EQ(g_RendererSettings.bitDepth, 16);

  // Unknown keys, missing keys and missing values change nothing, and say
  // what is wrong.
  const RendererSettings before = g_RendererSettings;
  lines_.clear();
  // In "FOG \n 0" the line ends before the 0, so the value counts as missing.
  for (const char* line : {"SYSSETUP", "SYSSETUP GAMMA 3", "SYSSETUP WIDTH", "SYSSETUP FOG \n 0", "SysSetup api"}) {
    ExecuteConsoleCommand(line);
  }
  // memcmp compares the whole struct, so no field may change on any of these lines.
  EXPECT_EQ(std::memcmp(&before, &g_RendererSettings, sizeof before), 0);
  EXPECT_EQ(lines_, (std::vector<Line>{{"Error. SYSSETUP is missing a setting; nothing changed", kConsoleError},
                                       {"Error. SYSSETUP has no setting GAMMA; nothing changed", kConsoleError},
                                       {"Error. SYSSETUP WIDTH is missing its value; nothing changed", kConsoleError},
                                       {"Error. SYSSETUP FOG is missing its value; nothing changed", kConsoleError},
                                       {"Error. SYSSETUP API is missing its value; nothing changed", kConsoleError}}));
}

TEST_F(SetupCommandTest, SoundTakesTheRestOfTheLineWithItsBlanks) {
  // One blank after the key separates it from the value; the rest of the line up to the line end,
  // including the second blank and the trailing ones, becomes the description.
  ExecuteConsoleCommand("SysSetup sound  Speakers (USB Audio)  \nSysSetup width 1");
  EXPECT_STREQ(g_SoundSettings.deviceDescription, " Speakers (USB Audio)  ");
  EXPECT_EQ(g_RendererSettings.width, 640);  // the next line is not part of this command

  // A % followed by two hex digits becomes that byte: %C3%A9 gives two bytes, %25 gives %, and
  // "%zz" stays as written.
  ExecuteConsoleCommand("SysSetup sound Haut-parleurs %C3%A9 100%25 %zz");
  EXPECT_STREQ(g_SoundSettings.deviceDescription, "Haut-parleurs \xC3\xA9 100% %zz");

  // With no value the description is emptied.
  ExecuteConsoleCommand("SysSetup sound");
  EXPECT_STREQ(g_SoundSettings.deviceDescription, "");

  const std::string huge = "SysSetup sound " + std::string(3000, 'd');
  ExecuteConsoleCommand(huge.c_str());
  // A 3000-character value is stored cut to 1023 characters.
  EXPECT_EQ(std::strlen(g_SoundSettings.deviceDescription), 1023u);
}

TEST_F(SetupCommandTest, DebugFlagReportsAndSets) {
  // Without a value DEBUGFLAG only reports the flag, replying "AIDEBUG false", and sets nothing.
  ExecuteConsoleCommand("DEBUGFLAG aidebug");
  EXPECT_EQ(g_DebugFlags.AIDEBUG, 0);
  ExecuteConsoleCommand("debugflag aidebug 5");
  // Any non-zero value is stored as 1.
  EXPECT_EQ(g_DebugFlags.AIDEBUG, 1);
  ExecuteConsoleCommand("DEBUGFLAG TimedLogic 1");
  ExecuteConsoleCommand("DEBUGFLAG AIDEBUG 0");
  // An unknown flag gets a reply, not an error, while a missing flag name is an error.
  ExecuteConsoleCommand("DEBUGFLAG nosuchflag 1");
  ExecuteConsoleCommand("DEBUGFLAG");
  EXPECT_EQ(lines_, (std::vector<Line>{{"AIDEBUG false", kConsoleReply},
                                       {"AIDEBUG true", kConsoleReply},
                                       {"TIMEDLOGIC true", kConsoleReply},
                                       {"AIDEBUG false", kConsoleReply},
                                       {"Unknown debug flag NOSUCHFLAG", kConsoleReply},
                                       {"Error. DEBUGFLAG is missing a debug flag; nothing changed", kConsoleError}}));
  EXPECT_EQ(g_DebugFlags.TIMEDLOGIC, 1);
  EXPECT_EQ(g_DebugFlags.AIDEBUG, 0);

  // After clearing, TIMEDLOGIC, set above, reads 0.
  ClearDebugFlags();
  EXPECT_EQ(g_DebugFlags.TIMEDLOGIC, 0);
  // Each of the eleven upper-case names is found in the table.
  for (const char* name : {"TRAFFICRAILS", "SHOWDOORPOS", "SHOWALLCARS", "PEOPLERAILS", "PEOPLEDEBUG",
                           "TAXICAMERA", "AIDEBUG", "DEBUGTEXT", "CHEATINGGIT", "SIMPLEBUILDINGS",
                           "TIMEDLOGIC"}) {
    EXPECT_NE(FindDebugFlag(name), nullptr) << name;
  }
  EXPECT_EQ(FindDebugFlag("aidebug"), nullptr);  // the command upper-cases; the table is exact
}

}  // namespace
