// Picking on a fake projection: the nearest building under the mouse, the
// cursor by what is hovered, and the lot rectangle dragged on a block.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/city_entities.h"
#include "city/people.h"
#include "engine/core/run_state.h"
#include "engine/core/maths.h"
#include "engine/render/renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/model.h"
#include "engine/scene/picking.h"
#include "presentation_fixture.h"
#include "ui/cursors.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/interface_task.h"

namespace {

class PickingTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    savedBlock_ = g_Blocks[0];
    savedDef_ = g_BlockDefs[0];
    ResetPicking();
    ResetCursors();
    // A 640 x 480 view from above and behind the block, looking at its middle.
    SetProjection(640, 480, 53.0f, 1.0f, 3000.0f, 1.0f, 0.0f);
    Mat43 view;
    MatLookAt(0, 200, -100, 0, 0, 60, 0, 1, 0, view);
    PublishViewMatrix(view);
    CBlock& b = g_Blocks[0];
    b.InUse = 1;
    b.Index = 0;
    b.DefIndex = 0;
    b.MinX = -41, b.MinZ = -1, b.SizeX = 82, b.SizeZ = 82, b.CentreX = 0, b.CentreZ = 40;
    b.FirstBuilding = b.LastBuilding = nullptr;
    ClearLots(b.Lots);
    g_BlockDefs[0].District = 1;
    block.objectKind = kPickBlock;
    block.index = 0;
    block.flags |= kEntVisible | kEntInView;
    SetPickPanels(&panels_);
  }
  void TearDown() override {
    ResetPicking();
    SetPickPanels(nullptr);
    g_Blocks[0] = savedBlock_;
    g_BlockDefs[0] = savedDef_;
    PresentationTest::TearDown();
  }
  // The construction panel's plot step as picking sees it.
  struct Panels : PickPanels {
    bool plotPickingOff = false;
    int32_t released = 0, offStreet = 0;
    int32_t smallest = 1, largest = 36, longest = 6;
    bool PlotPickingOff() override { return plotPickingOff; }
    void PlotReleased() override { ++released; }
    void PlotOffStreet() override { ++offStreet; }
    void PlotLimits(int32_t* s, int32_t* l, int32_t* side) override { *s = smallest, *l = largest, *side = longest; }
  };
  Panels panels_;
  // A tall plain building on one lot of block 0.
  static void Lot(CBuilding& b, int x, int z) {
    b.InUse = 1;
    b.X1 = b.X2 = uint8_t(x);
    b.Z1 = b.Z2 = uint8_t(z);
    b.Block = &g_Blocks[0];
    b.Visual.Height = 100;
    b.Status = kStatusComplete;
  }
  void MouseAtCell(int32_t cell) {
    const LotDrag& d = LotDragState();
    PickSetMousePosition(int32_t(std::lround(d.cellX[cell])), int32_t(std::lround(d.cellY[cell])));
  }
  // Presses on one cell, moves to another and holds there.
  void Drag(int32_t from, int32_t to) {
    ComputeLotGrid();
    MouseAtCell(from);
    TrackLotMarkerDrag(true);
    MouseAtCell(to);
    TrackLotMarkerDrag(true);
  }

  CEntity block;
  CBlock savedBlock_;
  BlockDef savedDef_;
};

TEST_F(PickingTest, TheNearerOfTwoBuildingsUnderTheMouseIsHovered) {
  CBuilding nearB, farB;
  Lot(nearB, 4, 3);
  Lot(farB, 4, 4);
  PickSetMousePosition(320, 240);
  for (bool nearFirst : {true, false}) {
    CBuilding* first = nearFirst ? &nearB : &farB;
    CBuilding* second = nearFirst ? &farB : &nearB;
    first->Next = second;
    second->Next = nullptr;
    g_Blocks[0].FirstBuilding = first;
    PickBuildingInBlock(&block);
    EXPECT_EQ(g_HoveredBuilding, &nearB) << "near first " << nearFirst;
    EXPECT_EQ(HoveredObject(), &block);
  }
  // A block out of view is not refined; the owner filter skips others' buildings.
  block.flags &= uint8_t(~kEntInView);
  PickBuildingInBlock(&block);
  EXPECT_EQ(g_HoveredBuilding, nullptr);
  block.flags |= kEntInView;
  nearB.Owner = 2;  // player 1
  farB.Owner = 1;   // player 0
  PickState().ownerFilterOn = 1;
  PickState().ownerFilterPlayer = 0;
  PickBuildingInBlock(&block);
  EXPECT_EQ(g_HoveredBuilding, &farB);
  g_Blocks[0].FirstBuilding = nullptr;
}

TEST_F(PickingTest, CursorFollowsTheHoveredKind) {
  bool& lotSelection = panels_.plotPickingOff;
  CEntity person;
  person.objectKind = kPickPerson;
  CBuilding house;
  const struct {
    CEntity* hovered;
    bool lots;
    CBuilding* building;
    int32_t cursor;
  } cases[] = {
      {&person, false, nullptr, kCursorPeople}, {&block, false, nullptr, kCursorCity},
      {&block, true, nullptr, kCursorBlock},    {&block, true, &house, kCursorBuilding},
      {nullptr, false, nullptr, kCursorPointer},
  };
  for (const auto& c : cases) {
    ResetCursors();
    HoveredObject() = c.hovered;
    lotSelection = c.lots;
    g_HoveredBuilding = c.building;
    UpdateCursorForPick(false);
    EXPECT_EQ(GetCursorState().requested, c.cursor);
  }
  // The right button held (the camera turns) leaves the cursor alone.
  ResetCursors();
  RequestCursor(kCursorRotate, 3);
  HoveredObject() = &person;
  UpdateCursorForPick(true);
  EXPECT_EQ(GetCursorState().requested, kCursorRotate);
  g_HoveredBuilding = nullptr;
}

TEST_F(PickingTest, LotGridCellsLieInsideTheBlockInOrder) {
  SelectedObject() = &block;
  ComputeLotGrid();
  const LotDrag& d = LotDragState();
  // Seen from the south, columns run left to right and rows away from us.
  EXPECT_LT(d.cellX[0], d.cellX[6]);
  EXPECT_GT(d.cellY[0], d.cellY[42]);
  // The first cell's corner is 0.6 of a lot (82 / 8.2 = 10) in from the corner.
  EXPECT_FLOAT_EQ(d.grid[0].x, -41 + 6.0f);
  EXPECT_FLOAT_EQ(d.grid[63].z, -1 + 10.0f * 7 + 6.0f);
  // Without a selection the drag ends.
  SelectedObject() = nullptr;
  LotDragState().active = LotDragState().done = true;
  ComputeLotGrid();
  EXPECT_FALSE(LotDragState().active);
  EXPECT_FALSE(LotDragState().done);
}

TEST_F(PickingTest, DragValidityAndCommit) {
  SelectedObject() = &block;
  const int32_t& flagged = panels_.released;
  // Corner to corner: 7 x 7, more than 6 a side, never valid.
  Drag(0, 48);
  const LotDrag& d = LotDragState();
  EXPECT_TRUE(d.active);
  EXPECT_EQ(d.rows, 7);
  EXPECT_EQ(d.columns, 7);
  EXPECT_FALSE(d.valid);
  TrackLotMarkerDrag(false);
  EXPECT_FALSE(d.done);
  EXPECT_FALSE(d.active);

  // Over an occupied lot the release does not complete the selection.
  FillLotRegion(g_Blocks[0].Lots, 1, 1, 1, 1, 1);
  Drag(0, 8);
  EXPECT_EQ(d.rows * d.columns, 4);
  EXPECT_FALSE(d.valid);
  TrackLotMarkerDrag(false);
  EXPECT_FALSE(d.done);
  EXPECT_EQ(flagged, 0);
  EXPECT_EQ(panels_.offStreet, 0);  // refused for the lot taken, on the street

  // Free lots at the block's edge: valid, and the release completes it; the
  // outline stands 30 high.
  ClearLots(g_Blocks[0].Lots);
  Drag(16, 24);
  EXPECT_FALSE(d.valid);  // a building must touch the edge of its block
  TrackLotMarkerDrag(false);
  EXPECT_EQ(panels_.offStreet, 1) << "refused without a word";
  Drag(7, 15);
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(d.outline[4].y, 30.0f);
  TrackLotMarkerDrag(false);
  EXPECT_TRUE(d.done);
  EXPECT_EQ(flagged, 1);

  // The district-less block and the building type's limits refuse it.
  g_BlockDefs[0].District = 0;
  Drag(0, 0);
  EXPECT_FALSE(d.valid);
  g_BlockDefs[0].District = 1;
  panels_.smallest = 2, panels_.largest = 4, panels_.longest = 2;
  TrackLotMarkerDrag(false);
  Drag(0, 0);
  EXPECT_FALSE(d.valid);  // 1 lot, smaller than the smallest
  TrackLotMarkerDrag(false);
  Drag(0, 2);
  EXPECT_FALSE(d.valid);  // 3 long, longer than the longest side
  TrackLotMarkerDrag(false);
  Drag(0, 8);
  EXPECT_TRUE(d.valid);
}

TEST_F(PickingTest, MouseFollowsTheRenderersProjection) {
  SetProjection(1024, 768, 53.0f, 1.0f, 3000.0f, 1.0f, 0.0f);
  PickMouseFromInterface(320, 240);
  int32_t x = 0, y = 0;
  PickGetMousePosition(&x, &y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
}

}  // namespace

namespace {

// A block base: an 82 x 82 slab, 0.3 high, drawn through the frame's view.
TEST_F(PickingTest, TheBlockUnderTheMouseIsHovered) {
  ModSysCreate();
  ModelLodSet slab = BoxModel({-41, 0, -41}, {41, 0.3f, 41});
  CEntity base;
  base.SetModel(&slab);
  base.position = {0, 0, 40};
  base.objectKind = kPickBlock;
  base.index = 0;
  base.flags |= kEntVisible | kEntRebuildMatrix;
  base.Transform(PublishedViewMatrix());
  ASSERT_TRUE(base.flags & kEntInView);
  ScreenPoint at;
  ProjectPoints(&base.viewBounds.centre, &at, 1);
  PickSetMousePosition(int32_t(at.x), int32_t(at.y));
  float depth = 99999.0f;
  EXPECT_TRUE(PickTestEntity(base.viewBounds, &depth));
  ModSysDestroy();
}

}  // namespace

namespace {

// The pick task hovers what the last frame drew nearest under the pointer:
// the block's tower, not someone walking behind it; someone in front of the
// tower; and someone whose model changed after the frame (he stopped
// walking) only where he was drawn, not over the whole view.
TEST_F(PickingTest, TheNearestThingDrawnUnderThePointerIsHovered) {
  ModSysCreate();
  ModelLodSet slab = BoxModel({-41, 0, -41}, {41, 0.3f, 41});
  ModelLodSet walking = BoxModel({-1, 0, -1}, {1, 4, 1});
  // A figure's own box lies about its feet: in view space, at the eye.
  ModelLodSet standing = BoxModel({-1, -1, 0.5f}, {1, 1, 1.5f});
  CEntityHouse& bases = BlockBaseEntities();
  ASSERT_TRUE(bases.Allocate(1));
  CEntity* base = bases.AddModel(&slab, {0, 0, 40}, 0, kEntityKindBlockBase, 0);
  ASSERT_NE(base, nullptr);
  CBuilding tower;  // x -1..9, z 29..39, 100 high, between the eye and the middle of the view
  Lot(tower, 4, 3);
  g_Blocks[0].FirstBuilding = &tower;
  const CEntity savedPerson = g_PersonEntities[0];
  const int32_t savedCount = g_PeopleCount;
  const int32_t savedMode = GetScreenMode();
  const float savedFar = g_CullDistances[kCullFar];
  g_CullDistances[kCullFar] = 3000;  // the whole view drawn
  g_PeopleCount = 1;
  SetScreenMode(kScreenCity);
  RunState().gameRunning = true;
  const Mat43& view = PublishedViewMatrix();
  struct Case {
    const char* what;
    Vec3 standsAt, pointerAt;
    bool stopsAfterTheFrame, personHovered;
  } cases[] = {
      {"behind the tower, the ray through both", {0, 0, 57}, {0, 0, 60}, false, false},
      {"in front of the tower", {0, 0, 26.5f}, {0, 3.9f, 27.4f}, false, true},
      {"stopped after the frame, the pointer on the tower", {25, 0, 10}, {0, 0, 60}, true, false},
      {"stopped after the frame, the pointer where he was drawn", {25, 0, 10}, {25, 2, 10}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEntity& person = g_PersonEntities[0];
    person.Reset();
    person.SetModel(&walking);
    person.objectKind = kPickPerson;
    person.index = 0;
    person.position = c.standsAt;
    person.flags |= kEntVisible;
    base->Transform(view);  // the frame
    person.Transform(view);
    if (c.stopsAfterTheFrame) person.SetModel(&standing);
    Vec3 eye;
    MatTransformPoints(view, &c.pointerAt, &eye, 1);
    ScreenPoint at;
    ProjectPoints(&eye, &at, 1);
    g_InputState.uiCursorX = int32_t(std::lround(at.x)), g_InputState.uiCursorY = int32_t(std::lround(at.y));
    RunPickTask();
    if (c.personHovered) {
      EXPECT_EQ(HoveredObject(), &person);
    } else {
      EXPECT_EQ(HoveredObject(), base);
      EXPECT_EQ(g_HoveredBuilding, &tower);
    }
  }
  RunState().gameRunning = false;
  SetScreenMode(savedMode);
  g_PersonEntities[0] = savedPerson;
  g_PeopleCount = savedCount;
  g_CullDistances[kCullFar] = savedFar;
  bases.Release();
  ModSysDestroy();
}

}  // namespace

namespace {

// The pick task tests every standing building each time it runs, many times
// between two frames at full speed, and keeps each one's box in view from
// one run to the next: a building moved or grown, a view turned or a far
// distance shortened since the last run is picked as it is now.
TEST_F(PickingTest, EachPickFindsTheBuildingsAsTheyStandAndTheViewAsItLooksNow) {
  ModSysCreate();
  ModelLodSet slab = BoxModel({-41, 0, -41}, {41, 0.3f, 41});
  CEntityHouse& bases = BlockBaseEntities();
  ASSERT_TRUE(bases.Allocate(1));
  CEntity* base = bases.AddModel(&slab, {0, 0, 40}, 0, kEntityKindBlockBase, 0);
  ASSERT_NE(base, nullptr);
  // One of the pool's, as every building of a game is.
  CBuilding& tower = g_Buildings[0];
  const CBuilding savedTower = tower;
  Lot(tower, 4, 3);  // x -1..9, z 29..39, 100 high: the middle of the view
  tower.Next = nullptr;
  g_Blocks[0].FirstBuilding = &tower;
  const int32_t savedMode = GetScreenMode();
  const int32_t savedCount = g_PeopleCount;
  const float savedFar = g_CullDistances[kCullFar];
  const Mat43 view = PublishedViewMatrix();
  g_CullDistances[kCullFar] = 3000;
  g_PeopleCount = 0;  // nobody in the streets
  SetScreenMode(kScreenCity);
  RunState().gameRunning = true;
  base->Transform(view);  // the frame
  g_InputState.uiCursorX = 320, g_InputState.uiCursorY = 240;
  const auto towerHovered = [] {
    RunPickTask();
    return g_HoveredBuilding == &g_Buildings[0];
  };
  Mat43 aside;
  MatLookAt(0, 200, -100, 400, 0, 60, 0, 1, 0, aside);
  const struct {
    const char* what;
    std::function<void()> change;
    bool hovered;
  } steps[] = {
      {"standing under the pointer", [] {}, true},
      {"moved to the block's corner", [&] { Lot(tower, 0, 0); }, false},
      {"back under the pointer", [&] { Lot(tower, 4, 3); }, true},
      {"the view turned aside", [&] { PublishViewMatrix(aside); }, false},
      {"the view turned back", [&] { PublishViewMatrix(view); }, true},
      {"beyond a far distance shortened", [] { g_CullDistances[kCullFar] = 50; }, false},
      {"the far distance back", [] { g_CullDistances[kCullFar] = 3000; }, true},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(towerHovered(), step.hovered) << step.what;
  }
  RunState().gameRunning = false;
  SetScreenMode(savedMode);
  g_PeopleCount = savedCount;
  g_CullDistances[kCullFar] = savedFar;
  PublishViewMatrix(view);
  tower = savedTower;
  g_Blocks[0].FirstBuilding = nullptr;
  bases.Release();
  ModSysDestroy();
}

}  // namespace
