/*
 * Draws the game's 16-bit frames into an SDL window through an SDL renderer. The installed factory
 * makes a HeadlessPresenter when there is no native window; otherwise it makes an SdlPresenter,
 * whose Open must succeed before Present is used. Present stretches each frame to the renderer's
 * output size into a 32-bit buffer, streams that buffer into a texture and presents it.
 */
#include "platform/sdl/sdl_present.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/surface.h"

namespace platform {
namespace {

class SdlPresenter : public FramePresenter {
 public:
  explicit SdlPresenter(SDL_Window* window) : window_(window) {}
  ~SdlPresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
  }

  // Uses the renderer the window already has, if any, and never destroys that one; otherwise it
  // creates its own, trying an accelerated renderer before a software one.
  bool Open() {
    renderer_ = SDL_GetRenderer(window_);
    ownsRenderer_ = renderer_ == nullptr;
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::fprintf(stderr, "Unable to draw into the window: %s\n", SDL_GetError());
      return false;
    }
    // A null renderer_ marks a borrowed renderer: the destructor skips it, and Present fetches it
    // from the window on every call.
    if (!ownsRenderer_) renderer_ = nullptr;  // not ours to destroy
    return true;
  }

  // The frame is stretched to the window here (StretchFrame) and drawn
  // pixel for pixel, so the window shows what the stretch makes of it.
  bool Present(const Surface16& frame) override {
    SDL_Renderer* renderer = renderer_ ? renderer_ : SDL_GetRenderer(window_);
    if (!renderer) return false;
    int width = 0, height = 0;
    // If the output size can't be read or is zero, the frame's own size is used, so the stretch
    // becomes a one-to-one copy.
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
      width = frame.Width(), height = frame.Height();
    // The texture is remade only when the output size changes. width * 4 below is the byte pitch
    // of the ARGB8888 buffer.
    if (!texture_ || width != width_ || height != height_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (!texture_) return false;
      width_ = width;
      height_ = height;
    }
    StretchFrame(frame, width, height, stretched_);
    SDL_UpdateTexture(texture_, nullptr, stretched_.data(), width * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return true;
  }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  bool ownsRenderer_ = true;
  SDL_Texture* texture_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> stretched_;
};

}  // namespace

void InstallSdlPresenter() {
  SetPresenterFactory([](void* nativeWindow) -> std::unique_ptr<FramePresenter> {
    if (!nativeWindow) return std::make_unique<HeadlessPresenter>();
    auto presenter = std::make_unique<SdlPresenter>(static_cast<SDL_Window*>(nativeWindow));
    if (!presenter->Open()) return nullptr;
    return presenter;
  });
}

}  // namespace platform
