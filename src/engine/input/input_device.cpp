/*
 * Turns platform keyboard and mouse readings and window messages into the shared g_InputState, and
 * records and replays that input. CreateInputDevice builds the object in memory-manager memory and
 * makes it current. Create opens the platform source, InitDevice opens each device, and Poll
 * copies the current state to the previous one before reading anew. While recording, changed mouse
 * states, each keyboard poll's key events and pointer placements are appended to rec_.events,
 * tagged with pollCounter. Playback feeds them back when the counter matches. cursor_ serves both
 * writing and reading, so every start or load resets it.
 */
#include "engine/input/input_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/error.h"
#include "engine/core/memory.h"

InputState g_InputState;

namespace {

// Cleared by the destructor only when it still points at the object being destroyed.
CInputDevice* g_CurrentInputDevice = nullptr;

// Any value other than kInputMouse maps to Keyboard, so callers check ValidDevice first.
platform::InputDeviceKind KindOf(int32_t device) {
  return device == kInputMouse ? platform::InputDeviceKind::Mouse
                               : platform::InputDeviceKind::Keyboard;
}

bool ValidDevice(int32_t device) { return device == kInputMouse || device == kInputKeyboard; }

}  // namespace

void InputErrorHook(int32_t) {}

// A zero frame pixel size marks the pointer as placed in whole layout units, with no window pixel
// behind it.
void PlaceUiPointer(int32_t x, int32_t y) {
  g_InputState.uiCursorX = x;
  g_InputState.uiCursorY = y;
  g_InputState.uiFramePixelX = g_InputState.uiFramePixelY = 0.0f;
}

CInputDevice::CInputDevice() = default;

// Returns true even when no source could be made; every later call checks source_ and sends
// failures to InputErrorHook instead.
bool CInputDevice::Create(void* instance) {
  instance_ = instance;
  source_ = platform::CreateInputSource();
  if (!source_) InputErrorHook(-1);
  g_InputState.screenCursorX = 0;
  g_InputState.screenCursorY = 0;
  return true;
}

// Both devices are released while source_ still exists, since releasing goes through it.
CInputDevice::~CInputDevice() {
  if (source_) {
    ReleaseDevice(kInputMouse);
    ReleaseDevice(kInputKeyboard);
    source_.reset();
  }
  if (g_CurrentInputDevice == this) g_CurrentInputDevice = nullptr;
}

// Returns true on every path; problems are only reported. The buffered flag is stored even if the
// source is missing.
bool CInputDevice::InitDevice(void*, int32_t device, bool buffered) {
  if (!ValidDevice(device)) {
    ReportError(1, 0, "Trying to initialise an unsupported device");
    return true;
  }
  buffered_[device] = buffered;
  // A second initialisation is reported but still goes on: the device is closed and reopened with
  // the new buffered flag.
  if (deviceOpen_[device])
    ReportError(1, 0,
                device == kInputMouse ? "Trying to initialise mouse when it is already initialised"
                                      : "Trying to initialise keyboard when it is already initialised");
  if (!source_) {
    InputErrorHook(-1);
    return true;
  }
  if (deviceOpen_[device]) source_->CloseDevice(KindOf(device));
  deviceOpen_[device] = source_->OpenDevice(KindOf(device), buffered);
  if (!deviceOpen_[device]) InputErrorHook(-1);
  Acquire(device);
  return true;
}

// Returns false when there is nothing open to release.
bool CInputDevice::ReleaseDevice(int32_t device) {
  if (!source_ || !ValidDevice(device) || !deviceOpen_[device]) return false;
  source_->Unacquire(KindOf(device));
  source_->CloseDevice(KindOf(device));
  deviceOpen_[device] = false;
  return true;
}

bool CInputDevice::Acquire(int32_t device) {
  if (source_ && ValidDevice(device) && deviceOpen_[device] && !source_->Acquire(KindOf(device)))
    InputErrorHook(-1);
  return true;
}

bool CInputDevice::Unacquire(int32_t device) {
  if (source_ && ValidDevice(device) && deviceOpen_[device]) source_->Unacquire(KindOf(device));
  return true;
}

bool CInputDevice::Poll(int32_t device) {
  if (device == kInputMouse) {
    PollMouse();
  } else if (device == kInputKeyboard) {
    PollKeyboard();
  } else {
    return false;
  }
  return true;
}

// A click that comes and goes between polls shows as pressed for exactly one poll.
// SetMouseButtons(left) then SetMouseButtons(0) leaves pressedSincePoll_ holding left. Poll N
// shows left down, clears the latch and sets lastPollSawPress_. Poll N+1 shows it up.
void CInputDevice::PollMouse() {
  InputState& g = g_InputState;
  g.previousMouse = g.mouse;
  // A click that came and went before the last poll has been seen down by
  // it: its release shows from this poll on.
  if (lastPollSawPress_) {
    lastPollSawPress_ = false;
    ShowMouseButtons();
  }
  if (pressedSincePoll_) {
    ShowMouseButtons();
    pressedSincePoll_ = 0;
    lastPollSawPress_ = true;
  }
  // g.mouse keeps whatever ReplayPoll last copied in.
  if (playingBack_) return;  // the recording supplies the mouse
  platform::MouseReading m;
  if (!source_ || !source_->ReadMouse(m)) {
    // Motion is relative: a failed read must not repeat the last movement.
    InputErrorHook(-1);
    g.mouse.x = g.mouse.y = g.mouse.wheel = 0;
    return;
  }
  g.mouse.x = m.x;
  g.mouse.y = m.y;
  g.mouse.wheel = m.wheel;
  // Bytes 0 and 1 come from the message-fed buttons, not from the device reading.
  g.mouse.buttons[0] = g.leftButton;
  g.mouse.buttons[1] = g.rightButton;
  g.mouse.buttons[2] = m.buttons[2];
  g.mouse.buttons[3] = m.buttons[3];
  // An unchanged state is not recorded: replay leaves g.mouse as it was, which reproduces the same
  // state, motion included.
  if (recording_ && std::memcmp(&g.mouse, &g.previousMouse, sizeof g.mouse) != 0)
    Record(EventKind::Mouse, &g.mouse, sizeof g.mouse);
}

void CInputDevice::PollKeyboard() {
  InputState& g = g_InputState;
  std::memcpy(g.previousKeys, g.keys, sizeof g.keys);
  // Press counts and order describe this poll only; eventCount_ restarts so replayed events fill
  // from index 0.
  std::memset(g.keyPresses, 0, sizeof g.keyPresses);
  g.pressOrderCount = 0;
  eventCount_ = 0;
  if (!buffered_[kInputKeyboard]) {
    if (!source_ || !source_->ReadKeyTable(std::span<uint8_t, 256>(g.keys))) InputErrorHook(-1);
  } else {
    if (playingBack_) {
      ReplayPoll();
    } else if (source_) {
      int n = source_->ReadKeyEvents(eventData_);
      if (n < 0) InputErrorHook(-1);
      eventCount_ = std::max(n, 0);
    }
    ApplyKeyEvents();
  }
  // The payload is a 4-byte little-endian count followed by a key byte and a data byte per event,
  // the layout ReplayPoll decodes.
  if (recording_ && eventCount_ > 0) {
    uint8_t data[4 + 2 * platform::kKeyEventsPerPoll];
    StoreLeI32(data, eventCount_);
    for (int32_t i = 0; i < eventCount_; ++i) {
      data[4 + 2 * i] = static_cast<uint8_t>(eventData_[i].key);
      data[5 + 2 * i] = static_cast<uint8_t>(eventData_[i].data);
    }
    Record(EventKind::Keys, data, 4 + 2 * static_cast<size_t>(eventCount_));
  }
  // Incremented after recording, so this poll's events carry the counter value ReplayPoll compares
  // against on the same poll of playback.
  ++g.pollCounter;
  ++keyboardPolls_;
}

// A key tapped within one poll (down then up) counts one press and stays 0x80 for this poll. Its
// release is deferred to the start of the next poll through releaseAtNextPoll_. An up event for a
// key not pressed in this poll clears it at once.
void CInputDevice::ApplyKeyEvents() {
  InputState& g = g_InputState;
  for (size_t code = 0; code < releaseAtNextPoll_.size(); ++code)
    if (releaseAtNextPoll_[code]) g.keys[code] = 0;
  releaseAtNextPoll_.fill(0);
  std::array<bool, 256> pressedNow{};
  std::array<bool, 256> held{};  // as the hand left the key so far
  for (size_t code = 0; code < held.size(); ++code) held[code] = (g.keys[code] & 0x80) != 0;
  for (int32_t i = 0; i < eventCount_; ++i) {
    const size_t code = eventData_[i].key & 0xFF;
    const bool down = (eventData_[i].data & 0x80) != 0;
    if (down && !held[code]) {
      // Saturates at 255 rather than wrapping.
      if (g.keyPresses[code] < 0xFF) ++g.keyPresses[code];
      if (g.pressOrderCount < platform::kKeyEventsPerPoll) g.pressOrder[g.pressOrderCount++] = uint8_t(code);
    }
    held[code] = down;
    if (down) {
      g.keys[code] = 0x80;
      pressedNow[code] = true;
      releaseAtNextPoll_[code] = 0;
    } else if (pressedNow[code]) {
      releaseAtNextPoll_[code] = 1;
    } else {
      g.keys[code] = 0;
    }
  }
}

// Plays the events recorded at the current poll number.
void CInputDevice::ReplayPoll() {
  // Events are stored in poll order, so reading stops at the first one tagged with a later poll.
  // Key events are appended up to kKeyEventsPerPoll.
  InputState& g = g_InputState;
  while (replayed_ < rec_.recordCount) {
    EventView ev;
    if (!ReadEventAt(rec_.events, cursor_, ev)) {
      replayed_ = rec_.recordCount;  // cannot happen with a checked recording
      break;
    }
    if (ev.poll != g.pollCounter) break;
    const uint8_t* d = ev.data.data();
    switch (ev.kind) {
      case EventKind::Keys: {
        int32_t n = LoadLeI32(d);
        for (int32_t i = 0; i < n && eventCount_ < platform::kKeyEventsPerPoll; ++i) {
          eventData_[eventCount_] = platform::KeyEvent{d[4 + 2 * i], d[5 + 2 * i], 0,
                                                       static_cast<uint32_t>(eventCount_)};
          ++eventCount_;
        }
        break;
      }
      case EventKind::Pointer:
        // Forced, because playback ignores unforced pointer moves. PlaceUiPointer then overwrites
        // the layout position and zeroes the frame pixel size.
        SetCursorPosition(LoadLeI32(d), LoadLeI32(d + 4), true);
        PlaceUiPointer(LoadLeI32(d + 8), LoadLeI32(d + 12));
        break;
      case EventKind::Mouse: std::memcpy(&g.mouse, d, sizeof g.mouse); break;
    }
    cursor_ = ev.next;
    ++replayed_;
  }
  // Playback ends once the counter reaches the recorded length, even when some polls at the end
  // had no events.
  if (g.pollCounter >= rec_.pollCount) {
    playingBack_ = false;
    g.playbackEnded = 1;
  }
}

// Each event is a header holding the poll as a 4-byte little-endian value and the kind at byte 4,
// followed by the payload. Subtracting from the size, rather than adding to cursor_, keeps the
// check from overflowing. When full, recording stops and keeps what it has.
void CInputDevice::Record(EventKind kind, const void* data, size_t size) {
  const size_t total = kEventHeaderSize + size;
  if (kEventBufferSize - cursor_ < total) {
    StopRecording();
    ReportErrorF(1, "The input recording is full: recording stopped after %d polls.",
                 static_cast<int>(rec_.pollCount));
    return;
  }
  uint8_t* p = rec_.events + cursor_;
  StoreLeI32(p, g_InputState.pollCounter);
  p[4] = static_cast<uint8_t>(kind);
  std::memcpy(p + kEventHeaderSize, data, size);
  cursor_ += total;
  ++rec_.recordCount;
}

void CInputDevice::PushChar(uint8_t character) {
  if (recording_ && character == ' ') g_InputState.blankTyped = 1;
  // Only unrepeated characters restart the repeat delay; PushRepeatedChar restores this after
  // calling here.
  typedAtPoll_ = keyboardPolls_;
  // Once anything waits in overflow_, new characters queue there even if the ring has room. Room
  // only appears in PopChar, which moves the oldest waiting character in first, so order is kept.
  if (charCount_ >= kTypedCharCapacity || !overflow_.empty()) {
    // The ring is full: the character waits behind it, in order.
    if (overflow_.size() < size_t(kTypedCharOverflow)) overflow_.push_back(character);
    return;
  }
  chars_[writeIndex_] = character;
  writeIndex_ = static_cast<int8_t>((writeIndex_ + 1) % kTypedCharCapacity);
  ++charCount_;
  hasChars_ = true;
}

// For a character typed at keyboard poll 100, a repeat at poll 110 is dropped and one at 125 is
// taken. Then 126 is dropped and 127 is taken.
void CInputDevice::PushRepeatedChar(uint8_t character) {
  // The system's repeats come by its clock; a frame that was slow hands a
  // whole burst over at once, which would type the letter many times.
  if (keyboardPolls_ - typedAtPoll_ < kKeyRepeatDelayPolls ||
      keyboardPolls_ - repeatedAtPoll_ < kKeyRepeatIntervalPolls)
    return;
  const int32_t typedAt = typedAtPoll_;
  PushChar(character);
  typedAtPoll_ = typedAt;  // a repeat does not restart the key's delay
  repeatedAtPoll_ = keyboardPolls_;
}

bool CInputDevice::HasChars() { return hasChars_; }

// Returns 0 when empty. Each pop frees one ring slot, which is refilled at once from overflow_.
uint8_t CInputDevice::PopChar() {
  if (charCount_ <= 0) {
    hasChars_ = false;
    return 0;
  }
  uint8_t c = chars_[readIndex_];
  readIndex_ = static_cast<int8_t>((readIndex_ + 1) % kTypedCharCapacity);
  --charCount_;
  if (!overflow_.empty()) {
    chars_[writeIndex_] = overflow_.front();
    overflow_.pop_front();
    writeIndex_ = static_cast<int8_t>((writeIndex_ + 1) % kTypedCharCapacity);
    ++charCount_;
  }
  hasChars_ = charCount_ > 0;
  return c;
}

void CInputDevice::ClearChars() {
  writeIndex_ = readIndex_ = charCount_ = 0;
  overflow_.clear();
  hasChars_ = false;
}

// For x=100 with scale1X_=0.5 and scale2X_=2, this gives screenCursorX 200, uiCursorX 50, uiPointX
// 50.25 and uiFramePixelX 0.25. Truncation rounds negative products toward zero. The resulting
// positions are recorded even when the move was ignored.
void CInputDevice::SetCursorPosition(int32_t x, int32_t y, bool force) {
  InputState& g = g_InputState;
  if (!playingBack_ || force) {
    g.screenCursorX = static_cast<int32_t>(std::trunc(static_cast<float>(x) * scale2X_));
    g.screenCursorY = static_cast<int32_t>(std::trunc(static_cast<float>(y) * scale2Y_));
    g.uiCursorX = static_cast<int32_t>(std::trunc(static_cast<float>(x) * scale1X_));
    g.uiCursorY = static_cast<int32_t>(std::trunc(static_cast<float>(y) * scale1Y_));
    g.uiPointX = (static_cast<float>(x) + 0.5f) * scale1X_;
    g.uiPointY = (static_cast<float>(y) + 0.5f) * scale1Y_;
    // Layout units per window pixel over renderer pixels per window pixel.
    g.uiFramePixelX = scale2X_ > 0.0f ? scale1X_ / scale2X_ : 0.0f;
    g.uiFramePixelY = scale2Y_ > 0.0f ? scale1Y_ / scale2Y_ : 0.0f;
    g.uiPointMadeAtX = g.uiCursorX, g.uiPointMadeAtY = g.uiCursorY;
  }
  if (recording_) {
    int32_t data[4] = {g.screenCursorX, g.screenCursorY, g.uiCursorX, g.uiCursorY};
    Record(EventKind::Pointer, data, sizeof data);
  }
}

void CInputDevice::SetCursorScale1(float sx, float sy) {
  scale1X_ = sx;
  scale1Y_ = sy;
}

void CInputDevice::SetCursorScale2(float sx, float sy) {
  scale2X_ = sx;
  scale2Y_ = sy;
}

void CInputDevice::SetMouseButtons(uint32_t flags) {
  // A button pressed since the last poll stays down for the next one, as a
  // key does: after a slow frame a click's press and release come in one
  // batch, and the interface would otherwise never see the button down.
  const uint32_t buttons = platform::kMouseLeft | platform::kMouseRight;
  // Only buttons that were up and are now down latch, and only left and right are kept.
  pressedSincePoll_ |= flags & ~mouseButtons_ & buttons;
  mouseButtons_ = flags & buttons;
  ShowMouseButtons();
}

void CInputDevice::ShowMouseButtons() {
  const uint32_t seen = mouseButtons_ | pressedSincePoll_;
  g_InputState.leftButton = (seen & platform::kMouseLeft) ? 1 : 0;
  g_InputState.rightButton = (seen & platform::kMouseRight) ? 1 : 0;
}

// Snapshots the camera so playback starts from the same view, and restarts the poll counter the
// events are tagged with.
void CInputDevice::StartRecording() {
  playingBack_ = false;  // never both at once
  rec_.camera = g_CameraState;
  cursor_ = 0;
  rec_.recordCount = 0;
  g_InputState.pollCounter = 0;
  recording_ = true;
  g_InputState.startFlag = 0;
}

// Does nothing when not recording; otherwise fixes the recording's length in keyboard polls.
void CInputDevice::StopRecording() {
  if (!recording_) return;
  recording_ = false;
  rec_.pollCount = g_InputState.pollCounter;
}

// The flags are cleared even when there is nothing to play.
void CInputDevice::StartPlayback() {
  g_InputState.startFlag = 0;
  g_InputState.playbackEnded = 0;
  if (!HasRecording()) return;
  StopRecording();
  g_CameraState = rec_.camera;
  playingBack_ = true;
  g_InputState.pollCounter = 0;
  cursor_ = 0;
  replayed_ = 0;
}

// Stops any recording first so pollCount covers everything recorded.
bool CInputDevice::SaveRecording(const char* file) {
  if (playingBack_ || file == nullptr) return false;
  StopRecording();
  return WriteEventRecordFile(file, rec_);
}

// Reads into a separate object, so a failed load leaves the current recording intact. A file that
// cannot be opened fails silently.
bool CInputDevice::LoadRecording(const char* file) {
  StopRecording();
  if (file == nullptr) return false;
  auto loaded = std::make_unique<EventRecording>();
  std::string why;
  if (!ReadEventRecordFile(file, *loaded, why)) {
    if (why != "cannot be opened") ReportErrorF(1, "Input recording %s not loaded: %s", file, why.c_str());
    return false;
  }
  playingBack_ = false;  // the old recording's place in the buffer means nothing now
  rec_ = *loaded;
  cursor_ = 0;
  replayed_ = 0;
  return true;
}

// Only recorded events count; a recording of polls with no events is treated as none.
bool CInputDevice::HasRecording() { return rec_.recordCount != 0; }

// The object lives in MEM_ALLOC memory, so it must be ended with DestroyInputDevice (explicit
// destructor, then MEM_FREE), not delete.
CInputDevice* CreateInputDevice() {
  void* memory = MEM_ALLOC(sizeof(CInputDevice));
  if (memory == nullptr) return nullptr;
  auto* device = new (memory) CInputDevice;
  g_CurrentInputDevice = device;
  return device;
}

void DestroyInputDevice(CInputDevice* device) {
  if (device == nullptr) return;
  device->~CInputDevice();
  MEM_FREE(device);
}

CInputDevice* TheInputDevice() { return g_CurrentInputDevice; }
// Replaces the current device without destroying the previous one.
void SetTheInputDevice(CInputDevice* device) { g_CurrentInputDevice = device; }

// Each message goes straight to the device; device_ must outlive this sink.
void CInputDeviceMessages::OnChar(uint8_t character) { device_->PushChar(character); }
void CInputDeviceMessages::OnRepeatedChar(uint8_t character) { device_->PushRepeatedChar(character); }
void CInputDeviceMessages::OnPointerMoved(int32_t x, int32_t y) {
  device_->SetCursorPosition(x, y, false);
}
void CInputDeviceMessages::OnMouseButtons(uint32_t flags) { device_->SetMouseButtons(flags); }
