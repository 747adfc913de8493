#pragma once
// The one tooltip box that follows the mouse. It names the interface widget
// under the mouse (its tooltip) or, over the city, the object the picking
// found there; it shows once the mouse has rested on the same thing for a
// while. Beside it: the pause switch of the in-game input and the block of
// debug text lines.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/text_rect.h"
#include "ui/widget_ref.h"

class CEntity;

// Text ids of the tooltip's words.
enum HoverText : int32_t {
  kHoverCityBusinessText = 8,    // "%i: %i": the city's name, the business type
  kHoverPlayerBusinessText = 9,  // "%s: %i": the player's name, the business type
  kHoverCityNameText = 1116,
  kHoverVehicleText = 2440,  // after the board's block and district names
  kHoverSubwayText = 2441,
  kHoverParkingText = 2442,
  kHoverBuildingText = 2443,
  kHoverPlayerIconText = 2444,
};

// Picked object kinds (the entity's object kind).
enum HoverKind : int32_t {
  kHoverPerson = 1,
  kHoverPerson2 = 2,
  kHoverVehicle = 3,
  kHoverBlock = 4,
  kHoverSubway = 5,
  kHoverParking = 6,
  kHoverBuilding = 9,
  kHoverPlayerIcon = 12,
};

// What the tooltip asks of the city and the players.
class CHoverWorld {
 public:
  virtual ~CHoverWorld() = default;
  // False when the building has no business.
  virtual bool BuildingBusiness(int32_t building, int32_t* typeNameText, int32_t* owner) = 0;
  virtual std::string PlayerName(int32_t owner) = 0;  // owner byte: player index + 1
  virtual bool PersonNameTexts(int32_t person, int32_t* first, int32_t* last) = 0;
  virtual std::string BlockName(int32_t block) = 0;
};

inline constexpr int32_t kHoverShowAfterFrames = 25;
inline constexpr uint32_t kHoverBoxColour = 0x9F000000u;

class CHoverInfo {
 public:
  CHoverInfo();
  void SetPickedObject(const CEntity* entity, int32_t building, bool immediate);
  void ClearPickedObject();
  void SetWidgetTooltip(CWidget* widget, bool immediate);
  void ClearWidgetTooltip();
  void SetTextId(int32_t textId);
  void CountFrame() { ++hoverFrames; }
  void Draw();
  // Where Draw puts the box for the current text and mouse.
  UIRect BoxRect();
  // The box moved beside any open panel of the in-game set that it crosses.
  static UIRect KeptOffPanels(UIRect box, float mouseX);
  // The one rule of every tooltip: it covers no word on screen (the words
  // drawn in the frame before it, WordsDrawn), whichever panel, button or
  // overlay drew them: the control's own label and its panel's lists
  // among them, and a message of the control's set (a lesson's step)
  // whole. Where the mouse puts it if that is clear, else above, below or
  // beside the control, beside its panel, or the nearest clear place;
  // with none, an empty rect: not shown while the pointer rests.
  static UIRect KeptOffWords(UIRect box, const CWidget& control);
  // The same for a name in the city, round the mouse's point.
  static UIRect KeptOffWords(UIRect box, const UIRect& mouse);
  void SetWorld(CHoverWorld* world) { world_ = world; }
  void Reset();

  bool shown = false;
  int32_t hoverFrames = 0;
  const CEntity* pickedObject = nullptr;
  WidgetRef<CWidget> tooltipWidget;  // emptied by the widget going
  CTextRect text;
  int32_t pickedBuilding = -1;

 private:
  void DrawBox();
  void Rebuild();
  void AddPickedText();
  CHoverWorld* world_ = nullptr;
};

CHoverInfo& HoverInfo();

// `box` where it is when it is on the screen and crosses none of `taken`;
// else the first such of: above, below, left and right of `anchor`, the
// places in `alsoTried`, the nearest place along the screen's rows and
// columns. An empty rect (x2 = x1) when there is none.
UIRect ClearPlace(UIRect box, const UIRect& anchor, const std::vector<UIRect>& taken,
                  const std::vector<UIRect>& alsoTried);

// Five debug text lines; their per-frame draw draws nothing.
class CDebugTextLines {
 public:
  void Build();
  void Draw() {}
  CTextRect lines[5];
  uint8_t flag = 0;
};

// The widget at x, y, width wide and 480 high, holding the text of the id.
void PlaceTextBox(CTextRect& text, float x, float y, float width, int32_t textId);
