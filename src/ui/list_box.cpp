#include "ui/list_box.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <iterator>

#include "engine/input/input_device.h"
#include "ui/draw_2d.h"
#include "ui/layout_model.h"
#include "ui/scroll_bar.h"
#include "ui/ui_services.h"

namespace {

// The bars' hues: blue under the selected row, a pulsing cyan under the
// mouse (each drawn as dark as white text needs).
constexpr uint32_t kSelectedBar = 0xFF288BE1u;
constexpr uint32_t kHoverBar = 0xFF6ED1E1u;

}  // namespace

void CListBox::SetRect(float ax1, float ay1, float ax2, float ay2) {
  CWidget::SetRect(ax1, ay1, ax2, ay2);
  text.SetRect(ax1 + 2, ay1 + 1, ax2 - 2, ay2 - 1);
  text.Layout();
  text.FitVisibleLines();
}

void CListBox::Build() {
  linesAdded = hoverLine = scrollPos = 0;
  scrollBar = nullptr;
  mouseInside = pressLatched = false;
  selected = -1;
  text.Attach(x1 + 2, y1 + 1, x2 - 2, y2 - 1, this, ownerPanel, 0);
  text.font = 3;
  text.lineSpacing = 2;
  text.SetAlignment(0, -1, kKeepAlignmentValue);
  Reset(0);
  text.Layout();
  text.FitVisibleLines();
}

void CListBox::Reset(int32_t n) {
  count = std::max(n, 0);
  selected = -1;
  linesAdded = 0;
  text.Clear();
  const size_t items = size_t(count);
  for (std::vector<int32_t>* v : {&itemTextId, &itemValue, &itemImage, &itemFirstLine, &itemLineEnd})
    v->assign(items, -1);
  itemSeparator.assign(items, 0);
}

void CListBox::LinesAdded(int32_t index, int32_t first) {
  itemFirstLine[size_t(index)] = first;
  itemLineEnd[size_t(index)] = linesAdded = text.LineCount();
  text.Layout();
  if (scrollBar && linesAdded > text.visibleLines)
    scrollBar->maximum = float(linesAdded - text.visibleLines);
}

void CListBox::SetItemTextId(int32_t index, int32_t textId) {
  if (!ValidItem(index)) return;
  itemTextId[size_t(index)] = textId;
  const int32_t first = text.LineCount();
  text.AddTextId(textId);
  LinesAdded(index, first);
}

void CListBox::SetItemText(int32_t index, const char* format, ...) {
  if (!ValidItem(index)) return;
  va_list args;
  va_start(args, format);
  const std::string line = FormatUiTextV(0, format, args);
  va_end(args);
  const int32_t first = text.LineCount();
  text.AddText(line);
  LinesAdded(index, first);
}

void CListBox::SetItemValue(int32_t index, int32_t v) {
  if (ValidItem(index)) itemValue[size_t(index)] = v;
}

int32_t CListBox::GetItemValue(int32_t index) const {
  return ValidItem(index) ? itemValue[size_t(index)] : -1;
}

void CListBox::SetItemImage(int32_t index, int32_t imageId) {
  if (ValidItem(index)) itemImage[size_t(index)] = imageId;
}

void CListBox::SetItemSeparator(int32_t index) {
  if (ValidItem(index)) itemSeparator[size_t(index)] = 1;
}

void CListBox::Select(int32_t index) {
  if (!ValidItem(index)) index = -1;
  if (index == -1) selected = -1;
  else if (itemValue[size_t(index)] != -1) selected = index;
  if (parent) parent->OnEvent(kNotifyListItem, id, index);
}

int32_t CListBox::GetSelectedTextId() const {
  return ValidItem(selected) ? itemTextId[size_t(selected)] : -1;
}

void CListBox::AttachScrollBar(CScrollBar* bar) {
  if (bar) bar->AttachListBox(this);
  else scrollBar = nullptr;
}

void CListBox::SetScrollMaximum(int32_t n) {
  if (scrollBar) scrollBar->maximum = float(n);
}

void CListBox::SetScrollBarValue(int32_t n) {
  if (scrollBar) scrollBar->SetValue(n);
}

void CListBox::ScrollTo(int32_t n) {
  text.SetFirstLine(n);
  scrollPos = n;
}

void CListBox::ScrollToItem(int32_t item) {
  const int32_t first = FirstLineOf(item);
  if (first < 0) return;
  // Its last line ends the page, but a text longer than the page starts at
  // its first line.
  const int32_t end = std::max(itemLineEnd[size_t(item)], first + 1);
  const int32_t top = std::clamp(end - text.visibleLines, 0, first);
  ScrollTo(top);
  SetScrollBarValue(top);
}

void CListBox::ScrollIntoView(int32_t item) {
  const int32_t first = FirstLineOf(item);
  if (first < 0) return;
  const int32_t end = std::max(itemLineEnd[size_t(item)], first + 1);
  int32_t top = ShownFirstLine();
  if (first < top) top = first;
  else if (end > top + text.visibleLines) top = std::clamp(end - text.visibleLines, 0, first);
  else return;
  ScrollTo(top);
  SetScrollBarValue(top);
}

int32_t CListBox::Selectable(int32_t item, int32_t step) const {
  while (ValidItem(item) && (itemValue[size_t(item)] == -1 || itemFirstLine[size_t(item)] < 0)) item += step;
  return ValidItem(item) ? item : -1;
}

int32_t CListBox::KeyTarget(int32_t step, bool page) const {
  // Without a selection the keys start at the first item shown.
  if (!ValidItem(selected)) return Selectable(std::max(ItemAtLine(ShownFirstLine()), 0), 1);
  if (!page) return Selectable(selected + step, step);
  const int32_t line = std::clamp(FirstLineOf(selected) + step * text.visibleLines, 0, std::max(linesAdded - 1, 0));
  const int32_t item = Selectable(ItemAtLine(line), step);
  // Paging past the last selectable item stops on it.
  return item >= 0 ? item : Selectable(step > 0 ? count - 1 : 0, -step);
}

void CListBox::TakeKeys() {
  namespace key = platform::key;
  struct KeyMove {
    uint8_t code;
    int32_t step;
    bool page, end;
  };
  static constexpr KeyMove kMoves[] = {
      {key::kUp, -1, false, false},    {key::kDown, 1, false, false}, {key::kPageUp, -1, true, false},
      {key::kPageDown, 1, true, false}, {key::kHome, -1, false, true}, {key::kEnd, 1, false, true},
  };
  auto move = [this](const KeyMove& m) { MoveByKey(m.step, m.page, m.end ? (m.step < 0 ? 0 : count - 1) : -1); };
  // The presses in the order the player made them: "Down, Up" ends where
  // it began, "End, Up" on the item before the last.
  std::array<int32_t, std::size(kMoves)> taken{};
  for (const uint8_t code : KeyPressesInOrder())
    for (size_t i = 0; i < std::size(kMoves); ++i)
      if (kMoves[i].code == code) {
        move(kMoves[i]);
        ++taken[i];
      }
  // A key the poll saw down without its events (a device read as a table
  // of keys) is one press more.
  for (size_t i = 0; i < std::size(kMoves); ++i)
    for (int32_t press = KeyPresses(kMoves[i].code) - taken[i]; press > 0; --press) move(kMoves[i]);
}

void CListBox::MoveByKey(int32_t step, bool page, int32_t end) {
  if (count == 0) return;
  // A key at either end moves nothing but still shows the choice.
  const int32_t item = end >= 0 ? Selectable(end, -step) : KeyTarget(step, page);
  if (item >= 0 && item != selected) Select(item);
  ScrollIntoView(selected);
}

int32_t CListBox::ShownFirstLine() const {
  return std::max(0, std::min(text.firstLine, text.LineCount() - text.visibleLines));
}

int32_t CListBox::MouseRow() const {
  const CLayoutEntity* m = OwnerModel();
  const float mx = float(Ui().mouse.x) - (m ? m->x : 0.0f);
  const float my = float(Ui().mouse.y) - (m ? m->y : 0.0f) - y1;
  if (mx < x1 || mx > x2 || text.lineHeight <= 0 || my < 0.0f) return -1;
  return int32_t(my) / text.lineHeight;
}

int32_t CListBox::ItemAtLine(int32_t line) const {
  for (int32_t i = 0; i < count; ++i)
    if (line >= itemFirstLine[size_t(i)] && line < itemLineEnd[size_t(i)]) return i;
  return -1;
}

int32_t CListBox::FirstLineOf(int32_t item) const { return ValidItem(item) ? itemFirstLine[size_t(item)] : -1; }

bool CListBox::ItemRows(int32_t item, int32_t F, int32_t visible, UIRect& rows) const {
  if (!ValidItem(item) || itemFirstLine[size_t(item)] < 0) return false;
  const int32_t top = std::max(itemFirstLine[size_t(item)] - F, 0);
  const int32_t end = std::min(itemLineEnd[size_t(item)] - F, visible);
  if (top >= end) return false;
  const CLayoutEntity* m = OwnerModel();
  const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
  const int32_t h = text.lineHeight;
  rows = UIRect{x1 + ox, float(top * h + 2) + y1 + oy, x2 + ox, float(end * h + 2) + y1 + oy, depth};
  return true;
}

int32_t CListBox::OnEvent(int32_t type, int32_t a, int32_t b) {
  switch (type) {
    case kMsgMouseEntered:
      mouseInside = true;
      break;
    case kMsgMouseLeft:
      mouseInside = pressLatched = false;
      break;
    case kMsgLeftReleased:
      pressLatched = false;
      break;
    case kMsgLeftPressed:
    case kMsgLeftHeld:
      // The press itself picks: a quick click (a tap, a slow frame) comes as
      // a press and a release with no held message between them.
      TakePress();
      break;
    case kMsgWheelForward:
    case kMsgWheelBack:
      if (scrollBar) scrollBar->OnEvent(type, a, b);
      break;
    default:
      break;
  }
  return 0;
}

void CListBox::TakePress() {
  if (pressLatched) return;
  // One selection per press. The strip under the last whole line shows no
  // item: a press there picks none, as the hover there lights none.
  const int32_t row = MouseRow();
  if (HitTest() && row >= 0 && row < text.visibleLines) {
    const int32_t item = ItemAtLine(row + ShownFirstLine());
    if (item >= 0) {
      if (itemValue[size_t(item)] != -1) selected = item;
      if (parent) parent->OnEvent(kNotifyListItem, id, item);
    }
  }
  pressLatched = true;
}

void CListBox::DrawSelf() {
  if (count == 0) return;
  text.SetFont(3);
  text.Layout();
  text.SetAllLinesColour(9);
  const int32_t visible = text.visibleLines, lines = text.LineCount(), h = text.lineHeight;
  if (scrollBar) scrollBar->maximum = float(linesAdded > visible ? lines - visible : 0);
  const int32_t F = ShownFirstLine();
  text.firstLine = F;
  const CLayoutEntity* m = OwnerModel();
  const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t first = itemFirstLine[size_t(i)], last = itemLineEnd[size_t(i)] - 1;
    if (first < 0) continue;
    if (itemSeparator[size_t(i)] && last >= F && last < F + visible) {
      const float y = float((last - F + 1) * h) + oy + y1;
      DrawLine2D({x1 + ox, y, 2.5f, 0xFFE55F49u}, {x2 + ox, y, 2.5f, 0xFFE55F49u});
    }
    if (itemImage[size_t(i)] != -1 && first >= F && first < F + visible)
      DrawImage2D(x1 + ox, float((first - F) * h) + y1 + oy, itemImage[size_t(i)], depth);
  }
  const int32_t R = MouseRow();
  // The item under the mouse has every visible line of it lit. The selected
  // and the hovered item are white on their bars, each bar dark enough for
  // it: the list's cyan on the blue bar, or white on the pale pulse, could
  // hardly be read.
  const int32_t hovered = R >= 0 && R < visible ? ItemAtLine(R + F) : -1;
  auto whiteLines = [&](int32_t item) {
    for (int32_t line = itemFirstLine[size_t(item)]; line < itemLineEnd[size_t(item)]; ++line)
      text.SetLineStyle(line, 0, 0, false);
  };
  UIRect rows;
  if (selected != hovered && ItemRows(selected, F, visible, rows)) {
    whiteLines(selected);
    DrawRect2DSolid(rows, BackingUnderWhiteText(kSelectedBar), depth);
  }
  if (HitTest() && mouseInside && ItemRows(hovered, F, visible, rows)) {
    hoverLine = R + F;
    whiteLines(hovered);
    DrawRect2DSolid(rows, BackingUnderWhiteText(PulseColour(kHoverBar)), depth);
  }
  text.Draw(m);
}
