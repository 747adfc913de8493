/*
 * Drives a scroll bar for one attached widget: a text rect, a list box or a rich text. Its value
 * runs from 0 to maximum, and UpdateRange derives maximum from the attached widget's line counts
 * and enables or disables the bar. Drags, wheel steps and arrow clicks change the value.
 * ApplyValue clamps it, scrolls the attached widget and notifies the parent. thumbPos is a pixel
 * offset along the track, which ComputeThumb turns into the drawn thumb.
 */
#include "ui/scroll_bar.h"

#include <algorithm>

#include "ui/buttons.h"
#include "ui/cursors.h"
#include "ui/draw_2d.h"
#include "ui/layout_model.h"
#include "ui/list_box.h"
#include "ui/rich_text.h"
#include "ui/ui_services.h"

// Unlike the other attach calls, the text is not told about the bar.
void CScrollBar::AttachText(CTextRect* text) { attachedText = text; }
// The scrolled widget knows its bar too: the wheel over it scrolls it, and a
// widget scrolled by its owner moves the bar, whose value is applied again at
// its next event. Both links are made here, so no owner makes only one.
void CScrollBar::AttachRichText2(CRichTextRect2* rich) { attachedRich = rich, rich->scrollBar = this; }
void CScrollBar::AttachRichText3(CRichTextRect3* rich) { attachedRich = rich, rich->scrollBar = this; }
void CScrollBar::AttachListBox(CListBox* list) {
  attachedList = list;
  list->scrollBar = this;
  // The list's range stays 0 until UpdateRange finds it has at least a full view of lines.
  maximum = 0.0f;
}

void CScrollBar::BuildArrows(float upX, float upY, float downX, float downY) {
  const int32_t upImage = vertical ? kScrollUpImage : kScrollLeftImage;
  const int32_t downImage = vertical ? kScrollDownImage : kScrollRightImage;
  const float w = float(UIImageWidth(upImage)), h = float(UIImageHeight(upImage));
  upArrow = CreateIconButton(0, upX, upY, upX + w, upY + h);
  downArrow = CreateIconButton(1, downX, downY, downX + w, downY + h);
  const int32_t mode = vertical ? kIconAutoRepeat : kIconFireOnRelease;
  // Each arrow uses four consecutive images, one per button state.
  upArrow->SetImages({upImage, upImage + 1, upImage + 2, upImage + 3});
  downArrow->SetImages({downImage, downImage + 1, downImage + 2, downImage + 3});
  upArrow->SetMode(mode);
  downArrow->SetMode(mode);
  // A track shorter than 15 pixels is widened around its middle. Example: 100..108 becomes
  // 96.5..111.5. Only the vertical extent is checked, even for a horizontal bar.
  if (track.y2 - track.y1 < 15.0f) {
    const float middle = (track.y1 + track.y2) / 2.0f;
    track.y1 = middle - 7.5f;
    track.y2 = middle + 7.5f;
  }
  SetRect(track.x1, track.y1, track.x2, track.y2);
}

// Neither clamps nor scrolls the attached widget; ScrollTo calls it after it has already scrolled.
void CScrollBar::SetValue(int32_t v) {
  value = v;
  UpdateThumb(v);
  if (parent) parent->OnEvent(kNotifyScrollPosition, id, value);
}

void CScrollBar::UpdateThumb(int32_t v) {
  const float slots = maximum + 1.0f, span = Span();
  // Centres the thumb in slot v of maximum + 1 slots. Example: span 100 and maximum 4 give 5 slots
  // of 20, so v 2 puts the thumb at 50.
  thumbPos = span * (float(v) / slots) + span / slots * 0.5f;
}

int32_t CScrollBar::ValueFromMouse() {
  const CLayoutEntity* m = OwnerModel();
  const float mouse = vertical ? float(Ui().mouse.y) - (m ? m->y : 0.0f)
                               : float(Ui().mouse.x) - (m ? m->x : 0.0f);
  const float start = vertical ? track.y1 : track.x1;
  // The raw offset becomes thumbPos so the thumb follows the mouse while dragging.
  thumbPos = std::max(mouse, start) - start;
  const float span = Span();
  if (span <= 0.0f) return 0;
  // Example: span 100, maximum 4 and offset 73 give int(3.65), which is 3.
  const int32_t v = int32_t(thumbPos / span * (maximum + 1.0f));
  return std::min(v, int32_t(maximum));
}

void CScrollBar::ApplyValue() {
  value = std::clamp(value, 0, std::max(0, int32_t(maximum)));
  if (attachedText) attachedText->SetFirstLine(value);
  if (attachedList) attachedList->ScrollTo(value);
  // A rich text's ScrollTo calls SetValue when its position changes, so the parent then hears the
  // position twice.
  if (attachedRich) attachedRich->ScrollTo(value);
  if (parent) parent->OnEvent(kNotifyScrollPosition, id, value);
}

void CScrollBar::UpdateRange() {
  if (attachedText) {
    // Example: 30 lines with 10 visible give 21.
    maximum = float(attachedText->LineCount() - attachedText->visibleLines + 1);
  } else if (attachedRich) {
    maximum = float(attachedRich->LongerColumn() - attachedRich->left.visibleLines + 1);
  } else if (attachedList && attachedList->linesAdded >= attachedList->text.visibleLines) {
    maximum = float(attachedList->linesAdded - attachedList->text.visibleLines);
  }
  // An inactive bar is disabled whatever its range.
  if (!active) {
    Disable();
  } else if (maximum <= 0.0f) {
    maximum = 0.0f;
    Disable();
  } else {
    Enable();
  }
}

void CScrollBar::SetShown(bool flag) {
  visible = active = flag;
  UpdateRange();
}

void CScrollBar::Disable() {
  inputDisabled = true;
  for (CIconButton* arrow : {upArrow, downArrow}) {
    if (arrow == nullptr) continue;
    arrow->inputDisabled = arrow->disabled = true;
    // Cleared so a disabled arrow is not left drawn as hovered.
    arrow->hovered = false;
  }
}

void CScrollBar::Enable() {
  inputDisabled = false;
  for (CIconButton* arrow : {upArrow, downArrow})
    if (arrow) arrow->inputDisabled = arrow->disabled = false;
}

bool CScrollBar::MouseOverArrow() const {
  for (const CIconButton* arrow : {upArrow, downArrow})
    if (arrow && IsMouseOverRect(arrow->Rect(), OwnerModel())) return true;
  return false;
}

bool CScrollBar::MouseOverAttached() const {
  // With several attached widgets, the text rect comes first, then the list, then the rich text.
  const CWidget* w = attachedText ? static_cast<const CWidget*>(attachedText)
                     : attachedList ? static_cast<const CWidget*>(attachedList)
                                    : static_cast<const CWidget*>(attachedRich);
  return w != nullptr && IsMouseOverRect(w->Rect(), OwnerModel());
}

int32_t CScrollBar::OnEvent(int32_t type, int32_t a, int32_t b) {
  const int32_t last = std::max(0, int32_t(maximum));
  // A widget emptied and filled again may have fewer lines than the value
  // stood at: a step starts from where the widget can be.
  value = std::clamp(value, 0, last);
  switch (type) {
    // A press changes nothing itself but still falls through to forwarding and ApplyValue below.
    case kMsgLeftPressed:
      break;
    case kMsgLeftHeld:
      dragging = true;
      value = ValueFromMouse();
      break;
    case kMsgLeftReleased:
      dragging = false;
      ApplyValue();
      return 0;
    case kMsgWheelForward:
    case kMsgWheelBack:
      // A horizontal bar ignores the wheel and only re-applies its value.
      if (vertical) {
        value = type == kMsgWheelForward ? std::max(0, value - 1) : std::min(last, value + 1);
        UpdateThumb(value);
      }
      ApplyValue();
      return 0;
    case kMsgRefresh:
      UpdateRange();
      ApplyValue();
      return 0;
    case kNotifyClicked:
      if (MouseOverArrow()) {
        // Arrow id 1, the down or right arrow, steps forward; the other steps back.
        value = a == 1 ? std::min(last, value + 1) : std::max(0, value - 1);
        UpdateThumb(value);
      }
      break;
    default:
      // Any other event only re-applies the clamped value.
      ApplyValue();
      return 0;
  }
  // Press, hold and arrow-click events also reach the parent with their own arguments while the
  // mouse is over the attached widget.
  if (MouseOverAttached() && parent) parent->OnEvent(type, a, b);
  ApplyValue();
  return 0;
}

bool CScrollBar::HitTest() {
  if (IsMouseOverRect(Rect(), OwnerModel())) {
    RequestCursor(kCursorHand, 1);
    return true;
  }
  // Only an attached text rect makes the bar claim the mouse; a list or rich text does not.
  if (attachedText && IsMouseOverRect(attachedText->Rect(), OwnerModel())) {
    RequestCursor(kCursorPointer, 1);
    return true;
  }
  return false;
}

void CScrollBar::Update() {
  // The track background is drawn a few pixels larger than the track, with a different colour when
  // the bar cannot scroll.
  UIRect r = MovedRect(track, OwnerModel());
  r.x2 -= 1.0f;
  if (vertical) {
    r.x1 += 2.0f, r.y1 -= 7.0f, r.y2 += 7.0f;
  } else {
    r.y1 += 1.0f, r.y2 -= 1.0f, r.x1 -= 5.0f, r.x2 += 7.0f;
  }
  DrawRect2DSolid(r, CanScroll() ? 0xCC183088u : 0xCC444444u, depth);
}

UIRect CScrollBar::ComputeThumb() {
  const float span = Span();
  // The thumb's length is one slot, never under 5 pixels, centred on thumbPos and kept inside the
  // track. Example: span 100 with maximum 4 gives 20, so thumbPos 50 puts its top 40 below the
  // track's start.
  const float L = std::max(5.0f, span / (maximum + 1.0f));
  if (vertical) {
    float top = std::max(thumbPos + track.y1 - L / 2.0f, track.y1);
    top = std::min(top, track.y2 - L);
    thumb = UIRect{track.x1 + 5.0f, top, track.x2 - 5.0f, top + L, 0.5f};
  } else {
    float left = std::max(track.x1 + thumbPos - L / 2.0f, track.x1);
    left = std::min(left, track.x2 - L);
    thumb = UIRect{left, track.y1 + 4.0f, left + L, track.y2 - 3.0f, 0.5f};
  }
  return thumb;
}

void CScrollBar::DrawSelf() {
  // A bar with no range is disabled again at every draw.
  if (inputDisabled || maximum <= 0.0f) Disable();
  const UIRect t = MovedRect(ComputeThumb(), OwnerModel());
  const bool can = CanScroll();
  DrawRect2DSolid(t, can ? 0xFF1067CFu : 0xCC676767u, depth);
  uint32_t A = 0xFF90C0E0u, B = 0xFF104790u;
  if (!can) A = 0xB4505050u, B = 0xB4909090u;
  else if (dragging) A = 0xFF104790u, B = 0xFF90C0E0u;
  DrawBevel(t, A, B, depth);
}
