#pragma once
// A list of one-line items, as many as it is given, shown through a text,
// each with an optional image, separator and value (-1: it cannot be
// selected), a pulsing highlight under the mouse, a selection bar and an
// optional scroll bar. An item's text takes one line, or more when it
// wraps: a click, the bars and the marks beside a list go by the item drawn
// on a line.
#include <cstdint>
#include <vector>

#include "ui/text_rect.h"
#include "ui/widget.h"

class CScrollBar;

class CListBox : public CWidget {
 public:
  void SetRect(float x1, float y1, float x2, float y2) override;
  void Build() override;
  void DrawSelf() override;
  int32_t OnEvent(int32_t type, int32_t a, int32_t b) override;
  bool HitTest() override { return IsMouseOverRect(Rect(), OwnerModel()); }
  bool IsEnabled() override { return !pressLatched; }

  // n items (none for a negative n), every one without text, value, image
  // or separator.
  void Reset(int32_t n);
  void SetItemTextId(int32_t index, int32_t textId);
  void SetItemText(int32_t index, const char* format, ...);
  void SetItemValue(int32_t index, int32_t v);
  int32_t GetItemValue(int32_t index) const;
  void SetItemImage(int32_t index, int32_t imageId);
  void SetItemSeparator(int32_t index);
  void Select(int32_t index);
  void ClearSelection() { selected = -1; }
  int32_t GetSelection() const { return selected; }
  int32_t GetSelectedTextId() const;
  int32_t GetHoverLine() const { return hoverLine; }
  int32_t GetLineCount() const { return linesAdded; }
  // Links the bar both ways (CScrollBar::AttachListBox does the same).
  void AttachScrollBar(CScrollBar* bar);
  void SetScrollMaximum(int32_t n);
  void SetScrollBarValue(int32_t n);
  void ScrollTo(int32_t n);
  // Scrolls as little as shows the whole of an item's text from its first
  // line (the top when it fits on the first page); an item without lines
  // leaves the list where it is.
  void ScrollToItem(int32_t item);
  // Scrolls as little as shows the whole of an item (its first line when it
  // is longer than the page).
  void ScrollIntoView(int32_t item);
  // Up and Down move the selection by an item, Page Up and Page Down by a
  // page of lines, Home and End to the first and last item that can be
  // selected; the new selection is told to the parent as a click is and
  // scrolled into view. Every press of the frame moves it, in the order
  // pressed (a slow frame hands several over at once).
  void TakeKeys();
  // The first line drawn: the text's first line, kept where a full page
  // shows (a list filled again with fewer lines stays on its last page).
  int32_t ShownFirstLine() const;
  // The row of the mouse (whole line heights below the top), -1 beside it.
  int32_t MouseRow() const;
  // The item whose text is on a line of the text, -1 for none.
  int32_t ItemAtLine(int32_t line) const;
  // The first line of an item's text, -1 before its text is added.
  int32_t FirstLineOf(int32_t item) const;

  int32_t linesAdded = 0;
  int32_t scrollPos = 0;
  int32_t count = 0;
  int32_t selected = -1;
  // One entry per item (`count` of each).
  std::vector<int32_t> itemTextId;
  std::vector<int32_t> itemValue;
  std::vector<uint8_t> itemSeparator;
  std::vector<int32_t> itemImage;
  // Each item's lines in the text: from its first line to before its end.
  std::vector<int32_t> itemFirstLine;
  std::vector<int32_t> itemLineEnd;
  CTextRect text;
  CScrollBar* scrollBar = nullptr;
  bool mouseInside = false;
  bool pressLatched = false;
  int32_t hoverLine = 0;

 private:
  bool ValidItem(int32_t index) const { return index >= 0 && index < count; }
  // The first item from `item` on, by `step`, that can be selected; -1 for none.
  int32_t Selectable(int32_t item, int32_t step) const;
  // The item a key moving by `step` (by a page when `page`) selects; -1 for none.
  int32_t KeyTarget(int32_t step, bool page) const;
  // One key's move: by `step` (a page when `page`), or to `end` when it is
  // an item (Home, End).
  void MoveByKey(int32_t step, bool page, int32_t end);
  // A press or a held button on the list: the first of one press picks the
  // item drawn under the mouse.
  void TakePress();
  // The item's text was appended from line `first` on.
  void LinesAdded(int32_t index, int32_t first);
  // The screen rows of an item's visible lines, first line F shown, as a rect;
  // false when none of them shows.
  bool ItemRows(int32_t item, int32_t F, int32_t visible, UIRect& rows) const;
};
