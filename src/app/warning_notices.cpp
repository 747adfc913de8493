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
#include "platform/paths.h"
#include "visuals/overlay/frame_draw.h"

namespace {

constexpr int32_t kWarningTitle = 1739;  // "Warning"
constexpr int32_t kWholeText = 1540;     // "%s"
constexpr int32_t kOkText = 1435;
constexpr size_t kMostWaiting = 4;
constexpr size_t kMostRemembered = 64;

struct WarningNotices {
  std::deque<std::string> waiting;
  std::deque<std::string> shown;
};

WarningNotices& Notices() {
  static WarningNotices notices;
  return notices;
}

bool Known(const std::deque<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A warning names the game's files by their game names, with backslashes,
// which the text layout shows as blanks (to it they mark line feeds): on
// screen a file is named as this system writes it.
bool TakeWarning(const char* text) {
  WarningNotices& n = Notices();
  const std::string warning = platform::WithSystemSeparators(text);
  if (!Known(n.shown, warning) && !Known(n.waiting, warning) && n.waiting.size() < kMostWaiting)
    n.waiting.push_back(warning);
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

void ShowWaitingWarning() {
  WarningNotices& n = Notices();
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
  n.shown.push_back(text);
  if (n.shown.size() > kMostRemembered) n.shown.pop_front();
  if (overMenus) menus.Ask(kWarningTitle, kWholeText, 1, nullptr, 0.0f, {text});
  else ShowOverTheCity(text);
}
