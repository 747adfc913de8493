#pragma once
// Warnings raised while the game's window is up (a profile that could not be
// written, a save that would not open) shown in the game's own notice: the
// menus' prompt over the menus, the HUD's prompt over the city. A system box
// cannot always be shown over a window that holds the drawing.

// From now on level-1 warnings wait for a notice (set up with the window).
void ShowWarningsInGame();
// Back to the system's boxes; the waiting warnings are dropped (the record
// of the run has them).
void StopShowingWarningsInGame();
// Once a frame: the next waiting warning goes up when a notice can show it
// (the first screen is up and no other question or notice stands there: one
// raised under the level's box or a lesson's waits until it is answered).
// A text already up or waiting is not queued again, and only a few wait: a
// fault that repeats never stacks boxes. Answered, a text is shown again
// when it comes again.
void ShowWaitingWarning();
// A machine with no menus whose game another machine ended: the notices
// that say why go up over the city with no page behind them, and once the
// last is answered the program ends.
void EndOnceNoticesAreRead();
