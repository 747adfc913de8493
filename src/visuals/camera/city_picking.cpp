#include "visuals/camera/city_picking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/city_entities.h"
#include "city/people.h"
#include "city/traffic.h"
#include "engine/core/run_state.h"
#include "engine/input/camera_controller.h"
#include "engine/input/input_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/picking.h"
#include "platform/input.h"
#include "script/script.h"
#include "session/session_state.h"
#include "ui/cursors.h"
#include "visuals/camera/camera_script_bindings.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/camera/game_camera.h"
#include "visuals/overlay/interface_task.h"
#include "visuals/scene/scene_passes.h"

namespace {

constexpr float kLotStepDivisor = 8.2f;
constexpr float kLotMargin = 0.6f;
constexpr float kOutlineHeight = 30.0f;
constexpr float kFarDepth = 99999.0f;
constexpr int32_t kMaxLotSide = 6;
constexpr int32_t kDoubleClickTicks = 20;
constexpr uint32_t kMarkerWhite = 0x00FFFFFFu, kMarkerRed = 0x00FF0000u;

struct PickRuntime {
  CEntity* hovered = nullptr;
  CPickState state;
  LotDrag drag;
  PickPanels* panels = nullptr;
  int32_t sinceClick = 1000;
  CEntity* lastClicked = nullptr;
};

PickRuntime& Run() {
  static PickRuntime run;
  return run;
}

bool LotSelectionFlag() { return CurrentPickPanels().PlotPickingOff(); }

CBlock* BlockOf(const CEntity* e) {
  if (!e || e->objectKind != kPickBlock || e->index < 0 || e->index >= kBlockCount) return nullptr;
  return &g_Blocks[size_t(e->index)];
}

// A building's box in the city: its model's box, or its lots as high as
// the building stands.
void BuildingWorldBox(const CBuilding& b, Vec3& lo, Vec3& hi) {
  const BuildingVisual& v = b.Visual;
  if (v.BoxMax[0] > v.BoxMin[0]) {
    lo = {b.CentreX + v.BoxMin[0], v.BoxMin[1], b.CentreZ + v.BoxMin[2]};
    hi = {b.CentreX + v.BoxMax[0], std::max(v.BoxMax[1], v.Height), b.CentreZ + v.BoxMax[2]};
  } else {
    const float x0 = b.Block ? b.Block->MinX : b.CentreX, z0 = b.Block ? b.Block->MinZ : b.CentreZ;
    lo = {x0 + b.X1 * kLotSize, 0, z0 + b.Z1 * kLotSize};
    hi = {x0 + (b.X2 + 1) * kLotSize, std::max(v.Height, 10.0f), z0 + (b.Z2 + 1) * kLotSize};
  }
}

// The box in view space for the picking test; false when none of it is in
// view.
bool ViewBoundsOf(const Vec3& lo, const Vec3& hi, Bounds& out) {
  Bounds world{};
  for (int i = 0; i < 8; ++i)
    world.corners[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  world.centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  world.radiusSquared = (dx * dx + dy * dy + dz * dz) / 4;
  world.radius = std::sqrt(world.radiusSquared);
  return EntClipBounds(PublishedViewMatrix(), world, out) != kClipOutside;
}

// A standing building's box as the picking tests it. The hover task tests
// every building in view each time it runs, and at full speed it runs many
// times between two frames, so each box is kept until the view or the
// building's own box changes, rather than clipped and projected again each
// time.
struct BuildingPick {
  uint64_t view = 0;  // the view it was made in (ViewSerial); 0 none
  Vec3 lo{}, hi{};    // the building's box in the city it was made from
  bool inView = false;
  Bounds bounds{};
  PickSquare square{};
};

// What the boxes depend on besides the buildings: the view the last frame
// published, and the projection and far distance they are clipped and
// projected with.
struct PickView {
  Mat43 view;
  ProjectionState projection;
  float farCull;
};

// A number that changes whenever the view does.
uint64_t ViewSerial() {
  static PickView last{};
  static uint64_t serial = 0;
  PickView now{PublishedViewMatrix(), g_Projection, g_CullDistances[kCullFar]};
  // The last projected point: no part of the view.
  std::fill(std::begin(now.projection.scratch), std::end(now.projection.scratch), 0.0f);
  if (serial == 0 || std::memcmp(&now, &last, sizeof now) != 0) {
    last = now;
    ++serial;
  }
  return serial;
}

// The pick's box of a standing building: one of the pool's kept between
// picks (remade when its view or box changed), or made now for a building
// from outside the pool. Null when none of it is in view.
const BuildingPick* PickBoxOf(const CBuilding& b, uint64_t view) {
  static std::array<BuildingPick, kBuildingPoolSize> kept;
  static BuildingPick loose;
  const CBuilding* first = g_Buildings.data();
  const bool pooled = std::less_equal<>()(first, &b) && std::less<>()(&b, first + kBuildingPoolSize);
  BuildingPick& p = pooled ? kept[size_t(&b - first)] : loose;
  Vec3 lo, hi;
  BuildingWorldBox(b, lo, hi);
  const bool sameBox = std::memcmp(&p.lo, &lo, sizeof lo) == 0 && std::memcmp(&p.hi, &hi, sizeof hi) == 0;
  if (!pooled || p.view != view || !sameBox) {
    p.view = view, p.lo = lo, p.hi = hi;
    p.inView = ViewBoundsOf(lo, hi, p.bounds);
    if (p.inView) p.square = PickSquareOf(p.bounds);
  }
  return p.inView ? &p : nullptr;
}

// True on a hit on the standing building under the mouse nearer than
// *depth, which it updates.
bool PickTestBuilding(const CBuilding& b, uint64_t view, float& depth) {
  if (!b.InUse || b.Status == kStatusDemolished) return false;
  const BuildingPick* p = PickBoxOf(b, view);
  return p && PickTestEntity(p->bounds, p->square, &depth);
}

bool DrawnLastFrame(const CEntity& e) {
  return (e.flags & (kEntVisible | kEntInView)) == (kEntVisible | kEntInView) && e.model;
}

void PickIn(CEntity* entities, int32_t count, CEntity*& best, float& depth) {
  for (int32_t i = 0; i < count; ++i) {
    CEntity& e = entities[i];
    if (DrawnLastFrame(e) && PickTestEntity(e.viewBounds, &depth)) best = &e;
  }
}

// A block is hit where its base or, in the city view, one of its standing
// buildings lies under the mouse, at the nearer of them: someone walking
// behind a building is hidden by it, as the frame draws him.
void PickBlocks(bool withBuildings, CEntity*& best, float& depth) {
  CEntityHouse& blocks = BlockBaseEntities();
  const uint64_t view = ViewSerial();
  for (int32_t i = 0; i < blocks.count; ++i) {
    CEntity& e = blocks.entities[i];
    if (!DrawnLastFrame(e)) continue;
    if (PickTestEntity(e.viewBounds, &depth)) best = &e;
    CBlock* block = withBuildings ? BlockOf(&e) : nullptr;
    for (CBuilding* b = block ? block->FirstBuilding : nullptr; b; b = b->Next)
      if (PickTestBuilding(*b, view, depth)) best = &e;
  }
}

// "Picked3D" to the level's script (0 block, 1 opened, 2 building,
// 3 building opened); a handler that picks again (Camera.SetMode) is not
// told again.
void RaisePicked3D(int32_t argument) {
  static bool raising = false;
  if (raising) return;
  raising = true;
  Script().CatchEvent("Picked3D", argument);
  raising = false;
}

void InfoPage(int32_t page) { CurrentPickPanels().ShowInfoPage(page); }

Vec3 EntityPoint(const CEntity* e) { return e ? e->position : Vec3{}; }

bool PickingOn() { return PickState().pickingEnabled && ScriptPickSwitches().picking; }

// The level script's switches narrow what may be hovered: only blocks (or
// one block), or only buildings (or one building).
CEntity* ApplyScriptSwitches(CEntity* hovered) {
  const PickSwitches& p = ScriptPickSwitches();
  if (p.blockPicking) {
    g_HoveredBuilding = nullptr;
    if (!BlockOf(hovered) || (p.block >= 0 && hovered->index != p.block)) return nullptr;
  }
  if (p.buildingPicking) {
    CBuilding* b = g_HoveredBuilding;
    if (!b || (p.building >= 0 && b->Id != p.building)) {
      g_HoveredBuilding = nullptr;
      return nullptr;
    }
  }
  return hovered;
}

// The object under the mouse now, refined to a building and narrowed by the
// script's switches.
CEntity* PickUnderMouse() {
  PickMouseFromInterface(g_InputState.uiCursorX, g_InputState.uiCursorY);
  CEntity* hovered = PickHoveredObject();
  HoveredObject() = hovered;
  g_HoveredBuilding = nullptr;
  if (hovered) PickBuildingInBlock(hovered);
  return HoveredObject() = ApplyScriptSwitches(hovered);
}

// The pointer lies over the lot grid of the block whose plot the
// construction panel waits for. A building of the block may be selected
// (the panel opened from its page, or the selection kept as the plot step
// was entered again): the plot step still takes the press.
bool PressStartsAPlot() {
  if (LotSelectionFlag() || !BlockOf(SelectedObject())) return false;
  PickMouseFromInterface(g_InputState.uiCursorX, g_InputState.uiCursorY);
  int32_t mx = 0, my = 0;
  PickGetMousePosition(&mx, &my);
  ComputeLotGrid();
  const LotDrag& d = LotDragState();
  const Vec3 corners[4] = {d.screen[0], d.screen[7], d.screen[63], d.screen[56]};
  int32_t sides = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const Vec3& a = corners[k];
    const Vec3& b = corners[(k + 1) % 4];
    const float cross = (b.x - a.x) * (float(my) - a.y) - (b.y - a.y) * (float(mx) - a.x);
    sides += cross > 0 ? 1 : cross < 0 ? -1 : 0;
  }
  return sides == 4 || sides == -4;
}

void BuildingCamera(const CBuilding& b, const CEntity* block) {
  const BuildingVisual& v = b.Visual;
  const Vec3 centre{(v.BoxMin[0] + v.BoxMax[0]) / 2, (v.BoxMin[1] + v.BoxMax[1]) / 2, (v.BoxMin[2] + v.BoxMax[2]) / 2};
  SetBuildingCameraTarget({b.CentreX, 0, b.CentreZ}, EntityPoint(block), 2, {0, 0, 0}, centre);
  CamSetMode(kCamBuilding);
}

}  // namespace

CPickState& PickState() { return Run().state; }
CEntity*& HoveredObject() { return Run().hovered; }
LotDrag& LotDragState() { return Run().drag; }
void SetPickPanels(PickPanels* panels) { Run().panels = panels; }

PickPanels& CurrentPickPanels() {
  static PickPanels none;
  return Run().panels ? *Run().panels : none;
}

void PickMouseFromInterface(int32_t uiX, int32_t uiY) {
  const ProjectionState& p = g_Projection;
  const float w = p.centreX > 0 ? 2 * p.centreX : 640.0f, h = p.centreY > 0 ? 2 * p.centreY : 480.0f;
  PickSetMousePosition(int32_t(float(uiX) * w / 640.0f), int32_t(float(uiY) * h / 480.0f));
}

CEntity* PickHoveredObject() {
  CEntity* best = nullptr;
  float depth = kFarDepth;
  // The plan view draws no buildings standing, nor anyone in the streets.
  PickBlocks(GetScreenMode() == kScreenCity, best, depth);
  if (GetScreenMode() == kScreenCity) {
    PickIn(g_PersonEntities.data(), int32_t(std::min<size_t>(size_t(std::max(g_PeopleCount, 0)), g_PersonEntities.size())),
           best, depth);
    PickIn(g_VehicleEntities.data(), kMaxVehicles, best, depth);
  }
  const CPickState& s = PickState();
  if (best && s.singleBlockMode && (best->objectKind != kPickBlock || best->index != s.singleBlock)) best = nullptr;
  return best;
}

void PickBuildingInBlock(CEntity* hovered) {
  g_HoveredBuilding = nullptr;
  CBlock* block = BlockOf(hovered);
  if (!block || !(hovered->flags & kEntInView)) return;
  const CPickState& s = PickState();
  const uint64_t view = ViewSerial();
  float depth = kFarDepth;
  for (CBuilding* b = block->FirstBuilding; b; b = b->Next) {
    if (s.ownerFilterOn && s.ownerFilterPlayer != -1 && int32_t(b->Owner) - 1 != s.ownerFilterPlayer) continue;
    if (PickTestBuilding(*b, view, depth)) {
      g_HoveredBuilding = b;
      HoveredObject() = hovered;
    }
  }
}

void UpdateCursorForPick(bool rightButtonHeld) {
  if (rightButtonHeld) return;
  RequestCursor(kCursorPointer, 1);
  if (GetScreenMode() == kScreenMenu) return;
  const CEntity* h = HoveredObject();
  if (h) {
    switch (h->objectKind) {
      case kPickPerson:
      case kPickPerson2: RequestCursor(kCursorPeople, 1); break;
      case kPickVehicle:
      case kPickOther: RequestCursor(kCursorBuilding, 1); break;
      case kPickBlock:
        if (!LotSelectionFlag())
          RequestCursor(kCursorCity, 1);
        else
          RequestCursor(g_HoveredBuilding ? kCursorBuilding : kCursorBlock, 1);
        break;
      default: break;
    }
  }
  DecayCursorPriority();
}

Vec3 LotGridPoint(const CBlock& block, float i, float j) {
  // From the origin corner along the two ground edges of the block's box.
  const float stepX = block.SizeX / kLotStepDivisor, stepZ = block.SizeZ / kLotStepDivisor;
  return {block.MinX + j * stepX + kLotMargin * stepX, 0.0f, block.MinZ + i * stepZ + kLotMargin * stepZ};
}

void ComputeLotGrid() {
  LotDrag& d = LotDragState();
  CBlock* block = BlockOf(SelectedObject());
  if (!SelectedObject()) {
    d.active = d.done = false;
    return;
  }
  if (!block) return;
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 8; ++j) d.grid[i * 8 + j] = LotGridPoint(*block, float(i), float(j));
  Vec3 view[64];
  MatTransformPoints(PublishedViewMatrix(), d.grid, view, 64);
  ScreenPoint screen[64];
  ProjectPoints(view, screen, 64);
  for (int32_t k = 0; k < 64; ++k) d.screen[k] = {screen[k].x, screen[k].y, view[k].z};
  for (int32_t r = 0; r < 7; ++r)
    for (int32_t c = 0; c < 7; ++c) {
      const Vec3& a = d.screen[r * 8 + c];
      const Vec3& b = d.screen[(r + 1) * 8 + c + 1];
      d.cellX[r * 7 + c] = (a.x + b.x) / 2;
      d.cellY[r * 7 + c] = (a.y + b.y) / 2;
    }
  ComputeLotDragRectangle();
}

void ComputeLotDragRectangle() {
  LotDrag& d = LotDragState();
  CBlock* block = BlockOf(SelectedObject());
  if (!block) return;
  const int32_t r0 = d.startCell / 7, c0 = d.startCell % 7, r1 = d.currentCell / 7, c1 = d.currentCell % 7;
  const int32_t rLo = std::min(r0, r1), rHi = std::max(r0, r1), cLo = std::min(c0, c1), cHi = std::max(c0, c1);
  d.rows = rHi - rLo + 1;
  d.columns = cHi - cLo + 1;
  d.row0 = rLo;
  d.column0 = cLo;
  // Corners at the rectangle's outer edges, twice (low and high ring).
  const int32_t corners[4] = {rLo * 8 + cLo, rLo * 8 + cHi + 1, (rHi + 1) * 8 + cHi + 1, (rHi + 1) * 8 + cLo};
  for (int32_t k = 0; k < 4; ++k) {
    const Vec3& p = d.grid[std::clamp(corners[k], 0, 63)];
    d.outline[k] = {p.x, 0, p.z};
    d.outline[k + 4] = {p.x, kOutlineHeight, p.z};
  }
  int32_t smallest = 1, largest = 36, longest = kMaxLotSide;
  CurrentPickPanels().PlotLimits(&smallest, &largest, &longest);
  const int32_t area = d.rows * d.columns;
  d.offStreet = cLo != 0 && rLo != 0 && cHi != kLotsPerSide - 1 && rHi != kLotsPerSide - 1;
  // Rows run along z, columns along x: lots x = column, z = row.
  d.valid = block->IsLotRegionFreeRect(cLo, rLo, cHi, rHi) && g_BlockDefs[size_t(std::clamp(block->DefIndex, 0, kBlockCount - 1))].District != 0 && area >= smallest &&
            area <= largest && d.rows <= kMaxLotSide && d.columns <= kMaxLotSide && d.rows <= longest &&
            d.columns <= longest;
}

void TrackLotMarkerDrag(bool leftHeld) {
  LotDrag& d = LotDragState();
  if (LotSelectionFlag() || !SelectedObject() || !BlockOf(SelectedObject())) {
    d.active = false;
    for (Vec3& p : d.outline) p = {};
    d.buttonWasDown = leftHeld;
    return;
  }
  if (leftHeld) {
    if (d.done) {
      d.active = d.done = false;
      d.buttonWasDown = leftHeld;
      return;
    }
    d.alpha = 128;
    ComputeLotGrid();
    int32_t mx = 0, my = 0;
    PickGetMousePosition(&mx, &my);
    int32_t best = 0, bestDistance = INT32_MAX;
    for (int32_t cell = 0; cell < 49; ++cell) {
      const int32_t dist = std::abs(int32_t(d.cellX[cell]) - mx) + std::abs(int32_t(d.cellY[cell]) - my);
      if (dist < bestDistance) best = cell, bestDistance = dist;
    }
    if (!d.buttonWasDown || !d.active) d.startCell = best;
    d.active = true;
    d.currentCell = best;
    ComputeLotDragRectangle();
  } else {
    if (d.active && d.valid) {
      d.done = true;
      CurrentPickPanels().PlotReleased();
    } else if (d.active && d.offStreet) {
      CurrentPickPanels().PlotOffStreet();
    }
    d.active = false;
  }
  d.white = kMarkerWhite | uint32_t(d.alpha) << 24;
  d.red = kMarkerRed | uint32_t(d.alpha) << 24;
  d.alpha += d.alphaStep;
  if (d.alpha >= 255 || d.alpha <= 0) {
    d.alpha = std::clamp(d.alpha, 0, 255);
    d.alphaStep = -d.alphaStep;
  }
  if (!d.active)
    for (Vec3& p : d.outline) p = {};
  d.buttonWasDown = leftHeld;
}

void CommitPickSelection(bool keepPanels) {
  if (GetScreenMode() == kScreenMenu) return;
  CEntity* hovered = HoveredObject();
  if (hovered != SelectedObject() || g_HoveredBuilding != g_SelectedBuilding) {
    if (g_HoveredBuilding && g_HoveredBuilding->GetBusiness() == -1 && g_HoveredBuilding->Owner == 0) {
      // A building without a business cannot be selected; its block can.
      g_HoveredBuilding = nullptr;
    }
    if (!keepPanels) {
      // Closing the construction and rent panels, and the business panel,
      // brings the selection's information in their place.
      ScreenModePanels* p = CurrentScreenModePanels();
      if (p) {
        bool closed = false;
        for (ModePanel panel : {ModePanel::Construction, ModePanel::Rent, ModePanel::Business})
          if (p->IsOpen(panel)) p->Close(panel), closed = true;
        // The plan view shows the city overview in its place.
        if ((closed || !p->IsOpen(ModePanel::SelectionInfo)) && GetScreenMode() != kScreenPlan)
          p->Open(ModePanel::SelectionInfo);
      }
    }
  } else if (!keepPanels && hovered && GetScreenMode() != kScreenPlan) {
    // The selection picked again with no panel of its own on screen (one
    // was closed, or the plan view took it): its information comes back.
    ScreenModePanels* p = CurrentScreenModePanels();
    bool any = false;
    for (ModePanel panel : {ModePanel::Construction, ModePanel::Rent, ModePanel::Business, ModePanel::SelectionInfo})
      any = any || (p && p->IsOpen(panel));
    if (p && !any) p->Open(ModePanel::SelectionInfo);
  }
  SelectedObject() = hovered;
  g_SelectedBuilding = g_HoveredBuilding;
  if (Session().gameState == kGameStateRunning) {
    FocusCameraOnPick();
    ShowInfoPageForPick();
  }
  CurrentPickPanels().ReapplyInfoPage();
  if (CBlock* block = BlockOf(SelectedObject()))
    CurrentPickPanels().SetCardTarget(block->Index, g_SelectedBuilding ? g_SelectedBuilding->Id : -1);
}

void FocusCameraOnPick() {
  CEntity* h = HoveredObject();
  if (!h || h->objectKind < kPickPerson || h->objectKind > kPickBlock) return;
  if (h->objectKind == kPickBlock) {
    if (GetScreenMode() == kScreenPlan) {
      RaisePicked3D(0);
      CurrentPickPanels().SelectOverviewBlock(h->index);
    } else if (g_SelectedBuilding) {
      RaisePicked3D(2);
      BuildingCamera(*g_SelectedBuilding, h);
    } else {
      RaisePicked3D(0);
      SetBlockCameraTarget(h, 120, 80);
      CamSetMode(kCamBlock);
    }
    return;
  }
  if (KeyDown(platform::key::kLeftControl)) {
    SetChaseCameraTarget(h);
    CamSetMode(kCamChase);
  } else {
    SetFollowCameraTarget(h);
    CamSetMode(kCamFollow);
  }
}

void ShowInfoPageForPick() {
  const CEntity* h = HoveredObject();
  if (!h) return;
  if (h->objectKind == kPickPerson || h->objectKind == kPickPerson2) InfoPage(5);
  if (h->objectKind == kPickBlock && GetScreenMode() != kScreenPlan)
    InfoPage(g_SelectedBuilding && g_SelectedBuilding->GetBusiness() >= 0 ? 2 : 1);
}

void ShowPersonPageOfSelection() {
  if (ScreenModePanels* p = CurrentScreenModePanels()) p->Open(ModePanel::SelectionInfo);
  InfoPage(5);
}

void OpenPickedObject() {
  CEntity* h = HoveredObject();
  if (!PickingOn() || !h) return;
  ScreenModePanels* p = CurrentScreenModePanels();
  if (h->objectKind == kPickPerson || h->objectKind == kPickPerson2) {
    ShowPersonPageOfSelection();
  } else if (h->objectKind == kPickBlock) {
    if (GetScreenMode() == kScreenPlan) {
      RaisePicked3D(1);
      CurrentPickPanels().SelectOverviewBlock(h->index);
      SetScreenMode(kScreenCity);
      g_CameraState.yaw = -1.5707964f;
      SetBlockCameraTarget(h, 120, 80);
      CamSetMode(kCamBlock);
      if (p && p->IsOpen(ModePanel::Construction)) p->Close(ModePanel::Construction);
      InfoPage(g_SelectedBuilding && g_SelectedBuilding->GetBusiness() >= 0 ? 2 : 1);
    } else if (g_SelectedBuilding) {
      RaisePicked3D(3);
      const int32_t business = g_SelectedBuilding->GetBusiness();
      if (business >= 0 && g_SelectedBuilding->Kind != 2 && p) {
        p->Close(ModePanel::SelectionInfo);
        p->Open(g_SelectedBuilding->Kind == 1 ? ModePanel::Rent : ModePanel::Business);
        InfoPage(2);
      }
    } else if (SelectedObject()) {
      RaisePicked3D(1);
      InfoPage(1);
      if (p) p->Open(ModePanel::SelectionInfo);
    }
  }
  Run().sinceClick = 1000;
}

void RunPickTask() {
  const GameRunState& run = RunState();
  const int32_t mode = GetScreenMode();
  const bool rightHeld = g_InputState.mouse.buttons[1] != 0;
  if (!PickingOn() || !run.gameRunning || run.pointerOverPanels || (mode != kScreenCity && mode != kScreenPlan)) {
    HoveredObject() = nullptr;
    g_HoveredBuilding = nullptr;
    UpdateCursorForPick(rightHeld);
    return;
  }
  PickUnderMouse();
  UpdateCursorForPick(rightHeld);
  TrackLotMarkerDrag(g_InputState.mouse.buttons[0] != 0);
}

void RunPickClicks() {
  PickRuntime& run = Run();
  ++run.sinceClick;
  const bool pressed = g_InputState.mouse.buttons[0] && !g_InputState.previousMouse.buttons[0];
  if (!pressed || RunState().pointerOverPanels || !RunState().gameRunning) return;
  if (!PickingOn() || Session().gameState != kGameStateRunning) return;
  const int32_t mode = GetScreenMode();
  if (mode != kScreenCity && mode != kScreenPlan) return;
  // A press on the lots of the block a plot is being chosen on starts the
  // plot's drag, which the pick task follows: whatever stands or walks
  // there, it selects nothing else and the construction panel stays.
  if (PressStartsAPlot()) return;
  CEntity* hovered = PickUnderMouse();
  if (!hovered) return;
  if (run.sinceClick < kDoubleClickTicks && run.lastClicked == hovered) {
    OpenPickedObject();
    return;
  }
  CommitPickSelection(false);
  run.sinceClick = 0;
  run.lastClicked = hovered;
}

void ResetPicking() {
  PickRuntime& run = Run();
  run.hovered = nullptr;
  run.state.Init();
  run.drag = LotDrag{};
  run.sinceClick = 1000;
  run.lastClicked = nullptr;
  SelectedObject() = nullptr;
  g_HoveredBuilding = nullptr;
  g_SelectedBuilding = nullptr;
}

bool LotHiddenByABuilding(const CBlock& block, int32_t row, int32_t column) {
  const Vec3 world = LotGridPoint(block, float(row) + 0.5f, float(column) + 0.5f);
  Vec3 view;
  MatTransformPoints(PublishedViewMatrix(), &world, &view, 1);
  if (view.z <= g_Projection.nearPlane) return false;
  ScreenPoint screen;
  ProjectPoints(&view, &screen, 1);
  // Nearer than the lot by more than the paving round it.
  constexpr float kNearer = 2.0f;
  PickPoint point{int32_t(std::lround(screen.x)), int32_t(std::lround(screen.y)), view.z - kNearer};
  CEntityHouse& blocks = BlockBaseEntities();
  const uint64_t serial = ViewSerial();
  for (int32_t i = 0; i < blocks.count; ++i) {
    const CEntity& e = blocks.entities[i];
    const CBlock* standing = DrawnLastFrame(e) ? BlockOf(&e) : nullptr;
    for (const CBuilding* b = standing ? standing->FirstBuilding : nullptr; b; b = b->Next) {
      if (!b->InUse || b->Status == kStatusDemolished) continue;
      const BuildingPick* p = PickBoxOf(*b, serial);
      if (p && PickTestEntity(p->bounds, p->square, point)) return true;
    }
  }
  return false;
}

void DrawLotDragOutline() {
  LotDrag& d = LotDragState();
  if (!d.active || GetScreenMode() == kScreenAuction) return;
  CRenderer* r = GetRenderer();
  if (!r) return;
  ComputeLotGrid();
  // Whole, not at the markers' pulse: a renderer that blends would fade
  // the outline to nothing half the time, and the software renderer draws
  // it whole.
  const uint32_t colour = (d.valid ? d.white : d.red) | 0xFF000000u;
  // Two bands: the ground rectangle and its top at outline height.
  PolylinePoint ring[10];
  for (int32_t band = 0; band < 2; ++band) {
    for (int32_t k = 0; k < 5; ++k) {
      const Vec3& p = d.outline[band * 4 + k % 4];
      ring[k] = {p.x, p.y + 0.3f, p.z, colour};
    }
    r->BeginPolyline(kPolylineStrip);
    r->DrawPolyline(5, ring);
    r->EndPolyline();
  }
}
