/*
 * Compares up to six players on one of nine statistics at a time. RefreshValues fills the slots
 * from the player table, gives each changed figure a fresh count of kCountUpSteps steps, and sorts
 * `order` so that rank 0 holds the largest target. Frame ticks then advance the counts and ease
 * each bar's fraction towards its share of the leader's shown value. Rank decides where a slot's
 * texts, bar, ramps and button sit, while lastValues and lastDirection are kept per statistic and
 * per slot index. Folding, the plan view and the goal's choice of statistic go through
 * SetExpanded, FollowScreenMode and ApplyGoal.
 */
#include "panels/stats_panel.h"

#include <algorithm>
#include <utility>

#include "city/blocks.h"
#include "panels/chat_panel.h"
#include "panels/panel_drawing.h"
#include "panels/player_tokens.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/player_data.h"
#include "session/session_state.h"
#include "session/tutorial.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_controls.h"
#include "ui/money_format.h"
#include "ui/ui_services.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/interface_task.h"

namespace {

// Indexed by statistic. StatisticTitleText reads it and falls back to the first entry for a
// statistic outside 0..kStatisticCount-1.
constexpr int32_t kTitleTexts[kStatisticCount] = {1530, 1531, 1532, 1533, 1534, 1535, 1536, 1538, 1386};
// The statistics' icons, one image each, then the last change's arrows.
constexpr int32_t kFirstStatisticIcon = 273;
constexpr int32_t kUpArrowImage = 282, kDownArrowImage = 283;
constexpr int32_t kOpenIcon = 71, kFoldedIcon = 72;
// Interface control slots: the player buttons take kFirstPlayerControl onward, so six slots fill
// 79 to 84.
constexpr int32_t kOpenCloseControl = 76, kPreviousControl = 77, kNextControl = 78, kFirstPlayerControl = 79;
// Ids passed to FireTutorialEvent on the mode and tab clicks; they happen to equal the control
// slot numbers above.
constexpr int32_t kTutorialOpenClose = 76, kTutorialPrevious = 77, kTutorialNext = 78;
constexpr int32_t kNegativeMoneyColour = 6;
// ARGB with alpha in the top byte: kGrey is opaque and kGreyFaded has alpha 0x7F over the same
// grey.
constexpr uint32_t kGrey = 0xFF909090u, kGreyFaded = 0x7F909090u;
// Colour with a zero alpha byte; DrawSelf and DrawRamp add the alpha when drawing.
constexpr uint32_t kNoPlayerColour = 0x3F3F3Fu;
constexpr float kTextIndent = 13.0f;
constexpr float kNameFigureGap = 6.0f;

// Rects for each rank row, read once by Build. They live at file scope, so every CStatsPanel
// shares them.
struct Rects {
  UIRect zone[kStatsSlots], upper[kStatsSlots], lower[kStatsSlots], right[kStatsSlots], left[kStatsSlots];
  UIRect bar[kStatsSlots], icon[kStatsSlots];
  UIRect modeBacking, statsBacking, modeIcon, modeLabel, openCloseOverlay;
};
Rects g_rects;

// Cash, profits, paper wealth and last day's profits, by the cases of StatisticValue.
bool IsMoneyStatistic(int32_t s) { return s == 0 || s == 3 || s == 4 || s == 5; }

// The goal's statistics: which are left out and which is shown (-1 keep).
struct GoalStatistics {
  bool noVotes, noRating;
  int32_t shown;
};
// Goals not listed keep both the votes and the rating statistics and leave the current statistic
// as it is.
GoalStatistics ForGoal(int32_t kind) {
  switch (kind) {
    case OBJECTIVE_NONE: return {true, true, -1};
    case OBJECTIVE_FIRST_TO_BE_MAYOR: return {false, true, 6};
    case OBJECTIVE_WEAKEST_LINK: return {true, true, 0};
    case OBJECTIVE_PROFIT: return {true, true, 3};
    case OBJECTIVE_PAPERWEALTH_BY_DATE:
    case OBJECTIVE_PAPERWEALTH_BY_AMOUNT: return {true, true, 4};
    case OBJECTIVE_SALES: return {true, true, 8};
    default: return {false, false, -1};
  }
}

// a(x): the alpha of a bar or ramp corner at x in a zone, fading from the
// zone's left to its right.
uint32_t ZoneAlpha(const UIRect& zone, float x) {
  // For x inside the zone, alpha runs from 255 at x1 to 127 at x2. For example, with x1 = 0, x2 =
  // 100 and x = 50, this gives 50*128/100 + 127 = 191.
  const float w = zone.x2 - zone.x1;
  // A zero or negative width would divide by zero, so such a zone draws opaque.
  if (w <= 0) return 255;
  return uint32_t(int32_t((zone.x2 - x) * 128.0f / w + 127.0f)) & 0xFFu;
}

void DrawRamp(const UIRect& r, const CLayoutEntity* m, const UIRect& zone, uint32_t c, float depth) {
  // The ramp's right end takes the zone's fade at its own right edge.
  const uint32_t faded = c + (ZoneAlpha(zone, r.x2) << 24);
  // c has a zero alpha byte, so subtracting 0x01000000 wraps the alpha to 0xFF and keeps the RGB.
  // For example, 0x00123456 becomes 0xFF123456.
  const uint32_t solid = c - 0x01000000u;
  DrawRect2D(MovedRect(r, m), solid, solid, faded, faded, depth);
}

}  // namespace

int32_t StatisticTitleText(int32_t statistic) {
  return statistic >= 0 && statistic < kStatisticCount ? kTitleTexts[statistic] : kTitleTexts[0];
}

// Statistics outside 0..8 give 0.
float StatisticValue(int32_t statistic, const CPlayer& p) {
  CData& data = PlayerData();
  switch (statistic) {
    case 0: return p.money;
    case 1: return float(data.GetNumBusinessesForPlayer(p.index));
    case 2: return float(data.GetNumBlocksForPlayer(p.index));
    case 3: return data.GetProfitsForPlayer(p.index);
    case 4: return data.GetPaperWealthForPlayer(p.index);
    case 5: return data.GetLastDayProfitsForPlayer(p.index);
    case 6: return float(p.statisticA);
    case 7: return float(p.GetRatingPoints());
    case 8: return float(p.salesCount);
    default: return 0;
  }
}

std::string FormatStatistic(int32_t statistic, float value) {
  // Money statistics are rounded with WholeMoney before formatting.
  if (IsMoneyStatistic(statistic)) return FormatMoney(WholeMoney(value));
  // The whole number, then a per cent sign printed as it is.
  return FormatUiText(0, "%d", int32_t(value)) + "%";
}

// ---- Building ---------------------------------------------------------------------------

void CStatsPanel::Build() {
  // Rank n reads the layout elements suffixed _SLOT(n+1), so ranks 0..5 map to _SLOT1.._SLOT6.
  for (int32_t n = 0; n < kStatsSlots; ++n) {
    const std::string k = "_SLOT" + std::to_string(n + 1);
    g_rects.zone[n] = ElementRect("P_STATS_ZONE4RUFE" + k);
    g_rects.upper[n] = ElementRect("P_STATS_RAMP_UPPER" + k);
    g_rects.lower[n] = ElementRect("P_STATS_RAMP_LOWER" + k);
    g_rects.right[n] = ElementRect("P_STATS_RAMP_RIGHT" + k);
    g_rects.left[n] = ElementRect("P_STATS_RAMP_LEFT" + k);
    g_rects.bar[n] = ElementRect("P_STATS_BAR_ZONE" + k);
    g_rects.icon[n] = ElementRect("P_STATS_ICON" + k);
  }
  g_rects.modeBacking = ElementRect("P_STATS_MODE_BACKING1");
  g_rects.statsBacking = ElementRect("P_STATS_STATS_BACKING");
  ElementRect("P_STATS_LEFT_VERT");
  leftVertElement = FindElementIndex("P_STATS_LEFT_VERT", LayoutEntity());
  g_rects.modeIcon = ElementRect("P_STATS_COMPARE_MODE_ICON");
  g_rects.modeLabel = ElementRect("P_STATS_COMPARE_MODE_LABEL");
  g_rects.openCloseOverlay = ElementRect("P_STATS_OPENCLOSE_OVERLAY");

  // Player buttons get ids 0..5 equal to their rank. OnEvent relies on this to pass a clicked id
  // straight to AddressChat as a rank.
  auto button = [this](int32_t id, const UIRect& r) { return CreatePushButton(*this, id, r); };
  for (int32_t n = 0; n < kStatsSlots; ++n) {
    playerButtons[size_t(n)] = button(n, g_rects.icon[n]);
    // Hidden until ShowPlayerButtons finds a player for the rank.
    playerButtons[size_t(n)]->visible = false;
  }
  previous = button(kPrevious, ElementRect("P_STATS_LEFT_MODE_BUTTON"));
  SetButtonImages(*previous, 97, 99, -1, 98, -1);
  next = button(kNext, ElementRect("P_STATS_RIGHT_MODE_BUTTON"));
  SetButtonImages(*next, 101, 103, -1, 102, -1);
  openClose = button(kOpenClose, ElementRect("P_STATS_OPENCLOSE_ICON"));
  SetButtonImages(*openClose, 88, 90, -1, 89, -1);
  openClose->overlayImage = kOpenIcon;
  // The overlay starts as the open icon because Reset later calls SetExpanded(true).
  openClose->overlayRect = g_rects.openCloseOverlay;
  EnterControlSlots();

  const UIRect& l = g_rects.modeLabel;
  title.Attach(l.x1, l.y1, l.x2, l.y2, this, this, 0);
  title.SetFont(3);
  title.SetAlignment(3, 2, 0);
  // Slot texts are attached with a placeholder 1x1 rect; PlaceSlotTexts gives them the row of
  // their rank.
  for (Slot& s : slots) {
    for (CTextRect* t : {&s.name, &s.value}) {
      t->Attach(0, 0, 1, 1, this, this, 0);
      t->SetFont(3);
      t->Clear();
    }
    s.name.SetAlignment(0, 0, 0);
    // The value is right-aligned, so ShowSlotName fits the name into the room left of it.
    s.value.SetAlignment(2, 2, 0);
  }
  layer = 1;
}

void CStatsPanel::EnterControlSlots() {
  for (int32_t n = 0; n < kStatsSlots; ++n) SetInterfaceControl(kFirstPlayerControl + n, playerButtons[size_t(n)]);
  SetInterfaceControl(kOpenCloseControl, openClose);
  SetInterfaceControl(kPreviousControl, previous);
  SetInterfaceControl(kNextControl, next);
}

void CStatsPanel::Reset() {
  forcedOpen = false;
  statistic = 0;
  for (Slot& s : slots) {
    s.player = -1;
    s.target = s.shown = s.fraction = 0;
    s.steps = 0;
    s.name.Clear();
    s.value.Clear();
  }
  slotCount = 0;
  // Clearing the history means no arrow shows until a change is seen after the reset.
  for (auto& row : lastValues) std::fill(std::begin(row), std::end(row), 0.0f);
  for (auto& row : lastDirection) std::fill(std::begin(row), std::end(row), uint8_t{0});
  // The panel starts open; this also resets the tab's overlay image and placement.
  SetExpanded(true);
}

// ---- Statistics --------------------------------------------------------------------------

void CStatsPanel::ApplyGoal() {
  enabledStats.fill(true);
  // Statistic 2 (blocks owned) is never offered, whatever the goal.
  enabledStats[2] = false;
  const GoalStatistics g = ForGoal(GameGoal().kind);
  if (g.noVotes) enabledStats[6] = false;
  if (g.noRating) enabledStats[7] = false;
  // A goal with its own statistic makes it the one shown; -1 keeps the current one.
  if (g.shown >= 0) statistic = g.shown;
}

void CStatsPanel::OnOpen() {
  // Nothing exists to fill before Build has run.
  if (!built) return;
  ApplyGoal();
  ShowTitle();
  RefreshValues();
  // The figures jump straight to their values, and recording them without a direction keeps the
  // opening from showing an arrow.
  CountUp(true);
  StoreLastValues(false);
}

void CStatsPanel::ShowTitle() {
  title.Clear();
  title.AddTextId(StatisticTitleText(statistic));
}

void CStatsPanel::StepStatistic(int32_t direction) {
  // Stepping back adds kStatisticCount-1, which is -1 modulo 9 without going negative: from 0 it
  // lands on 8.
  const int32_t step = direction < 0 ? kStatisticCount - 1 : 1;
  // Tries are capped at kStatisticCount. If no statistic is enabled, the ninth step lands back on
  // the starting one.
  for (int32_t tries = 0; tries < kStatisticCount; ++tries) {
    statistic = (statistic + step) % kStatisticCount;
    if (enabledStats[size_t(statistic)]) break;
  }
  ShowTitle();
  RefreshValues();
  CountUp(true);
  StoreLastValues(false);
}

void CStatsPanel::SetValueText(Slot& s) {
  s.value.Clear();
  if (s.player < 0) return;
  s.value.AddText(FormatStatistic(statistic, s.shown));
  // Only money statistics turn a negative figure to the negative colour.
  if (IsMoneyStatistic(statistic) && s.shown < 0) s.value.SetAllLinesColour(kNegativeMoneyColour);
  // The figure's width may have changed, so the name's room is checked again.
  ShowSlotName(s, false);
}

void CStatsPanel::ShowSlotName(Slot& s, bool again) {
  const CPlayer* p = PlayerTable().Get(s.player);
  if (p == nullptr) {
    s.name.Clear();
    return;
  }
  // The name's own room less the figure's (right-aligned, its margin on
  // the right) and a gap between them.
  const float figure = s.value.LineCount() > 0 ? float(s.value.ShownLineWidth(0) + s.value.margin) : 0.0f;
  const float room = std::max(0.0f, float(s.name.WrapWidth()) - figure - kNameFigureGap);
  // An unchanged room skips refitting, since ShowSlotName runs after every counting step.
  if (!again && room == s.nameRoom) return;
  s.nameRoom = room;
  s.name.ShowName(p->name, room);
}

void CStatsPanel::CountUp(bool jump) {
  for (Slot& s : slots) {
    if (jump) {
      s.shown = s.target;
      s.steps = 0;
    } else if (s.steps > 0) {
      // Dividing the remaining gap by the remaining steps gives even steps that end exactly on the
      // target. From 0 towards 100 with 50 steps, the first step gives 2, then 98/49 gives 4, and
      // so on.
      s.shown += (s.target - s.shown) / float(s.steps);
      --s.steps;
    } else {
      // A settled slot keeps its text untouched.
      continue;
    }
    SetValueText(s);
  }
}

void CStatsPanel::RefreshValues() {
  CPlayerTable& table = PlayerTable();
  int32_t n = 0;
  // Players are taken from the highest index down, and only those in use, until six slots are
  // filled.
  for (int32_t i = kMaxPlayers - 1; i >= 0 && n < kStatsSlots; --i) {
    const CPlayer* p = table.Get(i);
    if (p == nullptr || !p->inUse) continue;
    Slot& s = slots[size_t(n++)];
    const float value = StatisticValue(statistic, *p);
    if (s.player != i) {
      // Another player in this slot: nothing of the last one's figure stays.
      s.player = i;
      s.shown = value;
      s.fraction = 0;
    }
    // Only a new figure restarts the count. An unchanged target lets a running count go on with
    // its remaining steps.
    if (value != s.target) {
      s.target = value;
      s.steps = kCountUpSteps;
    }
  }
  // Slots beyond the players found are emptied, so nothing draws or sorts from a departed player.
  for (int32_t k = n; k < kStatsSlots; ++k) {
    Slot& s = slots[size_t(k)];
    s.player = -1;
    s.target = s.shown = 0;
    s.steps = 0;
    s.name.Clear();
    s.value.Clear();
  }
  slotCount = n;
  // One counting step right away, so a newly set count starts moving in the same refresh.
  CountUp(false);
  // Only the first n entries are sorted; the rest stay identity so unused ranks still index a
  // slot.
  for (int32_t k = 0; k < kStatsSlots; ++k) order[size_t(k)] = k;
  // Largest first; a stable sort keeps equal figures in slot order.
  std::stable_sort(order.begin(), order.begin() + n,
                   [this](int32_t a, int32_t b) { return slots[size_t(a)].target > slots[size_t(b)].target; });
  // Ranks may have changed, so every text moves to its rank's row and each name is refitted with
  // `again`, because the row may differ.
  PlaceSlotTexts();
  for (int32_t k = 0; k < n; ++k) ShowSlotName(slots[size_t(k)], true);
  ShowPlayerButtons();
}

void CStatsPanel::PlaceSlotTexts() {
  for (int32_t rank = 0; rank < slotCount; ++rank) {
    Slot& s = slots[size_t(order[size_t(rank)])];
    const UIRect& z = g_rects.zone[rank];
    const float bottom = g_rects.bar[rank].y1;
    s.name.SetRect(z.x1 + kTextIndent, z.y1, z.x2, bottom);
    s.value.SetRect(z.x1 + kTextIndent, z.y1, z.x2, bottom);
  }
}

void CStatsPanel::ShowPlayerButtons() {
  const bool network = Session().networkSession;
  // All buttons are hidden first, so ranks without a player stay hidden.
  for (CIconButton* b : playerButtons) b->visible = false;
  for (int32_t rank = 0; rank < slotCount; ++rank) {
    const CPlayer* p = PlayerTable().Get(slots[size_t(order[size_t(rank)])].player);
    if (p == nullptr) continue;
    CIconButton& b = *playerButtons[size_t(rank)];
    const int32_t image = PlayerIconImage(p->character);
    // Only in a network game do the buttons take clicks (for the chat).
    if (network) SetButtonImages(b, image, image + 2, -1, image + 1, -1);
    else SetButtonImages(b, image, image, -1, image, -1);
    // Buttons show only while the panel is open; SetExpanded calls this again on each fold.
    b.visible = expanded;
    b.disabled = !network;
  }
}

void CStatsPanel::StoreLastValues(bool withDirection) {
  for (int32_t k = 0; k < slotCount; ++k) {
    const float target = slots[size_t(k)].target;
    float& last = lastValues[statistic][k];
    // An unchanged value keeps its old arrow.
    if (last == target) continue;
    // 1 means up and 2 means down. A call without direction moves the baseline, so the next change
    // is measured from it and no arrow is set now.
    if (withDirection) lastDirection[statistic][k] = target > last ? 1 : 2;
    last = target;
  }
}

// ---- Folding and the plan view ------------------------------------------------------------

void CStatsPanel::SetExpanded(bool on) {
  expanded = on;
  SelectLayoutFrame(on ? kStatsOpenFrame : kStatsFoldedFrame);
  if (openClose == nullptr) return;
  openClose->overlayImage = on ? kOpenIcon : kFoldedIcon;
  // The tab moves with the panel's frame; the rest shows only when open.
  const int32_t frame = (on ? kStatsOpenFrame : kStatsFoldedFrame) - 1;
  const UIRect tab = ElementRectInFrame(FindElementIndex("P_STATS_OPENCLOSE_ICON", LayoutEntity()), frame);
  const UIRect icon = ElementRectInFrame(FindElementIndex("P_STATS_OPENCLOSE_OVERLAY", LayoutEntity()), frame);
  // An element with no width in that frame leaves the tab and icon where they were.
  if (tab.x2 > tab.x1) openClose->SetRect(tab.x1, tab.y1, tab.x2, tab.y2);
  if (icon.x2 > icon.x1) openClose->overlayRect = icon;
  previous->visible = next->visible = on;
  ShowPlayerButtons();
}

void CStatsPanel::FollowScreenMode() {
  if (openClose == nullptr) return;
  if (GetScreenMode() == kScreenPlan) {
    // The plan view opens a folded panel and remembers it was forced, so leaving the view folds it
    // back. A panel the player had open stays open.
    if (!expanded) {
      SetExpanded(true);
      forcedOpen = true;
    }
    // The tab is hidden in the plan view, so it cannot be folded there.
    openClose->visible = false;
  } else {
    if (forcedOpen) {
      forcedOpen = false;
      SetExpanded(false);
    }
    openClose->visible = true;
  }
}

// ---- Events --------------------------------------------------------------------------------

void CStatsPanel::AddressChat(int32_t rank) {
  // Chat addressing works only in a network session with a chat panel linked.
  if (!Session().networkSession || chat == nullptr) return;
  const CPlayer* local = PlayerTable().Local();
  int32_t player = local ? local->index : -1;
  // A rank without a player leaves the local player as the target.
  if (rank >= 0 && rank < slotCount) player = slots[size_t(order[size_t(rank)])].player;
  // The current selection is cleared before the chat opens.
  SelectedObject() = nullptr;
  g_SelectedBuilding = nullptr;
  // Opened first: opening clears the recipients, the click then marks one.
  if (!chat->open) chat->Open();
  // Clicking one's own button addresses everyone; any other player is toggled in or out.
  if (local != nullptr && player == local->index) chat->SetAllRecipients();
  else chat->ToggleRecipient(player);
}

int32_t CStatsPanel::OnEvent(int32_t type, int32_t a, int32_t) {
  if (!built) return 0;
  FollowScreenMode();
  if (type == kMsgFrameTick) {
    // Rank 0 has the largest target, and its counting value is the one the bars are scaled
    // against.
    const float leader = slotCount > 0 ? slots[size_t(order[0])].shown : 0.0f;
    for (Slot& s : slots) {
      // Each tick moves the fraction one eighth of the way towards the slot's share, with negative
      // values treated as 0. From 0 towards a share of 1, the first tick gives 0.125.
      if (leader > 0) s.fraction = (std::max(s.shown, 0.0f) / leader + 7.0f * s.fraction) / 8.0f;
      else s.fraction = 7.0f * s.fraction / 8.0f;
    }
    CountUp(false);
  } else if (type == kMsgRefresh) {
    RefreshValues();
    // Unlike opening or stepping, a refresh records the direction, so arrows show real changes.
    StoreLastValues(true);
  } else if (type == kNotifyClicked) {
    if (a == kPrevious || a == kNext) {
      StepStatistic(a == kPrevious ? -1 : 1);
      FireTutorialEvent(a == kPrevious ? kTutorialPrevious : kTutorialNext);
    } else if (a == kOpenClose) {
      SetExpanded(!expanded);
      FireTutorialEvent(kTutorialOpenClose);
    } else if (a >= 0 && a < kStatsSlots) {
      AddressChat(a);
    }
  }
  return 0;
}

// ---- Drawing --------------------------------------------------------------------------------

void CStatsPanel::Update() {
  const CLayoutEntity* m = LayoutEntity();
  // The strip follows the frame shown: at the screen's edge when folded.
  const int32_t shown = m ? m->frame : 0;
  const UIRect strip = ElementRectInFrame(leftVertElement, shown);
  DrawRect2D(MovedRect(strip, m), kGrey, kGreyFaded, kGreyFaded, kGrey, 1.5f);
  if (!expanded) return;
  // The statistic's title is written on this backing: its grey is darkened
  // and its faded end kept opaque enough that the white title reads over
  // the brightest city.
  const uint32_t titleGrey = BackingUnderWhiteText(kGrey) & 0x00FFFFFFu;
  // The fade's alpha is at least kGreyFaded's 0x7F.
  const uint32_t titleFade = std::max(kGreyFaded >> 24, AlphaUnderWhiteText(titleGrey | 0xFF000000u));
  const uint32_t solid = titleGrey | 0xFF000000u, faded = titleGrey | titleFade << 24;
  DrawRect2D(MovedRect(g_rects.modeBacking, m), solid, faded, faded, solid, 1.5f);
  DrawRect2D(MovedRect(g_rects.statsBacking, m), InterfaceBackingColour, InterfaceBackingColour,
             InterfaceBackingColour, InterfaceBackingColour, 1.5f);
}

void CStatsPanel::DrawSelf() {
  if (!expanded) return;
  const CLayoutEntity* m = LayoutEntity();
  title.Draw(m);
  // Ranks are drawn from the last up, so rank 0 draws last.
  for (int32_t rank = kStatsSlots - 1; rank >= 0; --rank) {
    const UIRect& zone = g_rects.zone[rank];
    const bool used = rank < slotCount;
    Slot* s = used ? &slots[size_t(order[size_t(rank)])] : nullptr;
    const CPlayer* p = s ? PlayerTable().Get(s->player) : nullptr;
    // The token colour is stripped of its alpha; ranks without a player draw dark grey ramps only.
    const uint32_t c = p ? (PlayerTokenColour(p) & 0x00FFFFFFu) : kNoPlayerColour;
    if (s != nullptr) {
      UIRect bar = g_rects.bar[rank];
      // Bar width is the full bar times the fraction clamped to 0..1, so a fraction overshooting 1
      // still fits the zone.
      bar.x2 = bar.x1 + (bar.x2 - bar.x1) * std::clamp(s->fraction, 0.0f, 1.0f);
      const uint32_t leftEnd = c + (ZoneAlpha(zone, bar.x1) << 24);
      const uint32_t rightEnd = c + (ZoneAlpha(zone, bar.x2) << 24);
      DrawRect2D(MovedRect(bar, m), leftEnd, leftEnd, rightEnd, rightEnd, 0.5f);
    }
    for (const UIRect* r : {&g_rects.upper[rank], &g_rects.lower[rank], &g_rects.right[rank], &g_rects.left[rank]})
      DrawRamp(*r, m, zone, c, 0.5f);
    if (s == nullptr) continue;
    const int32_t slot = order[size_t(rank)];
    // Arrows are looked up by slot index, not rank, matching StoreLastValues.
    const uint8_t direction = lastDirection[statistic][slot];
    if (direction != 0) {
      const UIRect& bar = g_rects.bar[rank];
      const float h = bar.y2 - bar.y1;
      // A square the bar's height, ending 2 units left of the bar.
      const UIRect arrow{bar.x1 - h - 2, bar.y1, bar.x1 - 2, bar.y2, 0.45f};
      DrawTexturedRect(MovedRect(arrow, m), UIImageTexture(direction == 1 ? kUpArrowImage : kDownArrowImage), 0.45f);
    }
    s->name.Draw(m);
    s->value.Draw(m);
  }
  // Icons follow in statistic order from the first one.
  DrawTexturedRect(MovedRect(g_rects.modeIcon, m), UIImageTexture(kFirstStatisticIcon + statistic), 0.45f);
}
