/*
 * Runs per-entity animations from a fixed pool of slots, each tied to one entity by a two-way
 * link: the slot's entity pointer and the entity's animSlot index. EntAnimStart takes a free slot
 * and sets its frame range from the model's frame count. EntAnimStepAll advances every live slot
 * once a tick. EntAnimFinish sets the final frame, unlinks the entity, frees the slot and only
 * then calls the completion procedures. A slot whose entity no longer points back to it is dropped
 * with no callback, which is how EntAnimDetach and relinked entities let go.
 */
#include "engine/scene/animation.h"

#include <algorithm>

#include "engine/scene/entity.h"
#include "engine/core/error.h"
#include "engine/scene/model.h"

namespace {

EntAnimSlot g_Slots[kMaxEntAnims];
// Every slot below this one is in use: a start takes the first free slot,
// and with a street full of people scanning from the first slot each time
// cost more than the step of them all.
int32_t g_firstMaybeFree = 0;

void FreeSlot(int32_t index) {
  g_Slots[index] = EntAnimSlot{};
  // Lowering the hint keeps the rule that every slot below it is in use, so the next start can
  // take this one.
  g_firstMaybeFree = std::min(g_firstMaybeFree, index);
}

constexpr float kSpinStep = 21.6f;
constexpr float kSinkStep = 0.3f;
constexpr float kShakeScale = 0.00001f;

// The slot the entity's record names, when that slot really runs it.
EntAnimSlot* SlotOf(const CEntity* entity) {
  if (!entity || entity->animSlot < 0 || entity->animSlot >= kMaxEntAnims) return nullptr;
  EntAnimSlot& slot = g_Slots[entity->animSlot];
  return slot.inUse && slot.entity == entity ? &slot : nullptr;
}

int32_t FrameCount(const CEntity* entity) {
  const CModel* model = entity->model ? ModSysGetModel(entity->model->handles[0]) : nullptr;
  return model ? model->frameCount : 0;
}

float TopHeight(const CEntity* entity) {
  const CModel* model = entity->model ? ModSysGetModel(entity->model->handles[0]) : nullptr;
  return model ? model->bounds.corners[7].y : 0.0f;
}

void SetFrame(CEntity* e, int32_t frame) {
  e->animFrame = static_cast<int16_t>(frame);
  e->flags |= kEntRebuildMatrix;
}

// One tick of one slot; returns true when the animation has ended.
bool Step(EntAnimSlot& s) {
  CEntity* e = s.entity;
  switch (s.type) {
    case kAnimLoopForward:
    case kAnimOnceForward:
      // Forward over a range of 0 to 10: frames run 1..9; reaching 10 ends a once animation, while
      // a loop jumps back to 0 and shows it on the same tick.
      SetFrame(e, e->animFrame + 1);
      if (e->animFrame < s.endFrame) return false;
      if (s.type == kAnimOnceForward) return true;
      SetFrame(e, s.startFrame);
      return false;
    case kAnimLoopBackward:
    case kAnimOnceBackward:
      // Backward from 10 to 0: frames run 9..1; on reaching 0 a once animation ends, while a loop
      // jumps back to startFrame.
      SetFrame(e, e->animFrame - 1);
      // Past the end as well as on it, so a range given the wrong way round
      // still ends.
      if (e->animFrame > s.endFrame && e->animFrame >= 0) return false;
      if (s.type == kAnimOnceBackward) return true;
      SetFrame(e, s.startFrame);
      return false;
    case kAnimSpin:
      e->rotation.y += kSpinStep;
      e->flags |= kEntRebuildMatrix;
      return false;
    case kAnimHold:
      return false;
    case kAnimSink: {
      // The height drops 0.3 a tick while x and z jitter just off the start position; from y 0
      // with a top height of 2, the seventh tick reaches -2.1 and ends the sink.
      s.height -= kSinkStep;
      e->position.x = s.baseX + kShakeScale * static_cast<float>(EntAnimRandom().Rand());
      e->position.z = s.baseZ + kShakeScale * static_cast<float>(EntAnimRandom().Rand());
      e->position.y = s.height;
      e->flags |= kEntRebuildMatrix;
      return s.height + TopHeight(e) < 0.0f;
    }
    default:
      // An unknown type reports once and keeps its slot, so it lasts until stopped or detached.
      if (!s.warned) ReportError(1, 0, "Unimplemented animation type");
      s.warned = 1;
      return false;
  }
}

}  // namespace

CRandomStream& EntAnimRandom() {
  static CRandomStream stream;
  return stream;
}

void EntAnimResetPool() {
  for (EntAnimSlot& s : g_Slots) s = EntAnimSlot{};
  g_firstMaybeFree = 0;
}

int32_t EntAnimAllocSlot() {
  // The search starts at the hint; when nothing from there up is free, the hint rests at the end
  // until a slot is freed.
  for (int32_t i = g_firstMaybeFree; i < kMaxEntAnims; ++i) {
    if (g_Slots[i].inUse) continue;
    g_Slots[i] = EntAnimSlot{};
    g_Slots[i].inUse = 1;
    g_firstMaybeFree = i + 1;
    return i;
  }
  g_firstMaybeFree = kMaxEntAnims;
  return -1;
}

const EntAnimSlot* EntAnimGetSlot(int32_t slot) {
  return slot >= 0 && slot < kMaxEntAnims ? &g_Slots[slot] : nullptr;
}

void EntAnimStart(CEntity* entity, int32_t type, EntAnimCallback done, int32_t value1,
                  int32_t value2) {
  // An entity that already has an animation keeps it, and the new one is ignored, as it is when
  // the pool is full. The entity's current frame is not reset, so the first step moves on from
  // wherever it stands.
  if (!entity || SlotOf(entity)) return;
  const int32_t index = EntAnimAllocSlot();
  if (index < 0) return;
  EntAnimSlot& s = g_Slots[index];
  s.type = type;
  s.entity = entity;
  s.done = done;
  s.value1 = value1;
  s.value2 = value2;
  entity->animSlot = static_cast<int16_t>(index);
  // A missing model gives 0 frames, so a forward range is 0 to 0 and a once animation ends on its
  // first tick.
  const int32_t frames = FrameCount(entity);
  if (type == kAnimLoopForward || type == kAnimOnceForward) {
    s.startFrame = 0;
    s.endFrame = static_cast<int16_t>(frames);
  } else if (type == kAnimLoopBackward || type == kAnimOnceBackward) {
    s.startFrame = static_cast<int16_t>(frames);
    s.endFrame = 0;
  } else if (type == kAnimSink) {
    s.baseX = entity->position.x;
    s.height = entity->position.y;
    s.baseZ = entity->position.z;
  }
}

void EntAnimSetRange(CEntity* entity, int32_t first, int32_t last) {
  EntAnimSlot* s = SlotOf(entity);
  if (!s) return;
  s->startFrame = static_cast<int16_t>(first);
  s->endFrame = static_cast<int16_t>(last);
  SetFrame(entity, first);
}

void EntAnimStop(CEntity* entity) {
  if (SlotOf(entity)) EntAnimFinish(entity->animSlot);
}

void EntAnimFinish(int32_t index) {
  if (index < 0 || index >= kMaxEntAnims || !g_Slots[index].inUse) return;
  EntAnimSlot& s = g_Slots[index];
  CEntity* e = s.entity;
  if (e && e->animSlot == index) {
    // Forward animations rest on endFrame - 1, the last frame inside the range; backward ones rest
    // on endFrame itself.
    if (s.type == kAnimLoopForward || s.type == kAnimOnceForward) SetFrame(e, s.endFrame - 1);
    if (s.type == kAnimLoopBackward || s.type == kAnimOnceBackward) SetFrame(e, s.endFrame);
    e->animSlot = -1;
  }
  // The slot is free before the procedure runs: it may start a new animation.
  const EntAnimCallback done = s.done;
  const int32_t v1 = s.value1, v2 = s.value2;
  FreeSlot(index);
  if (done.two) done.two(v1, v2);
  if (done.one) done.one(v1);
}

void EntAnimFinishAll() {
  for (int32_t i = 0; i < kMaxEntAnims; ++i) {
    if (!g_Slots[i].inUse) continue;
    // With the callback cleared first, every running animation snaps to its end frame and no
    // procedure is called.
    g_Slots[i].done = nullptr;
    EntAnimFinish(i);
  }
}

void EntAnimStepAll() {
  for (int32_t i = 0; i < kMaxEntAnims; ++i) {
    EntAnimSlot& s = g_Slots[i];
    if (!s.inUse) continue;
    if (!s.entity || s.entity->animSlot != i) {
      FreeSlot(i);  // its entity has moved on; nothing to animate
      continue;
    }
    // A callback run here can start an animation, but it lands in slot i or below, since slot i is
    // now free and every slot under the hint is in use, so nothing it starts is stepped again in
    // this pass.
    if (Step(s)) EntAnimFinish(i);
  }
}

void EntAnimDetach(CEntity* entity) {
  // Frees without finishing, so no end frame is set and no callback runs; the link is cleared even
  // when no slot ran.
  if (EntAnimSlot* s = SlotOf(entity)) FreeSlot(static_cast<int32_t>(s - g_Slots));
  if (entity) entity->animSlot = -1;
}
