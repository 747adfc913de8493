// Scroll bar, list box, drop-down, edit box, spin arrow, spin box and the
// choice group.
#include <algorithm>

#include "ui/choice_group.h"
#include "ui/drop_down.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/spin_arrow.h"
#include "ui/buttons.h"
#include "widget_kit_fixture.h"

namespace {

using InputWidgetTest = WidgetKitTest;

// ---- scroll bar ---------------------------------------------------------------

TEST_F(InputWidgetTest, ScrollRangeOfAFullTextIsOneAndOfAFullListZero) {
  // The box is 100 pixels high, so at the ten-pixel lines the existing comment gives, exactly ten
  // lines fit and FitVisibleLines leaves none hidden; the ASSERT checks this before the range is
  // read.
  CTextRect* text = panel_.CreateTextRect(1, 10, 10, 100, 110);  // 10 lines of 10
  for (int32_t i = 0; i < 10; ++i) text->AddTextF("line %d", i);
  text->Layout();
  text->FitVisibleLines();
  ASSERT_EQ(text->visibleLines, 10);
  CScrollBar* bar = panel_.CreateScrollBar(2, 100, 10, 100, true);
  bar->AttachText(text);
  bar->UpdateRange();
  // A text that shows all its lines still gets a range of one and stays usable; the list case
  // below gets zero and is disabled.
  EXPECT_EQ(bar->maximum, 1.0f);
  EXPECT_FALSE(bar->inputDisabled);

  CListBox* list = panel_.CreateListBox(3, 200, 10, 300, 0, 0.5f);
  // The height is set so the list shows exactly ten rows, as many as its ten items; the ASSERT
  // confirms it before any range is read.
  list->SetRect(200, 10, 300, 12.0f + float(list->text.lineHeight * 10) + 2.0f);
  ASSERT_EQ(list->text.visibleLines, 10);
  list->Reset(10);
  for (int32_t i = 0; i < 10; ++i) list->SetItemText(i, "item %d", i);
  CScrollBar* listBar = panel_.CreateScrollBar(4, 300, 10, 100, true);
  // The bar and the list are attached to each other in both directions before the range is
  // updated.
  listBar->AttachListBox(list);
  list->AttachScrollBar(listBar);
  listBar->UpdateRange();
  EXPECT_EQ(listBar->maximum, 0.0f);
  EXPECT_TRUE(listBar->inputDisabled);
  // With nothing to scroll, the bar refuses input and both arrows are disabled too.
  EXPECT_TRUE(listBar->upArrow->disabled && listBar->downArrow->disabled);
}

TEST_F(InputWidgetTest, ScrollThumbKeepsFivePixelsAndDraggingClampsAtTheEnds) {
  CScrollBar* bar = panel_.CreateScrollBar(2, 100, 10, 200, true);
  ASSERT_FLOAT_EQ(bar->track.y1, 28.0f);  // below a 16-pixel arrow and a gap of 2
  bar->maximum = 500.0f;
  // A maximum of 500 would make the thumb thinner than five pixels, so its height is held at five.
  bar->UpdateThumb(250);
  const UIRect thumb = bar->ComputeThumb();
  EXPECT_FLOAT_EQ(thumb.y2 - thumb.y1, 5.0f);
  bar->maximum = 0.0f;
  // With a maximum of zero the thumb covers the whole track, from its top to its bottom.
  bar->UpdateThumb(0);
  const UIRect whole = bar->ComputeThumb();
  EXPECT_FLOAT_EQ(whole.y1, bar->track.y1);
  EXPECT_FLOAT_EQ(whole.y2, bar->track.y2);

  bar->maximum = 20.0f;
  // A drag point above the track clamps the value to 0, and one below it (y 400) clamps it to the
  // maximum of 20.
  Send(bar, kMsgLeftHeld, 108, 0, true);  // above the track
  EXPECT_EQ(bar->value, 0);
  EXPECT_FALSE(bar->IsEnabled());  // it keeps the mouse while dragged
  Send(bar, kMsgLeftHeld, 108, 400, true);  // below it
  EXPECT_EQ(bar->value, 20);
  Send(bar, kMsgLeftReleased, 108, 400);
  // The release reports the final position, 20, under the bar's id 2.
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifyScrollPosition, 2, 20}));
}

TEST_F(InputWidgetTest, ArrowsStepTheBarAndTheWheelLeavesAHorizontalBar) {
  CTextRect* text = panel_.CreateTextRect(1, 10, 10, 100, 50);
  for (int32_t i = 0; i < 12; ++i) text->AddTextF("line %d", i);
  CScrollBar* bar = panel_.CreateScrollBar(2, 100, 10, 100, true);
  bar->AttachText(text);
  bar->UpdateRange();
  // One press on the down arrow steps the value by one and scrolls the attached text's first line
  // with it; twelve lines in a 40-pixel box leave room to scroll.
  Send(bar->downArrow, kMsgLeftPressed, 105, 100, true);
  EXPECT_EQ(bar->value, 1);
  EXPECT_EQ(text->firstLine, 1);
  CScrollBar* across = panel_.CreateScrollBar(3, 10, 200, 100, false);
  across->maximum = 5.0f;
  panel_.notes.clear();
  // The wheel leaves a horizontal bar's value at 0, yet a position note with 0 is still sent.
  across->OnEvent(kMsgWheelBack, 0, 0);
  EXPECT_EQ(across->value, 0);
  EXPECT_EQ(panel_.notes, (std::vector<LoggingPanel::Note>{{kNotifyScrollPosition, 3, 0}}));
}

// ---- list box -------------------------------------------------------------------

class ListTest : public InputWidgetTest {
 protected:
  void SetUp() override {
    InputWidgetTest::SetUp();
    list_ = panel_.CreateListBox(5, 10, 10, 110, 110, 0.5f);
    // Six items, of which item 2 gets the value -1 and so cannot be selected; the others get 100
    // plus their index.
    list_->Reset(6);
    for (int32_t i = 0; i < 6; ++i) {
      list_->SetItemText(i, "item %d", i);
      list_->SetItemValue(i, i == 2 ? -1 : 100 + i);
    }
  }
  // The middle of item i's row.
  int32_t RowY(int32_t i) const { return int32_t(list_->y1) + list_->text.lineHeight * i + 3; }
  CListBox* list_ = nullptr;
};

TEST_F(ListTest, OnePressSelectsOneItemAndUnselectableItemsAreReported) {
  Send(list_, kMsgLeftPressed, 20, RowY(1), true);
  // The selection is made on the press itself, before any release.
  EXPECT_EQ(list_->GetSelection(), 1);  // the press itself chooses
  Send(list_, kMsgLeftHeld, 20, RowY(1), true);
  Send(list_, kMsgLeftHeld, 20, RowY(3), true);  // moved on, same press
  EXPECT_EQ(list_->GetSelection(), 1);
  // Moving to another row during the same press sends no second note.
  EXPECT_EQ(panel_.notes.size(), 1u);
  Send(list_, kMsgLeftReleased, 20, RowY(3));
  Send(list_, kMsgLeftHeld, 20, RowY(2), true);
  // Item 2, whose value is -1, is still reported with its index, but the selection stays on item
  // 1.
  EXPECT_EQ(list_->GetSelection(), 1);  // value -1: kept
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifyListItem, 5, 2}));
  // An index past the six items clears the selection to -1 and reports it.
  list_->Select(9);
  EXPECT_EQ(list_->GetSelection(), -1);
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifyListItem, 5, -1}));
}

TEST_F(ListTest, ALongListKeepsEveryItemAndItemCallsOutOfRangeAreIgnored) {
  list_->Reset(500);
  EXPECT_EQ(list_->count, 500);
  list_->SetItemValue(499, 7);
  EXPECT_EQ(list_->GetItemValue(499), 7);
  // Index 500 is one past the end of 500 items, so the set is ignored and the get returns -1.
  list_->SetItemValue(500, 7);
  EXPECT_EQ(list_->GetItemValue(500), -1);
  list_->SetItemText(-1, "x");
  EXPECT_EQ(list_->GetLineCount(), 0);
  // A negative count empties the list rather than failing.
  list_->Reset(-3);
  EXPECT_EQ(list_->count, 0);
}

TEST_F(ListTest, ScrollMaximumFollowsTheItemsBeyondTheVisibleOnes) {
  // The height is set so five rows show.
  list_->SetRect(10, 10, 110, 12.0f + float(list_->text.lineHeight * 5));
  ASSERT_EQ(list_->text.visibleLines, 5);
  CScrollBar* bar = panel_.CreateScrollBar(6, 110, 10, 100, true);
  list_->AttachScrollBar(bar);
  for (int32_t items : {3, 8}) {
    list_->Reset(items);
    for (int32_t i = 0; i < items; ++i) list_->SetItemText(i, "item %d", i);
    list_->DrawSelf();
    // Three items fit, so the maximum is 0; eight items leave 8 - 5 = 3 lines to scroll, and
    // DrawSelf updates the bar.
    EXPECT_EQ(bar->maximum, float(items == 3 ? 0 : 3));
  }
}

TEST_F(ListTest, SelectionBarGivesWayToThePulsingHoverBar) {
  list_->Select(1);
  Mouse(20, RowY(1));
  list_->HandleMessage(kMsgMouseEntered, 0, 0);
  renderer_.shaded.clear();
  list_->DrawSelf();
  // The selected row is also hovered, so only one bar is drawn there.
  ASSERT_EQ(renderer_.shaded.size(), 1u);  // only the hover bar
  // A cyan dark enough for the row's white text.
  const uint32_t bar = renderer_.shaded[0].colours[0];
  EXPECT_GE(ContrastWithWhite(bar), kReadableContrast) << std::hex << bar;
  // The low and middle bytes both exceed the high colour byte, which is what makes the bar read as
  // cyan.
  EXPECT_GT(bar & 0xFFu, (bar >> 16) & 0xFFu) << std::hex << bar;
  EXPECT_GT((bar >> 8) & 0xFFu, (bar >> 16) & 0xFFu) << std::hex << bar;
  EXPECT_EQ(list_->GetHoverLine(), 1);
}

// A name wider than the list wraps; a press on any of its lines, and on the
// lines after it, picks the item drawn there. Lines of 16 letters: "one" takes
// two lines, "three" three.
TEST_F(ListTest, APressOnAWrappedListPicksTheItemDrawnThere) {
  list_->SetRect(10, 10, 110, 210);
  const char* const names[] = {"zero", "onea oneb onec oned", "two", "thra thrb thrc thrd thre thrf thrg", "four"};
  list_->Reset(5);
  for (int32_t i = 0; i < 5; ++i) {
    list_->SetItemText(i, "%s", names[i]);
    list_->SetItemValue(i, 100 + i);
  }
  ASSERT_EQ(list_->GetLineCount(), 8);  // lines, which the scroll bar counts
  // A box that shows all eight lines, or six whole ones over a strip where
  // the seventh begins (the list is longer than its box).
  constexpr bool kAll = true, kSix = false;
  struct Case {
    bool all;
    int32_t firstLine, row, picked;
  } const cases[] = {
      {kAll, 0, 0, 0}, {kAll, 0, 1, 1}, {kAll, 0, 2, 1}, {kAll, 0, 3, 2}, {kAll, 0, 4, 3}, {kAll, 0, 6, 3},
      {kAll, 0, 7, 4},
      {kAll, 0, 8, -1},                          // below the last line: nothing
      {kSix, 0, 5, 3},                           // the last whole line
      {kSix, 0, 6, -1}, {kSix, 1, 6, -1},        // the strip under it: nothing
      {kSix, 2, 0, 1}, {kSix, 2, 1, 2}, {kSix, 2, 5, 4},  // scrolled into the wrapped item
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first line " << c.firstLine << ", row " << c.row);
    const int32_t lineHeight = list_->text.lineHeight;
    // Six cases end the box half a line below the sixth row, so a seventh line only starts inside
    // it.
    const float bottom = c.all ? 210.0f : 10.0f + float(lineHeight * 6 + lineHeight / 2);
    list_->SetRect(10, 10, 110, bottom);
    if (!c.all) {
      ASSERT_EQ(list_->text.visibleLines, 6);
      ASSERT_LT(RowY(6), int32_t(bottom));  // the press lands inside the box
    }
    list_->ScrollTo(c.firstLine);
    list_->ClearSelection();
    panel_.notes.clear();
    // A held message and then a release, with no press: this sequence alone has to pick the item
    // under the mouse.
    Send(list_, kMsgLeftHeld, 20, RowY(c.row), true);
    Send(list_, kMsgLeftReleased, 20, RowY(c.row));
    EXPECT_EQ(list_->GetSelection(), c.picked);
    const std::vector<LoggingPanel::Note> told = {{kNotifyListItem, 5, c.picked}};
    // A press that picks nothing sends no note at all.
    EXPECT_EQ(panel_.notes, c.picked < 0 ? std::vector<LoggingPanel::Note>{} : told);
  }
}

// The selection bar and the hover bar cover every line of a wrapped item,
// and the hovered item's lines are all lit.
TEST_F(ListTest, TheBarsCoverEveryLineOfAWrappedItem) {
  list_->Reset(3);
  for (int32_t i = 0; i < 3; ++i) {
    list_->SetItemText(i, "%s", i == 1 ? "onea oneb onec oned" : "short");
    list_->SetItemValue(i, i);
  }
  auto barHeight = [&] {
    // Measures the vertical extent of the first shaded bar drawn.
    const std::vector<Vec3>& q = renderer_.shaded.at(0).corners;
    const auto [low, high] = std::minmax_element(q.begin(), q.end(), [](Vec3 a, Vec3 b) { return a.y < b.y; });
    return high->y - low->y;
  };
  const float h = float(list_->text.lineHeight);
  list_->Select(1);
  Mouse(20, RowY(3));  // on "short" after it
  list_->HandleMessage(kMsgMouseEntered, 0, 0);
  renderer_.shaded.clear();
  list_->DrawSelf();
  ASSERT_EQ(renderer_.shaded.size(), 2u);  // selection, then hover
  // The first bar is the selection, and it spans both lines of the wrapped item.
  EXPECT_FLOAT_EQ(barHeight(), 2 * h);

  Mouse(20, RowY(2));  // on the wrapped item's second line
  renderer_.shaded.clear();
  list_->DrawSelf();
  ASSERT_EQ(renderer_.shaded.size(), 1u);  // the hover bar alone
  EXPECT_FLOAT_EQ(barHeight(), 2 * h);
  // Both lines of the hovered item get colour 0, while the line after it keeps 9.
  EXPECT_EQ(list_->text.lineColour[1], 0);
  EXPECT_EQ(list_->text.lineColour[2], 0);
  EXPECT_EQ(list_->text.lineColour[3], 9);
}

// ---- drop-down ----------------------------------------------------------------

class DropDownTest : public InputWidgetTest {
 protected:
  void SetUp() override {
    InputWidgetTest::SetUp();
    drop_ = panel_.CreateDropDown(8, 10, 10, 110, 22, UIRect{10, 10, 110, 22, 0.5f});
    // Three items: index 0 is red, 1 green and 2 blue.
    for (const char* item : {"red", "green", "blue"}) drop_->AddItem(nullptr, "%s", item);
  }
  // A full click on the field's button: a press, then a release.
  void ClickField() {
    Send(drop_->button, kMsgLeftPressed, 20, 15, true);
    Send(drop_->button, kMsgLeftReleased, 20, 15);
  }
  CDropDown* drop_ = nullptr;
};

TEST_F(DropDownTest, FieldOpensAndClosesAndAnItemIsChosen) {
  // Before any choice is made, the field shows this placeholder.
  EXPECT_EQ(drop_->shown.LineText(0), "Default String");
  ClickField();
  EXPECT_TRUE(drop_->open);
  ClickField();
  EXPECT_FALSE(drop_->open);
  EXPECT_EQ(panel_.Count(kNotifyDropDownChoice), 1);
  // Closing without choosing gives one choice note, with -1; opening sends none.
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifyDropDownChoice, 8, -1}));
  ClickField();
  // One row plus two pixels into the open list lands on the second item, index 1.
  const int32_t itemY = int32_t(drop_->list.y1) + drop_->list.lineHeight + 2;  // the second
  Send(drop_, kMsgLeftPressed, 20, itemY, true);
  EXPECT_FALSE(drop_->open);
  EXPECT_EQ(drop_->selected, 1);
  EXPECT_EQ(drop_->shown.LineText(0), "green");
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifyDropDownChoice, 8, 1}));
}

TEST_F(DropDownTest, PressBelowTheLastItemChoosesNothingAndOutsideCloses) {
  ClickField();
  // The bottom edge lies below the last item, so the list stays open and the selection stays 0.
  Send(drop_, kMsgLeftPressed, 20, int32_t(drop_->list.y2), true);  // the list's bottom edge
  EXPECT_TRUE(drop_->open);
  EXPECT_EQ(drop_->selected, 0);
  // A press outside the list closes it.
  Send(drop_, kMsgLeftPressed, 300, 300, true);
  EXPECT_FALSE(drop_->open);
  drop_->disabled = true;
  ClickField();
  EXPECT_FALSE(drop_->open);
}

TEST_F(DropDownTest, The513thItemIsRefused) {
  drop_->Clear();
  // AddItem returns 1 for each item it accepts, up to the capacity, and 0 for each it refuses.
  for (int32_t i = 0; i < kDropDownCapacity; ++i) ASSERT_EQ(drop_->AddItem(nullptr, "%d", i), 1);
  EXPECT_EQ(drop_->AddItem(nullptr, "one too many"), 0);
  EXPECT_EQ(drop_->count, kDropDownCapacity);
  EXPECT_EQ(drop_->list.LineCount(), kDropDownCapacity);
}

// ---- edit box -------------------------------------------------------------------

class EditTest : public InputWidgetTest {
 protected:
  void SetUp() override {
    InputWidgetTest::SetUp();
    edit_ = panel_.CreateEditBox(9, 10, 10, 300, 24);
    // The box has to be active before characters reach its text.
    edit_->Activate();
  }
  void Type(std::string_view s) {
    for (char c : s) {
      // Each character is queued before the message that reads it is sent, one message per
      // character.
      Ui().chars.push_back(uint8_t(c));
      edit_->HandleMessage(kMsgCharacter, 0, 0);
    }
  }
  std::string Text() const {
    std::string out;
    edit_->GetText(out);
    return out;
  }
  CEditBox* edit_ = nullptr;
};

TEST_F(EditTest, LengthAndWidthLimitsRefuseCharacters) {
  edit_->maxLength = 8;
  Type("abcdefghij");
  // A length limit of 8 keeps the first eight of the ten characters.
  EXPECT_EQ(Text(), "abcdefgh");
  edit_->SetText("");
  edit_->maxLength = -1;
  // The test font's glyphs are all one width, so a limit of five glyph widths admits exactly
  // "abcde".
  edit_->widthLimit = 5 * kTestGlyphWidth;
  Type("abcdefg");
  EXPECT_EQ(Text(), "abcde");
  edit_->widthLimit = -1;
  edit_->SetText(std::string(200, 'x'));
  // A longer text set directly is cut to the capacity, and any character typed after that is
  // refused.
  EXPECT_EQ(edit_->length, kEditBoxCapacity);
  Type("y");
  EXPECT_EQ(Text(), std::string(kEditBoxCapacity, 'x'));
}

TEST_F(EditTest, FileNameModeBackspaceAndEnter) {
  edit_->SetFileNameMode();
  // In file-name mode the ':' is refused; the three backspaces then empty the two characters kept.
  Type("a:b");
  EXPECT_EQ(Text(), "ab");
  Type("\b\b\b");
  EXPECT_EQ(Text(), "");
  // Enter ends the editing and sends an enter note with 0; characters typed afterwards are
  // ignored.
  Type("\r");
  EXPECT_FALSE(edit_->active);
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifyEditEnter, 9, 0}));
  Type("z");  // no longer editing
  EXPECT_EQ(Text(), "");
}

// A name wider than the box keeps every character but shows only what fits
// with the caret: its end while typed, its start once the box lets go.
TEST_F(EditTest, ATextWiderThanTheBoxShowsWhatFits) {
  // A box 90 pixels wide against 60 typed characters.
  edit_ = panel_.CreateEditBox(10, 10, 10, 100, 24);
  edit_->Activate();
  std::string typed;
  for (int32_t i = 0; i < 6; ++i) typed += "abcdefghij";
  Type(typed);
  EXPECT_EQ(Text(), typed);
  auto shown = [&] {
    EXPECT_EQ(edit_->text.LineCount(), 1);
    return edit_->text.LineText(0);
  };
  const std::string end = shown();
  EXPECT_LT(end.size(), typed.size());
  EXPECT_TRUE(typed.ends_with(end)) << end;
  // The caret's right edge is the line's start (never left of the box's x1) plus the shown width
  // plus one glyph for the caret itself.
  const float caretRight =
      std::max(float(edit_->text.lineX[0]), edit_->text.x1) + float(edit_->text.ShownLineWidth(0) + kTestGlyphWidth);
  EXPECT_LE(caretRight, edit_->x2);
  EXPECT_GT(caretRight + kTestGlyphWidth, edit_->x2);  // and no more is cut than needed
  // Left alone, the box shows its text as a name: the start, cut with
  // "...", inside the box.
  edit_->Deactivate();
  const std::string start = shown();
  ASSERT_TRUE(start.ends_with("...")) << start;
  EXPECT_TRUE(typed.starts_with(start.substr(0, start.size() - 3))) << start;
  EXPECT_LE(std::max(float(edit_->text.lineX[0]), edit_->text.x1) + float(edit_->text.ShownLineWidth(0)), edit_->x2);
}

// ---- spin arrow and spin box ----------------------------------------------------

TEST_F(InputWidgetTest, SpinArrowStopsAtItsMinimumAndGreysTheDownArrow) {
  CSpinArrow* spin = panel_.CreateSpinArrow(11, 10, 10, 80);
  // From 3, one step of 5 down would give -2, so the value is held at the minimum 0; one step up
  // from there gives 5.
  spin->SetRange(5, 0, 100);
  spin->SetValue(3);
  spin->OnEvent(kNotifyClicked, 1, 0);
  EXPECT_EQ(spin->value, 0.0f);
  EXPECT_TRUE(spin->downArrow->inputDisabled);
  // At the minimum the down arrow takes the image three past its normal one, and it returns to
  // normal once the value leaves it.
  EXPECT_EQ(spin->downArrow->imageNormal, kSpinDownImage + 3);
  spin->OnEvent(kNotifyClicked, 0, 0);
  EXPECT_EQ(spin->value, 5.0f);
  EXPECT_FALSE(spin->downArrow->inputDisabled);
  EXPECT_EQ(spin->downArrow->imageNormal, kSpinDownImage);
  EXPECT_EQ(panel_.Count(kNotifySpinStepped), 2);
  // The up arrow repeats while it is held.
  EXPECT_EQ(spin->upArrow->mode, kIconAutoRepeat);
}

TEST_F(InputWidgetTest, SpinBoxClampsOrWrapsAndReportsTheIndexThatHolds) {
  CSpinBox* box = panel_.CreateSpinBox(12, 10, 10, 100, 24, 0.5f);
  box->CreateArrows(UIRect{100, 10, 116, 26, 0.5f}, UIRect{0, 10, 10, 26, 0.5f});
  box->SetChoiceCount(4);
  box->SetCurrent(3);
  panel_.notes.clear();
  // Id 100 steps forwards: at the last of four choices, 3, without wrap nothing changes and no
  // note is sent.
  box->OnEvent(kNotifyClicked, 100, 0);
  EXPECT_EQ(box->GetCurrent(), 3);
  EXPECT_TRUE(panel_.notes.empty());
  box->SetWrap(1);
  box->OnEvent(kNotifyClicked, 100, 0);
  // With wrap on, forwards from 3 gives 0; id 200 steps backwards, from 0 to 3, and each change
  // reports its index.
  EXPECT_EQ(box->GetCurrent(), 0);
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifySpinBoxChanged, 12, 0}));
  box->OnEvent(kNotifyClicked, 200, 0);
  EXPECT_EQ(panel_.notes.back(), (LoggingPanel::Note{kNotifySpinBoxChanged, 12, 3}));
}

// ---- choice group ---------------------------------------------------------------

TEST_F(InputWidgetTest, ChoiceGroupKeepsOneItemSelectedWhenItemsArePressed) {
  CChoiceGroup* group = panel_.CreateChoiceGroup(13, 10, 10, 110, 210, 0.5f);
  group->SetItemCount(12);
  // Rows are a tenth of the 200-pixel height, so items 10 and 11 lie below the group's box.
  EXPECT_GT(group->items[11]->y1, group->y2);  // rows of a tenth of the height
  EXPECT_TRUE(group->items[0]->selected);
  Send(group->items[2], kMsgLeftPressed, 20, int32_t(group->items[2]->y1) + 2, true);
  EXPECT_EQ(group->selectedIndex, 2);
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(group->items[size_t(i)]->selected, i == 2);
  // Pressing the item that is already selected leaves it selected; it does not toggle off.
  Send(group->items[2], kMsgLeftPressed, 20, int32_t(group->items[2]->y1) + 2, true);
  EXPECT_TRUE(group->items[2]->selected);
  // Item slots beyond the count of twelve exist, but they are hidden.
  EXPECT_FALSE(group->items[15]->visible);  // past the count
}

}  // namespace
