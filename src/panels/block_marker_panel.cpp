#include "panels/block_marker_panel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "city/blocks.h"
#include "city/buildings.h"
#include "engine/core/maths.h"
#include "engine/input/camera_controller.h"
#include "engine/render/renderer.h"
#include "engine/scene/entity.h"
#include "panels/panel_drawing.h"
#include "panels/player_tokens.h"
#include "session/player.h"
#include "ui/draw_2d.h"
#include "ui/panel_manager.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/interface_task.h"
#include "visuals/scene/scene_passes.h"

namespace {

constexpr int32_t kStarImage = 109;
constexpr int32_t kLocatorImage = 284;
constexpr int32_t kSchoolLibraryBlock = 41;
constexpr int32_t kLastLabelledDef = 45;
constexpr float kDepth = 1.5f;
constexpr float kLabelWidth = 64.0f;
// A name starts this far under its block's centre, below the icon.
constexpr float kNameGap = 19.0f;
constexpr float kIconHalf = 16.0f;
constexpr float kNameRoom = 40.0f;       // the rectangle a name wraps in, high
constexpr float kNameSpace = 4.0f;       // least room between two names
// The sizes a name tries in turn, down to half. The name of a civic,
// utility or railroad block goes no smaller than the panels' small text
// (LeastNameScale): smaller it can no longer be read, and its icon names
// the block instead.
constexpr float kNameScales[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
constexpr uint32_t kCivicBacking = 0xFF808080u, kUtilityBacking = 0xFF92A686u;
constexpr uint32_t kOwnerShade = 0x55000000u;

int32_t g_BracketFlash = 0;

constexpr float kStarOffsets[5][5][2] = {
    {{0, 0}},
    {{-8, 0}, {8, 0}},
    {{-13, 0}, {13, 0}, {0, 0}},
    {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}},
    {{-8, -8}, {8, -8}, {-13, 8}, {13, 8}, {0, 8}},
};

// The nine civic blocks, the four utilities and the four railroads, by the
// name text of their block definitions.
constexpr BlockIconRow kBlockIcons[17] = {
    {203, 2264, kCivicBacking},   {204, 2300, kCivicBacking},   {205, 2348, kCivicBacking},
    {206, 2248, kCivicBacking},   {207, 2256, kCivicBacking},   {208, 2384, kCivicBacking},
    {209, 2276, kCivicBacking},   {210, 2328, kCivicBacking},   {211, 2372, kCivicBacking},
    {212, 2400, kUtilityBacking}, {213, 2244, kUtilityBacking}, {214, 2320, kUtilityBacking},
    {215, 2420, kUtilityBacking}, {216, 2252, kUtilityBacking}, {216, 2324, kUtilityBacking},
    {216, 2340, kUtilityBacking}, {216, 2404, kUtilityBacking},
};

// The pulse of the unsettled markers, from the drawn frames.
uint32_t PulseAlpha() { return (Ui().frameCounter * 10u) % 256u; }

void Square(float x, float y, float half, uint32_t colour) {
  DrawRect2DSolid(UIRect{x - half, y - half, x + half, y + half, kDepth}, colour, kDepth);
}

void CentredImage(float x, float y, int32_t image, uint32_t colour = 0xFFFFFFFFu) {
  DrawImage2DTinted(x - float(UIImageWidth(image)) / 2, y - float(UIImageHeight(image)) / 2, image, kDepth,
                    colour);
}

void DrawBrackets(float x, float y) {
  const uint32_t c = CBlockMarkerPanel::BracketsVisible() ? 0xFFFFFFFFu : 0x00FFFFFFu;
  const float bars[8][4] = {{-20, -20, -10, -15}, {-20, -20, -15, -10}, {10, -20, 20, -15}, {15, -20, 20, -10},
                            {10, 15, 20, 20},     {15, 10, 20, 20},     {-20, 15, -10, 20}, {-20, 10, -15, 20}};
  for (const auto& b : bars) DrawRect2DSolid(UIRect{x + b[0], y + b[1], x + b[2], y + b[3], kDepth}, c, kDepth);
}

int32_t NameText(const CBlock& block) {
  if (block.DefIndex < 0 || block.DefIndex >= kBlockCount) return 0;
  return g_BlockDefs[size_t(block.DefIndex)].NameTextId;
}

// A number right-aligned by its digits: three or more at x, two at x + 4,
// one at x + 8.
float DigitShift(int32_t value) { return value >= 100 || value <= -10 ? 0.0f : value >= 10 || value < 0 ? 4.0f : 8.0f; }

}  // namespace

// ---- Helpers ------------------------------------------------------------------

int32_t StarCount(float rating) {
  const int32_t n = static_cast<int32_t>(rating + 0.005f);
  if (n <= 0) return 0;
  return n > 4 ? 5 : n;
}

const BlockIconRow* BlockIconFor(int32_t nameText) {
  for (const BlockIconRow& row : kBlockIcons)
    if (row.nameText == nameText) return &row;
  return nullptr;
}

bool BlockLabelled(int32_t index) {
  if (index < 0 || index >= kBlockCount) return false;
  const CBlock& block = g_Blocks[size_t(index)];
  if (block.DefIndex > kLastLabelledDef) return false;
  return index == kSchoolLibraryBlock || (block.InUse && (block.MapMarks & kMarkHidden) == 0);
}

void TintBuildingsByOwner() {
  auto& tints = BuildingTints();
  for (size_t i = 0; i < g_Buildings.size(); ++i) {
    const CBuilding& b = g_Buildings[i];
    // A slot freed since the last tinting keeps no owner's colour for the
    // building that takes it next.
    if (!b.InUse) {
      tints[i] = kNoTint;
      continue;
    }
    const CPlayer* owner = b.GetOwner();
    tints[i] = owner ? PlayerTokenColour(owner) : kUnownedTint;
  }
}

int32_t SelectedBlockIndex() {
  if (const CEntity* picked = SelectedObject(); picked && picked->objectKind == kPickBlock) return picked->index;
  if (g_SelectedBuilding && g_SelectedBuilding->Block) return g_SelectedBuilding->Block->Index;
  return -1;
}

Mat43 CameraViewMatrix() {
  const CameraState& c = g_CameraState;
  Mat43 camera;
  MatLookAt(c.drawnEye.x, c.drawnEye.y, c.drawnEye.z, c.drawnLookAt.x, c.drawnLookAt.y, c.drawnLookAt.z, c.up.x,
            c.up.y, c.up.z, camera);
  return camera;
}

bool CBlockMarkerPanel::ProjectBlock(const CBlock& block, float& x, float& y) {
  return ProjectToLayout(CameraViewMatrix(), Vec3{block.CentreX, 0.0f, block.CentreZ}, x, y);
}

// ---- The panel ----------------------------------------------------------------

void CBlockMarkerPanel::Build() {
  bounds.x1 = 0;
  bounds.y1 = 0;
  bounds.x2 = 1;
  bounds.y2 = 1;
  labelList.clear();
  int32_t nextId = 0;
  for (int32_t i = 0; i < kBlockCount; ++i) {
    if (!BlockLabelled(i)) continue;
    // Small, centred and wrapped to the block's width: the names of
    // neighbouring blocks must not run into one another.
    CTextRect* t = CreateTextRect(nextId++, 0, 0, kLabelWidth, 30);
    t->SetFont(3);
    t->SetAlignment(1, 0, 0);
    t->AddTextId(NameText(g_Blocks[size_t(i)]) + 1);
    labelList.push_back(Label{t, i});
  }
  number_ = CreateTextRect(nextId++, 0, 0, 40, 12);
  number_->SetFont(3);
  markerImage = 91;
}

void CBlockMarkerPanel::Reset() {
  overlayMode = kMarkersNone;
  located.clear();
  labels = true;
}

int32_t CBlockMarkerPanel::OnEvent(int32_t, int32_t, int32_t) {
  if (++g_BracketFlash > 40) g_BracketFlash = 0;
  return 0;
}

bool CBlockMarkerPanel::BracketsVisible() { return g_BracketFlash <= 20; }

void CBlockMarkerPanel::OnOpen() {
  TintBuildingsByOwner();
  for (Label& l : labelList) {
    l.text->Clear();
    l.text->AddTextId(NameText(g_Blocks[size_t(l.block)]) + 1);
  }
}

void CBlockMarkerPanel::OnClose() { ClearBuildingTints(); }

void CBlockMarkerPanel::DrawNumber(int32_t value, float x, float y) const {
  number_->Clear();
  number_->AddTextF("%d", value);
  number_->SetRect(x, y, x + 40, y + 12);
  number_->Draw(nullptr);
}

void CBlockMarkerPanel::DrawBlockMarker(int32_t kind, float x, float y, bool owned, bool solid) const {
  const uint32_t alpha = PulseAlpha();
  constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u;
  uint32_t colour = 0x00FFFFFFu;
  bool pulsing = true;
  if (kind == 0) colour = solid ? kGreen : kRed, pulsing = false;
  else if (kind == 1 && owned) colour = solid ? kGreen : WithAlpha(kGreen, alpha), pulsing = false;
  else if (kind == 1) colour = WithAlpha(kRed, alpha);
  else if (kind == 2) colour = WithAlpha(kGreen, alpha);
  Square(x, y, 15, colour);
  if (markerImage == -1) return;
  CentredImage(x, y, markerImage, pulsing ? WithAlpha(0xFFFFFFFFu, alpha) : 0xFFFFFFFFu);
}

void CBlockMarkerPanel::DrawLocatorMarker(bool pulsing, int32_t block) const {
  if (block < 0 || block >= kBlockCount) return;
  float x = 0, y = 0;
  if (!ProjectBlock(g_Blocks[size_t(block)], x, y)) return;
  CentredImage(x, y, kLocatorImage, pulsing ? WithAlpha(0xFFFFFFFFu, PulseAlpha()) : 0xFFFFFFFFu);
}

void CBlockMarkerPanel::DrawIcon(const Label& label, float x, float y) const {
  if (const BlockIconRow* icon = BlockIconFor(NameText(g_Blocks[size_t(label.block)]))) {
    DrawRect2DSolid(UIRect{x - 15, y - 15, x + 16, y + 16, kDepth}, icon->backing, kDepth);
    CentredImage(x, y, icon->image);
  }
}

std::vector<UIRect> CBlockMarkerPanel::CoveringPanels() const {
  std::vector<UIRect> covered;
  if (manager != nullptr)
    for (const CPanel* p : manager->Panels())
      if (p != this && p->open && p->LayoutEntity() != nullptr) covered.push_back(MovedRect(p->bounds, p->LayoutEntity()));
  return covered;
}

// A block's marks: its marker square and its name below it.
UIRect CBlockMarkerPanel::LabelBox(float x, float y) {
  return UIRect{x - kLabelWidth / 2, y - 19, x + kLabelWidth / 2, y + 49, kDepth};
}

bool CBlockMarkerPanel::Covered(const UIRect& box, const std::vector<UIRect>& covered) {
  for (const UIRect& r : covered)
    if (box.x1 < r.x2 && r.x1 < box.x2 && box.y1 < r.y2 && r.y1 < box.y2) return true;
  return false;
}

namespace {

// Half the street on each side of a block (left, right, near, far in x and
// z): half the way to the nearest block facing that side; at the city's
// edge, as much as on the opposite side.
std::array<float, 4> HalfStreets(const CBlock& block) {
  std::array<float, 4> half{-1, -1, -1, -1};
  const float x1 = block.MinX, x2 = block.MinX + block.SizeX, z1 = block.MinZ, z2 = block.MinZ + block.SizeZ;
  auto nearer = [](float& kept, float gap) {
    if (gap >= 0 && (kept < 0 || gap / 2 < kept)) kept = gap / 2;
  };
  for (const CBlock& o : g_Blocks) {
    if (!o.InUse || &o == &block) continue;
    const float ox1 = o.MinX, ox2 = o.MinX + o.SizeX, oz1 = o.MinZ, oz2 = o.MinZ + o.SizeZ;
    if (oz1 < z2 && z1 < oz2) nearer(half[0], x1 - ox2), nearer(half[1], ox1 - x2);
    if (ox1 < x2 && x1 < ox2) nearer(half[2], z1 - oz2), nearer(half[3], oz1 - z2);
  }
  for (size_t side = 0; side < 4; ++side)
    if (half[side] < 0) half[side] = std::max(0.0f, half[side ^ 1u]);
  return half;
}

}  // namespace

bool CBlockMarkerPanel::BlockCell(const CBlock& block, UIRect& cell) {
  const Mat43 view = CameraViewMatrix();
  const std::array<float, 4> half = HalfStreets(block);
  const float xs[2] = {block.MinX - half[0], block.MinX + block.SizeX + half[1]};
  const float zs[2] = {block.MinZ - half[2], block.MinZ + block.SizeZ + half[3]};
  cell = UIRect{1e9f, 1e9f, -1e9f, -1e9f, kDepth};
  for (float wx : xs)
    for (float wz : zs) {
      float x = 0, y = 0;
      if (!ProjectToLayout(view, Vec3{wx, 0.0f, wz}, x, y)) return false;
      cell.x1 = std::min(cell.x1, x), cell.x2 = std::max(cell.x2, x);
      cell.y1 = std::min(cell.y1, y), cell.y2 = std::max(cell.y2, y);
    }
  return true;
}

bool CBlockMarkerPanel::FitName(const Label& label, float x, float y, const UIRect& cell, UIRect& box) const {
  CTextRect& t = *label.text;
  // The name is centred on the block: it has twice the room to the nearer
  // side of the cell, less half a space at each end, so that the names of
  // neighbours side by side keep a space between them.
  const float room = 2 * std::min(x - cell.x1, cell.x2 - x) - kNameSpace;
  if (room <= 0) return false;
  const float wrap = std::min(room, kLabelWidth);
  const bool icon = BlockIconFor(NameText(g_Blocks[size_t(label.block)])) != nullptr;
  const float least = icon ? t.LeastNameScale(1.0f) : 0.0f;
  for (float scale : kNameScales) {
    if (scale < least) break;
    // The text breaks between words as it is added: it is given again at
    // each size, to wrap in this width.
    t.textScale = scale;
    t.SetRect(x - wrap / 2, 0, x + wrap / 2, kNameRoom);
    t.Clear();
    t.AddTextId(NameText(g_Blocks[size_t(label.block)]) + 1);
    t.Layout();
    int32_t widest = 0;
    for (int32_t i = 0; i < t.LineCount(); ++i) widest = std::max(widest, t.ShownLineWidth(i));
    // A word longer than the wrap width stands out of it: it must still
    // keep inside the cell.
    if (float(widest) > room) continue;
    const float high = float(std::max(1, t.LineCount()) * t.lineHeight);
    const float floor = cell.y2 - high;
    // Under the block's middle where it fits, else raised towards it, but
    // never onto the icon; then over the icon.
    const float highest = icon ? y + kIconHalf : cell.y1;
    const float under = std::min(y + kNameGap, floor), over = y - kIconHalf - high;
    float top = under;
    if (under < std::max(highest, cell.y1)) {
      if (!icon || over < cell.y1) continue;
      top = over;
    }
    t.SetRect(x - wrap / 2, top, x + wrap / 2, top + high);
    box = UIRect{x - float(widest) / 2, top, x + float(widest) / 2, top + high, kDepth};
    return true;
  }
  return false;
}

void CBlockMarkerPanel::DrawStars(const CBlock& block, float x, float y) const {
  const int32_t n = StarCount(block.Prestige);
  for (int32_t s = 0; s < n; ++s)
    CentredImage(x + kStarOffsets[n - 1][s][0], y + kStarOffsets[n - 1][s][1], kStarImage);
}

void CBlockMarkerPanel::DrawOwner(const CBlock& block, float x, float y, float labelLeft) const {
  const CPlayer* owner = block.Owner ? PlayerTable().ByNumber(block.Owner) : nullptr;
  Square(x, y, 19, owner ? PlayerTokenColour(owner) : kUnownedTint);
  Square(x, y, 15, kOwnerShade);
  if (!owner) return;
  // The token's portrait, shrunk into the shaded square.
  const int32_t texture = UIImageTexture(TokenInfoRow(owner->character).portraitImage);
  if (texture >= 0) DrawTexturedRect(UIRect{x - 13, y - 13, x + 13, y + 13, kDepth}, texture, kDepth);
  DrawNumber(block.LeaseHours, labelLeft + 18 + DigitShift(block.LeaseHours), y + 5);
}

void CBlockMarkerPanel::DrawRights(const CBlock& block, float x, float y) const {
  if (block.BuildingRights == kRightsGranted) return;
  const CPlayer* owner = block.Owner ? PlayerTable().ByNumber(block.Owner) : nullptr;
  const bool owned = owner && owner == PlayerTable().Local();
  DrawBlockMarker(block.BuildingRights, x, y, owned, block.BuildingRights == kRightsNone && owned);
  if (owner) DrawNumber(block.PrepareHours, x + 4 + DigitShift(block.PrepareHours), y + 6);
}

void CBlockMarkerPanel::DrawSelf() {
  // Buildings finished or sold while the plan view is up take their colour.
  TintBuildingsByOwner();
  struct Placed {
    Label* label;
    float x, y;
  };
  std::vector<Placed> placed;
  const std::vector<UIRect> covered = CoveringPanels();
  for (Label& l : labelList) {
    float x = 0, y = 0;
    // A block under a panel keeps its marks out of it: the panels' backings
    // are translucent, and names seen through them would mix with theirs.
    if (ProjectBlock(g_Blocks[size_t(l.block)], x, y) && !Covered(LabelBox(x, y), covered))
      placed.push_back({&l, x, y});
  }
  if (labels)
    for (const Placed& p : placed) DrawIcon(*p.label, p.x, p.y);
  for (const Placed& p : placed) {
    const CBlock& block = g_Blocks[size_t(p.label->block)];
    if (overlayMode == kMarkersStars) DrawStars(block, p.x, p.y);
    else if (overlayMode == kMarkersOwners) DrawOwner(block, p.x, p.y, p.x - kLabelWidth / 2);
    else if (overlayMode == kMarkersRights) DrawRights(block, p.x, p.y);
  }
  for (const Located& l : located) DrawLocatorMarker(l.pulsing, l.block);
  // The names go over the markers: a neighbour's square must not cut them.
  // Each name keeps inside its own block's cell, so the names of
  // neighbouring blocks never meet.
  for (Label& l : labelList) l.shown = false;
  if (labels)
    for (const Placed& p : placed) {
      UIRect cell, box;
      if (!BlockCell(g_Blocks[size_t(p.label->block)], cell) || !FitName(*p.label, p.x, p.y, cell, box)) continue;
      // A name keeps out of the panels too.
      if (Covered(box, covered)) continue;
      p.label->text->Draw(nullptr);
      p.label->shown = true;
    }
  if (CRenderer* r = UiRenderer()) DrawListedObjectMarkers(*r, CameraViewMatrix());
  const int32_t selected = SelectedBlockIndex();
  for (const Placed& p : placed)
    if (p.label->block == selected) DrawBrackets(p.x, p.y);
}
