/*
 * Connects the front-end menus to the rest of the game. GameFrontEndNetwork forwards each
 * network-page request to the network game and reads startup options, and AttachFrontEnd installs
 * one long-lived instance of it. OpenFrontEnd enters the menus and, when the startup options ask
 * for a network start, sets a flag that GoOnToNetworkPages acts on once the main menu is open.
 * RunFrontEndInput runs each input step: while a menu fly-by plays it holds the menus back, and it
 * handles panel input only in the menu screen mode. FrontEndBypassed decides from the options and
 * headless mode whether the menus are used at all.
 */
#include "app/front_end_wiring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/game.h"
#include "app/cut_scene_wiring.h"
#include "app/game_parts.h"
#include "app/sound_wiring.h"
#include "engine/core/run_state.h"
#include "engine/core/system_settings.h"
#include "engine/files/text_bank.h"
#include "engine/input/camera_controller.h"
#include "engine/input/input_device.h"
#include "app/network_game.h"
#include "frontend/front_end.h"
#include "frontend/network_pages.h"
#include "panels/panel_links.h"
#include "platform/headless.h"
#include "script/profiles.h"
#include "script/script.h"
#include "session/game_clock.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/session_state.h"
#include "sound/game_sound.h"
#include "sound/sound_manager.h"
#include "ui/interface_assets.h"
#include "ui/layout_model.h"
#include "ui/ui_services.h"
#include "visuals/overlay/cut_scene.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/camera/game_camera.h"
#include "visuals/overlay/interface_task.h"
#include "engine/core/overrides.h"

namespace {

// Set while the menus' fly-by plays; its end brings the menus back.
bool& FlybyRunning() {
  // A function-local static shared by PlayMenuFlyby, which sets it, and RunFrontEndInput, which
  // clears it.
  static bool running = false;
  return running;
}

// The network pages' transport: the network game's.
class GameFrontEndNetwork : public FrontEndNetwork {
 public:
  bool Init() override { return TheNetworkGame().OpenForMenus(); }
  void EnumerateSessions() override { TheNetworkGame().EnumerateSessions(); }
  void StopSessionEnumeration() override { TheNetworkGame().StopSessionEnumeration(); }
  std::vector<FoundSession> Sessions() override {
    std::vector<FoundSession> out;
    // Each found session is converted field by field, and joinable is the inverse of the session's
    // join-disabled flag.
    for (const platform::NetSessionInfo& info : TheNetworkGame().Sessions()) {
      FoundSession s;
      s.name = info.name;
      s.instance = info.instance;
      std::copy(std::begin(info.user), std::end(info.user), s.user);
      s.joinable = !info.joinDisabled;
      s.started = info.started;
      out.push_back(s);
    }
    return out;
  }
  // The name argument is ignored, and the session is joined by its index in the list.
  bool JoinSession(int32_t index, const std::string&) override { return TheNetworkGame().JoinFromMenus(index); }
  bool HostSession(const std::string& name) override { return TheNetworkGame().HostFromMenus(name); }
  platform::NetHostFailure HostFailure() override { return TheNetworkGame().HostFailure(); }
  void SetSessionUserValues(const int32_t words[4]) override { TheNetworkGame().SetSessionUserValues(words); }
  void EnableJoining(bool on) override { TheNetworkGame().EnableJoining(on); }
  void LimitPlayers(int32_t count) override { TheNetworkGame().LimitPlayers(count); }
  void StartGame() override { TheNetworkGame().StartGame(); }
  void RefusePlayer(int32_t id) override { TheNetworkGame().RefusePlayer(id); }
  void DropSeatless(int32_t id) override { TheNetworkGame().DropSeatless(id); }
  void EndSession() override { TheNetworkGame().End(); }
  int32_t LocalId() override { return TheNetworkGame().LocalId(); }
  bool StartedWithNetworkOptions() override { return g_StartupOptions.networkStart; }
  std::string SessionNameOption() override { return g_StartupOptions.sessionName; }
  std::string JoinAddressOption() override {
    const StartupOptions& o = g_StartupOptions;
    // A join address is returned only for a network start that is not hosting; in every other case
    // the result is empty.
    return o.networkStart && !o.hostSession ? o.hostAddress : "";
  }
  int32_t PortOption() override { return g_StartupOptions.port; }
  // An empty profile name, with a first character of zero, falls back to "Player".
  std::string PlayerName() override { return PlayerProfile().name[0] ? PlayerProfile().name : "Player"; }
};
// Every method the game needs has its own body here (checked when built).
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, Init);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, EnumerateSessions);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, StopSessionEnumeration);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, Sessions);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, JoinSession);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, HostSession);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, HostFailure);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, SetSessionUserValues);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, EnableJoining);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, LimitPlayers);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, StartGame);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, RefusePlayer);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, DropSeatless);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, EndSession);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, LocalId);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, StartedWithNetworkOptions);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, SessionNameOption);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, JoinAddressOption);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, PortOption);
RC_OVERRIDES(GameFrontEndNetwork, FrontEndNetwork, PlayerName);

}  // namespace

bool AnyFrontEndPageOpen() {
  // Returns true at the first open panel; with no panels at all the result is false.
  for (CPanel* p : FrontEndScreens().Panels())
    if (p->open) return true;
  return false;
}

void LoadFrontEnd() {
  std::vector<LayoutModel> models;
  // Only the first kPageBlank entries of kFrontEndLayoutFiles are loaded, one layout model per
  // page.
  LoadLayoutModels(std::span<const char* const>(kFrontEndLayoutFiles, size_t(kPageBlank)), models);
  FrontEndScreens().SetLayoutModels(std::move(models));
}

void AttachFrontEnd() {
  // The instance is static, so the pointer handed to SetFrontEndNetwork stays valid for the whole
  // run.
  static GameFrontEndNetwork network;
  SetFrontEndNetwork(&network);
}

bool FrontEndBypassed() {
  // The menus are skipped when noFrontEnd is set, or when the build runs headless unless the
  // frontEnd option asks for them.
  return g_StartupOptions.noFrontEnd || (platform::IsHeadless() && !g_StartupOptions.frontEnd);
}

namespace {

// HOST or JOIN with the menus shown: the session list as soon as the main
// menu is up (at once, or once a new player has made a profile, which the
// menus ask for first), and on to the host page for HOST.
bool& NetworkPagesAhead() {
  // Set by OpenFrontEnd and cleared once the jump to the network pages has been made.
  static bool ahead = false;
  return ahead;
}

void GoOnToNetworkPages() {
  CFrontEndScreens& fe = FrontEndScreens();
  // Until the main menu is open, for instance while a new player's profile page comes first, this
  // returns and is tried again on each RunFrontEndInput.
  if (!NetworkPagesAhead() || !fe.IsOpen(kPageMainMenu)) return;
  NetworkPagesAhead() = false;
  FrontEndGameMode() = 0;
  fe.Go(kPageMainMenu, kPageNetworkSessions);
  // HOST goes one page further, from the session list on to the host page.
  if (g_StartupOptions.hostSession) fe.Go(kPageNetworkSessions, kPageNetworkHost);
}

}  // namespace

void OpenFrontEnd() {
  EnterFrontEnd();
  // The jump is tried at once, and if the main menu is not up yet, RunFrontEndInput retries it.
  NetworkPagesAhead() = g_StartupOptions.networkStart;
  GoOnToNetworkPages();
}

void PlayMenuFlyby(bool credits) {
  PlayCutScene("flyby1");
  if (credits) CutScene().RequestCredits(true);
  FlybyRunning() = true;
}

void RunFrontEndInput() {
  // While a game runs this block is skipped and the flag stays set.
  if (FlybyRunning() && !RunState().gameRunning) {
    // The cut scene shows the city view; the menus come back when it ends.
    if (CutScene().Running()) return;
    // The flag is cleared before the menus are re-entered, so this runs once per fly-by.
    FlybyRunning() = false;
    EnterFrontEnd();
  }
  // The screen mode shows one panel set: the menus' in mode 4.
  if (GetScreenMode() != kScreenMenu) return;
  GoOnToNetworkPages();
  FrontEndScreens().ProcessInput();
  EscapeLeavesATextBox();
  // Marks the pointer as over the panels when either the menus report it or the UI has taken the
  // mouse.
  RunState().pointerOverPanels = FrontEndScreens().IsMouseOverPanels() || Ui().mouseTaken ? 1 : 0;
}

void DrawFrontEnd() {
  if (GetScreenMode() == kScreenMenu) FrontEndScreens().Draw();
}

bool ReturnToMenusAfterGame(bool tutorial, bool finished, bool network) {
  // When the menus are bypassed, ReturnToFrontEnd is never called and the result is false.
  if (FrontEndBypassed()) return false;
  return ReturnToFrontEnd(tutorial, finished, network);
}
