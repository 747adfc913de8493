#include "ui/panel_manager.h"

#include "engine/render/renderer.h"
#include "ui/cursors.h"
#include "ui/hover_info.h"
#include "ui/list_box.h"
#include "ui/ui_services.h"

CPanelManager::~CPanelManager() {
  for (CPanel* p : Panels()) p->manager = nullptr;
}

CLayoutEntity* CPanelManager::NewEntity(const LayoutModel* model) {
  entities.push_back(std::make_unique<CLayoutEntity>());
  entities.back()->model = model;
  return entities.back().get();
}

CPanel* CPanelManager::AddPanel(CPanel* panel, CLayoutEntity* model, const char* hotArea,
                                const char* dragBar) {
  panel->BindLayout(model, hotArea, dragBar, this);
  MoveToFront(panel);
  return panel;
}

CPanel* CPanelManager::AddPanelWithModel(CPanel* panel, const LayoutModel* model, const char* hotArea,
                                         const char* dragBar) {
  return AddPanel(panel, NewEntity(model), hotArea, dragBar);
}

std::vector<CPanel*> CPanelManager::Panels() const {
  std::vector<CPanel*> list;
  for (CPanel* p = front; p != nullptr; p = p->next) list.push_back(p);
  return list;
}

void CPanelManager::Unlink(CPanel* p) {
  if (p->previous) p->previous->next = p->next;
  if (p->next) p->next->previous = p->previous;
  if (front == p) front = p->next;
  if (back == p) back = p->previous;
  p->next = p->previous = nullptr;
}

void CPanelManager::RemovePanel(CPanel* panel) {
  PopModal(panel);
  Unlink(panel);
  for (WidgetRef<CWidget>* w : {&hovered, &entered, &tooltipWidget, &focusedEditBox})
    if (*w && (*w)->IsOwnedBy(panel)) *w = nullptr;
  if (keyList && keyList->IsOwnedBy(panel)) keyList = nullptr;
  panel->manager = nullptr;
}

void CPanelManager::ReleasePanels() {
  for (CPanel* p : Panels()) {
    RemovePanel(p);
    p->open = p->animating = p->settling = p->modal = false;
    p->built = false;
    p->layoutModel = nullptr;  // its entity goes with the others below
  }
  entities.clear();
  hovered = entered = tooltipWidget = focusedEditBox = nullptr;
  keyList = nullptr;
  modalCount = 0;
  modalPresent = false;
}

void CPanelManager::MoveToFront(CPanel* panel) {
  if (panel == nullptr) return;
  Unlink(panel);
  panel->next = front;
  if (front) front->previous = panel;
  front = panel;
  if (back == nullptr) back = panel;
  // A raised panel goes in front of all but those that stay in front; these
  // keep their order among themselves (the one raised last in front).
  if (panel->staysInFront) return;
  const std::vector<CPanel*> list = Panels();
  for (auto p = list.rbegin(); p != list.rend(); ++p)
    if ((*p)->staysInFront) MoveToFront(*p);
}

void CPanelManager::FindHovered(CPanel* modalPanel, CPanel*& found) {
  found = nullptr;
  // A pressed or dragged widget keeps the mouse until it lets go.
  if (hovered != nullptr && !hovered->IsEnabled()) return;
  if (modalPanel) {
    hovered = modalPanel->PickWidget();
    found = modalPanel;
    if (CapturedPanel()) hovered = found = CapturedPanel();
    return;
  }
  if (CapturedPanel()) {
    hovered = found = CapturedPanel();
    return;
  }
  hovered = nullptr;
  for (CPanel* p : LivePanels()) {
    if (CWidget* w = p->PickWidget()) {
      hovered = w;
      found = p;
      return;
    }
  }
}

void CPanelManager::SendMouseMessage(CPanel* found) {
  const UiMouse& m = Ui().mouse;
  const UiMouse& before = Ui().previousMouse;
  if (hovered != entered) {
    if (entered) entered->HandleMessage(kMsgMouseLeft, 0, 0);
    hovered->HandleMessage(kMsgMouseEntered, 0, 0);
    entered = hovered;
  }
  if (hovered != tooltipWidget && !(found && found->inputBlocked)) {
    tooltipWidget = hovered;
    HoverInfo().SetWidgetTooltip(hovered, false);
  }
  if (m.right) return;
  auto& chars = Ui().chars;
  const bool charWaiting = focusedEditBox == nullptr && !chars.empty();
  int32_t type = 0, value = 0;
  if (m.left && !before.left) type = kMsgLeftPressed;
  else if (m.left && before.left) type = kMsgLeftHeld;
  else if (!m.left && before.left) type = kMsgLeftReleased;
  else if (m.wheel > 0 && before.wheel == 0) type = kMsgWheelForward;
  else if (m.wheel < 0 && before.wheel == 0) type = kMsgWheelBack;
  else if (charWaiting) type = kMsgCharacter, value = chars.front();
  // A press, release or wheel turn acts once: the first set whose widget is
  // under the pointer takes it.
  const bool edge = type != 0 && type != kMsgLeftHeld && type != kMsgCharacter;
  if (edge && Ui().mouseTaken) type = 0;
  if (edge && type != 0) Ui().mouseTaken = true;
  if (type != 0) hovered->HandleMessage(type, 0, value);
  // Unused typed characters are not kept for later.
  if (charWaiting && !chars.empty()) chars.pop_front();
}

bool CPanelManager::ShowsOneWhileHidden() const {
  if (shown || shownWhileHidden == nullptr || !shownWhileHidden->open) return false;
  for (const CPanel* p = front; p != nullptr; p = p->next)
    if (p == shownWhileHidden) return true;
  return false;
}

std::vector<CPanel*> CPanelManager::LivePanels() const {
  if (shown) return Panels();
  if (ShowsOneWhileHidden()) return {shownWhileHidden};
  return {};
}

void CPanelManager::ProcessInput() {
  if (!shown && !ShowsOneWhileHidden()) {
    // A hidden set's tooltip would stay over the page that hides it until
    // the mouse moved.
    DropTooltipWidget();
    return;
  }
  const UiMouse& m = Ui().mouse;
  const UiMouse& before = Ui().previousMouse;
  if (before.right && !m.right) entered = nullptr;
  modalPresent = false;
  CPanel* modalPanel = nullptr;
  for (CPanel* p : LivePanels()) {
    // The front one of several modal panels (a notice over a name entry)
    // is the one that waits for the player; a closed one waits for nobody.
    if (p->modal && p->open && modalPanel == nullptr) {
      modalPresent = true;
      modalPanel = p;
    }
    p->StepAnimation();
    if (p->raiseRequest) {
      p->raiseRequest = false;
      MoveToFront(p);
    }
    if (p->open) p->OnEvent(kMsgFrameTick, 0, 0);
  }
  CPanel* found = nullptr;
  FindHovered(modalPanel, found);
  if (m.right) hovered = nullptr;
  if (before.right && !m.right) {
    RequestCursor(kCursorPointer, 1);
    entered = nullptr;
  }
  if (hovered) {
    SendMouseMessage(found);
  } else {
    DropTooltipWidget();
  }
  SendListKeys(modalPanel);
  auto& chars = Ui().chars;
  // A box behind a modal panel takes nothing typed while that waits: the
  // Return that answers a notice does not also send the name box under it.
  if (focusedEditBox && modalPanel && !focusedEditBox->IsOwnedBy(modalPanel)) chars.clear();
  // The box takes every character waiting: after a slow frame several come
  // at once, and one a pass would leave the rest to pile up and be cut.
  while (focusedEditBox && focusedEditBox->visible && !chars.empty()) {
    const size_t waiting = chars.size();
    focusedEditBox->HandleMessage(kMsgCharacter, 0, 0);
    if (chars.size() >= waiting) break;  // an inactive box takes none
  }
}

void CPanelManager::SendListKeys(const CPanel* modalPanel) {
  // The list with a scroll bar the mouse was over last takes the keys, while
  // its panel is open and in reach and no edit box takes them. Lists without
  // a bar show all they hold, and in the city the same keys move the camera.
  if (auto* list = dynamic_cast<CListBox*>(hovered.get()); list && list->scrollBar) keyList = list;
  if (keyList == nullptr || focusedEditBox != nullptr || !keyList->visible) return;
  const CPanel* owner = keyList->ownerPanel;
  if (owner == nullptr || !owner->open || (modalPanel && !keyList->IsOwnedBy(modalPanel))) return;
  keyList->TakeKeys();
}

void CPanelManager::Draw() {
  if (ShowsOneWhileHidden()) shownWhileHidden->DrawTree();
  if (!shown) return;
  for (CPanel* p = back; p != nullptr; p = p->previous) p->DrawTree();
  if (CRenderer* r = UiRenderer()) r->SetViewOffset(0.0f, 0.0f, 0.0f);
}

void CPanelManager::CloseAll() {
  for (CPanel* p : Panels()) p->Close();
}

void CPanelManager::RefreshAll() {
  for (CPanel* p : Panels()) p->HandleMessage(kMsgRefresh, 0, 0);
}

void CPanelManager::ResetPanels() {
  // A raise asked for in the last game is no reason to come to the front.
  for (CPanel* p : Panels()) {
    p->ResetPosition();
    p->raiseRequest = false;
  }
  ForgetMouse();
  keyList = nullptr;
}

void CPanelManager::PushModal() {
  if (modalCount == 0)
    for (CPanel* p : Panels()) p->FadeOut();
  ++modalCount;
}

void CPanelManager::PopModal() {
  if (modalCount > 0) --modalCount;
  if (modalCount == 0)
    for (CPanel* p : Panels()) p->FadeIn();
}

void CPanelManager::PushModal(CPanel* panel) {
  // Counted once however often it is asked: its one closing ends it.
  if (!panel->modal) PushModal();
  panel->FadeIn();
  panel->modal = true;
}

void CPanelManager::PopModal(CPanel* panel) {
  if (!panel->modal) return;
  panel->modal = false;
  PopModal();
}

void CPanelManager::SetKeyboardFocus(CWidget* editBox) {
  if (focusedEditBox && focusedEditBox != editBox) focusedEditBox->Deactivate();
  focusedEditBox = editBox;
}

void CPanelManager::DropTooltipWidget() {
  if (tooltipWidget == nullptr) return;
  tooltipWidget->HandleMessage(kMsgMouseLeft, 0, 0);
  if (entered == tooltipWidget) entered = nullptr;
  // The tooltip shown may be another set's by now.
  if (HoverInfo().tooltipWidget == tooltipWidget) HoverInfo().ClearWidgetTooltip();
  tooltipWidget = nullptr;
}

void CPanelManager::ForgetMouse() {
  DropTooltipWidget();
  if (entered) entered->HandleMessage(kMsgMouseLeft, 0, 0);
  hovered = entered = nullptr;
}

void CPanelManager::ForgetHovered(CPanel* panel) {
  if (hovered && hovered->IsOwnedBy(panel)) hovered = nullptr;
}
