/*
 * Implements the base widget's tree, built from first-child and next-sibling links. Drawing,
 * picking under the pointer, broadcasting messages and disabling input each walk a widget, its
 * later siblings and all their descendants. The Create methods make each kind of child through
 * Adopt or AdoptWithDepth and give it its starting state. Free helpers at the end test the pointer
 * against a rect and draw a rect shifted by a layout entity's position. A destroyed widget clears
 * every widget ref that points at it.
 */
#include "ui/widget.h"

#include <algorithm>
#include <cstring>

#include "ui/buttons.h"
#include "ui/choice_group.h"
#include "ui/cursors.h"
#include "ui/draw_2d.h"
#include "ui/drop_down.h"
#include "ui/edit_box.h"
#include "ui/layout_model.h"
#include "ui/list_box.h"
#include "ui/panel.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "ui/spin_arrow.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "ui/widget_ref.h"

// A widget that goes leaves nothing pointing at it: no control slot, no
// panel set's hovered, entered, tooltip or focused widget or key list, no
// captured panel, not the tooltip box's widget.
CWidget::~CWidget() { WidgetRefBase::ForgetWidget(this); }

void CWidget::SetRect(float ax1, float ay1, float ax2, float ay2) {
  x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2;
}

// Draws this widget and each later sibling, skipping hidden ones; each visible widget is updated
// first, then its children are drawn, then itself, so children are drawn before their parent.
void CWidget::DrawTree() {
  for (CWidget* w = this; w != nullptr; w = w->nextSibling) {
    if (!w->visible) continue;
    w->Update();
    // Visibility is checked again after Update, since Update can hide the widget this frame, and a
    // widget hidden there draws neither its children nor itself.
    if (w->visible && w->firstChild) w->firstChild->DrawTree();
    if (w->visible) w->DrawSelf();
  }
}

// Entering sets the widget's own cursor and leaving restores the pointer, both at level 1, before
// the subclass's OnEvent sees the message and gives the result.
int32_t CWidget::HandleMessage(int32_t type, int32_t a, int32_t b) {
  if (type == kMsgMouseEntered) RequestCursor(cursorId, 1);
  if (type == kMsgMouseLeft) RequestCursor(kCursorPointer, 1);
  return OnEvent(type, a, b);
}

bool CWidget::HitTest() { return IsMouseOverRect(Rect(), OwnerModel()); }

// Returns the first hit in sibling order, searching a widget's children before the widget itself,
// so a child under the pointer wins over its parent; hidden widgets skip their whole subtree,
// while input-disabled ones are passed over but their children are still searched.
CWidget* CWidget::PickWidget() {
  for (CWidget* w = this; w != nullptr; w = w->nextSibling) {
    if (!w->visible) continue;
    if (w->firstChild)
      if (CWidget* hit = w->firstChild->PickWidget()) return hit;
    if (w->visible && !w->inputDisabled && w->HitTest()) return w;
  }
  return nullptr;
}

// Links the child at the end of the sibling chain; the child's own nextSibling is kept, so a chain
// passed in is appended whole.
void CWidget::AppendChild(CWidget* child) {
  if (firstChild == nullptr) {
    firstChild = child;
    return;
  }
  CWidget* last = firstChild;
  while (last->nextSibling) last = last->nextSibling;
  last->nextSibling = child;
}

// Build runs after the rect, parent and owner are set, so it can lay out from them; the id is
// assigned only after Build.
void CWidget::Attach(float ax1, float ay1, float ax2, float ay2, CWidget* p, CPanel* owner,
                     int32_t newId) {
  SetRect(ax1, ay1, ax2, ay2);
  parent = p;
  ownerPanel = owner;
  Build();
  id = newId;
}

void CWidget::SetTooltipString(std::string_view text) {
  // Text longer than kTooltipCapacity is cut to that many bytes; the terminator goes at index n,
  // so the buffer must hold capacity plus one.
  const size_t n = std::min(text.size(), kTooltipCapacity);
  std::memcpy(tooltipString, text.data(), n);
  tooltipString[n] = '\0';
  hasTooltipString = true;
}

void CWidget::SetInputDisabledTree(bool flag) {
  for (CWidget* w = this; w != nullptr; w = w->nextSibling) {
    w->inputDisabled = flag;
    if (w->firstChild) w->firstChild->SetInputDisabledTree(flag);
  }
}

// As in DrawTree, children get the message before their parent, hidden widgets and their subtrees
// get none, and HandleMessage's results are dropped.
void CWidget::BroadcastMessage(int32_t type, int32_t a, int32_t b) {
  for (CWidget* w = this; w != nullptr; w = w->nextSibling) {
    if (!w->visible) continue;
    if (w->firstChild) w->firstChild->BroadcastMessage(type, a, b);
    if (w->visible) w->HandleMessage(type, a, b);
  }
}

void CWidget::DeleteTree() {
  firstChild = nullptr;
  owned_.clear();
}

CPanel* CWidget::OwnerForChildren() { return ownerPanel ? ownerPanel : AsPanel(); }

CTextRect* CWidget::CreateTextRect(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  CTextRect* t = Adopt(std::make_unique<CTextRect>(), newId, ax1, ay1, ax2, ay2);
  t->Clear();
  return t;
}

CRichTextRect2* CWidget::CreateRichTextRect2(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  return Adopt(std::make_unique<CRichTextRect2>(), newId, ax1, ay1, ax2, ay2);
}

CRichTextRect3* CWidget::CreateRichTextRect3(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  return Adopt(std::make_unique<CRichTextRect3>(), newId, ax1, ay1, ax2, ay2);
}

CRichTextLink* CWidget::CreateRichTextLink(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  return Adopt(std::make_unique<CRichTextLink>(), newId, ax1, ay1, ax2, ay2);
}

CIconButton* CWidget::CreateIconButton(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  return Adopt(std::make_unique<CIconButton>(), newId, ax1, ay1, ax2, ay2);
}

CButton* CWidget::CreateButton(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  return Adopt(std::make_unique<CButton>(), newId, ax1, ay1, ax2, ay2);
}

CRadioButton* CWidget::CreateRadioButton(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  return Adopt(std::make_unique<CRadioButton>(), newId, ax1, ay1, ax2, ay2);
}

CDropDown* CWidget::CreateDropDown(int32_t newId, float ax1, float ay1, float ax2, float ay2,
                                   const UIRect& shown) {
  CDropDown* d = Adopt(std::make_unique<CDropDown>(), newId, ax1, ay1, ax2, ay2);
  // The shown text takes the given rect and depth and starts with one visible line holding a
  // placeholder string.
  d->shown.SetRect(shown.x1, shown.y1, shown.x2, shown.y2);
  d->shown.depth = shown.depth;
  d->shown.Clear();
  d->shown.AddText("Default String");
  d->shown.visibleLines = 1;
  return d;
}

CEditBox* CWidget::CreateEditBox(int32_t newId, float ax1, float ay1, float ax2, float ay2) {
  CEditBox* e = Adopt(std::make_unique<CEditBox>(), newId, ax1, ay1, ax2, ay2);
  e->text.Attach(ax1, ay1, ax2, ay2, e, e->ownerPanel, 0);
  e->text.Clear();
  // Both limits start at -1 and clicks are off; callers such as the gallery set them after
  // creation.
  e->widthLimit = e->maxLength = -1;
  e->caretColour = 0xFFFFFFFFu;
  e->clickable = false;
  return e;
}

CScrollBar* CWidget::CreateScrollBar(int32_t newId, float x, float y, float length, bool vertical) {
  const int32_t image = vertical ? kScrollUpImage : kScrollLeftImage;
  const float w = float(UIImageWidth(image)), h = float(UIImageHeight(image));
  auto bar = std::make_unique<CScrollBar>();
  bar->vertical = vertical;
  // The track lies between the arrows, 2 units from each.
  bar->track = vertical ? UIRect{x, y + h + 2, x + w, y + length - h - 2, 0.5f}
                        : UIRect{x + w + 2, y, x + length - w - 2, y + h, 0.5f};
  const UIRect t = bar->track;
  CScrollBar* b = Adopt(std::move(bar), newId, t.x1, t.y1, t.x2, t.y2);
  // For a vertical bar at x 100, y 50, length 200 with a 16-high arrow, the track runs y 68 to 232
  // and the arrows sit at y 50 and y 234.
  if (vertical) b->BuildArrows(x, y, x, y + length - h);
  else b->BuildArrows(x, y, x + length - w, y);
  return b;
}

CSpinArrow* CWidget::CreateSpinArrow(int32_t newId, float x, float y, float width) {
  const float W = float(UIImageWidth(kSpinDownImage)), H = float(UIImageHeight(kSpinDownImage));
  CSpinArrow* s = Adopt(std::make_unique<CSpinArrow>(), newId, x, y, x + width, y + H);
  s->x1 = x, s->y1 = y, s->x2 = x + width, s->y2 = y + H;
  // The first rect is the right-hand arrow, the second the left-hand one: x 10, width 60 and a
  // 12-wide image give 58 to 70 and 10 to 22, both one image high.
  s->BuildArrows(UIRect{x + width - W, y, x + width, y + H, s->depth}, UIRect{x, y, x + W, y + H, s->depth});
  return s;
}

CChoiceItem* CWidget::CreateChoiceItem(int32_t newId, float ax1, float ay1, float ax2, float ay2, float d) {
  return AdoptWithDepth(std::make_unique<CChoiceItem>(), newId, ax1, ay1, ax2, ay2, d);
}

CChoiceGroup* CWidget::CreateChoiceGroup(int32_t newId, float ax1, float ay1, float ax2, float ay2, float d) {
  return AdoptWithDepth(std::make_unique<CChoiceGroup>(), newId, ax1, ay1, ax2, ay2, d);
}

CListBox* CWidget::CreateListBox(int32_t newId, float ax1, float ay1, float ax2, float ay2, float d) {
  return AdoptWithDepth(std::make_unique<CListBox>(), newId, ax1, ay1, ax2, ay2, d);
}

CSpinBox* CWidget::CreateSpinBox(int32_t newId, float ax1, float ay1, float ax2, float ay2, float d) {
  return AdoptWithDepth(std::make_unique<CSpinBox>(), newId, ax1, ay1, ax2, ay2, d);
}

CPicture* CWidget::CreatePicture(int32_t newId, float ax1, float ay1, float ax2, float ay2, float d) {
  return AdoptWithDepth(std::make_unique<CPicture>(), newId, ax1, ay1, ax2, ay2, d);
}

const CLayoutEntity* CWidget::OwnerModel() const {
  return ownerPanel ? ownerPanel->LayoutEntity() : nullptr;
}

bool CWidget::IsOwnedBy(const CPanel* panel) const {
  // True for the panel itself or a widget whose owner is that panel; a null panel owns nothing.
  return panel != nullptr && (this == static_cast<const CWidget*>(panel) || ownerPanel == panel);
}

bool IsMouseOverRect(const UIRect& r, const CLayoutEntity* model) {
  const UiMouse& m = Ui().mouse;
  // A held right button makes nothing count as hovered.
  if (model == nullptr || m.right) return false;
  // The middle of the window pixel under the pointer: a rect is drawn from
  // its first unit's edge to one frame pixel past its last unit's edge
  // (its outline's width), on the window pixels whose middles lie there.
  const float x = float(m.x) + m.inUnitX - model->x, y = float(m.y) + m.inUnitY - model->y;
  // With the pointer at unit 100, inUnitX 0.5 and a model at x 20, the test point is 80.5; a rect
  // from 80 to 90 with one-unit frame pixels hits from 80 up to but not including 91.
  return x >= r.x1 && x < r.x2 + m.framePixelX && y >= r.y1 && y < r.y2 + m.framePixelY;
}

UIRect MovedRect(const UIRect& r, const CLayoutEntity* model) {
  const float ox = model ? model->x : 0.0f, oy = model ? model->y : 0.0f;
  return UIRect{r.x1 + ox, r.y1 + oy, r.x2 + ox, r.y2 + oy, r.depth};
}

void DrawFilledRectAt(const UIRect& r, const CLayoutEntity* model) {
  const UIRect moved = MovedRect(r, model);
  // Fills the moved rect in opaque black, then traces its outline as four black lines at the same
  // depth, the fifth point closing back on the first.
  DrawRect2DSolid(moved, 0xFF000000u, r.depth);
  const uint32_t black = 0xFF000000u;
  const LinePoint2D c[5] = {{moved.x1, moved.y1, r.depth, black}, {moved.x2, moved.y1, r.depth, black},
                            {moved.x2, moved.y2, r.depth, black}, {moved.x1, moved.y2, r.depth, black},
                            {moved.x1, moved.y1, r.depth, black}};
  for (int i = 0; i < 4; ++i) DrawLine2D(c[i], c[i + 1]);
}
