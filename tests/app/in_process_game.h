// The game's simulation started in the test's own process, on a temporary
// copy of the built game root, as the program's start does: the console
// table, the run, pause and session state, the heap and the engine systems,
// then the simulation with the start-up's scripts and parameter files (the
// program's own steps, in its order; the window and drawing left out).
// A test calls OpenGame, adds what its case needs, then StartSimulation; its
// TearDown calls CloseGame last.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/front_end_wiring.h"
#include "app/game.h"
#include "app/game_parts.h"
#include "app/interface_wiring.h"
#include "app/warning_notices.h"
#include "city/building_library.h"
#include "city/city_services.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/run_state.h"
#include "engine/core/system_settings.h"
#include "engine/files/save_game.h"
#include "frontend/front_end.h"
#include "frontend/network_pages.h"
#include "panels/hud_panels.h"
#include "session/save_chunks.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "script/profiles.h"
#include "script/script.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/session_services.h"
#include "session/session_state.h"
#include "ui/game_requests.h"
#include "ui/interface_assets.h"
#include "ui/ui_services.h"

// The program fixes its random streams' order in Game::Prepare, before
// anything draws; a test process does the same once, before its first test,
// whichever test that is (a reset constructs the chance deck's stream).
inline const bool kRandomStreamsInProgramOrder = (RegisterRandomStreams(), true);

class InProcessGameTest : public ::testing::Test {
 protected:
  // A fresh game root named for the test, holding copies of `folders` of the
  // built one and a profile folder "p"; message boxes and console replies are
  // kept instead of shown.
  void OpenGameRoot(const std::string& name, std::initializer_list<const char*> folders) {
    dir_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "profiles" / "p");
    for (const char* folder : folders) {
      const std::filesystem::path from = std::filesystem::path(RC_GAME_ROOT) / folder;
      if (!std::filesystem::exists(from)) continue;
      std::filesystem::create_directories(dir_ / folder);
      std::filesystem::copy(from, dir_ / folder, std::filesystem::copy_options::recursive);
    }
    oldRoot_ = platform::GameRoot();
    platform::SetGameRoot(dir_.string());
    oldBoxes_ = platform::SetMessageBoxBackend(
        [this](std::string_view, std::string_view text, platform::BoxIcon, platform::BoxButtons) {
          boxes_.emplace_back(text);
          return platform::BoxResult::Ok;
        });
    oldSink_ = SetConsoleSink([this](std::string_view text, int) { replies_.emplace_back(text); });
  }

  // The console, the state and the engine as the game's start leaves them.
  void OpenGame() {
    ThrowOnFatalError();
    RegisterRandomStreams();  // in the program's order, before anything draws
    ClearConsoleCommandTable();
    RegisterConsoleCommands();
    AttachGameConsoleCommands();
    RunState() = GameRunState{};
    GamePauseState().Reset();
    CurrentSaveHeader() = SaveGameHeader{};  // the menus' difficulty as at the start
    ClearGameRequests();  // nothing an earlier game asked for
    if (!MemoryManager().IsInitialised()) {
      ASSERT_TRUE(MemoryManager().Init(64u << 20, kGameHeapAlignment));
    }
    CreateEngineSystems();  // the night windows' texture
    // Whatever an earlier test of this process left, the game starts from
    // the program's one reset, with no menu page open (the program starts
    // with none; the reset leaves the city's screen mode).
    TheGame().Reset();
    ResetFrontEnd();
  }

  // OpenGame, then the menus as the command line's FRONTEND has them, drawn
  // on `renderer` with the 640 x 480 interface: a fresh player profile, the
  // interface images and fonts, the front end's pages. The test's TearDown
  // resets the front end, the profile and the start-up options.
  void OpenGameWithMenus(CRenderer& renderer) {
    OpenGame();
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions.frontEnd = true;
    Ui() = UiServices{};
    Ui().renderer = &renderer;
    ASSERT_TRUE(LoadInterfaceImages(640));
    ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
    LoadFrontEnd();
    AttachFrontEnd();
  }

  // The rest of the program's start with a window, after OpenGameWithMenus
  // and whatever the test installs: the input device on the window's
  // messages, warnings shown as the game's notices, the simulation. The
  // TearDown releases the input devices and stops the notices.
  void StartAsTheWindowedProgram() {
    CreateGameInputDevice();
    OpenInputDevices();
    RunState().appActive = true;
    ShowWarningsInGame();
    StartSimulation();
    RunState().startupFinished = true;
  }

  // What the program loads of the game's data before its simulation starts
  // that the simulation reads: the models (a vehicle's length on its lane
  // is its model's) and the building library (the buildings the architect
  // builds, whose ways in people walk). A machine of a network game in the
  // test's process needs them to play in step with a program; the game root
  // holds "gamedata2" and "max". CloseGame lets them go.
  void LoadTheCitysData() {
    LoadGameAssetsForDrawing();
    ASSERT_TRUE(LoadGameBuildingLibrary());
    loadedCitysData_ = true;
  }

  // The program's start for a machine of a network game in this process:
  // the whole of the game's data under the game root `root` (a program's
  // city is built from it), the menus drawn on `renderer`, the city's data,
  // the session pages on a network that finds nothing (the machines here
  // meet by address), the windowed start, the HUD's and the auction room's
  // panels and a player. With `overlay`, the program's panels are attached
  // to its frame's overlay first, as its Prepare does. The TearDown sets
  // the front end's network back to none.
  void OpenNetworkMachine(const std::string& root, CRenderer& renderer, bool overlay = false) {
    OpenGameRoot(root, {"scripts", "parameters", "gamedata", "language", "gamedata2", "max"});
    ASSERT_NO_FATAL_FAILURE(OpenGameWithMenus(renderer));
    ASSERT_NO_FATAL_FAILURE(LoadTheCitysData());
    if (overlay) AttachInterface();
    SetFrontEndNetwork(&noSessions_);
    ASSERT_NO_FATAL_FAILURE(StartAsTheWindowedProgram());
    ASSERT_TRUE(LoadHudLayouts());
    ASSERT_TRUE(LoadAuctionLayouts());
    InstallHudPanels();
    CreateHudPanelSets();
    ASSERT_TRUE(PlayerProfile().CreateNew("Ada"));
  }

  void StartSimulation() {
    TheGame().StartSimulation();
    GamePauseState().AddReason(0);  // as the game's start leaves it
    ASSERT_TRUE(TheGame().RunStartupFiles());
  }

  // The HUD's panels as the program sets them up (its interface images and
  // fonts already loaded), then a new free-play game.
  void StartFreePlayWithHudPanels() {
    ASSERT_TRUE(LoadHudLayouts());
    ASSERT_TRUE(LoadAuctionLayouts());
    InstallHudPanels();
    CreateHudPanelSets();
    FillDefaultPlayerSetup();
    TheGame().NewGame(&FreePlayLevel());
  }

  // The program's own end of the simulation (the game root's one reset, the
  // city's entities released) and of the HUD a test may have made, as its
  // Shutdown does while the engine stands; then the engine, the heap and the
  // program's start-up wiring.
  void CloseGame() {
    TheGame().ReleaseSimulation();
    if (loadedCitysData_) {
      ForgetGameAssets();
      FreeGameBuildingLibrary();
    }
    ReleaseHudPanelSets();
    ClearGameRequests();
    Script().Destroy();
    ScenarioManager().Clear();  // the front end's levels
    DestroyEngineSystems();
    MemoryManager().Shutdown();
    PlayerTable().ClearPlayerSetupRows();
    RestoreDefaultSessionServices();
    RestoreDefaultCityServices();
    ClearSaveHooks();
    ClearConsoleCommandTable();
    RunState() = GameRunState{};
    GamePauseState().Reset();
    // The renderer the menus were drawn on is the test's and goes with it;
    // loading the fonts asks the interface's renderer what it draws.
    Ui().renderer = nullptr;
    SetConsoleSink(std::move(oldSink_));
    platform::SetMessageBoxBackend(std::move(oldBoxes_));
    platform::SetGameRoot(oldRoot_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::vector<std::string> boxes_;
  std::vector<std::string> replies_;

 private:
  std::string oldRoot_;
  platform::MessageBoxBackend oldBoxes_;
  ConsoleSink oldSink_;
  bool loadedCitysData_ = false;
  // The session pages' network: there, and finding nothing.
  class NoSessions : public FrontEndNetwork {
   public:
    bool Init() override { return true; }
  } noSessions_;
};
