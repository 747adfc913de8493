#include "panels/day_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "panels/hud_panels.h"
#include "panels/panel_drawing.h"
#include "ui/draw_2d.h"
#include "ui/text_rect.h"
#include "visuals/overlay/tutor_figure.h"

namespace {

constexpr uint32_t kLabelGreen = 0xFF01762Fu;
constexpr uint32_t kBoxBlue = 0x80000D5Au;
// The rim round the rows, right of the text boxes.
constexpr float kRimWidth = 4;
constexpr float kScreenWidth = 640;
constexpr int32_t kFirstLabelText = 1491, kFirstBoxText = 1496, kTitleText = 1501;
// The texts are made no smaller than this share of their size, at which
// the small bold face still reads at 640 by 480.
constexpr float kLeastTextScale = 0.8f;
constexpr float kScaleStep = 0.05f;
// Room between two rows, and round a label's line.
constexpr float kRowGap = 1;
constexpr float kLabelLead = 4;

CTextRect* MakeText(CPanel& panel, int32_t id, const UIRect& r, int32_t alignment) {
  CTextRect* t = panel.CreateTextRect(id, r.x1, r.y1, r.x2, r.y2);
  t->SetFont(3);
  t->SetAlignment(alignment, kKeepAlignmentValue, kKeepAlignmentValue);
  // Drawn by the panel itself, in its order.
  t->visible = false;
  return t;
}

// The text laid out at `scale`, wrapped in its rect: the height its lines take.
float LinesHeight(CTextRect& t, int32_t textId, float scale) {
  t.textScale = scale;
  t.Clear();
  t.AddTextId(textId);
  t.Layout();
  return float(t.LineCount() * t.lineHeight - t.lineSpacing);
}

}  // namespace

void CDayPanel::Build() {
  titleRect = ElementRect("DAY_TITLE_AREA");
  for (int32_t row = 0; row < kDayRows; ++row) {
    const std::string n = std::to_string(row + 1);
    labelRects[size_t(row)] = ElementRect("DAY_GREEN_AREA" + n);
    boxRects[size_t(row)] = ElementRect("DAY_TEXTBOX" + n);
    labels[size_t(row)] = MakeText(*this, 2 * row, labelRects[size_t(row)], 3);
    UIRect text = boxRects[size_t(row)];
    text.x1 += 3;
    boxes[size_t(row)] = MakeText(*this, 2 * row + 1, text, 3);
  }
  title = MakeText(*this, 10, titleRect, 4);
  title->FillToFit(kLeastTextScale, [](CTextRect& t) { t.AddTextId(kTitleText); });
  LayOutRows();
}

// The label column is as wide as its longest label needs (the hours are
// short in every language), and the text boxes take the rest, so that a
// longer translation wraps as little as it can. A row is as tall as the
// longer of its two texts wrapped in its box; the rows share the height the
// layout gives all five, so that a text that takes two lines gets them
// without drawing over the next row: first the room between rows goes, then
// the room round each row's lines. Only where that is not enough are the
// texts made a step smaller (a small face made smaller loses its thinnest
// strokes), down to kLeastTextScale.
void CDayPanel::LayOutRows() {
  NarrowTheLabels();
  const float top = labelRects[0].y1, bottom = labelRects[kDayRows - 1].y2;
  std::array<float, kDayRows> need{};
  float total = 0, gap = kRowGap;
  for (float scale = 1.0f;; scale = std::max(kLeastTextScale, scale - kScaleStep)) {
    total = 0;
    for (int32_t row = 0; row < kDayRows; ++row) {
      need[size_t(row)] = std::max(LinesHeight(*labels[size_t(row)], kFirstLabelText + row, scale),
                                   LinesHeight(*boxes[size_t(row)], kFirstBoxText + row, scale));
      total += need[size_t(row)];
    }
    gap = total + kRowGap * float(kDayRows - 1) <= bottom - top ? kRowGap : 0.0f;
    if (total + gap * float(kDayRows - 1) <= bottom - top || scale <= kLeastTextScale) break;
  }
  // What is left over is shared evenly, as the layout's equal rows share it.
  const float spare = std::max(0.0f, bottom - top - gap * float(kDayRows - 1) - total) / float(kDayRows);
  float y = top;
  for (int32_t row = 0; row < kDayRows; ++row) {
    const float h = std::floor(need[size_t(row)] + spare);
    SetRowRects(row, y, y + h);
    y += h + gap;
  }
}

// The labels' column no wider than its widest label needs; the text boxes
// start just right of it.
void CDayPanel::NarrowTheLabels() {
  float widest = 0;
  for (int32_t row = 0; row < kDayRows; ++row) {
    CTextRect& label = *labels[size_t(row)];
    LinesHeight(label, kFirstLabelText + row, 1.0f);
    for (int32_t line = 0; line < label.LineCount(); ++line)
      widest = std::max(widest, float(label.ShownLineWidth(line)));
  }
  const float boxGap = boxRects[0].x1 - labelRects[0].x2;
  for (int32_t row = 0; row < kDayRows; ++row) {
    UIRect& label = labelRects[size_t(row)];
    UIRect& box = boxRects[size_t(row)];
    label.x2 = std::min(label.x2, label.x1 + std::ceil(widest) + 2 * kLabelLead);
    box.x1 = label.x2 + boxGap;
    SetRowRects(row, label.y1, label.y2);
  }
}

// The row's label and text-box rects from y1 to y2. The text box's text
// starts 3 units right of its backing's edge and ends inside it. The texts
// keep their lines and show all that fit.
void CDayPanel::SetRowRects(int32_t row, float y1, float y2) {
  UIRect& label = labelRects[size_t(row)];
  UIRect& box = boxRects[size_t(row)];
  label.y1 = box.y1 = y1;
  label.y2 = box.y2 = y2;
  labels[size_t(row)]->SetRect(label.x1, y1, label.x2, y2);
  boxes[size_t(row)]->SetRect(box.x1 + 3, y1, box.x2, y2);
  for (CTextRect* t : {labels[size_t(row)], boxes[size_t(row)]}) t->visibleLines = t->RowsThatFit();
}

// The lesson's tutor stands at the foot of the screen: beside the panel
// while it is open, so that he hides none of its rows, where that leaves
// the selection panel (whose bar is always at the foot) clear too.
void CDayPanel::OnOpen() {
  SetModelPosition(kOpenX, kOpenY);
  const UIRect bar = HudPanels().selection.ElementRect("P_MAIN_VERTCAL_BAR_BACKING");
  StandTutorRightOf(boxRects[0].x2 + kOpenX + kRimWidth, bar.x2 > bar.x1 ? bar.x1 : kScreenWidth);
}

void CDayPanel::OnClose() { StandTutorAtHome(); }

void CDayPanel::Update() {
  const CLayoutEntity* m = LayoutEntity();
  DrawBand(titleRect, m, kGreyTop, kGreyBottom, 0.5f);
  for (int32_t row = 0; row < kDayRows; ++row) {
    DrawRect2DSolid(MovedRect(labelRects[size_t(row)], m), kLabelGreen, 0.5f);
    DrawRect2DSolid(MovedRect(boxRects[size_t(row)], m), kBoxBlue, 0.5f);
  }
}

void CDayPanel::DrawSelf() {
  const CLayoutEntity* m = LayoutEntity();
  title->Draw(m);
  for (int32_t row = 0; row < kDayRows; ++row) {
    boxes[size_t(row)]->Draw(m);
    labels[size_t(row)]->Draw(m);
  }
}
