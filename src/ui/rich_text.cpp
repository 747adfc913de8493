/*
 * Builds a two-column text from two CTextRect columns that stay row-aligned by padding each other
 * with " " lines. Per-line vectors beside them hold each line's kind, separator mark, tag,
 * selection, value and link. EnsureLineCapacity grows those vectors to one past the left column's
 * line count. Labels leave the right column one line short so the next value lands on the label's
 * last line. ScrollTo keeps both columns, the bar and the link rectangles on one first line. Draw
 * paints hover and selection bars, heading bands and separators under the columns, and the two
 * subclasses differ in which rows a press may pick.
 */
#include "ui/rich_text.h"

#include <algorithm>
#include <cstdarg>

#include "ui/buttons.h"
#include "ui/cursors.h"
#include "ui/draw_2d.h"
#include "ui/layout_model.h"
#include "ui/panel.h"
#include "ui/scroll_bar.h"

namespace {

constexpr uint32_t kSeparatorColour = 0xFFE55F49u;
constexpr int32_t kValueColour = 9;
// Each link's height, fixed whatever the column's line height is.
constexpr int32_t kLinkHeight = 10;

// The colour index a new left line of the kind gets; -1 keeps its colour.
int32_t KindColour(int32_t kind) {
  switch (kind) {
    case kRichHeading: return 16;
    case kRichLabel: return 0;
    case kRichPlain:
    case kRichMarked: return 10;
    default: return -1;
  }
}

std::string Formatted(const char* format, va_list args) { return FormatUiTextV(0, format, args); }

}  // namespace

// ---- CRichTextLink ------------------------------------------------------------

void CRichTextLink::SetRect(float ax1, float ay1, float ax2, float ay2) {
  CWidget::SetRect(ax1, ay1, ax2, ay2);
  // The button exists only after Build, so an earlier SetRect moves the link alone.
  if (button) button->SetRect(ax1, ay1, ax2, ay2);
}

// A new link stays hidden until SetTarget or SetValue gives it something to point at; its button
// fires on release, not on press.
void CRichTextLink::Build() {
  cursorId = kCursorHand;
  visible = false;
  button = CreateIconButton(0, x1, y1, x2, y2);
  button->SetMode(kIconFireOnRelease);
}

void CRichTextLink::SetTarget(const UiObjectRef& object, int32_t building) {
  target = object;
  targetBuilding = building;
  visible = Linked();
}

void CRichTextLink::SetValue(int32_t v) {
  linkValue = v;
  // Hidden only when the value is -1 and there is no target.
  visible = !(v == -1 && !target.Valid());
}

int32_t CRichTextLink::OnEvent(int32_t type, int32_t a, int32_t) {
  UiGame& game = UiGameSide();
  switch (type) {
    case kMsgMouseEntered:
      hovered = true;
      break;
    case kMsgMouseLeft:
    case kNotifyIconLeft:
      hovered = false;
      game.SetHoveredBuilding(-1);
      break;
    case kMsgWheelForward:
    case kMsgWheelBack:
      // The wheel goes to the parent with this link's id, so scrolling over a linked line still
      // scrolls the text.
      if (parent) parent->OnEvent(type, id, a);
      break;
    case kNotifyClicked:
      Clicked(a);
      break;
    default:
      break;
  }
  return 0;
}

void CRichTextLink::Clicked(int32_t a) {
  UiGame& game = UiGameSide();
  if (target.Valid()) {
    // The object may have gone since the line was written.
    if (!game.ObjectExists(target)) return;
    // A target object wins over the value; its existence is checked first, so a deleted object
    // makes the click do nothing at all.
    if (game.ScreenMode() == 3) game.SetScreenMode(0);
    game.SelectObject(target, targetBuilding);
    game.FireTutorialEvent(6);
  } else if (linkValue != -1 && ownerPanel) {
    ownerPanel->OnEvent(kNotifyLinkValue, linkValue, 0);
  }
  // The owner hears kNotifyLinkClicked after either path, including when the link has neither
  // target nor value.
  if (ownerPanel) ownerPanel->OnEvent(kNotifyLinkClicked, id, a);
}

// ---- CRichTextBase ------------------------------------------------------------

void CRichTextBase::SetRect(float ax1, float ay1, float ax2, float ay2) {
  CWidget::SetRect(ax1, ay1, ax2, ay2);
  // The scratch column takes the same rect as the visible ones, so its measured wraps match
  // theirs.
  for (CTextRect* t : {&left, &right, &scratch}) t->SetRect(ax1, ay1, ax2, ay2);
}

void CRichTextBase::Build() {
  // The bar links itself later through CScrollBar::AttachRichText2 or AttachRichText3, which set
  // this pointer.
  scrollBar = nullptr;
  for (CTextRect* t : {&left, &right, &scratch}) t->Attach(x1, y1, x2, y2, this, ownerPanel, 0);
  right.SetAlignment(2, kKeepAlignmentValue, kKeepAlignmentValue);
  cursorId = kCursorPointer;
  Clear();
}

// The per-line vectors keep their size and only get their values reset; links are reused and
// hidden, not destroyed. Setting scrollPos to -1 makes the next ScrollTo with any first line run
// in full.
void CRichTextBase::Clear() {
  left.Clear();
  right.Clear();
  scrollPos = -1;
  currentKind = 0;
  std::fill(lineKind.begin(), lineKind.end(), 0);
  std::fill(lineMark.begin(), lineMark.end(), 0);
  std::fill(lineTag.begin(), lineTag.end(), 0);
  // CRichTextRect3 keeps its selections across Clear.
  if (ClearsSelection()) std::fill(lineSelected.begin(), lineSelected.end(), 0);
  for (CRichTextLink* link : lineLink) {
    link->SetTarget(UiObjectRef{}, -1);
    link->SetValue(-1);
  }
  std::fill(lineValue.begin(), lineValue.end(), -1);
  if (scrollBar) scrollBar->maximum = float(LongerColumn());
}

// Capacity runs one line past the left column, so MarkSeparator and Tag can address the line about
// to be added. Vectors only grow, and each index gets one link, created once. Example: 4 left
// lines and capacity 3 give needed 5, so indices 3 and 4 get new links.
void CRichTextBase::EnsureLineCapacity() {
  const int32_t needed = left.LineCount() + 1;
  if (lineCapacity >= needed) return;
  lineSelected.resize(size_t(needed), 0);
  lineValue.resize(size_t(needed), -1);
  lineKind.resize(size_t(needed), 0);
  lineMark.resize(size_t(needed), 0);
  lineTag.resize(size_t(needed), 0);
  // Laid out first so lineHeight and lineTop are current for the new links' positions.
  left.Layout();
  const int32_t first = std::max(0, scrollPos);
  for (int32_t i = lineCapacity; i < needed; ++i) {
    const float top = float((i - first) * left.lineHeight + left.lineTop);
    lineLink.push_back(CreateRichTextLink(0, x1, top, x2, top + float(kLinkHeight)));
  }
  lineCapacity = needed;
}

// Gives every line from `from` to the end the current kind, which covers each wrapped line of the
// text just added. Colour -1 leaves the lines' style alone.
void CRichTextBase::ApplyKinds(int32_t from) {
  EnsureLineCapacity();
  const int32_t colour = KindColour(currentKind);
  for (int32_t i = std::max(0, from); i < left.LineCount(); ++i) {
    lineKind[size_t(i)] = currentKind;
    if (colour >= 0) left.SetLineStyle(i, colour, colour, false);
  }
  RefreshScrollRange();
  left.Layout();
  right.Layout();
  left.FitVisibleLines();
  right.FitVisibleLines();
}

void CRichTextBase::PadColumn(CTextRect& column, int32_t lines) {
  while (column.LineCount() < lines) column.AddText(" ");
}

// With rightShort 1, a label that takes left from 3 to 5 lines pads the right column to 4. A
// following value then lands at index 4, the label's last line. Headings pad fully, so no value
// sits beside them.
void CRichTextBase::AddLeft(int32_t kind, const std::string* plain, int32_t textId, TextArgs args,
                            int32_t rightShort) {
  currentKind = kind;
  const int32_t from = left.LineCount();
  if (plain) left.AddText(*plain);
  else left.AddTextIdArgList(textId, args);
  ApplyKinds(from);
  PadColumn(right, left.LineCount() - rightShort);
}

void CRichTextBase::AddHeadingF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string s = Formatted(format, args);
  va_end(args);
  AddLeft(kRichHeading, &s, 0, {}, 0);
}

void CRichTextBase::AddHeadingId(int32_t textId, TextArgs args) {
  AddLeft(kRichHeading, nullptr, textId, args, 0);
}

void CRichTextBase::AddLabelF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string s = Formatted(format, args);
  va_end(args);
  AddLabelText(s);
}

void CRichTextBase::AddLabelId(int32_t textId, TextArgs args) {
  scratch.Clear();
  AddLeft(kRichLabel, nullptr, textId, args, 1);
}

void CRichTextBase::AddLabelText(const std::string& plain) {
  AddLeft(kRichLabel, &plain, 0, {}, 1);
}

std::string CRichTextBase::ColumnName(std::string_view name) {
  // Measured as the column wraps it, so that the cut name stays on one line
  // with its seat's " 2" rather than breaking at the blank before it.
  if (scratch.font != left.font) scratch.SetFont(left.font);
  scratch.textScale = left.textScale;
  const float fits = 0.0f, runsOut = 1.0f;
  // The callback answers 0 when the candidate lays out as one line within the wrap width and 1
  // otherwise. It overwrites scratch with every candidate it measures.
  return FitNameInWidth(name, fits, 1.0f, 1.0f, [this, fits, runsOut](const std::string& shown, float) {
           scratch.Clear();
           scratch.AddText(shown);
           const bool oneLine = scratch.LineCount() <= 1 && scratch.ShownLineWidth(0) <= scratch.WrapWidth();
           return oneLine ? fits : runsOut;
         }).shown;
}

void CRichTextBase::AddBlankLine() {
  // Both columns get a line so they stay aligned; no kind or colour is applied.
  left.AddText(" ");
  right.AddText(" ");
  EnsureLineCapacity();
}

void CRichTextBase::MarkSeparator() {
  EnsureLineCapacity();
  // Marks the index equal to the line count, the next line added. ApplyKinds' loop is empty here,
  // so the call only refreshes range and layout.
  lineMark[size_t(left.LineCount())] = kRichMarked;
  ApplyKinds(left.LineCount());
}

void CRichTextBase::PlaceValue(const std::string* plain, int32_t textId, TextArgs args) {
  // The value is wrapped as the right column shows it: in another font it
  // would break where the column does not (a cut name from its seat's " 2").
  if (scratch.font != right.font) scratch.SetFont(right.font);
  scratch.textScale = right.textScale;
  scratch.Clear();
  if (plain) scratch.AddText(*plain);
  else scratch.AddTextIdArgList(textId, args);
  // An empty value adds no line and leaves both columns as they were.
  if (scratch.LineCount() == 0) return;
  // Both measured in their own fonts, as drawn: the label from its lead at
  // the left, the value against the right margin. A value that would not
  // stand a gap clear of its label goes on the next line.
  const float lastLeft = left.LineCount() > 0 ? float(left.ShownLineWidth(left.LineCount() - 1)) : 0.0f;
  // The right column sits one line short after a label, so this " " makes the value start on a
  // fresh row instead. Example: a 150-pixel label and a 60-pixel value need a wrap width of at
  // least 210 plus the gap.
  if (float(left.WrapWidth()) < lastLeft + kLabelValueGap + float(scratch.ShownLineWidth(0))) right.AddText(" ");
  const int32_t line = right.LineCount();
  for (int32_t i = 0; i < scratch.LineCount(); ++i) right.AddText(scratch.LineText(i));
  // The left column is padded to match, so a value wrapped over several lines leaves blank label
  // rows beside it.
  PadColumn(left, right.LineCount());
  EnsureLineCapacity();
  for (int32_t i = line; i < right.LineCount(); ++i) right.SetLineStyle(i, kValueColour, kValueColour, false);
  // Forces the right column to lay out again before it is next drawn.
  right.layoutValid = false;
  RefreshScrollRange();
  left.FitVisibleLines();
  right.FitVisibleLines();
}

void CRichTextBase::AddValueF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string s = Formatted(format, args);
  va_end(args);
  PlaceValue(&s, 0, {});
}

void CRichTextBase::AddValueId(int32_t textId, TextArgs args) { PlaceValue(nullptr, textId, args); }

void CRichTextBase::SetLastValueStyle(int32_t colour, int32_t altColour, bool flash) {
  right.SetLineStyle(right.LineCount() - 1, colour, altColour, flash);
}

void CRichTextBase::SetLineLink(const UiObjectRef& object, int32_t building) {
  EnsureLineCapacity();
  // Attaches to the last left line, the one just added.
  const int32_t last = left.LineCount() - 1;
  if (last >= 0) lineLink[size_t(last)]->SetTarget(object, building);
}

void CRichTextBase::SetLineValue(int32_t line, int32_t v) {
  // Indices outside the capacity are ignored.
  if (line >= 0 && line < lineCapacity) lineValue[size_t(line)] = v;
}

int32_t CRichTextBase::GetLineValue(int32_t line) const {
  return line >= 0 && line < lineCapacity ? lineValue[size_t(line)] : -1;
}

void CRichTextBase::ScrollTo(int32_t first) {
  // Clear's -1 means the first call after a Clear always goes through.
  if (first == scrollPos) return;
  left.SetFirstLine(first);
  right.SetFirstLine(first);
  scrollPos = first;
  if (scrollBar) scrollBar->SetValue(first);
  for (int32_t i = 0; i < lineCapacity; ++i) {
    CRichTextLink* link = lineLink[size_t(i)];
    // Lines before first get tops above the widget, but the visibility test below hides them.
    const float top = float((i - first) * left.lineHeight + left.lineTop);
    link->SetRect(x1, top, x2, top + float(kLinkHeight));
    // Only links on visible lines that point somewhere are shown.
    const bool shown = i >= first && i < first + left.visibleLines;
    link->visible = shown && link->Linked();
  }
}

int32_t CRichTextBase::MouseRow() const {
  const CLayoutEntity* m = OwnerModel();
  // The mouse is made relative to the owner model and the widget's top, less 3. Example: an offset
  // of 40 with lineHeight 12 gives row 3. The row is not checked against the bottom; callers
  // compare it with visibleLines.
  const float y = float(Ui().mouse.y) - (m ? m->y : 0.0f) - 3.0f - y1;
  if (y < 0.0f || left.lineHeight <= 0) return -1;
  return int32_t(y) / left.lineHeight;
}

void CRichTextBase::SelectOnly(int32_t line) {
  std::fill(lineSelected.begin(), lineSelected.end(), 0);
  // A line out of range leaves nothing selected.
  if (line >= 0 && line < lineCapacity) lineSelected[size_t(line)] = 1;
}

UIRect CRichTextBase::RowRect(int32_t row, const CLayoutEntity* origin) const {
  const float top = float(row * left.lineHeight + left.lineTop);
  // The row counts from the first visible line; the rect is inset by the column margin at the left
  // and by 1 at the right.
  return MovedRect(UIRect{x1 + float(left.margin), top, x2 - 1.0f, top + float(left.lineHeight), depth}, origin);
}

void CRichTextBase::Draw(const CLayoutEntity* origin) {
  left.Layout();
  right.Layout();
  // From here currentKind holds the previous drawn line's kind. After Draw it keeps the last
  // visible changed kind, not the last added one.
  currentKind = 0;
  const int32_t first = std::max(0, left.firstLine), visible = left.visibleLines;
  const int32_t R = MouseRow();
  const bool over = HitTest();
  if (over && HoverHighlightOn()) RequestCursor(kCursorPointer, 1);
  const int32_t lines = left.LineCount();
  const bool rowShown = R >= 0 && R < visible && first + R < lines;
  int32_t hoveredRow = -1;
  if (!inputDisabled && rowShown && over) {
    if (RowHighlighted(first + R)) {
      DrawRect2DSolid(RowRect(R, origin), PulseColour(TextColourTable[9]), depth);
      RequestCursor(kCursorHand, 1);
      hoveredRow = R;
    }
    // The hovered building is set from the line's link even when the row is not highlighted; an
    // unlinked line gives -1.
    if (first + R < lineCapacity) UiGameSide().SetHoveredBuilding(lineLink[size_t(first + R)]->targetBuilding);
  }
  const float ox = origin ? origin->x : 0.0f;
  // Bounded by the visible rows, the text and the capacity, so no vector is read past its end.
  for (int32_t i = first; i < std::min(first + visible, std::min(lines, lineCapacity)); ++i) {
    const int32_t row = i - first;
    // The selection bar gives way on the hovered row, where the pulsing bar is drawn.
    if (lineSelected[size_t(i)] && row != hoveredRow && HoverHighlightOn())
      DrawRect2DSolid(RowRect(row, origin), TextColourTable[3], depth);
    const UIRect r = RowRect(row, origin);
    if (lineKind[size_t(i)] != currentKind) {
      // The band goes in the 10 pixels above the first line after a run of headings. It is not
      // drawn when that run starts at the top of the view, since currentKind begins at 0.
      if (currentKind == kRichHeading && i > first) {
        const UIRect band{FullWidthBand() ? x1 + ox : r.x1, r.y1 - 10.0f, FullWidthBand() ? x2 + ox : r.x2,
                          r.y1, depth};
        DrawRect2DSolid(band, TextColourTable[17], depth);
      }
      currentKind = lineKind[size_t(i)];
    }
    if (lineMark[size_t(i)] == kRichMarked)
      DrawLine2D({r.x1, r.y1 + 2.0f, depth, kSeparatorColour}, {r.x2, r.y1 + 2.0f, depth, kSeparatorColour});
  }
  // The right column is drawn first, so left text overlaps it where they meet.
  right.Draw(origin);
  left.Draw(origin);
}

// ---- CRichTextRect2 -----------------------------------------------------------

void CRichTextRect2::RefreshScrollRange() {
  // The range is refreshed only once the text fills the view.
  if (scrollBar && LongerColumn() >= left.visibleLines) scrollBar->UpdateRange();
}

int32_t CRichTextRect2::OnEvent(int32_t type, int32_t a, int32_t b) {
  if (inputDisabled) return 0;
  if (type == kMsgLeftPressed) {
    // The parent gets the line without a range check, so it must test it itself. A press above the
    // first row gives first - 1, and with highlight on a line out of range clears the selection.
    const int32_t line = MouseRow() + std::max(0, left.firstLine);
    if (parent) parent->OnEvent(kNotifyLineChosen, id, line);
    if (highlight) SelectOnly(line);
  } else if ((type == kMsgWheelForward || type == kMsgWheelBack) && scrollBar) {
    scrollBar->OnEvent(type, a, b);
  } else if (type == kNotifyChoiceItem && parent) {
    parent->OnEvent(kNotifyChoiceItem, id, a);
  }
  return 0;
}

// ---- CRichTextRect3 -----------------------------------------------------------

void CRichTextRect3::RefreshScrollRange() {
  if (scrollBar == nullptr) return;
  // UpdateRange recomputes the maximum from the rich text, so this value matters only if the bar
  // has no rich text attached.
  scrollBar->maximum = float(LongerColumn());
  scrollBar->UpdateRange();
}

void CRichTextRect3::ClearSelection() { std::fill(lineSelected.begin(), lineSelected.end(), 0); }

void CRichTextRect3::Tag(int32_t line, uint8_t tag) {
  EnsureLineCapacity();
  // Capacity is ensured first, so a line just added can be tagged.
  if (line >= 0 && line < lineCapacity) lineTag[size_t(line)] = tag;
}

void CRichTextRect3::AddTaggedLabelF(uint8_t tag, const char* format, ...) {
  // Captured before adding, so the tag goes on the label's first line even when it wraps to
  // several.
  const int32_t line = left.LineCount();
  va_list args;
  va_start(args, format);
  const std::string s = Formatted(format, args);
  va_end(args);
  AddLeft(kRichLabel, &s, 0, {}, 1);
  Tag(line, tag);
}

void CRichTextRect3::AddTaggedLabelId(uint8_t tag, int32_t textId, TextArgs args) {
  const int32_t line = left.LineCount();
  AddLabelId(textId, args);
  Tag(line, tag);
}

void CRichTextRect3::SetLastLabelStyle(int32_t colour, int32_t altColour, bool flash) {
  left.SetLineStyle(left.LineCount() - 1, colour, altColour, flash);
}

void CRichTextRect3::SelectLine(int32_t line) {
  // Any nonzero tag can be selected here, while a press picks only tag 1 lines.
  if (line < 0 || line >= lineCapacity || lineTag[size_t(line)] == 0) return;
  SelectOnly(line);
  if (parent) parent->OnEvent(kNotifyLineChosen, id, line);
}

std::pair<int32_t, int32_t> CRichTextRect3::GetVisibleRange() const {
  const int32_t first = std::max(0, left.firstLine);
  // The end may lie past the text's last line when the text is shorter than the view.
  return {first, first + left.visibleLines};
}

int32_t CRichTextRect3::GetLineUnderMouse() const {
  const int32_t row = MouseRow();
  const int32_t line = row < 0 ? -1 : row + std::max(0, left.firstLine);
  // A row below the text gives -1, as does the mouse above the first row.
  return line < left.LineCount() ? line : -1;
}

bool CRichTextRect3::RowHighlighted(int32_t line) const {
  return HoverHighlightOn() && line >= 0 && line < lineCapacity && lineTag[size_t(line)] == 1;
}

int32_t CRichTextRect3::OnEvent(int32_t type, int32_t a, int32_t b) {
  // The press picks as the held button does: a quick click has no held
  // message between its press and release.
  if (type == kMsgLeftPressed || type == kMsgLeftHeld) {
    const int32_t row = MouseRow(), first = std::max(0, left.firstLine);
    const int32_t line = first + row;
    // Picks only a visible line inside the text with tag 1, and only while hoverHighlight is on.
    // selectableHighlight alone draws the bar but does not let a press pick.
    if (row >= 0 && line < left.LineCount() && row < left.visibleLines && hoverHighlight &&
        line < lineCapacity && lineTag[size_t(line)] == 1) {
      SelectOnly(line);
      if (parent) parent->OnEvent(kNotifyLineChosen, id, line);
    }
  } else if ((type == kMsgWheelForward || type == kMsgWheelBack) && scrollBar) {
    scrollBar->OnEvent(type, a, b);
  } else if (type == kNotifyChoiceItem && parent) {
    parent->OnEvent(kNotifyChoiceItem, id, a);
  }
  return 0;
}
