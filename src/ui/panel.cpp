/*
 * Drives one panel: binding it to a layout entity, finding element rectangles by name, playing the
 * model's frames as it opens, closes and settles, fading its alpha, and routing mouse and refresh
 * messages to its event handler and children. BindLayout must run first, since it sets the model,
 * the element indices, the frame counts and the rectangles that every later step reads. One
 * file-wide capture, CapturedPanel, lets at most one panel drag at a time. A file-wide record
 * makes each missing element of a layout reported once per game.
 */
#include "ui/panel.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/error.h"
#include "engine/core/play_warning.h"
#include "engine/render/renderer.h"
#include "ui/glyph_batcher.h"
#include "ui/panel_manager.h"
#include "ui/ui_services.h"

namespace {

constexpr int32_t kTitleAlignment = 4;
// Alpha change per input frame while fading.
constexpr int8_t kFadeStep = 5;
constexpr int32_t kFadedAlpha = 128;

// Keys are "layout|name"; ForgetMissingElements clears the keys but not count, so count keeps
// growing across games.
struct MissingElements {
  std::set<std::string> reported;
  int32_t count = 0;
};

MissingElements& Missing() {
  static MissingElements missing;
  return missing;
}

// A broken layout would otherwise only show as widgets piled in a corner.
void ReportMissingElement(std::string_view name, const CLayoutEntity* model) {
  // Lookups without a model all share the layout name "?", so each missing name is reported once
  // for all of them.
  const std::string layout = model && model->model ? model->model->name : std::string("?");
  // A key already present makes insert fail, so a repeated lookup is silent.
  if (!Missing().reported.insert(layout + "|" + std::string(name)).second) return;
  ++Missing().count;
  ReportPerFileF(1, "layout", layout, "Layout %.200s has no element %.60s", layout.c_str(), std::string(name).c_str());
}

}  // namespace

WidgetRef<CPanel>& CapturedPanel() {
  static WidgetRef<CPanel> captured;
  return captured;
}

int32_t MissingElementReports() { return Missing().count; }

void ForgetMissingElements() { Missing().reported.clear(); }

CPanel::CPanel() { title.Attach(0, 0, 0, 0, this, this, 0); }

// Leaving the manager here drops the panel from its list, modal count and hover and focus
// references, so the manager keeps no dangling pointer.
CPanel::~CPanel() {
  if (manager) manager->RemovePanel(this);
}

float CPanel::LayerDepth() const {
  static constexpr float kLayerDepths[3] = {0.0f, 10.0f, 15.0f};
  // Layer is clamped to 0..2; the default layer 2 gives depth 15.
  return kLayerDepths[std::clamp(layer, 0, 2)];
}

// ---- Element lookup -------------------------------------------------------------

int32_t CPanel::FindElementIndex(std::string_view name, const CLayoutEntity* model) {
  if (model == nullptr || model->model == nullptr) return -1;
  return LayoutGroupIndex(*model->model, name);
}

UIRect CPanel::FindElementRect(std::string_view name, const CLayoutEntity* model, int32_t n) {
  // An empty name gives the zero rectangle without a report.
  if (name.empty()) return UIRect{};
  const int32_t group = FindElementIndex(name, model);
  if (group < 0) {
    ReportMissingElement(name, model);
    return UIRect{};
  }
  // n is 1-based: n 0 and 1 both give model frame 0, and n 8 gives frame 7.
  return LayoutGroupRect(*model->model, group, std::max(n - 1, 0));
}

float CPanel::FindElementDepth(std::string_view name, const CLayoutEntity* model, int32_t n) {
  const int32_t group = FindElementIndex(name, model);
  // Unlike FindElementRect, a missing name is not reported here.
  return group < 0 ? 0.0f : LayoutGroupDepth(*model->model, group, std::max(n - 1, 0));
}

UIRect CPanel::ElementRect(std::string_view name) const {
  // frameCount is the last frame, so this is the fully open rectangle.
  return FindElementRect(name, layoutModel, frameCount);
}

CTextRect* CPanel::FindElementText(std::string_view name, int32_t newId) {
  const UIRect r = ElementRect(name);
  return CreateTextRect(newId, r.x1, r.y1, r.x2, r.y2);
}

UIRect CPanel::ElementRectInFrame(int32_t element, int32_t frame) const {
  if (layoutModel == nullptr || layoutModel->model == nullptr) return UIRect{};
  return LayoutGroupRect(*layoutModel->model, element, frame);
}

int32_t CPanel::GetElementTexture(int32_t element) const {
  if (layoutModel == nullptr || layoutModel->model == nullptr) return -1;
  const LayoutModel& m = *layoutModel->model;
  // The first primitive of the element's group decides its texture.
  for (size_t p = 0; p < m.data.primitives.size(); ++p)
    if (LayoutPrimitiveGroup(m, p) == element) return LayoutPrimitiveTexture(*layoutModel, p);
  return -1;
}

bool CPanel::SetElementTexture(int32_t element, int32_t texture) {
  if (layoutModel == nullptr || layoutModel->model == nullptr || element < 0 ||
      element >= layoutModel->model->GroupCount() || GetElementTexture(element) == texture)
    return false;
  auto& textures = layoutModel->groupTextures;
  // The override table grows on demand; groups with no override hold -1.
  if (textures.size() <= size_t(element)) textures.resize(size_t(element) + 1, -1);
  textures[size_t(element)] = texture;
  return true;
}

void CPanel::FlipMeshTextureYAxis(int32_t element) {
  if (layoutModel == nullptr || layoutModel->model == nullptr || element < 0 ||
      element >= layoutModel->model->GroupCount())
    return;
  auto& flipped = layoutModel->groupFlipped;
  if (flipped.size() <= size_t(element)) flipped.resize(size_t(element) + 1, 0);
  // XOR toggles, so a second call undoes the first.
  flipped[size_t(element)] ^= 1;
}

// ---- Binding and frames ---------------------------------------------------------

void CPanel::BindLayout(CLayoutEntity* model, const char* hotArea, const char* dragBar,
                        CPanelManager* m) {
  layoutModel = model;
  manager = m;
  const bool withModel = model != nullptr && model->model != nullptr;
  // Lookups here do not report missing names; a missing hot area or drag bar just leaves -1.
  hotAreaElement = withModel && hotArea ? FindElementIndex(hotArea, model) : -1;
  dragBarElement = withModel && dragBar ? FindElementIndex(dragBar, model) : -1;
  noModel = !withModel;
  if (withModel) title.SetAlignment(kTitleAlignment, kKeepAlignmentValue, kKeepAlignmentValue);
  // A model with no frames still counts as one, so frame arithmetic never goes below 0.
  frameCount = openFrames = withModel ? std::max<int32_t>(model->model->FrameCount(), 1) : 1;
  // Selecting the last frame makes the bounds, hot area and title rectangle the fully open ones.
  SelectLayoutFrame(frameCount);
  // Cleared after SelectLayoutFrame, which would set settling and animating if the panel had been
  // open before.
  animating = open = settling = reopen = false;
  // Bound again (a panel set released and made anew): built afresh. The
  // release marks the panel unbuilt but leaves its widgets, which would
  // otherwise stay under the new ones and take their clicks.
  DeleteTree();
  Build();
  built = true;
}

void CPanel::SelectLayoutFrame(int32_t n) {
  if (noModel) return;
  const int32_t frame = std::max(n - 1, 0);
  // A single-frame panel has no closed position, so closedHotArea is left as it was.
  if (frameCount > 1) closedHotArea = ElementRectInFrame(hotAreaElement, 0);
  bounds = LayoutFrameBounds(*layoutModel->model, frame);
  openHotArea = ElementRectInFrame(hotAreaElement, frame);
  const UIRect t = ElementRectInFrame(dragBarElement, frame);
  title.SetRect(t.x1, t.y1, t.x2, t.y2);
  chosenFrame = n;
  // A closed panel keeps its closed frame; it settles when it next opens.
  settling = open;
  if (settling) animating = true;
}

void CPanel::SetModelPosition(float x, float y) {
  if (layoutModel == nullptr) return;
  layoutModel->x = x;
  layoutModel->y = y;
}

void CPanel::ResetPosition() {
  SetModelPosition(0.0f, 0.0f);
  Reset();
}

// ---- Open and close -------------------------------------------------------------

void CPanel::OpenSteps() {
  animating = true;
  open = true;
  OnOpen();
  // Without a model there are no frames to play, so the open finishes at once.
  if (noModel) animating = false;
}

void CPanel::CloseSteps() {
  animating = true;
  open = false;
  settling = false;
  OnClose();
  LetGoOfInput();
  if (noModel) animating = false;
}

int32_t CPanel::Open() {
  // A set reopen flag lets an open panel run OnOpen and refresh again.
  if (open && !reopen) return 0;
  OpenSteps();
  // The refresh comes after open is set, since HandleMessage drops refreshes for closed panels.
  return HandleMessage(kMsgRefresh, 0, 0);
}

int32_t CPanel::Close() {
  if (open) CloseSteps();
  // Only a model-less panel reports 1, having closed with no frames to play.
  return noModel ? 1 : 0;
}

void CPanel::Shut() {
  open = animating = settling = false;
  // Frame 0 is the fully closed position.
  if (!noModel && layoutModel) layoutModel->frame = 0;
  LetGoOfInput();
}

void CPanel::EndDrag() {
  dragging = false;
  if (CapturedPanel() == this) CapturedPanel() = nullptr;
}

// The one place a panel's hold on the player's input ends, however it
// closes: a closed panel left modal would be taken as the one waiting for
// the player, and its set would give the mouse and the keys to nothing else.
void CPanel::LetGoOfInput() {
  EndDrag();
  // With no manager there is no modal count, focus or hover to release.
  if (manager == nullptr) {
    modal = false;
    return;
  }
  manager->PopModal(this);
  if (manager->focusedEditBox && manager->focusedEditBox->IsOwnedBy(this)) manager->SetKeyboardFocus(nullptr);
  manager->ForgetHovered(this);
}

void CPanel::Toggle() {
  if (open)
    Close();
  else
    Open();
}

void CPanel::Refresh() { HandleMessage(kMsgRefresh, 0, 0); }

void CPanel::FadeOut() {
  fading = true;
  fadeStep = -kFadeStep;
}

void CPanel::FadeIn() {
  // An opaque panel stops fading rather than stepping past 255.
  const bool opaque = layoutModel == nullptr || layoutModel->alpha == 255;
  fading = !opaque;
  fadeStep = opaque ? 0 : kFadeStep;
}

void CPanel::StepAnimation() {
  if (fading && layoutModel) {
    const int32_t alpha = std::clamp(int32_t(layoutModel->alpha) + fadeStep, 0, 255);
    layoutModel->alpha = uint8_t(alpha);
    // Fading out from 255 stops after 26 steps at 125, the first value at or below kFadedAlpha.
    if ((fadeStep > 0 && alpha >= 255) || (fadeStep < 0 && alpha <= kFadedAlpha)) fading = false;
  }
  if (noModel || layoutModel == nullptr) return;
  int16_t& f = layoutModel->frame;
  if (settling) {
    // chosenFrame is 1-based; settling walks one frame per step toward it in either direction,
    // then refreshes once.
    const int32_t target = chosenFrame - 1;
    if (f > target) {
      --f;
    } else if (f < target) {
      ++f;
    } else {
      settling = animating = false;
      HandleMessage(kMsgRefresh, 0, 0);
    }
    return;
  }
  if (!animating) return;
  // A single-frame panel has nothing to play.
  if (frameCount <= 1) {
    animating = false;
    return;
  }
  if (open) {
    if (f < openFrames - 1) ++f;
    // Opening climbs to the last frame, then settling moves to the chosen one: with openFrames 8
    // and chosenFrame 5 the frame rises to 7 and comes back to 4.
    if (f >= openFrames - 1) settling = true;
  } else {
    if (f > 0) --f;
    if (f <= 0) animating = false;
  }
}

// ---- Input ----------------------------------------------------------------------

bool CPanel::ContainsMouse() {
  // A closed, still panel answers the mouse only over its closed hot area.
  return IsMouseOverRect(open || animating ? bounds : closedHotArea, LayoutEntity());
}

CWidget* CPanel::PickWidget() {
  if (!enabled || !ContainsMouse()) return nullptr;
  // Children are only reachable while open; otherwise the panel itself takes the mouse.
  if (open && firstChild)
    if (CWidget* w = firstChild->PickWidget()) return w;
  return this;
}

void CPanel::HandleMouse(int32_t type) {
  (void)type;
  const UiMouse& m = Ui().mouse;
  // Letting go of the left button, or pressing the right, ends a drag.
  if (!m.left || m.right) {
    EndDrag();
    return;
  }
  if (animating) return;
  // Only the press edge toggles, so holding the button does not open and close each frame.
  if (!Ui().previousMouse.left && IsMouseOverRect(open ? openHotArea : closedHotArea, LayoutEntity())) {
    if (open) {
      CloseSteps();
    } else {
      OpenSteps();
      HandleMessage(kMsgRefresh, 0, 0);
    }
  }
  if (open && !dragging && CapturedPanel() == nullptr && dragBarElement >= 0 &&
      IsMouseOverRect(title.Rect(), LayoutEntity())) {
    dragging = true;
    // The offset keeps the grab point under the mouse; HandleMessage applies it on later
    // left-button messages.
    dragOffsetX = float(m.x) - layoutModel->x;
    dragOffsetY = float(m.y) - layoutModel->y;
    CapturedPanel() = this;
  }
}

int32_t CPanel::HandleMessage(int32_t type, int32_t a, int32_t b) {
  if (!enabled || inputBlocked || Ui().interfaceLock) return 0;
  // A closed panel shows nothing to re-read, and its widgets hold whatever
  // they held when it last closed (a slider of a page never opened holds 0):
  // refreshing them would hand those stale values back to the page as if
  // the player had set them. Opening refreshes the panel and its widgets.
  if (type == kMsgRefresh && !open) return 0;
  if (inputDisabled && type != kMsgRefresh) return 0;
  if (type >= kMsgLeftPressed && type <= kMsgLeftReleased) {
    if (dragging) {
      // A dragged panel follows the mouse even when the pointer has left its bounds.
      SetModelPosition(float(Ui().mouse.x) - dragOffsetX, float(Ui().mouse.y) - dragOffsetY);
    } else if (!ContainsMouse() && !modal) {
      return 0;
    }
    HandleMouse(type);
    // The click that starts a slide is not passed to OnEvent.
    if (animating) return 0;
  } else if (type != kMsgCharacter && type != kMsgRefresh) {
    return 0;
  }
  int32_t result = 0;
  if (open) result = OnEvent(type, a, b);
  // Refresh reaches the children even when OnEvent ignored it.
  if (type == kMsgRefresh && firstChild) firstChild->BroadcastMessage(kMsgRefresh, a, b);
  return result;
}

// ---- Drawing --------------------------------------------------------------------

void CPanel::DrawTree() {
  if (!enabled) return;
  // A closed, still panel is drawn only when it has several frames and a hot area, the closed tab
  // the player clicks.
  if (!open && !animating && (frameCount <= 1 || hotAreaElement < 0)) return;
  CRenderer* renderer = UiRenderer();
  if (renderer) renderer->SetViewOffset(0.0f, 0.0f, LayerDepth());
  // While sliding only the model is drawn; Update, texts and children wait until it is still.
  const bool still = open && !animating;
  if (still) Update();
  if (!noModel && layoutModel) DrawLayoutModel(*layoutModel, depth);
  // Cleared every draw, so a sliding panel reports no stale lines.
  drawnLines.clear();
  if (still) {
    NoteDrawnTextLines(&drawnLines);
    title.Draw(LayoutEntity());
    DrawSelf();
    NoteDrawnTextLines(nullptr);
    if (firstChild) firstChild->DrawTree();
  }
  FlushGlyphBatches();
}

void CPanel::DrawnFigures(float x, float y, std::vector<UIRect>& out) const {
  // Bounds are inclusive: a point on a line's edge drops that line.
  for (const UIRect& r : drawnLines)
    if (!(x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2)) out.push_back(r);
}
