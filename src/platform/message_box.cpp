/*
 * Shows a message box through the installed backend, or, with none installed, prints caption and
 * text to stderr as terminal text and answers as if nobody saw it.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <string>

#include "platform/input.h"

namespace platform {
namespace {

MessageBoxBackend& Backend() {
  static MessageBoxBackend backend;
  return backend;
}

BoxResult LogBox(std::string_view caption, std::string_view text, BoxIcon, BoxButtons buttons) {
  std::fprintf(stderr, "[%s] %s\n", TerminalText(caption).c_str(), TerminalText(text).c_str());
  return UnshownBoxAnswer(buttons);
}

}  // namespace

// The answer of a box nobody saw: Ok for Ok, No for YesNo, Cancel for YesNoCancel.
BoxResult UnshownBoxAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return BoxResult::Ok;
    case BoxButtons::YesNo: return BoxResult::No;
    case BoxButtons::YesNoCancel: return BoxResult::Cancel;
  }
  // Reached only by a value outside the enumerators.
  return BoxResult::Cancel;
}

BoxResult ShowMessageBox(std::string_view caption, std::string_view text, BoxIcon icon,
                         BoxButtons buttons) {
  if (Backend()) return Backend()(caption, text, icon, buttons);
  return LogBox(caption, text, icon, buttons);
}

// Returns the previous backend, so a caller can put it back.
MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend) {
  MessageBoxBackend old = std::move(Backend());
  Backend() = std::move(backend);
  return old;
}

}  // namespace platform
