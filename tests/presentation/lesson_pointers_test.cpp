// The lesson steps that point at a control or speak of a panel, as the
// program draws them: each lesson runs in a child game on the software
// renderer at 640 x 480 (and the price lesson, whose pointer meets a
// table's column titles worded apart in each language, at 1024 x 768 in
// Spanish and in Dutch too, its frames read on the interface's 640 by 480
// units; a look may name OpenGL, drawn in an off-screen window, though on
// a loaded machine its software rasteriser takes longer for the lesson's
// game hours than the walk waits) and is played by the window's mouse input (the
// navigator's map, the block page's tabs and buttons, the construction
// panel and a plot dragged over the block's lots, the shop's page and its
// panel's arrows, the bid buttons, the card, the statistics tab), and
// every step's frame is measured as drawn. A pointer
// must show, start at the message's box and end at the control it points
// at, crossing no other panel's figures; a panel the step speaks of must be
// open and clear of the box. A step whose control shows only once the
// player has chosen something points at what to choose first, then at each
// control as it shows. Over every step's words the money bag (set flying)
// and the resting pointer's tooltip draw nothing. The child writes one line
// a measured step.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "city/blocks.h"
#include "city/business_types.h"
#include "engine/core/run_state.h"
#include "engine/core/system_settings.h"
#include "engine/input/input_device.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_renderer.h"
#include "panels/auction_panels.h"
#include "panels/business_panel.h"
#include "panels/card_panel.h"
#include "panels/construction_panel.h"
#include "presentation/plot_search.h"
#include "panels/hud_panels.h"
#include "panels/navigator_panel.h"
#include "panels/prompt_panel.h"
#include "panels/selection_info_panel.h"
#include "panels/stats_panel.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "presentation/game_program.h"
#include "script/interface_bindings.h"
#include "session/chance_cards.h"
#include "session/player.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "ui/buttons.h"
#include "ui/glyph_batcher.h"
#include "ui/hover_info.h"
#include "ui/list_box.h"
#include "ui/panel_manager.h"
#include "ui/rich_text.h"
#include "ui/ui_services.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/tutor_figure.h"
#include "started_programs.h"
#include "offscreen_window.h"

namespace {

namespace fs = std::filesystem;

// What the player does at a step, once it is measured.
enum class Move {
  kContinue,  // the message's Continue
  kNavigator,  // the lesson's block on the navigator's map
  kPointedAt,  // the control the pointer points at
  kLease,      // the block picked, its lease page, Lease
  kLeaseByThePointer,  // the same, the pointer read as it moves on to each
  kRights,     // the rights page, Ask for rights
  kCardOk,     // the card button, then the card's OK
  kStatsNext,  // the statistics panel's arrow
  kWait,       // nothing: the step ends by itself
  kBid,        // the bid panel's +$50 once it is the player's turn
  kBuildShop,  // the construction panel's first business, its plot dragged over free lots, Build, fast speed
  kStop,       // the lesson left there
};
// What the step speaks of that must be on the screen and clear of the box.
enum class Named { kNothing, kSelection, kConstruction, kBusiness, kBids, kStatistics, kCardPutAway };

struct StepPlan {
  int32_t step;
  Move move;
  Named named = Named::kNothing;
};
struct LessonPlan {
  int32_t lesson;
  const char* block;  // the block the lesson leases
  std::vector<StepPlan> steps;
};

const LessonPlan kLessons[] = {
    {1, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kContinue}, {3, Move::kNavigator}, {4, Move::kPointedAt, Named::kSelection},
      {5, Move::kStop}}},
    {2, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kNavigator}, {3, Move::kPointedAt, Named::kSelection},
      {4, Move::kLease, Named::kSelection}, {5, Move::kStop}}},
    {3, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kRights, Named::kSelection},
      {4, Move::kStop}}},
    {4, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kRights, Named::kSelection},
      {4, Move::kStop, Named::kConstruction}}},
    {5, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kRights, Named::kSelection},
      {4, Move::kBuildShop, Named::kConstruction}, {5, Move::kPointedAt, Named::kSelection},
      {6, Move::kPointedAt, Named::kBusiness}, {7, Move::kPointedAt, Named::kBusiness}, {8, Move::kStop}}},
    {6, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kRights, Named::kSelection},
      {4, Move::kStop, Named::kConstruction}}},
    {7, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kRights, Named::kSelection},
      {4, Move::kStop, Named::kConstruction}}},
    {8, "", {{1, Move::kContinue}, {2, Move::kWait}, {3, Move::kBid, Named::kBids}, {4, Move::kStop}}},
    {9, "LANTERN_AVENUE",
     {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kStop, Named::kSelection}}},
    {10, "", {{1, Move::kContinue}, {2, Move::kCardOk}, {3, Move::kStop, Named::kCardPutAway}}},
    {11, "", {{1, Move::kContinue}, {2, Move::kPointedAt}, {3, Move::kStatsNext, Named::kStatistics}, {4, Move::kStop}}},
    {12, "Q_V_RAILROAD", {{1, Move::kContinue}, {2, Move::kLeaseByThePointer}, {3, Move::kStop}}},
};

constexpr int32_t kStepPrompt = 100;  // the lesson hub's prompt id of step 0
// The interface's units, on which every frame is read.
constexpr int32_t kWidth = 640, kHeight = 480;

// The renderer, screen and language a lesson is played on.
struct Look {
  const char* api;  // config.cfg's keyword: Software, or D3D for OpenGL
  int32_t width, height;
  const char* language;
};
constexpr Look kPlain{"Software", 640, 480, "usa"};
// The look the child plays on.
Look g_look = kPlain;
// The clock's seconds a lesson may take before the walk gives up.
constexpr double kSecondsToGiveUp = 240;
// The clock's seconds a step's pointer may take to move on to a control
// that has come up.
constexpr double kSecondsToMoveOn = 30;
constexpr const char* kReachesItsControl = "from the box to its control";

bool Inside(const UIRect& r, float x, float y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }
UIRect ScreenRect(const CWidget& w) { return MovedRect(w.Rect(), w.OwnerModel()); }

// The shown controls of the open panels that draw something (no shown
// children), but for the prompt's own.
void Figures(const CWidget& w, std::vector<const CWidget*>& out) {
  for (const CWidget* c = w.firstChild; c; c = c->nextSibling) {
    if (!c->visible) continue;
    bool parent = false;
    for (const CWidget* g = c->firstChild; g && !parent; g = g->nextSibling) parent = g->visible;
    if (parent) Figures(*c, out);
    else out.push_back(c);
  }
}
// The panels shown with the lesson's box: the game's, or the auction room's.
std::vector<CPanel*> ShownPanels() {
  const CPanelManager* m = CurrentPrompt().manager;
  return m ? m->Panels() : GamePanels().Panels();
}
std::vector<const CWidget*> OpenFigures() {
  std::vector<const CWidget*> out;
  for (CPanel* p : ShownPanels())
    if (p != &CurrentPrompt() && p->open && p->visible) Figures(*p, out);
  return out;
}
// The navigator is one figure, its map, drawn by the panel itself.
bool OnTheNavigatorsMap(float x, float y) {
  const CNavigatorPanel& nav = HudPanels().navigator;
  return nav.open && nav.visible && Inside(MovedRect(nav.bounds, nav.LayoutEntity()), x, y);
}
// The smallest shown control at a point of the screen.
const CWidget* ControlAt(float x, float y) {
  const CWidget* found = nullptr;
  for (const CWidget* w : OpenFigures())
    if (Inside(ScreenRect(*w), x, y) && (!found || ScreenRect(*w).x2 - ScreenRect(*w).x1 <
                                                       ScreenRect(*found).x2 - ScreenRect(*found).x1))
      found = w;
  return found;
}

class LessonProgram : public TestGameProgram {
 public:
  LessonPlan plan;

 protected:
  void AfterGameFrame() override {
    if (giveUp_.Over()) {
      const CCardPanel& card = HudPanels().card;
      return End("gave up at prompt " + std::to_string(NewestPrompt()) + (card.open ? ", the card open" : ""));
    }
    if (!RunState().gameRunning || !CurrentPrompt().built || !RunState().startupFinished) return;
    if (!tasks_.empty()) {
      if (tasks_.front()()) tasks_.pop_front();
      return;
    }
    const int32_t id = NewestPrompt();
    if (id == handled_) return;
    CPromptPanel& prompt = CurrentPrompt();
    const PromptRecord* head = prompt.Head();
    // Measured once the message, its pointer and the panels have stood still
    // for the settling frames in a row: a pointer that grows anew as its step
    // moves on starts the count again.
    if (!prompt.open || prompt.animating || head == nullptr || (head->pointerShown && head->grow < 1.0f)) {
      still_ = 0;
      return;
    }
    for (CPanel* p : ShownPanels())
      if (p->animating) {
        still_ = 0;
        return;
      }
    // The construction panel a step speaks of opens once the city has
    // granted the rights asked for a moment before.
    const StepPlan* next = Plan(id - kStepPrompt);
    const CConstructionPanel& build = HudPanels().construction;
    if (next && next->named == Named::kConstruction && (!build.open || build.animating)) return;
    if (++still_ < kSettleFrames) return;
    still_ = 0;
    // The game's own notice ahead of the lesson's message ("Request
    // accepted"): the player reads it and presses its button.
    if (!head->onDismiss) return ClickOn([] { return CurrentPrompt().buttons[0]; });
    handled_ = id;
    // The level's opening message names the lesson: Continue.
    if (id <= kStepPrompt) return ClickOn([] { return CurrentPrompt().buttons[0]; });
    const StepPlan* s = Plan(id - kStepPrompt);
    if (s == nullptr) return End("step " + std::to_string(id - kStepPrompt) + " has no plan");
    Measure(*s);
    Queue(*s);
  }

 private:
  static constexpr int kSettleFrames = 60;

  static int32_t NewestPrompt() {
    const std::vector<int32_t>& open = OpenScriptPrompts();
    return open.empty() ? -1 : open.back();
  }
  const StepPlan* Plan(int32_t step) const {
    for (const StepPlan& s : plan.steps)
      if (s.step == step) return &s;
    return nullptr;
  }
  void End(const std::string& last) {
    rows_ += last + "\n";
    std::ofstream("result.txt") << rows_;
    RunState().quit = true;
  }

  // ---- Measuring the drawn frame

  static bool Red(uint32_t p) {  // 0x00BBGGRR
    const int r = int(p & 0xFF), g = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
    // The pointer's red, half seen at the box, over whatever lies behind.
    return r >= 120 && r >= std::max(g, b) + 80;
  }
  static UIRect Box() {
    CPromptPanel& prompt = CurrentPrompt();
    return MovedRect(prompt.backingRect, prompt.LayoutEntity());
  }
  void Measure(const StepPlan& s) {
    std::string row = std::to_string(plan.lesson) + "." + std::to_string(s.step) + ":";
    const std::vector<uint32_t> frame = ReadFrame();
    if (frame.empty()) {
      rows_ += row + " no frame\n";
      return;
    }
    const UIRect box = Box();
    const PromptRecord& head = *CurrentPrompt().Head();
    if (const char* shots = std::getenv("RC_LESSON_SHOTS")) Shoot(fs::path(shots) / (std::to_string(plan.lesson) + "_" +
                                                              g_look.api + std::to_string(g_look.width) + "_" +
                                                              g_look.language + "_" + std::to_string(s.step) + ".ppm"));
    if (head.pointerShown) row += " pointer " + PointerIn(frame) + ";";
    if (s.named != Named::kNothing) row += " panel " + Panel(s.named, box) + ";";
    rows_ += row + OverTheWords(box, s.step == 1) + "\n";
  }
  std::string PointerIn(const std::vector<uint32_t>& frame) {
    auto at = [&](int x, int y) { return frame[size_t((kHeight - 1 - y) * kWidth + x)]; };
    const PromptRecord& head = *CurrentPrompt().Head();
    return Pointer(at, Box(), head.targetX, head.targetY);
  }
  // What flies or rests over the words the player reads: the money bag
  // (set flying for the look) keeps off the box and every open panel, the
  // tooltip of a control under the resting pointer off the box. Each is
  // seen as the difference between the frame as drawn and the frame drawn
  // without it. Nothing is said of a step where both keep off. Where no
  // place is clear the bag is not drawn; at a lesson's first step, with
  // the top of the screen free, it must be.
  static std::string OverTheWords(const UIRect& box, bool bagSeen) {
    PlayMoneyGainAnimation();
    TutorFigureState& figure = TutorFigure();
    const bool flying = figure.moneyAnimating;
    CHoverInfo& hover = HoverInfo();
    const bool tip = hover.shown;
    std::vector<UIRect> read = {box};
    for (CPanel* p : ShownPanels())
      if (p != &CurrentPrompt() && p->open && p->visible && !p->noModel && p->LayoutEntity() != nullptr)
        read.push_back(MovedRect(p->bounds, p->LayoutEntity()));
    auto flies = [&](bool on) { figure.moneyAnimating = on && flying; };
    const int32_t bag = DrawnBy(flies, read);
    const int32_t tooltip = DrawnBy([&](bool on) { hover.shown = on && tip; }, {box});
    if (bag < 0 || tooltip < 0) return " no frame;";
    const bool bagDrawn = bag > 0 || !bagSeen || DrawnBy(flies, {{0, 0, kWidth, kHeight, 0.5f}}) != 0;
    // The bag flew for this look alone: the next steps' frames, their
    // pointers read in them, are the game's own.
    flies(false);
    std::string said;
    if (!bagDrawn)
      said += " no money bag drawn;";
    else if (bag > 0)
      said += " money bag over the words;";
    if (tooltip > 0) said += " tooltip over the box;";
    return said;
  }
  // The pixels inside the rects that what `show` turns on draws: the same
  // in every frame drawn with it, the same in every one drawn without, and
  // not the same with and without. Frames drawn on and off in a mixed order
  // (whatever moves from frame to frame, the tutor's head turning, a pulse,
  // is no part of it). Left on; -1 with no frame.
  static int32_t DrawnBy(const std::function<void(bool)>& show, const std::vector<UIRect>& rects) {
    constexpr bool kOn[] = {true, false, false, true, false, true, true, false};
    std::vector<uint32_t> frames[std::size(kOn)];
    for (size_t f = 0; f < std::size(kOn); ++f) {
      show(kOn[f]);
      frames[f] = ReadFrame();
      if (frames[f].empty()) return -1;
    }
    show(true);
    int32_t drawn = 0;
    for (const UIRect& r : rects)
      for (int y = std::max(0, int(r.y1)); y < std::min(kHeight, int(r.y2)); ++y)
        for (int x = std::max(0, int(r.x1)); x < std::min(kWidth, int(r.x2)); ++x) {
          const size_t i = size_t((kHeight - 1 - y) * kWidth + x);
          bool steady = true;
          for (size_t f = 2; f < std::size(kOn) && steady; ++f) steady = frames[f][i] == frames[kOn[f] ? 0 : 1][i];
          drawn += steady && frames[0][i] != frames[1][i];
        }
    return drawn;
  }
  // Once the step's pointer has moved on to the control `expected` gives
  // (after what the player did, `after`), its row as drawn; a pointer that
  // never gets there is said so.
  void PointerOnceAt(int32_t step, const std::string& after, std::function<const CWidget*()> expected) {
    auto wait = std::make_shared<started_programs::FrameWait>(kSecondsToMoveOn);
    tasks_.push_back([this, step, after, expected, wait] {
      const std::string row = std::to_string(plan.lesson) + "." + std::to_string(step) + " " + after + ":";
      const PromptRecord* head = CurrentPrompt().Head();
      const CWidget* control = expected();
      const bool there = head && head->pointerShown && control && control->visible &&
                         ControlAt(head->targetX, head->targetY) == control;
      if (!there || head->grow < 1.0f || control->ownerPanel->animating) {
        if (!wait->Over()) return false;
        rows_ += row + " pointer not at the control shown\n";
        return true;
      }
      if (++still_ < kSettleFrames) return false;
      still_ = 0;
      const std::vector<uint32_t> frame = ReadFrame();
      const std::string pointer = frame.empty() ? "" : PointerIn(frame);
      // The camera may still be on its way to the block chosen, the city
      // behind the pointer moving: read again until it settles.
      if (pointer != kReachesItsControl && !wait->Over()) return false;
      rows_ += row + (frame.empty() ? " no frame" : " pointer " + pointer + ";") + "\n";
      return true;
    });
  }
  // A frame drawn now and read before it is presented (after it the back
  // buffer holds nothing certain), as a screenshot is taken: the pixel at
  // the middle of each unit of the interface, last row first.
  static std::vector<uint32_t> ReadFrame() {
    uint32_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    CRenderer* renderer = GetRenderer();
    const bool drawn = renderer && DrawFrame();
    const bool read = renderer && renderer->ReadBackBuffer(&pixels, &w, &h) == 1;
    std::vector<uint32_t> out;
    if (read && pixels && w >= kWidth && h >= kHeight) {
      out.resize(size_t(kWidth * kHeight));
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const int px = int((float(x) + 0.5f) * float(w) / kWidth), py = int((float(y) + 0.5f) * float(h) / kHeight);
          out[size_t((kHeight - 1 - y) * kWidth + x)] = pixels[size_t(h - 1 - py) * size_t(w) + size_t(px)];
        }
    }
    std::free(pixels);
    if (drawn) renderer->Present();
    return out;
  }
  // With RC_LESSON_SHOTS set (to a folder), each measured step's frame as
  // the window shows it, for looking at a failure.
  static void Shoot(const fs::path& file) {
    uint32_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    CRenderer* renderer = GetRenderer();
    const bool drawn = renderer && DrawFrame();
    if (renderer && renderer->ReadBackBuffer(&pixels, &w, &h) == 1 && pixels) {
      std::ofstream out(file, std::ios::binary);
      out << "P6\n" << w << " " << h << "\n255\n";
      for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
          out.put(char(p & 0xFF)).put(char((p >> 8) & 0xFF)).put(char((p >> 16) & 0xFF));
        }
    }
    std::free(pixels);
    if (drawn) renderer->Present();
  }
  // Whether the box's words and buttons show through the card where it
  // covers the box: the part they share, drawn as it is and drawn with the
  // box's own controls hidden, must be the same.
  static std::string CardOverBox() {
    const CCardPanel& card = HudPanels().card;
    CPromptPanel& prompt = CurrentPrompt();
    const UIRect c = MovedRect(card.backing, card.LayoutEntity());
    const UIRect b = MovedRect(prompt.backingRect, prompt.LayoutEntity());
    const UIRect both{std::max(c.x1, b.x1), std::max(c.y1, b.y1), std::min(c.x2, b.x2), std::min(c.y2, b.y2), 0.5f};
    if (!(both.x1 < both.x2 && both.y1 < both.y2)) return "clear of the box";
    const std::vector<uint32_t> seen = ReadFrame();
    // The box's words (its message's lines) and buttons hidden for one frame.
    std::vector<CWidget*> hidden;
    for (CWidget* w = prompt.firstChild; w; w = w->nextSibling)
      if (w->visible) hidden.push_back(w), w->visible = false;
    PromptRecord& message = const_cast<PromptRecord&>(*prompt.Head());
    const int32_t lines = std::exchange(message.lineCount, 0);
    const std::vector<uint32_t> bare = ReadFrame();
    message.lineCount = lines;
    for (CWidget* w : hidden) w->visible = true;
    if (seen.empty() || bare.empty()) return "no frame";
    int32_t through = 0;
    for (int y = int(both.y1) + 1; y < int(both.y2) - 1; ++y)
      for (int x = int(both.x1) + 1; x < int(both.x2) - 1; ++x) {
        const size_t i = size_t((kHeight - 1 - y) * kWidth + x);
        through += seen[i] != bare[i];
      }
    return through ? std::to_string(through) + " pixels of the box show through" : "reads clean over the box";
  }
  // The red pixels joined to the ring just outside the box: whether there
  // are any, whether they reach the control at the target, and whether they
  // lie on another control.
  template <class At>
  std::string Pointer(At at, const UIRect& box, float tx, float ty) {
    std::vector<uint8_t> seen(size_t(kWidth * kHeight), 0);
    // The bidders' tags are drawn in their players' colours, red among
    // them: no part of the pointer.
    const CAuctionBidPanel& bids = HudPanels().auctionBid;
    for (int32_t i = 0; i < 6 && bids.open; ++i)
      if (bids.tagShown[size_t(i)]) {
        const UIRect& t = bids.tags[size_t(i)].tag;
        for (int y = std::max(0, int(t.y1)); y <= std::min(kHeight - 1, int(t.y2)); ++y)
          for (int x = std::max(0, int(t.x1)); x <= std::min(kWidth - 1, int(t.x2)); ++x) seen[size_t(y * kWidth + x)] = 1;
      }
    std::vector<std::pair<int, int>> open, drawn;
    const int x1 = std::max(0, int(box.x1) - 6), x2 = std::min(kWidth - 1, int(box.x2) + 6);
    const int y1 = std::max(0, int(box.y1) - 6), y2 = std::min(kHeight - 1, int(box.y2) + 6);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (!seen[size_t(y * kWidth + x)] && !Inside(box, float(x), float(y)) && Red(at(x, y)))
          open.push_back({x, y}), seen[size_t(y * kWidth + x)] = 1;
    if (open.empty()) return "not drawn from the box";
    // The words of the other panels' texts the pointer passes under where
    // it cannot go round them: it is left out there, not cut. The red is
    // followed on through a word's line and as far round it as the
    // pointer's half width and a unit, the stretch the pointer leaves out.
    std::vector<UIRect> words;
    for (CPanel* p : ShownPanels())
      if (p != &CurrentPrompt() && p->open && p->visible)
        for (const UIRect& l : p->drawnLines)
          if (!Inside(l, tx, ty)) words.push_back({l.x1 - 6, l.y1 - 6, l.x2 + 6, l.y2 + 6, l.depth});
    auto underAWord = [&](int x, int y) {
      return std::any_of(words.begin(), words.end(), [&](const UIRect& w) { return Inside(w, float(x), float(y)); });
    };
    while (!open.empty()) {
      const auto [x, y] = open.back();
      open.pop_back();
      if (Red(at(x, y))) drawn.push_back({x, y});
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || seen[size_t(ny * kWidth + nx)]) continue;
        if (Inside(box, float(nx), float(ny)) || !(Red(at(nx, ny)) || underAWord(nx, ny))) continue;
        seen[size_t(ny * kWidth + nx)] = 1;
        open.push_back({nx, ny});
      }
    }
    const CWidget* control = ControlAt(tx, ty);
    // The navigator's map is pointed at where it is; a spot with no control
    // shows nothing to point at.
    if (control == nullptr && !OnTheNavigatorsMap(tx, ty)) return "points at nothing";
    const UIRect target = control ? ScreenRect(*control) : UIRect{tx - 8, ty - 8, tx + 8, ty + 8};
    const UIRect near{target.x1 - 2, target.y1 - 2, target.x2 + 2, target.y2 + 2};
    bool reaches = std::any_of(drawn.begin(), drawn.end(),
                               [&](auto p) { return Inside(near, float(p.first), float(p.second)); });
    // A thin line of the city drawn across the pointer (a block's corner
    // marker) cuts its red but not the pointer: from the red's end nearest
    // the control, the way on to the control is red but for such cuts.
    if (!reaches) {
      const float cx = (target.x1 + target.x2) / 2, cy = (target.y1 + target.y2) / 2;
      const auto end = *std::min_element(drawn.begin(), drawn.end(), [&](auto a, auto b) {
        return std::hypot(a.first - cx, a.second - cy) < std::hypot(b.first - cx, b.second - cy);
      });
      const int steps = int(std::hypot(end.first - cx, end.second - cy));
      int red = 0, walked = 0;
      for (int k = 1; k <= steps; ++k) {
        const float x = end.first + (cx - end.first) * float(k) / float(steps);
        const float y = end.second + (cy - end.second) * float(k) / float(steps);
        if (Inside(near, x, y)) break;
        ++walked;
        red += Red(at(int(x + 0.5f), int(y + 0.5f)));
      }
      reaches = walked > 0 && red * 10 >= walked * 9;
    }
    if (!reaches) return "does not reach its control";
    if (CoversATitle(drawn)) return "covers a column title";
    // The other controls, and every figure a panel draws itself.
    std::vector<UIRect> others;
    for (const CWidget* f : OpenFigures())
      if (f != control && !Inside(ScreenRect(*f), tx, ty)) others.push_back(ScreenRect(*f));
    for (CPanel* p : ShownPanels())
      if (p != &CurrentPrompt() && p->open && p->visible) SelfDrawn(*p, tx, ty, others);
    int32_t crossed = 0;
    for (const UIRect& r : others) {
      const auto on = std::count_if(drawn.begin(), drawn.end(), [&](auto p) {
        return p.first > r.x1 + 1 && p.first < r.x2 - 1 && p.second > r.y1 + 1 && p.second < r.y2 - 1;
      });
      crossed += on > 8;
    }
    return crossed ? "crosses " + std::to_string(crossed) + " other controls" : kReachesItsControl;
  }
  // Each letter `draw` lays out, where its drawing puts it, heard from the
  // text system (nothing reaches the screen).
  static std::vector<UIRect> LettersOf(const std::function<void()>& draw) {
    std::vector<UIRect> letters;
    Ui().text->SetGlyphCallback([&letters](const GlyphRecord&, int32_t w, int32_t h, float x, float y, float,
                                           uint8_t, void*) {
      letters.push_back(UIRect{x, y, x + float(w), y + float(h), 0.5f});
    });
    draw();
    InstallGlyphBatcher();
    return letters;
  }
  // Whether the pointer lies on a word of the business panel's column
  // titles: any of its pixels inside a letter as the text system lays it
  // out (drawn nowhere).
  static bool CoversATitle(const std::vector<std::pair<int, int>>& drawn) {
    CBusinessPanel& business = HudPanels().business;
    if (!business.open || !business.visible) return false;
    const std::vector<UIRect> letters = LettersOf([&business] {
      for (CTextRect& t : business.titles) t.Draw(business.LayoutEntity());
    });
    return std::any_of(drawn.begin(), drawn.end(), [&](auto p) {
      return std::any_of(letters.begin(), letters.end(), [&](const UIRect& l) {
        return p.first > l.x1 && p.first < l.x2 - 1 && p.second > l.y1 && p.second < l.y2 - 1;
      });
    });
  }
  // What a panel draws itself, outside its controls, but for a figure at
  // the target: each letter of its own texts where its drawing puts it,
  // heard from the text system as it lays the letters out (nothing reaches
  // the screen), and the shapes it tells of (the bid panel's title strip
  // and bidders' tags).
  static void SelfDrawn(CPanel& p, float tx, float ty, std::vector<UIRect>& out) {
    const std::vector<UIRect> letters = LettersOf([&p] {
      p.title.Draw(p.LayoutEntity());
      p.DrawSelf();
    });
    for (const UIRect& l : letters)
      if (!Inside(l, tx, ty)) out.push_back(l);
    p.DrawnFigures(tx, ty, out);
  }
  static std::string Clear(const CPanel& p, const UIRect& box) {
    if (!p.open || p.animating) return "not open";
    std::vector<const CWidget*> figures;
    Figures(p, figures);
    for (const CWidget* f : figures)
      if (Overlap(ScreenRect(*f), box)) return "under the box";
    for (CPanel* other : ShownPanels())
      if (other != &p && other != &CurrentPrompt() && other->open) {
        std::vector<const CWidget*> theirs;
        Figures(*other, theirs);
        for (const CWidget* f : figures)
          for (const CWidget* t : theirs)
            if (Overlap(ScreenRect(*f), ScreenRect(*t))) return "under another panel";
      }
    return "open and clear";
  }
  static std::string Panel(Named named, const UIRect& box) {
    HudPanelObjects& h = HudPanels();
    switch (named) {
      case Named::kSelection: return Clear(h.selection, box);
      case Named::kConstruction: return Clear(h.construction, box);
      case Named::kBusiness: return Clear(h.business, box);
      case Named::kBids: return Clear(h.auctionBid, box);
      case Named::kStatistics:
        if (!h.stats.Expanded()) return "folded";
        return Clear(h.stats, box);
      case Named::kCardPutAway: return h.card.open ? "card still open" : "card put away";
      case Named::kNothing: break;
    }
    return "";
  }

  // ---- The player's hand

  // A point of the interface's units, where the window shows it: the
  // window's scale learnt from a move through its input.
  static void PointerTo(float x, float y) {
    platform::InputMessageSink* sink = platform::GetInputMessageSink();
    if (sink == nullptr) return;
    sink->OnPointerMoved(1000, 1000);
    const float sx = g_InputState.uiPointX / 1000.5f, sy = g_InputState.uiPointY / 1000.5f;
    if (sx <= 0 || sy <= 0) return;
    sink->OnPointerMoved(int32_t(x / sx), int32_t(y / sy));
  }
  static void Buttons(uint32_t flags) {
    if (platform::InputMessageSink* sink = platform::GetInputMessageSink()) sink->OnMouseButtons(flags);
  }
  // A click at the point `where` gives once it can (the control shown).
  void Click(std::function<bool(float&, float&)> where) {
    auto x = std::make_shared<float>(), y = std::make_shared<float>();
    auto wait = std::make_shared<int>(0);
    tasks_.push_back([=] {
      if (!where(*x, *y)) return false;
      PointerTo(*x, *y);
      return true;
    });
    tasks_.push_back([=] { return ++*wait > 2; });
    tasks_.push_back([=] {
      Buttons(platform::kMouseLeft);
      *wait = 0;
      return true;
    });
    tasks_.push_back([=] { return ++*wait > 2; });
    tasks_.push_back([] {
      Buttons(0);
      return true;
    });
  }
  void ClickOn(std::function<const CWidget*()> widget) {
    Click([widget](float& x, float& y) {
      const CWidget* w = widget();
      if (w == nullptr || !w->visible || w->inputDisabled || w->ownerPanel == nullptr || !w->ownerPanel->open ||
          w->ownerPanel->animating)
        return false;
      const UIRect r = ScreenRect(*w);
      x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
      return true;
    });
  }
  void PickOnTheNavigator() {
    Click([this](float& x, float& y) {
      CNavigatorPanel& nav = HudPanels().navigator;
      const int32_t b = FindBlockByKey(plan.block);
      if (b < 0 || !nav.open || nav.animating) return false;
      const MapPoint p = MapPosition(MapCentre(nav.view.map, nav.LayoutEntity()), g_Blocks[size_t(b)].CentreX,
                                     g_Blocks[size_t(b)].CentreZ);
      x = p.x, y = p.y;
      return true;
    });
  }
  static bool Covered(float x, float y) {
    const CPromptPanel& prompt = CurrentPrompt();
    return prompt.open && Inside(MovedRect(prompt.backingRect, prompt.LayoutEntity()), x, y);
  }
  // The construction panel as the step's words ask: Business, its first
  // use, a plot dragged between two free lots in sight, Build; then the
  // clock at fast speed until the shop opens.
  void BuildAShop() {
    CConstructionPanel& build = HudPanels().construction;
    // Asking for the rights has opened it.
    tasks_.push_back([&build] { return build.open && !build.animating; });
    Click([&build](float& x, float& y) {
      const CListBox* list = build.typeList;
      if (!build.open || build.animating || !list->visible || list->count < 1) return false;
      const UIRect r = MovedRect(list->Rect(), build.LayoutEntity());
      x = (r.x1 + r.x2) / 2, y = r.y1 + 0.5f * float(std::max(list->text.lineHeight, 1));
      return true;
    });
    Click([&build](float& x, float& y) {
      const CRichTextRect3* list = build.useList;
      if (build.step != kStepUse || !list->visible) return false;
      for (int32_t line = 0; line < list->LongerColumn(); ++line) {
        if (list->GetLineValue(line) < 0 || list->lineTag[size_t(line)] != 1) continue;
        const UIRect r = MovedRect(list->Rect(), build.LayoutEntity());
        x = (r.x1 + r.x2) / 2;
        y = r.y1 + 3 + (float(line - std::max(0, list->left.firstLine)) + 0.5f) * float(list->left.lineHeight);
        return true;
      }
      return false;
    });
    auto ends = std::make_shared<std::pair<int32_t, int32_t>>(-1, -1);
    tasks_.push_back([&build, ends, this] {
      if (build.step != kStepPlot) return false;
      *ends = FreePlotInSight(build);
      if (ends->first < 0) return false;
      PointerTo(LotX(ends->first), LotY(ends->first));
      return true;
    });
    auto wait = std::make_shared<int>(0);
    tasks_.push_back([wait] { return ++*wait > 4; });
    tasks_.push_back([wait] {
      Buttons(platform::kMouseLeft);
      *wait = 0;
      return true;
    });
    tasks_.push_back([wait] { return ++*wait > 4; });
    tasks_.push_back([ends, wait] {
      PointerTo(LotX(ends->second), LotY(ends->second));
      *wait = 0;
      return true;
    });
    tasks_.push_back([wait] { return ++*wait > 4; });
    tasks_.push_back([] {
      Buttons(0);
      return true;
    });
    ClickOn([&build] { return build.step == kStepDesign && build.preview ? build.buildButton : nullptr; });
    CNavButtonPanel& nav = HudPanels().viewButtons;
    ClickOn([&build, &nav] { return build.open ? nullptr : nav.buttons[1]; });
  }
  // The middle of a lot of the block, in the interface's units (the city
  // is projected on the renderer's pixels).
  static float LotX(int32_t lot) { return LotDragState().cellX[lot] * kWidth / float(g_RendererSettings.width); }
  static float LotY(int32_t lot) { return LotDragState().cellY[lot] * kHeight / float(g_RendererSettings.height); }
  // The first free plot the chosen use allows whose corner lots lie on the
  // screen, clear of the construction panel and the lesson's box.
  std::pair<int32_t, int32_t> FreePlotInSight(const CConstructionPanel& build) const {
    ComputeLotGrid();
    const CBlock& block = g_Blocks[size_t(FindBlockByKey(plan.block))];
    const UIRect panel = MovedRect(build.ElementRect("P_MAIN_MAIN_WINDOW"), build.LayoutEntity());
    auto inSight = [&](int32_t lot) {
      const float x = LotX(lot), y = LotY(lot);
      return x > 8 && x < kWidth - 8 && y > 8 && y < kHeight - 8 && !Inside(panel, x, y) && !Covered(x, y);
    };
    return FirstFreePlot(block, g_BusinessTypes[size_t(build.use)], inSight);
  }
  void Queue(const StepPlan& s) {
    CSelectionInfoPanel& info = HudPanels().selection;
    switch (s.move) {
      case Move::kContinue: ClickOn([] { return CurrentPrompt().buttons[0]; }); break;
      case Move::kNavigator: PickOnTheNavigator(); break;
      case Move::kPointedAt: {
        const float tx = CurrentPrompt().Head()->targetX, ty = CurrentPrompt().Head()->targetY;
        ClickOn([tx, ty] { return ControlAt(tx, ty); });
        break;
      }
      case Move::kLease:
        if (CurrentInfoSelection().block != FindBlockByKey(plan.block)) PickOnTheNavigator();
        ClickOn([&info] { return info.ModeButton(1); });
        ClickOn([&info] { return info.blockPage.leaseButton; });
        break;
      case Move::kLeaseByThePointer:
        PickOnTheNavigator();
        PointerOnceAt(s.step, "block chosen", [&info] { return info.ModeButton(1); });
        ClickOn([&info] { return info.ModeButton(1); });
        PointerOnceAt(s.step, "lease page", [&info] { return info.blockPage.leaseButton; });
        ClickOn([&info] { return info.blockPage.leaseButton; });
        break;
      case Move::kRights:
        ClickOn([&info] { return info.ModeButton(2); });
        ClickOn([&info] { return info.blockPage.rightsButton; });
        break;
      case Move::kCardOk: {
        // The card the lesson deals comes in a moment.
        tasks_.push_back([] { return PlayerTable().Local() && PlayerTable().Local()->Chance().CardState() == kCardDealt; });
        const float tx = CurrentPrompt().Head()->targetX, ty = CurrentPrompt().Head()->targetY;
        ClickOn([tx, ty] { return ControlAt(tx, ty); });
        // The card, come in front of the box, read as drawn.
        tasks_.push_back([this, step = s.step] {
          const CCardPanel& card = HudPanels().card;
          if (!card.open || card.animating || ++still_ < kSettleFrames) return false;
          still_ = 0;
          rows_ += std::to_string(plan.lesson) + "." + std::to_string(step) + " card: " + CardOverBox() + "\n";
          return true;
        });
        ClickOn([] { return HudPanels().card.buttons[kCardButtonOk]; });
        break;
      }
      case Move::kStatsNext: ClickOn([] { return HudPanels().stats.next; }); break;
      case Move::kBuildShop: BuildAShop(); break;
      case Move::kWait: break;
      case Move::kBid: {
        CAuctionBidPanel& bid = HudPanels().auctionBid;
        ClickOn([&bid] { return bid.LocalMayAct() ? bid.buttons[kBidPlus50] : nullptr; });
        break;
      }
      case Move::kStop: End("stopped"); break;
    }
  }

  std::deque<std::function<bool()>> tasks_;
  std::string rows_;
  int still_ = 0;
  started_programs::FrameWait giveUp_{kSecondsToGiveUp};
  int32_t handled_ = -1;
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void RunLesson(const fs::path& dir, const LessonPlan& plan, const Look& look) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  g_look = look;
  std::ofstream(dir / "config.cfg") << "SysSetup api " << look.api << "\nSysSetup Window 1\nSysSetup width "
                                    << look.width << "\nSysSetup height " << look.height
                                    << "\nSysSetup bitdepth 32\nSysSetup NoMovie 1\nSTARTLEVEL "
                                    << 100000 + plan.lesson << "\n";
  // OpenGL draws in the program's own window on SDL's off-screen display,
  // where its frame can be read back.
  if (std::string(look.api) == "Software") platform::SetHeadless(true);
  else InstallOffscreenWindows(true);
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  TheGame().Prepare();
  static LessonProgram program;
  program.plan = plan;
  ::_exit(WinMain(("FRONTEND L " + std::string(look.language)).c_str(), program));
}

// A lesson of the table played on a look.
struct LessonRun {
  size_t lesson;
  Look look;
};
std::vector<LessonRun> Runs() {
  std::vector<LessonRun> runs;
  for (size_t i = 0; i < std::size(kLessons); ++i) runs.push_back({i, kPlain});
  // The price lesson, whose pointer comes down to the first price's arrow
  // under the column titles, as long as each language words them.
  constexpr size_t kPrices = 4;
  for (const Look& look : {Look{"Software", 1024, 768, "spa"}, Look{"Software", 640, 480, "hol"}})
    runs.push_back({kPrices, look});
  return runs;
}

// A run as the test's name and log show it.
void PrintTo(const LessonRun& run, std::ostream* out) {
  *out << "lesson " << kLessons[run.lesson].lesson << ", " << run.look.api << " " << run.look.width << "x"
       << run.look.height << ", " << run.look.language;
}

class LessonPointersTest : public ::testing::TestWithParam<LessonRun> {};

// The table: each lesson's measured steps as they must read.
const char* const kExpected[] = {
    "1.1:\n1.2:\n1.3: pointer from the box to its control;\n"
    "1.4: pointer from the box to its control; panel open and clear;\n1.5:\nstopped\n",
    "2.1:\n2.2: pointer from the box to its control;\n2.3: pointer from the box to its control; panel open and clear;\n"
    "2.4: pointer from the box to its control; panel open and clear;\n2.5:\nstopped\n",
    "3.1:\n3.2: pointer from the box to its control;\n"
    "3.2 block chosen: pointer from the box to its control;\n3.2 lease page: pointer from the box to its control;\n"
    "3.3: pointer from the box to its control; panel open and clear;\n"
    "3.4:\nstopped\n",
    "4.1:\n4.2: pointer from the box to its control;\n"
    "4.2 block chosen: pointer from the box to its control;\n4.2 lease page: pointer from the box to its control;\n"
    "4.3: pointer from the box to its control; panel open and clear;\n"
    "4.4: panel open and clear;\nstopped\n",
    "5.1:\n5.2: pointer from the box to its control;\n"
    "5.2 block chosen: pointer from the box to its control;\n5.2 lease page: pointer from the box to its control;\n"
    "5.3: pointer from the box to its control; panel open and clear;\n"
    "5.4: panel open and clear;\n"
    "5.5: pointer from the box to its control; panel open and clear;\n"
    "5.6: pointer from the box to its control; panel open and clear;\n"
    "5.7: pointer from the box to its control; panel open and clear;\n5.8:\nstopped\n",
    "6.1:\n6.2: pointer from the box to its control;\n"
    "6.2 block chosen: pointer from the box to its control;\n6.2 lease page: pointer from the box to its control;\n"
    "6.3: pointer from the box to its control; panel open and clear;\n"
    "6.4: panel open and clear;\nstopped\n",
    "7.1:\n7.2: pointer from the box to its control;\n"
    "7.2 block chosen: pointer from the box to its control;\n7.2 lease page: pointer from the box to its control;\n"
    "7.3: pointer from the box to its control; panel open and clear;\n"
    "7.4: panel open and clear;\nstopped\n",
    "8.1:\n8.2:\n8.3: pointer from the box to its control; panel open and clear;\n8.4:\nstopped\n",
    "9.1:\n9.2: pointer from the box to its control;\n"
    "9.2 block chosen: pointer from the box to its control;\n9.2 lease page: pointer from the box to its control;\n"
    "9.3: pointer from the box to its control; panel open and clear;\n"
    "stopped\n",
    "10.1:\n10.2: pointer from the box to its control;\n10.2 card: clear of the box\n10.3: panel card put away;\nstopped\n",
    "11.1:\n11.2: pointer from the box to its control;\n11.3: panel open and clear;\n11.4:\nstopped\n",
    "12.1:\n12.2: pointer from the box to its control;\n"
    "12.2 block chosen: pointer from the box to its control;\n12.2 lease page: pointer from the box to its control;\n"
    "12.3:\nstopped\n",
};
static_assert(std::size(kExpected) == std::size(kLessons));

TEST_P(LessonPointersTest, EachStepsPointerAndPanelAsDrawn) {
  const LessonRun& run = GetParam();
  const LessonPlan& plan = kLessons[run.lesson];
#if defined(__SANITIZE_ADDRESS__)
  // Lesson 5 waits game hours for its shop: too long a stretch for the
  // sanitizer build.
  if (plan.lesson == 5) GTEST_SKIP();
#endif
  const fs::path dir = LinkedGameFolder("rc_lesson_pointers_" + std::to_string(plan.lesson) + "_" + run.look.api +
                                        std::to_string(run.look.width) + run.look.language);
  fs::create_directories(dir / "profiles" / "ada");
  const pid_t pid = ::fork();
  if (pid == 0) RunLesson(dir, plan, run.look);
  int status = 0;
  const bool ended = AwaitTestGame(pid, dir, status);
  const std::string log = Read(dir / "out.log");
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log.substr(0, 4000);
  EXPECT_EQ(Read(dir / "result.txt"), kExpected[run.lesson]) << log.substr(0, 4000);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonPointersTest, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<LessonRun>& info) {
                           const Look& look = info.param.look;
                           std::string name = "Lesson" + std::to_string(kLessons[info.param.lesson].lesson);
                           if (std::string(look.language) != kPlain.language)
                             name += std::string(look.api == std::string("D3D") ? "OpenGL" : look.api) +
                                     std::to_string(look.width) + look.language;
                           return name;
                         });

}  // namespace
