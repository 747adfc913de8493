#pragma once
// A set of panels as a front-to-back list. Once per input frame the manager
// steps the panels' animations, finds the widget under the mouse and sends
// it the mouse, wheel and keyboard messages; it draws the panels back to
// front and keeps the hovered widget, the tooltip widget and the keyboard
// focus. The in-game HUD, the auction screen and the front end each have one.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/layout_model.h"
#include "ui/panel.h"
#include "ui/widget_ref.h"

class CListBox;

class CPanelManager {
 public:
  CPanelManager() = default;
  CPanelManager(const CPanelManager&) = delete;
  CPanelManager& operator=(const CPanelManager&) = delete;
  virtual ~CPanelManager();

  virtual void CreatePanels() = 0;

  CPanel* AddPanel(CPanel* panel, CLayoutEntity* model, const char* hotArea = nullptr,
                   const char* dragBar = nullptr);
  // The same with a layout-model entity the manager places for `model`.
  CPanel* AddPanelWithModel(CPanel* panel, const LayoutModel* model, const char* hotArea = nullptr,
                            const char* dragBar = nullptr);
  void MoveToFront(CPanel* panel);
  // Takes a panel out of the set (a panel leaving is forgotten everywhere).
  void RemovePanel(CPanel* panel);
  // Every panel out of the set and no longer built, the set's entities gone:
  // CreatePanels may make the set again (its panels are then built afresh).
  void ReleasePanels();
  void ProcessInput();
  void Draw();
  void CloseAll();
  void RefreshAll();
  // Each panel back to its place, with no raise pending.
  void ResetPanels();
  // A panel that waits for the player: the set fades behind it and gives
  // the mouse and the keys to it alone. Its closing (Close, Shut, leaving
  // the set) ends that; PopModal(panel) ends it sooner.
  void PushModal(CPanel* panel);
  void PopModal(CPanel* panel);
  bool IsMouseOverPanels() const { return (shown || ShowsOneWhileHidden()) && hovered != nullptr; }
  // The edit box that had the focus loses it (Deactivate).
  void SetKeyboardFocus(CWidget* editBox);
  void DropTooltipWidget();
  void ForgetHovered(CPanel* panel);
  // The widget the mouse was in is told the mouse left, and the set forgets
  // where the mouse was: after a reset no button is drawn hovered until the
  // mouse comes over it again.
  void ForgetMouse();
  // The panels from front to back.
  std::vector<CPanel*> Panels() const;

  bool modalPresent = false;
  bool shown = true;
  // One panel of the set that, while open, takes input and is drawn even
  // while the set is hidden (the console over the auction room, which hides
  // the HUD but where the console's moves of the auction are typed).
  CPanel* shownWhileHidden = nullptr;
  CPanel* front = nullptr;
  CPanel* back = nullptr;
  // Emptied by a widget that goes, and by its panel leaving the set.
  WidgetRef<CWidget> tooltipWidget;
  WidgetRef<CWidget> hovered;
  WidgetRef<CWidget> entered;
  WidgetRef<CWidget> focusedEditBox;
  // The list that takes the arrow and page keys: the last with a scroll bar
  // the mouse was over.
  WidgetRef<CListBox> keyList;
  uint8_t modalCount = 0;
  // The layout-model entities the set places, owned by the manager.
  std::vector<std::unique_ptr<CLayoutEntity>> entities;

 protected:
  CLayoutEntity* NewEntity(const LayoutModel* model);

 private:
  bool ShowsOneWhileHidden() const;
  // The panels that take input and are drawn now, from front to back.
  std::vector<CPanel*> LivePanels() const;
  void PushModal();  // the count, and the set's fade at the first
  void PopModal();
  void FindHovered(CPanel* modalPanel, CPanel*& found);
  void SendMouseMessage(CPanel* found);
  void SendListKeys(const CPanel* modalPanel);
  void Unlink(CPanel* panel);
};
