// A player's hand on the program's own input path: the pointer, the mouse
// buttons and typed characters go in as the window's messages
// (platform::InputMessageSink, which the input device takes), keys through
// the device's headless source; a step is one interface frame of the caller's
// (it polls the device and hands the frame's input to the panels, as the
// game's interface task does). Nothing is sent to a widget directly.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "engine/input/input_device.h"
#include "platform/input.h"

class InputHand {
 public:
  // How long a click's button is down, counted in interface frames.
  enum class Click {
    kSameFrame,  // pressed and released between two polls (a tap, a slow frame)
    kNextFrame,  // pressed before one poll, released before the next
    kHeld,       // down for several frames
  };
  static constexpr Click kClicks[] = {Click::kSameFrame, Click::kNextFrame, Click::kHeld};
  static const char* Name(Click c) {
    return c == Click::kSameFrame ? "same frame" : c == Click::kNextFrame ? "next frame" : "held";
  }

  // `step` runs one interface frame.
  explicit InputHand(std::function<void()> step) : step_(std::move(step)) {}

  static platform::InputMessageSink* Sink() { return platform::GetInputMessageSink(); }
  void MoveTo(float x, float y) {
    Sink()->OnPointerMoved(int32_t(x), int32_t(y));
    step_();
  }
  // A click at a point, the pointer moved there first.
  void ClickAt(float x, float y, Click timing = Click::kNextFrame) {
    MoveTo(x, y);
    Sink()->OnMouseButtons(platform::kMouseLeft);
    if (timing == Click::kSameFrame) {
      Sink()->OnMouseButtons(0);
      step_();
      step_();
      return;
    }
    step_();
    if (timing == Click::kHeld)
      for (int32_t frame = 0; frame < 3; ++frame) step_();
    Sink()->OnMouseButtons(0);
    step_();
  }
  // A frame with the hand still (a question takes no key in its first).
  void Still() { step_(); }
  // Characters typed, one frame for all of them ('\r' is Return).
  void Type(std::string_view text) {
    for (char c : text) Sink()->OnChar(uint8_t(c));
    step_();
  }
  // A key pressed and let go `presses` times between two frames (quick
  // presses, or a slow frame), then a frame more.
  void Presses(uint8_t code, int32_t presses) {
    platform::HeadlessInputSource* keys = Keys();
    if (keys == nullptr) return;
    for (int32_t press = 0; press < presses; ++press) {
      keys->PressKey(code);
      keys->ReleaseKey(code);
    }
    step_();
    step_();
  }
  // Keys pressed and let go one after another between two frames, in the
  // order given (quick fingers, or a slow frame), then a frame more.
  void PressesInOneFrame(std::initializer_list<uint8_t> codes) {
    platform::HeadlessInputSource* keys = Keys();
    if (keys == nullptr) return;
    for (uint8_t code : codes) {
      keys->PressKey(code);
      keys->ReleaseKey(code);
    }
    step_();
    step_();
  }
  // A key pressed in one frame and let go in the next.
  void Key(uint8_t code) {
    platform::HeadlessInputSource* keys = Keys();
    if (keys == nullptr) return;
    keys->PressKey(code);
    step_();
    keys->ReleaseKey(code);
    step_();
  }

 private:
  static platform::HeadlessInputSource* Keys() {
    CInputDevice* device = TheInputDevice();
    return device ? dynamic_cast<platform::HeadlessInputSource*>(device->Source()) : nullptr;
  }
  std::function<void()> step_;
};
