#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/choice_box.h"
#include "platform/dialog_window.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

// The height a dialog window needs for the text: its paragraphs wrap at
// about 56 characters a line.
int TextLines(std::string_view text) {
  int lines = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines += 1 + int(end - start) / 56;
    start = end + 1;
  }
  return lines;
}

// SDL's own box can fail (a bare X server, or no helper program for it):
// the question then shows in a dialog window of its own, a choice per line
// (the labels are long) and OK, as long as no game window holds the drawing
// context. Nothing when no dialog window can be shown.
std::optional<int> ShowChoiceInDialogWindow(const std::string& caption, const std::string& text,
                                            const std::vector<std::string>& labels, int defaultChoice) {
  if (SDL_GL_GetCurrentContext() != nullptr) return std::nullopt;
  int chosen = defaultChoice;
  bool answered = false;
  const int textHeight = 18 * TextLines(text);
  const DialogSpec box{caption, 460, 100 + textHeight + 26 * int(labels.size()), ""};
  const bool shown = RunDialogWindow(box, [&](DialogUi& ui) {
    ui.MoveTo(16, 16);
    ui.Label(text);
    for (size_t i = 0; i < labels.size(); ++i) {
      ui.MoveTo(16, 28 + textHeight + 26 * int(i));
      if (ui.Radio(labels[i], chosen == int(i))) chosen = int(i);
    }
    ui.MoveTo(16, box.height - 36);
    // Return takes the choice as OK does; Escape, like the close box,
    // answers the default.
    if (ui.DefaultButton("OK")) {
      answered = true;
      return false;
    }
    return !ui.CloseRequested();
  });
  if (!shown) return std::nullopt;
  return answered ? chosen : defaultChoice;
}

}  // namespace

// Installs SDL2's message box with custom buttons as the choice box.
void InstallSdlChoiceBoxes() {
  SetChoiceBoxBackend([](std::string_view caption, std::string_view text,
                         std::span<const std::string_view> labels, int defaultChoice) {
    std::string cap(caption), body(text);
    std::vector<std::string> names(labels.begin(), labels.end());
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < names.size(); ++i) {
      Uint32 flags = int(i) == defaultChoice ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                                   SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT
                                             : 0;
      buttons.push_back(SDL_MessageBoxButtonData{flags, int(i), names[i].c_str()});
    }
    SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, cap.c_str(), body.c_str(),
                           int(buttons.size()), buttons.data(), nullptr};
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) == 0) return hit < 0 ? defaultChoice : hit;
    if (std::optional<int> answer = ShowChoiceInDialogWindow(cap, body, names, defaultChoice)) return *answer;
    // Not even a dialog window: the question and the answer taken are
    // written where a player starting the game from a terminal sees them.
    std::fprintf(stderr, "[%s] %s\n", cap.c_str(), body.c_str());
    if (defaultChoice >= 0 && size_t(defaultChoice) < names.size())
      std::fprintf(stderr, "  -> %s\n", names[size_t(defaultChoice)].c_str());
    return defaultChoice;
  });
}

}  // namespace platform
