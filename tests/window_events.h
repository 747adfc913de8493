#pragma once
// Events for the window pump, queued by a test as a window system would
// deliver them (the headless window has no source of its own, so one a
// test installs stays the pump's).
#include <deque>

#include "platform/window.h"

class QueuedWindowEvents : public platform::EventSource {
 public:
  bool Poll(platform::WindowEvent& event) override {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
  }
  void Push(platform::WindowEventKind kind) {
    platform::WindowEvent e;
    e.kind = kind;
    events.push_back(e);
  }
  std::deque<platform::WindowEvent> events;
};
