// The game as the program wires it, on SDL's off-screen display: after the
// level starts, the frame shows the city under the sky. Each run happens in a
// child process (the game owns the process while it runs).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/game.h"
#include "app/warning_notices.h"
#include "engine/core/debug_flags.h"
#include "engine/input/camera_controller.h"
#include "engine/input/input_device.h"
#include "engine/render/soft_renderer.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/sdl/gl_gpu.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"
#include "city/city_entities.h"
#include "city/blocks.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/people.h"
#include "city/person.h"
#include "session/auction.h"
#include "session/player.h"
#include "session/game_clock.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "presentation/game_program.h"
#include "presentation/offscreen_window.h"
#include "presentation/plot_search.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/camera/city_picking.h"
#include "visuals/camera/game_camera.h"
#include "visuals/overlay/interface_task.h"
#include "visuals/overlay/screenshots.h"
#include "visuals/scene/city_effects.h"
#include "visuals/scene/scene_passes.h"
#include "visuals/scene/workplace_tints.h"
#include "sanitizer_build.h"
#include "panels/block_marker_panel.h"
#include "panels/construction_panel.h"
#include "panels/hud_panels.h"
#include "panels/panel_drawing.h"
#include "panels/prompt_panel.h"
#include "panels/selection_info_panel.h"
#include "ui/game_panels.h"
#include "ui/list_box.h"
#include "ui/rich_text.h"
#include "ui/text_rect.h"

namespace {

namespace fs = std::filesystem;

// The game root, with one more step after each frame: once the level runs
// it raises the view to the horizon, and some game seconds later it writes a
// screenshot (or, recording, the last frame's triangle count) and quits.
class ShotProgram : public TestGameProgram {
 public:
  void AfterGameFrame() override {
    if (RunState().drawingEnabled) AfterFrame();
  }
  // The scratch folder has no building library: its warning goes to the
  // record of the run, not into a notice over the view these shots measure.
  void BeforeLoop() override { StopShowingWarningsInGame(); }

  bool recording = false;
  // The window's size, in its pixels (the pointer's moves are given in them).
  int32_t windowWidth = 640, windowHeight = 480;
  // What the level shows when the shot is taken.
  enum class Scene {
    City, Night, Plan, PlanAtNight, Auction, Selected, Paused, AuctionAtNight, Noon, Street, StreetAtNight,
    Sea, Workers,
    // The construction panel at its plot step on a block with free lots,
    // seen from the block camera, by day and at night.
    PlotStep, PlotStepAtNight,
    // The plot step by day with the pointer on the panels, then a plot held
    // by the mouse that a building may take, then the same drag grown to
    // one it may not.
    PlotDrag,
    // The first shot of the plot drag with a building of the player's on
    // the block selected when the plot step opens.
    PlotDragWithABuildingSelected,
    // The plot step by day, the free lot farthest right on the screen
    // pressed and let go by the mouse.
    PlotRightmost,
    // The plot step by day with a building of the player's on the
    // block's front lots: a shot, then a press on the building, then a press
    // on a free lot beside it.
    PlotBehindABuilding,
    // The block camera at its lowest over a block, looking north; without
    // the interface.
    LowOverBlock,
    // Straight down on the block of the most colourful district, from above
    // its buildings; without the interface.
    DistrictGround,
    // Without the interface: the sea from the west of the city in the
    // evening sun, the quay and the city at night, a pavement by day.
    SeaInTheEvening, HarbourAtNight, Pavement,
    // Without the interface, by day: the first shot over the city and the
    // coast to the far sea, the next over the lawn by the town hall, as
    // the menus show it.
    SeaThenLawn
  } scene = Scene::City;
  // Logic ticks from the level's start to each shot, in order.
  std::vector<uint32_t> shotTicks = {75};
  // The sea scene's block camera: low over the shore, looking out to sea.
  float seaYaw = 3.1415927f;
  Vec3 seaCentre{-700, 0, -150};
  float seaHeight = 12, seaDistance = 300;
  // The low view's block (the Zoo) and heading (-pi/2: the eye south of
  // the block); after two shots of the still view the pointer rests on the
  // block and the third is taken while its pulse is dark.
  int32_t lowBlock = 7;
  float lowYaw = -1.5707964f;

 private:
  bool PlacesView() const {
    return scene == Scene::Sea || scene == Scene::Street || scene == Scene::StreetAtNight || scene == Scene::Workers ||
           scene == Scene::LowOverBlock || scene == Scene::DistrictGround || PlotScene();
  }
  bool PlotDragScene() const { return scene == Scene::PlotDrag || scene == Scene::PlotDragWithABuildingSelected; }
  bool PlotScene() const {
    return scene == Scene::PlotStep || scene == Scene::PlotStepAtNight || PlotDragScene() ||
           scene == Scene::PlotRightmost || scene == Scene::PlotBehindABuilding;
  }
  void AfterFrame() {
    if (!RunState().gameRunning) return;
    if (levelTick_ == 0) {
      levelTick_ = LogicTick() + 1;
      // The logic waits at the ticks where the view is placed and the shot
      // taken, so that a slow machine, drawing fewer frames, shoots the same
      // moment of the city.
      HoldLogicAtTick(levelTick_ + (PlacesView() ? 30 : ShotTick()));
      // The logic's fast speed: the same ticks in a quarter of the frames
      // drawn on the way, which is most of a shot's time on a busy machine.
      SetLogicSpeed(true);
      CameraState& c = g_CameraState;
      CamSetMode(0);
      c.eye = c.targetEye = {0, 120, -700};
      c.yaw = 1.5707964f;  // towards +z, over the city
      c.pitch = -0.15f;
      if (scene == Scene::Night || scene == Scene::PlanAtNight || scene == Scene::AuctionAtNight ||
          scene == Scene::StreetAtNight)
        GameClock().hour = 22;
      if (scene == Scene::Noon || scene == Scene::Street || scene == Scene::Workers || scene == Scene::PlotStep ||
          PlotDragScene() || scene == Scene::PlotRightmost || scene == Scene::PlotBehindABuilding)
        GameClock().hour = 12;
      if (scene == Scene::PlotStepAtNight) GameClock().hour = 22;
      if (scene >= Scene::SeaInTheEvening) SetInterfacePanels(nullptr);
      if (scene == Scene::SeaInTheEvening) GameClock().hour = 18;
      if (scene == Scene::HarbourAtNight) GameClock().hour = 22;
      if (scene == Scene::Pavement) GameClock().hour = 11;
      if (scene == Scene::SeaThenLawn) GameClock().hour = 12;
      if (scene == Scene::Plan || scene == Scene::PlanAtNight) {
        TogglePlanView();
        c.eye = c.targetEye;  // the camera at its place over the board
        c.lookAt = c.targetLookAt;
      }
      if (scene == Scene::Auction || scene == Scene::AuctionAtNight) {
        // Three computer players bid against the one at the keyboard.
        for (int32_t i = 1; i <= 3; ++i) PlayerTable().CreatePlayer(kPlayerComputer, 2 * i, "Rival");
        if (StartAuction(20, -1, 500)) OpenAuctionScreen();
      }
    }
    if (scene == Scene::Sea && !placed_ && LogicTick() >= levelTick_ + 30) {
      // Over the shore, looking out to sea.
      g_CameraState.yaw = seaYaw;
      SetBlockCameraCentre(seaCentre, seaHeight, seaDistance);
      CamSetMode(12);
      placed_ = true;
    }
    if (scene >= Scene::SeaInTheEvening) {
      // Held in place every frame: without the level's prompt the level's
      // own camera would take the view.
      struct View {
        Vec3 eye;
        float yaw, pitch;
      };
      static constexpr View kViews[] = {
          {{-380, 70, 0}, 3.1415927f, -0.12f},  // out to sea, towards the setting sun
          {{-700, 60, -700}, 0.9f, -0.05f},     // from the sea past the quay into the city
          {{-162, 5, -152}, 3.55f, -0.3f},      // over a pavement, at a bench
          {{-53, 30, 14}, 1.5707964f, -0.69f},  // over the lawn by the town hall, as the menus orbit it
          {{300, 120, -150}, 3.1415927f, -0.08f}};  // high over the city, over the coast out to sea
      const size_t view = scene == Scene::SeaThenLawn ? (shot_ == 0 ? 4 : 3)
                                                      : size_t(int(scene) - int(Scene::SeaInTheEvening));
      const View& v = kViews[view];
      CameraState& c = g_CameraState;
      CamSetMode(0);
      c.eye = c.targetEye = c.drawnEye = v.eye;
      c.yaw = v.yaw, c.pitch = v.pitch;
    }
    if (scene == Scene::Workers && !placed_ && LogicTick() >= levelTick_ + 30) {
      GiveEveryoneWork();
      SetInterfacePanels(nullptr);  // the whole pavement in view
      placed_ = true;
    }
    if (scene == Scene::Workers && placed_) {
      // High over the block, looking down on its pavements and the next
      // block's, where the workers walk at the shot's tick; held every
      // frame, as the views above.
      const CBlock& b = g_Blocks[20];
      const Vec3 eye{b.CentreX - 20, 150, b.CentreZ - 20};
      CameraState& c = g_CameraState;
      CamSetMode(0);
      c.eye = c.targetEye = c.drawnEye = eye;
      c.yaw = std::atan2(b.CentreZ - eye.z, b.CentreX - eye.x);
      c.pitch = -std::atan2(eye.y, std::hypot(b.CentreX - eye.x, b.CentreZ - eye.z));
    }
    if ((scene == Scene::Street || scene == Scene::StreetAtNight) && !placed_ &&
        LogicTick() >= levelTick_ + 30) {
      // The block camera, low over a street corner of the city's middle.
      const CBlock& b = g_Blocks[20];
      SetBlockCameraCentre({b.CentreX, 0, b.CentreZ}, 30, 70);
      CamSetMode(12);
      placed_ = true;
    }
    if (PlotScene() && !placed_ && LogicTick() >= levelTick_ + 30) {
      placed_ = true;
      ComeToThePlotStep();
    }
    if (PlotScene()) {
      if ((!PlotDragScene() && scene != Scene::PlotRightmost && scene != Scene::PlotBehindABuilding) ||
          dragFrom_ < 0)
        PointAtThePanels();
      // The level's opening message answered, as the player would.
      if (CurrentPrompt().open) CurrentPrompt().OnEvent(kNotifyClicked, 0, 0);
    }
    if (scene == Scene::LowOverBlock && !placed_ && LogicTick() >= levelTick_ + 30) {
      // As low as the player's zoom takes the eye (17), the camera at rest
      // on its target: no easing left to move it between shots.
      const CBlock& b = g_Blocks[size_t(lowBlock)];
      g_CameraState.yaw = lowYaw;
      SetBlockCameraCentre({b.CentreX, 0, b.CentreZ}, 17, 70);
      CamSetMode(12);
      g_CameraState.steps = 1;
      SetInterfacePanels(nullptr);
      placed_ = true;
    }
    if (scene == Scene::DistrictGround && !placed_ && LogicTick() >= levelTick_ + 30) {
      groundBlock_ = MostColourfulBlock();
      std::ofstream("district.txt") << (g_Blocks[size_t(groundBlock_)].DistrictColour & 0xFFFFFFu);
      SetInterfacePanels(nullptr);
      placed_ = true;
    }
    if (scene == Scene::DistrictGround && placed_) {
      // Held every frame, as the views above.
      const CBlock& b = g_Blocks[size_t(groundBlock_)];
      CameraState& c = g_CameraState;
      CamSetMode(0);
      c.eye = c.targetEye = c.drawnEye = {b.CentreX, 160, b.CentreZ - 45};
      c.yaw = 1.5707964f;
      c.pitch = -1.45f;
    }
    if (scene == Scene::Selected && !selected_ && LogicTick() >= levelTick_ + 60) {
      // The block nearest the middle of the last frame, as a click there
      // leaves it, and the next as hovered.
      CEntityHouse& bases = BlockBaseEntities();
      CEntity* nearest[2] = {nullptr, nullptr};
      auto offCentre = [](const CEntity* e) {
        return e ? std::fabs(e->viewBounds.centre.x) + 0.2f * e->viewBounds.centre.z : 1e9f;
      };
      for (int32_t i = 0; i < bases.count; ++i) {
        CEntity* e = &bases.entities[i];
        if ((e->flags & 3) != 3) continue;  // visible and in view
        if (offCentre(e) < offCentre(nearest[0])) nearest[1] = nearest[0], nearest[0] = e;
        else if (offCentre(e) < offCentre(nearest[1])) nearest[1] = e;
      }
      SelectedObject() = nearest[0];
      HoveredObject() = nearest[1];
      selected_ = true;
    }
    if (placed_) HoldLogicAtTick(levelTick_ + ShotTick());
    if (!PulsingLights().empty()) beaconLevels_.insert(PulsingLights()[0].brightness);
    if (scene == Scene::LowOverBlock && placed_ && shot_ < 2) PointAtThePanels();
    if (LogicTick() < levelTick_ + ShotTick()) return;  // three game seconds unless asked
    if (scene == Scene::LowOverBlock && shot_ >= 2 && !LowBlockHoveredInADarkPhase()) return;
    if (scene == Scene::Paused) {
      // The pause switch and the statistics: the shot some frames later.
      if (pausedFrames_++ == 0) {
        g_DebugFlags.DEBUGTEXT = true;
        TogglePauseSwitch();
      }
      if (pausedFrames_ < 5) return;
    }
    if ((PlotDragScene() || scene == Scene::PlotRightmost || scene == Scene::PlotBehindABuilding) && !placed_)
      return;
    if (scene == Scene::PlotBehindABuilding && shotTaken_) {
      PressTheBuildingThenALot();
      if (pressesDone_) RunState().quit = true;
      return;
    }
    if (scene == Scene::PlotBehindABuilding && !BuildingInFront()) return;
    if (PlotDragScene() && !DragHeldForTheShot()) return;
    if (scene == Scene::PlotRightmost && !RightmostLotPressed()) return;
    if (placed_ && PlotScene()) WriteFreeLots();
    if (recording)
      std::ofstream("triangles.txt") << LastTriangleCount();
    else
      WriteNumberedScreenshot(0);  // civano0000.tga, then 0001 for the next shot
    const CityEffectCounts& fx = LastCityEffectCounts();
    std::ofstream("effects.txt") << fx.pathObjects << ' ' << fx.lightSprites << ' ' << fx.glints << ' '
                                 << beaconLevels_.size();
    if (scene == Scene::PlotBehindABuilding) {
      shotTaken_ = true;  // the presses follow
      return;
    }
    if (++shot_ < shotTicks.size()) {
      HoldLogicAtTick(levelTick_ + ShotTick());  // on to the next shot in the same game
      return;
    }
    RunState().quit = true;
  }

  // The still shots want nothing hovered: the pointer rests on the cash
  // list at the left (left out of the picture with the interface, it still
  // takes the pointer), not on the screen's corner, where a building of the
  // view is drawn and so hovered.
  static void PointAtThePanels() {
    if (platform::InputMessageSink* sink = platform::GetInputMessageSink()) sink->OnPointerMoved(80, 300);
  }

  // The pointer on the low view's block, on the paving in front of its
  // building, below the middle of the view where the level's opening
  // message may lie (left out of the picture with the interface, it still
  // takes the pointer): true once the pick task has the block hovered and
  // its pulse is in the dark half.
  // Someone may stand on the paving at the pointer, held there with the
  // logic: once the pick has looked since the pointer moved (it looks every
  // fifth interface tick) and not found the block, the pointer moves on to
  // the next spot of the paving.
  bool LowBlockHoveredInADarkPhase() {
    static constexpr int32_t kSpots[][2] = {{380, 370}, {300, 372}, {460, 372}, {250, 364},
                                            {510, 364}, {340, 358}, {420, 358}};
    const uint32_t now = RunState().interfaceTicks;
    if (!pointed_) pointed_ = true, pointedAt_ = now;
    const CEntity* hovered = HoveredObject();
    const bool onBlock = hovered == BlockBaseEntities().GetEntity(lowBlock);
    if (!onBlock && now - pointedAt_ > kTicksPerPickLook) spot_ = (spot_ + 1) % std::size(kSpots), pointedAt_ = now;
    if (platform::InputMessageSink* sink = platform::GetInputMessageSink())
      sink->OnPointerMoved(kSpots[spot_][0], kSpots[spot_][1]);
    if (!onBlock) return false;
    return (HoverPulseColour(0xFFFFFFFFu, HoverPulsePhase()) & 0xFFu) < 200;
  }

  // The block of a district with the most free lots, leased by the player
  // at the keyboard with its building rights granted, selected, the camera
  // on it as a click leaves it, and the construction panel's plot step for
  // a business: the type and the first use picked as the lists report them.
  void ComeToThePlotStep() {
    int32_t best = -1, bestFree = 0;
    for (const CBlock& b : g_Blocks) {
      if (!b.InUse || g_BlockDefs[size_t(b.DefIndex)].District == 0) continue;
      int32_t free = 0;
      for (int32_t row = 0; row < kLotsPerSide; ++row)
        for (int32_t column = 0; column < kLotsPerSide; ++column) free += b.Lots[column][row] == 0;
      if (free > bestFree) best = b.Index, bestFree = free;
    }
    const CPlayer* local = PlayerTable().Local();
    if (best < 0 || local == nullptr) return;
    plotBlock_ = best;
    CBlock& b = g_Blocks[size_t(best)];
    b.Ownable = 1;
    b.Owner = int32_t(local->index) + 1;
    b.BuildingRights = kRightsGranted;
    HoveredObject() = BlockBaseEntities().GetEntity(best);
    CommitPickSelection(false);
    if (scene == Scene::PlotDragWithABuildingSelected) SelectABuildingOn(b, *local);
    SetBlockCameraCentre({b.CentreX, 0, b.CentreZ}, 120, 80);
    CamSetMode(12);
    CConstructionPanel& panel = HudPanels().construction;
    panel.Open();
    panel.OnEvent(kNotifyListItem, panel.typeList->id, kBuildBusiness);
    for (int32_t line = 0; panel.step == kStepUse && line < panel.useList->LongerColumn(); ++line)
      if (panel.useList->GetLineValue(line) >= 0) panel.OnEvent(kNotifyLineChosen, panel.useList->id, line);
  }
  // A building of the player's on the block's first free lot, selected as a
  // click on it selects it; "selected.txt" says whether it is.
  void SelectABuildingOn(CBlock& b, const CPlayer& local) {
    CBuilding* building = AllocBuilding();
    for (int32_t cell = 0; cell < 49 && building; ++cell) {
      if (b.Lots[cell % 7][cell / 7] != 0) continue;
      if (b.PlaceBuilding(building, cell % 7, cell / 7, cell % 7, cell / 7, 2, 0, 0, 0, 0.0f)) {
        building->SetOwner(uint8_t(local.index + 1));
        HoveredObject() = BlockBaseEntities().GetEntity(b.Index);
        g_HoveredBuilding = building;
        CommitPickSelection(false);
      }
      break;
    }
    std::ofstream("selected.txt") << (g_SelectedBuilding != nullptr && g_SelectedBuilding == building) << '\n';
  }
  // The plot drag of the shot being taken, by the mouse through the
  // window's input: for the first shot pressed on a lot and held on
  // another, the two by two plot between them one a building may take; for
  // the second, held on a lot farther off that makes the plot too large.
  // True once the pick has the drag where it should be; then
  // "outline<shot>.txt" holds the plot's ground corners on the screen
  // (interface units) and whether it is valid, or "none" when the pick has
  // not seen the press 20 seconds after it.
  bool DragHeldForTheShot() {
    FocusTheMouse();
    ComputeLotGrid();
    const LotDrag& d = LotDragState();
    const CBlock& b = g_Blocks[size_t(plotBlock_)];
    auto clear = [&](int32_t cell) {
      float x = 0, y = 0;
      return LayoutPointOfCell(cell, x, y) && x > 16 && y > 16 && x < 624 && y < 464 && !UnderAPanel(x, y);
    };
    if (!CameraAtRest()) return false;
    if (dragFrom_ < 0) {
      int32_t first = -1;
      for (int32_t cell = 0; cell < 42 && first < 0; ++cell)
        if (cell % 7 < 6 && clear(cell) && clear(cell + 8) && b.IsLotRegionFreeRect(cell % 7, cell / 7, cell % 7 + 1, cell / 7 + 1))
          first = cell;
      if (first < 0) return false;
      dragFrom_ = first, dragTo_ = first + 8;
      // The far lot: the one clear of the panel farthest from the first.
      int32_t far = -1;
      for (int32_t cell = 0; cell < 49; ++cell)
        if (clear(cell) && (far < 0 || std::abs(cell / 7 - first / 7) + std::abs(cell % 7 - first % 7) >
                                           std::abs(far / 7 - first / 7) + std::abs(far % 7 - first % 7)))
          far = cell;
      dragFar_ = far;
      MovePointerToCell(dragFrom_);
      return false;
    }
    if (!pressed_) {
      MovePointerToCell(dragFrom_);
      if (platform::InputMessageSink* sink = platform::GetInputMessageSink()) sink->OnMouseButtons(platform::kMouseLeft);
      pressed_ = true;
      pressedAt_ = std::chrono::steady_clock::now();
      return false;
    }
    if (!d.active && std::chrono::steady_clock::now() - pressedAt_ > std::chrono::seconds(20)) {
      std::ofstream("outline" + std::to_string(shot_) + ".txt") << "none\n";
      return true;
    }
    if (!d.active) return false;  // the pick has not yet seen the press
    const int32_t wanted = shot_ == 0 ? dragTo_ : dragFar_;
    MovePointerToCell(wanted);
    if (!d.active || d.startCell != dragFrom_ || d.currentCell != wanted) return false;
    std::ofstream out("outline" + std::to_string(shot_) + ".txt");
    for (int32_t k = 0; k < 4; ++k) {
      float x = 0, y = 0;
      ProjectToLayout(CameraViewMatrix(), d.outline[k], x, y);
      out << x << ' ' << y << '\n';
    }
    out << d.valid << '\n';
    return true;
  }
  // A point of the interface under an open panel, or within 16 of one.
  static bool UnderAPanel(float x, float y) {
    for (const CPanel* p : GamePanels().Panels()) {
      if (!p->open || p->noModel) continue;
      const UIRect r = MovedRect(p->bounds, p->LayoutEntity());
      if (x > r.x1 - 16 && x < r.x2 + 16 && y > r.y1 - 16 && y < r.y2 + 16) return true;
    }
    return false;
  }
  // The off-screen display gives no window the focus a player's window
  // has, without which the mouse's buttons are not read.
  static void FocusTheMouse() {
    if (CInputDevice* device = TheInputDevice())
      if (auto* source = dynamic_cast<platform::QueuedInputSource*>(device->Source()); source && !source->HasFocus()) {
        source->SetFocus(true);
        source->Acquire(platform::InputDeviceKind::Mouse);
      }
  }
  // A press waits for the camera to come to rest over the block.
  static bool CameraAtRest() {
    const CameraState& c = g_CameraState;
    return std::fabs(c.drawnEye.x - c.targetEye.x) + std::fabs(c.drawnEye.y - c.targetEye.y) +
               std::fabs(c.drawnEye.z - c.targetEye.z) < 0.05f;
  }
  // The free lot of the block farthest right on the screen, pressed and let
  // go where its marker is drawn, as a player picks a plot of one lot. True
  // once the panel has gone on to the design step, or 20 seconds after the
  // press: then "plot.txt" holds the lot and the plot's rows and columns,
  // or "none".
  bool RightmostLotPressed() {
    FocusTheMouse();
    platform::InputMessageSink* sink = platform::GetInputMessageSink();
    const CConstructionPanel& panel = HudPanels().construction;
    if (dragFrom_ < 0) {
      if (!CameraAtRest()) return false;
      const CBlock& b = g_Blocks[size_t(plotBlock_)];
      float farthest = -1;
      for (int32_t cell = 0; cell < 49; ++cell) {
        float x = 0, y = 0;
        if (b.Lots[cell % 7][cell / 7] == 0 && LayoutPointOfCell(cell, x, y) && y > 16 && y < 464 && x > farthest)
          farthest = x, dragFrom_ = cell;
      }
      if (dragFrom_ >= 0) MovePointerToCell(dragFrom_);
      return false;
    }
    if (!pressed_) {
      if (sink) sink->OnMouseButtons(platform::kMouseLeft);
      pressed_ = true;
      pressedAt_ = std::chrono::steady_clock::now();
      return false;
    }
    if (!released_ && (LotDragState().active || std::chrono::steady_clock::now() - pressedAt_ > std::chrono::seconds(2))) {
      if (sink) sink->OnMouseButtons(0);
      released_ = true;
    }
    const bool chosen = panel.step == kStepDesign;
    if (!chosen && std::chrono::steady_clock::now() - pressedAt_ < std::chrono::seconds(20)) return false;
    std::ofstream out("plot.txt");
    if (chosen)
      out << dragFrom_ << ' ' << panel.firstRow << ' ' << panel.lastRow << ' ' << panel.firstColumn << ' '
          << panel.lastColumn << '\n';
    else
      out << "none\n";
    return true;
  }
  // A building of the player's, two floors high, on the three middle lots of
  // the block's row nearest the eye, once the camera rests; true once it has
  // stood for a drawn frame. Then "behind.txt" holds each free lot's place on
  // the screen and 1 where the building's box, nearer the eye, covers it
  // with 4 pixels to spare, 2 where it lies 8 pixels or more clear of it
  // (0 between).
  bool BuildingInFront() {
    FocusTheMouse();
    CBlock& b = g_Blocks[size_t(plotBlock_)];
    if (frontBuilding_ == nullptr) {
      if (!CameraAtRest()) return false;
      float y0 = 0, y6 = 0, x = 0;
      LayoutPointOfCell(3, x, y0);
      LayoutPointOfCell(45, x, y6);
      frontRow_ = y6 > y0 ? 6 : 0;
      // From the city's pool, as a construction order takes it: the spare
      // building is the construction panel's preview.
      CBuilding* building = AllocBuilding();
      if (!building || !b.PlaceBuilding(building, 2, frontRow_, 4, frontRow_, 2, 0, 0, 0, 0.0f)) return false;
      building->SetOwner(uint8_t(PlayerTable().Local()->index + 1));
      frontBuilding_ = building;
      builtAtFrame_ = Ui().frameCounter;
      return false;
    }
    if (Ui().frameCounter < builtAtFrame_ + 3) return false;
    // The building's box on the screen: the hull of its eight corners.
    const BuildingVisual& v = frontBuilding_->Visual;
    Vec3 lo{b.MinX + 2 * kLotSize, 0, b.MinZ + float(frontRow_) * kLotSize};
    Vec3 hi{b.MinX + 5 * kLotSize, std::max(v.Height, 10.0f), b.MinZ + float(frontRow_ + 1) * kLotSize};
    if (v.BoxMax[0] > v.BoxMin[0]) {
      lo = {frontBuilding_->CentreX + v.BoxMin[0], v.BoxMin[1], frontBuilding_->CentreZ + v.BoxMin[2]};
      hi = {frontBuilding_->CentreX + v.BoxMax[0], std::max(v.BoxMax[1], v.Height), frontBuilding_->CentreZ + v.BoxMax[2]};
    }
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < 8; ++i) {
      float x = 0, y = 0;
      ProjectToLayout(CameraViewMatrix(), Vec3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}, x, y);
      corners.emplace_back(x, y);
    }
    const std::vector<std::pair<float, float>> hull = Hull(corners);
    std::ofstream lots("behind.txt");
    for (int32_t cell = 0; cell < 49; ++cell) {
      float x = 0, y = 0;
      if (b.Lots[cell % 7][cell / 7] != 0 || !LayoutPointOfCell(cell, x, y) || UnderAPanel(x, y)) continue;
      const float inside = InsideBy(hull, x, y);
      const bool behind = std::abs(cell / 7 - frontRow_) > 0;
      lots << cell << ' ' << x << ' ' << y << ' ' << (behind && inside >= 4 ? 1 : inside <= -8 ? 2 : 0) << '\n';
    }
    return true;
  }
  // After the shot: a press on the building where it stands on its middle
  // lot, let go; two seconds later "building_press.txt" says whether the
  // construction panel is still open at its plot step. Then a press on the
  // free lot at the block's edge clear of the building nearest to it, held:
  // "lot_press.txt" holds the lot, the lot the plot's drag starts on (-1
  // none after 20 seconds) and whether the panel is at its plot step. Then
  // let go: "lot_release.txt" says whether the panel went on to its design
  // step with that one-lot plot.
  void PressTheBuildingThenALot() {
    FocusTheMouse();
    platform::InputMessageSink* sink = platform::GetInputMessageSink();
    const CConstructionPanel& panel = HudPanels().construction;
    const auto now = std::chrono::steady_clock::now();
    switch (pressStage_) {
      case 0:
        dragFrom_ = frontRow_ * 7 + 3;
        MovePointerToCell(dragFrom_);
        pressedAt_ = now, pressStage_ = 1;
        return;
      case 1:
        if (now - pressedAt_ < std::chrono::milliseconds(300)) return;
        if (sink) sink->OnMouseButtons(platform::kMouseLeft);
        pressedAt_ = now, pressStage_ = 2;
        return;
      case 2:
        if (now - pressedAt_ < std::chrono::milliseconds(500)) return;
        if (sink) sink->OnMouseButtons(0);
        pressedAt_ = now, pressStage_ = 3;
        return;
      case 3: {
        if (now - pressedAt_ < std::chrono::seconds(2)) return;
        std::ofstream("building_press.txt") << (panel.open && panel.step == kStepPlot) << '\n';
        // The free lot on the block's edge (a plot must touch the street)
        // clear of the building (as "behind.txt" says) nearest its middle lot.
        std::ifstream in("behind.txt");
        int cell = 0, kind = 0;
        float x = 0, y = 0, bx = 0, by = 0, best = 1e9f;
        LayoutPointOfCell(frontRow_ * 7 + 3, bx, by);
        lotPressed_ = -1;
        while (in >> cell >> x >> y >> kind)
          if (kind == 2 && (cell / 7 % 6 == 0 || cell % 7 % 6 == 0) && std::hypot(x - bx, y - by) < best)
            best = std::hypot(x - bx, y - by), lotPressed_ = cell;
        if (lotPressed_ < 0 || !(panel.open && panel.step == kStepPlot)) {
          std::ofstream("lot_press.txt") << "none\n";
          pressesDone_ = true;
          return;
        }
        MovePointerToCell(lotPressed_);
        pressedAt_ = now, pressStage_ = 4;
        return;
      }
      case 4:
        if (now - pressedAt_ < std::chrono::milliseconds(300)) return;
        if (sink) sink->OnMouseButtons(platform::kMouseLeft);
        pressedAt_ = now, pressStage_ = 5;
        return;
      case 5: {
        // The plot's drag starts on the lot pressed.
        const LotDrag& d = LotDragState();
        if (!d.active && now - pressedAt_ < std::chrono::seconds(20)) return;
        std::ofstream("lot_press.txt") << lotPressed_ << ' ' << (d.active ? d.startCell : -1) << ' '
                                       << (panel.open && panel.step == kStepPlot) << '\n';
        if (!d.active) {
          pressesDone_ = true;
          return;
        }
        if (sink) sink->OnMouseButtons(0);
        pressedAt_ = now, pressStage_ = 6;
        return;
      }
      default: {
        // Let go, as a player does: the one-lot plot is chosen and the
        // panel goes on to its design step.
        if (panel.step != kStepDesign && now - pressedAt_ < std::chrono::seconds(20)) return;
        const bool oneLot = panel.firstRow == lotPressed_ / 7 && panel.lastRow == lotPressed_ / 7 &&
                            panel.firstColumn == lotPressed_ % 7 && panel.lastColumn == lotPressed_ % 7;
        std::ofstream("lot_release.txt") << (panel.step == kStepDesign && oneLot) << '\n';
        pressesDone_ = true;
      }
    }
  }
  // The convex hull of points, anticlockwise on the screen.
  static std::vector<std::pair<float, float>> Hull(std::vector<std::pair<float, float>> p) {
    std::sort(p.begin(), p.end());
    std::vector<std::pair<float, float>> h;
    auto cross = [](const auto& o, const auto& a, const auto& b) {
      return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    for (int pass = 0; pass < 2; ++pass) {
      const size_t start = h.size();
      for (const auto& q : p) {
        while (h.size() >= start + 2 && cross(h[h.size() - 2], h.back(), q) <= 0) h.pop_back();
        h.push_back(q);
      }
      h.pop_back();
      std::reverse(p.begin(), p.end());
    }
    return h;
  }
  // How far inside the hull the point lies (negative outside).
  static float InsideBy(const std::vector<std::pair<float, float>>& hull, float x, float y) {
    float least = 1e9f;
    for (size_t i = 0; i < hull.size(); ++i) {
      const auto& a = hull[i];
      const auto& b = hull[(i + 1) % hull.size()];
      const float length = std::hypot(b.first - a.first, b.second - a.second);
      if (length <= 0) continue;
      least = std::min(least, ((b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first)) / length);
    }
    return least;
  }
  bool LayoutPointOfCell(int32_t cell, float& x, float& y) const {
    return ProjectToLayout(CameraViewMatrix(),
                           LotGridPoint(g_Blocks[size_t(plotBlock_)], float(cell / 7) + 0.5f, float(cell % 7) + 0.5f), x, y);
  }
  void MovePointerToCell(int32_t cell) const {
    float x = 0, y = 0;
    if (!LayoutPointOfCell(cell, x, y)) return;
    if (platform::InputMessageSink* sink = platform::GetInputMessageSink())
      sink->OnPointerMoved(int32_t(std::lround(x * float(windowWidth) / 640.0f)),
                           int32_t(std::lround(y * float(windowHeight) / 480.0f)));
  }

  // Where the block's free lots lie on the screen (interface units), those
  // clear of the open panels: "lots.txt", a line "x y inner" each, inner 1
  // for a lot off the block's edge.
  void WriteFreeLots() const {
    std::ofstream lots("lots.txt");
    if (plotBlock_ < 0 || HudPanels().construction.step != kStepPlot) return;
    const CBlock& b = g_Blocks[size_t(plotBlock_)];
    for (int32_t row = 0; row < kLotsPerSide; ++row)
      for (int32_t column = 0; column < kLotsPerSide; ++column) {
        float x = 0, y = 0;
        if (b.Lots[column][row] != 0 ||
            !ProjectToLayout(CameraViewMatrix(), LotGridPoint(b, float(row) + 0.5f, float(column) + 0.5f), x, y) ||
            x < 16 || y < 16 || x > 624 || y > 464)
          continue;
        const bool covered = UnderAPanel(x, y);
        const bool inner = row > 0 && column > 0 && row < kLotsPerSide - 1 && column < kLotsPerSide - 1;
        if (!covered) lots << x << ' ' << y << ' ' << inner << '\n';
      }
  }

  // The block in use whose district colour lies farthest from grey.
  static int32_t MostColourfulBlock() {
    int32_t best = 0, bestSpread = -1;
    for (const CBlock& b : g_Blocks) {
      if (!b.InUse) continue;
      const int32_t r = (b.DistrictColour >> 16) & 0xFF, g = (b.DistrictColour >> 8) & 0xFF, bl = b.DistrictColour & 0xFF;
      const int32_t spread = std::max({r, g, bl}) - std::min({r, g, bl});
      if (spread > bestSpread) best = b.Index, bestSpread = spread;
    }
    return best;
  }

  uint32_t ShotTick() const { return shotTicks[std::min<size_t>(shot_, shotTicks.size() - 1)]; }

  // Nobody has a work place in the opening city: the adults all take work
  // at the first business of block 20, as if they had found jobs there, and
  // its type wears magenta (a colour nothing else in the city has).
  static void GiveEveryoneWork() {
    const CBlock& block = g_Blocks[20];
    for (const CBuilding* b = block.FirstBuilding; b; b = b->Next) {
      const CBusiness* business = GetBusinessInUse(b->BusinessIndex);
      const BusinessType* type = business ? GetBusinessType(business->Type) : nullptr;
      if (!type) continue;
      ParseBusinessTypeColours(std::string(type->Key) + " #FF00FF\n");
      for (int32_t i = 0; i < g_PeopleCount; ++i) {
        CPerson& p = g_People[size_t(i)];
        if (!p.InUse || p.Kind == kChild) continue;
        p.WorkBlock = 20;
        DoorOf(b->Id, g_PersonCycles[size_t(i)].WorkDoor);
      }
      return;
    }
  }

  uint32_t levelTick_ = 0;
  int32_t groundBlock_ = 0;
  int32_t plotBlock_ = -1;
  int32_t dragFrom_ = -1, dragTo_ = -1, dragFar_ = -1;
  bool pressed_ = false, released_ = false;
  CBuilding* frontBuilding_ = nullptr;
  int32_t frontRow_ = 6, lotPressed_ = -1, pressStage_ = 0;
  uint32_t builtAtFrame_ = 0;
  bool pressesDone_ = false, shotTaken_ = false;
  std::chrono::steady_clock::time_point pressedAt_;
  size_t shot_ = 0;
  bool selected_ = false;
  bool placed_ = false;
  int32_t pausedFrames_ = 0;
  bool pointed_ = false;
  uint32_t pointedAt_ = 0;
  size_t spot_ = 0;
  std::set<int32_t> beaconLevels_;  // the first beacon's brightness, frame by frame
};

// In the child: runs the game, raises the view to the horizon once the level
// runs, writes a screenshot after some game seconds and quits.
// Headless, the hardware renderer draws into the recording device; the
// triangles of the last frame are written to "triangles.txt" instead.
// The screen the game is set to: its size and colour depth.
struct Screen {
  int32_t width = 640, height = 480, bitDepth = 16;
};

[[noreturn]] void RunGameAndShoot(const fs::path& dir, const char* api, bool headless,
                                  ShotProgram::Scene scene, std::vector<uint32_t> shotTicks, Screen screen) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  std::ofstream(dir / "config.cfg") << "SysSetup api " << api << "\nSysSetup Window 1\nSysSetup width " << screen.width
                                    << "\nSysSetup height " << screen.height << "\nSysSetup bitdepth " << screen.bitDepth
                                    << "\nSysSetup NoMovie 1\n";
  if (!headless) InstallOffscreenWindows(true);
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  TheGame().Prepare();
  static ShotProgram program;
  program.recording = headless;
  program.windowWidth = screen.width, program.windowHeight = screen.height;
  program.scene = scene;
  program.shotTicks = std::move(shotTicks);
  ::_exit(WinMain("NOFRONTEND", program));  // straight into the sandbox
}

class GameFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A row of a table is named "Test/Row": one folder for it, not two.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("rc_frame_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "max");
    for (const char* d : {"gamedata", "gamedata2", "scripts", "parameters", "language"})
      fs::create_directory_symlink(fs::path(RC_GAME_ROOT) / d, dir_ / d);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game on the renderer; the screenshot's texels (B, G, R, A),
  // bottom row first, or empty.
  std::vector<uint8_t> Frame(const char* api, bool headless = false,
                             ShotProgram::Scene scene = ShotProgram::Scene::City, uint32_t shotTicks = 75) {
    return Frames(api, headless, scene, {shotTicks})[0];
  }
  // One game, a shot at each of the ticks after the level's start.
  std::vector<std::vector<uint8_t>> Frames(const char* api, bool headless, ShotProgram::Scene scene,
                                           const std::vector<uint32_t>& shotTicks, Screen screen = {}) {
    for (size_t i = 0; i < shotTicks.size(); ++i) fs::remove(dir_ / ShotName(i));  // an earlier run's
    fs::remove(dir_ / "effects.txt");
    fs::remove(dir_ / "started.txt");
    const pid_t pid = ::fork();
    if (pid == 0) RunGameAndShoot(dir_, api, headless, scene, shotTicks, screen);
    int status = 0;
    const bool ended = AwaitTestGame(pid, dir_, status);
    log_ = Read(dir_ / "out.log");
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (ended ? "the game failed" : "the game stopped drawing and was ended") << "; its log:\n" << log_;
    std::vector<std::vector<uint8_t>> shots;
    windowShots_.clear();
    for (size_t i = 0; i < shotTicks.size(); ++i) {
      const std::string file = Read(dir_ / ShotName(i));
      if (const char* dump = std::getenv("RC_FRAME_DUMP"))  // for looking at a failure
        std::ofstream(std::string(dump) + "_" + api + (headless ? "_headless" : "") + "_" + std::to_string(screen.width) + "_" +
                          std::to_string(int(scene)) + "_" + std::to_string(shotTicks[i]) + "_" +
                          std::to_string(i) + ".tga",
                      std::ios::binary) << file;
      shots.push_back(At640By480(file));
      windowShots_.push_back(WindowShot(file));
    }
    return shots;
  }
  // A screenshot at the window's size: red, green and blue of a pixel,
  // counted from the top left.
  struct WindowShot {
    int width = 0, height = 0;
    std::string file;
    explicit WindowShot(const std::string& tga) : file(tga) {
      if (tga.size() < 18) return;
      const int w = uint8_t(tga[12]) | uint8_t(tga[13]) << 8, h = uint8_t(tga[14]) | uint8_t(tga[15]) << 8;
      if (tga.size() == 18 + size_t(w) * size_t(h) * 4) width = w, height = h;
    }
    std::array<int, 3> At(int x, int y) const {
      x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
      const size_t at = 18 + 4 * (size_t(height - 1 - y) * size_t(width) + size_t(x));
      return {uint8_t(file[at + 2]), uint8_t(file[at + 1]), uint8_t(file[at])};
    }
  };
  // A screenshot's texels (B, G, R, A), bottom row first, at 640 x 480:
  // a larger one's pixels averaged over the window's pixels each covers.
  // Empty when it is no screenshot.
  static std::vector<uint8_t> At640By480(const std::string& file) {
    if (file.size() < 18) return {};
    const int w = uint8_t(file[12]) | uint8_t(file[13]) << 8, h = uint8_t(file[14]) | uint8_t(file[15]) << 8;
    if (w < 640 || h < 480 || file.size() != 18 + size_t(w) * size_t(h) * 4) return {};
    std::vector<uint8_t> out(640 * 480 * 4);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int x0 = x * w / 640, x1 = std::max(x0 + 1, (x + 1) * w / 640);
        const int y0 = y * h / 480, y1 = std::max(y0 + 1, (y + 1) * h / 480);
        for (int k = 0; k < 4; ++k) {
          int sum = 0;
          for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx) sum += uint8_t(file[18 + 4 * (size_t(sy) * size_t(w) + size_t(sx)) + size_t(k)]);
          out[4 * (size_t(y) * 640 + size_t(x)) + size_t(k)] = uint8_t(sum / ((x1 - x0) * (y1 - y0)));
        }
      }
    return out;
  }
  static std::string ShotName(size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "civano%04zu.tga", i);
    return name;
  }
  // What the last run's last frame drew of the city's point effects, and
  // how many brightness levels the first beacon showed while it ran.
  struct Effects {
    int objects = -1, lights = -1, glints = -1, beaconLevels = -1;
  };
  Effects DrawnEffects() {
    Effects e;
    std::ifstream(dir_ / "effects.txt") >> e.objects >> e.lights >> e.glints >> e.beaconLevels;
    return e;
  }
  // Pixels of the rows [first, last) counted from the top whose red, green
  // and blue pass the test.
  template <typename Test>
  static int Count(const std::vector<uint8_t>& t, int first, int last, int left, int right, Test test) {
    int n = 0;
    for (int y = first; y < last; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
        n += test(p[2], p[1], p[0]) ? 1 : 0;
      }
    return n;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Mean red, green, blue of the rows [first, last) counted from the top,
  // columns [left, right).
  static void Mean(const std::vector<uint8_t>& t, int first, int last, double rgb[3], int left = 0,
                   int right = 640) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    for (int y = first; y < last; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
        rgb[0] += p[2], rgb[1] += p[1], rgb[2] += p[0];
      }
    for (int k = 0; k < 3; ++k) rgb[k] /= double(last - first) * (right - left);
  }
  void ExpectSkyAboveGround(const std::vector<uint8_t>& t) {
    ASSERT_FALSE(t.empty()) << log_;
    double sky[3], ground[3];
    Mean(t, 0, 60, sky);
    Mean(t, 380, 480, ground);
    EXPECT_GT(sky[2], sky[0] + 20) << "the top is not sky";          // blue above
    EXPECT_GT(ground[1], ground[2]) << "the bottom is not the land";  // green-grey below
    size_t distinct = 0;
    std::vector<bool> seen(1 << 15);
    for (size_t i = 0; i < t.size(); i += 4) {
      const size_t key = (t[i] >> 3) | (t[i + 1] >> 3) << 5 | (t[i + 2] >> 3) << 10;
      if (!seen[key]) seen[key] = true, ++distinct;
    }
    EXPECT_GT(distinct, 50u) << "one colour";
  }
  // Along the middle of each side of the plot (corners in interface units):
  // the most of the line's tone on the line, against the most of it 3
  // pixels off the line on either side, in the frame at 640 by 480.
  static void OutlineToneAlongTheSides(const std::vector<uint8_t>& t, const float* cx, const float* cy, int valid,
                                       int shot) {
    // How much of the line's colour a pixel shows: its whiteness (the
    // least channel) for white, its redness for red.
    auto tone = [&](int x, int y) {
      const uint8_t* p = t.data() + 4 * (size_t(479 - std::clamp(y, 0, 479)) * 640 + size_t(std::clamp(x, 0, 639)));
      const int r = p[2], g = p[1], b = p[0];
      return valid ? std::min({r, g, b}) : r - (g + b) / 2;
    };
    int samples = 0, drawn = 0;
    for (int k = 0; k < 4; ++k) {
      const float ex = cx[(k + 1) % 4] - cx[k], ey = cy[(k + 1) % 4] - cy[k];
      const float length = std::hypot(ex, ey);
      if (length < 8) continue;
      const float nx = -ey / length, ny = ex / length;
      for (int i = 2; i <= 8; ++i) {
        const float x = cx[k] + ex * float(i) / 10.0f, y = cy[k] + ey * float(i) / 10.0f;
        int on = -255, off = -255;
        for (float a = -1; a <= 1; a += 1)
          for (float along = -1; along <= 1; along += 1) {
            const float px = x + nx * a + ex / length * along, py = y + ny * a + ey / length * along;
            on = std::max(on, tone(int(std::lround(px)), int(std::lround(py))));
            for (float side : {-3.0f, 3.0f})
              off = std::max(off, tone(int(std::lround(px + nx * side)), int(std::lround(py + ny * side))));
          }
        ++samples;
        drawn += on >= off + 20;
      }
    }
    EXPECT_GE(samples, 21) << "shot " << shot;
    EXPECT_GE(drawn * 8, samples * 6) << "shot " << shot << ": the outline shows at " << drawn << " of " << samples
                                      << " points along its sides";
  }
  // Along the middle of each side, at each of the window's pixels: a pure
  // red pixel on the line (within a pixel of it, by the interface's scale).
  // Most steps find one, and each long side has a run of them.
  static void PureRedAlongTheSides(const WindowShot& w, const float* cx, const float* cy) {
    ASSERT_GT(w.width, 0) << "no screenshot at the window's size";
    const float scale = float(w.width) / 640.0f;
    auto pure = [&](int x, int y) {
      const std::array<int, 3> p = w.At(x, y);
      return p[0] > 190 && p[1] < 50 && p[2] < 50;
    };
    int steps = 0, red = 0, pureRed = 0;
    std::string runs;
    for (int k = 0; k < 4; ++k) {
      const float x0 = cx[k] * scale, y0 = cy[k] * scale;
      const float ex = cx[(k + 1) % 4] * scale - x0, ey = cy[(k + 1) % 4] * scale - y0;
      const float length = std::hypot(ex, ey);
      if (length < 8 * scale) continue;
      const float nx = -ey / length, ny = ex / length;
      int run = 0, longest = 0;
      for (float along = 0.2f * length; along <= 0.8f * length; along += 1.0f) {
        const float x = x0 + ex / length * along, y = y0 + ey / length * along;
        bool found = false;
        for (float a = -scale; a <= scale && !found; a += 0.5f)
          found = pure(int(std::lround(x + nx * a)), int(std::lround(y + ny * a)));
        ++steps;
        red += found;
        run = found ? run + 1 : 0;
        longest = std::max(longest, run);
      }
      runs += " " + std::to_string(longest);
      EXPECT_GE(longest, int(0.3f * length)) << "side " << k << ": the longest run of pure red is " << longest
                                             << " pixels of the side's " << int(0.6f * length) << " looked at";
    }
    for (int y = 0; y < w.height; ++y)
      for (int x = 0; x < w.width; ++x) pureRed += pure(x, y);
    EXPECT_GE(red * 4, steps * 3) << "pure red at " << red << " of " << steps << " pixels along the sides (runs"
                                  << runs << "; " << pureRed << " pure red pixels in the frame)";
  }
  fs::path dir_;
  std::string log_;
  std::vector<WindowShot> windowShots_;  // the last game's shots, at the window's size
};

TEST_F(GameFrameTest, OpenGLDrawsTheCityUnderTheSky) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  ExpectSkyAboveGround(Frame("D3D"));
}

TEST_F(GameFrameTest, HeadlessTheCityIsDrawnThroughTheRecordingDevice) {
  Frame("D3D", true);
  EXPECT_GT(std::atoi(Read(dir_ / "triangles.txt").c_str()), 1000) << log_;
}

TEST_F(GameFrameTest, SoftwareRendererDrawsTheCityUnderTheSky) {
  ExpectSkyAboveGround(Frame("Software"));
}

// Pixels of the picture (B, G, R, A) brighter than `level` in every channel.
size_t BrightPixels(const std::vector<uint8_t>& t, int level) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < t.size(); i += 4) n += t[i] > level && t[i + 1] > level && t[i + 2] > level;
  return n;
}

// Fraction of the pixels of the map below the prompt, between the profit
// panel and the city overview, that differ by more than 40 in a channel.
// The panels themselves differ: the software renderer draws them opaque.
double MapDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != 640u * 480 * 4 || b.size() != a.size()) return 1.0;
  size_t off = 0, all = 0;
  for (int y = 300; y < 480; ++y)
    for (int x = 130; x < 420; ++x, ++all) {
      const size_t i = 4 * (size_t(479 - y) * 640 + x);
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(a[i + k]) - int(b[i + k])) > 40) {
          ++off;
          break;
        }
    }
  return double(off) / double(all);
}

// Warm lit-window pixels (strong red and green, little blue) in the city
// below the prompt, between the panels at the left and the right.
size_t WindowLightPixels(const std::vector<uint8_t>& t) {
  size_t n = 0;
  for (int y = 300; y < 480; ++y)
    for (int x = 165; x < 460; ++x) {
      const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
      n += p[2] > 200 && p[1] > 150 && p[0] + 70 < p[2];
    }
  return n;
}

TEST_F(GameFrameTest, AtNightTheCityIsDarkWithItsLightsOn) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::Night);
    ASSERT_FALSE(t.empty()) << log_;
    double land[3];
    Mean(t, 300, 480, land);
    EXPECT_LT(land[0] + land[1] + land[2], 3 * 70.0) << api << ": the night is not dark";
    EXPECT_GT(BrightPixels(t, 180), 30u) << api << ": no lights in the dark";
    // The windows are drawn unlit: the night's dim light must not darken them.
    if (std::string(api) == "D3D") {
      EXPECT_GT(WindowLightPixels(t), 300u) << "no lit windows in the buildings";
    }
  }
}

// The selected block's corner markers pulse in the selection green.
TEST_F(GameFrameTest, TheSelectedBlockIsMarkedAtItsCorners) {
  const std::vector<uint8_t> t = Frame("D3D", false, ShotProgram::Scene::Selected);
  ASSERT_FALSE(t.empty()) << log_;
  size_t green = 0;
  for (size_t i = 0; i + 3 < t.size(); i += 4) green += t[i + 1] > 100 && t[i] < 30 && t[i + 2] < 30;
  EXPECT_GT(green, 20u) << log_;
}

// The auction room from the session's own steps: opened for block 20, the
// figures in their seats. The hardware renderer draws the room in 3D, the
// software one over the room's picture, so they are not compared pixel by
// pixel; neither shows sky where the walls are.
TEST_F(GameFrameTest, AuctionRoomIsDrawnOnBothRenderers) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::Auction);
    ASSERT_FALSE(t.empty()) << log_;
    double top[3];
    Mean(t, 0, 60, top);
    EXPECT_FALSE(top[2] > top[0] + 20) << api << ": sky where the room's walls should be";
  }
}

// Both renderers show the room as its picture draws it, from the same
// place: on the far wall the board with its gilt gavel and a window, and
// the auctioneer behind his lectern, which hides his legs down to the
// floor (the floor meets the wall at row 243 on both).
TEST_F(GameFrameTest, AuctionRoomShowsTheBoardTheWindowAndTheLecternOnBothRenderers) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::Auction);
    ASSERT_FALSE(t.empty()) << log_;
    // Between the map panels on the left and the time panel on the right.
    const int board = Count(t, 65, 130, 150, 470, [](int r, int g, int b) { return g > r + 10 && g > b && g < 100; });
    const int gilt = Count(t, 65, 130, 150, 470, [](int r, int g, int b) { return r > 170 && g > 140 && b < 130; });
    const int panes = Count(t, 85, 240, 150, 640, [](int r, int g, int b) { return b > r + 30 && b > g + 10; });
    EXPECT_GT(board, 3000) << api << ": no board on the far wall";
    EXPECT_GT(gilt, 60) << api << ": no gavel on the board";
    EXPECT_GT(panes, 1500) << api << ": no window";
    // The auctioneer's coat and trousers are dark blue: none of them shows
    // just above the floor, where the lectern stands in front of him.
    const int legs = Count(t, 222, 243, 150, 470, [](int r, int g, int b) { return b > r + 12 && b > g && b < 120 && r < 70; });
    EXPECT_LT(legs, 20) << api << ": the auctioneer stands beside his lectern, not behind it";
  }
}

// The auctioneer as a renderer draws him: the widest row of his dark blue
// coat (arms and all) above the floor, and the white of his tie within it.
struct AuctioneerDrawn {
  int width = 0, tie = 0;
};
AuctioneerDrawn MeasureAuctioneer(const std::vector<uint8_t>& t) {
  AuctioneerDrawn a;
  // Bytes B, G, R. The hardware renderer's cones of light add white over
  // part of him: the coat keeps its blue ahead of red and green, and only
  // the tie is white with no hue.
  auto coat = [](const uint8_t* p) { return p[0] > p[2] + 12 && p[0] > p[1] + 5; };
  auto white = [](const uint8_t* p) {
    return std::min({p[0], p[1], p[2]}) > 225 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 16;
  };
  int left = 640, right = -1;
  // The longest run of coat along a row, over gaps of a few pixels.
  for (int y = 130; y < 243; ++y) {
    int first = -1, last = -1;
    for (int x = 150; x < 480; ++x) {
      if (!coat(t.data() + 4 * (size_t(479 - y) * 640 + x))) continue;
      if (first < 0 || x - last > 3) first = x;
      last = x;
      if (last - first + 1 > a.width) a.width = last - first + 1, left = first, right = last;
    }
  }
  for (int y = 130; y < 243; ++y)
    for (int x = left; x <= right; ++x) {
      const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
      a.tie += white(p);
    }
  return a;
}

// One auctioneer on both renderers: the hardware renderer's figure is as
// broad as the software renderer's picture draws him and wears its white tie.
TEST_F(GameFrameTest, TheAuctioneerIsTheSameFigureOnBothRenderers) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  const std::vector<uint8_t> hard = Frame("D3D", false, ShotProgram::Scene::Auction);
  const std::vector<uint8_t> soft = Frame("Software", false, ShotProgram::Scene::Auction);
  ASSERT_FALSE(hard.empty() || soft.empty()) << log_;
  const AuctioneerDrawn h = MeasureAuctioneer(hard), s = MeasureAuctioneer(soft);
  ASSERT_GT(s.width, 30) << "no auctioneer in the room's picture";
  EXPECT_NEAR(h.width, s.width, 0.15 * s.width) << "the auctioneer's breadth differs between the renderers";
  EXPECT_GT(s.tie, 20);
  EXPECT_GT(h.tie, 20) << "no white tie on the hardware renderer's auctioneer";
}

// The bidders stand in cones of light from the ceiling on both renderers:
// the software renderer adds them over the room's picture as the hardware
// one adds them in its room. Between the board and the bidders' desks, right
// of the panels, the cones cross the wall and the floor as bright bands: on
// each row the pixels lit well above the row's own shade (its darker
// quarter, which the cones leave unlit) are the cones' light, and both
// frames hold about as many of them. Without the cones the room there is
// plain: hardly a pixel stands out.
TEST_F(GameFrameTest, BothRenderersLightTheBiddersWithTheirCones) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  auto lit = [](const std::vector<uint8_t>& t) {
    int count = 0;
    for (int y = 120; y < 230; ++y) {
      std::vector<int> row;
      for (int x = 160; x < 470; ++x) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + size_t(x));
        row.push_back(p[0] + p[1] + p[2]);
      }
      std::vector<int> sorted = row;
      std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 4, sorted.end());
      const int room = sorted[sorted.size() / 4];
      for (int v : row) count += v > room + 100;
    }
    return count;
  };
  const std::vector<uint8_t> hard = Frame("D3D", false, ShotProgram::Scene::Auction);
  const std::vector<uint8_t> soft = Frame("Software", false, ShotProgram::Scene::Auction);
  ASSERT_FALSE(hard.empty() || soft.empty()) << log_;
  const int h = lit(hard), s = lit(soft);
  EXPECT_GT(h, 3000) << "no cones of light on the hardware renderer";
  EXPECT_GE(s, 0.6 * h) << "the software renderer's cones light " << s << " pixels, the hardware one's " << h;
  EXPECT_LE(s, 1.6 * h) << "the software renderer's cones light " << s << " pixels, the hardware one's " << h;
}

// A row for each renderer (each row starts its own programs).
class EachRendererFrameTest : public GameFrameTest, public ::testing::WithParamInterface<const char*> {};

// The room is lit by its own lamps: at night it is as bright as by day on
// both renderers.
TEST_P(EachRendererFrameTest, AuctionRoomAtNightIsLitAsByDay) {
  const char* api = GetParam();
  const std::vector<uint8_t> day = Frame(api, false, ShotProgram::Scene::Auction);
  const std::vector<uint8_t> night = Frame(api, false, ShotProgram::Scene::AuctionAtNight);
  ASSERT_FALSE(day.empty() || night.empty()) << log_;
  double byDay[3], atNight[3];
  Mean(day, 60, 420, byDay);
  Mean(night, 60, 420, atNight);
  const double dayLight = byDay[0] + byDay[1] + byDay[2], nightLight = atNight[0] + atNight[1] + atNight[2];
  EXPECT_GT(dayLight, 90) << api << ": the room is dark by day";
  EXPECT_NEAR(nightLight, dayLight, 0.05 * dayLight) << api;
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, EachRendererFrameTest, ::testing::Values("D3D", "Software"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The plan view looks down on the board: no sky, the board fills the top of
// the frame, and both renderers agree.
TEST_F(GameFrameTest, PlanViewLooksTheSameOnBothRenderers) {
  const std::vector<uint8_t> hard = Frame("D3D", false, ShotProgram::Scene::Plan);
  const std::vector<uint8_t> soft = Frame("Software", false, ShotProgram::Scene::Plan);
  ASSERT_FALSE(hard.empty()) << log_;
  ASSERT_EQ(hard.size(), soft.size()) << log_;
  double top[3];
  Mean(hard, 0, 60, top);
  EXPECT_FALSE(top[2] > top[0] + 20 && top[2] > 60) << "sky above the plan view";
  EXPECT_GT(top[1], top[2]) << "the top of the plan is not the board";
  EXPECT_LE(MapDiffering(hard, soft), 0.04);
}

// The plan is a map, drawn unlit: at night the board keeps its day colours
// (not the night's dark) and both renderers still agree.
TEST_F(GameFrameTest, PlanViewAtNightIsTheSameMapOnBothRenderers) {
  const std::vector<uint8_t> hard = Frame("D3D", false, ShotProgram::Scene::PlanAtNight);
  const std::vector<uint8_t> soft = Frame("Software", false, ShotProgram::Scene::PlanAtNight);
  ASSERT_FALSE(hard.empty()) << log_;
  ASSERT_EQ(hard.size(), soft.size()) << log_;
  for (const std::vector<uint8_t>* t : {&hard, &soft}) {
    double top[3];
    Mean(*t, 0, 60, top);
    EXPECT_GT(top[1], 90) << (t == &hard ? "D3D" : "Software") << ": the board is dark";
    EXPECT_GT(top[1], top[2]) << "the top of the plan is not the board";
  }
  EXPECT_LE(MapDiffering(hard, soft), 0.04);
}

// Near-white pixels of the rectangle [x0, x1) x [y0, y1), rows from the top.
size_t WhitePixels(const std::vector<uint8_t>& t, int x0, int y0, int x1, int y1) {
  size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
      n += p[0] > 220 && p[1] > 220 && p[2] > 220;
    }
  return n;
}

// Paused by the switch with DEBUGTEXT on: the red strip at the bottom carries
// the pause line's words, and the statistics are written at the top left.
TEST_F(GameFrameTest, ThePauseLineAndTheStatisticsAreWritten) {
  const std::vector<uint8_t> t = Frame("D3D", false, ShotProgram::Scene::Paused);
  ASSERT_FALSE(t.empty()) << log_;
  EXPECT_GT(WhitePixels(t, 200, 452, 440, 475), 40u) << "no words on the pause strip";
  EXPECT_GT(WhitePixels(t, 5, 15, 160, 110), 100u) << "no statistics";
}


// While a plot is dragged on the block's lots its outline is drawn in the
// city on both renderers and at both sizes: white round a plot a building
// may take, red round one it may not. Along the sides of the plot's ground
// rectangle, held with the button down, the frame shows more of the line's
// colour than the ground beside them; the red one is pure red, in runs along
// its sides, at the window's own pixels.
// A row for each renderer at each size.
struct RendererAtSize {
  const char* api;
  Screen screen;
};
class EachRendererAndSizeFrameTest : public GameFrameTest, public ::testing::WithParamInterface<RendererAtSize> {};

TEST_P(EachRendererAndSizeFrameTest, APlotDraggedIsOutlinedWhiteOrRed) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  const char* api = GetParam().api;
  const Screen screen = GetParam().screen;
  SCOPED_TRACE(std::string(api) + " at " + std::to_string(screen.width));
  for (const char* f : {"outline0.txt", "outline1.txt"}) fs::remove(dir_ / f);
  const std::vector<std::vector<uint8_t>> shots = Frames(api, false, ShotProgram::Scene::PlotDrag, {75, 75}, screen);
  ASSERT_EQ(shots.size(), 2u);
  ASSERT_FALSE(shots[0].empty() || shots[1].empty()) << log_.substr(0, 4000);
  for (int shot = 0; shot < 2; ++shot) {
    std::istringstream in(Read(dir_ / ("outline" + std::to_string(shot) + ".txt")));
    float cx[4], cy[4];
    for (int k = 0; k < 4; ++k) in >> cx[k] >> cy[k];
    int valid = -1;
    in >> valid;
    ASSERT_EQ(valid, shot == 0 ? 1 : 0) << "the plot held for shot " << shot;
    OutlineToneAlongTheSides(shots[size_t(shot)], cx, cy, valid, shot);
    if (!valid) PureRedAlongTheSides(windowShots_[size_t(shot)], cx, cy);
  }
}

// A building of the player's on the block is selected when the plot step
// opens: a press on a lot still starts the plot's drag, and the plot held
// is the one dragged.
TEST_F(GameFrameTest, APlotIsDraggedWhileABuildingOfTheBlockIsSelected) {
  for (const char* f : {"outline0.txt", "selected.txt"}) fs::remove(dir_ / f);
  Frames("Software", false, ShotProgram::Scene::PlotDragWithABuildingSelected, {75});
  ASSERT_EQ(Read(dir_ / "selected.txt"), "1\n") << "no building was selected";
  std::istringstream in(Read(dir_ / "outline0.txt"));
  float corner = 0;
  for (int k = 0; k < 8; ++k) in >> corner;
  int valid = -1;
  in >> valid;
  EXPECT_EQ(valid, 1) << "the drag: " << Read(dir_ / "outline0.txt");
}

// At the plot step the free lot farthest right on the screen, the block's
// side by the construction panel, is pressed where its marker is drawn and
// let go: the plot is that lot, on both renderers and at both sizes.
TEST_P(EachRendererAndSizeFrameTest, TheRightmostFreeLotIsChosenByAPressOnItsMarker) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  const char* api = GetParam().api;
  const Screen screen = GetParam().screen;
  SCOPED_TRACE(std::string(api) + " at " + std::to_string(screen.width));
  fs::remove(dir_ / "plot.txt");
  Frames(api, false, ShotProgram::Scene::PlotRightmost, {75}, screen);
  std::istringstream in(Read(dir_ / "plot.txt"));
  int lot = -1, firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
  ASSERT_TRUE(in >> lot >> firstRow >> lastRow >> firstColumn >> lastColumn)
      << "no plot was chosen: " << Read(dir_ / "plot.txt");
  EXPECT_EQ(firstRow, lot / 7);
  EXPECT_EQ(lastRow, lot / 7);
  EXPECT_EQ(firstColumn, lot % 7);
  EXPECT_EQ(lastColumn, lot % 7);
}

INSTANTIATE_TEST_SUITE_P(BothRenderersAtBothSizes, EachRendererAndSizeFrameTest,
                         ::testing::Values(RendererAtSize{"Software", Screen{640, 480, 16}},
                                           RendererAtSize{"Software", Screen{1024, 768, 16}},
                                           RendererAtSize{"D3D", Screen{640, 480, 16}},
                                           RendererAtSize{"D3D", Screen{1024, 768, 16}}),
                         [](const ::testing::TestParamInfo<RendererAtSize>& info) {
                           return std::string(info.param.api) + std::to_string(info.param.screen.width);
                         });

// At the plot step a building of the player's stands on the block's lots
// nearest the eye. The lots it hides are not marked: the frame shows no
// marker there, on both renderers, while the lots clear of it are marked.
// A press on the building leaves the construction panel open at its plot
// step; a press on the marker of a free lot beside the building then
// starts the plot on that lot, and letting go takes the panel on to its
// design step with the plot of that one lot.
TEST_F(GameFrameTest, ALotBehindABuildingIsNotMarkedAndAPressChoosesTheLotSeen) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  for (const char* api : {"Software", "D3D"}) {
    SCOPED_TRACE(api);
    for (const char* f : {"behind.txt", "building_press.txt", "lot_press.txt", "lot_release.txt"}) fs::remove(dir_ / f);
    const std::vector<uint8_t> t = Frames(api, false, ShotProgram::Scene::PlotBehindABuilding, {75})[0];
    ASSERT_FALSE(t.empty()) << log_.substr(0, 4000);
    // A marker: a light square in a dark frame.
    auto marked = [&](float cx, float cy) {
      auto level = [&](int x, int y) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + size_t(x));
        return (p[0] + p[1] + p[2]) / 3;
      };
      const int x = int(std::lround(cx)), y = int(std::lround(cy));
      int light = 255, dark = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) light = std::min(light, level(x + dx, y + dy));
      for (int k = -4; k <= 4; ++k)
        dark = std::max({dark, level(x + k, y - 4), level(x + k, y + 4), level(x - 4, y + k), level(x + 4, y + k)});
      return light >= 150 && dark <= 90;
    };
    std::istringstream lots(Read(dir_ / "behind.txt"));
    int cell = 0, kind = 0, hidden = 0, clear = 0;
    float x = 0, y = 0;
    while (lots >> cell >> x >> y >> kind) {
      if (kind == 1) {
        ++hidden;
        EXPECT_FALSE(marked(x, y)) << "lot " << cell << " at " << x << "," << y << " is marked through the building";
      } else if (kind == 2) {
        ++clear;
        EXPECT_TRUE(marked(x, y)) << "lot " << cell << " at " << x << "," << y << " is not marked";
      }
    }
    EXPECT_GE(hidden, 1) << "no free lot behind the building";
    EXPECT_GE(clear, 5);
    EXPECT_EQ(Read(dir_ / "building_press.txt"), "1\n") << "the press on the building left the plot step";
    std::istringstream in(Read(dir_ / "lot_press.txt"));
    int lot = -1, start = -2, plotStep = 0;
    ASSERT_TRUE(in >> lot >> start >> plotStep) << "no free lot clear of the building was pressed";
    EXPECT_EQ(start, lot) << "the press on lot " << lot << "'s marker";
    EXPECT_EQ(plotStep, 1);
    EXPECT_EQ(Read(dir_ / "lot_release.txt"), "1\n") << "letting go did not take the panel to its design step with the lot pressed";
  }
}

}  // namespace

// A clear noon sky is blue, not the sun's pale white: the band of sky
// between the panels at the top is clearly more blue than red.
TEST_F(GameFrameTest, TheNoonSkyIsBlue) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::Noon);
    ASSERT_FALSE(t.empty()) << log_;
    double sky[3] = {0, 0, 0};
    for (int y = 0; y < 40; ++y)
      for (int x = 130; x < 380; ++x) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
        sky[0] += p[2], sky[2] += p[0];
      }
    EXPECT_GT(sky[2] - sky[0], 85.0 * 40 * 250) << api << ": red " << sky[0] / 10000 << " blue " << sky[2] / 10000;
  }
}

// Down on a street at night: the lamp's pool of light shows on the ground
// under it, where the night leaves the rest of the street black.
TEST_F(GameFrameTest, AStreetAtNightHasLampPoolsOnTheGround) {
  const std::vector<uint8_t> t = Frame("D3D", false, ShotProgram::Scene::StreetAtNight);
  ASSERT_FALSE(t.empty()) << log_;
  double pool[3], dark[3];
  Mean(t, 420, 470, pool, 260, 400);
  Mean(t, 420, 470, dark, 0, 100);
  EXPECT_GT(pool[0], dark[0] + 25) << "pool " << pool[0] << " dark street " << dark[0];
  EXPECT_GT(pool[0] - dark[0], pool[2] - dark[2]) << "the pool's light is warm";
}

// Pixels of the frame whose hue is the colour's: each channel's share of
// the pixel's sum within 0.05 of the colour's, on a pixel not near black.
size_t PixelsOfHue(const std::vector<uint8_t>& t, uint32_t colour) {
  const double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF, sum = r + g + b;
  size_t n = 0;
  for (size_t i = 0; i + 3 < t.size(); i += 4) {
    const double s = double(t[i]) + t[i + 1] + t[i + 2];
    n += s > 90 && std::fabs(t[i + 2] / s - r / sum) < 0.05 && std::fabs(t[i + 1] / s - g / sum) < 0.05 &&
         std::fabs(t[i] / s - b / sum) < 0.05;
  }
  return n;
}

// From above, the ground of a block in the most colourful district wears
// the district's colour between its buildings, as much of it on the
// software renderer as on OpenGL.
TEST_F(GameFrameTest, ABlocksGroundWearsItsDistrictsColourOnBothRenderers) {
  size_t wearing[2] = {0, 0};
  const char* apis[2] = {"D3D", "Software"};
  for (int k = 0; k < 2; ++k) {
    const std::vector<uint8_t> t = Frame(apis[k], false, ShotProgram::Scene::DistrictGround);
    ASSERT_FALSE(t.empty()) << log_;
    uint32_t colour = 0;
    std::ifstream(dir_ / "district.txt") >> colour;
    ASSERT_NE(colour, 0u) << log_;
    wearing[k] = PixelsOfHue(t, colour);
  }
  EXPECT_GT(wearing[0], 640u * 480 / 20) << "OpenGL shows little of the district's colour";
  EXPECT_GT(wearing[1], wearing[0] * 2 / 3) << "the software renderer shows " << wearing[1] << " pixels of the district's colour, OpenGL " << wearing[0];
}

// By day on the same street the block's name lies on its paving in the
// district's label colour from the board's parameter file (dark on this
// district), over the light paving in front of the camera, on both
// renderers.
TEST_F(GameFrameTest, ABlockNameLiesOnItsPaving) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::Street);
    ASSERT_FALSE(t.empty()) << log_;
    size_t lettering = 0;
    for (int y = 395; y < 440; ++y)
      for (int x = 340; x < 500; ++x) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + x);
        lettering += p[2] < 90 && p[1] < 90 && p[0] < 110;
      }
    EXPECT_GT(lettering, 500u) << api;
  }
}

// Low over the shore at 9 in the morning, looking out to sea: the water in
// front is blue and its texture has moved on four game seconds later, and
// clouds (near white) show in the sky above, on both renderers.
TEST_F(GameFrameTest, TheSeaDriftsUnderTheClouds) {
  for (const char* api : {"D3D", "Software"}) {
    SCOPED_TRACE(api);
    // One game, shot twice: four game seconds apart.
    const std::vector<std::vector<uint8_t>> shots = Frames(api, false, ShotProgram::Scene::Sea, {75, 175});
    const std::vector<uint8_t>& early = shots[0];
    const std::vector<uint8_t>& later = shots[1];
    ASSERT_FALSE(early.empty() || later.empty()) << log_;
    // The water between the panels at the bottom of the frame.
    double sea[3];
    Mean(early, 400, 480, sea, 170, 440);
    EXPECT_GT(sea[2], sea[0] + 60) << "not the sea";
    size_t moved = 0;
    for (int y = 400; y < 480; ++y)
      for (int x = 170; x < 440; ++x) {
        const size_t i = 4 * (size_t(479 - y) * 640 + x);
        for (int k = 0; k < 3; ++k)
          if (std::abs(int(early[i + k]) - int(later[i + k])) > 6) {
            ++moved;
            break;
          }
      }
    EXPECT_GT(moved, size_t(80 * 270 * 15 / 100)) << "the water stood still";
    // Light grey to white in the sky between the panels: the blue of the
    // dome has its red below 150.
    size_t cloud = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 170; x < 460; ++x) {
        const uint8_t* p = early.data() + 4 * (size_t(479 - y) * 640 + x);
        cloud += std::min({p[0], p[1], p[2]}) > 180 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 40;
      }
    EXPECT_GT(cloud, 1000u) << "no clouds";
  }
}

// Over a block with everyone at work at one business whose type wears
// magenta: the people on the pavements are drawn again in it, on both
// renderers (the software renderer's flat colour; the hardware renderer's
// colour over their textures).
TEST_F(GameFrameTest, WorkersWearTheirWorkplacesColour) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::Workers);
    ASSERT_FALSE(t.empty()) << log_;
    // Magenta over a texture keeps no green; no other pixel of the street
    // is that pure.
    size_t magenta = 0;
    for (size_t i = 0; i + 3 < t.size(); i += 4) magenta += t[i + 2] > 100 && t[i] > 100 && t[i + 1] < 16;
    EXPECT_GT(magenta, 40u) << api;
  }
}

// Sunlight glints off the sea towards the evening sun, on both renderers;
// the sparkles are the brightest pixels over the water.
TEST_F(GameFrameTest, TheEveningSeaGlittersOnBothRenderers) {
  for (const char* api : {"D3D", "Software"}) {
    const std::vector<uint8_t> t = Frame(api, false, ShotProgram::Scene::SeaInTheEvening);
    ASSERT_FALSE(t.empty()) << log_;
    EXPECT_GT(DrawnEffects().glints, 5) << api;
    // The sea lies across rows 190 to 285; the sun sets to the right.
    const int sparkles = Count(t, 190, 285, 330, 640, [](int r, int g, int b) { return std::min({r, g, b}) > 200; });
    EXPECT_GT(sparkles, 10) << api;
  }
}

// The software renderer draws the far sea and the lawn under the eye as
// OpenGL does, at both screen sizes and colour depths (a row each: two
// programs a row): the sea whole out to the horizon, with no stripes of the
// land under it, and the grass as fine as OpenGL's, with no long streaks.
// Both renderers see the same view, so the places OpenGL shows sea, and
// lawn, are compared pixel by pixel.
class FarSeaAndLawnTest : public GameFrameTest, public ::testing::WithParamInterface<Screen> {};

std::string ScreenName(const Screen& screen) {
  return std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x" + std::to_string(screen.bitDepth);
}

TEST_P(FarSeaAndLawnTest, TheFarSeaAndTheNearLawnLookAsOnOpenGl) {
  auto sea = [](const uint8_t* p) { return p[0] > p[2] + 40 && p[0] > p[1]; };    // B G R
  auto lawn = [](const uint8_t* p) { return p[1] > p[2] && p[1] > p[0] + 10; };  // green over red and blue
  auto at = [](const std::vector<uint8_t>& t, int x, int y) { return t.data() + 4 * (size_t(479 - y) * 640 + size_t(x)); };
  const Screen screen = GetParam();
  const std::string setting = ScreenName(screen);
  const std::vector<std::vector<uint8_t>> gl = Frames("D3D", false, ShotProgram::Scene::SeaThenLawn, {75, 150}, screen);
  const std::vector<std::vector<uint8_t>> soft =
      Frames("Software", false, ShotProgram::Scene::SeaThenLawn, {75, 150}, screen);
  ASSERT_FALSE(gl[0].empty() || gl[1].empty() || soft[0].empty() || soft[1].empty()) << log_;
  // The sea: below the horizon, where OpenGL shows it.
  int seaOnGl = 0, seaOnBoth = 0;
  for (int y = 150; y < 330; ++y)
    for (int x = 0; x < 640; ++x)
      if (sea(at(gl[0], x, y))) ++seaOnGl, seaOnBoth += sea(at(soft[0], x, y));
  ASSERT_GT(seaOnGl, 640 * 30) << "no sea in view";
  EXPECT_GT(seaOnBoth, seaOnGl * 90 / 100) << "of " << seaOnGl << " pixels of sea on OpenGL";
  // The lawn: how much a pixel differs from the one below it, where
  // OpenGL shows grass at both (a streak is a run of one texel across
  // rows that hold unrelated texels).
  auto rowStep = [&](const std::vector<uint8_t>& t, int& pixels) {
    double sum = 0;
    pixels = 0;
    for (int y = 240; y < 479; ++y)
      for (int x = 0; x < 640; ++x) {
        if (!lawn(at(gl[1], x, y)) || !lawn(at(gl[1], x, y + 1))) continue;
        for (int k = 0; k < 3; ++k) sum += std::abs(int(at(t, x, y)[k]) - int(at(t, x, y + 1)[k]));
        ++pixels;
      }
    return pixels ? sum / pixels : 0.0;
  };
  int lawnPixels = 0;
  const double glStep = rowStep(gl[1], lawnPixels), softStep = rowStep(soft[1], lawnPixels);
  ASSERT_GT(lawnPixels, 640 * 60) << "no lawn in view";
  EXPECT_LT(softStep, glStep * 1.6 + 4) << "grass from row to row on the software renderer, against " << glStep
                                        << " on OpenGL";
  std::cout << setting << ": sea " << seaOnBoth << " of " << seaOnGl << ", lawn row step " << softStep << " against "
            << glStep << "\n";
}

INSTANTIATE_TEST_SUITE_P(ScreenSettings, FarSeaAndLawnTest,
                         ::testing::Values(Screen{640, 480, 16}, Screen{640, 480, 32}, Screen{1024, 768, 16},
                                           Screen{1024, 768, 32}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return ScreenName(info.param); });

// At night the quay's lamps shine over the dark water's edge and the beacons
// pulse as the logic ticks on; the full pass list draws them.
TEST_F(GameFrameTest, AtNightTheQuayLampsShineAndTheBeaconsPulse) {
  const std::vector<uint8_t> t = Frame("D3D", false, ShotProgram::Scene::HarbourAtNight);
  ASSERT_FALSE(t.empty()) << log_;
  const Effects e = DrawnEffects();
  EXPECT_GT(e.lights, 62) << "the runway, the beacons and some of the night's lamps";
  EXPECT_GT(e.beaconLevels, 3) << "the first beacon does not pulse";
  // The quay lies left of the middle, below the city's lights.
  const int lamps = Count(t, 250, 290, 100, 240, [](int r, int g, int b) { return r > 120 && g > 100 && b < r; });
  EXPECT_GT(lamps, 40);
}

// The pavements carry their benches, bins, post boxes and hydrants; the
// full pass list draws them (the reduced list has no such pass).
TEST_F(GameFrameTest, StreetFurnitureStandsOnThePavement) {
  const std::vector<uint8_t> t = Frame("D3D", false, ShotProgram::Scene::Pavement);
  ASSERT_FALSE(t.empty()) << log_;
  EXPECT_GT(DrawnEffects().objects, 100);
  // A red post box at the kerb, near the camera on the left.
  EXPECT_GT(Count(t, 0, 240, 0, 320, [](int r, int g, int b) { return r > 120 && g < 60 && b < 60; }), 200);
  // A green bench beside it.
  EXPECT_GT(Count(t, 0, 240, 200, 480, [](int r, int g, int b) { return g > r + 30 && g > b + 20 && g > 60; }), 200);
}

// The block camera at its lowest over the Zoo block, at rest, with nothing
// hovered: the paving holds its colour from one frame to the next on both
// renderers (no surface fights another for the depth, and the buildings'
// depth pre-pass and their colour pass agree). Once the pointer rests on
// the block, its base pulses as the hovered object does, and nothing else
// changes: the one way the paving's colour moves under a still camera.
// The software renderer draws the bases without their colour, so the
// pulse is looked for on the hardware renderer.
TEST_F(GameFrameTest, TheLowViewsPavingHoldsStillAndPulsesOnlyWhenHovered) {
  for (const char* api : {"D3D", "Software"}) {
    SCOPED_TRACE(api);
    const std::vector<std::vector<uint8_t>> shots = Frames(api, false, ShotProgram::Scene::LowOverBlock, {75, 75, 75});
    const std::vector<uint8_t>& still = shots[0];
    ASSERT_FALSE(still.empty() || shots[1].size() != still.size() || shots[2].size() != still.size()) << log_;
    size_t moved = 0;
    for (size_t i = 0; i < still.size(); i += 4)
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(still[i + k]) - int(shots[1][i + k])) > 3) {
          ++moved;
          break;
        }
    EXPECT_EQ(moved, 0u) << "the still view changed between two frames";
    // The sky above is the same while the block pulses.
    double skyStill[3], skyHovered[3];
    Mean(still, 0, 40, skyStill);
    Mean(shots[2], 0, 40, skyHovered);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(skyHovered[k], skyStill[k], 1.0);
    if (std::string(api) != "D3D") continue;
    // The block's paving in front of its building, in the pulse's dark half.
    double paving[3], pulsed[3];
    Mean(still, 350, 380, paving, 220, 540);
    Mean(shots[2], 350, 380, pulsed, 220, 540);
    EXPECT_LT(pulsed[0] + pulsed[1] + pulsed[2], 0.9 * (paving[0] + paving[1] + paving[2]));
  }
}

// At the plot step of building, every free lot of the block is marked in
// the city, those off its edge too (a plot reaching the edge may take
// them), plain to see on the frame the renderer drew, by day and at
// night, on both renderers: each marker stands out from the ground round it
// (its light square against a dark street, its dark frame against sunlit
// paving) by at least 3:1.
TEST_F(GameFrameTest, ThePlotStepsLotMarkersArePlainByDayAndAtNight) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  for (const char* api : {"Software", "D3D"})
    for (const auto scene : {ShotProgram::Scene::PlotStep, ShotProgram::Scene::PlotStepAtNight}) {
      const std::string what = std::string(api) + (scene == ShotProgram::Scene::PlotStep ? " by day" : " at night");
      SCOPED_TRACE(what);
      fs::remove(dir_ / "lots.txt");
      const std::vector<uint8_t> t = Frames(api, false, scene, {75})[0];
      ASSERT_FALSE(t.empty()) << log_;
      auto colour = [&](int x, int y) {
        const uint8_t* p = t.data() + 4 * (size_t(479 - y) * 640 + size_t(x));
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      };
      // The median colour (by luminance) of the pixels whose larger offset
      // from the point lies in [from, to).
      auto median = [&](float cx, float cy, int from, int to) {
        std::vector<std::pair<double, uint32_t>> seen;
        for (int y = int(cy) - to + 1; y < int(cy) + to; ++y)
          for (int x = int(cx) - to + 1; x < int(cx) + to; ++x) {
            const int d = std::max(std::abs(x - int(cx)), std::abs(y - int(cy)));
            if (d < from || d >= to || x < 0 || y < 0 || x >= 640 || y >= 480) continue;
            seen.emplace_back(ContrastRatio(colour(x, y), 0xFF000000u), colour(x, y));
          }
        std::sort(seen.begin(), seen.end());
        return seen.empty() ? 0u : seen[seen.size() / 2].second;
      };
      std::istringstream lots(Read(dir_ / "lots.txt"));
      float x = 0, y = 0;
      int marked = 0, inner = 0, off = 0;
      while (lots >> x >> y >> off) {
        ++marked;
        inner += off;
        const uint32_t ground = median(x, y, 8, 11), square = median(x, y, 0, 2), frame = median(x, y, 4, 5);
        const double stands = std::max(ContrastRatio(square, ground), ContrastRatio(frame, ground));
        EXPECT_GE(stands, 3.0) << "the lot at " << x << "," << y << ": square " << std::hex << square << ", frame "
                               << frame << " on " << ground;
      }
      EXPECT_GE(marked, 5) << "free lots in view: " << log_.substr(0, 4000);
      EXPECT_GE(inner, 1) << "no free lot off the block's edge in view";
    }
}
