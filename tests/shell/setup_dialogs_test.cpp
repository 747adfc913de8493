/*
 * Tests the setup launcher and its Configuration dialog: the mode filter and resolution code,
 * adapter and renderer choice, the sound check, safe-mode settings, and how choices reach
 * config.cfg. ScriptedUi drives the dialogs through the DialogUi interface. Each frame it takes
 * the next queued control text, and the one enabled control with that text reports a press. When
 * the queue runs out, CloseRequested turns true. RunLauncher installs a backend that runs at most
 * 50 frames, then calls ShowSetupDialog. TearDown removes the backend, the sound access and the
 * chosen language so later tests start plain.
 */
#include "shell/setup_dialogs.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "console_fixture.h"
#include "engine/core/command_script.h"
#include "engine/core/config_file.h"
#include "engine/render/d3d_device.h"
#include "platform/dialog_window.h"
#include "platform/recording_gpu_device.h"
#include "shell/game_loop.h"
#include "shell/startup.h"

namespace {

// Presses, one per frame, the controls whose texts are queued; records the
// captions and texts it was shown. Runs out: the window is closed.
class ScriptedUi : public platform::DialogUi {
 public:
  explicit ScriptedUi(std::vector<std::string> presses) : presses_(std::move(presses)) {}
  // An empty text, from an exhausted queue, both presses nothing and sets close_. The frame's own
  // result is returned, and false ends RunLauncher's loop.
  bool Frame(const platform::DialogFrame& frame) {
    current_ = next_ < presses_.size() ? presses_[next_++] : std::string();
    close_ = current_.empty();
    return frame(*this);
  }
  void SetCaption(std::string_view caption) override { captions.insert(std::string(caption)); }
  void Picture(std::string_view path) override { pictures.insert(std::string(path)); }
  void Image(std::string_view path) override { pictures.insert(std::string(path)); }
  void MoveTo(int, int) override {}
  void Label(std::string_view text) override { texts.insert(std::string(text)); }
  bool Button(std::string_view text, bool enabled) override { return Hit(text, enabled); }
  bool Radio(std::string_view text, bool, bool enabled) override { return Hit(text, enabled); }
  bool Check(std::string_view text, bool& value, bool enabled) override {
    if (!Hit(text, enabled)) return false;
    value = !value;
    return true;
  }
  bool List(std::string_view name, const std::vector<std::string>& items, int& selected, bool enabled) override {
    // Records the chosen item before any press, so chosen holds what the list showed this frame; a
    // negative or out-of-range index records "".
    chosen[std::string(name)] = selected >= 0 && size_t(selected) < items.size() ? items[size_t(selected)] : "";
    for (size_t i = 0; i < items.size(); ++i) {
      // A press on an item moves the selection to it and reports a change.
      if (Hit(items[i], enabled)) {
        selected = int(i);
        return true;
      }
    }
    return false;
  }
  // Text fields are never edited here.
  bool TextField(std::string_view, std::string&) override { return false; }
  bool CloseRequested() override { return close_; }

  std::set<std::string> captions, texts, pictures;
  std::map<std::string, std::string> chosen;  // each list's chosen item, as last shown

 private:
  // Every control text is recorded, disabled ones too, so tests can check what was displayed.
  // Clearing current_ keeps a second control with the same text in the same frame from also
  // firing.
  bool Hit(std::string_view text, bool enabled) {
    texts.insert(std::string(text));
    if (!enabled || text != current_) return false;
    current_.clear();  // one press per frame
    return true;
  }
  std::vector<std::string> presses_;
  size_t next_ = 0;
  std::string current_;
  bool close_ = false;
};

// The texture-format flags go last; kTexFmtA8R8G8B8 marks a mode that allows 32-bit textures, as
// the dialog tests show.
D3DModeInfo Mode(int32_t w, int32_t h, int32_t depth, int32_t formats = 0) {
  return D3DModeInfo{w, h, depth, 0, formats};
}

// One usable adapter rated 600 with a few modes, and a better one.
D3DAdapterTable TwoAdapters() {
  // Adapter 0 has five modes, of which 1152x864 and 1280x1024 fail the filter, leaving three
  // listed. Adapter 1, rated 10600 against 600, is the best.
  D3DAdapterTable t{};
  t.count = 2;
  const D3DModeInfo modes0[] = {Mode(640, 480, 16), Mode(1152, 864, 32), Mode(1280, 960, 32, kTexFmtA8R8G8B8),
                                Mode(1280, 1024, 32), Mode(1600, 1200, 16)};
  D3DAdapterInfo& a = t.adapters[0];
  a.valid = true;
  std::strcpy(a.description, "First card");
  a.caps.rating = 600;
  a.modeCount = int32_t(std::size(modes0));
  std::copy(std::begin(modes0), std::end(modes0), a.modes);
  D3DAdapterInfo& b = t.adapters[1];
  b.valid = true;
  std::strcpy(b.description, "Second card");
  b.caps.rating = 10600;
  b.modeCount = 1;
  b.modes[0] = Mode(800, 600, 32, kTexFmtA8R8G8B8);
  return t;
}

std::vector<std::string> TextsOf(const std::vector<SetupListEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

class SetupDialogTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The device list always has two names, and the test call reads soundWorks_, so a test can
    // make the chosen device fail.
    SetSetupSoundAccess({[] { return std::vector<std::string>{"Speakers", "Headset"}; },
                         [this] { return soundWorks_; }});
  }
  void TearDown() override {
    SetSetupSoundAccess({});
    platform::SetDialogBackend(nullptr);
    ResetLanguageIndex();
    ConsoleTest::TearDown();
  }
  // The launcher driven by presses; returns what it showed.
  ScriptedUi RunLauncher(std::vector<std::string> presses) {
    ScriptedUi ui(std::move(presses));
    // The lambda captures ui by reference. This holds because ShowSetupDialog, which calls the
    // backend, returns before ui leaves scope. The 50-frame cap ends a run whose frames keep
    // returning true.
    platform::SetDialogBackend([&](const platform::DialogSpec&, const platform::DialogFrame& frame) {
      for (int i = 0; i < 50 && ui.Frame(frame); ++i) {
      }
      return true;
    });
    // Cleared first so an earlier Exit does not carry into this run.
    RunState().quit = false;
    ShowSetupDialog();
    return ui;
  }
  // Stored settings naming the first adapter's 32-bit-texture mode.
  static void StoreMode1280x960x32() {
    // Matches adapter 0's one mode with 32-bit textures, 1280x960.
    RendererSettings& r = g_RendererSettings;
    r.device = 0;
    r.width = 1280;
    r.height = 960;
    r.bitDepth = r.texBitDepth = 32;
  }
  bool soundWorks_ = true;
};

TEST(SetupModes, TheFilterTakesWholeMultiplesOfTheThreeBaseSizes) {
  // 1280x960 is twice 640x480, 1600x1200 twice 800x600 and 2048x1536 twice 1024x768. 1152x864 is
  // no whole multiple of any of them, 1280x1024 and 1600x900 have other proportions, and 320x240
  // is a half.
  struct Case {
    int32_t w, h;
    bool passes;
  } cases[] = {{1280, 960, true},   {1600, 1200, true}, {1152, 864, false}, {1280, 1024, false},
               {640, 480, true},    {800, 600, true},   {1024, 768, true},  {2048, 1536, true},
               {320, 240, false},   {1600, 900, false}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(ModePassesFilter(c.w, c.h), c.passes) << c.w << "x" << c.h;
}

TEST(SetupModes, TheResolutionCodeRoundTrips) {
  EXPECT_EQ(EncodeResolution(640, 480, 16), 403200480);
  // Each case must come back exactly; widths up to 4095 and heights up to 4999 are covered.
  for (auto [w, h, d] : {std::tuple{640, 480, 16}, {1600, 1200, 32}, {2048, 1536, 32}, {4095, 4999, 16}}) {
    int32_t width, height, depth;
    DecodeResolution(EncodeResolution(w, h, d), width, height, depth);
    EXPECT_EQ(std::tuple(width, height, depth), std::tuple(w, h, d));
  }
  EXPECT_EQ(ResolutionText(640, 480, 16), "640 X 480 X 16");
}

TEST_F(SetupDialogTest, Direct3DListsTheFilteredModesAndKeepsTheStoredOne) {
  const D3DAdapterTable table = TwoAdapters();
  StoreMode1280x960x32();
  // Open reads the globals: the stored 1280x960x32 is found at index 1 of the filtered list, and
  // texBitDepth stays 32 because that mode allows it.
  ConfigurationDialog dialog(table);
  dialog.Open();
  EXPECT_EQ(TextsOf(dialog.Devices()), (std::vector<std::string>{"First card", "Second card"}));
  EXPECT_EQ(TextsOf(dialog.Resolutions()),
            (std::vector<std::string>{"640 X 480 X 16", "1280 X 960 X 32", "1600 X 1200 X 16"}));
  EXPECT_EQ(dialog.SelectedResolution(), 1);
  EXPECT_TRUE(dialog.Texture32Allowed());
  EXPECT_EQ(g_RendererSettings.texBitDepth, 32);

  // A mode without 32-bit textures forces 16.
  dialog.SelectResolution(2);
  // SelectResolution writes width, height and bitDepth into the globals at once.
  EXPECT_EQ(std::tuple(g_RendererSettings.width, g_RendererSettings.height, int(g_RendererSettings.bitDepth)),
            std::tuple(1600, 1200, 16));
  EXPECT_FALSE(dialog.Texture32Allowed());
  EXPECT_EQ(g_RendererSettings.texBitDepth, 16);
  dialog.SelectResolution(7);  // out of the list: nothing changes
  EXPECT_EQ(g_RendererSettings.width, 1600);

  // The other adapter: its list, its first mode chosen.
  dialog.SelectDevice(1);
  // Changing the device refills the resolution list and writes its first mode, 800x600, into the
  // settings.
  EXPECT_EQ(g_RendererSettings.device, 1);
  EXPECT_EQ(TextsOf(dialog.Resolutions()), (std::vector<std::string>{"800 X 600 X 32"}));
  EXPECT_EQ(g_RendererSettings.width, 800);
}

TEST_F(SetupDialogTest, AStoredAdapterThatIsGoneGivesWayToTheBest) {
  const D3DAdapterTable table = TwoAdapters();
  // -1 lies below the table, 2 equals its count and 99 is far past it; each falls back to adapter
  // 1, the best rated.
  for (int32_t stored : {-1, 2, 99}) {
    g_RendererSettings.device = stored;
    ConfigurationDialog dialog(table);
    dialog.Open();
    EXPECT_EQ(g_RendererSettings.device, 1) << stored;
    EXPECT_EQ(dialog.SelectedDevice(), 1);
  }
}

TEST_F(SetupDialogTest, SoftwareListsOnlyItsOwnMode) {
  const D3DAdapterTable table = TwoAdapters();
  StoreMode1280x960x32();
  ConfigurationDialog dialog(table);
  dialog.Open();
  // The software renderer has one device and one mode, 640x480x16, which replaces the stored
  // 1280x960 and turns 32-bit textures off.
  dialog.SelectApi(kApiSoftware);
  EXPECT_EQ(TextsOf(dialog.Devices()), (std::vector<std::string>{"Tarnwell Software Rasterizer"}));
  EXPECT_EQ(TextsOf(dialog.Resolutions()), (std::vector<std::string>{"640 X 480 X 16"}));
  EXPECT_EQ(std::tuple(g_RendererSettings.width, g_RendererSettings.height, int(g_RendererSettings.bitDepth)),
            std::tuple(640, 480, 16));
  EXPECT_FALSE(dialog.Texture32Allowed());
  EXPECT_EQ(g_RendererSettings.texBitDepth, 16);
}

TEST_F(SetupDialogTest, WithoutAUsableAdapterTheSoftwareRendererIsForced) {
  D3DAdapterTable table = TwoAdapters();
  // With no valid adapter BestRatedAdapter gives -1. Open then forces Software and texture detail
  // 0, and asking for Direct3D afterwards is refused.
  table.adapters[0].valid = table.adapters[1].valid = false;
  EXPECT_EQ(BestRatedAdapter(table), -1);
  g_RendererSettings.api = kApiDirect3D;
  g_RendererSettings.texDetail = 2;
  ConfigurationDialog dialog(table);
  dialog.Open();
  EXPECT_EQ(g_RendererSettings.api, kApiSoftware);
  EXPECT_EQ(g_RendererSettings.texDetail, 0);
  EXPECT_FALSE(dialog.Direct3DAllowed());
  dialog.SelectApi(kApiDirect3D);
  EXPECT_EQ(g_RendererSettings.api, kApiSoftware);

  // The best rating wins among usable adapters only.
  table = TwoAdapters();
  EXPECT_EQ(BestRatedAdapter(table), 1);
  table.adapters[1].valid = false;
  // Only valid adapters count: with adapter 1 invalid, adapter 0 wins despite its lower rating.
  EXPECT_EQ(BestRatedAdapter(table), 0);
}

TEST_F(SetupDialogTest, AFailingSoundDeviceKeepsSoundOff) {
  std::strcpy(g_SoundSettings.deviceDescription, "Headset");
  soundWorks_ = false;
  const D3DAdapterTable table = TwoAdapters();
  ConfigurationDialog dialog(table);
  dialog.Open();
  // The stored description "Headset" is matched to its place, index 1, in the device list.
  EXPECT_EQ(g_SoundSettings.deviceIndex, 1);
  EXPECT_FALSE(dialog.SoundOn());
  EXPECT_TRUE(dialog.SoundForcedOff());
  // Each attempt to turn sound on tests the device again, so it succeeds once soundWorks_ is true.
  dialog.SetNoSound(false);  // tested again, fails again
  EXPECT_FALSE(dialog.SoundOn());
  soundWorks_ = true;
  dialog.SetNoSound(false);
  EXPECT_TRUE(dialog.SoundOn());
  dialog.SelectSoundDevice(0);
  // Choosing a device copies its name into the stored description.
  EXPECT_STREQ(g_SoundSettings.deviceDescription, "Speakers");
}

TEST_F(SetupDialogTest, SafeModeSettingsAreTheListedOnes) {
  for (bool software : {true, false}) {
    ResetSystemSettings();
    // Stored values that differ from the safe ones; after the call only the api depends on the
    // argument.
    g_RendererSettings = RendererSettings{kApiTest, 1600, 1200, 32, 16, 32};
    g_SoundSettings.deviceIndex = 3;
    ApplySafeModeSettings(software);
    const RendererSettings& r = g_RendererSettings;
    EXPECT_EQ(std::tuple(r.api, r.width, r.height, int(r.bitDepth), int(r.texBitDepth), r.device, r.texDetail),
              std::tuple(software ? kApiSoftware : kApiDirect3D, 640, 480, 16, 16, 0, 0));
    const SoundSettings& s = g_SoundSettings;
    EXPECT_EQ(std::tuple(s.deviceIndex, int(s.avail), int(s.music), int(s.no3d), int(s.shware)),
              std::tuple(0, 1, 1, 1, 0));
    EXPECT_STREQ(s.deviceDescription, "Primary Sound Driver");
    EXPECT_TRUE(g_StartupOptions.noMovie);
  }
}

TEST_F(SetupDialogTest, HeadlessTheLauncherTakesPlay) {
  // No backend is installed here, so the launcher takes Play without frames: startMode becomes 0
  // and quit stays false.
  RunState().quit = false;
  RunState().startMode = 1;
  ShowSetupDialog();
  EXPECT_EQ(RunState().startMode, 0);
  EXPECT_FALSE(RunState().quit);
}

TEST_F(SetupDialogTest, ConfigurationAndAdvancedChoicesReachConfigCfg) {
  // The presses open Configuration, pick Software and Low, press Done, open Advanced Options, tick
  // windowed and no fog, press OK, then Play. The api line is rewritten where it stood; settings
  // absent from the file follow the player's lines, texbitdepth first.
  std::ofstream(root_ / "config.cfg") << "STARTLEVEL 200002 1\nSysSetup api D3D\n// mine\n";
  ScriptedUi ui = RunLauncher({"Configuration", "Software", "Low", "Done", "Advanced Options",
                               "Windowed mode", "Disable fog", "OK", "Play"});
  // The player's own lines stay where they were.
  std::ifstream in(root_ / "config.cfg");
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(written.starts_with("STARTLEVEL 200002 1\nSysSetup api Software\n// mine\nSysSetup texbitdepth"))
      << written;
  EXPECT_FALSE(RunState().quit);
  EXPECT_EQ(RunState().startMode, 0);
  EXPECT_TRUE(ui.pictures.count("gamedata\\loading.bmp"));
  EXPECT_TRUE(ui.texts.count("Rentopia Civano v1.2 (#532)"));
  EXPECT_TRUE(ui.captions.count("Configuration") && ui.captions.count("Advanced Options"));

  // Reading the file back through the command table checks the values return; width is 640 because
  // Software allows only 640x480.
  ResetSystemSettings();
  RegisterConsoleCommands();
  ReadParameterFile(kConfigFileName);
  EXPECT_EQ(g_RendererSettings.api, kApiSoftware);
  EXPECT_EQ(g_RendererSettings.texDetail, 0);
  EXPECT_EQ(g_RendererSettings.windowed, 1);
  EXPECT_EQ(g_RendererSettings.fog, 0);
  EXPECT_EQ(g_RendererSettings.width, 640);
}

TEST_F(SetupDialogTest, ExitAndClosingSetTheQuitFlag) {
  RunLauncher({"Exit"});
  EXPECT_TRUE(RunState().quit);
  // An empty press list closes the window on its first frame, which also sets quit.
  RunLauncher({});  // the window closed
  EXPECT_TRUE(RunState().quit);
  RunState().quit = false;
}

TEST_F(SetupDialogTest, TheDialogsSpeakTheChosenLanguage) {
  SetLanguageIndex("ger");
  // The presses must use the German labels, or nothing is hit.
  ScriptedUi ui = RunLauncher({"Konfiguration", "Fertig", "Spielen"});
  EXPECT_FALSE(RunState().quit);
  EXPECT_TRUE(ui.texts.count("Bildschirmaufl\xC3\xB6sung"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "config.cfg"));
}

// The renderer the game draws with is named what it is, OpenGL, in every
// language; choosing it still writes the keyword stored files rely on.
TEST_F(SetupDialogTest, TheRendererIsNamedOpenGLAndStillStoredAsBefore) {
  // For each language the file starts with api Software. The presses use GetStartupMessage texts
  // so they match the language's labels; "OpenGL" is the same in all.
  for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    SCOPED_TRACE(language);
    ResetLanguageIndex();
    SetLanguageIndex(language);
    std::ofstream(root_ / "config.cfg") << "SysSetup api Software\n";
    ResetSystemSettings();
    RegisterConsoleCommands();
    ReadParameterFile(kConfigFileName);
    ScriptedUi ui = RunLauncher({GetStartupMessage(19), "OpenGL", GetStartupMessage(7), GetStartupMessage(18)});
    EXPECT_TRUE(ui.texts.count("OpenGL"));
    // No text the dialogs showed may hold any of the older renderer names.
    for (const std::string& text : ui.texts)
      for (const char* old : {"D3D", "Direct 3D", "Direct3D", "Direct X"})
        EXPECT_EQ(text.find(old), std::string::npos) << text;
    std::ifstream in(root_ / "config.cfg");
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Choosing OpenGL still writes the keyword D3D.
    EXPECT_TRUE(written.starts_with("SysSetup api D3D\n")) << written;
  }
}

// A display that does not offer the size config.cfg holds (a virtual screen
// of one size): Configuration shows the file's size chosen, saying that the
// display does not offer it, and Done keeps it in the file.
TEST_F(SetupDialogTest, TheFilesSizeStaysShownWhenTheDisplayDoesNotOfferIt) {
  // The factory's one adapter offers only 1024x768. D3DForgetEnumeration makes the next dialog
  // enumerate again, and the old factory is put back afterwards.
  const platform::GpuSystemFactory old = platform::SetGpuSystemFactory([] {
    auto system = std::make_unique<platform::RecordingGpuSystem>();
    system->adapters[0].modes = {{1024, 768, 60, platform::GpuFormat::X8R8G8B8}};
    return system;
  });
  D3DForgetEnumeration();
  std::ofstream(root_ / "config.cfg") << "SysSetup api D3D\nSysSetup width 640\nSysSetup height 480\n"
                                         "SysSetup bitdepth 16\n";
  ResetSystemSettings();
  RegisterConsoleCommands();
  ReadParameterFile(kConfigFileName);
  ScriptedUi ui = RunLauncher({"Configuration", "Done", "Play"});
  platform::SetGpuSystemFactory(old);
  D3DForgetEnumeration();
  // The stored 640x480x16 is shown chosen with "(not offered)", while the one real mode is listed
  // as 1024 X 768 X 32.
  EXPECT_EQ(ui.chosen["##resolution"], "640 X 480 X 16 (not offered)");
  EXPECT_TRUE(ui.texts.count("1024 X 768 X 32"));
  ResetSystemSettings();
  RegisterConsoleCommands();
  // Done kept 640x480x16 in the file.
  ReadParameterFile(kConfigFileName);
  EXPECT_EQ(std::tuple(g_RendererSettings.width, g_RendererSettings.height, int(g_RendererSettings.bitDepth)),
            std::tuple(640, 480, 16));
}

// A device with no name of its own (a display of the window system) is
// named in the chosen language, by its place in the list.
TEST_F(SetupDialogTest, ADisplayWithoutANameIsNamedInTheChosenLanguage) {
  D3DAdapterTable table = TwoAdapters();
  // An empty description is named by the language and the adapter's place counted from 1: the
  // second becomes "Bildschirm 2".
  table.adapters[1].description[0] = 0;
  SetLanguageIndex("ger");
  ConfigurationDialog dialog(table);
  dialog.Open();
  EXPECT_EQ(TextsOf(dialog.Devices()), (std::vector<std::string>{"First card", "Bildschirm 2"}));
  ResetLanguageIndex();
}

// The editor's button is a text of the chosen language like the others.
TEST_F(SetupDialogTest, TheEditorButtonSpeaksTheChosenLanguageAndStartsTheEditor) {
  SetLanguageIndex("ger");
  RunState().startMode = 0;
  RunLauncher({"Geb\xC3\xA4ude-Editor"});
  // The editor button sets startMode to 2 and does not quit.
  EXPECT_EQ(RunState().startMode, 2);
  EXPECT_FALSE(RunState().quit);
  RunState().startMode = 0;
}

}  // namespace
