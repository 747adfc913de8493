// Colour conversion to the 16-bit target and the tinted sprite blits.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/raster.h"

uint16_t ToPixel16(uint32_t colour) {
  if (PixelIs565)
    return uint16_t(((colour >> 8) & 0xF800) + ((colour >> 5) & 0x07E0) + ((colour >> 3) & 0x001F));
  return uint16_t(((colour >> 9) & 0x7C00) + ((colour >> 6) & 0x03E0) + ((colour >> 3) & 0x001F));
}

namespace {

struct TintFormat {
  uint16_t key;
  uint32_t redMask, greenMask;  // of the texel
};
constexpr TintFormat kTint565 = {0x0020, 0xF800, 0x07E0};
constexpr TintFormat kTint555 = {0x8000, 0x7C00, 0x03E0};

inline uint16_t Tint(const TintFormat& f, uint16_t t, uint32_t r, uint32_t g, uint32_t b) {
  return ScaleTexel16(t, f.redMask, f.greenMask, r, g, b);
}

void BlitSpriteTinted(const TintFormat& f, int32_t x, int32_t y, int32_t width, int32_t height,
                      const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                      uint32_t tint, const SpriteSourceRect& source) {
  if (width <= 0 || height <= 0 || !texels || textureWidth <= 0 || textureHeight <= 0) return;
  int64_t left = std::max<int64_t>(x, ClipRect.ClipLeft);
  int64_t right = std::min<int64_t>(int64_t(x) + width, ClipRect.ClipRight) - 1;
  int64_t top = std::max<int64_t>(y, ClipRect.ClipTop);
  int64_t bottom = std::min<int64_t>(int64_t(y) + height, ClipRect.ClipBottom) - 1;
  if (left > right || top > bottom) return;
  int64_t sw = RasterRound(float(textureWidth) * (source.URight - source.ULeft));
  int64_t sh = RasterRound(float(textureHeight) * (source.VBottom - source.VTop));
  int64_t su = RasterRound(float(textureWidth) * source.ULeft);
  int64_t sv = RasterRound(float(textureHeight) * source.VTop);
  uint32_t r = (tint >> 16) & 0xFF, g = (tint >> 8) & 0xFF, b = tint & 0xFF;
  // The mapping comes from the unclipped rectangle, so a clipped sprite shows
  // the part of the image that lies on screen.
  for (int64_t row = bottom; row >= top; --row) {
    int64_t sourceRow = sv + (row - y) * sh / height;
    if (sourceRow < 0 || sourceRow >= textureHeight) continue;
    const uint16_t* sourceTexels = texels + sourceRow * textureWidth;
    uint16_t* pixels = ColourRows[row];
    for (int64_t col = right; col >= left; --col) {
      int64_t sourceCol = su + (col - x) * sw / width;
      if (sourceCol < 0 || sourceCol >= textureWidth) continue;
      uint16_t t = sourceTexels[sourceCol];
      if (!f.key || (t & f.key)) pixels[col] = Tint(f, t, r, g, b);
    }
  }
}

// 8-bit channels of a texel or pixel of the current format (a keyed 5-6-5
// texel's key bit reads as green's lowest bit).
struct Rgb {
  uint32_t r, g, b;
};

// Each channel widened by repeating its top bits, so that full is 255.
Rgb FromPixel16(uint16_t p) {
  auto five = [](uint32_t c) { return c << 3 | c >> 2; };
  if (PixelIs565) return {five(p >> 11 & 31u), (p >> 5 & 63u) << 2 | (p >> 9 & 3u), five(p & 31u)};
  return {five(p >> 10 & 31u), five(p >> 5 & 31u), five(p & 31u)};
}

// The texels [first, end) whose middles lie in the source units [from, to)
// one pixel covers along one side, cut to the texture; a pixel covering no
// middle (a share under a texel, at the rectangle's edge) takes the texel
// under its share's middle.
struct Span {
  int32_t first, end;
};

Span MiddlesIn(float from, float to, int32_t limit) {
  Span s{int32_t(std::ceil(from - 0.5f)), int32_t(std::ceil(to - 0.5f))};
  if (s.end <= s.first) s.first = int32_t(std::floor((from + to) / 2)), s.end = s.first + 1;
  s.first = std::max(0, s.first), s.end = std::min(limit, s.end);
  return s;
}

// The pixels whose centres [p - 0.5, p + 0.5) meet [from, to), cut to
// [low, high).
void PixelRange(float from, float to, int32_t low, int32_t high, int32_t& first, int32_t& end) {
  first = std::max(low, int32_t(std::floor(from + 0.5f)));
  end = std::min(high, int32_t(std::ceil(to + 0.5f)));
}

// Whether a keyed pixel taking at most two texels a side is drawn. Drawing
// it for any drawn texel filled a letter's one-texel counter and the gap
// between two letters wherever a pixel took the counter with the stroke
// beside it (a heading a sixth narrower than the font drawn it); drawing it
// for none would lose a one-texel stroke the same way. So a drawn texel
// counts unless the pixel takes it with a clear texel beside it (or above
// or below it) and the texel's neighbour beyond the pixel on that line is
// drawn too and taken alone by its own pixel: that pixel shows the stroke,
// and this one is left to the opening.
struct PixelTexels {
  Span cols, rows;
  bool leftAlone, rightAlone, upAlone, downAlone;  // the neighbour pixels take one texel
};

bool KeyedPixelDrawn(const uint16_t* texels, int32_t textureSize, const PixelTexels& p, uint16_t key) {
  auto drawn = [&](int32_t u, int32_t v) {
    return u >= 0 && v >= 0 && u < textureSize && v < textureSize && (texels[v * textureSize + u] & key);
  };
  const bool pairCols = p.cols.end - p.cols.first == 2, pairRows = p.rows.end - p.rows.first == 2;
  for (int32_t v = p.rows.first; v < p.rows.end; ++v)
    for (int32_t u = p.cols.first; u < p.cols.end; ++u) {
      if (!drawn(u, v)) continue;
      const bool first = u == p.cols.first, top = v == p.rows.first;
      // The texel shares the pixel with an opening beside it (above it),
      // and the stroke goes on into the next pixel, which takes that one
      // texel alone and so shows it.
      const int32_t inU = first ? u + 1 : u - 1, outU = first ? u - 1 : u + 1;
      const int32_t inV = top ? v + 1 : v - 1, outV = top ? v - 1 : v + 1;
      const bool shownBeside =
          pairCols && !pairRows && !drawn(inU, v) && (first ? p.leftAlone : p.rightAlone) && drawn(outU, v);
      const bool shownAbove =
          pairRows && !pairCols && !drawn(u, inV) && (top ? p.upAlone : p.downAlone) && drawn(u, outV);
      if (!shownBeside && !shownAbove) return true;
    }
  return false;
}

}  // namespace

void BlitSpriteShrunkKey(const SpriteScreenRect& to, const uint16_t* texels, int32_t textureSize,
                         const SpriteSourceRect& source, uint16_t key, uint32_t tint) {
  const float width = to.x1 - to.x0, height = to.y1 - to.y0;
  if (!texels || textureSize <= 0 || !(width > 0) || !(height > 0)) return;
  const float size = float(textureSize);
  const float u0 = source.ULeft * size, v0 = source.VTop * size;
  const float perPixelU = (source.URight - source.ULeft) * size / width;
  const float perPixelV = (source.VBottom - source.VTop) * size / height;
  if (!(perPixelU > 0) || !(perPixelV > 0)) return;
  int32_t left, right, top, bottom;
  PixelRange(to.x0, to.x1, ClipRect.ClipLeft, ClipRect.ClipRight, left, right);
  PixelRange(to.y0, to.y1, ClipRect.ClipTop, ClipRect.ClipBottom, top, bottom);
  // The part of the rectangle a pixel's side [p - 0.5, p + 0.5) covers, in
  // source units.
  auto spanOf = [size = textureSize](float p, float low, float high, float start, float perPixel) {
    const float a = std::max(p - 0.5f, low), b = std::min(p + 0.5f, high);
    return MiddlesIn(start + (a - low) * perPixel, start + (b - low) * perPixel, size);
  };
  // A neighbour pixel off the rectangle takes none of its texels.
  int32_t firstCol, endCol, firstRow, endRow;
  PixelRange(to.x0, to.x1, INT32_MIN / 2, INT32_MAX / 2, firstCol, endCol);
  PixelRange(to.y0, to.y1, INT32_MIN / 2, INT32_MAX / 2, firstRow, endRow);
  auto aloneAt = [&](int32_t p, int32_t first, int32_t end, float low, float high, float start, float perPixel) {
    if (p < first || p >= end) return false;
    const Span s = spanOf(float(p), low, high, start, perPixel);
    return s.end - s.first == 1;
  };
  auto tinted = [tint](uint32_t c, int shift) { return float(c) * float((tint >> shift) & 0xFFu) / 255.0f; };
  for (int32_t row = top; row < bottom; ++row) {
    const Span rows = spanOf(float(row), to.y0, to.y1, v0, perPixelV);
    for (int32_t col = left; col < right; ++col) {
      const Span cols = spanOf(float(col), to.x0, to.x1, u0, perPixelU);
      const bool few = rows.end - rows.first <= 2 && cols.end - cols.first <= 2;
      uint16_t& pixel = ColourRows[row][col];
      const Rgb under = FromPixel16(pixel);
      int32_t drawn = 0;
      uint32_t r = 0, g = 0, b = 0;
      for (int32_t v = rows.first; v < rows.end; ++v)
        for (int32_t u = cols.first; u < cols.end; ++u) {
          const uint16_t t = texels[v * textureSize + u];
          if (key && !(t & key)) continue;
          const Rgb c = FromPixel16(t);
          ++drawn;
          r += c.r, g += c.g, b += c.b;
        }
      if (drawn == 0) continue;
      if (key && few && drawn < (rows.end - rows.first) * (cols.end - cols.first) &&
          !KeyedPixelDrawn(texels, textureSize,
                           {cols, rows, aloneAt(col - 1, firstCol, endCol, to.x0, to.x1, u0, perPixelU),
                            aloneAt(col + 1, firstCol, endCol, to.x0, to.x1, u0, perPixelU),
                            aloneAt(row - 1, firstRow, endRow, to.y0, to.y1, v0, perPixelV),
                            aloneAt(row + 1, firstRow, endRow, to.y0, to.y1, v0, perPixelV)},
                           key))
        continue;
      // A keyed pixel taking more than two texels a side (a font baked for a
      // larger screen, shrunk further) is drawn whole where its texels are
      // at least half drawn, half over what lies under it where a third are
      // (an accent, a thin tip), and not at all below that: a letter's
      // counter and the gap between two letters stay open.
      const int32_t shared = (rows.end - rows.first) * (cols.end - cols.first);
      const bool whole = !key || few || 2 * drawn >= shared;
      if (!whole && 3 * drawn < shared) continue;
      auto mean = [&](uint32_t sum, int shift, uint32_t below) {
        const uint32_t c = uint32_t(tinted(sum, shift) / float(drawn) + 0.5f);
        return whole ? c : (c + below) / 2;
      };
      pixel = ToPixel16(mean(r, 16, under.r) << 16 | mean(g, 8, under.g) << 8 | mean(b, 0, under.b));
    }
  }
}

void BlendShadedRect(const SpriteScreenRect& to, const uint32_t corners[4]) {
  const float width = to.x1 - to.x0, height = to.y1 - to.y0;
  if (!(width > 0) || !(height > 0)) return;
  // The pixels the flat fillers give the same rectangle.
  const int32_t left = std::max(ClipRect.ClipLeft, int32_t(std::ceil(to.x0)));
  const int32_t right = std::min(ClipRect.ClipRight, int32_t(std::ceil(to.x1)));
  const int32_t top = std::max(ClipRect.ClipTop, int32_t(std::ceil(to.y0)));
  const int32_t bottom = std::min(ClipRect.ClipBottom, int32_t(std::ceil(to.y1)));
  auto channel = [&](int shift, float fx, float fy) {
    auto c = [&](int k) { return float((corners[k] >> shift) & 0xFFu); };
    return (c(0) * (1 - fx) + c(1) * fx) * (1 - fy) + (c(3) * (1 - fx) + c(2) * fx) * fy;
  };
  for (int32_t row = top; row < bottom; ++row) {
    const float fy = std::clamp((float(row) - to.y0) / height, 0.0f, 1.0f);
    for (int32_t col = left; col < right; ++col) {
      const float fx = std::clamp((float(col) - to.x0) / width, 0.0f, 1.0f);
      const float alpha = channel(24, fx, fy) / 255.0f;
      if (!(alpha > 0)) continue;
      uint16_t& pixel = ColourRows[row][col];
      const Rgb under = FromPixel16(pixel);
      auto mix = [&](int shift, uint32_t was) {
        return uint32_t(float(was) + (channel(shift, fx, fy) - float(was)) * alpha + 0.5f);
      };
      pixel = ToPixel16(mix(16, under.r) << 16 | mix(8, under.g) << 8 | mix(0, under.b));
    }
  }
}

void AddShadedTriangle(const float x[3], const float y[3], const uint32_t colours[3]) {
  const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  if (!(std::abs(area) > 0)) return;
  // The pixels the flat fillers give the same triangle: those whose corner
  // point lies inside.
  const int32_t left = std::max(ClipRect.ClipLeft, int32_t(std::ceil(std::min({x[0], x[1], x[2]}))));
  const int32_t right = std::min(ClipRect.ClipRight, int32_t(std::ceil(std::max({x[0], x[1], x[2]}))));
  const int32_t top = std::max(ClipRect.ClipTop, int32_t(std::ceil(std::min({y[0], y[1], y[2]}))));
  const int32_t bottom = std::min(ClipRect.ClipBottom, int32_t(std::ceil(std::max({y[0], y[1], y[2]}))));
  auto channel = [&](int shift, const float w[3]) {
    float sum = 0;
    for (int k = 0; k < 3; ++k) sum += float((colours[k] >> shift) & 0xFFu) * w[k];
    return sum;
  };
  for (int32_t row = top; row < bottom; ++row)
    for (int32_t col = left; col < right; ++col) {
      const float px = float(col), py = float(row);
      // Each corner's weight: the share of the triangle facing it.
      float w[3];
      for (int k = 0; k < 3; ++k) {
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        w[k] = ((x[b] - x[a]) * (py - y[a]) - (px - x[a]) * (y[b] - y[a])) / area;
      }
      if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
      const float alpha = channel(24, w) / 255.0f;
      if (!(alpha > 0)) continue;
      uint16_t& pixel = ColourRows[row][col];
      const Rgb under = FromPixel16(pixel);
      auto add = [&](int shift, uint32_t was) {
        return uint32_t(std::min(255.0f, float(was) + channel(shift, w) * alpha + 0.5f));
      };
      pixel = ToPixel16(add(16, under.r) << 16 | add(8, under.g) << 8 | add(0, under.b));
    }
}

void BlitSpriteTinted565(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                         uint32_t tint, const SpriteSourceRect& source) {
  BlitSpriteTinted(kTint565, x, y, width, height, texels, textureWidth, textureHeight, tint,
                   source);
}

void BlitSpriteTinted555(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                         uint32_t tint, const SpriteSourceRect& source) {
  BlitSpriteTinted(kTint555, x, y, width, height, texels, textureWidth, textureHeight, tint,
                   source);
}

void BlitSpriteTintedKey(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                         uint32_t tint, const SpriteSourceRect& source, uint16_t key) {
  TintFormat format = PixelIs565 ? kTint565 : kTint555;
  format.key = key;
  BlitSpriteTinted(format, x, y, width, height, texels, textureWidth, textureHeight, tint,
                   source);
}
