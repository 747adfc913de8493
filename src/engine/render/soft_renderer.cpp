// The software renderer: the object, opening and closing, frames, overlay
// drawing on the surface, presenting, camera and projection, shaders, texture
// pages and models. The drawing operations are in soft_renderer_draw.cpp.
#include "engine/render/soft_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/scene/model.h"
#include "engine/scene/texture.h"
#include "engine/render/renderer_settings.h"  // the set-up record handed to Open

namespace {

// The rasteriser addresses texels by mask and shift, so it draws square pages
// whose side is a power of two up to 256. A page of another side (a texture
// on a page of its own) is resampled to the nearest such side; texture
// coordinates are fractions of the page, so they map the same.
constexpr int32_t kLargestSoftPage = 256;

// Returns the power of two nearest to side, from 2 up to 256. Side 100 climbs to 128; 128 - 100 =
// 28 is not more than 100 - 64 = 36, so 128 is kept. Side 80 gives 128 - 80 = 48 > 16, so 64. Side
// 300 stops at 256. Side 1 stays 2, since 2 is never halved.
int32_t DrawableSide(int32_t side) {
  int32_t drawn = 2;
  while (drawn < side && drawn < kLargestSoftPage) drawn *= 2;
  if (drawn > side && drawn - side > side - drawn / 2 && drawn > 2) drawn /= 2;
  return drawn;
}

// Nearest-neighbour resampling: output pixel (x, y) copies source pixel (x * side / drawn, y *
// side / drawn). For example, side 100 drawn as 128 reads source row 127 * 100 / 128 = 99 for
// output row 127. The products are widened to 64 bits before dividing.
void ResampleSquare(const uint32_t* from, int32_t side, int32_t drawn, std::vector<uint32_t>& out) {
  out.resize(size_t(drawn) * size_t(drawn));
  for (int32_t y = 0; y < drawn; ++y) {
    const uint32_t* row = from + size_t(int64_t(y) * side / drawn) * size_t(side);
    for (int32_t x = 0; x < drawn; ++x) out[size_t(y) * size_t(drawn) + size_t(x)] = row[int64_t(x) * side / drawn];
  }
}

// A function-local static, so the layout set here outlives any one renderer and is read by every
// later Open.
platform::PixelLayout& LayoutForOpen() {
  static platform::PixelLayout layout = platform::PixelLayout::Rgb565;
  return layout;
}

// Page budgets handed to TexSysReducePages for texture detail 0 and 1 respectively.
constexpr int32_t kTexturesBudgetLow = 0xF00000;
constexpr int32_t kTexturesBudgetMedium = 0x800000;

struct ResultName {
  int32_t code;
  const char* name;
};
// The failures the display layer can report.
constexpr ResultName kResultNames[] = {
    {0, "D3D_OK"},
    {int32_t(0x887601C2), "DDERR_SURFACELOST"},
    {int32_t(0x8876021C), "DDERR_WASSTILLDRAWING"},
    {int32_t(0x8007000E), "DDERR_OUTOFMEMORY"},
    {int32_t(0x887600BB), "DDERR_NOHWND"},
    {int32_t(0x887600AE), "DDERR_SURFACEBUSY"},
};

}  // namespace

const char* DirectXErrorName(int32_t code) {
  for (const ResultName& r : kResultNames)
    if (r.code == code) return r.name;
  return "Unknown DirectDraw Error";
}

std::unique_ptr<CRenderer> CreateSoftwareRenderer() {
  // nothrow new yields a null pointer instead of throwing when memory runs out.
  return std::unique_ptr<CRenderer>(new (std::nothrow) CSoftwareRenderer());
}

void CSoftwareRenderer::SetPixelLayoutForOpen(platform::PixelLayout layout) {
  LayoutForOpen() = layout;
}

// Sets the rasteriser's filler pointers before anything draws; with shaderIndex_ still -1 this
// picks the depth-tested keyed filler.
CSoftwareRenderer::CSoftwareRenderer() { ChooseFillers(); }

CSoftwareRenderer::~CSoftwareRenderer() {
  // Deleting does not close; but never leave buffers behind in the pool.
  ReleaseBuffers();
  // Texture levels point into the texel blocks, so both go together.
  ReleaseSoftTextures();
}

// Overwrites the caller's width and height with the fixed 640 x 480, so the settings always report
// what this renderer draws, whatever size was asked for.
bool CSoftwareRenderer::Open(void* window, void* deviceContext, RendererSettings* settings) {
  window_ = window;
  deviceContext_ = deviceContext;
  if (settings) {
    settings->width = kSoftWidth;
    settings->height = kSoftHeight;
    settingsApi_ = settings->api;
    windowed_ = settings->windowed != 0;
    texDetail_ = settings->texDetail;
  }
  fov_ = 90.0f;
  near_ = 1.0f;
  far_ = 30000.0f;
  inverseNear_ = 1.0f;
  // Called before the display opens so the projection, with q_ and qNear_, is in place even when
  // Open then fails.
  SetFieldOfView(fov_);
  if (!display_.Open(window, windowed_, kSoftWidth, kSoftHeight, LayoutForOpen())) {
    ReportErrorF(1, "The software renderer cannot show frames on this window (%s).",
                 DirectXErrorName(int32_t(0x887600BB)));
    return false;
  }
  // PixelIs565 is shared with the rasteriser and the tint table; it follows the layout the
  // surfaces really got, not the one asked for.
  PixelIs565 = display_.Back()->Layout() == platform::PixelLayout::Rgb565 ? 1 : 0;
  // Frees any buffers left from an earlier Open, so reopening does not leak them.
  ReleaseBuffers();
  // 640 * 480 * 2 = 614400 bytes of 16-bit colour; the depth buffer takes twice that, 1228800,
  // which is 640 * 480 32-bit words.
  const uint32_t bytes = uint32_t(kSoftWidth) * kSoftHeight * 2;
  colour_ = static_cast<uint16_t*>(MEM_ALLOC(bytes));
  depth_ = static_cast<uint32_t*>(MEM_ALLOC(2 * bytes));
  // Either allocation failing undoes both and closes the display, leaving open_ false.
  if (!colour_ || !depth_) {
    ReleaseBuffers();
    display_.Close();
    ReportErrorF(1, "The software renderer cannot allocate its buffers (%s).",
                 DirectXErrorName(int32_t(0x8007000E)));
    return false;
  }
  std::memset(colour_, 0, bytes);
  std::memset(depth_, 0, 2 * bytes);
  SetTarget(colour_, kSoftWidth);
  RasterSetDepthTarget(depth_, kSoftWidth, kSoftHeight);
  open_ = true;
  return true;
}

void CSoftwareRenderer::Close() {
  // Only one branch runs ReleaseTexturePages, and that call does nothing here; the texel blocks
  // are freed by ReleaseSoftTextures below.
  if (textures_) ReleaseTexturePages();
  display_.Close();
  ReleaseBuffers();
  ReleaseSoftTextures();
  open_ = false;
  // Resetting overlay_ here means a later BeginFrame will not try to unlock a surface of the
  // closed display.
  overlay_ = false;
}

void CSoftwareRenderer::ReleaseBuffers() {
  if (colour_) MEM_FREE(colour_);
  if (depth_) MEM_FREE(depth_);
  colour_ = nullptr;
  depth_ = nullptr;
  // With drawTarget_ null, LockBackBuffer reports kBackBufferOther until SetTarget runs again.
  drawTarget_ = nullptr;
}

void CSoftwareRenderer::ReleaseSoftTextures() {
  for (void* block : texelBlocks_)
    if (block) MEM_FREE(block);
  texelBlocks_.clear();
  // Clears the page records along with the blocks, so PageTexture returns null for every page
  // until the next download.
  softTextures_.clear();
}

void CSoftwareRenderer::SetTarget(uint16_t* pixels, int32_t pitchPixels) {
  drawTarget_ = pixels;
  targetPitch_ = pitchPixels;
  // The pitch is in pixels, not bytes. The clip always covers the whole screen.
  RasterSetColourTarget(pixels, pitchPixels, kSoftWidth, kSoftHeight);
  RasterSetClip(0, 0, kSoftWidth, kSoftHeight);
}

// ---- Frames -------------------------------------------------------------------

bool CSoftwareRenderer::BeginFrame() {
  // False means skip this frame. After lost surfaces are restored the frame is also skipped, and
  // the next BeginFrame draws normally.
  if (!open_) return false;
  // Unlocks the back surface if the last frame ended still in overlay drawing.
  if (overlay_) EndOverlay();
  overlay_ = false;
  if (display_.AnyLost()) {
    display_.RestoreAll();
    return false;
  }
  // Lighting, and so tinting, is switched back on at the start of every frame.
  lighting_ = true;
  copiedThisFrame_ = false;
  worldLinePixels_.clear();
  presented_ = false;
  SetTarget(colour_, kSoftWidth);
  RasterSetDepthTarget(depth_, kSoftWidth, kSoftHeight);
  // Taken again because restoring the surfaces may change their layout.
  PixelIs565 = display_.Back()->Layout() == platform::PixelLayout::Rgb565 ? 1 : 0;
  ChooseFillers();
  return true;
}

void CSoftwareRenderer::Clear() {
  // Only depth is cleared; zero is the cleared value. The colour buffer keeps the last frame's
  // pixels wherever nothing is drawn over them.
  if (depth_) std::memset(depth_, 0, size_t(kSoftWidth) * kSoftHeight * sizeof *depth_);
}

void CSoftwareRenderer::Begin2D() {
  // 0.0015625 is 1/640 and 0.0020833334 is about 1/480, so both scales come out at 1 for this
  // fixed screen size.
  scaleX_ = kSoftWidth * 0.0015625f;
  scaleY_ = kSoftHeight * 0.0020833334f;
}

void CSoftwareRenderer::BuildTintTable() {
  // Rebuilt only when the tint changes. tableTint_ starts as 0xFFFFFFFF, which SetLightRamps never
  // produces because its top byte is always 0.
  if (tableTint_ == tint_ && !tintTable_.empty()) return;
  tableTint_ = tint_;
  tintTable_.resize(65536);
  const uint32_t r = (tint_ >> 16) & 0xFF, g = (tint_ >> 8) & 0xFF, b = tint_ & 0xFF;
  // Rounds value * t / 255: for example, 31 with t = 128 gives (7936 + 255) / 510 = 16. With t =
  // 255 the value comes back unchanged.
  auto scale = [](uint32_t value, uint32_t t) { return (value * t * 2 + 255) / 510; };
  for (uint32_t p = 0; p < 65536; ++p) {
    if (PixelIs565) {
      tintTable_[p] = uint16_t((scale(p >> 11, r) << 11) | (scale((p >> 5) & 63, g) << 5) |
                               scale(p & 31, b));
    } else {
      // Masking the red field to 5 bits drops bit 15, so tinted 1-5-5-5 pixels lose their top bit.
      tintTable_[p] = uint16_t((scale((p >> 10) & 31, r) << 10) |
                               (scale((p >> 5) & 31, g) << 5) | scale(p & 31, b));
    }
  }
}

void CSoftwareRenderer::CopyFrameToBackSurface() {
  platform::Surface16* back = display_.Back();
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;
  // If the surface cannot be locked nothing is copied and copiedThisFrame_ stays false, so Present
  // will try again.
  if (!back || !colour_ || !back->Lock(&pixels, &pitch)) return;
  // Tints with every channel above 0xF0 count as white and are copied unchanged.
  const bool tinted = lighting_ && (((tint_ >> 16) & 0xFF) <= 0xF0 ||
                                    ((tint_ >> 8) & 0xFF) <= 0xF0 || (tint_ & 0xFF) <= 0xF0);
  if (tinted) BuildTintTable();
  for (int32_t y = 0; y < kSoftHeight; ++y) {
    const uint16_t* from = colour_ + y * kSoftWidth;
    // The surface pitch is in bytes; halving it gives 16-bit pixels.
    uint16_t* to = pixels + y * (pitch / 2);
    if (tinted) {
      for (int32_t x = 0; x < kSoftWidth; ++x) to[x] = tintTable_[from[x]];
    } else {
      std::memcpy(to, from, kSoftWidth * 2);
    }
  }
  // City line pixels are written after tinting, so they keep their own colour. Each index is split
  // into a row and a column for the surface's pitch.
  for (const LinePixel& p : worldLinePixels_) pixels[(p.at / kSoftWidth) * (pitch / 2) + p.at % kSoftWidth] = p.colour;
  worldLinePixels_.clear();
  back->Unlock();
  copiedThisFrame_ = true;
}

void CSoftwareRenderer::BeginOverlay() {
  if (!open_ || overlay_) return;
  // This copy locks and unlocks the surface itself, so the surface is locked again below to draw
  // on it.
  CopyFrameToBackSurface();
  uint16_t* pixels = nullptr;
  int32_t pitch = 0;
  // When the lock fails overlay_ stays false, and drawing goes on into colour_ as before.
  if (!display_.Back()->Lock(&pixels, &pitch)) return;
  SetTarget(pixels, pitch / 2);
  scaleX_ = scaleY_ = 1.0f;
  overlay_ = true;
  // Overlay drawing has no depth buffer, so the fillers are switched to the ones without depth.
  ChooseFillers();
}

void CSoftwareRenderer::EndOverlay() {
  if (!overlay_) return;
  display_.Back()->Unlock();
  overlay_ = false;
  SetTarget(colour_, kSoftWidth);
  ChooseFillers();
}

void CSoftwareRenderer::Present() {
  if (!open_) return;
  if (overlay_) EndOverlay();
  // A frame drawn without overlay drawing has not reached the surface yet.
  if (!copiedThisFrame_) CopyFrameToBackSurface();
  // After lost surfaces are restored, presenting is tried once more; presented_ is set whether or
  // not that succeeds.
  if (!display_.Present() && display_.AnyLost()) {
    display_.RestoreAll();
    display_.Present();
  }
  presented_ = true;
}

void CSoftwareRenderer::LockBackBuffer(void** pixels, int32_t* width, int32_t* height,
                                       int32_t* pitch, BackBufferFormat* format) {
  *pixels = drawTarget_;
  *width = kSoftWidth;
  *height = kSoftHeight;
  *pitch = kSoftWidth * 2;
  *format = PixelIs565 ? kBackBufferR5G6B5 : kBackBufferA1R5G5B5;
  // Reports the current draw target: colour_ during 3D drawing, or the locked surface during
  // overlay drawing.
  if (!drawTarget_) *format = kBackBufferOther;
}

// LockBackBuffer takes no lock, so there is nothing to release.
void CSoftwareRenderer::UnlockBackBuffer() {}

int32_t CSoftwareRenderer::ReadBackBuffer(uint32_t** pixels, int32_t* width, int32_t* height) {
  *pixels = nullptr;
  *width = *height = 0;
  if (!open_) return 0;
  const uint16_t* source = nullptr;
  // Every source is read with a pitch of 640 pixels.
  int32_t pitch = kSoftWidth;
  // Picks the latest picture: the shown surface after Present, the back surface once the frame has
  // been copied to it, otherwise the colour buffer.
  if (presented_) {
    source = display_.Primary()->Pixels();
  } else if (overlay_ || copiedThisFrame_) {
    source = display_.Back()->Pixels();
  } else {
    source = colour_;
  }
  // Allocated with malloc, so the caller frees it with free.
  auto* out = static_cast<uint32_t*>(std::malloc(size_t(kSoftWidth) * kSoftHeight * 4));
  if (!out) return 0;
  const bool is565 = display_.Back()->Layout() == platform::PixelLayout::Rgb565;
  for (int32_t y = 0; y < kSoftHeight; ++y) {
    // Output row 0 comes from screen row 479, so the image is bottom-up.
    const uint16_t* row = source + (kSoftHeight - 1 - y) * pitch;
    uint32_t* to = out + y * kSoftWidth;
    for (int32_t x = 0; x < kSoftWidth; ++x) {
      const platform::Rgb8 c = platform::WidenPixel16(row[x], is565);
      to[x] = (c.b << 16) | (c.g << 8) | c.r;
    }
  }
  *pixels = out;
  *width = kSoftWidth;
  *height = kSoftHeight;
  return 1;
}

void CSoftwareRenderer::SetGammaLevel(int32_t level) {
  CRenderer::SetGammaLevel(level);
  // The ramp is built from gammaLevel_ after the base class has handled the level.
  const GammaRamp ramp = BuildGammaRamp(gammaLevel_);
  display_.SetGammaRamp(ramp.data());
}

// ---- Camera and projection ------------------------------------------------------

void CSoftwareRenderer::SetFieldOfView(float degrees) {
  fov_ = degrees;
  // With the defaults, q_ = 30000 / 29999 ≈ 1.0000333, and qNear_ has the same value because near_
  // is 1.
  q_ = far_ / (far_ - near_);
  qNear_ = q_ * near_;
  SetProjection(float(kSoftWidth), float(kSoftHeight), fov_, near_, far_, q_, qNear_);
}

void CSoftwareRenderer::SetDepthRange(float nearPlane, float farPlane) {
  near_ = nearPlane;
  far_ = farPlane;
  // A zero near plane keeps an inverse of 1 rather than dividing by zero.
  inverseNear_ = nearPlane != 0.0f ? 1.0f / nearPlane : 1.0f;
  SetFieldOfView(fov_);
}

void CSoftwareRenderer::UpdateViewVolume() {
  SetProjection(float(kSoftWidth), float(kSoftHeight), fov_, near_, far_, q_, qNear_);
}

void CSoftwareRenderer::ApplyCamera() {
  // With camera and target within 0.01 of each other in x and z, the view runs along the (0,1,0)
  // up vector and the look-at has no sideways axis. The stored camera is then reset to the
  // default, looking down +z.
  if (std::fabs(position_.x - target_.x) <= 0.01f && std::fabs(position_.z - target_.z) <= 0.01f) {
    position_ = {0, 0, 0};
    target_ = {0, 0, 100};
  }
  MatLookAt(position_.x, position_.y, position_.z, target_.x, target_.y, target_.z, 0, 1, 0,
            view_);
  PublishViewMatrix(view_);
}

ViewPitch* CSoftwareRenderer::GetViewPitch(ViewPitch* out) {
  float dx = position_.x - target_.x, dz = position_.z - target_.z;
  // 57.29578 converts radians to degrees. A camera 100 units above its target and 100 units away
  // horizontally gives -45, with lower -90 and upper 0 at a 90 degree field of view.
  float pitch = -std::atan2(position_.y - target_.y, std::sqrt(dx * dx + dz * dz)) * 57.29578f;
  out->centre = pitch;
  out->lower = pitch - fov_ * 0.5f;
  out->upper = pitch + fov_ * 0.5f;
  return out;
}

void CSoftwareRenderer::SetLightRamps(uint32_t diffuse, uint32_t ambient, uint32_t, uint32_t,
                                      int32_t, float, float, float, float, int32_t) {
  uint32_t tint = 0;
  // Adds diffuse and ambient per channel, capped at 255. For example, 0x808080 plus 0xA04020 gives
  // 0xFFC0A0. The other parameters are ignored.
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t sum = ((diffuse >> shift) & 0xFF) + ((ambient >> shift) & 0xFF);
    tint |= std::min(sum, 255u) << shift;
  }
  tint_ = tint;
}

// ---- Shaders --------------------------------------------------------------------

void CSoftwareRenderer::SetShaderTable(ShaderMode* table, int32_t count) {
  // Only the pointer is kept, so the table must outlive its use. A negative count counts as an
  // empty table.
  shaderTable_ = table;
  shaderCount_ = table ? std::max(count, 0) : 0;
}

void CSoftwareRenderer::SetShader(int32_t index) {
  // An out-of-range index keeps the current shader. The entry is copied, so later edits to the
  // table take effect only at the next SetShader.
  if (index < 0 || index >= shaderCount_) return;
  shader_ = shaderTable_[index];
  shaderIndex_ = index;
  ChooseFillers();
}

void CSoftwareRenderer::SetSoftwareShaderValue(uint32_t value) {
  shader_.softwareFlags = value;
  // Raises shaderIndex_ from -1 to 0 so ChooseFillers stops ignoring the flags.
  shaderIndex_ = std::max(shaderIndex_, 0);
  ChooseFillers();
}

void CSoftwareRenderer::ChooseFillers() {
  const uint32_t flags = shaderIndex_ >= 0 ? shader_.softwareFlags : 0;
  const bool noKey = (flags & kShaderSoftNoKey) != 0;
  // No-depth shaders and overlay drawing use the fillers without depth. The no-key flag swaps the
  // keyed filler for the opaque one.
  if ((flags & kShaderSoftNoDepth) || overlay_) {
    g_RasterVertices.OpaqueFiller = FillTextured;
    g_RasterVertices.KeyedFiller = noKey ? FillTextured : FillTexturedKeyed;
  } else {
    g_RasterVertices.OpaqueFiller = FillTexturedDepth;
    g_RasterVertices.KeyedFiller = noKey ? FillTexturedDepth : FillTexturedDepthKeyed;
  }
}

// ---- Texture pages ----------------------------------------------------------------

bool CSoftwareRenderer::AttachTextureSystem(CTextureSystem* textures) {
  textures_ = textures;
  return true;
}

bool CSoftwareRenderer::AttachModelSet(CModelSystem* models) {
  models_ = models;
  return true;
}

const SoftTexture* CSoftwareRenderer::PageTexture(int32_t page) const {
  if (page < 0 || page >= int32_t(softTextures_.size())) return nullptr;
  const SoftTexture& t = softTextures_[size_t(page)];
  // Null for a page outside the list, or one whose level 0 was never filled in because it had no
  // pixels or its block could not be allocated.
  return t.Levels[0].Texels ? &t : nullptr;
}

const SoftTexture* CSoftwareRenderer::DrawableTexture(int32_t page) {
  const SoftTexture* t = PageTexture(page);
  // Only pages that can be drawn are marked as used.
  if (t) TexSysMarkPageUsed(page);
  return t;
}

void CSoftwareRenderer::DownloadAllTexturePages() {
  if (!textures_) {
    ReportError(1, 0, "Cannot download texture pages with no texture system attached to renderer");
    return;
  }
  // The reduction runs at most once per renderer, since texturesReduced_ is never cleared.
  if (!texturesReduced_ && (texDetail_ == 0 || texDetail_ == 1)) {
    TexSysReducePages(texDetail_ == 0 ? kTexturesBudgetLow : kTexturesBudgetMedium);
    texturesReduced_ = true;
  }
  ReleaseSoftTextures();
  const int32_t pages = std::clamp(textures_->pageCount, 0, kMaxTexturePages);
  softTextures_.assign(size_t(pages), SoftTexture{});
  texelBlocks_.assign(size_t(pages), nullptr);
  std::vector<uint32_t> scratch;
  for (int32_t page = 0; page < pages; ++page) {
    const uint32_t* pixels = TexSysPagePixels(page);
    const int32_t side = TexSysPageSize(page);
    if (!pixels || side < 1) continue;
    const int32_t size = DrawableSide(side);
    // Level 0 takes size * size * 2 bytes. The 1.35 allows for a chain of halving levels, which
    // adds up to about 4/3 of that; the total is rounded up to 8 bytes, plus 8 more. For 256 this
    // gives 176960 bytes.
    const uint32_t bytes = ((7 + uint32_t(float(size) * float(size) * 2.0f * 1.35f)) / 8) * 8 + 8;
    auto* block = static_cast<uint16_t*>(MEM_ALLOC(bytes));
    if (!block) continue;
    texelBlocks_[size_t(page)] = block;
    SoftTexture& t = softTextures_[size_t(page)];
    t.MaxLevel = std::clamp(CountMipLevels(size, size) - 2, 0, kSoftTextureLevels - 1);
    t.HasTransparency = (textures_->pages[page].flags & 0x5000) != 0;
    // Without 5-6-5 the format is 1-5-5-5. Pages with transparency in 5-6-5 mode use the 5-5-1-5
    // format, which keeps a key bit.
    const int32_t format = !PixelIs565 ? kPixel1555 : t.HasTransparency ? kPixel5515 : kPixel565;
    if (size == side) {
      scratch.assign(pixels, pixels + size_t(size) * size_t(size));
    } else {
      ResampleSquare(pixels, side, size, scratch);
    }
    uint16_t* texels = block;
    int32_t edge = size;
    for (int32_t level = 0; level <= t.MaxLevel; ++level) {
      ConvertPixels16(texels, scratch.data(), edge, edge, edge * 2, format);
      int32_t shift = 0;
      while ((1 << shift) < edge) ++shift;
      t.Levels[level] = {texels, edge, uint32_t(edge * edge - 1), shift};
      texels += size_t(edge) * size_t(edge);
      // Halves the scratch image in place after each level is converted, so the next level is
      // built from it.
      TexSysHalveImage(scratch.data(), edge, edge);
      edge /= 2;
    }
  }
}

// ---- Models -------------------------------------------------------------------------

void CSoftwareRenderer::PrepareModel(int32_t handle) {
  CModel* model = ModSysGetModel(handle);
  if (!model) return;
  if (!ModSysPrepareModel(model)) return;
  // UVs are fitted only while the flag says they are not, and normals are computed only when
  // missing.
  if (!(model->flags & kModelFlagUVsFitted)) ModSysFitUVs(textures_, model);
  if (!model->normals) ModSysCalcNormals(model);
}

int32_t CSoftwareRenderer::PrepareAllModels() {
  // Walks every handle from 1 up to kMaxModels. The count returned is always kMaxModels, however
  // many models exist.
  for (int32_t handle = 1; handle <= kMaxModels; ++handle) PrepareModel(handle);
  return kMaxModels;
}
