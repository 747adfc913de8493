#pragma once
// Finds the entity under the mouse. Works on the view-space bounds that
// CEntity::Transform left in each entity during the last frame, so only
// entities drawn in that frame can be picked.
#include <cstdint>

#include "engine/scene/entity.h"
#include "engine/core/maths.h"

// A screen point in pixels with the depth of the nearest hit so far.
struct PickPoint {
  int32_t x, y;
  float depth;
};

// The mouse position (screen pixels) the picking tests use; the picking task
// sets it from the input state before it picks.
void PickSetMousePosition(int32_t x, int32_t y);
void PickGetMousePosition(int32_t* x, int32_t* y);

// Nearest entity of the house under the mouse; see the .cpp for how the
// current entity is treated. The caller starts the depth high.
bool PickEntityInHouse(CEntityHouse* house, CEntity** picked, CEntity* current, float* depth);
// The square round a box's projected centre, its half side the box's radius
// as projected there: a mouse outside it misses the box, and the box's
// corners need not be projected.
struct PickSquare {
  float x, y, halfSide;
};
PickSquare PickSquareOf(const Bounds& viewBounds);

// True on a hit under the mouse nearer than *depth, which it updates.
bool PickTestEntity(const Bounds& viewBounds, float* depth);
// The same for a box whose square was found before (PickSquareOf), as long
// as the projection has not changed since.
bool PickTestEntity(const Bounds& viewBounds, const PickSquare& square, float* depth);
// The same for one entity at a given screen point.
bool PickTestEntity(const CEntity& entity, PickPoint& point);
// The same for a box and its square at a given screen point.
bool PickTestEntity(const Bounds& viewBounds, const PickSquare& square, PickPoint& point);
// Depth of the box's front face under (x, y); 0 for a miss.
float PickBoxDepth(const ScreenPointDepth corners[8], int32_t x, int32_t y);
