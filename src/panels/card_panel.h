#pragma once
// The chance card panel: the local player's card with its picture and text.
// A card played at once shows OK; a card that can be kept shows Keep and
// Discard, and once kept and aimed at a target picked in the city, Use now.
// Return, Backspace and Escape answer it as they answer the other boxes.
#include <array>
#include <cstdint>

#include "ui/panel.h"
#include "ui/text_rect.h"

class CIconButton;
class CPromptPanel;

enum CardPanelButton : int32_t { kCardButtonOk = 0, kCardButtonUse = 1, kCardButtonKeep = 2, kCardButtonDiscard = 3 };

class CCardPanel : public CPanel {
 public:
  void Build() override;
  void Update() override;
  void DrawSelf() override;
  int32_t OnEvent(int32_t type, int32_t a, int32_t b) override;
  // Back at its own place (the panels' reset puts every model there).
  void Reset() override { movedBy = 0.0f; }

  // Fills the panel for the card: its text and the buttons it offers.
  void SetCard(int32_t card);
  // The card and opens (its sound plays through the card's event).
  void ShowCard(int32_t card);
  bool ButtonShown(int32_t id) const;
  // The button a prompt key answers with (PromptKeyAnswer's 0 or 1), -1
  // for none.
  int32_t KeyButton(int32_t key) const;

  int32_t card = 0;
  UIRect backing, titleRect, infoRect, portraitRect;
  std::array<UIRect, 4> tints{};
  CTextRect titleText, mainText;
  std::array<CIconButton*, 4> buttons{};
  // Moves the card beside the message box, on the side where the screen
  // has room for it; where neither side has, it stays over the box.
  void StandClearOfTheBox();

  // The message box the card can open over (a lesson's asks for the card):
  // the card opens beside it where the screen has room, else over it, its
  // backing solid where it covers the box, so the box's words do not show
  // through the card's own.
  const CPromptPanel* boxBehind = nullptr;
  // How far the card stands from its own place, beside the box.
  float movedBy = 0.0f;
};
