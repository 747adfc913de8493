/*
 * Asks the user to pick one of several labelled choices through an installable backend. When the
 * run is headless or no backend is set, it prints the question on stderr and takes the default.
 */
#include "platform/choice_box.h"

#include <cstdio>

#include "platform/headless.h"
#include "platform/input.h"

namespace platform {
namespace {

ChoiceBoxBackend& Backend() {
  // Function-local static, empty until SetChoiceBoxBackend installs one.
  static ChoiceBoxBackend backend;
  return backend;
}

}  // namespace

int ShowChoiceBox(std::string_view caption, std::string_view text,
                  std::span<const std::string_view> labels, int defaultChoice) {
  if (Backend() && !IsHeadless()) {
    int choice = Backend()(caption, text, labels, defaultChoice);
    // A backend answer outside the labels' range falls back to defaultChoice.
    return choice >= 0 && size_t(choice) < labels.size() ? choice : defaultChoice;
  }
  std::fprintf(stderr, "[%s] %s\n", TerminalText(caption).c_str(), TerminalText(text).c_str());
  // The default's label is printed only for a valid index, yet defaultChoice is returned either
  // way.
  if (defaultChoice >= 0 && size_t(defaultChoice) < labels.size())
    std::fprintf(stderr, "  -> %s\n", TerminalText(labels[defaultChoice]).c_str());
  return defaultChoice;
}

ChoiceBoxBackend SetChoiceBoxBackend(ChoiceBoxBackend backend) {
  // Hands back the previous backend, which may be empty.
  ChoiceBoxBackend old = std::move(Backend());
  Backend() = std::move(backend);
  return old;
}

}  // namespace platform
