/*
 * Keeps one widget reference per control slot and locks or unlocks widgets for input through their
 * input-disabled flag, either a single slot's widget or every panel of a set with all its widgets.
 * Slot ids outside 0 to kInterfaceControlSlots - 1 are ignored when set and read back as null.
 */
#include "ui/interface_controls.h"

#include <array>

#include "ui/game_panels.h"
#include "ui/panel_manager.h"
#include "ui/widget.h"
#include "ui/widget_ref.h"

namespace {

std::array<WidgetRef<CWidget>, kInterfaceControlSlots>& Slots() {
  static std::array<WidgetRef<CWidget>, kInterfaceControlSlots> slots{};
  return slots;
}

bool IsSlot(int32_t slot) { return slot >= 0 && slot < kInterfaceControlSlots; }

// A widget and everything below it.
void SetTree(CWidget& widget, bool flag) {
  widget.inputDisabled = flag;
  // Only the first child is handed on: its SetInputDisabledTree reaches the rest of the tree.
  if (widget.firstChild) widget.firstChild->SetInputDisabledTree(flag);
}

void SetAll(CPanelManager& set, bool flag) {
  for (CPanel* panel : set.Panels())
    if (panel) SetTree(*panel, flag);
}

}  // namespace

void SetInterfaceControl(int32_t slot, CWidget* widget) {
  if (IsSlot(slot)) Slots()[size_t(slot)] = widget;
}

CWidget* InterfaceControl(int32_t slot) { return IsSlot(slot) ? Slots()[size_t(slot)].get() : nullptr; }

void ClearInterfaceControls() {
  for (WidgetRef<CWidget>& slot : Slots()) slot = nullptr;
}

void DisableAllControls(CPanelManager& set, int32_t promptSlot) {
  SetAll(set, true);
  // The prompt is unlocked only after the whole set is locked, so it stays usable; an empty or
  // invalid prompt slot leaves everything locked.
  if (CWidget* prompt = InterfaceControl(promptSlot)) prompt->inputDisabled = false;
}

void EnableAllControls(CPanelManager& set) { SetAll(set, false); }

void DisableAllHudControls() { DisableAllControls(GamePanels(), kHudPromptControl); }
void EnableAllHudControls() { EnableAllControls(GamePanels()); }

bool DisableHudControl(int32_t slot) {
  if (!IsSlot(slot)) return false;
  if (CWidget* w = InterfaceControl(slot)) w->inputDisabled = true;
  // True for any valid slot, empty or not.
  return true;
}

bool EnableHudControl(int32_t slot) {
  if (!IsSlot(slot)) return false;
  if (CWidget* w = InterfaceControl(slot)) w->inputDisabled = false;
  return true;
}

bool EnableHudControlAndChildren(int32_t slot) {
  if (!IsSlot(slot)) return false;
  if (CWidget* w = InterfaceControl(slot)) SetTree(*w, false);
  return true;
}
