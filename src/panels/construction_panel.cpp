/*
 * Guides the local player through building on a selected block in four steps: choose a kind,
 * choose a use, drag a plot in the city, then set floors, quality and design before pressing
 * Build. Build creates every widget once, hidden. SetStep hides everything through HideAll and
 * then shows the summary rows of earlier steps plus the widgets of the current step. OnEvent
 * routes clicks, list choices and scroll moves; any move back to an earlier step calls ResetPlot
 * first. A preview building is placed in the block from the dragged rectangle and the chosen
 * design, and is removed before each replacement and on close unless the order was posted.
 * PreparePlacement must run before the cost and design counts, because RebuildPreview sets
 * fittingDesigns, which RefreshDesignCount reads.
 */
#include "panels/construction_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/commodities.h"
#include "city/prestige_textures.h"
#include "engine/input/camera_controller.h"
#include "panels/block_marker_panel.h"
#include "panels/city_names.h"
#include "panels/hud_panels.h"
#include "panels/panel_drawing.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/tutorial.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_controls.h"
#include "ui/list_box.h"
#include "ui/money_format.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "visuals/architect/architect.h"
#include "visuals/camera/city_picking.h"
#include "visuals/camera/game_camera.h"

namespace {

// Backgrounds for heading rows and value rows, passed to SetBackground by the line helper in
// Build.
constexpr uint32_t kTitleLineColour = 0xFF01762Fu, kValueLineColour = 0xFF000A48u;
// Layout element names for the step icons, one per step in step order; Build uses each found rect
// to place an icon button.
constexpr const char* kStepIconNames[4] = {"P_MAIN_ICON1", "P_MAIN_BUILD_ICON2", "P_MAIN_BUILD_ICON3",
                                           "P_MAIN_BUILD_ICON4"};
// The kind list's entries in list order. OnEvent stores the chosen index as buildType, so this
// order decides which kind each index means; kTypeValues gives the text shown in the type row once
// a kind is chosen.
constexpr int32_t kTypeItemCount = 3;
constexpr int32_t kTypeItems[kTypeItemCount] = {860, 859, 861};
constexpr int32_t kTypeValues[3] = {1508, 1509, 1510};
// Why a plot inside the block was refused.
constexpr int32_t kPlotOffStreetText = 1528;
// What the greyed Build waits for at the plot step.
constexpr int32_t kDragAPlotText = 3971;
// Label text for each quality, indexed by quality 0 to 2.
constexpr int32_t kQualityTexts[3] = {1656, 1655, 1657};
// A tutorial use restriction that, like -1, lets any line of the use list through.
constexpr int32_t kNoRestriction = 999;

// May return null; every caller checks the result before using it.
CPlayer* Local() { return PlayerTable().Local(); }

// Returns true only when the key names a known business type whose Available flag is set; an
// unknown name gives -1 and so false.
bool UseAvailable(const char* key) {
  const int32_t type = FindBusinessTypeByName(key);
  return type >= 0 && g_BusinessTypes[size_t(type)].Available != 0;
}

// May return null for an unknown use; PlotLimits, PreparePlacement and UpdateCapacityText each
// check for that.
const BusinessType* Use(int32_t use) { return GetBusinessType(use); }

// A block the local player may no longer build on: gone, civic, or its
// building rights neither granted nor being prepared for its leaseholder.
bool ClosedToBuilding(const CBlock* b) {
  // A null block, a block not in use, or one whose definition has district 0 is closed in every
  // case.
  if (!b || !b->InUse || g_BlockDefs[size_t(b->DefIndex)].District == 0) return true;
  const CPlayer* local = PlayerTable().Local();
  // Owner holds the player index plus one, so 0 never matches a player; for example, the player at
  // index 2 owns a block whose Owner is 3.
  const bool mine = local && b->Owner == int32_t(local->index) + 1;
  // Granted rights open the block to any player; rights still being prepared open it only to its
  // owner.
  return !(b->BuildingRights == kRightsGranted || (b->BuildingRights == kRightsPreparing && mine));
}

}  // namespace

// Orders the 45 business type indices by their lower-cased Key. stable_sort keeps table order for
// equal keys. The order is computed once, on the first call, in a function-local static, so the
// keys must already be filled in by then.
const std::array<int32_t, 45>& UsesInKeyOrder() {
  static const std::array<int32_t, 45> order = [] {
    std::array<int32_t, 45> o{};
    std::array<std::string, 45> keys;
    for (int32_t i = 0; i < 45; ++i) {
      o[size_t(i)] = i;
      for (const char* c = g_BusinessTypes[size_t(i)].Key; *c; ++c) keys[size_t(i)] += char(std::tolower(*c));
    }
    std::stable_sort(o.begin(), o.end(), [&](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return o;
  }();
  return order;
}

int32_t ConstructionDesignCode(const int32_t* list, int32_t count, int32_t design) {
  design = std::max(design, 0);
  // With no list, design d gives d times 65536, the same as a one-entry list holding texture 0;
  // for example, design 3 gives 196608.
  if (count <= 0 || list == nullptr) return (design / 1) * 65536;  // an empty list is one entry of texture 0
  // The low part picks a list entry in turn and the high part counts full passes through the list.
  // For example, with the list {7, 9, 4} and design 5: list[2] is 4, plus 1 times 65536, gives
  // 65540. A negative design is first raised to 0.
  return list[design % count] + (design / count) * 65536;
}

// ---- Building the widgets ------------------------------------------------------------

void CConstructionPanel::Build() {
  // Widget ids restart at 0 on every Build and follow creation order; OnEvent identifies the
  // sender by comparing these ids.
  nextId = 0;
  const CLayoutEntity* model = LayoutEntity();
  // FindElementRect is given at least 1, even when the layout reports no frames.
  const int32_t last = std::max(frameCount, 1);
  FindPanelBackings(model, frameCount, backings, backingColours);
  // The two title backings are set to one fixed colour on all four corners, whatever
  // FindPanelBackings found for them.
  backingColours[3] = backingColours[4] = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
  mainWindow = backings[0];
  const float X = mainWindow.x1, Y = mainWindow.y1, R = mainWindow.x2, B = mainWindow.y2;

  for (int32_t i = 0; i < 4; ++i) {
    UIRect r = FindElementRect(kStepIconNames[i], model, last);
    // Each icon is raised more than the one before it: by 4, 7, 10 and 13 pixels.
    const float lift = 4.0f + 3.0f * float(i);
    CIconButton* b = CreateIconButton(nextId++, r.x1, r.y1 - lift, r.x2, r.y2 - lift);
    SetButtonImages(*b, 13, 15, 17, 14, -1);
    b->SetMode(kIconFireOnRelease);
    b->overlayRect = b->Rect();
    // Icons 0 to 3 show overlay images 176 to 179 over their full face.
    b->overlayImage = 176 + i;
    // The fourth step icon is drawn but never takes input.
    if (i == 3) b->inputDisabled = true;
    stepIcons[size_t(i)] = b;
  }
  const UIRect t1 = backings[3], t2 = backings[4];
  // The title spans backings 3 and 4 from top to bottom and is shifted 10 pixels right.
  title = CreateTextRect(nextId++, t1.x1 + 10, t1.y1, t1.x2 + 10, t2.y2);
  title->SetFont(1);
  title->SetAlignment(4, 0, 0);

  // Both buttons take their size from image 79, the Build face. Cancel sits against the right edge
  // and Build against the left, both 235 below the top.
  const float bw = float(UIImageWidth(79)), bh = float(UIImageHeight(79));
  cancelButton = CreateIconButton(nextId++, R - 10 - bw, Y + 235, R - 10, Y + 235 + bh);
  SetButtonImages(*cancelButton, 82, 84, 143, 83, -1);
  buildButton = CreateIconButton(nextId++, X + 10, Y + 235, X + 10 + bw, Y + 235 + bh);
  SetButtonImages(*buildButton, 79, 81, 143, 80, -1);
  for (CIconButton* b : {cancelButton, buildButton}) {
    b->SetMode(kIconFireOnRelease);
    b->label.SetFont(2);
    b->label.SetAlignment(4, kKeepAlignmentValue, kKeepAlignmentValue);  // centred on the face
  }
  cancelButton->SetLabelId(1436);
  buildButton->SetLabelId(1511);
  // Registered under fixed control numbers, so that other code can find these buttons by number.
  SetInterfaceControl(98, cancelButton);
  SetInterfaceControl(97, buildButton);

  // Makes one row 14 high in font 3. A heading is left-aligned on the heading colour and a value
  // is right-aligned on the value colour. A text id of 0 leaves the row empty. Each row starts
  // hidden so that SetStep decides when it shows.
  auto line = [&](float top, float x1, float x2, bool isTitle, int32_t text) {
    CTextRect* t = CreateTextRect(nextId++, x1, top, x2, top + 14);
    t->SetFont(3);
    t->SetAlignment(isTitle ? 0 : 2, 3, 2);
    t->SetBackground(true, isTitle ? kTitleLineColour : kValueLineColour);
    if (text) t->AddTextId(text);
    t->visible = false;
    return t;
  };
  typeTitle = line(Y, X, R, true, 1512);
  // Created at a fixed height and resized just below, once the list's font gives a line height.
  typeList = CreateListBox(nextId++, X, Y + 14, R - 22, Y + 49, 0.5f);
  // As tall as the three kinds in the list's font: the last, landscape, is
  // not cut off below the list's edge, where no click could reach it.
  typeList->SetRect(X, Y + 14, R - 22, Y + 16 + float(kTypeItemCount * typeList->text.lineHeight));
  // Three entries here for the layout only; OnOpen resets the list to the number of kinds this
  // player may choose.
  typeList->Reset(kTypeItemCount);
  SetInterfaceControl(kBuildSelectTypeControl, typeList);
  // A value row shares its heading's row on the right half; ShowRowValue later moves its left edge
  // to just past the heading's words.
  typeValue = line(Y, X + (R - X) / 2, R - 22, false, 0);
  // The summary rows: a click on the type, use or plot row goes back to it.
  const float rowTops[3] = {Y, Y + 28, Y + 56};
  for (int32_t i = 0; i < 3; ++i) {
    // Each region covers its row except the 22-pixel strip on the right, where the back button and
    // scroll bar sit.
    backRegions[size_t(i)] = CreateIconButton(nextId++, X, rowTops[i], R - 22, rowTops[i] + 14);
    backRegions[size_t(i)]->SetMode(kIconFireOnRelease);
    SetInterfaceControl(100 + i, backRegions[size_t(i)]);
  }
  useTitle = line(Y + 28, X, R, true, 1522);
  // The use list runs down to 173 above the panel's bottom, and its scroll bar has the same
  // height.
  useList = CreateRichTextRect3(nextId++, X, Y + 42, R - 10, Y + 42 + (B - Y - 173));
  useList->left.SetFont(3), useList->right.SetFont(3);
  useList->left.SetAlignment(0, 3, 2), useList->right.SetAlignment(2, 3, 2);
  useList->SetHoverHighlight(true);
  useScroll = CreateScrollBar(nextId++, R - 10, Y + 42, B - Y - 173, true);
  useScroll->AttachRichText3(useList);
  SetInterfaceControl(87, useList);
  useValue = line(Y + 28, X + (R - X) / 2, R - 22, false, 0);
  // The commodity list is anchored 134 above the bottom rather than below the use list.
  const float commodityTop = Y + (B - Y - 134);
  commodityTitle = line(commodityTop, X, R, true, 1513);
  commodityList = CreateListBox(nextId++, X, commodityTop + 14, R, commodityTop + 14 + 74, 0.5f);
  commodityList->Reset(6);
  plotTitle = line(Y + 56, X, R, true, 1514);
  plotSize = line(Y + 56, X + (R - X) / 2, R - 22, false, 0);
  // A placeholder until a drag gives the plot's size.
  plotSize->AddText("0 x 0");
  SetInterfaceControl(90, plotSize);
  plotNote = line(Y + 84, X, R, false, 0);
  // Shares its row with floorsTitle, but the note shows only at the plot step and the floors
  // heading only at the design step.
  plotNote->SetRect(X, Y + 84, R, Y + 112);  // two lines: the reason in full
  floorsTitle = line(Y + 84, X, R, true, 1515);
  floorsBar = CreateScrollBar(nextId++, X + 10, Y + 113, R - X - 20, false);
  // Stays 0 until PreparePlacement sets the floor range.
  floorsBar->maximum = 0;
  SetInterfaceControl(93, floorsBar);
  floorsCaption = line(Y + 98, X, X + (R - X) / 2, true, 1516);
  floorsValue = line(Y + 98, X + (R - X) / 2, R, false, 0);
  floorsValue->AddText("0 of 1");
  capacityLine = line(Y + 214, X, R, false, 0);
  capacityLine->SetAlignment(4, 0, 2);
  capacityLine->SetBackground(false, 0);
  designBar = CreateScrollBar(nextId++, X + 10, Y + 171, R - X - 20, false);
  designBar->maximum = 0;
  SetInterfaceControl(92, designBar);
  designCaption = line(Y + 157, X, X + (R - X) / 2, true, 1518);
  designValue = line(Y + 157, X + (R - X) / 2, R, false, 0);
  qualityCaption = line(Y + 128, X, R, true, 1520);
  // The buttons sit in the quality row, above the design row.
  const float qh = std::min(14.0f, float(UIImageHeight(175)));
  const float qw = qh * float(UIImageWidth(175)) / float(std::max(UIImageHeight(175), 1));
  for (int32_t q = 0; q < 3; ++q) {
    // A provisional place; PackQualityRow moves every circle, label and word afterwards.
    const float x = X + 4 + 60.0f * float(q);  // placed by PackQualityRow
    CIconButton* b = CreateIconButton(nextId++, x, Y + 141, x + qw, Y + 141 + qh);
    SetButtonImages(*b, kRadioOffImage, kRadioOnImage, -1, kRadioOffImage, -1);
    b->SetMode(kIconFireOnRelease);
    qualityButtons[size_t(q)] = b;
    SetInterfaceControl(94 + q, b);
    // Labels start hidden; SetStep shows them only at the design step, and only for kinds other
    // than landscape.
    CTextRect* label = CreateTextRect(nextId++, x + qw + 1, Y + 141, x + qw + 100, Y + 141 + qh);
    label->SetFont(0);
    label->SetAlignment(3, 0, 0);
    label->visible = false;
    qualityLabels[size_t(q)] = label;
    // A radio button's caption chooses it, as everywhere else a player
    // meets one: the word takes the click as well as the small circle.
    qualityWords[size_t(q)] = CreateIconButton(nextId++, x + qw + 1, Y + 141, x + qw + 100, Y + 141 + qh);
    qualityWords[size_t(q)]->SetMode(kIconFireOnRelease);
  }
  // Must run after the circles, labels, words and qualityCaption exist, since it reads and moves
  // them all.
  PackQualityRow();
  costCaption = line(Y + 184, X, R, false, 1521);
  costValue = line(Y + 200, X, R, false, 0);
  for (CTextRect* t : {costCaption, costValue}) t->SetAlignment(4, 0, 2), t->SetBackground(false, 0);
  const float aw = float(UIImageWidth(97)), ah = float(UIImageHeight(97));
  for (int32_t i = 0; i < 3; ++i) {
    // Each summary row gets a back button at its right edge, sized from image 97.
    CIconButton* b = CreateIconButton(nextId++, R - aw - 4, rowTops[i], R - 8, rowTops[i] + ah);
    SetButtonImages(*b, 97, 99, -1, 98, -1);
    b->SetMode(kIconFireOnRelease);
    backButtons[size_t(i)] = b;
  }
  // Only the plot row's back button is registered under a control number.
  SetInterfaceControl(89, backButtons[2]);
  SetInterfaceControl(kBuildPanelControl, this);
  // Build ends with quality 0 marked, every widget hidden and the panel state cleared; OnOpen
  // later chooses the first step.
  SelectQuality(0);
  HideAll();
  Reset();
}

// ---- Steps ----------------------------------------------------------------------------

void CConstructionPanel::ShowRowValue(CTextRect& value, CTextRect& title, int32_t textId) {
  // Lays out the heading to find where its first line ends, starts the value 6 pixels later but
  // never past the value's right edge, then fits or cuts the text into that width. For example, if
  // the words end at x 120 and the value's x2 is 200, the value spans 126 to 200.
  constexpr float kGap = 6.0f;
  title.Layout();
  // A heading with no laid-out line counts as ending at its own left edge.
  const float wordsEnd = title.LineCount() > 0 ? float(title.lineX[0] + title.ShownLineWidth(0)) : title.x1;
  value.SetRect(std::min(wordsEnd + kGap, value.x2), value.y1, value.x2, value.y2);
  value.FillToFitOrCut([textId](CTextRect& t) { t.AddTextId(textId); });
}

// Spaces the three circle-and-word pairs evenly across the quality heading's width, shrinking all
// the words by one shared factor when they do not fit.
void CConstructionPanel::PackQualityRow() {
  const UIRect row = qualityCaption->Rect(), button = qualityButtons[0]->Rect();
  const float buttonWidth = button.x2 - button.x1, buttonHeight = button.y2 - button.y1;
  float x = row.x1 + 4;
  // room is the row's width less 4-pixel margins at each end and three circles, each followed by a
  // 1-pixel gap.
  const float room = row.x2 - 4 - x - 3 * (buttonWidth + 1);
  std::array<float, 3> widths{};
  float words = 0;
  for (int32_t q = 0; q < 3; ++q) {
    CTextRect* label = qualityLabels[size_t(q)];
    label->Clear();
    label->AddTextId(kQualityTexts[q]);
    // Each measured width gets 2 pixels of slack; a negative width counts as 0.
    widths[size_t(q)] = float(std::max(label->ShownLineWidth(0), 0)) + 2.0f;
    words += widths[size_t(q)];
  }
  // Each word stands clear of the next circle, so the row reads as three
  // choices; words too long for the row together (Finnish, German at 640)
  // are drawn smaller alike to keep that room.
  constexpr float kLeastGap = 6.0f, kMostGap = 10.0f;
  // Example: with room 200 and words 210, shrink is (200 − 12) / 210, about 0.895, and the gap is
  // (200 − 188) / 2 = 6. With words 150, shrink stays 1 and the gap of 25 is clamped to 10.
  const float shrink = words > room - 2 * kLeastGap ? (room - 2 * kLeastGap) / words : 1.0f;
  const float gap = std::clamp((room - words * shrink) / 2.0f, kLeastGap, kMostGap);
  for (int32_t q = 0; q < 3; ++q) {
    CIconButton* b = qualityButtons[size_t(q)];
    CTextRect* label = qualityLabels[size_t(q)];
    const float y = b->Rect().y1, width = widths[size_t(q)] * shrink;
    b->SetRect(x, y, x + buttonWidth, y + buttonHeight);
    label->SetRect(x + buttonWidth + 1, y, x + buttonWidth + 1 + width, y + buttonHeight);
    qualityWords[size_t(q)]->SetRect(x + buttonWidth + 1, y, x + buttonWidth + 1 + width, y + buttonHeight);
    // Only shrunk labels are refilled, to one line within their new width less 2 pixels; otherwise
    // the measured text stays as it is.
    if (shrink < 1.0f) {
      label->Clear();
      label->AddOneLineIdInWidth(kQualityTexts[q], 1.0f, width - 2.0f);
    }
    // The next circle starts after this circle, its 1-pixel gap, its word and the shared gap.
    x += buttonWidth + 1 + width + gap;
  }
}

// backRegions[2] is left alone here because every branch of SetStep sets it.
void CConstructionPanel::HideAll() {
  typeValue->visible = false;
  typeList->visible = useList->visible = commodityList->visible = false;
  useScroll->visible = floorsBar->visible = designBar->visible = false;
  ShowQualityButtons(false);
  for (CIconButton* b : backButtons) b->visible = false;
  backRegions[0]->visible = backRegions[1]->visible = false;
  for (CIconButton* b : stepIcons) b->visible = false;
  // Texts show by step; the step turns on what it draws.
  for (CTextRect* t : {typeTitle, useTitle, useValue, commodityTitle, plotTitle, plotSize, plotNote, floorsTitle, floorsCaption,
                       floorsValue, qualityCaption, designCaption, designValue, costCaption, costValue, capacityLine})
    t->visible = false;
  for (CTextRect* t : qualityLabels) t->visible = false;
}

// Each step shows the summary rows of the steps before it and then returns early. Build is
// disabled and both tooltips are cleared on every call; only the design step turns Build back on.
void CConstructionPanel::SetStep(int32_t next) {
  HideAll();
  EnableButton(buildButton, false);
  buildButton->tooltipTextId = stepIcons[2]->tooltipTextId = 0;
  step = next;
  typeTitle->visible = true;
  if (step == kStepType) {
    stepIcons[0]->visible = typeList->visible = backRegions[0]->visible = true;
    backRegions[1]->visible = backRegions[2]->visible = false;
    return;
  }
  typeValue->visible = true;
  if (step == kStepUse) {
    backButtons[0]->visible = backRegions[0]->visible = true;
    backRegions[1]->visible = backRegions[2]->visible = false;
    useTitle->visible = commodityTitle->visible = true;
    // FillUseList may choose the only use itself and call SetStep for the plot step from inside
    // this call. It then returns false, so this branch does not show the use list over the plot
    // step.
    if (FillUseList()) {
      useListTakesInput = true;
      useList->inputDisabled = false;
      useList->ScrollTo(0);
      useScroll->SetValue(0);
      useList->visible = useScroll->visible = true;
      stepIcons[0]->visible = stepIcons[1]->visible = commodityList->visible = true;
    }
    return;
  }
  useTitle->visible = useValue->visible = plotTitle->visible = plotSize->visible = true;
  if (step == kStepPlot) {
    backButtons[0]->visible = backButtons[1]->visible = true;
    backRegions[0]->visible = backRegions[1]->visible = true;
    backRegions[2]->visible = false;
    LotDrag& drag = LotDragState();
    // The drag starts again from cell 0, so the plot size and the rectangle later read from it
    // begin empty.
    drag.startCell = drag.currentCell = 0;
    for (int32_t i = 0; i < 3; ++i) stepIcons[size_t(i)]->visible = true;
    // While picking is on, the lot markers and the camera framing run. OnEvent moves to the design
    // step once plotFinished is true.
    plotPicking = true;
    plotFinished = false;
    // A plot is marked in the city, not on the panel: the greyed Build and
    // the plot's icon say how.
    EnableButtonSayingWhy(buildButton, false, 0, kDragAPlotText);
    stepIcons[2]->tooltipTextId = kDragAPlotText;
    return;
  }
  // The design step.
  floors = maxFloors = 1;
  quality = 0;
  fittingDesigns = designCodeCount = 1;
  preview = nullptr;
  // The block is fixed to the current selection from here on; BlockIndex prefers it.
  block = CurrentInfoSelection().block;
  costCaption->Clear();
  floorsTitle->Clear();
  for (CIconButton* b : backButtons) b->visible = true;
  for (CIconButton* b : backRegions) b->visible = true;
  for (CIconButton* b : stepIcons) b->visible = true;
  costCaption->visible = costValue->visible = true;
  const bool landscape = buildType == kBuildLandscape;
  // A landscape has no floors: no heading bar stands empty over its cost.
  floorsTitle->visible = !landscape;
  // A landscape shows only its cost heading. Other kinds also get the floors and design bars, the
  // quality row and the capacity line.
  if (landscape) {
    costCaption->AddTextId(1523);
  } else {
    floorsBar->visible = designBar->visible = true;
    ShowQualityButtons(true);
    for (CTextRect* t : qualityLabels) t->visible = true;
    costCaption->AddTextId(1521);
    floorsTitle->AddTextId(1515);
    for (CTextRect* t : {floorsCaption, floorsValue, qualityCaption, designCaption, designValue, capacityLine})
      t->visible = true;
  }
  EnableButton(buildButton, true);
  // Passing true moves the design bar onto the stored design of quality 0.
  PreparePlacement(true);
  UpdateCapacityText();
}

// Lists the available types of the chosen kind in key order. Each line's value is the type index,
// and -1 on headings and blank lines. The business kind takes two passes, opening time 9 then 18,
// each under its own heading. It returns false only when it has already picked the one use and
// moved on.
bool CConstructionPanel::FillUseList() {
  useList->Clear();
  useList->ClearSelection();
  int32_t lines = 0, lastUse = -1;
  const CBlock* b = GetBlock(CurrentInfoSelection().block);
  const CPlayer* owner = b ? b->GetOwner() : nullptr;
  const bool tutorial = InTutorial();
  const int32_t passes = buildType == kBuildBusiness ? 2 : 1;
  for (int32_t pass = 0; pass < passes; ++pass) {
    if (buildType == kBuildBusiness) {
      if (pass == 1) {
        useList->AddBlankLine();
        // LongerColumn() − 1 is the index of the line just added; a -1 value marks it as not
        // choosable, and OnEvent ignores such lines.
        useList->SetLineValue(useList->LongerColumn() - 1, -1);
      }
      useList->AddHeadingId(pass == 0 ? 1526 : 1527);
      useList->SetLineValue(useList->LongerColumn() - 1, -1);
    }
    for (int32_t u : UsesInKeyOrder()) {
      const BusinessType& t = g_BusinessTypes[size_t(u)];
      if (!t.Available) continue;
      bool selectable = true;
      // A hotel is listed only for the residential kind, on a block whose owner owns its district
      // set. In a tutorial whose use restriction is -1, it is listed without a tag, so it cannot
      // be chosen.
      if (u == kTypeHotel) {
        if (buildType != kBuildResidential || !b || !owner ||
            !owner->OwnsDistrictSet(g_BlockDefs[size_t(b->DefIndex)].District))
          continue;
        selectable = !(tutorial && TutorialBuildRestriction().use == -1);
      } else {
        if (t.Kind != buildType) continue;
        if (buildType == kBuildBusiness && t.OpeningTime != (pass == 0 ? 9 : 18)) continue;
      }
      if (selectable) useList->AddTaggedLabelId(1, t.NameTextId);
      else useList->AddLabelId(t.NameTextId);
      useList->SetLastLabelStyle(9, 0, false);
      useList->SetLineValue(useList->LongerColumn() - 1, u);
      ++lines;
      lastUse = u;
    }
  }
  useTitle->Clear();
  useTitle->AddTextId(1522);
  // A single use of a non-business kind is taken at once: the plot is reset, the use row is
  // filled, and the step moves to the plot. A business list always shows, even with one line.
  if (lines == 1 && buildType != kBuildBusiness) {
    ResetPlot();
    ShowRowValue(*useValue, *useTitle, g_BusinessTypes[size_t(lastUse)].NameTextId);
    use = lastUse;
    SetStep(kStepPlot);
    return false;
  }
  return true;
}

void CConstructionPanel::PlotOffStreet() {
  // Only at the plot step; the note's two-line rect holds the whole reason.
  if (step != kStepPlot) return;
  plotNote->Clear();
  plotNote->AddTextId(kPlotOffStreetText);
  plotNote->visible = true;
}

// Clears every choice past the kind: picking stops, Build is disabled, the lists are deselected,
// the six commodity rows are blanked, the plot reads 0 x 0, quality 0 is marked, and any preview
// building is taken out of its block.
void CConstructionPanel::ResetPlot() {
  plotPicking = plotFinished = false;
  EnableButton(buildButton, false);
  floorsBar->visible = designBar->visible = false;
  ShowQualityButtons(false);
  typeList->ClearSelection();
  typeValue->visible = false;
  useList->ClearSelection();
  useScroll->value = 0;
  commodityList->Reset(6);
  for (int32_t i = 0; i < 6; ++i) commodityList->SetItemText(i, " ");
  plotSize->Clear();
  plotSize->AddText("0 x 0");
  SelectQuality(0);
  if (preview) {
    if (preview->Block) preview->Block->RemoveBuilding(preview->Id);
    preview = nullptr;
  }
}

void CConstructionPanel::ShowQualityButtons(bool shown) {
  for (CIconButton* b : qualityButtons) b->visible = shown;
  for (CIconButton* b : qualityWords) b->visible = shown;
}

// Sets only the marks and the images; callers that change quality must set the quality field
// themselves, as OnEvent does.
void CConstructionPanel::SelectQuality(int32_t q) {
  for (int32_t i = 0; i < 3; ++i) {
    qualitySelected[size_t(i)] = i == q;
    CIconButton* b = qualityButtons[size_t(i)];
    // The chosen one marked as every other page marks its chosen radio.
    b->imageNormal = b->currentImage = b->imageHover = i == q ? kRadioOnImage : kRadioOffImage;
  }
}

// When the use has no type, the outputs are left untouched, so callers must fill them in
// beforehand.
void CConstructionPanel::PlotLimits(int32_t* smallest, int32_t* largest, int32_t* longest) const {
  const BusinessType* t = Use(use);
  if (!t) return;
  *smallest = t->MinArea;
  *largest = t->MaxArea;
  *longest = t->MaxSide;
}

// block is -1 after Reset and until the design step fixes it; until then the current selection is
// used.
int32_t CConstructionPanel::BlockIndex() const { return block >= 0 ? block : CurrentInfoSelection().block; }

int32_t CConstructionPanel::DesignCode() const {
  // A landscape ignores texture lists: the design index times 65536, so design 2 gives 131072.
  if (buildType == kBuildLandscape) return std::max(designIndex[size_t(quality)], 0) * 65536;
  const PrestigeTextureList& list = PrestigeTextureLists()[size_t(quality)];
  return ConstructionDesignCode(list.Textures, list.Count, designIndex[size_t(quality)]);
}

// Order matters here: the floor range comes from the use, the plot rectangle from the drag,
// quality returns to 0, and the preview is rebuilt before RefreshDesignCount so that
// fittingDesigns is current.
void CConstructionPanel::PreparePlacement(bool setScroll) {
  plotPicking = false;
  preview = nullptr;
  block = CurrentInfoSelection().block;
  const BusinessType* t = Use(use);
  if (t) {
    minFloors = std::max(1, t->MinHeight);
    // Example: MinHeight 3 and MaxHeight 8 give a bar from 0 to 5, with the value text given 3 and
    // 8. A type with MaxHeight below its minimum gets a bar of length 0.
    maxFloors = std::max(minFloors, t->MaxHeight);
  } else {
    minFloors = maxFloors = 1;
  }
  floors = minFloors;
  floorsBar->maximum = float(maxFloors - minFloors);
  floorsBar->value = 0;
  floorsValue->Clear();
  floorsValue->AddTextIdArgs2(1519, minFloors + floorsBar->value, maxFloors);
  const LotDrag& drag = LotDragState();
  // Cells are numbered row times 7 plus column. For example, start 9 is row 1, column 2, and
  // current 23 is row 3, column 2, so rows 1 to 3 and column 2 are used, whichever way the drag
  // ran.
  const int32_t r0 = drag.startCell / 7, c0 = drag.startCell % 7, r1 = drag.currentCell / 7, c1 = drag.currentCell % 7;
  firstRow = std::min(r0, r1), lastRow = std::max(r0, r1);
  firstColumn = std::min(c0, c1), lastColumn = std::max(c0, c1);
  quality = 0;
  const PrestigeTextureList& list = PrestigeTextureLists()[0];
  designCodeCount = buildType == kBuildLandscape ? 1 : std::max(list.Count, 1);
  RebuildPreview();
  floorsBar->value = 0;
  RefreshDesignCount(setScroll);
}

// The total is the texture count times the designs that fit. For example, 4 textures and 3 fitting
// designs give 12, a bar from 0 to 11, and the value text is given d + 1 and 12. A landscape
// counts 1 texture.
void CConstructionPanel::RefreshDesignCount(bool setScroll) {
  const PrestigeTextureList& list = PrestigeTextureLists()[size_t(quality)];
  designCodeCount = buildType == kBuildLandscape ? 1 : std::max(list.Count, 1);
  designTotal = designCodeCount * std::max(fittingDesigns, 1);
  // The first draw may give a design past the end: it is held to the bar.
  int32_t& d = designIndex[size_t(quality)];
  d = std::clamp(d, 0, designTotal - 1);
  designBar->maximum = float(designTotal - 1);
  designValue->Clear();
  designValue->AddTextIdArgs2(1519, d + 1, designTotal);
  // The bar moves only when asked; scroll handlers pass false so the bar stays where the player
  // left it.
  if (setScroll) designBar->value = d;
}

// The old preview is always removed first. A new one is placed from a spare building only when the
// rectangle is free. If placing fails, preview stays null and fittingDesigns keeps its last value.
// The cost is refreshed in every case.
void CConstructionPanel::RebuildPreview() {
  CBlock* b = GetBlock(BlockIndex());
  if (preview) {
    if (preview->Block) preview->Block->RemoveBuilding(preview->Id);
    preview = nullptr;
  }
  const CPlayer* local = Local();
  if (b && b->IsLotRegionFreeRect(firstColumn, firstRow, lastColumn, lastRow)) {
    CBuilding* spare = GetSpareBuilding();
    if (b->PlaceBuilding(spare, firstColumn, firstRow, lastColumn, lastRow, floors, DesignCode(), buildType,
                         uint8_t(quality), 0.0f)) {
      preview = spare;
      // The owner is stored as the player index plus one, as on blocks.
      if (local) preview->SetOwner(uint8_t(local->index + 1));
      fittingDesigns = std::max(1, CountFittingDesigns(*preview));
    }
  }
  RefreshCost();
}

// What building will take: every part of the estimate, as the construction
// message books them.
void CConstructionPanel::RefreshCost() {
  const CPlayer* local = Local();
  // Units are rows times columns times floors; for example, a 2 by 3 plot of 4 floors gives 24.
  const int32_t units = (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1) * floors;
  EstimateBuildingCost(BlockIndex(), units, buildType, use, uint8_t(quality), local ? local->index : 0);
  // Reads the global estimate that the call above has just filled in.
  cost = g_LastCostEstimate.Total();
  costValue->Clear();
  costValue->AddText(FormatMoneyDecimal(cost));
}

void CConstructionPanel::UpdatePlotSizeText() {
  const LotDrag& drag = LotDragState();
  const int32_t r0 = drag.startCell / 7, c0 = drag.startCell % 7, r1 = drag.currentCell / 7, c1 = drag.currentCell % 7;
  plotSize->Clear();
  // Rows first, then columns, each counted inclusively. For example, start 0 and current 16 span
  // rows 0 to 2 and columns 0 to 2, giving "3 x 3".
  plotSize->AddText(std::to_string(std::abs(r1 - r0) + 1) + " x " + std::to_string(std::abs(c1 - c0) + 1));
}

void CConstructionPanel::UpdateCapacityText() {
  capacityLine->Clear();
  const BusinessType* t = Use(use);
  if (!t) return;
  int32_t units = (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1);
  // A floor count of 0 falls back to the type's minimum height, and at least 1.
  units *= floors == 0 ? std::max(1, t->MinHeight) : floors;
  if (buildType == kBuildBusiness) {
    capacityLine->AddTextIdArgs1(1524, GetSetupCostForArea(units, use));
  } else if (buildType == kBuildResidential) {
    // Adding 0.999 before truncating rounds up any fraction above 0.001: 10 units at density 0.25
    // gives 2.5 + 0.999, which becomes 3.
    capacityLine->AddTextIdArgs1(1525, int32_t(float(units) * t->Density + 0.999f));
  }
}

// ---- Ways out ---------------------------------------------------------------------------

void CConstructionPanel::BackToBlockPage() {
  // This panel closes first, then the selection panel reopens on its block page in list view.
  CSelectionInfoPanel& info = HudPanels().selection;
  Close();
  info.blockPage.view = kBlockViewLists;
  info.Open();
  info.ShowPage(kInfoBlockPage);
}

void CConstructionPanel::BuildClicked() {
  // The tutorial event fires before any check, so it fires even when nothing is built.
  FireTutorialEvent(97);
  CBlock* b = GetBlock(BlockIndex());
  if (ClosedToBuilding(b)) {
    BackToBlockPage();
    return;
  }
  CPlayer* local = Local();
  // Nothing happens without a local player, a preview, or enough money for the estimated cost.
  if (!local || !preview || !local->CanAfford(cost, true)) return;
  // The preview is removed before the order is posted, so its lots are free for the real building.
  // The order gives the top-left column and row, then the width and height.
  b->RemoveBuilding(preview->Id);
  preview = nullptr;
  local->PostConstructBuilding(b->Index, firstColumn, firstRow, lastColumn - firstColumn + 1, lastRow - firstRow + 1,
                               floors, DesignCode(), buildType, uint8_t(quality), int32_t(cost), use);
  // Marks the order as posted; OnClose checks this before removing a preview.
  built = true;
  BackToBlockPage();
}

bool CConstructionPanel::InTutorial() const { return ScenarioManager().IsTutorialRunning(); }

// ---- The panel's operations -------------------------------------------------------------

void CConstructionPanel::OnOpen() {
  CPanel* info = &HudPanels().selection;
  // The selection panel closes, since this panel takes its place until BackToBlockPage reopens it.
  if (info->open) info->Close();
  built = false;
  ResetPlot();
  typeList->Reset(0);
  const CBlock* b = GetBlock(CurrentInfoSelection().block);
  const CPlayer* local = Local();
  int32_t items = 1;
  // The block's owner gets 3 kinds if landscape is available and 2 otherwise; anyone else gets 2
  // if apartments are available and 1 otherwise. The list always shows a leading part of
  // kTypeItems.
  if (b && local && b->Owner == int32_t(local->index) + 1) items = UseAvailable("LANDSCAPE") ? 3 : 2;
  else if (UseAvailable("APARTMENTS")) items = 2;
  typeList->Reset(items);
  for (int32_t i = 0; i < items; ++i) {
    typeList->SetItemTextId(i, kTypeItems[i]);
    typeList->SetItemValue(i, i);
  }
  SetStep(kStepType);
  if (b) {
    const uint32_t c = b->DistrictColour;
    // The top corners take the district colour and the bottom corners a faded version of it.
    backingColours[2] = {c, c, Faded(c), Faded(c)};
    title->Clear();
    title->AddTextId(BlockTitleText(b->Index));
  }
}

void CConstructionPanel::OnClose() {
  plotPicking = plotFinished = false;
  // An unposted preview is taken out of its block; preview is cleared in every case.
  if (!built && preview) {
    if (preview->Block) preview->Block->RemoveBuilding(preview->Id);
  }
  preview = nullptr;
}

void CConstructionPanel::Reset() {
  preview = nullptr;
  block = -1;
  plotPicking = plotFinished = false;
}

void CConstructionPanel::Update() {
  // Runs before the backings are drawn each frame, so the camera's targets are adjusted first.
  FrameLotsClearOfPanel();
  const CLayoutEntity* model = LayoutEntity();
  for (size_t row = 0; row < backings.size(); ++row) DrawPanelBacking(backings[row], backingColours[row], model);
}

void CConstructionPanel::DrawLotMarkers() const {
  // Markers draw only while open, at the plot step, with picking on.
  if (!open || step != kStepPlot || PlotPickingOff()) return;
  const CBlock* b = GetBlock(CurrentInfoSelection().block);
  if (b == nullptr) return;
  // A white square in a dark frame: the square reads on a dark street at
  // night, the frame on sunlit paving; the square pulses, never fading out.
  constexpr float kFrameHalf = 5.0f, kSquareHalf = 3.0f;
  constexpr uint32_t kFrameColour = 0xFF101010u;
  const uint32_t square = PulseColour(0xFFFFFFFFu);
  const Mat43 view = CameraViewMatrix();
  // Every free lot, those inside the block too: a plot reaching the edge
  // may take them, and the drag's outline says whether a rectangle will do.
  // A lot behind a building is not marked: the building hides it, as it
  // would take a press there.
  for (int32_t row = 0; row < kLotsPerSide; ++row)
    for (int32_t column = 0; column < kLotsPerSide; ++column) {
      float x = 0, y = 0;
      // A nonzero lot is taken; hidden lots and points that fail to project are skipped as well.
      if (b->Lots[column][row] != 0 || LotHiddenByABuilding(*b, row, column) ||
          !ProjectToLayout(view, LotGridPoint(*b, float(row) + 0.5f, float(column) + 0.5f), x, y))
        continue;
      // The frame is drawn first so the square lies on top: a 10-pixel frame around a 6-pixel
      // square.
      DrawRect2DSolid(UIRect{x - kFrameHalf, y - kFrameHalf, x + kFrameHalf, y + kFrameHalf}, kFrameColour, 0.5f);
      DrawRect2DSolid(UIRect{x - kSquareHalf, y - kSquareHalf, x + kSquareHalf, y + kSquareHalf}, square, 0.5f);
    }
}

// The block camera looks past the block's side so that the block stands
// left of the panel, but a wide block, or one turned, reaches under the
// panel's edge, where a press is the panel's; and no one can pan the camera
// while this panel is open. So the view's centre moves across, as the
// arrow keys would move it, until the free lot nearest the panel stands
// clear of it, measured in the view the camera is easing to.
void CConstructionPanel::FrameLotsClearOfPanel() {
  // Works in the view built from the camera's target eye and look-at, not its current one. right
  // is the horizontal unit vector across the view for the current yaw.
  CameraState& c = g_CameraState;
  if (!open || step != kStepPlot || PlotPickingOff() || c.mode != kCamBlock) return;
  const CBlock* b = GetBlock(CurrentInfoSelection().block);
  if (b == nullptr) return;
  constexpr float kClearance = 12.0f;  // a marker's half width and a margin
  const UIRect panel = MovedRect(bounds, LayoutEntity());
  Mat43 view;
  MatLookAt(c.targetEye.x, c.targetEye.y, c.targetEye.z, c.targetLookAt.x, c.targetLookAt.y, c.targetLookAt.z, c.up.x,
            c.up.y, c.up.z, view);
  const Vec3 right{-std::sin(c.yaw), 0.0f, std::cos(c.yaw)};
  float overshoot = 0, pixelsPerUnit = 0;
  for (int32_t row = 0; row < kLotsPerSide; ++row)
    for (int32_t column = 0; column < kLotsPerSide; ++column) {
      const Vec3 at = LotGridPoint(*b, float(row) + 0.5f, float(column) + 0.5f);
      float x = 0, y = 0, nextX = 0, nextY = 0;
      if (b->Lots[column][row] != 0 || !ProjectToLayout(view, at, x, y) ||
          !ProjectToLayout(view, Vec3{at.x + right.x, at.y, at.z + right.z}, nextX, nextY))
        continue;
      // Only free lots within the panel's height, with 12 pixels of clearance either way, count.
      // Of those, the one reaching farthest past the panel's left edge less 12 is kept; overshoot
      // starts at 0, so a lot clear of the panel never counts.
      if (y < panel.y1 - kClearance || y > panel.y2 + kClearance || x + kClearance - panel.x1 <= overshoot) continue;
      overshoot = x + kClearance - panel.x1;
      // Projecting a point one unit to the right gives the pixels moved per world unit near that
      // lot.
      pixelsPerUnit = nextX - x;  // a point moved to the view's right
    }
  // A shift under half a pixel is skipped, and so is a near-zero scale, which would make the step
  // huge.
  if (overshoot < 0.5f || std::fabs(pixelsPerUnit) < 0.01f) return;
  // The camera moved so far the same way moves the lot as far back.
  const float step = overshoot / pixelsPerUnit;
  c.orbitCentreX += right.x * step, c.orbitCentreZ += right.z * step;
  for (Vec3* p : {&c.targetLookAt, &c.targetEye}) p->x += right.x * step, p->z += right.z * step;
}

// The title is drawn first, then image 20 at a moved point, then every other visible child that is
// a rich text or a text rect; rich text is tried first.
void CConstructionPanel::DrawSelf() {
  const CLayoutEntity* model = LayoutEntity();
  title->Draw(model);
  const UIRect at = MovedRect(UIRect{35, 5, 35, 5, 0.5f}, nullptr);
  DrawImage2D(at.x1, at.y1, 20, 0.5f);
  for (CWidget* w = firstChild; w; w = w->nextSibling) {
    if (!w->visible || w == title) continue;
    if (auto* rich = dynamic_cast<CRichTextBase*>(w)) rich->Draw(model);
    else if (auto* text = dynamic_cast<CTextRect*>(w)) text->Draw(model);
  }
}

int32_t CConstructionPanel::OnEvent(int32_t type, int32_t a, int32_t index) {
  const CBlock* b = GetBlock(CurrentInfoSelection().block);
  const CPlayer* local = Local();
  if (!open) return 0;
  // A block closed to building, or an inactive local player, sends the player back on any event,
  // before anything else runs.
  if (ClosedToBuilding(b) || (local && local->kind == kPlayerInactive)) {
    BackToBlockPage();
    return 0;
  }
  // A finished drag rolls a design for every quality, then opens the design step within the same
  // event.
  if (plotFinished) {
    for (int32_t q = 0; q < 3; ++q) {
      const PrestigeTextureList& list = PrestigeTextureLists()[size_t(q)];
      const uint32_t count = uint32_t(std::max(list.Count, 1));
      // One step of a linear congruential generator, taking bits 16 to 30. The result lies from 0
      // to count, so it may exceed the last design; RefreshDesignCount clamps it. For example,
      // count 4 gives 0 to 4.
      randomState = randomState * 214013u + 2531011u;
      designIndex[size_t(q)] = int32_t(((randomState >> 16) & 0x7FFFu) % (count + 1));
    }
    plotPicking = plotFinished = false;
    FireTutorialEvent(88);
    SetStep(kStepDesign);
  }
  if (step == kStepUse) {
    // Once a use is chosen the use list stops taking input, so the commodity rows stop following
    // the mouse.
    if (!useListTakesInput) return 0;
    const int32_t line = useList->GetLineUnderMouse();
    const int32_t value = useList->GetLineValue(line);
    if (line >= 0 && value != -1) {
      use = value;
      if (buildType == kBuildBusiness) {
        commodityList->Reset(6);
        // The use is clamped into the commodity table. Rows past the type's CommodityCount, or
        // holding an out-of-range commodity, are blanked.
        const TypeCommodityList& list = g_TypeCommodities[size_t(std::clamp(use, 0, kBusinessTypeCount - 1))];
        for (int32_t i = 0; i < 6; ++i) {
          const int32_t c = list[size_t(i)].Commodity;
          if (i < g_BusinessTypes[size_t(use)].CommodityCount && c >= 0 && c < kCommodityCount)
            commodityList->SetItemTextId(i, g_Commodities[size_t(c)].NameTextId);
          else commodityList->SetItemText(i, " ");
        }
      }
    } else if (buildType == kBuildBusiness) {
      commodityList->Reset(6);
      for (int32_t i = 0; i < 6; ++i) commodityList->SetItemText(i, " ");
    }
  }
  if (step == kStepPlot) UpdatePlotSizeText();
  switch (type) {
    case kMsgRefresh:
      if (preview) RefreshCost();
      break;
    case kNotifyClicked:
      // A row's step icon, back button and back region all return to that step, resetting the plot
      // first.
      if (a == stepIcons[0]->id || a == backButtons[0]->id || a == backRegions[0]->id) {
        ResetPlot();
        SetStep(kStepType);
      } else if (a == stepIcons[1]->id || a == backButtons[1]->id || a == backRegions[1]->id) {
        ResetPlot();
        SetStep(kStepUse);
      } else if (a == stepIcons[2]->id || a == backButtons[2]->id || a == backRegions[2]->id) {
        ResetPlot();
        SetStep(kStepPlot);
        FireTutorialEvent(89);
      } else if (a == buildButton->id) {
        BuildClicked();
      } else if (a == cancelButton->id) {
        BackToBlockPage();
      } else {
        for (int32_t q = 0; q < 3; ++q) {
          const CIconButton& circle = *qualityButtons[size_t(q)];
          // The word answers only while its circle would (a lesson may lock it).
          const bool word = a == qualityWords[size_t(q)]->id && !circle.inputDisabled && !circle.disabled;
          if (a != circle.id && !word) continue;
          SelectQuality(q);
          quality = q;
          RefreshDesignCount(false);
          RebuildPreview();
          // RefreshDesignCount(false) leaves the bar alone, so it is moved here onto that
          // quality's stored design.
          designBar->value = designIndex[size_t(q)];
        }
      }
      break;
    case kNotifyScrollPosition:
      if (a == floorsBar->id) {
        floorsValue->Clear();
        floorsValue->AddTextIdArgs2(1519, minFloors + index, maxFloors);
        // index is the bar value above minFloors; the text is always refreshed, but the preview is
        // rebuilt only on a change.
        if (floors - minFloors != index) {
          floors = minFloors + index;
          UpdatePlotSizeText();
          UpdateCapacityText();
          RebuildPreview();
        }
      } else if (a == designBar->id && index != designIndex[size_t(quality)]) {
        designIndex[size_t(quality)] = index;
        // The preview is rebuilt before the count, since the count uses the fittingDesigns from
        // the new preview.
        RebuildPreview();
        RefreshDesignCount(false);
      }
      break;
    case kNotifyLineChosen: {
      if (a != useList->id) break;
      const int32_t value = useList->GetLineValue(index);
      // Headings and blank lines carry -1 and are ignored.
      if (value == -1) break;
      FireTutorialEvent(87);
      const int32_t only = TutorialBuildRestriction().use;
      // In a tutorial, a restriction other than -1 and kNoRestriction is compared with the chosen
      // line's index, and any other line is refused.
      if (InTutorial() && only != -1 && only != kNoRestriction && only != index) break;
      ShowRowValue(*useValue, *useTitle, g_BusinessTypes[size_t(value)].NameTextId);
      use = value;
      useListTakesInput = false;
      SetStep(kStepPlot);
      break;
    }
    case kNotifyListItem: {
      // Only indices 0 to 2 are accepted; a tutorial kind restriction other than -1 lets only its
      // own index through.
      if (a != typeList->id || index < 0 || index > 2) break;
      const int32_t only = TutorialBuildRestriction().type;
      if (InTutorial() && only != -1 && only != index) break;
      ShowRowValue(*typeValue, *typeTitle, kTypeValues[index]);
      // The list index becomes the kind, so the order of kTypeItems defines buildType.
      buildType = index;
      FireTutorialEvent(86);
      SetStep(kStepUse);
      break;
    }
    default:
      break;
  }
  return 0;
}
