/*
 * Runs the pre-game launcher and its two option pages as immediate-mode dialogs, redrawn each
 * frame through platform::DialogUi. ShowSetupDialog opens one dialog window whose callback
 * switches between the launcher, a ConfigurationDialog and AdvancedDialogFrame. Each page edits
 * the program-wide renderer, sound and start-up settings in place. A SetupSettingsCopy taken when
 * a page opens is put back on cancel, and Done or OK writes the config file. The configuration
 * page keeps its lists in step with g_RendererSettings: choosing an API refills the devices,
 * choosing a device refills the resolutions, and choosing a resolution settles the texture depth.
 */
#include "shell/setup_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/config_file.h"
#include "platform/dialog_window.h"
#include "platform/paths.h"
#include "shell/game_loop.h"
#include "shell/startup_messages.h"

namespace {

// The two factors pack a mode into one int32: 800 x 600 x 32 gives 32*25000000 + 800*5000 + 600 =
// 804000600. Width and height must each stay below 5000 for the packing to decode back.
constexpr int32_t kDepthFactor = 25000000;
constexpr int32_t kWidthFactor = 5000;
constexpr const char* kLauncherPicture = "gamedata\\loading.bmp";
constexpr const char* kTitle = "Rentopia Civano";
constexpr int kVersionMajor = 1, kVersionMinor = 2, kVersionBuild = 532;

// Message ids of the control texts.
enum : int32_t {
  // The first renderer choice is labelled by the same message the renderer-failure box uses to
  // name that API, so both show one name.
  kMsgRenderer = 0, kMsgDirect3D = kOpenGlNameMessage, kMsgSoftwareRasterizer = kSoftwareRasterizerNameMessage,
  kMsgSoftware = 3,
  kMsgDevice = 4, kMsgResolution = 5, kMsgSound = 6, kMsgDone = 7, kMsgNoSound = 8,
  kMsgNoMusic = 9, kMsgTextureDepth = 10, kMsg16Bit = 11, kMsg32Bit = 12, kMsgTextureDetail = 13,
  kMsgDetailLow = 14, kMsgPlay = 18, kMsgConfiguration = 19, kMsgExit = 20, kMsgAdvanced = 23,
  kMsgAdvancedNote = 24, kMsgMiscellaneous = 25, kMsgSoundGroup = 26, kMsgVideo = 27,
  kMsgNoMovie = 28, kMsgWindowed = 29, kMsgNoHardwareMixing = 30, kMsgNo3dSound = 31,
  kMsgNoFog = 32, kMsgNoMultiTexture = 33, kMsgNoBillboards = 34,
  kMsgBuildingEditor = 42,  // start mode 2, a developer's choice
  kMsgTagline = 43, kMsgDisplay = 46,
};

// A function-local static, so the access exists before any setter runs; its functions stay empty
// until SetSetupSoundAccess is called.
SetupSoundAccess& SoundAccess() {
  static SetupSoundAccess access;
  return access;
}

// An unset test counts as a failed one, which forces sound off.
bool TestChosenSoundDevice() { return SoundAccess().test && SoundAccess().test(); }

// The test API is handled as software throughout: one device entry, one resolution and no 32-bit
// textures.
bool IsSoftwareApi(int32_t api) { return api == kApiSoftware || api == kApiTest; }

// Only the file's existence matters; it is opened for reading and closed at once.
bool ConfigFileExists() {
  std::FILE* f = platform::OpenGameFile(kConfigFileName, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// snprintf cuts a longer name to the buffer and always terminates it.
void CopyDescription(const std::string& text) {
  std::snprintf(g_SoundSettings.deviceDescription, sizeof g_SoundSettings.deviceDescription, "%s",
                text.c_str());
}

// The list widget takes plain strings, so the texts are copied out on every frame.
std::vector<std::string> Texts(const std::vector<SetupListEntry>& entries) {
  std::vector<std::string> out;
  for (const SetupListEntry& e : entries) out.push_back(e.text);
  return out;
}

// A check box that shows the inverse of a stored switch ("Disable ...").
void InverseCheck(platform::DialogUi& ui, int32_t message, uint8_t& on, bool enabled = true) {
  // The box is ticked when the stored switch is 0; ticking "No fog" stores fog = 0.
  bool disabled = on == 0;
  if (ui.Check(GetStartupMessage(message), disabled, enabled)) on = disabled ? 0 : 1;
}

void PlainCheck(platform::DialogUi& ui, int32_t message, uint8_t& on, bool enabled = true) {
  bool value = on != 0;
  if (ui.Check(GetStartupMessage(message), value, enabled)) on = value ? 1 : 0;
}

}  // namespace

int32_t EncodeResolution(int32_t width, int32_t height, int32_t depth) {
  return depth * kDepthFactor + width * kWidthFactor + height;
}

// Inverse of EncodeResolution only for non-negative sizes below 5000: 804000600 gives depth 32,
// width 800, height 600.
void DecodeResolution(int32_t code, int32_t& width, int32_t& height, int32_t& depth) {
  depth = code / kDepthFactor;
  width = (code % kDepthFactor) / kWidthFactor;
  height = code % kWidthFactor;
}

std::string ResolutionText(int32_t width, int32_t height, int32_t depth) {
  char text[48];
  std::snprintf(text, sizeof text, "%i X %i X %i", width, height, depth);
  return text;
}

// Both sides must be multiples of one base: 1280 x 960 passes on 640 x 480, while 1280 x 720 and
// 1920 x 1080 match no base and fail.
bool ModePassesFilter(int32_t width, int32_t height) {
  if (width < 640 || height < 480) return false;
  auto multiple = [&](int32_t baseWidth, int32_t baseHeight) {
    return width >= baseWidth && width % baseWidth == 0 && height >= baseHeight &&
           height % baseHeight == 0;
  };
  return multiple(640, 480) || multiple(800, 600) || multiple(1024, 768);
}

// The strict comparison keeps the earlier adapter on a tie. The loop is bounded by both the
// table's count and the array size.
int32_t BestRatedAdapter(const D3DAdapterTable& table) {
  int32_t best = -1;
  for (int32_t i = 0; i < table.count && i < kMaxD3DAdapters; ++i) {
    const D3DAdapterInfo& a = table.adapters[i];
    if (a.valid && (best < 0 || a.caps.rating > table.adapters[best].caps.rating)) best = i;
  }
  return best;
}

// With a usable adapter only the device changes; otherwise the device is left as it was and
// software at detail 0 is chosen.
void ChooseDefaultDevice(const D3DAdapterTable& table, RendererSettings& settings) {
  const int32_t best = BestRatedAdapter(table);
  if (best >= 0) {
    settings.device = best;
    return;
  }
  settings.api = kApiSoftware;
  settings.texDetail = 0;
}

void SetSetupSoundAccess(SetupSoundAccess access) { SoundAccess() = std::move(access); }

SetupSettingsCopy SetupSettingsCopy::Current() {
  return {g_RendererSettings, g_SoundSettings, g_StartupOptions.noMovie};
}

void SetupSettingsCopy::Restore() const {
  g_RendererSettings = renderer;
  g_SoundSettings = sound;
  g_StartupOptions.noMovie = noMovie;
}

// ---- Configuration dialog ---------------------------------------------------

namespace {

// A device that has no name of its own (a display of the window system) is
// named in the chosen language by its place in the list.
std::string DeviceName(const D3DAdapterInfo& adapter, int32_t listed) {
  // `listed` counts only the adapters already shown, so the numbering runs 1, 2, ... over the
  // valid adapters.
  if (adapter.description[0] != 0) return adapter.description;
  return std::string(GetStartupMessage(kMsgDisplay)) + " " + std::to_string(listed + 1);
}

}  // namespace

ConfigurationDialog::ConfigurationDialog(const D3DAdapterTable& table) : table_(table) {}

void ConfigurationDialog::Open() {
  // The snapshot is taken before the sound and renderer changes forced below, so a cancel undoes
  // those too.
  opened_ = SetupSettingsCopy::Current();
  soundDevices_ = SoundAccess().enumerate ? SoundAccess().enumerate() : std::vector<std::string>{};
  int soundIndex = 0;
  // The last matching name wins; with no match, the first device is chosen.
  for (size_t i = 0; i < soundDevices_.size(); ++i)
    if (soundDevices_[i] == g_SoundSettings.deviceDescription) soundIndex = int(i);
  if (!soundDevices_.empty()) SelectSoundDevice(soundIndex);
  if (!TestChosenSoundDevice()) {
    soundForcedOff_ = true;
    // avail 1 means no sound (SoundOn tests avail == 0).
    g_SoundSettings.avail = 1;
  }
  RendererSettings& r = g_RendererSettings;
  // A stored adapter that is still usable stays chosen; otherwise the best.
  const int32_t best = BestRatedAdapter(table_);
  direct3dAllowed_ = best >= 0;
  // With no usable adapter: software, low detail and 16-bit textures.
  if (!direct3dAllowed_) {
    ChooseDefaultDevice(table_, r);
    r.texBitDepth = 16;
  } else if (r.device < 0 || r.device >= table_.count || !table_.adapters[r.device].valid) {
    r.device = best;
  }
  // Only this first fill may keep an unoffered size from the file; later refills after an API or
  // device change select the first offered mode instead.
  fillingFromFile_ = true;
  FillLists();
  fillingFromFile_ = false;
}

void ConfigurationDialog::FillLists() {
  devices_.clear();
  if (IsSoftwareApi(g_RendererSettings.api) || !direct3dAllowed_) {
    devices_.push_back({GetStartupMessage(kMsgSoftwareRasterizer), 0});
    selectedDevice_ = 0;
    // KeepFilesSize may insert the file's size ahead of this entry; it returns 0 either way, so
    // index 0 is the one selected.
    resolutions_ = {{ResolutionText(640, 480, 16), EncodeResolution(640, 480, 16)}};
    SelectResolution(KeepFilesSize());
    return;
  }
  for (int32_t i = 0; i < table_.count && i < kMaxD3DAdapters; ++i) {
    if (!table_.adapters[i].valid) continue;
    // Entry data holds the table index, while the list position counts only valid adapters. If the
    // stored device is not listed, selectedDevice_ keeps its old value.
    devices_.push_back({DeviceName(table_.adapters[i], int32_t(devices_.size())), i});
    if (i == g_RendererSettings.device) selectedDevice_ = int(devices_.size()) - 1;
  }
  FillResolutions();
}

void ConfigurationDialog::FillResolutions() {
  const RendererSettings& r = g_RendererSettings;
  resolutions_.clear();
  // With no valid device, the list stays empty with nothing selected and the settings' size is
  // untouched.
  if (r.device < 0 || r.device >= table_.count || r.device >= kMaxD3DAdapters) {
    selectedResolution_ = -1;
    return;
  }
  const D3DAdapterInfo& adapter = table_.adapters[r.device];
  for (int32_t i = 0; i < adapter.modeCount && i < kMaxD3DModes; ++i) {
    const D3DModeInfo& m = adapter.modes[i];
    if (ModePassesFilter(m.width, m.height))
      resolutions_.push_back({ResolutionText(m.width, m.height, m.depth),
                              EncodeResolution(m.width, m.height, m.depth)});
  }
  // Called before the emptiness test because it may insert the file's size, which makes the list
  // non-empty.
  const int chosen = KeepFilesSize();
  if (resolutions_.empty()) {
    selectedResolution_ = -1;
    // Nothing can be selected, so the texture depth is re-checked against the size the settings
    // already hold.
    SettleTextureDepth();
    return;
  }
  SelectResolution(chosen);
}

int ConfigurationDialog::KeepFilesSize() {
  const RendererSettings& r = g_RendererSettings;
  const std::string current = ResolutionText(r.width, r.height, r.bitDepth);
  for (size_t i = 0; i < resolutions_.size(); ++i)
    if (resolutions_[i].text == current) return int(i);
  // The size config.cfg holds stays shown and chosen when the list does not
  // offer it (a window of any size opens, and the software renderer draws
  // at any size too), saying so: showing another size would tell the player
  // the file holds that one, and Done would write that one over it.
  if (fillingFromFile_ && r.width > 0 && r.width < kWidthFactor && r.height > 0 && r.height < kWidthFactor) {
    resolutions_.insert(resolutions_.begin(), {current + " " + GetStartupMessage(kModeNotOfferedMessage),
                                               EncodeResolution(r.width, r.height, r.bitDepth)});
  }
  return 0;
}

void ConfigurationDialog::SettleTextureDepth() {
  const RendererSettings& r = g_RendererSettings;
  // 32-bit textures need the hardware API and an A8R8G8B8 mode at the chosen width, height and
  // depth; otherwise they fall back to 16.
  texture32Allowed_ = !IsSoftwareApi(r.api) &&
                      D3DModeHasA8R8G8B8(table_, r.device, r.width, r.height, r.bitDepth);
  if (!texture32Allowed_) g_RendererSettings.texBitDepth = 16;
}

void ConfigurationDialog::SelectApi(int32_t api) {
  // Without a usable adapter a Direct3D click is ignored, so the API stays software.
  if (api == kApiDirect3D && !direct3dAllowed_) return;
  g_RendererSettings.api = api;
  FillLists();
}

void ConfigurationDialog::SelectDevice(int index) {
  if (index < 0 || size_t(index) >= devices_.size()) return;
  selectedDevice_ = index;
  // For software only the highlight moves; the stored device is kept for a later switch back.
  if (IsSoftwareApi(g_RendererSettings.api)) return;
  g_RendererSettings.device = devices_[index].data;
  FillResolutions();
}

void ConfigurationDialog::SelectResolution(int index) {
  if (index < 0 || size_t(index) >= resolutions_.size()) return;
  selectedResolution_ = index;
  int32_t width, height, depth;
  DecodeResolution(resolutions_[index].data, width, height, depth);
  RendererSettings& r = g_RendererSettings;
  r.width = width;
  r.height = height;
  // The depth is narrowed to uint8_t to fit the settings' field.
  r.bitDepth = uint8_t(depth);
  SettleTextureDepth();
}

void ConfigurationDialog::SetNoSound(bool noSound) {
  // Turning sound on tests the device; a failed test keeps it off and marks it forced. Turning
  // sound off leaves soundForcedOff_ as it was.
  if (!noSound && !TestChosenSoundDevice()) {
    soundForcedOff_ = true;
    noSound = true;
  } else if (!noSound) {
    soundForcedOff_ = false;
  }
  g_SoundSettings.avail = noSound ? 1 : 0;
}

void ConfigurationDialog::SelectSoundDevice(int index) {
  if (index < 0 || size_t(index) >= soundDevices_.size()) return;
  g_SoundSettings.deviceIndex = index;
  CopyDescription(soundDevices_[index]);
}

// Returns the write's result; Frame does not look at it.
bool ConfigurationDialog::Done() { return WriteConfigFile(); }

// Called once per frame. Each widget gets a local copy and returns true when the user changed it;
// the change then goes through a Select or Set method so the list refills and checks run.
bool ConfigurationDialog::Frame(platform::DialogUi& ui) {
  RendererSettings& r = g_RendererSettings;
  ui.SetCaption(GetStartupMessage(kMsgConfiguration));
  ui.MoveTo(12, 10);
  ui.Label(GetStartupMessage(kMsgRenderer));
  if (ui.Radio(GetStartupMessage(kMsgDirect3D), r.api == kApiDirect3D, direct3dAllowed_))
    SelectApi(kApiDirect3D);
  if (ui.Radio(GetStartupMessage(kMsgSoftware), r.api == kApiSoftware)) SelectApi(kApiSoftware);
  ui.Label(GetStartupMessage(kMsgDevice));
  int device = selectedDevice_;
  if (ui.List("##device", Texts(devices_), device, direct3dAllowed_)) SelectDevice(device);
  ui.Label(GetStartupMessage(kMsgResolution));
  int resolution = selectedResolution_;
  if (ui.List("##resolution", Texts(resolutions_), resolution)) SelectResolution(resolution);

  ui.MoveTo(300, 10);
  ui.Label(GetStartupMessage(kMsgTextureDepth));
  if (ui.Radio(GetStartupMessage(kMsg16Bit), r.texBitDepth == 16)) r.texBitDepth = 16;
  if (ui.Radio(GetStartupMessage(kMsg32Bit), r.texBitDepth == 32, texture32Allowed_))
    r.texBitDepth = 32;
  ui.Label(GetStartupMessage(kMsgTextureDetail));
  // The three detail messages are consecutive ids starting at kMsgDetailLow.
  for (int32_t level = 0; level < 3; ++level)
    if (ui.Radio(GetStartupMessage(kMsgDetailLow + level), r.texDetail == level))
      r.texDetail = level;

  ui.MoveTo(12, 250);
  ui.Label(GetStartupMessage(kMsgSound));
  bool noSound = !SoundOn();
  // Routed through SetNoSound, so switching sound on tests the device first.
  if (ui.Check(GetStartupMessage(kMsgNoSound), noSound)) SetNoSound(noSound);
  bool noMusic = g_SoundSettings.music == 0;
  if (ui.Check(GetStartupMessage(kMsgNoMusic), noMusic, SoundOn()))
    g_SoundSettings.music = noMusic ? 0 : 1;
  ui.Label(GetStartupMessage(kMsgDevice));
  int sound = g_SoundSettings.deviceIndex;
  if (ui.List("##sounddevice", soundDevices_, sound, SoundOn())) SelectSoundDevice(sound);

  ui.MoveTo(440, 380);
  // Done is tested before a close request, so a frame with both writes the file instead of
  // restoring.
  if (ui.DefaultButton(GetStartupMessage(kMsgDone))) {
    Done();
    return false;
  }
  if (!ui.CloseRequested()) return true;
  opened_.Restore();
  return false;
}

// ---- Advanced dialog -----------------------------------------------------------

bool AdvancedDialogFrame(platform::DialogUi& ui, const SetupSettingsCopy& opened) {
  RendererSettings& r = g_RendererSettings;
  SoundSettings& s = g_SoundSettings;
  // Read once per frame; the sound options are greyed out while sound is off.
  const bool soundOn = s.avail == 0;
  ui.SetCaption(GetStartupMessage(kMsgAdvanced));
  ui.MoveTo(12, 10);
  ui.Label(GetStartupMessage(kMsgAdvancedNote));
  ui.MoveTo(12, 90);
  ui.Label(GetStartupMessage(kMsgSoundGroup));
  InverseCheck(ui, kMsgNoHardwareMixing, s.shware, soundOn);
  PlainCheck(ui, kMsgNo3dSound, s.no3d, soundOn);
  ui.Label(GetStartupMessage(kMsgVideo));
  PlainCheck(ui, kMsgWindowed, r.windowed);
  InverseCheck(ui, kMsgNoFog, r.fog);
  InverseCheck(ui, kMsgNoMultiTexture, r.multiTexture);
  InverseCheck(ui, kMsgNoBillboards, r.halos);
  ui.Label(GetStartupMessage(kMsgMiscellaneous));
  bool noMovie = g_StartupOptions.noMovie;
  if (ui.Check(GetStartupMessage(kMsgNoMovie), noMovie)) g_StartupOptions.noMovie = noMovie;
  ui.MoveTo(440, 380);
  if (ui.DefaultButton("OK")) {
    // Writes every current setting, including changes kept from the configuration page.
    WriteConfigFile();
    return false;
  }
  if (!ui.CloseRequested()) return true;
  opened.Restore();
  return false;
}

// ---- Launcher ------------------------------------------------------------------------

void ShowSetupDialog() {
  GameRunState& run = RunState();
  // The editor switch on the command line preselects mode 2; Play keeps whatever mode is set.
  run.startMode = g_StartupOptions.buildingEditor ? 2 : 0;
  if (!ConfigFileExists()) {
    // On a first run with no config file, the adapters are enumerated and a default device is
    // chosen before any page shows.
    D3DEnumerateDevices();
    ChooseDefaultDevice(GetD3DAdapterTable(), g_RendererSettings);
  }
  enum class Page { Launcher, Configuration, Advanced } page = Page::Launcher;
  std::unique_ptr<ConfigurationDialog> configuration;
  SetupSettingsCopy advancedOpened;
  char version[96];
  std::snprintf(version, sizeof version, "%s v%i.%i (#%i)", kTitle, kVersionMajor, kVersionMinor,
                kVersionBuild);
  bool quit = false;
  // The callback returns false to end the window. When no window could be shown, quit is never
  // applied, so the start mode set above stands and play follows.
  const bool shown = platform::RunDialogWindow({kTitle, 560, 420, ""}, [&](platform::DialogUi& ui) {
    switch (page) {
      case Page::Configuration:
        // A sub-page keeps the window open; once it ends, the launcher is drawn again from the
        // next frame.
        if (!configuration->Frame(ui)) page = Page::Launcher;
        return true;
      case Page::Advanced:
        if (!AdvancedDialogFrame(ui, advancedOpened)) page = Page::Launcher;
        return true;
      case Page::Launcher:
        break;
    }
    ui.SetCaption(kTitle);
    ui.Picture(kLauncherPicture);
    // Under the picture's title, in the player's language.
    ui.CentredLine(GetStartupMessage(kMsgTagline), 112);
    ui.MoveTo(12, 390);
    ui.Label(version);
    ui.MoveTo(400, 250);
    if (ui.DefaultButton(GetStartupMessage(kMsgPlay))) return false;
    if (ui.Button(GetStartupMessage(kMsgBuildingEditor))) {
      run.startMode = 2;
      return false;
    }
    if (ui.Button(GetStartupMessage(kMsgConfiguration))) {
      // Adapters are re-enumerated each time the page opens, and the new dialog replaces the last
      // one, holding a reference to the current table.
      D3DEnumerateDevices();
      configuration = std::make_unique<ConfigurationDialog>(GetD3DAdapterTable());
      configuration->Open();
      page = Page::Configuration;
    }
    if (ui.Button(GetStartupMessage(kMsgAdvanced))) {
      // The snapshot the advanced page puts back on cancel.
      advancedOpened = SetupSettingsCopy::Current();
      page = Page::Advanced;
    }
    // Closing the launcher counts the same as Exit.
    if (ui.Button(GetStartupMessage(kMsgExit)) || ui.CloseRequested()) {
      quit = true;
      return false;
    }
    return true;
  });
  if (shown && quit) run.quit = true;
}
