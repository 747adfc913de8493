#pragma once
// Ends a drawn frame as the game does (the overlay, then the present) and
// reads it back: 0x00BBGGRR rows, bottom row first; empty unless the frame
// is 640 x 480.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/renderer.h"

inline std::vector<uint32_t> PresentAndReadBack(CRenderer& r) {
  r.EndFrame();
  r.BeginOverlay();
  r.EndOverlay();
  r.Present();
  uint32_t* pixels = nullptr;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> out;
  if (r.ReadBackBuffer(&pixels, &w, &h) == 1 && w == 640 && h == 480)
    out.assign(pixels, pixels + size_t(w) * size_t(h));
  std::free(pixels);
  return out;
}
