/*
 * Draws the city map inside the navigator panel, turns clicks on it into a trip to a block, and
 * runs the row of view buttons beside it. CCityMapView batches one district square per shown block
 * and one owner square per owned block into its quads and colours buffers, flushing each pass to
 * the renderer, and the camera marker is drawn on top. HitTest recomputes hoveredBlock from the
 * same squares on each event, and DrawBlocks then reads it to set the hover pick, so the two share
 * that field. Map positions are taken from the layout model on every call through MovedRect, so
 * the map follows the panel when it moves.
 */
#include "panels/navigator_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "city/blocks.h"
#include "city/city_entities.h"
#include "engine/input/camera_controller.h"
#include "engine/render/renderer.h"
#include "engine/scene/entity.h"
#include "panels/panel_drawing.h"
#include "panels/panel_links.h"
#include "panels/player_tokens.h"
#include "session/player.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "ui/buttons.h"
#include "ui/cursors.h"
#include "ui/draw_2d.h"
#include "ui/hover_info.h"
#include "ui/interface_controls.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/interface_task.h"
#include "ui/game_requests.h"
#include "panels/hud_panels.h"

namespace {

constexpr float kBlockQuadScale = 0.12f;
constexpr float kOwnerQuadScale = 0.075f;
constexpr float kMarkerRadius = 10.0f;
constexpr int32_t kNavigatorTutorialEvent = 103;

bool BlockShown(const CBlock& b) { return b.InUse && (b.MapMarks & kMarkHidden) == 0; }

bool CityOverviewOpen() { return HudPanels().overview.open; }

}  // namespace

// A triangle wave over 32 frames: frame & 31 runs 0..31, and minus 15 gives -15..16, so frame 0
// gives 15, frame 15 gives 0 and frame 31 gives 16.
int32_t MapPulse(uint32_t frame) { return std::abs(int32_t(frame & 31) - 15); }

MapPoint MapCentre(const UIRect& map, const CLayoutEntity* model) {
  const UIRect r = MovedRect(map, model);
  return MapPoint{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
}

// World x runs to the right and world z runs up the screen, so z is subtracted from the screen y.
MapPoint MapPosition(const MapPoint& c, float x, float z) {
  return MapPoint{c.x + kMapScale * x, c.y - kMapScale * z};
}

MapPoint CameraMarkerPoint(const MapPoint& c, float cameraX, float cameraZ, float heading,
                           uint32_t frame) {
  // The factor is about 1/15, so s runs from 0 to about 1.07. At pulse 15, s is 1 and the marker
  // moves 4 pixels along the heading, so it bobs forward and back.
  const float s = 0.06666667f * float(MapPulse(frame));
  MapPoint p = MapPosition(c, cameraX, cameraZ);
  p.x += 4 * s * s * std::cos(-heading);
  p.y += 4 * s * s * std::sin(-heading);
  // The clamp keeps the marker inside the map even when the camera looks at a point beyond it.
  p.x = std::clamp(p.x, c.x - kMarkerReachX, c.x + kMarkerReachX);
  p.y = std::clamp(p.y, c.y - kMarkerReachY, c.y + kMarkerReachY);
  return p;
}

// Returns whether to draw the square this frame. A lease of 24 hours or less blinks in the plain
// token colour, drawn on 9 of every 16 frames. Other players' squares stay steady. The local
// player's square pulses: k runs from 0.5 to 1.0, so at pulse 0 a 0xC8 channel becomes 0x64, and
// alpha is forced to 0xFF.
bool OwnerQuadColour(uint32_t token, int32_t leaseHours, bool local, uint32_t frame, uint32_t& colour) {
  colour = token;
  if (leaseHours <= 24) return (frame & 15) <= 8;
  if (!local) return true;
  const float k = float(MapPulse(frame)) / 32.0f + 0.5f;
  auto scale = [k](uint32_t c, int shift) { return uint32_t(float((c >> shift) & 0xFF) * k) << shift; };
  colour = 0xFF000000u | scale(token, 16) | scale(token, 8) | scale(token, 0);
  return true;
}

// ---- CCityMapView ----------------------------------------------------------------

void CCityMapView::AddQuad(float cx, float cy, float w, float h, uint32_t colour) {
  const float hw = w / 2, hh = h / 2;
  // Each call adds exactly four corners and four colours, which FlushQuads relies on when it
  // divides the count by 4.
  quads.push_back({cx - hw, cy - hh, 0.5f});
  quads.push_back({cx - hw, cy + hh, 0.5f});
  quads.push_back({cx + hw, cy + hh, 0.5f});
  quads.push_back({cx + hw, cy - hh, 0.5f});
  colours.insert(colours.end(), 4, colour);
}

void CCityMapView::FlushQuads() {
  if (CRenderer* r = UiRenderer(); r != nullptr && !quads.empty())
    r->DrawGouraudQuads(quads.data(), int32_t(quads.size() / 4), colours.data());
  // The buffers are cleared even when no renderer exists, so they cannot grow from frame to frame.
  quads.clear();
  colours.clear();
}

void CCityMapView::DrawBlocks(const CLayoutEntity* model) {
  const uint32_t frame = Ui().frameCounter;
  // The mouse is over the map but over no block, so the hover info drops any earlier pick.
  if (hoveredBlock < 0 && IsMouseOverRect(map, model)) HoverInfo().ClearPickedObject();
  const MapPoint c = MapCentre(map, model);
  const uint32_t alpha = model ? model->alpha : 255u;
  quads.reserve(size_t(kBlockCount) * 4);
  colours.reserve(size_t(kBlockCount) * 4);
  for (const CBlock& b : g_Blocks) {
    if (!BlockShown(b)) continue;
    const MapPoint p = MapPosition(c, b.CentreX, b.CentreZ);
    AddQuad(p.x, p.y, kBlockQuadScale * b.SizeX, kBlockQuadScale * b.SizeZ, WithAlpha(b.DistrictColour, alpha));
  }
  // The hovered block's base entity becomes the picked object, so the hover info describes that
  // block.
  if (hoveredBlock >= 0)
    if (const CEntity* e = BlockBaseEntities().GetEntity(hoveredBlock)) HoverInfo().SetPickedObject(e, -1, false);
  // The district squares are flushed first, so the smaller owner squares of the second pass are
  // drawn over them.
  FlushQuads();
  const CPlayer* local = PlayerTable().Local();
  for (const CBlock& b : g_Blocks) {
    if (!b.InUse || b.Owner == 0) continue;
    const CPlayer* owner = PlayerTable().ByNumber(b.Owner);
    uint32_t colour = 0;
    if (!OwnerQuadColour(PlayerTokenColour(owner), b.LeaseHours, owner != nullptr && owner == local, frame,
                         colour))
      continue;
    // The building area: the block's 7 by 7 lots.
    const float area = kLotSize * kLotsPerSide;
    // The owner square is centred on the building area, measured from the block's minimum corner,
    // not on the block's centre.
    const MapPoint p = MapPosition(c, b.MinX + area / 2, b.MinZ + area / 2);
    AddQuad(p.x, p.y, kOwnerQuadScale * area, kOwnerQuadScale * area, colour);
  }
  FlushQuads();
}

void CCityMapView::DrawBlockFrame(const CLayoutEntity* model, int32_t block) {
  const CBlock* b = GetBlock(block);
  if (b == nullptr || !b->InUse) return;
  const MapPoint p = MapPosition(MapCentre(map, model), b->CentreX, b->CentreZ);
  // A scale of 0.15 against the 0.12 of the district square makes the frame surround the square it
  // marks.
  const float hw = 0.15f * b->SizeX / 2, hh = 0.15f * b->SizeZ / 2;
  const uint32_t alpha = (Ui().frameCounter & 15u) << 28;
  // RGB is the inverse of the district colour. Alpha takes frame & 15 in its top nibble, with 0x0F
  // in its low nibble, so it steps 0x0F, 0x1F, up to 0xFF every 16 frames.
  const uint32_t colour = ((~b->DistrictColour) & 0x00FFFFFFu) | alpha | 0x0F000000u;
  const UIRect r{p.x - hw, p.y - hh, p.x + hw, p.y + hh, 0.5f};
  // Four strips, each 2 pixels wide, form the frame's top, bottom, left and right edges.
  DrawRect2DSolid({r.x1, r.y1, r.x2, r.y1 + 2, 0.5f}, colour, 0.5f);
  DrawRect2DSolid({r.x1, r.y2 - 2, r.x2, r.y2, 0.5f}, colour, 0.5f);
  DrawRect2DSolid({r.x1, r.y1, r.x1 + 2, r.y2, 0.5f}, colour, 0.5f);
  DrawRect2DSolid({r.x2 - 2, r.y1, r.x2, r.y2, 0.5f}, colour, 0.5f);
}

void CCityMapView::DrawCameraMarker(const CLayoutEntity* model, float cameraX, float cameraZ, float heading) {
  const MapPoint p = CameraMarkerPoint(MapCentre(map, model), cameraX, cameraZ, heading, Ui().frameCounter);
  // Corners sit at 45 degrees plus quarter turns, offset by the heading, giving a square whose
  // diagonal is twice kMarkerRadius and which turns with the camera.
  const float turn = std::numbers::pi_v<float> / 4 - heading;
  Vec3 q[4];
  for (int i = 0; i < 4; ++i) {
    const float a = turn + float(i) * std::numbers::pi_v<float> / 2;
    q[i] = {p.x + kMarkerRadius * std::cos(a), p.y + kMarkerRadius * std::sin(a), 0.5f};
  }
  DrawTexturedCorners(q, UIImageTexture(kCameraMarkerImage), 0xFFFFFFFFu);
}

void CCityMapView::HitTest(const CLayoutEntity* model, bool setTooltip) {
  const bool over = IsMouseOverRect(map, model);
  // While the city overview is open, only the cursor is set and hoveredBlock keeps its last value.
  // OnEvent checks the overview itself before acting on a click.
  if (CityOverviewOpen()) {
    if (over) RequestCursor(kCursorPointer, 1);
    return;
  }
  if (over) RequestCursor(kCursorPointer, 1);
  hoveredBlock = -1;
  hovered = false;
  const MapPoint c = MapCentre(map, model);
  const float mx = float(Ui().mouse.x), my = float(Ui().mouse.y);
  for (const CBlock& b : g_Blocks) {
    if (!BlockShown(b)) continue;
    const MapPoint p = MapPosition(c, b.CentreX, b.CentreZ);
    // The square a click finds a block by is the one drawn for it.
    const float hw = kBlockQuadScale * b.SizeX / 2, hh = kBlockQuadScale * b.SizeZ / 2;
    // The first block in g_Blocks order whose square holds the mouse wins where squares overlap.
    if (mx >= p.x - hw && mx <= p.x + hw && my >= p.y - hh && my <= p.y + hh) {
      hoveredBlock = b.Index;
      break;
    }
  }
  if (hoveredBlock >= 0) {
    if (setTooltip) RequestCursor(kCursorHand, 1);
    hovered = true;
  }
}

// ---- Navigator --------------------------------------------------------------------

void CNavigatorPanel::Build() {
  pressed = false;
  // The map area and the panel's rectangle are the same layout element.
  panelRect = view.map = ElementRect("P_NAVIGATOR_MAINWINDOW");
  backing = ElementRect("NAV_BACKING_MAIN");
  SetInterfaceControl(kControl, this);
}

void CNavigatorPanel::Update() {
  DrawRect2DSolid(MovedRect(backing, LayoutEntity()), InterfaceBackingColour, 0.5f);
}

void CNavigatorPanel::DrawSelf() {
  view.DrawBlocks(LayoutEntity());
  const CameraState& cam = g_CameraState;
  view.DrawCameraMarker(LayoutEntity(), cam.drawnLookAt.x, cam.drawnLookAt.z, cam.yaw);
}

int32_t CNavigatorPanel::OnEvent(int32_t type, int32_t, int32_t flag) {
  // The hover is refreshed on every event, so hoveredBlock is current when the release below reads
  // it.
  if (!inputDisabled) view.HitTest(LayoutEntity(), true);
  if (type == kMsgMouseLeft || type == kMsgLeftReleased) {
    // A release moves the camera only after a press was seen in this panel. Any left-button
    // message clears pressed, so a drag that starts elsewhere does nothing.
    const bool click = type == kMsgLeftReleased && pressed && view.hoveredBlock >= 0 && !CityOverviewOpen();
    pressed = false;
    if (click) {
      // The tutorial event fires before the camera moves to the block.
      UiGameSide().FireTutorialEvent(kNavigatorTutorialEvent);
      GoToBlock(view.hoveredBlock);
    }
  } else if (type == kMsgLeftPressed || (type == kNotifyClicked && flag == 0)) {
    pressed = true;
  }
  return 0;
}

// ---- View buttons -----------------------------------------------------------------

namespace {

enum NavButton : int32_t { kPlanButton = 0, kSpeedButton = 1, kResultsButton = 2 };
// Row 0 is the normal face and row 1 the fast face, in the argument order of SetButtonImages.
constexpr int32_t kSpeedImages[2][5] = {{191, 193, 17, 192, 194}, {306, 308, 17, 307, 309}};

bool NetworkGame() { return Session().networkSession; }

}  // namespace

void CNavButtonPanel::Build() {
  const UIRect icon = ElementRect("NAV_TOP_VIEW_ICON");
  CIconButton* plan = buttons[kPlanButton] = CreateIconButton(kPlanButton, icon.x1, icon.y1, icon.x2, icon.y2);
  plan->SetMode(kIconFireOnRelease);
  SetButtonImages(*plan, 117, 115, -1, 116, -1);
  SetInterfaceControl(CNavigatorPanel::kPlanViewControl, plan);
  CIconButton* speed = buttons[kSpeedButton] =
      CreateIconButton(kSpeedButton, icon.x1 + 75, icon.y1, icon.x2 + 75, icon.y2);
  speed->SetMode(kIconFireOnRelease);
  const int32_t* s = kSpeedImages[0];
  SetButtonImages(*speed, s[0], s[1], s[2], s[3], s[4]);
  speed->overlayImage = 303;
  speed->overlayRect = UIRect{icon.x1 + 75, icon.y1, icon.x2 + 75, icon.y2, 0.5f};
  speed->tooltipTextId = 1144;
  CIconButton* results = buttons[kResultsButton] =
      CreateIconButton(kResultsButton, icon.x1 - 37, icon.y1, icon.x2 - 37, icon.y2);
  results->SetMode(kIconFireOnRelease);
  // The results button takes the speed button's normal faces. Its overlay image sets it apart.
  SetButtonImages(*results, s[0], s[1], s[2], s[3], s[4]);
  results->overlayImage = 65;
  results->overlayRect = UIRect{icon.x1 - 37, icon.y1, icon.x2 - 37, icon.y2, 0.5f};
  results->tooltipTextId = 1681;
  backing = ElementRect("NAV_BACKING_MAIN");
  UpdateIcon();
  // The view buttons are open from the moment they are built.
  open = true;
}

void CNavButtonPanel::Reset() {
  // Logic speed cannot change in a network game, so its button is disabled there. OnEvent also
  // ignores the button in that case.
  buttons[kSpeedButton]->disabled = NetworkGame();
  UpdateIcon();
  // The speed button returns to its normal faces and tooltip.
  ApplyViewMode(false);
}

void CNavButtonPanel::UpdateIcon() {
  // The plan button's tooltip follows the current screen mode, so it is refreshed after each
  // toggle.
  if (buttons[kPlanButton]) buttons[kPlanButton]->tooltipTextId = GetScreenMode() == kScreenPlan ? 1143 : 1142;
}

void CNavButtonPanel::ApplyViewMode(bool fast) {
  CIconButton* speed = buttons[kSpeedButton];
  if (speed == nullptr) return;
  const int32_t* s = kSpeedImages[fast ? 1 : 0];
  SetButtonImages(*speed, s[0], s[1], s[2], s[3], s[4]);
  speed->tooltipTextId = fast ? 1145 : 1144;
}

void CNavButtonPanel::Update() {
  DrawRect2DSolid(MovedRect(backing, LayoutEntity()), InterfaceBackingColour, 0.5f);
}

int32_t CNavButtonPanel::OnEvent(int32_t type, int32_t a, int32_t) {
  if (type != kNotifyClicked) return 0;
  if (a == kPlanButton) {
    TogglePlanView();
    UpdateIcon();
  } else if (a == kSpeedButton && !NetworkGame()) {
    const bool fast = ToggleLogicSpeed();
    ApplyViewMode(fast);
    // The hover text is set at once, so the new tooltip shows while the mouse is still on the
    // button.
    HoverInfo().SetTextId(fast ? 1145 : 1144);
  } else if (a == kResultsButton) {
    PostGameRequest(ShowStatisticsRequest{});
  }
  return 0;
}
