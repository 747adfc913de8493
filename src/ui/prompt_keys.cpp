/*
 * Turns a fresh press of Return or keypad Enter into answer 0 and of Backspace or Escape into
 * answer 1. Each answered key is marked in Ui().keysTaken, so a later caller in the same input
 * step sees no fresh press.
 */
#include "ui/prompt_keys.h"

#include "engine/core/console.h"
#include "engine/input/input_device.h"
#include "platform/input.h"
#include "ui/ui_services.h"

namespace {

// The key pressed this input step and not answered yet.
bool FreshPress(uint8_t code) { return KeyPressed(code) && !KeyPressTaken(code); }

int32_t Take(uint8_t code, int32_t answer) {
  Ui().keysTaken[code] = true;
  return answer;
}

}  // namespace

int32_t PromptKeyAnswer() {
  using namespace platform::key;
  // Checked first, so keys typed into an open console answer nothing and are not taken.
  if (IsConsoleOpen()) return -1;
  if (FreshPress(kReturn)) return Take(kReturn, 0);
  if (FreshPress(kNumpadEnter)) return Take(kNumpadEnter, 0);
  if (FreshPress(kBackspace)) return Take(kBackspace, 1);
  if (FreshPress(kEscape)) return Take(kEscape, 1);
  return -1;
}

bool KeyPressTaken(uint8_t code) { return Ui().keysTaken[code]; }
