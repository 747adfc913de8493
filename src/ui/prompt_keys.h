#pragma once
// The keys that answer a question or notice, whichever panel shows it: the
// HUD's prompt, the auction room's, the chance card and the menus'. A box
// that answers a key takes that press (Ui().keysTaken): a box in front
// answers before one behind it, and the press does nothing more after.
#include <cstdint>

// The button the keys pressed this input step answer with: Return the
// first (0), Backspace or Escape the second (1); -1 when none of them went
// down or a box has already answered this press. The key answered with is
// taken. Keys typed into the console are not answers.
int32_t PromptKeyAnswer();

// A box has answered the key's press of this input step.
bool KeyPressTaken(uint8_t code);
