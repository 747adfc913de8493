#include "panels/prompt_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "panels/panel_drawing.h"
#include "panels/panel_links.h"
#include "script/interface_bindings.h"
#include "session/scenarios.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_controls.h"
#include "ui/panel_manager.h"
#include "ui/prompt_keys.h"
#include "ui/ui_services.h"
#include "visuals/overlay/tutor_figure.h"

namespace {

constexpr float kPointerHalfWidth = 5.0f;
// The pointer's head: half its width at the base, and its length.
constexpr float kHeadHalfWidth = 10.0f, kHeadLength = 12.0f;
// Half the size of the place pointed at where no control lies there (a
// spot on the navigator's map).
constexpr float kSpotHalf = 8.0f;

bool Contains(const UIRect& r, float x, float y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }
bool SameRect(const UIRect& a, const UIRect& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }
float Area(const UIRect& r) { return (r.x2 - r.x1) * (r.y2 - r.y1); }

float WayLength(const std::vector<RoutePoint>& way) {
  float total = 0;
  for (size_t i = 1; i < way.size(); ++i) total += std::hypot(way[i].x - way[i - 1].x, way[i].y - way[i - 1].y);
  return total;
}

// The way's first `length` units.
std::vector<RoutePoint> WayUpTo(const std::vector<RoutePoint>& way, float length) {
  std::vector<RoutePoint> out{way.front()};
  for (size_t i = 1; i < way.size(); ++i) {
    const RoutePoint a = way[i - 1], z = way[i];
    const float seg = std::hypot(z.x - a.x, z.y - a.y);
    if (seg >= length) {
      const float f = seg > 0 ? length / seg : 0;
      out.push_back({a.x + (z.x - a.x) * f, a.y + (z.y - a.y) * f});
      return out;
    }
    out.push_back(z);
    length -= seg;
  }
  return out;
}

// The stretches of the run from a to z, `half` wide either side, that lie
// over none of `words` (a unit kept clear round each), as fractions of the
// run from a.
// A word's rect, a unit kept clear round it, seen from the run a to z: how
// far along the run and how far to its side it reaches.
struct SeenFromRun {
  float along[2] = {1e9f, -1e9f}, across[2] = {1e9f, -1e9f};
  SeenFromRun(RoutePoint a, RoutePoint z, const UIRect& w) {
    const float length = std::hypot(z.x - a.x, z.y - a.y);
    const float ux = (z.x - a.x) / length, uy = (z.y - a.y) / length;
    for (const float x : {w.x1 - 1, w.x2 + 1})
      for (const float y : {w.y1 - 1, w.y2 + 1}) {
        const float t = (x - a.x) * ux + (y - a.y) * uy, n = (y - a.y) * ux - (x - a.x) * uy;
        along[0] = std::min(along[0], t), along[1] = std::max(along[1], t);
        across[0] = std::min(across[0], n), across[1] = std::max(across[1], n);
      }
  }
};

std::vector<std::pair<float, float>> ClearStretches(RoutePoint a, RoutePoint z, float half,
                                                    const std::vector<UIRect>& words) {
  const float length = std::hypot(z.x - a.x, z.y - a.y);
  if (length <= 0) return {};
  std::vector<std::pair<float, float>> over;
  for (const UIRect& w : words) {
    const SeenFromRun seen(a, z, w);
    const float* along = seen.along;
    const float* across = seen.across;
    if (across[1] <= -half || across[0] >= half || along[1] <= 0 || along[0] >= length) continue;
    over.push_back({std::max(0.0f, along[0] / length), std::min(1.0f, along[1] / length)});
  }
  std::sort(over.begin(), over.end());
  std::vector<std::pair<float, float>> clear;
  float from = 0;
  for (const auto& [o1, o2] : over) {
    if (o1 > from) clear.push_back({from, o1});
    from = std::max(from, o2);
  }
  if (from < 1) clear.push_back({from, 1});
  return clear;
}

// The head's half width on the run a to z: narrower than its full width
// where a word stands beside it (not across its middle line), down to the
// shaft's, so between two words it still ends in a point.
float HeadHalfWidth(RoutePoint a, RoutePoint z, const std::vector<UIRect>& words) {
  const float length = std::hypot(z.x - a.x, z.y - a.y);
  float half = kHeadHalfWidth;
  if (length <= 0) return half;
  for (const UIRect& w : words) {
    const SeenFromRun seen(a, z, w);
    if (seen.along[1] <= 0 || seen.along[0] >= length || (seen.across[0] < 0 && seen.across[1] > 0)) continue;
    half = std::min(half, seen.across[0] >= 0 ? seen.across[0] : -seen.across[1]);
  }
  return std::max(half, kPointerHalfWidth);
}

// The smallest shown control of `w`'s tree at (x, y), on the screen.
void FindControlAt(CWidget& w, float x, float y, CWidget*& found, UIRect& foundRect) {
  for (CWidget* c = w.firstChild; c; c = c->nextSibling) {
    if (!c->visible) continue;
    const UIRect r = MovedRect(c->Rect(), c->OwnerModel());
    if (Contains(r, x, y) && (found == nullptr || Area(r) <= Area(foundRect))) found = c, foundRect = r;
    FindControlAt(*c, x, y, found, foundRect);
  }
}

bool HasShownChild(const CWidget& w) {
  for (const CWidget* c = w.firstChild; c; c = c->nextSibling)
    if (c->visible) return true;
  return false;
}

// The shown controls of `w`'s tree that draw something (those with no
// shown children), on the screen, but for what lies under the pointer's
// target (the control itself, a backing behind it).
void CollectFigures(const CWidget& w, const UIRect& target, std::vector<UIRect>& figures) {
  for (const CWidget* c = w.firstChild; c; c = c->nextSibling) {
    if (!c->visible) continue;
    if (HasShownChild(*c)) {
      CollectFigures(*c, target, figures);
      continue;
    }
    const UIRect r = MovedRect(c->Rect(), c->OwnerModel());
    if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
    if (Contains(r, (target.x1 + target.x2) / 2, (target.y1 + target.y2) / 2)) continue;
    figures.push_back(r);
  }
}

constexpr uint32_t kPointerColour = 0xFFFF0000u;
constexpr int32_t kLabelFont = 3;
constexpr int32_t kHighlightImages[3] = {79, 81, 80};  // normal, pressed, hover
constexpr int32_t kPlainImages[3] = {85, 87, 86};
// The main text's fonts, largest first: a long message (a lesson's step in
// German) takes the first in which all of it shows.
constexpr int32_t kMainTextFonts[] = {0, 1, 2};

}  // namespace

CPromptPanel::CPromptPanel(int32_t controlBase, int32_t lockSlot)
    : controlBase_(controlBase), lockSlot_(lockSlot) {
  for (int32_t i = 0; i < kPromptRecords; ++i) records_.push_back(std::make_unique<PromptRecord>());
}

void CPromptPanel::Build() {
  tooltipsKeepOff = true;
  backingRect = ElementRect("PROMPT_MAIN_BACKING");
  titleRect = ElementRect("PROMPT_TITLE_AREA");
  portraitRect = ElementRect("PROMPT_PORTRAIT");
  mainRect = backingRect;
  mainRect.y2 = (3 * backingRect.y2 + backingRect.y1) / 4 + 2;
  // The main text starts below the title where the title lies in the backing.
  if (titleRect.y2 > mainRect.y1 && titleRect.y2 < mainRect.y2) mainRect.y1 = titleRect.y2 + 2;
  portraitTextRect = mainRect;
  portraitTextRect.x1 = portraitRect.x2;
  buttonWidth = float(UIImageWidth(kPromptButtonImage));
  buttonHeight = float(UIImageHeight(kPromptButtonImage));
  queue.clear();
  building = nullptr;
  for (auto& r : records_) {
    r->lineCount = 0;
    CTextRect& title = r->lines[0];
    title.Attach(titleRect.x1, titleRect.y1, titleRect.x2, titleRect.y2, this, this, 0);
    title.SetAlignment(4, 4, kKeepAlignmentValue);
    title.SetFont(3);
    title.Clear();
    title.AddText("Place Subject Here!!!");
    CTextRect& main = r->lines[1];
    main.Attach(mainRect.x1, mainRect.y1, mainRect.x2, mainRect.y2, this, this, 1);
    main.SetAlignment(4, 4, kKeepAlignmentValue);
    main.SetFont(0);
    main.Clear();
    main.AddText("Place the main String in here. It could be quite long so make sure it wraps over lines etc "
                 "and does not encroach on buttons... ");
    r->lineCount = 2;
    r->buttonCount = 0;
    r->inUse = false;
  }
  for (int32_t i = kPromptButtons - 1; i >= 0; --i) {
    CIconButton* b = buttons[size_t(i)] = CreatePushButton(*this, i, UIRect{}, kLabelFont);
    SetButtonImages(*b, kHighlightImages[0], kHighlightImages[1], -1, kHighlightImages[2], -1);
    b->SetLabel("No String!!");
    b->visible = false;
  }
  EnterControlSlots();
  // Every Open starts a prompt, also while one is on screen.
  reopen = true;
  layer = 0;
}

void CPromptPanel::EnterControlSlots() {
  for (int32_t i = 0; i < 3; ++i) SetInterfaceControl(controlBase_ + i, buttons[size_t(i)]);
  SetInterfaceControl(lockSlot_, this);
}

void CPromptPanel::InitRecord(PromptRecord& r) {
  r.inUse = true;
  r.timeoutTicks = kPromptDefaultTimeout;
  r.timeoutOn = true;
  r.callback = nullptr;
  r.onDismiss = nullptr;
  r.userValue = 0;
  r.defaultButton = 0;
  r.pointerShown = false;
  r.targetX = r.targetY = r.grow = 0;
  r.portrait = -1;
  r.buttonCount = 0;
  r.buttonText.fill(0);
  r.highlighted.fill(true);
  r.coloured = false;
  r.mainFill = nullptr;
  CTextRect& main = r.lines[1];
  main.SetRect(mainRect.x1, mainRect.y1, mainRect.x2, mainRect.y2);
  main.SetAlignment(4, 4, kKeepAlignmentValue);
  main.lineSpacing = 2;
  main.breakLongWords = true;  // a warning's path stays inside the notice
  main.SetFont(0);
}

PromptRecord* CPromptPanel::TakeRecord() {
  for (auto& r : records_)
    if (!r->inUse) {
      InitRecord(*r);
      return r.get();
    }
  if (int32_t(records_.size()) < kPromptQueueLimit) {
    records_.push_back(std::make_unique<PromptRecord>());
    PromptRecord& r = *records_.back();
    for (int32_t l = 0; l < 2; ++l) r.lines[size_t(l)].Attach(0, 0, 0, 0, this, this, l);
    r.lines[0].SetRect(titleRect.x1, titleRect.y1, titleRect.x2, titleRect.y2);
    r.lines[0].SetAlignment(4, 4, kKeepAlignmentValue);
    r.lines[0].SetFont(3);
    r.lineCount = 2;
    InitRecord(r);
    return &r;
  }
  // Full: the last opened prompt is taken again as it is.
  return building;
}

bool CPromptPanel::LocksControls() const {
  return Session().inGame && !ScenarioManager().IsTutorialRunning();
}

void CPromptPanel::Lock() {
  CPanelManager* set = lockSet ? lockSet : manager;
  if (set == nullptr) return;
  // Every control of the set but the prompt itself and its buttons.
  DisableAllControls(*set, lockSlot_);
  for (int32_t i = 0; i < 3; ++i) EnableHudControl(controlBase_ + i);
  locked = true;
}

void CPromptPanel::Unlock() {
  CPanelManager* set = lockSet ? lockSet : manager;
  if (set && locked) EnableAllControls(*set);
  locked = false;
}

void CPromptPanel::OnOpen() {
  if (LocksControls()) Lock();
  UnblockInput();
  raiseRequest = true;
  layer = 0;
  PromptRecord* r = TakeRecord();
  if (r == nullptr) return;
  building = r;
  if (std::find(queue.begin(), queue.end(), r) == queue.end()) queue.push_back(r);
  if (queue.front() == r) firstFrame = true;
  LayOut();
  SetLogicSpeed(false);
}

void CPromptPanel::LayOut() {
  for (CIconButton* b : buttons) b->visible = false;
  const PromptRecord* r = Head();
  if (r == nullptr) return;
  const int32_t n = std::clamp(r->buttonCount, 0, kPromptButtons);
  const float width = backingRect.x2 - backingRect.x1;
  const float gap = (width - float(n) * buttonWidth) / float(n + 1);
  const float y = (3 * backingRect.y2 + backingRect.y1) / 4 + 2;
  for (int32_t i = 0; i < n; ++i) {
    CIconButton& b = *buttons[size_t(i)];
    const float x = backingRect.x1 + gap + float(i) * (buttonWidth + gap);
    b.SetRect(x, y, x + buttonWidth, y + buttonHeight);
    b.visible = true;
    b.pressed = b.hovered = false;
    // A highlighted button's face is gold.
    b.SetLabelColour(r->highlighted[size_t(i)] ? kOnGoldLabelColour : 0);
    if (r->buttonText[size_t(i)] != 0) b.SetLabelId(r->buttonText[size_t(i)]);
    const int32_t* images = r->highlighted[size_t(i)] ? kHighlightImages : kPlainImages;
    SetButtonImages(b, images[0], images[1], -1, images[2], -1);
    if (r->coloured && i == 0) b.SetTint(80, 148, 34);
    else if (r->coloured && i == 1) b.SetTint(175, 6, 6);
    else b.ClearTint();
  }
}

// ---- The record being built -------------------------------------------------------

void CPromptPanel::UseColouredButtons() {
  if (building == nullptr) return;
  building->coloured = true;
  if (IsOnScreen(building)) LayOut();
}

void CPromptPanel::FitMainText(PromptRecord& r) {
  if (r.mainFill) r.lines[1].FillFitting(kMainTextFonts, r.mainFill);
}

// The title is filled as it is; the main text in the largest font in which
// it shows whole.
void CPromptPanel::FillLine(int32_t line, std::function<void(CTextRect&)> fill) {
  if (building == nullptr || line < 0 || line > 1) return;
  if (line == 0) {
    CTextRect& t = building->lines[0];
    t.Clear();
    fill(t);
    return;
  }
  building->mainFill = std::move(fill);
  FitMainText(*building);
}

void CPromptPanel::SetLineTextWithNumbers(int32_t line, int32_t textId, int32_t number) {
  FillLine(line, [textId, number](CTextRect& t) { t.AddTextIdArgs1(textId, number); });
}

void CPromptPanel::SetLineText(int32_t line, int32_t textId, std::string_view text) {
  FillLine(line, [textId, s = std::string(text)](CTextRect& t) { t.AddTextIdArgs1(textId, s.c_str()); });
}

void CPromptPanel::SetLineTextArgs(int32_t line, int32_t textId, TextArgs args) {
  // The arguments' texts are copied: the fill may run again later.
  std::vector<std::string> texts;
  for (const TextArg& a : args)
    if (a.IsText()) texts.emplace_back(a.Text() ? a.Text() : "");
  std::vector<bool> isText;
  std::vector<int32_t> numbers;
  for (const TextArg& a : args) {
    isText.push_back(a.IsText());
    numbers.push_back(a.Int());
  }
  FillLine(line, [textId, texts, isText, numbers](CTextRect& t) {
    std::vector<TextArg> kept;
    size_t next = 0;
    for (size_t i = 0; i < isText.size(); ++i) {
      if (isText[i]) kept.emplace_back(texts[next++]);
      else kept.emplace_back(numbers[i]);
    }
    t.AddTextIdArgList(textId, kept);
  });
}

void CPromptPanel::SetLineString(int32_t line, std::string_view text) {
  FillLine(line, [s = std::string(text)](CTextRect& t) { t.AddText(s); });
}

void CPromptPanel::AddMainTextArgs1(int32_t textId, std::string_view text) {
  if (building == nullptr) return;
  std::function<void(CTextRect&)> before = std::move(building->mainFill);
  building->mainFill = [before, textId, s = std::string(text)](CTextRect& t) {
    if (before) before(t);
    t.AddTextIdArgs1(textId, s.c_str());
  };
  FitMainText(*building);
}

void CPromptPanel::SetButtonText(int32_t button, int32_t textId) {
  if (building == nullptr || button < 0 || button >= kPromptButtons) return;
  building->buttonText[size_t(button)] = textId;
  if (IsOnScreen(building)) LayOut();
}

void CPromptPanel::SetButtonHighlight(int32_t button, bool on) {
  if (building == nullptr || button < 0 || button >= kPromptButtons) return;
  building->highlighted[size_t(button)] = on;
  if (IsOnScreen(building)) LayOut();
}

void CPromptPanel::SetButtonCount(int32_t n) {
  if (building == nullptr) return;
  building->buttonCount = std::clamp(n, 0, kPromptButtons);
  if (IsOnScreen(building)) LayOut();
}

void CPromptPanel::SetTimeout(int32_t seconds) {
  if (building == nullptr) return;
  building->timeoutOn = seconds != 0;
  building->timeoutTicks = seconds * kPromptTicksPerSecond;
}

void CPromptPanel::SetPortrait(int32_t image) {
  if (building == nullptr) return;
  building->portrait = image;
  const UIRect& r = image >= 0 ? portraitTextRect : mainRect;
  CTextRect& main = building->lines[1];
  main.SetRect(r.x1, r.y1, r.x2, r.y2);
  main.SetAlignment(3, 4, kKeepAlignmentValue);
  // A text already there is laid out again for the other width.
  FitMainText(*building);
}

void CPromptPanel::PointAt(float x, float y) {
  if (building == nullptr) return;
  // Pointed somewhere else (a lesson's step that moves on with the player),
  // the pointer grows anew from the box, so the eye follows it there.
  if (building->pointerShown && (building->targetX != x || building->targetY != y)) building->grow = 0;
  building->pointerShown = true;
  building->targetX = x;
  building->targetY = y;
}

void CPromptPanel::SetCallback(PromptCallback callback) {
  if (building) building->callback = std::move(callback);
}

void CPromptPanel::SetOnDismiss(std::function<void()> onDismiss) {
  if (building) building->onDismiss = std::move(onDismiss);
}

void CPromptPanel::SetUserValue(int32_t value) {
  if (building) building->userValue = value;
}

void CPromptPanel::SetDefaultButton(int32_t button) {
  if (building) building->defaultButton = button;
}

// ---- Answers and dismissal --------------------------------------------------------

void CPromptPanel::Answer(int32_t button, bool close) {
  PromptRecord* head = queue.empty() ? nullptr : queue.front();
  if (head == nullptr) return;
  const PromptCallback callback = head->callback;
  const int32_t value = head->userValue;
  if (callback) callback(button, value);
  if (close && !queue.empty() && queue.front() == head) Close();
}

int32_t CPromptPanel::OnEvent(int32_t type, int32_t a, int32_t) {
  if (type == kNotifyClicked) {
    if (a >= 0 && a < kPromptButtons) Answer(a, a != 3);
    return 0;
  }
  if (type != kMsgFrameTick || queue.empty()) return 0;
  PromptRecord& head = *queue.front();
  if (head.timeoutOn) {
    if (head.timeoutTicks < 1) {
      Answer(head.defaultButton, true);
      return 0;
    }
    --head.timeoutTicks;
  }
  if (head.pointerShown && head.grow < 1.0f) head.grow = std::min(1.0f, head.grow + 0.05f);
  if (firstFrame) {
    firstFrame = false;
    return 0;
  }
  // The keys stand for the box's buttons: a box with none (a lesson's step,
  // which the game closes when the step is done) keeps its words and leaves
  // the keys to the rest of the game.
  if (head.buttonCount == 0) return 0;
  const int32_t key = PromptKeyAnswer();
  if (key == 0) Answer(head.defaultButton, true);
  else if (key == 1) Answer(1, true);
  return 0;
}

void CPromptPanel::OnClose() {
  if (!queue.empty()) {
    PromptRecord* head = queue.front();
    queue.pop_front();
    head->inUse = false;
    head->callback = nullptr;
    const std::function<void()> dismissed = std::move(head->onDismiss);
    head->onDismiss = nullptr;
    if (building == head) building = queue.empty() ? nullptr : queue.back();
    if (dismissed) dismissed();
  }
  if (!queue.empty()) {
    // The next prompt shows at once; the panel stays open.
    open = true;
    animating = false;
    firstFrame = true;
    LayOut();
    SetLogicSpeed(false);
    return;
  }
  ReleaseTutor();
  Unlock();
}

void CPromptPanel::DismissAll() {
  // Each close takes the head; the next one shows and keeps the panel open.
  while (!queue.empty()) {
    if (open) Close();
    else OnClose();
  }
}

void CPromptPanel::Reset() {
  if (open) {
    open = false;
    animating = false;
  }
  for (auto& r : records_) {
    r->inUse = false;
    r->callback = nullptr;
    r->onDismiss = nullptr;
  }
  queue.clear();
  // The scripts' prompts went with them.
  ForgetScriptPrompts();
  building = nullptr;
  locked = false;
  for (CIconButton* b : buttons)
    if (b) b->visible = false;
}

// ---- Drawing ----------------------------------------------------------------------

void CPromptPanel::Update() {
  DrawRect2DSolid(MovedRect(backingRect, LayoutEntity()), InterfaceBackingColour, 0.5f);
}

const std::vector<RoutePoint>& CPromptPanel::PointerRoute(const UIRect& box, const UIRect& target,
                                                        const std::vector<UIRect>& figures) {
  const bool same = SameRect(box, routeBox_) && SameRect(target, routeTarget_) &&
                    std::equal(figures.begin(), figures.end(), routeFigures_.begin(), routeFigures_.end(), SameRect);
  if (!same) {
    route_ = RoutePointer(box, target, figures);
    routeBox_ = box;
    routeTarget_ = target;
    routeFigures_ = figures;
  }
  return route_;
}

// The pointer runs from the backing's edge to the edge of the control at
// its target, round the other panels' texts, lists and buttons where there
// is room, so it covers neither the message nor a figure it does not point
// at; where there is none (a table's column titles over the control) it
// passes under the words of the other panels' texts, left out where it
// crosses them, so they stay whole. It grows from the backing as the
// prompt opens.
void CPromptPanel::DrawPointer(const PromptRecord& r) {
  const CLayoutEntity* m = LayoutEntity();
  const UIRect b = MovedRect(backingRect, m);
  const float cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
  const float dx = r.targetX - cx, dy = r.targetY - cy;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > 0) {
    SetTutorTarget(cx + 160 * dx / length, cy + 80 * dy / length);
  }
  CWidget* control = nullptr;
  UIRect target{r.targetX - kSpotHalf, r.targetY - kSpotHalf, r.targetX + kSpotHalf, r.targetY + kSpotHalf};
  std::vector<UIRect> figures;
  const std::vector<CPanel*> panels = manager ? manager->Panels() : std::vector<CPanel*>{};
  for (CPanel* p : panels)
    if (p != this && p->open && p->visible) FindControlAt(*p, r.targetX, r.targetY, control, target);
  // A whole panel is no control: the pointer ends at the spot itself.
  if (control && control->AsPanel()) target = {r.targetX - kSpotHalf, r.targetY - kSpotHalf, r.targetX + kSpotHalf,
                                               r.targetY + kSpotHalf};
  const float midX = (target.x1 + target.x2) / 2, midY = (target.y1 + target.y2) / 2;
  for (CPanel* p : panels) {
    if (p == this || !p->open || !p->visible) continue;
    CollectFigures(*p, target, figures);
    p->DrawnFigures(midX, midY, figures);
  }
  const std::vector<RoutePoint>& route = PointerRoute(b, target, figures);
  if (route.size() < 2) return;
  std::vector<UIRect> words;
  for (CPanel* p : panels)
    if (p != this && p->open && p->visible)
      for (const UIRect& l : p->drawnLines)
        if (!Contains(l, midX, midY)) words.push_back(l);
  const float total = WayLength(route);
  // Drawn up to `shown` along the way; the head takes the last stretch.
  const float shown = total * r.grow;
  const std::vector<RoutePoint> way = WayUpTo(route, shown);
  const std::vector<RoutePoint> shaft = WayUpTo(route, std::max(0.0f, shown - kHeadLength));
  std::vector<Vec3> quads;
  std::vector<uint32_t> colours;
  // Half-seen at the backing, whole at the head.
  auto colourAt = [total](float along) {
    return WithAlpha(kPointerColour, 0x7Fu + uint32_t(std::lround(0x80 * std::clamp(along / total, 0.0f, 1.0f))));
  };
  float walked = 0;
  for (size_t i = 1; i < shaft.size(); ++i) {
    const RoutePoint a = shaft[i - 1], z = shaft[i];
    const float seg = std::hypot(z.x - a.x, z.y - a.y);
    if (seg <= 0) continue;
    // Lengthened by its half width into a corner, so the turn shows no notch.
    const float ux = (z.x - a.x) / seg, uy = (z.y - a.y) / seg;
    const float back = i > 1 ? kPointerHalfWidth : 0, on = i + 1 < shaft.size() ? kPointerHalfWidth : 0;
    const RoutePoint from{a.x - ux * back, a.y - uy * back}, to{z.x + ux * on, z.y + uy * on};
    const float drawnLength = seg + back + on;
    for (const auto& [t1, t2] : ClearStretches(from, to, kPointerHalfWidth, words)) {
      Vec3 q[4];
      SegmentQuad(from.x + (to.x - from.x) * t1, from.y + (to.y - from.y) * t1, from.x + (to.x - from.x) * t2,
                  from.y + (to.y - from.y) * t2, kPointerHalfWidth, 0.5f, q);
      const uint32_t c0 = colourAt(walked - back + t1 * drawnLength), c1 = colourAt(walked - back + t2 * drawnLength);
      quads.insert(quads.end(), q, q + 4);
      colours.insert(colours.end(), {c0, c1, c1, c0});
    }
    walked += seg;
  }
  // The head: a triangle from its base across the way to the tip, narrowing
  // as it goes, slimmer between words beside it; a stretch over a word
  // left out.
  const RoutePoint base = shaft.back(), tip = way.back();
  const float hx = tip.x - base.x, hy = tip.y - base.y;
  const float hl = std::hypot(hx, hy);
  if (hl > 0) {
    const float half = HeadHalfWidth(base, tip, words);
    const float nx = -hy / hl * half, ny = hx / hl * half;
    for (const auto& [t1, t2] : ClearStretches(base, tip, half, words)) {
      const RoutePoint p1{base.x + hx * t1, base.y + hy * t1}, p2{base.x + hx * t2, base.y + hy * t2};
      const float w1 = 1 - t1, w2 = 1 - t2;
      quads.insert(quads.end(), {Vec3{p1.x + nx * w1, p1.y + ny * w1, 0.5f}, Vec3{p2.x + nx * w2, p2.y + ny * w2, 0.5f},
                                 Vec3{p2.x - nx * w2, p2.y - ny * w2, 0.5f}, Vec3{p1.x - nx * w1, p1.y - ny * w1, 0.5f}});
      colours.insert(colours.end(), 4, kPointerColour);
    }
  }
  if (quads.empty()) return;
  if (CRenderer* renderer = UiRenderer()) renderer->DrawGouraudQuads(quads.data(), int32_t(quads.size() / 4), colours.data());
}

void CPromptPanel::DrawSelf() {
  const CLayoutEntity* m = LayoutEntity();
  DrawFade(titleRect, m, kGreyTop, kGreyBottom, 0.5f);
  PromptRecord* r = queue.empty() ? nullptr : queue.front();
  if (r == nullptr) return;
  for (int32_t l = std::min(r->lineCount, 2) - 1; l >= 0; --l) {
    r->lines[size_t(l)].Draw(m);
  }
  if (r->pointerShown) DrawPointer(*r);
  else ReleaseTutor();
  if (r->portrait >= 0) DrawTexturedRect(MovedRect(portraitRect, m), UIImageTexture(r->portrait), 0.5f);
}
