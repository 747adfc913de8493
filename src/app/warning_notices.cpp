#include "app/warning_notices.h"

#include <algorithm>
#include <deque>
#include <string>

#include "engine/core/error.h"
#include "engine/core/run_state.h"
#include "frontend/front_end.h"
#include "panels/hud_panels.h"
#include "panels/player_tokens.h"
#include "panels/prompt_panel.h"
#include "visuals/overlay/frame_draw.h"

namespace {

constexpr int32_t kWarningTitle = 1739;  // "Warning"
constexpr int32_t kWholeText = 1540;     // "%s"
constexpr int32_t kOkText = 1435;
constexpr size_t kMostWaiting = 4;

struct WarningNotices {
  std::deque<std::string> waiting;
  std::string showing;  // the text of the notice put up last
  bool overMenus = false;
  bool endWhenRead = false;
};

WarningNotices& Notices() {
  static WarningNotices notices;
  return notices;
}

bool Known(const std::deque<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The notice put up last is still up: its box has not been answered.
bool StillShowing(const WarningNotices& n) {
  if (n.showing.empty()) return false;
  return n.overMenus ? FrontEndScreens().IsOpen(kPagePrompt) : CurrentPrompt().open;
}

// A warning already up or waiting is not queued again, so a fault that
// repeats never stacks boxes; once answered, the same warning is shown
// again when it comes again (the host leaving a second game).
bool TakeWarning(const char* text) {
  WarningNotices& n = Notices();
  const std::string warning = text;
  const bool up = StillShowing(n) && n.showing == warning;
  if (!up && !Known(n.waiting, warning) && n.waiting.size() < kMostWaiting) n.waiting.push_back(warning);
  return true;
}

void ShowOverTheCity(const std::string& text) {
  CPromptPanel& p = CurrentPrompt();
  p.Open();
  p.SetPortrait(kCityPortraitImage);
  p.SetLineText(0, kWarningTitle, "");
  p.SetLineString(1, text);
  p.SetButtonCount(1);
  p.SetButtonText(0, kOkText);
  p.SetButtonHighlight(0, true);
  p.SetTimeout(0);  // it waits for the player: the warning may be of lost work
}

}  // namespace

void ShowWarningsInGame() { SetWarningShower(TakeWarning); }

void StopShowingWarningsInGame() {
  SetWarningShower(nullptr);
  Notices() = WarningNotices{};
}

void EndOnceNoticesAreRead() {
  // The menus' prompt, with none of their pages: it shows with no game.
  FrontEndScreens().CreatePanels();
  SetScreenMode(kScreenMenu);
  Notices().endWhenRead = true;
}

void ShowWaitingWarning() {
  WarningNotices& n = Notices();
  if (n.endWhenRead && n.waiting.empty() && !StillShowing(n)) RunState().quit = true;
  if (n.waiting.empty() || !RunState().startupFinished) return;
  CFrontEndScreens& menus = FrontEndScreens();
  const bool overMenus = GetScreenMode() == kScreenMenu;
  if (overMenus) {
    if (!menus.created || menus.IsOpen(kPagePrompt)) return;
  } else if (!RunState().gameRunning || !CurrentPrompt().built || CurrentPrompt().open) {
    return;
  }
  const std::string text = n.waiting.front();
  n.waiting.pop_front();
  n.showing = text;
  n.overMenus = overMenus;
  if (overMenus) menus.Ask(kWarningTitle, kWholeText, 1, nullptr, 0.0f, {text});
  else ShowOverTheCity(text);
}
