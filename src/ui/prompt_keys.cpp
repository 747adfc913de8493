#include "ui/prompt_keys.h"

#include "engine/core/console.h"
#include "engine/input/input_device.h"
#include "platform/input.h"

int32_t PromptKeyAnswer() {
  if (IsConsoleOpen()) return -1;
  if (KeyPressed(platform::key::kReturn)) return 0;
  if (KeyPressed(platform::key::kBackspace)) return 1;
  return -1;
}
