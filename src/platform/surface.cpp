/*
 * Keeps 16-bit frames in memory and hands them to a presenter. Surface16 guards its pixel vector
 * with lost and locked flags, so blits and flips refuse while either side is being drawn into or
 * is lost. DisplaySurfaces owns a primary and a back surface of one size and layout. Present moves
 * the back frame to the primary by copy (windowed) or by swap (full screen), then passes the
 * primary, or a gamma-mapped copy of it, to the presenter that the installed factory made.
 * StretchFrame turns a frame into 32-bit pixels for a window of another size.
 */
#include "platform/surface.h"

#include <algorithm>
#include <utility>

namespace platform {

// Negative sizes clamp to zero, which leaves an empty pixel vector and a pitch of 0. New pixels
// start at 0.
Surface16::Surface16(int32_t width, int32_t height, PixelLayout layout)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      layout_(layout),
      pixels_(size_t(width_) * size_t(height_), 0) {}

bool Surface16::Lock(uint16_t** pixels, int32_t* pitchBytes) {
  // Only one lock at a time. The returned pointer stays valid because BltFrom and FlipWith refuse
  // to reassign or swap a locked surface's vector.
  if (lost_ || locked_) return false;
  locked_ = true;
  *pixels = pixels_.data();
  *pitchBytes = PitchBytes();
  return true;
}

void Surface16::Unlock() { locked_ = false; }

void Surface16::Restore() {
  lost_ = false;
  std::fill(pixels_.begin(), pixels_.end(), uint16_t(0));
}

bool Surface16::BltFrom(const Surface16& source) {
  if (lost_ || locked_ || source.lost_ || source.locked_) return false;
  if (source.width_ != width_ || source.height_ != height_ || source.layout_ != layout_)
    return false;
  pixels_ = source.pixels_;
  return true;
}

bool Surface16::FlipWith(Surface16& other) {
  if (lost_ || locked_ || other.lost_ || other.locked_) return false;
  if (other.width_ != width_ || other.height_ != height_ || other.layout_ != layout_)
    return false;
  // Swapping the vectors exchanges the two buffers without copying.
  pixels_.swap(other.pixels_);
  return true;
}

namespace {

PresenterFactory& Factory() {
  static PresenterFactory factory;
  return factory;
}

}  // namespace

PresenterFactory SetPresenterFactory(PresenterFactory factory) {
  // The old factory goes back to the caller so that it can be put back later.
  PresenterFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}

std::unique_ptr<FramePresenter> CreateFramePresenter(void* nativeWindow) {
  // A factory that returns null is passed through, so Open fails instead of falling back to
  // headless.
  if (Factory()) return Factory()(nativeWindow);
  return std::make_unique<HeadlessPresenter>();
}

bool DisplaySurfaces::Open(void* nativeWindow, bool windowed, int32_t width, int32_t height,
                           PixelLayout layout) {
  // Closing first means a failed Open leaves nothing open, rather than the earlier surfaces.
  Close();
  auto presenter = CreateFramePresenter(nativeWindow);
  if (!presenter) return false;
  presenter_ = std::move(presenter);
  windowed_ = windowed;
  // Both surfaces share size and layout, which BltFrom and FlipWith require.
  primary_ = std::make_unique<Surface16>(width, height, layout);
  back_ = std::make_unique<Surface16>(width, height, layout);
  return true;
}

void DisplaySurfaces::Close() {
  back_.reset();
  primary_.reset();
  // The ramp and its pixel table are not reset, so a gamma ramp set before Open still applies.
  shown_.reset();
  presenter_.reset();
}

bool DisplaySurfaces::Present() {
  if (!primary_) return false;
  // If either surface is lost or locked, nothing moves and the presenter is not called.
  bool moved = windowed_ ? primary_->BltFrom(*back_) : primary_->FlipWith(*back_);
  if (!moved) return false;
  return presenter_->Present(ShownFrame());
}

void DisplaySurfaces::SetGammaRamp(const uint8_t* ramp) {
  rampOn_ = false;
  // An identity table (null, or ramp[i] == i for every i) leaves rampOn_ false, so ShownFrame
  // skips the copy.
  for (int32_t i = 0; i < 256; ++i) {
    ramp_[i] = ramp ? ramp[i] : uint8_t(i);
    rampOn_ = rampOn_ || ramp_[i] != i;
  }
  // Cleared so that ShownFrame rebuilds the per-pixel table from the new ramp.
  pixelRamp_.clear();
}

namespace {

// A channel of `bits` bits through an 8-bit ramp, back to `bits` bits.
uint32_t RampChannel(const uint8_t* ramp, uint32_t value, int32_t bits) {
  // Widens the channel to 0..255 with rounding, looks it up, then narrows with rounding. For 5
  // bits, value 16 gives (4080+15)/31 = 132; a ramp entry of 200 gives (6200+127)/255 = 24.
  const uint32_t top = (1u << bits) - 1;
  const uint32_t wide = (value * 255 + top / 2) / top;
  return (uint32_t(ramp[wide]) * top + 127) / 255;
}

}  // namespace

const Surface16& DisplaySurfaces::ShownFrame() {
  const Surface16& frame = *primary_;
  if (!rampOn_) return frame;
  const PixelLayout layout = frame.Layout();
  // Built once per ramp and layout: 65536 entries map any pixel with one lookup instead of three
  // ramp calls.
  if (pixelRamp_.empty() || pixelRampLayout_ != layout) {
    pixelRamp_.resize(65536);
    pixelRampLayout_ = layout;
    const bool is565 = layout == PixelLayout::Rgb565;
    const int32_t greenBits = is565 ? 6 : 5;
    for (uint32_t p = 0; p < 65536; ++p) {
      const uint32_t r = RampChannel(ramp_, is565 ? p >> 11 : (p >> 10) & 31, 5);
      const uint32_t g = RampChannel(ramp_, (p >> 5) & ((1u << greenBits) - 1), greenBits);
      const uint32_t b = RampChannel(ramp_, p & 31, 5);
      // In 555 layout the unused top bit passes through unchanged.
      pixelRamp_[p] = uint16_t(is565 ? (r << 11) | (g << 5) | b
                                     : (p & 0x8000) | (r << 10) | (g << 5) | b);
    }
  }
  // The copy surface is remade only when the frame's size or layout changes.
  if (!shown_ || shown_->Width() != frame.Width() || shown_->Height() != frame.Height() ||
      shown_->Layout() != layout)
    shown_ = std::make_unique<Surface16>(frame.Width(), frame.Height(), layout);
  uint16_t* to = nullptr;
  int32_t pitch = 0;
  // If the copy cannot be locked, the unmapped primary is shown instead.
  if (!shown_->Lock(&to, &pitch)) return frame;
  const uint16_t* from = frame.Pixels();
  const size_t count = size_t(frame.Width()) * size_t(frame.Height());
  for (size_t i = 0; i < count; ++i) to[i] = pixelRamp_[from[i]];
  shown_->Unlock();
  return *shown_;
}

bool DisplaySurfaces::AnyLost() const {
  // back_ exists whenever primary_ does, since Open and Close set and reset them together.
  return primary_ && (primary_->IsLost() || back_->IsLost());
}

void DisplaySurfaces::RestoreAll() {
  if (!primary_) return;
  primary_->Restore();
  back_->Restore();
}

void StretchFrame(const Surface16& frame, int32_t width, int32_t height, std::vector<uint32_t>& out) {
  // Opaque black fill, which is all that a zero-sized frame or window gets.
  out.assign(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0xFF000000u);
  if (width <= 0 || height <= 0 || frame.Width() <= 0 || frame.Height() <= 0) return;
  const bool is565 = frame.Layout() == PixelLayout::Rgb565;
  std::vector<int32_t> column(static_cast<size_t>(width));
  // Index of the frame column under each window pixel's centre. With frame 320 and window 640, x=1
  // gives 960/1280 = 0 and x=2 gives 1600/1280 = 1. The 64-bit product avoids overflow.
  for (int32_t x = 0; x < width; ++x)
    column[size_t(x)] = int32_t((int64_t(2 * x + 1) * frame.Width()) / (2 * int64_t(width)));
  const uint16_t* pixels = frame.Pixels();
  for (int32_t y = 0; y < height; ++y) {
    const int32_t row = int32_t((int64_t(2 * y + 1) * frame.Height()) / (2 * int64_t(height)));
    const uint16_t* from = pixels + size_t(row) * size_t(frame.Width());
    uint32_t* to = out.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      const Rgb8 c = WidenPixel16(from[column[size_t(x)]], is565);
      to[x] = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
    }
  }
}

}  // namespace platform
