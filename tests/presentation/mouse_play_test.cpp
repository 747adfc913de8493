// A player's loop of play by mouse alone, in the game as the program wires
// it: the pointer moves and the buttons go down and up through the window's
// input path, the keys through the input device. The player picks an empty
// block in the city, leases it, asks for building rights, builds a shop
// through the construction panel, opens the shop's panel from its business
// page and raises a price. The game runs in a child process (the game owns
// the process while it runs) and writes what it reached to a file.
//
// With RC_MOUSE_PLAY_SHOTS set (to a folder) the game runs on a display
// (SDL's default video driver) and writes a screenshot of each page there;
// RC_MOUSE_PLAY_SIZE=1024x768 plays it in a window of that size.
// RC_MOUSE_PLAY_API=Software draws it with the software renderer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "app/front_end_wiring.h"
#include "app/game.h"
#include "frontend/front_end.h"
#include "presentation/game_program.h"
#include "presentation/plot_search.h"
#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/city_entities.h"
#include "city/local_drafts.h"
#include "city/people.h"
#include "engine/core/console.h"
#include "engine/core/maths.h"
#include "engine/core/play_warning.h"
#include "engine/core/run_state.h"
#include "engine/input/camera_controller.h"
#include "engine/input/input_device.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_renderer.h"
#include "engine/scene/entity.h"
#include "panels/business_panel.h"
#include "panels/city_overview_panel.h"
#include "panels/hud_panels.h"
#include "panels/navigator_panel.h"
#include "panels/rent_panel.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/sdl/gl_gpu.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"
#include "session/chance_cards.h"
#include "session/game_clock.h"
#include "session/player.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "engine/recording_renderer.h"
#include "ui/buttons.h"
#include "ui/glyph_batcher.h"
#include "ui/hover_info.h"
#include "ui/list_box.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "ui/ui_services.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/camera/game_camera.h"
#include "visuals/overlay/interface_task.h"
#include "visuals/overlay/screenshots.h"
#include "visuals/overlay/tutor_figure.h"
#include "script/interface_bindings.h"
#include "session/scenarios.h"
#include "session/tutorial.h"
#include "ui/game_requests.h"
#include "ui/interface_controls.h"

namespace {

namespace fs = std::filesystem;

struct Point {
  float x = 0, y = 0;
};

// The centre of a widget on the screen (the window is the 640 x 480 layout space).
Point Centre(const CWidget* w, const CPanel* panel) {
  const UIRect r = MovedRect(w->Rect(), panel->LayoutEntity());
  return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
}

bool ShotsWanted() { return std::getenv("RC_MOUSE_PLAY_SHOTS") != nullptr; }

class MousePlayProgram : public TestGameProgram {
 public:
  enum class Walk { kShop, kSeams, kHome, kRivals, kTour, kMenu, kLessonThenGames, kLesson };
  void BeforeLoop() override {
    if (walk == Walk::kSeams) PlanSeams();
    else if (walk == Walk::kTour) PlanTour();
    else if (walk == Walk::kHome) PlanHome();
    else if (walk == Walk::kRivals) PlanRivals();
    else if (walk == Walk::kMenu) PlanMenuCases();
    else if (walk == Walk::kLessonThenGames) PlanLessonThenGames();
    else if (walk == Walk::kLesson) PlanLesson();
    else Plan();
  }
  void AfterGameFrame() override { Advance(); }

  // The shop's loop; or the tooltip, the person key and the pause line; or
  // a home with its rent and the block's ground rent; or rivals' auctions
  // and a vote; or one lesson (its number in the list) to its end.
  Walk walk = Walk::kShop;
  int32_t lesson = 0;

 private:
  struct Step {
    std::string name;
    std::function<bool()> run;  // true when done
    int32_t wait = 2;           // interface ticks after it
    int32_t timeout = 400;      // interface ticks it may take
    int32_t settleFrames = 0;   // frames drawn first (the picking reads the last drawn frame)
    int64_t started = -1;
    uint32_t sinceFrame = 0;    // the frames drawn when it started
  };

  // The pointer at a point of the 640 x 480 interface, in the window's pixels.
  static void Pointer(Point p) {
    if (platform::InputMessageSink* sink = platform::GetInputMessageSink())
      sink->OnPointerMoved(int32_t(std::lround(p.x / Scale().x)), int32_t(std::lround(p.y / Scale().y)));
  }
  static Point& Scale() {
    static Point scale{1, 1};
    return scale;
  }
  static void Buttons(uint32_t flags) {
    if (platform::InputMessageSink* sink = platform::GetInputMessageSink()) sink->OnMouseButtons(flags);
  }
  static platform::HeadlessInputSource* Keys() {
    CInputDevice* device = TheInputDevice();
    return device ? dynamic_cast<platform::HeadlessInputSource*>(device->Source()) : nullptr;
  }

  void Add(std::string name, std::function<bool()> run, int32_t wait = 2, int32_t timeout = 400,
           int32_t settleFrames = 0) {
    steps_.push_back(Step{std::move(name), std::move(run), wait, timeout, settleFrames});
  }
  // A click: aim (the point is found when the step runs), press, release.
  // `stillAimed`, when given, is asked again just before the press: what was
  // under the point may have moved away, and the click is aimed anew.
  void Click(const std::string& name, std::function<bool(Point*)> where, int32_t settleFrames = 0,
             const CWidget* target = nullptr, std::function<bool()> needless = nullptr,
             std::function<bool(Point)> stillAimed = nullptr) {
    auto at = std::make_shared<Point>();
    auto skip = std::make_shared<bool>(false);
    Add(name + ": aim", [=, this] {
      if (needless && needless()) return *skip = true;
      if (AnswerPrompt() || !where(at.get())) return false;
      Pointer(*at);
      lastAim_ = name + " at " + std::to_string(int(at->x)) + "," + std::to_string(int(at->y));
      return true;
    }, 2, 400, settleFrames);
    Add(name + ": press", [=, this] {
      // What the click was for may come about between the aim and the press.
      if (!*skip && needless && needless()) *skip = true;
      if (*skip) return true;
      if (AnswerPrompt()) return false;
      if (stillAimed && !stillAimed(*at)) {
        if (where(at.get())) Pointer(*at);
        return false;
      }
      Pointer(*at);
      // A player presses once the pointer is over the button.
      if (target && GamePanels().hovered != target) return false;
      Buttons(platform::kMouseLeft);
      return true;
    }, 4);
    Add(name + ": release", [skip] {
      if (*skip) return true;
      Buttons(0);
      return true;
    }, 4);
  }
  void Expect(const std::string& name, std::function<bool()> condition, int32_t timeout = 400) {
    Add(name, std::move(condition), 1, timeout);
  }
  void Shot() {
    if (!ShotsWanted()) return;
    Add("screenshot", [this] {
      WriteNumberedScreenshot(shots_++);
      return true;
    }, 2, 400, kSettleFrames);
  }
  // A widget of a panel, once it is shown and takes input.
  void ClickOn(const std::string& name, const CWidget* w, const CPanel* panel) { Click(name, On(w, panel), 0, w); }
  // Clicks a row of the construction panel's type list.
  void ClickTheTypeRow(const std::string& name, int32_t row) {
    Click(name, [this, row](Point* p) {
      const CListBox* list = Build().typeList;
      if (!Build().open || !list->visible) return false;
      const UIRect r = MovedRect(list->Rect(), Build().LayoutEntity());
      *p = {(r.x1 + r.x2) / 2, r.y1 + (float(row) + 0.5f) * float(std::max(list->text.lineHeight, 1))};
      return true;
    });
  }
  // Asks for building rights on the leased block's page. The page takes the
  // player to the construction panel once the rights are being prepared; if
  // it has not, the rights view again.
  void AskForRightsAndBuild() {
    ClickOn("the rights view", Info().ModeButton(2), &Info());
    ClickOn("ask for building rights", Info().blockPage.rightsButton, &Info());
    Expect("the rights are being prepared", [this] { return Target().BuildingRights != kRightsNone; }, 4000);
    Click("the rights view again", On(Info().ModeButton(2), &Info()), 0, Info().ModeButton(2),
          [this] { return Build().open; });
    Expect("the construction panel", [this] { return Build().open && Build().step == kStepType; });
  }
  // Turns the camera to the walk's building and clicks it in the city.
  void LookAtAndClickTheBuilding(const std::string& what) {
    Add("the camera looks at the " + what, [this] {
      const CBuilding* b = Shop();
      SetBlockCameraCentre(Vec3{b->CentreX, 0, b->CentreZ}, 120, 80);
      CamSetMode(kCamBlock);
      return true;
    }, 150);
    Click("the " + what, [this](Point* p) {
      const CBuilding* b = Shop();
      if (!b) return false;
      return Aim(p, [b](const CEntity* e) { return e && g_HoveredBuilding == b; });
    }, kSettleFrames, nullptr, nullptr, [this](Point p) {
      return FindsAt(p, [this](const CEntity* e) { return e && g_HoveredBuilding == Shop(); });
    });
  }
  static std::function<bool(Point*)> On(const CWidget* w, const CPanel* panel) {
    return [w, panel](Point* p) {
      if (!w || !w->visible || w->inputDisabled || !panel->open) return false;
      *p = Centre(w, panel);
      return true;
    };
  }

  CSelectionInfoPanel& Info() { return HudPanels().selection; }
  CConstructionPanel& Build() { return HudPanels().construction; }
  CBlock& Target() { return g_Blocks[size_t(block_)]; }
  int32_t LocalNumber() const { return PlayerTable().Local() ? PlayerTable().Local()->index + 1 : -1; }
  CBuilding* Shop() {
    for (CBuilding* b = Target().FirstBuilding; b; b = b->Next)
      if (b->Id >= 0 && b->Owner == LocalNumber()) return b;
    return nullptr;
  }

  // How window pixels map to the interface: a move through the window's
  // input, then where the interface put the pointer.
  void LearnThePointersScale() {
    Add("the pointer's scale: move", [] {
      if (platform::InputMessageSink* sink = platform::GetInputMessageSink()) sink->OnPointerMoved(400, 300);
      return true;
    }, 3);
    Add("the pointer's scale: read", [] {
      if (g_InputState.uiCursorX <= 0 || g_InputState.uiCursorY <= 0) return false;
      Scale() = {float(g_InputState.uiCursorX) / 400.0f, float(g_InputState.uiCursorY) / 300.0f};
      return true;
    });
  }

  // The level under way, the pointer's scale known, the camera on the
  // chosen block and its page open from a click on it.
  void ComeToTheBlock() {
    Expect("the level's opening", [this] { return LevelOpened() && ChooseBlock(); }, 20000);
    LearnThePointersScale();
    Add("the prompts are answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    Add("the camera looks at the block", [this] {
      SetBlockCameraTarget(BlockBaseEntities().GetEntity(block_), 120, 80);
      CamSetMode(kCamBlock);
      return true;
    }, 150);

    // The statistics panel, open from the level's start, folded to its tab.
    Click("fold the statistics", On(HudPanels().stats.openClose, &HudPanels().stats), 0, HudPanels().stats.openClose,
          [] { return !HudPanels().stats.open || !HudPanels().stats.Expanded(); });

    ClickTheBlock("the block", true, Info().ModeButton(1));
  }

  // The block, clicked in the city once the camera has come to it: a point
  // where the picking finds the block's ground, clear of its buildings and
  // of the people and vehicles passing by, as a player aims; then its page
  // with `shown` on it. Paced, a try waits for a frame drawn after the last
  // (the picking sees the city as the last frame drew it).
  void ClickTheBlock(const std::string& name, bool paced, const CWidget* shown) {
    Click(name, [this, paced](Point* p) {
      if (paced && FramesDrawn() == lastTryFrame_) return false;
      lastTryFrame_ = FramesDrawn();
      return Aim(p, [this](const CEntity* e) { return OnTheGround(e); }, kGroundMargin);
    }, kSettleFrames, nullptr, nullptr, [this](Point p) {
      return FindsAt(p, [this](const CEntity* e) { return OnTheGround(e); });
    });
    Expect(name + ": its block page", [this, shown] {
      return CurrentInfoSelection().block == block_ && Info().page == kInfoBlockPage && Info().open &&
             !Info().layoutPending && shown->visible;
    }, 600);
  }
  static constexpr int32_t kGroundMargin = 2;
  // Headless, frames are drawn a few times a second, rarer when a frame
  // takes long (the machine busy): a step waits on frames, not on time.
  // The frames drawn so far.
  static uint32_t FramesDrawn() { return Ui().frameCounter; }
  // Two frames drawn with the camera where it is now.
  static constexpr int32_t kSettleFrames = 2;
  // A step that has not come about in this many frames (and its interface
  // ticks) is not going to.
  static constexpr uint32_t kFramesBeforeGivingUp = 20;
  bool OnTheGround(const CEntity* e) const {
    return e && e->objectKind == kPickBlock && e->index == block_ && g_HoveredBuilding == nullptr;
  }

  void Plan() {
    ComeToTheBlock();
    Shot();
    ClickOn("the lease view", Info().ModeButton(1), &Info());
    Expect("the lease view", [this] { return Info().blockPage.view == kBlockViewLease; });
    Shot();
    ClickOn("lease", Info().blockPage.leaseButton, &Info());
    Expect("the block is leased", [this] { return Target().Owner == LocalNumber(); }, 4000);
    // From the plan view, the overview's line of the leased block brings the
    // player back to it in the city, on its page.
    Add("the plan view, nothing selected", [] {
      SelectedObject() = nullptr;
      g_SelectedBuilding = nullptr;
      if (GetScreenMode() != kScreenPlan) TogglePlanView();
      return GetScreenMode() == kScreenPlan;
    }, 10);
    ClickOn("the owners", HudPanels().overview.modes[kCityBlocksOwned], &HudPanels().overview);
    Click("the leased block's line", [this](Point* p) {
      const CCityOverviewPanel& o = HudPanels().overview;
      const CRichTextRect3& l = *o.ownedList;
      if (!o.open || !l.visible) return false;
      for (int32_t i = 0; i < l.left.LineCount() && i < int32_t(l.lineLink.size()); ++i)
        if (l.GetLineValue(i) == block_ && l.lineLink[size_t(i)]->visible) {
          *p = Centre(l.lineLink[size_t(i)], &o);
          return true;
        }
      return false;
    });
    Expect("back in the city on its block page", [this] {
      return GetScreenMode() == kScreenCity && SelectedObject() == BlockBaseEntities().GetEntity(block_) &&
             Info().open && Info().page == kInfoBlockPage && CurrentInfoSelection().block == block_;
    }, 600);
    AskForRightsAndBuild();
    // Tab to the plan view and back while building: the block's page stands
    // where the construction panel stood.
    PressKey("Tab", platform::key::kTab);
    Expect("the plan view", [] { return GetScreenMode() == kScreenPlan; });
    PressKey("Tab again", platform::key::kTab);
    Expect("the block's page after the plan view", [this] {
      return GetScreenMode() == kScreenCity && !Build().open && Info().open && Info().page == kInfoBlockPage &&
             CurrentInfoSelection().block == block_;
    });
    // Closed, it comes back when the selected block is clicked again.
    Add("the block's page closed", [this] {
      Info().Close();
      return !Info().open;
    });
    ClickTheBlock("the block again", false, Info().ModeButton(2));
    Click("the rights view to build", On(Info().ModeButton(2), &Info()), 0, Info().ModeButton(2),
          [this] { return Build().open; });
    Expect("the construction panel again", [this] { return Build().open && Build().step == kStepType; });

    // The construction panel's steps.
    ClickTheTypeRow("business", 0);
    Expect("the use step", [this] { return Build().step == kStepUse; });
    Shot();
    ChooseTheFirstUse("a shop");
    Expect("the plot step", [this] { return Build().step == kStepPlot; });
    DragThePlot();
    Shot();
    ClickOn("build", Build().buildButton, &Build());
    Expect("the building goes up", [this] { return !Build().open && Shop() != nullptr; }, 4000);
    Expect("the shop opens", [this] {
      const CBuilding* b = Shop();
      return b && GetBusinessInUse(b->GetBusiness()) != nullptr;
    }, 200000);

    // The shop, clicked in the city: its business page, then its own panel.
    LookAtAndClickTheBuilding("shop");
    Expect("its business page", [this] { return Info().page == kInfoBusinessPage && Info().open; }, 600);
    Shot();
    ClickOn("the business panel", Info().ModeButton(1), &Info());
    Expect("the business panel opens", [] { return HudPanels().business.open; }, 600);
    Add("the first price", [this] {
      const CBusiness* x = GetBusinessInUse(Shop()->GetBusiness());
      price_ = x ? x->Price[0] : 0;
      return x != nullptr;
    });
    Shot();
    // At fast speed the interface reads its input several times a step:
    // one click still moves the price by one step.
    CNavButtonPanel& nav = HudPanels().viewButtons;
    ClickOn("fast speed", nav.buttons[1], &nav);
    Expect("fast", [&nav] { return nav.buttons[1]->tooltipTextId == 1145; });
    ClickOn("a higher price", HudPanels().business.Arrow(CBusinessPanel::kPriceArrows + 1), &HudPanels().business);
    Shot();
    ClickOn("apply", HudPanels().business.apply, &HudPanels().business);
    Expect("the price is raised", [this] {
      const CBusiness* x = GetBusinessInUse(Shop()->GetBusiness());
      return x && x->Price[0] > price_ + 0.05f;
    }, 4000);
    Add("by one step", [this] {
      const CBusiness* x = GetBusinessInUse(Shop()->GetBusiness());
      if (x && x->Price[0] < price_ + kLowestPrice * 1.5f) return true;
      Finish("one click raised the price from " + std::to_string(price_) + " to " +
             std::to_string(x ? x->Price[0] : 0));
      return false;
    });
    if (ShotsWanted()) {
      Add("a person", [] {
        for (int32_t i = 0; i < kMaxPeople; ++i) {
          if (!g_People[size_t(i)].InUse || !g_People[size_t(i)].IsHoused()) continue;
          CurrentInfoSelection() = InfoSelection{};
          CurrentInfoSelection().person = i;
          HudPanels().business.Close();
          HudPanels().selection.Open();
          HudPanels().selection.ShowPage(kInfoPersonPage);
          return true;
        }
        return false;
      }, 40);
      Shot();
    }
  }

  // A plot dragged on the block's lots from corner to corner, then the
  // design step: `corners` finds the two corner cells (false while it finds
  // none yet).
  void DragPlot(std::function<bool(Point& from, Point& to)> corners) {
    auto cells = std::make_shared<std::pair<Point, Point>>();
    Add("the plot: press", [cells, corners] {
      if (!corners(cells->first, cells->second)) return false;
      Pointer(cells->first);
      Buttons(platform::kMouseLeft);
      return true;
    }, 15, 400, kSettleFrames);
    Add("the plot: drag", [cells] {
      Pointer(cells->second);
      return true;
    }, 15);
    Add("the plot: release", [] {
      Buttons(0);
      return true;
    }, 15);
    Expect("the design step with its preview", [this] { return Build().step == kStepDesign && Build().preview; });
  }

  // The plot dragged on the block's lots from the corner lot, then the
  // design step.
  void DragThePlot() {
    DragPlot([this](Point& from, Point& to) {
      int32_t lotA = 0, lotB = 0;
      if (!ChoosePlot(&lotA, &lotB)) return false;
      ComputeLotGrid();
      const LotDrag& d = LotDragState();
      // The grid is in the window's pixels; the pointer goes in layout units.
      from = {d.cellX[lotA] * Scale().x, d.cellY[lotA] * Scale().y};
      to = {d.cellX[lotB] * Scale().x, d.cellY[lotB] * Scale().y};
      return true;
    });
  }

  // The first use of the list that may be chosen.
  void ChooseTheFirstUse(const std::string& name, std::function<bool()> needless = nullptr) {
    Click(name, [this](Point* p) {
      const CRichTextRect3* list = Build().useList;
      if (!list->visible) return false;
      for (int32_t line = 0; line < list->LongerColumn(); ++line) {
        const int32_t use = list->GetLineValue(line);
        if (use < 0 || list->lineTag[size_t(line)] != 1) continue;
        const UIRect r = MovedRect(list->Rect(), Build().LayoutEntity());
        const float row = float(line - std::max(0, list->left.firstLine)) + 0.5f;
        *p = {(r.x1 + r.x2) / 2, r.y1 + 3 + row * float(list->left.lineHeight)};
        return true;
      }
      return false;
    }, 0, nullptr, std::move(needless));
  }

  // A home on a leased block: its rent panel from its business page, the
  // rent raised by its arrow, the block's ground-rent list and its home's
  // row, which picks the home.
  void PlanHome() {
    ComeToTheBlock();
    ClickOn("the lease view", Info().ModeButton(1), &Info());
    ClickOn("lease", Info().blockPage.leaseButton, &Info());
    Expect("the block is leased", [this] { return Target().Owner == LocalNumber(); }, 4000);
    AskForRightsAndBuild();
    ClickTheTypeRow("residential", 1);
    // With one kind of home to build the panel goes on to the plot.
    Expect("a home chosen", [this] { return Build().step >= kStepUse && Build().buildType == 1; });
    ChooseTheFirstUse("a kind of home", [this] { return Build().step == kStepPlot; });
    Expect("the plot step", [this] { return Build().step == kStepPlot; });
    DragThePlot();
    ClickOn("build", Build().buildButton, &Build());
    Expect("the building goes up", [this] { return !Build().open && Shop() != nullptr; }, 4000);
    Expect("the home opens", [this] {
      const CBuilding* b = Shop();
      const CBusiness* x = b ? GetBusinessInUse(b->GetBusiness()) : nullptr;
      return x && x->IsResidence();
    }, 200000);
    LookAtAndClickTheBuilding("home");
    Expect("its business page", [this] { return Info().page == kInfoBusinessPage && Info().open; }, 600);
    Shot();
    CRentPanel& rent = HudPanels().rent;
    ClickOn("the rent panel", Info().ModeButton(1), &Info());
    Expect("the rent panel opens", [&rent] { return rent.open && !rent.animating; }, 600);
    Add("the first rent", [this] {
      const CBusiness* x = GetBusinessInUse(Shop()->GetBusiness());
      price_ = x ? x->RentPerPlace : 0;
      return x != nullptr;
    });
    Shot();
    ClickOn("a higher rent", rent.buttons[CRentPanel::kRaise], &rent);
    ClickOn("apply", rent.buttons[CRentPanel::kApply], &rent);
    Expect("the rent is raised", [this] {
      const CBusiness* x = GetBusinessInUse(Shop()->GetBusiness());
      return x && x->RentPerPlace > price_ + 0.05f;
    }, 4000);
    Shot();
    ClickOn("OK", rent.buttons[CRentPanel::kOk], &rent);
    Expect("the page is back", [this, &rent] { return !rent.open && Info().open; }, 600);
    ClickTheBlock("the block's ground", false, Info().TabButton(1));
    ClickOn("the ground-rent tab", Info().TabButton(1), &Info());
    Expect("the ground rent", [this] { return Info().blockPage.listMode == kBlockGroundRent; });
    Add("the pointer off the tabs", [] {
      Pointer({300, 300});
      return true;
    });
    Shot();
    Click("the home's row", [this](Point* p) {
      const CRichTextRect3& l = *Info().blockPage.rentList;
      const CBuilding* b = Shop();
      if (!l.visible || !b) return false;
      for (int32_t i = 0; i < l.left.LineCount() && i < int32_t(l.lineLink.size()); ++i)
        if (l.GetLineValue(i) == b->Id && l.lineLink[size_t(i)]->visible) {
          *p = Centre(l.lineLink[size_t(i)], &Info());
          return true;
        }
      return false;
    });
    Expect("the home is picked", [this] { return g_SelectedBuilding == Shop(); }, 600);
  }

  // Two computer rivals and a mayor's race: a rival's chance card is
  // announced; their leases go to auction, so an auction's countdown comes
  // up with their news running along the ticker below it, then the auction
  // room; then the vote at six in the evening of the third day, and a
  // rival's win ends the game.
  void PlanRivals() {
    Expect("the level's opening", [] { return LevelOpened(); }, 20000);
    Add("the prompts are answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    Add("a mayor's race", [] { return ExecuteConsoleCommand("OBJECTIVE 1 9") == 0; });
    // A rival is dealt the birthday card, which it plays at once: its
    // announcement tells what it cost the player.
    Add("a card for a rival", [] { return ExecuteConsoleCommand("DEALCARD 16 1") == 0; }, 10);
    Expect("the rival's card announced", [] {
      const CPlayer* rival = PlayerTable().Get(1);
      return rival && rival->Chance().CardState() == kCardNone && HudPanels().prompt.open &&
             !HudPanels().prompt.animating;
    }, 40000);
    Shot();
    Add("the announcement answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    Expect("a countdown over the rivals' news", [] {
      const CPanel& c = HudPanels().auctionCountdown;
      return c.open && !c.animating && HudPanels().ticker.count >= 1 && HudPanels().ticker.linesShown > 0 &&
             GetScreenMode() == kScreenCity;
    }, 400000);
    Shot();
    // The countdown runs out: the auction room, its tags and the leader.
    Expect("the auction room", [] { return GetScreenMode() == kScreenAuction; }, 400000);
    Add("the room's first bids", [] { return true; }, 100, 400, 3000);
    Shot();
    // The race votes from its third day: the walk goes there at once.
    Add("the third day", [] {
      GameClock().dayCounter = std::max(GameClock().dayCounter, 2);
      return true;
    });
    Expect("the vote in the city", [] {
      const CPanel& v = HudPanels().voting;
      return v.open && !v.animating && GetScreenMode() == kScreenCity;
    }, 600000);
    Shot();
    // A rival wins: the end sequence plays through to the menus (the
    // statistics page is the front end's, which this walk goes without).
    Add("the game ends", [] { return ExecuteConsoleCommand("ENDSEQUENCE 1") == 0; }, 10);
    Expect("the menus", [] { return GetScreenMode() == kScreenMenu; }, 400000);
    Add("the menus drawn", [] { return true; }, 20, 400, 2000);
    Shot();
  }

  // The block of the city whose key is given, -1 when none.
  static int32_t BlockWithKey(const std::string& key) {
    for (int32_t i = 0; i < kBlockCount; ++i)
      if (g_Blocks[size_t(i)].InUse && g_BlockDefs[size_t(g_Blocks[size_t(i)].DefIndex)].Key == key) return i;
    return -1;
  }
  void ShotOfBlockPage(const std::string& key) {
    Add("the block page of " + key, [key] {
      const int32_t block = BlockWithKey(key);
      if (block < 0) return false;
      ShowBlockPage(block);
      return true;
    }, 20);
    Expect(key + "'s page", [this] { return Info().open && Info().page == kInfoBlockPage && !Info().layoutPending; });
    ClickOn(key + "'s summary", Info().ModeButton(0), &Info());
    Expect(key + "'s summary view", [this] { return Info().blockPage.view == kBlockViewLists; });
    Shot();
  }

  // A screenshot tour of what a new player meets, for looking at: the
  // level's opening message and its button, the selection panel open and
  // folded, a block's lease view with its request waiting under the pause
  // strip, another block's page and the railroad's and a utility's
  // summaries meanwhile, the rights view, a city shop's business page and
  // the ground west of the museum, where people cross the grass.
  void PlanTour() {
    Expect("the level's opening", [this] { return LevelOpened() && ChooseBlock(); }, 20000);
    LearnThePointersScale();
    Shot();
    // The opening message's button, clicked once, closes it.
    CPromptPanel& prompt = HudPanels().prompt;
    Add("over the opening message's button", [&prompt] {
      if (!On(prompt.buttons[0], &prompt)(&aim_)) return false;
      Pointer(aim_);
      return GamePanels().hovered == prompt.buttons[0];
    }, 4);
    Add("press it", [] {
      Buttons(platform::kMouseLeft);
      return true;
    }, 4);
    Add("release it", [] {
      Buttons(0);
      return true;
    }, 4);
    Expect("the opening message closed by one click", [&prompt] { return !prompt.open; }, 100);
    Add("the pointer into the city", [] {
      Pointer({300, 300});
      return true;
    }, 20);
    Shot();
    CSelectionInfoPanel& info = Info();
    ClickOn("fold the selection panel", info.openClose, &info);
    Expect("folded", [&info] { return !info.isOpen; });
    Shot();
    ClickOn("open the selection panel", info.openClose, &info);
    Expect("open", [&info] { return info.isOpen; });
    Add("the camera looks at the block", [this] {
      SetBlockCameraTarget(BlockBaseEntities().GetEntity(block_), 120, 80);
      CamSetMode(kCamBlock);
      return true;
    }, 150);
    ClickTheBlock("the block", false, Info().ModeButton(1));
    Shot();
    ClickOn("the lease view", Info().ModeButton(1), &Info());
    Expect("the lease view", [this] { return Info().blockPage.view == kBlockViewLease; });
    Shot();
    // Paused, the lease's request waits for its tick.
    PressKey("P", platform::key::kP);
    Expect("paused", [] { return PauseMessageTextId() != 0; });
    ClickOn("lease", Info().blockPage.leaseButton, &Info());
    Expect("the request waits", [this] { return LocalBlockMarks(block_).Request != 0; });
    Shot();
    Add("another block's page", [this] {
      for (int32_t i = 0; i < kBlockCount; ++i)
        if (i != block_ && g_Blocks[size_t(i)].InUse && g_Blocks[size_t(i)].Ownable &&
            BlockBaseEntities().GetEntity(i)) {
          ShowBlockPage(i);
          return true;
        }
      return false;
    }, 20);
    Shot();
    ShotOfBlockPage("Q_V_RAILROAD");
    // Scrolled to its end, the railroad's list leaves the utility's page
    // that follows at its top.
    Add("the railroad's list scrolled to its end", [this] {
      for (int32_t i = 0; i < 40; ++i) Info().blockPage.specialList->OnEvent(kMsgWheelBack, 0, 0);
      return Info().blockPage.specialScroll->value > 0;
    }, 10);
    Shot();
    ShotOfBlockPage("GASWORKS");
    // Folded over a block's page, the view buttons go down with the bar.
    ClickOn("fold the panel over the utility's page", Info().openClose, &Info());
    Expect("folded down", [this] { return !Info().isOpen && !Info().layoutPending; });
    Shot();
    ClickOn("open it again", Info().openClose, &Info());
    Expect("open again", [this] { return Info().isOpen && !Info().layoutPending; });
    Shot();
    PressKey("P again", platform::key::kP);
    Expect("running again", [] { return PauseMessageTextId() == 0; });
    Expect("the block is leased", [this] { return Target().Owner == LocalNumber(); }, 4000);
    Add("the leased block's page", [this] {
      ShowBlockPage(block_);
      return true;
    }, 20);
    ClickOn("the rights view", Info().ModeButton(2), &Info());
    Expect("the rights view", [this] { return Info().blockPage.view == kBlockViewRights; });
    Shot();
    Add("a city shop's business page", [] {
      for (int32_t i = 0; i < kMaxBusinesses; ++i)
        if (const CBusiness* x = GetBusinessInUse(i); x && x->IsShop() && x->GetBuilding()) {
          SelectBusinessBuilding(*x);
          return true;
        }
      return false;
    }, 40);
    Expect("the business page", [this] { return Info().open && Info().page == kInfoBusinessPage; });
    Shot();
    // People cross from the Strandway block to the museum's west of it.
    Add("the ground between the Strandway and the museum", [this] {
      const int32_t museum = BlockWithKey("MUSEUM_AND_ART_GALLERY"), strand = BlockWithKey("STRANDWAY");
      if (museum < 0 || strand < 0) return false;
      Info().Close();
      const CBlock &a = g_Blocks[size_t(museum)], &b = g_Blocks[size_t(strand)];
      SetBlockCameraCentre(Vec3{(a.CentreX + b.CentreX) / 2, 0, (a.CentreZ + b.CentreZ) / 2}, 90, 110);
      CamSetMode(kCamBlock);
      return true;
    }, 150);
    Shot();
  }

  // Which panel of the in-game set holds the hovered widget (for a failure's message).
  static std::string HoveredSlot() {
    const CWidget* h = GamePanels().hovered;
    for (int32_t i = 0; i < kHudPanelCount; ++i) {
      const CPanel* p = GamePanels().Panel(i);
      if (h && p && (h == p || h->ownerPanel == p)) return std::to_string(i);
    }
    return h ? "?" : "none";
  }

  // The level runs and has opened: its message and its look over the city
  // come a logic tick after the start, and on a loaded machine the walk's
  // first steps may run before that tick; a camera turned then would be
  // taken over by the look over the city, and a prompt answered then would
  // find none yet.
  static bool LevelOpened() {
    return RunState().gameRunning && Session().gameState == kGameStateRunning && HudPanels().prompt.open;
  }

  // A prompt (the level's, a lease's answer) is answered with Return, as a
  // player would; true while one is up.
  bool AnswerPrompt() {
    // A box without a button (a lesson's step) takes no key.
    const bool open = HudPanels().prompt.open && HudPanels().prompt.buttons[0]->visible;
    if (platform::HeadlessInputSource* keys = Keys()) {
      if (returnDown_) keys->ReleaseKey(platform::key::kReturn);
      else if (open) keys->PressKey(platform::key::kReturn);
      returnDown_ = !returnDown_ && open;
    }
    return open || returnDown_;
  }

  // What the picking finds at a point of the interface: the object, with
  // g_HoveredBuilding set as a click there would set it.
  static CEntity* PickAt(Point p) {
    PickMouseFromInterface(int32_t(p.x), int32_t(p.y));
    CEntity* e = PickHoveredObject();
    g_HoveredBuilding = nullptr;
    if (e) PickBuildingInBlock(e);
    return e;
  }
  static bool FindsAt(Point p, const std::function<bool(const CEntity*)>& wanted) {
    const bool found = wanted(PickAt(p));
    g_HoveredBuilding = nullptr;
    return found;
  }

  // The point of the city view nearest its middle where the picking finds
  // what `wanted` accepts (the hovered object and building as a click there
  // would find them), and finds it too `margin` grid steps (6 pixels each)
  // to every side: something small walking by takes no click aimed there.
  bool Aim(Point* p, const std::function<bool(const CEntity*)>& wanted, int32_t margin = 0) {
    constexpr int32_t kStep = 6, kColumns = 106, kRows = 75;  // x from 4, y from 24
    std::vector<char> hit(size_t(kColumns * kRows), 0);
    int32_t blocks = 0, buildings = 0;
    for (int32_t row = 0; row < kRows; ++row)
      for (int32_t col = 0; col < kColumns; ++col) {
        const int32_t x = 4 + col * kStep, y = 24 + row * kStep;
        // Not where the panels are: the navigator, the time panel, the selection panel.
        if ((x < 170 && y < 160) || (x > 440 && y < 90) || (x > 412 && y > 150)) continue;
        const CEntity* e = PickAt({float(x), float(y)});
        blocks += e && e->index == block_ ? 1 : 0;
        buildings += g_HoveredBuilding ? 1 : 0;
        hit[size_t(row * kColumns + col)] = wanted(e) ? 1 : 0;
      }
    g_HoveredBuilding = nullptr;
    auto at = [&](int32_t row, int32_t col) {
      return row >= 0 && row < kRows && col >= 0 && col < kColumns && hit[size_t(row * kColumns + col)];
    };
    float best = 1e9f;
    for (int32_t row = 0; row < kRows; ++row)
      for (int32_t col = 0; col < kColumns; ++col) {
        if (!at(row, col) || !at(row - margin, col) || !at(row + margin, col) || !at(row, col - margin) ||
            !at(row, col + margin))
          continue;
        const float x = float(4 + col * kStep), y = float(24 + row * kStep);
        const float d = std::fabs(x - 220.0f) + std::fabs(y - 250.0f);
        if (d < best) best = d, *p = {x, y};
      }
    lastAim_ = (best < 1e9f ? "found" : "nothing found") + std::string(" blocks ") + std::to_string(blocks) +
               " buildings " + std::to_string(buildings);
    return best < 1e9f;
  }

  // The ordinary block the player may lease with the most free lots.
  bool ChooseBlock() {
    int32_t best = -1;
    for (int32_t i = 0; i < kBlockCount; ++i) {
      const CBlock& b = g_Blocks[size_t(i)];
      const std::string key = g_BlockDefs[size_t(b.DefIndex)].Key;
      if (!b.InUse || !b.Ownable || b.Owner != 0 || LocalBlockMarks(i).Request ||
          g_BlockDefs[size_t(b.DefIndex)].District == 0 || key.find("RAILROAD") != std::string::npos ||
          key == "TELECOMS" || key == "GASWORKS" || key == "VOLTARA_COMPANY" || key == "BRIGHTWELL_WORKS" ||
          !BlockBaseEntities().GetEntity(i))
        continue;
      int32_t free = 0;
      for (int32_t x = 0; x < 7; ++x)
        for (int32_t z = 0; z < 7; ++z) free += IsLotRegionFree(b.Lots, x, z, x, z) ? 1 : 0;
      if (free > best) best = free, block_ = i;
    }
    return block_ >= 0 && best >= 4;
  }

  // The middle of a free lot (column x, row z) of the block, in the world.
  Vec3 FreeLotPoint() {
    const CBlock& b = Target();
    for (int32_t ring = 0; ring < 4; ++ring)
      for (int32_t x = 3 - ring; x <= 3 + ring; ++x)
        for (int32_t z = 3 - ring; z <= 3 + ring; ++z)
          if (IsLotRegionFree(b.Lots, x, z, x, z))
            return {b.CentreX - 35.0f + float(2 * x + 1) * 5.0f, 0, b.CentreZ - 35.0f + float(2 * z + 1) * 5.0f};
    return {b.CentreX, 0, b.CentreZ};
  }

  // What the interface shows beside the city: a control's tooltip after the
  // pointer rests on it, the person page that G opens, the pause line.
  void PlanSeams() {
    Expect("the level's opening", [] { return LevelOpened(); }, 20000);
    LearnThePointersScale();
    Add("the prompts are answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    // The pointer rests on the navigator's speed button while the hover task
    // runs many times: its tooltip comes up and stays.
    CNavButtonPanel& nav = HudPanels().viewButtons;
    CWidget* speed = nav.buttons[1];  // plan view, speed, results
    Add("over the speed button", [speed, &nav] {
      if (!On(speed, &nav)(&aim_)) return false;
      Pointer(aim_);
      return GamePanels().hovered == speed;
    }, 60);
    Expect("its tooltip", [speed] {
      const CHoverInfo& h = HoverInfo();
      return h.tooltipWidget == speed && h.shown && h.hoverFrames > kHoverShowAfterFrames &&
             h.text.LineText(0) == "Fast forward";
    });
    Shot();
    // G follows a person on the street and opens the person page.
    Add("the pointer into the city", [] {
      Pointer({300, 300});
      return true;
    });
    PressKey("G", platform::key::kG);
    Expect("the person page", [this] {
      const CEntity* e = SelectedObject();
      return e && (e->objectKind == kPickPerson || e->objectKind == kPickPerson2) && Info().open &&
             Info().page == kInfoPersonPage && CurrentInfoSelection().person == e->index;
    }, 200);
    Shot();
    // P: the pause line names the paused game.
    PressKey("P", platform::key::kP);
    Expect("paused", [] { return PauseMessageTextId() != 0; });
    Shot();
    PressKey("P", platform::key::kP);
    Expect("running again", [] { return PauseMessageTextId() == 0; });
  }

  // The in-game menu and a prompt, each case one click or one key at
  // normal and at fast speed: the menu opens and closes once for each, and
  // what a panel takes reaches neither the city behind it nor the menus.
  enum class Start { kCity, kMenu, kQuitQuestion, kPrompt };
  enum class Act { kEscape, kOptions, kResume, kNo, kContinue };
  struct MenuCase {
    const char* name;
    Start start;
    Act act;
    bool menu, question, prompt, paused;  // after it
    // The button acts on the press, as an icon button does by default: its
    // page closes while the press is still going on over the city behind.
    bool onPress;
  };
  static constexpr MenuCase kMenuCases[] = {
      {"Escape opens the menu", Start::kCity, Act::kEscape, true, false, false, true, false},
      {"Resume closes it", Start::kMenu, Act::kResume, false, false, false, false, false},
      {"Options opens the menu", Start::kCity, Act::kOptions, true, false, false, true, false},
      {"Escape closes it", Start::kMenu, Act::kEscape, false, false, false, false, false},
      {"No keeps the menu", Start::kQuitQuestion, Act::kNo, true, false, false, true, false},
      {"Escape answers the question No", Start::kQuitQuestion, Act::kEscape, true, false, false, true, false},
      {"Continue over the city", Start::kPrompt, Act::kContinue, false, false, false, false, false},
      {"Resume on its press", Start::kMenu, Act::kResume, false, false, false, false, true},
      {"Continue on its press", Start::kPrompt, Act::kContinue, false, false, false, false, true},
  };
  static CPanel* InGameMenu() { return FrontEndScreens().Page(kPageInGameMenu); }
  // The button a case clicks and its panel (null for a key).
  static std::pair<CWidget*, CPanel*> ClickedButton(Act act) {
    switch (act) {
      case Act::kOptions: return {HudPanels().time.options, &HudPanels().time};
      case Act::kResume: return {PageButton(kPageInGameMenu, 0), InGameMenu()};
      case Act::kNo: return {PageButton(kPagePrompt, 1), FrontEndScreens().Page(kPagePrompt)};
      case Act::kContinue: return {HudPanels().prompt.buttons[0], &HudPanels().prompt};
      case Act::kEscape: break;
    }
    return {nullptr, nullptr};
  }
  static bool QuestionUp() { return FrontEndScreens().IsOpen(kPagePrompt); }
  // A button of a front-end page by its widget id.
  static CWidget* PageButton(int32_t page, int32_t id) {
    for (CWidget* w = FrontEndScreens().Page(page)->firstChild; w; w = w->nextSibling)
      if (w->id == id && dynamic_cast<CIconButton*>(w)) return w;
    return nullptr;
  }
  // Puts the game where a case starts, through the program's own calls.
  bool Arrange(Start start) {
    CFrontEndScreens& fe = FrontEndScreens();
    if (start != Start::kQuitQuestion && QuestionUp()) fe.Page(kPagePrompt)->OnEvent(kNotifyClicked, 1, 0);
    const bool menu = start == Start::kMenu || start == Start::kQuitQuestion;
    if (InGameMenu()->open != menu) EnterFrontEnd();
    if (start == Start::kQuitQuestion && !QuestionUp()) InGameMenu()->OnEvent(kNotifyClicked, 3, 0);
    if (start == Start::kPrompt && !HudPanels().prompt.open) {
      HudPanels().time.ShowGoalPrompt();
      // It waits for the click: on a busy machine the frames that come
      // between the aim and the press can hold the twenty seconds after
      // which the prompt would close by itself.
      HudPanels().prompt.SetTimeout(0);
    }
    return InGameMenu()->open == menu && QuestionUp() == (start == Start::kQuitQuestion) &&
           HudPanels().prompt.open == (start == Start::kPrompt);
  }
  // A click on a widget once its panel stands still: aimed, pressed once
  // the pointer is over the widget, released.
  void ClickWidget(const std::string& name, std::function<CWidget*()> widget, std::function<CPanel*()> panel) {
    Add(name + ": aim", [=] {
      CWidget* w = widget();
      if (panel()->animating || !On(w, panel())(&aim_)) return false;
      Pointer(aim_);
      return true;
    }, 4);
    Add(name + ": press", [=] {
      if (!panel()->manager || panel()->manager->hovered != widget()) return false;
      Buttons(platform::kMouseLeft);
      return true;
    }, 4);
    Add(name + ": release", [] {
      Buttons(0);
      return true;
    }, 4);
  }
  void PlanMenuCase(const MenuCase& c, bool fast) {
    const std::string name = std::string(c.name) + (fast ? " at fast speed" : " at normal speed");
    auto selected = std::make_shared<std::pair<CEntity*, int32_t>>();
    auto releaseMode = std::make_shared<int32_t>(kIconFireOnRelease);
    Add(name + ": arranged", [this, c, fast, selected, releaseMode] {
      if (!Arrange(c.start)) return false;
      CPromptPanel& prompt = HudPanels().prompt;
      if (prompt.open && prompt.animating) return false;
      // The case needs something of the city under the button; while the
      // picking finds nothing there yet (a frame not drawn, a passer-by
      // gone), the step waits and its time limit names it.
      const auto [button, panel] = ClickedButton(c.act);
      const bool overTheCity = c.start == Start::kPrompt || c.onPress;
      if (overTheCity && !FindsAt(Centre(button, panel), [](const CEntity* e) { return e != nullptr; }))
        return false;
      if (c.onPress) *releaseMode = static_cast<CIconButton*>(button)->SetMode(kIconFireOnPress);
      // A prompt drops the game to normal speed as it opens: the speed is
      // set after it.
      SetLogicSpeed(fast);
      *selected = {SelectedObject(), CurrentInfoSelection().block};
      return true;
    }, 10);
    if (c.act == Act::kEscape)
      PressKey(name, platform::key::kEscape);
    else
      ClickWidget(name, [act = c.act] { return ClickedButton(act).first; },
                  [act = c.act] { return ClickedButton(act).second; });
    // Some frames for a second action to show, then the state.
    Add(name + ": frames pass", [] { return true; }, 25);
    Add(name + ": after it", [this, c, fast, name, selected, releaseMode] {
      if (c.onPress) static_cast<CIconButton*>(ClickedButton(c.act).first)->SetMode(*releaseMode);
      const bool paused = GamePauseState().Paused();
      const bool menu = InGameMenu()->open, question = QuestionUp(), prompt = HudPanels().prompt.open;
      const bool sameSelection = SelectedObject() == selected->first && CurrentInfoSelection().block == selected->second;
      const bool speedKept = Session().ticksPerCall == (fast ? 4 : 1);
      if (menu == c.menu && question == c.question && prompt == c.prompt && paused == c.paused && sameSelection &&
          speedKept)
        return true;
      Finish(name + ": menu " + std::to_string(menu) + " question " + std::to_string(question) + " prompt " +
             std::to_string(prompt) + " paused " + std::to_string(paused) + " selection kept " +
             std::to_string(sameSelection) + " speed kept " + std::to_string(speedKept));
      return false;
    });
  }
  void PlanMenuCases() {
    // A quick game from the main menu, as a player starts one.
    Expect("the main menu", [] { return GetScreenMode() == kScreenMenu && FrontEndScreens().IsOpen(kPageMainMenu); },
           20000);
    const auto page = [](int32_t p) { return [p] { return FrontEndScreens().Page(p); }; };
    ClickWidget("single player", [] { return PageButton(kPageMainMenu, 2); }, page(kPageMainMenu));
    ClickWidget("a quick game", [] { return PageButton(kPageTitle, 2); }, page(kPageTitle));
    ClickWidget("start", [] { return PageButton(kPageTokens, 3); }, page(kPageTokens));
    Expect("the level's opening", [this] { return LevelOpened() && GetScreenMode() == kScreenCity && ChooseBlock(); },
           20000);
    LearnThePointersScale();
    Add("the prompts are answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    Add("the camera looks at the block", [this] {
      SetBlockCameraTarget(BlockBaseEntities().GetEntity(block_), 120, 80);
      CamSetMode(kCamBlock);
      return true;
    }, 150);
    for (bool fast : {false, true})
      for (const MenuCase& c : kMenuCases) PlanMenuCase(c, fast);
  }


  // ---- A lesson, played as its words ask ----
  // From the main menu, by the mouse: the lesson's line in the list, its
  // steps' Continue, what each step asks for where the step says (the
  // navigator's map, the block page's views and buttons, the construction
  // panel and a plot dragged over the block's lots, the business panel's
  // arrows, the bid buttons, the card, the statistics panel), never Escape;
  // the boxes of the game's own answers by Return. Whatever a step asks the
  // player to touch lies clear of the lesson's box and of its tutor.

  static CPromptPanel& LessonBox() {
    return GetScreenMode() == kScreenAuction ? HudPanels().auctionPrompt : HudPanels().prompt;
  }
  static bool Inside(Point p, const UIRect& r) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }
  // What of the lesson covers a point: its box or its tutor ("" for nothing).
  static std::string LessonCover(Point p) {
    const CPromptPanel& box = LessonBox();
    if (box.open && Inside(p, MovedRect(box.backingRect, box.LayoutEntity()))) return "the lesson's box";
    const TutorFigureState& t = TutorFigure();
    if (t.tutorVisible && !t.aside &&
        Inside(p, {t.body.position.x - kTutorHalfWidth, t.body.position.y - kTutorHeight, t.body.position.x + kTutorHalfWidth,
                   480}))
      return "the tutor";
    return "";
  }
  static std::string At(Point p) { return " at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
  // A click on what a step asks for; it fails when the lesson covers it.
  void Touch(const std::string& name, std::function<bool(Point*)> where, const CWidget* target = nullptr,
             std::function<bool()> needless = nullptr) {
    Click(name, [this, name, where](Point* p) {
      if (!where(p)) return false;
      const std::string cover = LessonCover(*p);
      if (!cover.empty()) Finish(name + ": under " + cover + At(*p));
      return cover.empty();
    }, 0, target, std::move(needless));
  }
  void TouchOn(const std::string& name, const CWidget* w, const CPanel* panel) { Touch(name, On(w, panel), w); }

  // The lesson's box of a step once it is the one shown: the game's own
  // boxes in front of it are answered first.
  static bool LessonBoxShows(int32_t id) {
    const CPromptPanel& box = LessonBox();
    const PromptRecord* head = box.Head();
    return box.open && !box.animating && NewestPrompt() == id && head && head->onDismiss;
  }
  void ExpectStep(const std::string& name, int32_t id, int32_t timeout = 4000) {
    Add(name + ": its message", [this, id] {
      if (LessonBoxShows(id)) return true;
      const PromptRecord* head = LessonBox().Head();
      if (head && !head->onDismiss) AnswerPrompt();
      return false;
    }, 2, timeout);
  }
  void Continue(const std::string& name, int32_t id, int32_t timeout = 4000) {
    ExpectStep(name, id, timeout);
    ClickWidget(name, [] { return LessonBox().buttons[0]; }, [] { return &LessonBox(); });
  }
  // The Continue of the steps that only say something, from step `first`.
  void ContinueSteps(int32_t first, int32_t count) {
    for (int32_t k = first; k < first + count; ++k) Continue("step " + std::to_string(k), kLessonStep + k);
  }

  // The lesson's line of the tutorials' list (the lessons are listed in
  // their order): clicked where it shows, the list stepped down by its key
  // (the pointer over it) until it does.
  void ChooseTheLesson() {
    const int32_t id = kFirstLesson + lesson - 1, item = lesson - 1;
    auto keyDown = std::make_shared<bool>(false);
    Click("the lesson's line", [item, keyDown](Point* p) {
      CPanel* page = FrontEndScreens().Page(kPageTutorials);
      CListBox* list = nullptr;
      for (CWidget* w = page->firstChild; w && !list; w = w->nextSibling) list = dynamic_cast<CListBox*>(w);
      if (!list || !page->open || page->animating || item >= list->count) return false;
      platform::HeadlessInputSource* keys = Keys();
      if (*keyDown && keys) keys->ReleaseKey(platform::key::kDown);
      const float height = float(std::max(list->text.lineHeight, 1));
      const UIRect r = MovedRect(list->Rect(), page->LayoutEntity());
      const int32_t row = list->FirstLineOf(item) - list->ShownFirstLine();
      *p = {(r.x1 + r.x2) / 2, r.y1 + (float(row) + 0.5f) * height};
      if (row >= 0 && r.y1 + (float(row) + 1) * height <= r.y2) return !std::exchange(*keyDown, false);
      Pointer({(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2});
      if (!*keyDown && keys) keys->PressKey(platform::key::kDown);
      *keyDown = !*keyDown;
      return false;
    });
    Expect("the lesson chosen", [id] {
      const ScenarioEntry* e = ScenarioManager().Current();
      return OnPage(kPageTutorials) && e && e->id == id;
    });
  }

  // A block picked on the navigator's map, as the lessons ask: the camera
  // goes there and the block's page opens.
  void PickOnTheNavigator(const std::string& name) {
    Touch(name + " on the navigator", [this](Point* p) {
      const CNavigatorPanel& nav = HudPanels().navigator;
      const CBlock* b = GetBlock(block_);
      if (!nav.open || nav.animating || !b) return false;
      const MapPoint m = MapPosition(MapCentre(nav.view.map, nav.LayoutEntity()), b->CentreX, b->CentreZ);
      *p = {m.x, m.y};
      return true;
    });
    Expect(name + ": its page", [this] {
      return CurrentInfoSelection().block == block_ && Info().open && Info().page == kInfoBlockPage &&
             !Info().layoutPending && Info().ModeButton(1)->visible;
    }, 600);
  }
  void LeaseTheBlock() {
    TouchOn("the lease view", Info().ModeButton(1), &Info());
    Expect("the lease view", [this] { return Info().blockPage.view == kBlockViewLease; });
    TouchOn("lease", Info().blockPage.leaseButton, &Info());
    Expect("the block is leased", [this] { return Target().Owner == LocalNumber(); }, 4000);
  }
  // The lessons' lease and rights steps (their boxes' numbers).
  void LeaseStep(int32_t k) {
    ExpectStep("the lease step", kLessonStep + k);
    PickOnTheNavigator("the block");
    LeaseTheBlock();
  }
  void RightsStep(int32_t k) {
    ExpectStep("the rights step", kLessonStep + k);
    TouchOn("the rights view", Info().ModeButton(2), &Info());
    TouchOn("ask for building rights", Info().blockPage.rightsButton, &Info());
    Expect("the rights are being prepared", [this] { return Target().BuildingRights != kRightsNone; }, 4000);
  }
  // The construction step: the building page again, the kind (the row of
  // the type list), its first use, a plot dragged over free lots in sight,
  // Build.
  void BuildStep(int32_t k, int32_t typeRow) {
    ExpectStep("the building step", kLessonStep + k);
    Touch("the rights view again", On(Info().ModeButton(2), &Info()), Info().ModeButton(2),
          [this] { return Build().open; });
    Expect("the construction panel", [this] { return Build().open && !Build().animating && Build().step == kStepType; });
    Touch("the kind of building", [this, typeRow](Point* p) {
      const CListBox* list = Build().typeList;
      if (!Build().open || !list->visible || typeRow >= list->count) return false;
      const UIRect r = MovedRect(list->Rect(), Build().LayoutEntity());
      *p = {(r.x1 + r.x2) / 2, r.y1 + (float(typeRow) + 0.5f) * float(std::max(list->text.lineHeight, 1))};
      return true;
    });
    Expect("the kind chosen", [this, typeRow] { return Build().step >= kStepUse && Build().buildType == typeRow; });
    ChooseTheFirstUse("its use", [this] { return Build().step == kStepPlot; });
    Expect("the plot step", [this] { return Build().step == kStepPlot; });
    Add("the block's free lots clear of the lesson", [this] {
      ComputeLotGrid();
      const LotDrag& d = LotDragState();
      for (int32_t lot = 0; lot < 49; ++lot) {
        if (!IsLotRegionFree(Target().Lots, lot % 7, lot / 7, lot % 7, lot / 7)) continue;
        const Point at{d.cellX[lot] * Scale().x, d.cellY[lot] * Scale().y};
        const std::string cover = LessonCover(at);
        if (!cover.empty()) {
          Finish("free lot " + std::to_string(lot) + " under " + cover + At(at));
          return false;
        }
      }
      return true;
    }, 2, 400, kSettleFrames);
    DragAPlotInSight();
    TouchOn("build", Build().buildButton, &Build());
    Expect("the building goes up", [this] { return !Build().open && Shop() != nullptr; }, 4000);
  }
  // A free plot the use allows, its corner lots on the screen and clear of
  // the construction panel, dragged from corner to corner.
  void DragAPlotInSight() {
    DragPlot([this](Point& from, Point& to) {
      ComputeLotGrid();
      const LotDrag& d = LotDragState();
      const UIRect panel = MovedRect(Build().ElementRect("P_MAIN_MAIN_WINDOW"), Build().LayoutEntity());
      auto inSight = [&](int32_t lot, Point* at) {
        *at = {d.cellX[lot] * Scale().x, d.cellY[lot] * Scale().y};
        return at->x > 8 && at->x < 632 && at->y > 8 && at->y < 472 && !Inside(*at, panel) &&
               LessonCover(*at).empty();
      };
      Point at;
      const auto [first, last] = FirstFreePlot(Target(), g_BusinessTypes[size_t(Build().use)],
                                               [&](int32_t lot) { return inSight(lot, &at); });
      if (first < 0) {
        lastAim_ = "no free plot in sight";
        return false;
      }
      return inSight(first, &from) && inSight(last, &to);
    });
  }
  void AtFastSpeed() {
    CNavButtonPanel& nav = HudPanels().viewButtons;
    Touch("fast speed", On(nav.buttons[1], &nav), nav.buttons[1], [] { return Session().ticksPerCall > 1; });
  }
  void BusinessOpens(int32_t k) {
    ExpectStep("the business step", kLessonStep + k);
    AtFastSpeed();
    Expect("the shop opens", [this] {
      const CBuilding* b = Shop();
      return b && GetBusinessInUse(b->GetBusiness()) != nullptr;
    }, 200000);
  }

  void PlanLesson() {
    Expect("the main menu", [] { return OnPage(kPageMainMenu); }, 20000);
    LearnThePointersScale();
    ClickWidget("tutorials", [] { return PageButton(kPageMainMenu, 1); }, PageOf(kPageMainMenu));
    ChooseTheLesson();
    ClickWidget("ok", [] { return PageButton(kPageTutorials, 0); }, PageOf(kPageTutorials));
    Expect("its opening", [this] { return LevelOpened() && ScenarioManager().IsTutorialRunning() && ChooseBlock(); },
           20000);
    Expect("the opening message", [] { return HudPanels().prompt.open && !HudPanels().prompt.animating; });
    Add("the game's warnings so far", [this] {
      warnings_ = PlayWarningCount();
      return true;
    });
    Shot();
    ClickWidget("continue", [] { return HudPanels().prompt.buttons[0]; }, [] { return &HudPanels().prompt; });
    CBusinessPanel& business = HudPanels().business;
    CStatsPanel& stats = HudPanels().stats;
    switch (lesson) {
      case 1:
        ContinueSteps(1, 2);
        ExpectStep("the navigator step", kLessonStep + 3);
        Shot();
        PickOnTheNavigator("a block");
        ExpectStep("the page's buttons step", kLessonStep + 4);
        Shot();
        TouchOn("the lease view", Info().ModeButton(1), &Info());
        ContinueSteps(5, 1);
        break;
      case 2:
        ContinueSteps(1, 1);
        ExpectStep("the navigator step", kLessonStep + 2);
        PickOnTheNavigator("the block");
        ExpectStep("the lease page step", kLessonStep + 3);
        Shot();
        TouchOn("the lease view", Info().ModeButton(1), &Info());
        ExpectStep("the lease step", kLessonStep + 4);
        Shot();
        TouchOn("lease", Info().blockPage.leaseButton, &Info());
        Expect("the block is leased", [this] { return Target().Owner == LocalNumber(); }, 4000);
        ContinueSteps(5, 1);
        break;
      case 3: case 4: case 5: case 6: case 7:
        ContinueSteps(1, 1);
        LeaseStep(2);
        RightsStep(3);
        BuildStep(4, lesson == 6 ? 1 : lesson == 7 ? 2 : 0);
        Shot();
        if (lesson == 3 || lesson == 6 || lesson == 7) {
          ContinueSteps(5, 1);
          break;
        }
        BusinessOpens(4);
        if (lesson == 4) {
          ContinueSteps(5, 1);
          break;
        }
        // The lesson shows the business's page: its panel from the page, a
        // price raised, then OK.
        ExpectStep("the panel step", kLessonStep + 5);
        Expect("its business page", [this] { return Info().page == kInfoBusinessPage && Info().open; }, 600);
        TouchOn("the business panel", Info().ModeButton(1), &Info());
        ExpectStep("the price step", kLessonStep + 6);
        Expect("the business panel opens", [&business] { return business.open && !business.animating; }, 600);
        Shot();
        TouchOn("a higher price", business.Arrow(CBusinessPanel::kPriceArrows + 1), &business);
        ExpectStep("the OK step", kLessonStep + 7);
        Shot();
        TouchOn("OK", business.ok, &business);
        ContinueSteps(8, 1);
        break;
      case 8: {
        ContinueSteps(1, 1);
        ExpectStep("the auction room step", kLessonStep + 2, 400000);
        ExpectStep("the bid step", kLessonStep + 3, 400000);
        Expect("the player's turn", [] { return HudPanels().auctionBid.LocalMayAct(); }, 400000);
        Shot();
        CAuctionBidPanel& bid = HudPanels().auctionBid;
        Touch("+$50", [&bid](Point* p) {
          const CIconButton* b = bid.buttons[kBidPlus50];
          if (!bid.open || !b->visible || b->inputDisabled || !bid.LocalMayAct()) return false;
          *p = Centre(b, &bid);
          return true;
        });
        ExpectStep("the leading step", kLessonStep + 4, 400000);
        Continue("the hammer", kLessonStep + 5, 400000);
        break;
      }
      case 9:
        ContinueSteps(1, 1);
        LeaseStep(2);
        ExpectStep("the return step", kLessonStep + 3);
        Shot();
        TouchOn("return the lease", Info().blockPage.leaseButton, &Info());
        ContinueSteps(4, 1);
        break;
      case 10:
        ContinueSteps(1, 1);
        ExpectStep("the card step", kLessonStep + 2);
        Expect("the card dealt", [] {
          const CPlayer* me = PlayerTable().Local();
          return me && me->Chance().CardState() == kCardDealt && !HudPanels().time.chance->disabled;
        }, 4000);
        Shot();
        TouchOn("the card button", HudPanels().time.chance, &HudPanels().time);
        Expect("the card panel", [] { return HudPanels().card.open && !HudPanels().card.animating; }, 600);
        // A card played as it is shown needs no more.
        Touch("play it", On(HudPanels().card.buttons[kCardButtonOk], &HudPanels().card),
              HudPanels().card.buttons[kCardButtonOk], [] { return NewestPrompt() != kLessonStep + 2; });
        ContinueSteps(3, 2);
        break;
      case 11:
        ContinueSteps(1, 1);
        ExpectStep("the statistics tab step", kLessonStep + 2);
        Shot();
        TouchOn("the statistics tab", stats.openClose, &stats);
        ExpectStep("the arrows step", kLessonStep + 3);
        // A fold leaves the arrows out of sight: the tab opens it again.
        Touch("the statistics tab again", On(stats.openClose, &stats), stats.openClose,
              [&stats] { return stats.Expanded() && stats.next->visible; });
        Expect("the arrows", [&stats] { return stats.open && !stats.animating && stats.next->visible; }, 600);
        Shot();
        TouchOn("the next figure", stats.next, &stats);
        ContinueSteps(4, 1);
        break;
      case 12:
        ContinueSteps(1, 1);
        ExpectStep("the railroad step", kLessonStep + 2);
        Add("the railroad", [this] { return (block_ = BlockWithKey("Q_V_RAILROAD")) >= 0; });
        PickOnTheNavigator("the railroad");
        LeaseTheBlock();
        ContinueSteps(3, 1);
        break;
      default:
        ContinueSteps(1, 4);
        break;
    }
    // Nothing the lesson did was a fault the game noted (an auction put up
    // with no opening value).
    Add("no warning of the game's", [this] { return PlayWarningCount() == warnings_; }, 1, 1);
    // The closing message: its Continue ends the lesson, ticked in the list.
    Continue("the lesson's end", kLessonDone);
    const int32_t id = kFirstLesson + lesson - 1;
    Expect("the lessons' list, the lesson ticked", [id] {
      const ScenarioEntry* e = ScenarioManager().Find(id);
      return !RunState().gameRunning && OnPage(kPageTutorials) && e && e->completed[0] == 1;
    }, 4000);
  }
  // How far the tutor's figure (his hat as his head turns) reaches above his place.
  static constexpr float kTutorHeight = 95;

  // ---- A lesson, then other games in the same run ----

  static bool OnPage(int32_t p) { return GetScreenMode() == kScreenMenu && FrontEndScreens().IsOpen(p); }
  static std::function<CPanel*()> PageOf(int32_t p) {
    return [p] { return FrontEndScreens().Page(p); };
  }
  static int32_t NewestPrompt() {
    const std::vector<int32_t>& open = OpenScriptPrompts();
    return open.empty() ? -1 : open.back();
  }
  // The prompt's button clicked once it shows the script's prompt `id`.
  void ClickContinue(const std::string& name, int32_t id) {
    Expect(name + ": its message", [id] { return HudPanels().prompt.open && NewestPrompt() == id; }, 2000);
    ClickWidget(name, [] { return HudPanels().prompt.buttons[0]; }, [] { return &HudPanels().prompt; });
  }
  // Where the overlay draws the tutor now: the rectangle (interface units)
  // his figure takes, hat and feet, round the place his body is handed to
  // the renderer at (drawn into a recorder, the screen left as it is); none
  // when he is not drawn. What is measured is what is drawn, whatever his
  // state says.
  static std::vector<UIRect> TutorDrawnAt() {
    RecordingRenderer recorder;
    recorder.textures = TheTextureSystem();
    CRenderer* before = Ui().renderer;
    Ui().renderer = &recorder;
    DrawOverlay(recorder);
    FlushGlyphBatches();
    Ui().renderer = before;
    std::vector<UIRect> at;
    const TutorFigureState& t = TutorFigure();
    for (const CEntity* e : recorder.drawnEntities) {
      if (e != &t.body) continue;
      const float x = e->world.m[3][0], y = e->world.m[3][1];
      at.push_back({x - kTutorHalfWidth, y - kTutorAbove, x + kTutorHalfWidth, y + kTutorBelow, 0});
    }
    return at;
  }
  static std::string Rects(const std::vector<UIRect>& rects) {
    std::string text;
    for (const UIRect& r : rects)
      text += " (" + std::to_string(int(r.x1)) + "," + std::to_string(int(r.y1)) + ")-(" + std::to_string(int(r.x2)) +
              "," + std::to_string(int(r.y2)) + ")";
    return text;
  }
  // With the tutor standing by a lesson's step, the in-game menu opened
  // by the time panel's menu button covers him: he is not drawn over the
  // menu. Then back to the lesson.
  void LookUnderTheInGameMenu(const std::string& name) {
    Expect(name + ": the tutor drawn", [] { return !TutorDrawnAt().empty(); }, 2000);
    ClickWidget(name + ": the menu button", [] { return HudPanels().time.options; }, [] { return &HudPanels().time; });
    Expect(name + ": the in-game menu", [] { return OnPage(kPageInGameMenu); });
    Add(name + ": nothing of the tutor over the in-game menu", [this, name] {
      const CPanel* menu = FrontEndScreens().Page(kPageInGameMenu);
      const UIRect page = MovedRect(menu->bounds, menu->LayoutEntity());
      const std::vector<UIRect> drawn = TutorDrawnAt();
      bool over = false;
      for (const UIRect& r : drawn) over |= r.x1 < page.x2 && r.x2 > page.x1 && r.y1 < page.y2 && r.y2 > page.y1;
      if (over) Finish(name + ": the tutor is drawn at" + Rects(drawn) + " over the in-game menu" + Rects({page}));
      return !over;
    }, 2);
    Shot();
    ClickWidget(name + ": resume", [] { return PageButton(kPageInGameMenu, 0); }, PageOf(kPageInGameMenu));
    Expect(name + ": back in the lesson", [] { return !OnPage(kPageInGameMenu) && GetScreenMode() == kScreenCity; });
  }
  // What a lesson put on the screen that a game after it must not show.
  static std::string LessonLeftovers() {
    std::string left;
    const HudPanelObjects& h = HudPanels();
    if (h.day.open || h.day.animating) left += " the day panel;";
    if (TutorFigure().tutorVisible) left += " the tutor;";
    if (TutorFigure().homeX != kTutorHomeX || TutorFigure().aside) left += " the tutor's place;";
    if (ScenarioManager().IsTutorialRunning()) left += " the lesson;";
    for (const CPanel* p : {static_cast<const CPanel*>(&h.card), static_cast<const CPanel*>(&h.voting)})
      if (p->open) left += " a card or vote;";
    // Locked, a control takes no input though its panel shows it usable.
    for (int32_t slot : kLessonLocks)
      if (const CWidget* w = InterfaceControl(slot); w && w->inputDisabled) {
        const auto* button = dynamic_cast<const CIconButton*>(w);
        if (!button || !button->disabled) left += " control " + std::to_string(slot) + " locked;";
      }
    return left;
  }
  void ExpectNothingOfTheLesson(const std::string& when) {
    Add("nothing of the lesson " + when, [this, when] {
      const std::string left = LessonLeftovers();
      if (!left.empty()) Finish("left " + when + ":" + left);
      return left.empty();
    }, 2);
  }
  // The menus' way out of a running game, as a player quits it.
  // The menu by its key, or (over a lesson's box, which would take the
  // key as its answer) by the time panel's menu button.
  void QuitTheGame(const std::string& name, int32_t backTo, bool byMenuButton = false) {
    if (byMenuButton)
      ClickWidget(name + ": the menu button", [] { return HudPanels().time.options; }, [] { return &HudPanels().time; });
    else
      PressKey(name + ": the menu key", platform::key::kEscape);
    Expect(name + ": the in-game menu", [] { return OnPage(kPageInGameMenu); });
    ClickWidget(name + ": quit", [] { return PageButton(kPageInGameMenu, 3); }, PageOf(kPageInGameMenu));
    Expect(name + ": asked", [] { return FrontEndScreens().IsOpen(kPagePrompt); });
    ClickWidget(name + ": yes", [] { return PageButton(kPagePrompt, 0); }, PageOf(kPagePrompt));
    Expect(name + ": back in the menus", [backTo] { return !RunState().gameRunning && OnPage(backTo); }, 2000);
  }
  void StartAQuickGame(const std::string& name) {
    ClickWidget(name + ": single player", [] { return PageButton(kPageMainMenu, 2); }, PageOf(kPageMainMenu));
    ClickWidget(name + ": a quick game", [] { return PageButton(kPageTitle, 2); }, PageOf(kPageTitle));
    ClickWidget(name + ": start", [] { return PageButton(kPageTokens, 3); }, PageOf(kPageTokens));
    Expect(name + ": its opening", [] { return LevelOpened() && !ScenarioManager().IsTutorialRunning(); }, 20000);
  }
  // The first lesson from the main menu, played to its last step, where it
  // shows the day panel beside the tutor.
  void PlayTheFirstLessonToItsLastStep(const std::string& name, bool underTheMenu = false) {
    ClickWidget(name + ": tutorials", [] { return PageButton(kPageMainMenu, 1); }, PageOf(kPageMainMenu));
    Expect(name + ": the first lesson chosen", [] {
      const ScenarioEntry* e = ScenarioManager().Current();
      return OnPage(kPageTutorials) && e && e->id == kFirstLesson;
    });
    // A lesson waits for no choice of token: it starts.
    ClickWidget(name + ": ok", [] { return PageButton(kPageTutorials, 0); }, PageOf(kPageTutorials));
    Expect(name + ": its opening", [] { return LevelOpened() && ScenarioManager().IsTutorialRunning(); }, 20000);
    Expect(name + ": the opening message", [] { return HudPanels().prompt.open && NewestPrompt() >= 0; });
    ClickWidget(name + ": continue", [] { return HudPanels().prompt.buttons[0]; }, [] { return &HudPanels().prompt; });
    ClickContinue(name + ": the first step", kLessonStep + 1);
    ClickContinue(name + ": the second step", kLessonStep + 2);
    // The two steps that wait for the player's use of the navigator and
    // of an information tab (played by mouse in their own tests).
    Expect(name + ": the navigator step", [] { return NewestPrompt() == kLessonStep + 3; }, 2000);
    if (underTheMenu) LookUnderTheInGameMenu(name);
    Add(name + ": the navigator used", [] {
      FireTutorialEvent(kNavigatorControl);
      return true;
    });
    Expect(name + ": the tab step", [] { return NewestPrompt() == kLessonStep + 4; }, 2000);
    Add(name + ": a tab used", [] {
      FireTutorialEvent(kInfoTabControl);
      return true;
    });
    Expect(name + ": the day panel", [] {
      const CDayPanel& day = HudPanels().day;
      return NewestPrompt() == kLessonStep + 5 && day.open && !day.animating && TutorFigure().tutorVisible;
    }, 2000);
    // He stands beside the day panel, clear of the selection panel (its
    // rows when it is open, its bar when not), or where they leave him no
    // room at the foot, out of sight.
    Add(name + ": the tutor clear of the day panel and the selection panel", [this, name] {
      const CDayPanel& day = HudPanels().day;
      const UIRect panel = MovedRect(day.ElementRect("DAY_BACKING"), day.LayoutEntity());
      const CSelectionInfoPanel& selection = HudPanels().selection;
      const UIRect bar = MovedRect(selection.ElementRect("P_MAIN_VERTCAL_BAR_BACKING"), selection.LayoutEntity());
      const std::vector<UIRect> drawn = TutorDrawnAt();
      bool clear = true;
      for (const UIRect& r : drawn) clear &= r.x1 >= panel.x2 && (r.x2 <= bar.x1 || bar.y1 >= 480);
      if (!clear)
        Finish(name + ": the tutor is drawn at" + Rects(drawn) + ", over the day panel (to x " +
               std::to_string(panel.x2) + ") or the selection panel (from x " + std::to_string(bar.x1) + ")");
      return clear;
    }, 20);
    Shot();
  }
  void PlanLessonThenGames() {
    Expect("the main menu", [] { return OnPage(kPageMainMenu); }, 20000);
    LearnThePointersScale();
    // A game saved before the lesson, to be loaded after it.
    StartAQuickGame("a game to save");
    Add("its prompts answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    Add("saved", [] {
      PostGameRequest(SaveGameRequest{kSaveName});
      return true;
    }, 20);
    QuitTheGame("left", kPageMainMenu);
    // The lesson to its last step and left there; then the load.
    PlayTheFirstLessonToItsLastStep("a lesson left at its last step", true);
    QuitTheGame("the lesson left", kPageTutorials, true);
    ClickWidget("back to the main menu", [] { return PageButton(kPageTutorials, 1); }, PageOf(kPageTutorials));
    Expect("the main menu again", [] { return OnPage(kPageMainMenu); });
    Add("the saved game loaded", [] {
      PostGameRequest(LoadGameRequest{kSaveName});
      return true;
    });
    Expect("the loaded game runs", [] { return RunState().gameRunning && GetScreenMode() == kScreenCity; }, 2000);
    Add("frames pass", [] { return true; }, 25);
    ExpectNothingOfTheLesson("after the load");
    Shot();
    QuitTheGame("the loaded game left", kPageMainMenu);
    // The lesson to its end; then a quick game.
    PlayTheFirstLessonToItsLastStep("a whole lesson");
    ClickContinue("the last step", kLessonStep + 5);
    ClickContinue("the lesson's end", kLessonDone);
    Expect("the lessons' list", [] { return !RunState().gameRunning && OnPage(kPageTutorials); }, 2000);
    ClickWidget("back to the main menu", [] { return PageButton(kPageTutorials, 1); }, PageOf(kPageTutorials));
    StartAQuickGame("a quick game after the lesson");
    Expect("only the level's own message", [] { return OpenScriptPrompts().size() == 1u; });
    Add("its prompts answered", [this] { return !AnswerPrompt(); }, 2, 2000);
    Add("frames pass", [] { return true; }, 25);
    ExpectNothingOfTheLesson("in the quick game");
    Shot();
  }
  static constexpr int32_t kFirstLesson = 100001;
  // The controls the first lesson locks: leasing and the building rights.
  static constexpr int32_t kLessonLocks[] = {35, 91};
  // The lesson's prompt ids (its hub's): a step's, and the closing one.
  static constexpr int32_t kLessonStep = 100, kLessonDone = 99;
  // The control ids of the navigator and of an information tab.
  static constexpr int32_t kNavigatorControl = 103, kInfoTabControl = 15;
  static constexpr float kTutorHomeX = 250, kTutorHalfWidth = 50;
  // How far the tutor's hat and feet reach above and below his place.
  static constexpr float kTutorAbove = 95, kTutorBelow = 70;
  static constexpr const char* kSaveName = "before the lesson";

  // A key pressed and released through the input device.
  void PressKey(const std::string& name, uint8_t key) {
    Add(name + ": press", [key] {
      if (platform::HeadlessInputSource* keys = Keys()) keys->PressKey(key);
      return true;
    }, 3);
    Add(name + ": release", [key] {
      if (platform::HeadlessInputSource* keys = Keys()) keys->ReleaseKey(key);
      return true;
    }, 3);
  }
  static inline Point aim_;

  // A free plot at the block's edge that the use allows: its two corner lots.
  bool ChoosePlot(int32_t* lotA, int32_t* lotB) {
    const BusinessType& use = g_BusinessTypes[size_t(Build().use)];
    const int32_t side = std::min(6, std::max(1, use.MaxSide));
    for (int32_t rows = 1; rows <= side; ++rows)
      for (int32_t columns = 1; columns <= side; ++columns) {
        const int32_t area = rows * columns;
        if (area < use.MinArea || area > use.MaxArea) continue;
        for (int32_t r0 = 0; r0 + rows <= 7; ++r0)
          for (int32_t c0 = 0; c0 + columns <= 7; ++c0)
            if (Target().IsLotRegionFreeRect(c0, r0, c0 + columns - 1, r0 + rows - 1)) {
              *lotA = r0 * 7 + c0;
              *lotB = (r0 + rows - 1) * 7 + c0 + columns - 1;
              return true;
            }
      }
    return false;
  }

  void Advance() {
    const int64_t t = RunState().interfaceTicks;
    if (t == lastTick_ || finished_) return;
    lastTick_ = t;
    if (t < waitUntil_) return;
    if (steps_.empty()) return Finish("OK");
    Step& s = steps_.front();
    if (s.started < 0) s.started = t, s.sinceFrame = FramesDrawn();
    if (FramesDrawn() - s.sinceFrame < uint32_t(s.settleFrames)) {
      s.started = t;
      return;
    }
    if (s.run()) {
      waitUntil_ = t + s.wait;
      steps_.pop_front();
    } else if (t - s.started > s.timeout && FramesDrawn() - s.sinceFrame > kFramesBeforeGivingUp) {
      const CSelectionInfoPanel& info = HudPanels().selection;
      Finish("stopped at: " + s.name + " (last click " + lastAim_ + "; selected block " +
             std::to_string(CurrentInfoSelection().block) + ", target " + std::to_string(block_) + ", page " +
             std::to_string(info.page) + ", open " + std::to_string(info.open) + ", pending " +
             std::to_string(info.layoutPending) + ", over panels " + std::to_string(RunState().pointerOverPanels) +
             ", hovered in slot " + HoveredSlot() + ", pointer " + std::to_string(g_InputState.uiCursorX) + "," + std::to_string(g_InputState.uiCursorY) + ")");
    }
  }

  void Finish(const std::string& result) {
    finished_ = true;
    std::ofstream("mouse_play.txt") << result << "\n";
    RunState().quit = true;
  }

  std::deque<Step> steps_;
  int64_t lastTick_ = -1, waitUntil_ = 0;
  bool finished_ = false;
  bool returnDown_ = false;
  int32_t block_ = -1;
  float price_ = 0;
  int32_t shots_ = 0;
  // The game's warnings when a lesson opened.
  int32_t warnings_ = 0;
  std::string lastAim_;
  uint32_t lastTryFrame_ = 0;
};

[[noreturn]] void RunMousePlay(const fs::path& dir, MousePlayProgram::Walk walk, int32_t lesson, const char* size) {
  EndWithTheTest();
  if (size) ::setenv("RC_MOUSE_PLAY_SIZE", size, 1);
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  const bool menus = walk == MousePlayProgram::Walk::kMenu || walk == MousePlayProgram::Walk::kLessonThenGames ||
                     walk == MousePlayProgram::Walk::kLesson;
  if (menus) {
    // A player who has made a profile: the game opens on the main menu.
    fs::create_directories("profiles/Nora");
    std::ofstream("profiles/memory.lua") << "ProfileName = \"Nora\"\n";
    std::ofstream("profiles/Nora/settings.lua") << "g_ProfileOptions.PlayerName = \"Nora\"\n";
  }
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  const bool shots = ShotsWanted();
  // RC_MOUSE_PLAY_SIZE=<w>x<h> plays in a larger window (the pointer is
  // scaled to it); the interface's own 640 x 480 otherwise.
  int width = 640, height = 480;
  if (const char* size = std::getenv("RC_MOUSE_PLAY_SIZE"))
    if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width < 640 || height < 480) width = 640, height = 480;
  // RC_MOUSE_PLAY_API=Software draws with the software renderer.
  const char* api = std::getenv("RC_MOUSE_PLAY_API");
  std::ofstream(dir / "config.cfg") << "SysSetup api " << (api && std::string(api) == "Software" ? "Software" : "D3D")
                                    << "\nSysSetup Window 1\nSysSetup width " << width
                                    << "\nSysSetup height " << height << "\nSysSetup NoMovie 1\n";
  if (shots) {
    ::unsetenv("CITYRUN_HEADLESS");
    platform::SetHeadless(false);
    if (!platform::InstallSdlWindows()) ::_exit(122);
    platform::InstallSdlPresenter();
    platform::InstallGlGpu();
  }
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  TheGame().Prepare();
  static MousePlayProgram program;
  program.walk = walk;
  program.lesson = lesson;
  // RC_MOUSE_PLAY_WORDS adds to the command line (L ger: the German texts).
  std::string words = walk == MousePlayProgram::Walk::kRivals ? "NOFRONTEND FULLSPEED COMPUTERS 2"
                      : menus ? "FRONTEND FULLSPEED"
                                                                 : "NOFRONTEND FULLSPEED";
  if (const char* more = std::getenv("RC_MOUSE_PLAY_WORDS")) words += std::string(" ") + more;
  ::_exit(WinMain(words.c_str(), program));
}

// Plays one plan in a child process; what it reached, "OK" when all of it.
// A lesson's walk takes its number and the window's size ("1024x768").
void PlayInChild(MousePlayProgram::Walk walk, const std::string& name, int32_t lesson = 0, const char* size = nullptr) {
  const fs::path dir = fs::temp_directory_path() / (name + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "max");
  for (const char* d : {"gamedata", "gamedata2", "scripts", "parameters", "language", "data2"})
    if (fs::exists(fs::path(RC_GAME_ROOT) / d)) fs::create_directory_symlink(fs::path(RC_GAME_ROOT) / d, dir / d);
  if (fs::exists(fs::path(RC_GAME_ROOT) / "max" / "BuildEditorModels"))
    fs::create_directory_symlink(fs::path(RC_GAME_ROOT) / "max" / "BuildEditorModels", dir / "max" / "BuildEditorModels");
  const pid_t pid = ::fork();
  if (pid == 0) RunMousePlay(dir, walk, lesson, size);
  // A walk is a few dozen interface steps, each with its own limit in ticks.
  int status = 0;
  AwaitTestGame(pid, dir, status);
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string result = read(dir / "mouse_play.txt");
  EXPECT_EQ(result, "OK\n") << read(dir / "out.log").substr(0, 6000);
  if (const char* shots = std::getenv("RC_MOUSE_PLAY_SHOTS"))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".tga")
        fs::copy_file(e.path(), fs::path(shots) / (name + e.path().filename().string()),
                      fs::copy_options::overwrite_existing);
  if (!std::getenv("RC_MOUSE_PLAY_KEEP")) fs::remove_all(dir);
}

TEST(MousePlayTest, LeaseBuildOpenAndPriceAShopByMouse) {
#if defined(__SANITIZE_ADDRESS__)
  // The shop opens game hours after it is ordered: too long a stretch for
  // the sanitizer build, which runs the panels' own tests.
  GTEST_SKIP();
#endif
  PlayInChild(MousePlayProgram::Walk::kShop, "rc_mouse_play_");
}

TEST(MousePlayTest, TooltipPersonPageAndPauseLine) { PlayInChild(MousePlayProgram::Walk::kSeams, "rc_seams_play_"); }

TEST(MousePlayTest, AHomesRentAndItsGroundRentRow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP();  // the home opens game hours after it is ordered
#endif
  PlayInChild(MousePlayProgram::Walk::kHome, "rc_home_play_");
}

// Game days of rivals' auctions for a screenshot walk only: the panels it
// reaches have their own tests.
TEST(MousePlayTest, RivalsAuctionsAndTheEveningVote) {
  if (!ShotsWanted()) GTEST_SKIP() << "a screenshot walk (RC_MOUSE_PLAY_SHOTS)";
  PlayInChild(MousePlayProgram::Walk::kRivals, "rc_rivals_play_");
}

// The pages a new player meets, for a screenshot walk only.
TEST(MousePlayTest, ATourOfThePagesForScreenshots) {
  if (!ShotsWanted()) GTEST_SKIP() << "a screenshot walk (RC_MOUSE_PLAY_SHOTS)";
  PlayInChild(MousePlayProgram::Walk::kTour, "rc_tour_play_");
}

// A lesson left at its last step, then a load; the lesson played to its
// end, then a quick game: each game after the lesson starts with nothing of
// it on the screen. At the lesson's last step its tutor stands clear of its
// day panel.
TEST(MousePlayTest, NothingOfALessonStaysIntoTheGamesAfterIt) {
  PlayInChild(MousePlayProgram::Walk::kLessonThenGames, "rc_lesson_play_");
}

// The in-game menu and a prompt, one click or key a case, at both speeds.
TEST(MousePlayTest, TheMenuAndAPromptActOnceForEachClickOrKeyAtBothSpeeds) {
  PlayInChild(MousePlayProgram::Walk::kMenu, "rc_menu_play_");
}

// Every lesson played to its end from the main menu as its words ask, by
// the mouse on what each step names, at the interface's own size and at
// 1024 x 768: no step's box or tutor covers what the step asks for, and
// each step's box stays up until its step is done.
class LessonPlayTest : public testing::TestWithParam<std::tuple<int32_t, const char*>> {};

TEST_P(LessonPlayTest, PlayedToItsEndByTheMouse) {
#if defined(__SANITIZE_ADDRESS__)
  // Lessons 4 and 5 wait game hours for their shop: too long a stretch for
  // the sanitizer build.
  const int32_t n = std::get<0>(GetParam());
  if (n == 4 || n == 5) GTEST_SKIP();
#endif
  const auto [lesson, size] = GetParam();
  PlayInChild(MousePlayProgram::Walk::kLesson,
              "rc_lesson_" + std::to_string(lesson) + "_" + size + "_", lesson, size);
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonPlayTest,
                         testing::Combine(testing::Range(1, 14), testing::Values("640x480", "1024x768")),
                         [](const testing::TestParamInfo<LessonPlayTest::ParamType>& info) {
                           return "Lesson" + std::to_string(std::get<0>(info.param)) + "At" +
                                  std::string(std::get<1>(info.param)).substr(0, std::string(std::get<1>(info.param)).find('x'));
                         });

}  // namespace
