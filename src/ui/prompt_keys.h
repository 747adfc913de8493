#pragma once
// The keys that answer a question or notice, whichever panel shows it: the
// HUD's prompt, the auction room's and the menus'.
#include <cstdint>

// The button the keys pressed this input step answer with: Return the
// first (0), Backspace the second (1); -1 when neither went down. Keys typed
// into the console are not answers.
int32_t PromptKeyAnswer();
