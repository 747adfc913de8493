#pragma once
// The software rasteriser: triangle fillers that write straight into a 16-bit
// colour target (5-6-5 or 5-5-5) and, where asked, test and update a 16-bit
// depth buffer; the colour conversion of flat-coloured drawing; and the tinted
// sprite blits of screen-space textured rectangles.
//
// The renderer points the row tables at its buffers, sets the clip rectangle,
// writes the three vertices of one triangle into g_RasterVertices and calls
// one filler. A filler reorders the vertices and rescales u and v in place, so
// the block must be written anew before every call.
//
// Textures are square, power-of-two, mip-mapped and tile in both directions.
// Transparency is one key bit in the texels: green's lowest bit (0x20) in
// keyed 5-6-5 pages (transparent texels are 0; the bit is part of the colour
// and is drawn with it), bit 15 in 1-5-5-5 pages (not a colour bit: it is
// left out of what is drawn).
#include <cstdint>

inline constexpr int32_t kRasterMaxRows = 1024;
inline constexpr int32_t kSoftTextureLevels = 8;

// A depth key's scale into the depth buffer's 32 bits.
inline constexpr float kRasterDepthScale = 4294836224.0f;

// Pixel centres are at integer coordinates.
struct RasterVertex {
  float x, y;
  float z;     // depth key in [0, 0.5], larger = nearer
  float u, v;  // in units of the whole texture (1.0 = one repeat)
};

struct SoftTextureLevel {
  uint16_t* Texels;  // Size x Size, row after row
  int32_t Size;      // 2 .. 256
  uint32_t Mask;     // Size * Size - 1
  int32_t Shift;     // log2(Size)
};

struct SoftTexture {
  uint8_t HasTransparency;
  int32_t MaxLevel;  // index of the smallest level (2 x 2)
  SoftTextureLevel Levels[kSoftTextureLevels];
};

// Vertex of the ground filler.
struct FloorVertex {
  float x, y;      // screen pixels
  float z;         // view depth, positive
  float depthKey;  // not read
  float u, v;
};

using RasterFiller = void (*)(const SoftTexture& texture, uint8_t clip);

struct RasterVertexBlock {
  RasterVertex v[3];
  uint32_t FlatColour;        // 0xAARRGGBB
  uint32_t SilhouetteColour;  // 0xAARRGGBB
  RasterFiller OpaqueFiller;
  RasterFiller KeyedFiller;
  // 0xAARRGGBB the textured fillers (not the floor's) multiply their texels
  // by, as the hardware renderer modulates a texture by its vertex colour:
  // a district's colour on its blocks' ground, a text's colour on its
  // glyphs. Alpha is not read; white leaves the texels as they are.
  uint32_t TexelTint = 0xFFFFFFFFu;
};

// Right and bottom are one past the last usable column and row.
struct ClipRectangle {
  int32_t ClipLeft, ClipTop, ClipRight, ClipBottom;
};

// The render target. The fillers only read these.
extern uint16_t* ColourRows[kRasterMaxRows];
extern uint32_t* DepthRows[kRasterMaxRows];
extern int32_t RowPitch;  // colour row length in pixels
extern uint8_t PixelIs565;
// The key bit of the current format's transparent pages.
inline uint16_t RasterKeyBit() { return PixelIs565 ? 0x0020 : 0x8000; }
extern ClipRectangle ClipRect;
extern RasterVertexBlock g_RasterVertices;
// Number of significant bits of i, capped at 7.
extern const int8_t MipLevelTable[256];

// Points the colour rows at a target of `rows` rows of `pitchPixels` pixels
// and sets RowPitch. Rows beyond kRasterMaxRows are not addressable.
void RasterSetColourTarget(uint16_t* pixels, int32_t pitchPixels, int32_t width, int32_t rows);
void RasterSetDepthTarget(uint32_t* depth, int32_t pitchPixels, int32_t rows);
// Sets ClipRect, cut to the colour target set last.
void RasterSetClip(int32_t left, int32_t top, int32_t right, int32_t bottom);

// Fillers over g_RasterVertices. With clip 0 the caller guarantees the whole
// triangle lies inside ClipRect; with clip set every row and column is cut to
// it. The flat fillers always clip.
void FillTextured(const SoftTexture& texture, uint8_t clip);
void FillTexturedKeyed(const SoftTexture& texture, uint8_t clip);
void FillTexturedDepth(const SoftTexture& texture, uint8_t clip);
void FillTexturedDepthKeyed(const SoftTexture& texture, uint8_t clip);
void FillSilhouette(const SoftTexture& texture, uint8_t clip);
void FillFlat();
void FillFlatDepth();
// Ground surfaces: perspective corrected once per row; no depth, no key.
// Draws nothing unless the vertices run anticlockwise on screen (area > 0).
void FillFloorTextured(const SoftTexture& texture, const FloorVertex& a, const FloorVertex& b,
                       const FloorVertex& c, uint8_t clip);

// ---- Pixel conversion and sprite blits ----------------------------------------

// Source rectangle of a sprite in texture units (0 to 1 across the texture).
struct SpriteSourceRect {
  float ULeft, VTop, URight, VBottom;
};

// 0xAARRGGBB to a 16-bit pixel of the current format; alpha is ignored.
uint16_t ToPixel16(uint32_t colour);
// A 16-bit texel with its red (redMask), green (greenMask) and blue (the low
// five bits) scaled by r, g, b out of 256.
inline uint16_t ScaleTexel16(uint16_t t, uint32_t redMask, uint32_t greenMask, uint32_t r, uint32_t g,
                             uint32_t b) {
  return uint16_t((((r * (t & redMask)) & (redMask << 8)) | ((g * (t & greenMask)) & (greenMask << 8)) |
                   (b * (t & 0x001Fu))) >>
                  8);
}
// Draws the source rectangle scaled to the destination rectangle, cut to
// ClipRect, skipping transparent texels and scaling each channel by the
// tint's byte / 256. Texels that would lie outside the source are not drawn.
void BlitSpriteTinted565(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                         uint32_t tint, const SpriteSourceRect& source);
void BlitSpriteTinted555(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                         uint32_t tint, const SpriteSourceRect& source);

// The same blit for the current format with an explicit key: a texel draws
// when it has a bit of `key` set; key 0 draws every texel (pages without
// transparency carry no key bit).
void BlitSpriteTintedKey(int32_t x, int32_t y, int32_t width, int32_t height,
                         const uint16_t* texels, int32_t textureWidth, int32_t textureHeight,
                         uint32_t tint, const SpriteSourceRect& source, uint16_t key);

// Screen rectangle [x0, x1) x [y0, y1), pixel centres at integer positions.
struct SpriteScreenRect {
  float x0, y0, x1, y1;
};

// The source rectangle drawn into a destination smaller than its texels
// (text drawn below its size), cut to ClipRect, for the current format.
// Picking one texel per pixel would drop whole rows and columns of texels,
// and with them a glyph's thin strokes; here each pixel takes the mean
// colour of the drawn texels (those with a bit of `key`; key 0 draws every
// texel) whose middles lie in its share of the rectangle, whole: a stroke
// a texel wide stays as strong as the text. (Weighed by the share they
// cover, it would come out a third of the text's colour at three quarters
// of its size.) The mean is multiplied by the tint (0xAARRGGBB, alpha not
// read), as the fillers do with TexelTint.
void BlitSpriteShrunkKey(const SpriteScreenRect& to, const uint16_t* texels, int32_t textureSize,
                         const SpriteSourceRect& source, uint16_t key, uint32_t tint = 0xFFFFFFFFu);

// An upright screen rectangle (pixel centres inside [x0, x1) x [y0, y1))
// laid over what is drawn by alpha, as the hardware renderer blends a
// shaded quad: corners (0xAARRGGBB) top left, top right, bottom right,
// bottom left, each pixel's colour and alpha mixed from them by its place.
// Cut to ClipRect, for the current format.
void BlendShadedRect(const SpriteScreenRect& to, const uint32_t corners[4]);
// A screen triangle added onto what is drawn, as the hardware renderer's
// additive blend adds a shaded triangle (its colour times its alpha): each
// pixel's colour and alpha mixed from the corners' (0xAARRGGBB) by its
// place. Cut to ClipRect, for the current format.
void AddShadedTriangle(const float x[3], const float y[3], const uint32_t colours[3]);

// Float to 32-bit integer, round to nearest, ties to even; saturating.
int32_t RasterRound(float value);
// The same kept modulo 2^32: texture positions only matter modulo the tile,
// so far repeats still tile.
uint32_t RasterRoundWrap(float value);
