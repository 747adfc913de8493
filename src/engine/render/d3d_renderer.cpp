// The hardware renderer's object, device life, frames, camera, projection,
// fog and back-buffer access.
#include "engine/render/d3d_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/scene/entity.h"
#include "engine/core/error.h"
#include "engine/render/light_ramp.h"

using platform::GpuState;

// Points straight down until SetLightRamps replaces it.
Vec3 g_LightDirection{0, -1, 0};
// The whole view: left 0, right 1, bottom 0, top 1. With it, SetFieldOfView gets hx = hy = 1 and
// m[8] = m[9] = 0, so the projection is centred.
ViewWindow g_ViewWindow{0, 1, 0, 1};
// Written by ApplyCamera and by SetViewOffset, so it can hold an offset view that
// PublishViewMatrix never saw.
float g_D3DViewMatrix[16];
// Written only by SetFieldOfView, from the x and y scale terms m[0] and m[5].
float g_D3DProjectionScale[2];

namespace {

// The argument must point at 16 floats. The matrix is zeroed first, so every off-diagonal entry
// ends as 0.
void Identity(float* m) {
  std::memset(m, 0, sizeof(float) * 16);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace

std::unique_ptr<CRenderer> CreateD3DRenderer() { return std::make_unique<CD3DRenderer>(); }

// The q terms come from the default depth range: far 30000 and near 1 give q = 30000 / 29999 ≈
// 1.0000333 and qn = q × near. SetFieldOfView recomputes both.
CD3DRenderer::CD3DRenderer() {
  Identity(world_);
  Identity(view_);
  Identity(projection_);
  q_ = far_ / (far_ - near_);
  qn_ = q_ * near_;
}

CD3DRenderer::~CD3DRenderer() = default;

// The second argument is ignored. Returns false on null settings or a failed device creation. In
// the failure case width_, height_ and open_ keep their old values.
bool CD3DRenderer::Open(void* window, void*, RendererSettings* settings) {
  if (!settings) return false;
  texDetail_ = settings->texDetail;
  D3DEnumerateDevices();
  // This writes back into the caller's settings. A 32-bit texture request on a mode without
  // A8R8G8B8 comes back as 16, so the caller sees the depth actually used.
  if (settings->texBitDepth == 32 &&
      !D3DModeHasA8R8G8B8(settings->device, settings->width, settings->height, 32))
    settings->texBitDepth = 16;
  if (!D3DCreateDevice(dev_, *settings, window)) return false;
  width_ = settings->width;
  height_ = settings->height;
  depth_ = settings->bitDepth;
  // Must come before GetCaps, which reads deviceCaps_ and also fills guardBand_.
  dev_.system->GetCaps(settings->device, deviceCaps_);
  GetCaps(&caps_);
  // Bit 1 clears colour and bit 2 clears depth; see Clear.
  clearFlags_ = 3;
  SetInitialStates();
  SendGammaRamp();
  g_ViewWindow = {0, 1, 0, 1};
  // Resets the record of states last sent to defaults, to go with the fresh device states set just
  // below.
  applied_ = ShaderMode{};
  batchFirstVertex_ = batchVertexCount_ = batchFirstIndex_ = batchIndexCount_ = 0;
  open_ = true;
  return true;
}

// Returns early when there is no device. The streams and indices are unbound before the texture
// pages and device are released, and the cached buffer pointers are cleared to match.
void CD3DRenderer::Close() {
  if (!dev_.device) return;
  UnlockBuffers();
  dev_.device->SetStreamSource(nullptr, platform::GpuVertexLayout::Textured);
  dev_.device->SetIndices(nullptr, 0);
  boundVertices_ = boundIndices_ = nullptr;
  ReleaseTexturePages();
  D3DReleaseDevice(dev_);
  open_ = false;
}

void CD3DRenderer::GetCaps(RendererCaps* caps) {
  if (!caps) return;
  const platform::GpuCaps& c = deviceCaps_;
  // A device allowing 2048 × 1024 reports 1024, so a square texture of that size fits both limits.
  caps->maxTextureSize = std::min(c.maxTextureWidth, c.maxTextureHeight);
  caps->maxTextureRepeat = c.maxTextureRepeat;
  caps->maxTextureBlendStages = c.maxTextureBlendStages;
  caps->maxSimultaneousTextures = c.maxSimultaneousTextures;
  caps->vertexFog = c.vertexFog;
  caps->tableFog = c.tableFog;
  caps->wFog = c.wFog;
  // As a side effect, this stores the guard band, truncated toward zero, in the order left, right,
  // top, bottom.
  guardBand_[0] = int32_t(c.guardBandLeft);
  guardBand_[1] = int32_t(c.guardBandRight);
  guardBand_[2] = int32_t(c.guardBandTop);
  guardBand_[3] = int32_t(c.guardBandBottom);
}

int32_t CD3DRenderer::GetTriangleCount() { return triangles_; }

// The baseline device state used after Open and again after a device reset. Device lighting stays
// off here; lighting_ is the renderer's own flag and is set separately.
void CD3DRenderer::SetInitialStates() {
  platform::GpuDevice& d = *dev_.device;
  using namespace platform;
  d.SetRenderState(GpuState::ZEnable, 1);
  d.SetRenderState(GpuState::FillMode, kGpuFillSolid);
  d.SetRenderState(GpuState::ShadeMode, kGpuShadeGouraud);
  d.SetRenderState(GpuState::ZWriteEnable, 1);
  d.SetRenderState(GpuState::AlphaTestEnable, 0);
  d.SetRenderState(GpuState::LastPixel, 1);
  d.SetRenderState(GpuState::CullMode, kGpuCullCounterClockwise);
  d.SetRenderState(GpuState::ZFunc, kGpuLessEqual);
  d.SetRenderState(GpuState::DitherEnable, 1);
  d.SetRenderState(GpuState::SpecularEnable, 1);
  d.SetRenderState(GpuState::FogEnable, 0);
  d.SetRenderState(GpuState::EdgeAntialias, 0);
  d.SetRenderState(GpuState::DepthBias, 0);
  d.SetRenderState(GpuState::RangeFogEnable, 0);
  d.SetRenderState(GpuState::StencilEnable, 0);
  d.SetRenderState(GpuState::TextureFactor, 0);
  d.SetRenderState(GpuState::Clipping, 1);
  d.SetRenderState(GpuState::Lighting, 0);
  d.SetRenderState(GpuState::LocalViewer, 0);
  d.SetRenderState(GpuState::NormaliseNormals, 0);
  d.SetRenderState(GpuState::VertexBlend, 0);
  d.SetRenderState(GpuState::PointSprites, 0);
  d.SetRenderState(GpuState::DepthOnly, 0);
  d.SetRenderState(GpuState::BehindAll, 0);
  // Records the Clipping value just sent, so the renderer knows it without asking the device.
  clipping_ = 1;
}

// ---- Frames --------------------------------------------------------------------

bool CD3DRenderer::BeginFrame() {
  if (!dev_.device) return false;
  // Empties the entity queue. Records, entries, per-page lists, page bits and per-page counts all
  // start from zero each frame.
  entries_.clear();
  for (auto& list : pageEntries_) list.clear();
  std::fill(pageBits_.begin(), pageBits_.end(), 0u);
  std::fill(pageVertices_.begin(), pageVertices_.end(), 0);
  std::fill(pageIndices_.begin(), pageIndices_.end(), 0);
  recordCount_ = 0;
  immediateEntities_ = false;
  if (depthPrepass_) {  // a frame left unfinished inside a pre-pass
    depthPrepass_ = false;
    dev_.device->SetRenderState(platform::GpuState::DepthOnly, 0);
  }
  // Cleared before BeginScene so that a draw-behind-all left on in the last frame does not carry
  // over.
  dev_.device->SetRenderState(platform::GpuState::BehindAll, 0);
  // On failure the queue is already empty and inScene_ stays false, so EndFrame will not call
  // EndScene.
  if (!dev_.device->BeginScene()) return false;
  platform::GpuDevice& d = *dev_.device;
  inScene_ = true;
  triangles_ = 0;
  lighting_ = false;
  d.SetRenderState(GpuState::SpecularEnable, 1);
  // Both fog modes are set to none first, then table fog is preferred over vertex fog. The start
  // and end come from SetFog, which has already scaled them to 0–1 when table fog is used without
  // w-fog.
  if (dev_.settings.fog) {
    d.SetRenderState(GpuState::FogVertexMode, platform::kGpuFogNone);
    d.SetRenderState(GpuState::FogTableMode, platform::kGpuFogNone);
    d.SetRenderState(GpuState::FogEnable, 1);
    d.SetRenderState(GpuState::FogColour, fogColour_);
    if (deviceCaps_.tableFog) {
      d.SetRenderState(GpuState::FogTableMode, platform::kGpuFogLinear);
      d.SetRenderState(GpuState::FogStart, platform::GpuFloatBits(fogStartSent_));
      d.SetRenderState(GpuState::FogEnd, platform::GpuFloatBits(fogEndSent_));
    } else if (deviceCaps_.vertexFog) {
      d.SetRenderState(GpuState::FogVertexMode, platform::kGpuFogLinear);
      d.SetRenderState(GpuState::FogStart, platform::GpuFloatBits(fogStartSent_));
      d.SetRenderState(GpuState::FogEnd, platform::GpuFloatBits(fogEndSent_));
      d.SetRenderState(GpuState::RangeFogEnable, 0);
    }
  } else {
    d.SetRenderState(GpuState::FogEnable, 0);
  }
  // The world matrix is sent once. RecoverLostDevice clears worldSet_, so it is sent again after a
  // reset.
  if (!worldSet_) {
    SetTransform(platform::GpuTransform::World, world_);
    worldSet_ = true;
  }
  ApplyCamera();
  // ApplyProjection clears the orthographic pixel scales. SetFieldOfView below then rebuilds the
  // perspective from the current view window and depth range and sends it again.
  ApplyProjection();
  BindStage(0, -1);
  SetFieldOfView(fov_);
  currentShader_ = -1;
  stageCount_ = 0;
  batchPage_ = -1;
  lighting_ = true;
  BindSingleTexture();
  MarkBuffersFull();
  // The statistics block is zeroed for each frame, as triangles_ is above.
  GetRendererStats() = RendererStats{};
  return true;
}

// Pending batched geometry goes first, then the queued entities, all before EndScene. EndScene is
// called only when BeginScene succeeded this frame.
void CD3DRenderer::EndFrame() {
  if (!dev_.device) return;
  DrawBatch();
  DrawQueue();
  UnbindStages();
  if (inScene_) {
    dev_.device->EndScene();
    inScene_ = false;
  }
}

// Acts only when Present reports a lost device. If the device is still lost, it waits 100 ms and
// returns, so the next Present tries again. When the device is ready to be reset, it is recovered.
void CD3DRenderer::Present() {
  if (!dev_.device) return;
  if (dev_.device->Present() != platform::GpuResult::DeviceLost) return;
  platform::GpuResult level = dev_.device->TestCooperativeLevel();
  if (level == platform::GpuResult::DeviceLost) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return;
  }
  if (level == platform::GpuResult::DeviceNotReset) RecoverLostDevice();
}

// Everything tied to the device is unlocked, unbound and released before Reset, because the reset
// needs them gone. After the reset, the pages are downloaded again and the baseline states and
// gamma are re-sent.
void CD3DRenderer::RecoverLostDevice() {
  platform::GpuDevice& d = *dev_.device;
  UnlockBuffers();
  d.SetStreamSource(nullptr, platform::GpuVertexLayout::Textured);
  d.SetIndices(nullptr, 0);
  boundVertices_ = boundIndices_ = nullptr;
  ReleaseTexturePages();
  D3DReleaseBuffers(dev_);
  // On failure the error is reported and the renderer is left with its buffers and texture pages
  // released.
  if (!d.Reset(dev_.params) || !D3DCreateBuffers(dev_)) {
    ReportError(1, 0, "D3D: the device could not be restored");
    return;
  }
  DownloadAllTexturePages();
  SetInitialStates();
  SendGammaRamp();
  // Every byte becomes 0xFF, so each int32_t field reads -1 and the cached states no longer match
  // what a fresh device holds. worldSet_ false makes the next BeginFrame resend the world matrix.
  std::memset(&applied_, 0xFF, sizeof(applied_));
  worldSet_ = false;
}

void CD3DRenderer::Clear() {
  if (!dev_.device) return;
  uint32_t flags = 0;
  if (clearFlags_ & 1) flags |= platform::kGpuClearColour;
  if (clearFlags_ & 2) flags |= platform::kGpuClearDepth;
  // Colour clears to 0 and depth to 1.0. With both flags off, Clear is still called with flags 0.
  dev_.device->Clear(flags, 0, 1.0f, 0);
}

void CD3DRenderer::SetClearFlags(bool colour, bool depth) {
  // For example, colour on and depth off gives 1.
  clearFlags_ = (colour ? 1u : 0u) | (depth ? 2u : 0u);
}

void CD3DRenderer::Begin2D() {
  DrawBatch();
  // A 640 × 480 virtual screen. In a 1280 × 960 window this sets orthoPixelsX_ = orthoPixelsY_ =
  // 2.
  SetOrthographic(640.0f, 480.0f);
}

void CD3DRenderer::BeginOverlay() {
  DrawBatch();
  DrawQueue();
  // From here to the end of the frame, entities are drawn at once rather than queued.
  immediateEntities_ = true;
  camPos_ = {0, 0, 0};
  camTarget_ = {0, 0, 100};
  camUp_ = {0, 1, 0};
  // The overlay's camera is no view of the city: what picking and the lot
  // grid read between frames stays the world's.
  const Mat43 world = PublishedViewMatrix();
  ApplyCamera();
  // ApplyCamera published the overlay camera, so the world matrix saved above is put back.
  PublishViewMatrix(world);
  // One unit per window pixel, so orthoPixelsX_ and orthoPixelsY_ become 1.
  SetOrthographic(float(width_), float(height_));
  if (filteringLevel_ == 0) dirty_ = true;  // the interface keeps its own filters
  BindStage(0, 0);
  if (dev_.device) dev_.device->SetRenderState(GpuState::FogEnable, 0);
}

// Only flushes. The camera and projection stay as the overlay left them until the next BeginFrame
// or ApplyCamera.
void CD3DRenderer::EndOverlay() {
  DrawBatch();
  DrawQueue();
}

// ---- Camera and projection -----------------------------------------------------

void CD3DRenderer::SetTransform(platform::GpuTransform which, const float* m) {
  // Ignored when there is no device.
  if (dev_.device) dev_.device->SetTransform(which, m);
}

// Maps 0..w and 0..h onto clip space with y flipped. With the full window and w = 640, x = 0 goes
// to -1 and x = 640 to +1. With h = 480, y = 0 goes to +1 (top) and y = 480 to -1. Depth is scaled
// by 1/10000.
void CD3DRenderer::SetOrthographic(float w, float h) {
  // A non-positive size records 0, the same value as under perspective.
  orthoPixelsX_ = w > 0 ? float(width_) / w : 0;
  orthoPixelsY_ = h > 0 ? float(height_) / h : 0;
  const ViewWindow& v = g_ViewWindow;
  float m[16];
  Identity(m);
  m[0] = 2.0f / (w * (v.right - v.left));
  m[5] = -2.0f / (h * (v.top - v.bottom));
  m[10] = 1.0f / 10000.0f;
  m[12] = -2.0f * v.left / (v.right - v.left) - 1.0f;
  m[13] = 2.0f * (1.0f - v.top) / (v.top - v.bottom) + 1.0f;
  m[15] = 1.0f;
  SetTransform(platform::GpuTransform::Projection, m);
}

// degrees is the full angle; a is half of it in radians, and c is its cotangent. At 90° in a 640 ×
// 480 window, c = 1 and aspect = 4/3, giving m[0] = 0.75 and m[5] = 1.
void CD3DRenderer::SetFieldOfView(float degrees) {
  fov_ = degrees;
  q_ = far_ / (far_ - near_);
  qn_ = q_ * near_;
  const ViewWindow& v = g_ViewWindow;
  const float a = degrees * 3.14159265f / 360.0f;
  const float c = std::cos(a) / std::sin(a);
  const float hx = 1.0f / (v.right - v.left), hy = 1.0f / (v.top - v.bottom);
  // Before Open, height_ is -1, so 4:3 is used.
  const float aspect = height_ > 0 ? float(width_) / float(height_) : 4.0f / 3.0f;
  float* m = projection_;
  std::memset(m, 0, sizeof(projection_));
  m[0] = hx * c / aspect;
  m[5] = c * hy;
  // These shift the centre for a partial view window. With the full window both are 0.
  m[8] = -1.0f - 2.0f * hx * (v.left - 0.5f);
  m[9] = -1.0f - 2.0f * hy * (v.bottom - 0.5f);
  // Together these give z' = q·z − qn with w = z. z = near maps to 0 and z = far maps to q(far −
  // near)/far = 1.
  m[10] = q_;
  m[11] = 1.0f;
  m[14] = -qn_;
  g_D3DProjectionScale[0] = m[0];
  g_D3DProjectionScale[1] = m[5];
  SetTransform(platform::GpuTransform::Projection, m);
  // Passes the same frustum on to SetProjection. Before Open, 640 × 480 stands in for the window.
  UpdateViewVolume();
}

// Rebuilds and resends the perspective with the current field of view.
void CD3DRenderer::SetDepthRange(float nearPlane, float farPlane) {
  near_ = nearPlane;
  far_ = farPlane;
  SetFieldOfView(fov_);
}

void CD3DRenderer::UpdateViewVolume() {
  const float w = width_ > 0 ? float(width_) : 640.0f, h = height_ > 0 ? float(height_) : 480.0f;
  SetProjection(w, h, fov_, near_, far_, q_, qn_);
}

void CD3DRenderer::ApplyCamera() {
  // Geometry batched so far belongs to the old view, so it is drawn before the view changes.
  DrawBatch();
  // A camera directly above or below its target (x and z within 0.01) is replaced by the default
  // camera at the origin looking toward +z.
  if (std::fabs(camPos_.x - camTarget_.x) <= 0.01f && std::fabs(camPos_.z - camTarget_.z) <= 0.01f) {
    camPos_ = {0, 0, 0};
    camTarget_ = {0, 0, 100};
  }
  Mat43 v;
  MatLookAt(camPos_.x, camPos_.y, camPos_.z, camTarget_.x, camTarget_.y, camTarget_.z, camUp_.x,
            camUp_.y, camUp_.z, v);
  // Copies the 4 × 3 result into a row-major 4 × 4 whose last column is 0, 0, 0, 1. Row 3 holds
  // the translation.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) view_[r * 4 + c] = v.m[r][c];
    view_[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
  }
  std::memcpy(g_D3DViewMatrix, view_, sizeof(view_));
  PublishViewMatrix(v);
  SetTransform(platform::GpuTransform::View, view_);
}

void CD3DRenderer::ApplyProjection() {
  // Zero scales mark perspective as in force. The stored matrix is sent without being rebuilt.
  orthoPixelsX_ = orthoPixelsY_ = 0;
  SetTransform(platform::GpuTransform::Projection, projection_);
}

ViewPitch* CD3DRenderer::GetViewPitch(ViewPitch* out) {
  if (!out) return out;
  float pitch = 90.0f;
  // Only an exact (0, 1, 0) up vector is measured; any other up reports 90.
  if (!(camUp_.x == 0.0f && camUp_.y == 1.0f && camUp_.z == 0.0f)) {
    pitch = 90.0f;
  } else {
    const float dx = camPos_.x - camTarget_.x, dz = camPos_.z - camTarget_.z;
    // Camera 100 above the target at a horizontal distance of 100 gives atan2(100, 100) = 45°, so
    // the pitch is -45. With a 90° field of view, lower becomes -90 and upper 0.
    pitch = -std::atan2(camPos_.y - camTarget_.y, std::sqrt(dx * dx + dz * dz)) * 57.29578f;
  }
  out->centre = pitch;
  out->lower = pitch - fov_ * 0.5f;
  out->upper = pitch + fov_ * 0.5f;
  return out;
}

// Overwrites only the translation row of view_, keeping the camera's rotation until the next
// ApplyCamera.
void CD3DRenderer::SetViewOffset(float x, float y, float z) {
  view_[12] = x;
  view_[13] = y;
  view_[14] = z;
  std::memcpy(g_D3DViewMatrix, view_, sizeof(view_));
  // The published view stays the camera's: the panels' offset views must not
  // move where picking and the lot grid find the city between frames.
  SetTransform(platform::GpuTransform::View, view_);
}

void CD3DRenderer::SetViewWindow(float left, float right, float bottom, float top) {
  if (right == left || top == bottom) return;  // an empty window would divide by zero
  // Takes effect only when SetOrthographic or SetFieldOfView next builds a projection.
  g_ViewWindow = {left, right, bottom, top};
}

// ---- Lighting and fog ----------------------------------------------------------

void CD3DRenderer::SetLightRamps(uint32_t diffuse, uint32_t ambient, uint32_t rampStep,
                                 uint32_t rampBase, int32_t, float overbrightScale, float lightX,
                                 float lightY, float lightZ, int32_t) {
  // The two int32_t arguments are ignored.
  BuildLightRamps(diffuse, ambient, rampStep, rampBase, overbrightScale);
  g_LightDirection = {lightX, lightY, lightZ};
}

// Only stores values; the device receives them at the next BeginFrame. The fourth argument is
// ignored.
void CD3DRenderer::SetFog(uint32_t colour, float start, float end, float) {
  fogColour_ = colour;
  fogStart_ = start;
  fogEnd_ = end;
  // Table fog without w-fog takes a depth fraction. With near 1 and far 30000, a start of 1000 is
  // sent as 999 / 29999 ≈ 0.0333.
  if (deviceCaps_.tableFog && !deviceCaps_.wFog && far_ != near_) {
    fogStartSent_ = (start - near_) / (far_ - near_);
    fogEndSent_ = (end - near_) / (far_ - near_);
  } else {
    fogStartSent_ = start;
    fogEndSent_ = end;
  }
  // A start of 1000 and an end of 3000 give 255 / 2000 = 0.1275. Equal ends give 0.
  fogScale_ = end != start ? 255.0f / (end - start) : 0.0f;
}

// Affects the device only. The next BeginFrame turns fog back on if the settings ask for it.
void CD3DRenderer::DisableFog() {
  if (dev_.device) dev_.device->SetRenderState(GpuState::FogEnable, 0);
}

// ---- Back buffer ----------------------------------------------------------------

bool CD3DRenderer::ReadTarget(platform::GpuImage& image) {
  if (!dev_.device) return false;
  // Drawn first, so the read includes geometry still waiting in the batch.
  DrawBatch();
  return dev_.device->ReadBackBuffer(image) && image.pixels;
}

namespace {
BackBufferFormat FormatCode(platform::GpuFormat f) {
  switch (f) {
    case platform::GpuFormat::A8R8G8B8: return kBackBufferA8R8G8B8;
    case platform::GpuFormat::X8R8G8B8: return kBackBufferX8R8G8B8;
    case platform::GpuFormat::X1R5G5B5: return kBackBufferX1R5G5B5;
    case platform::GpuFormat::A1R5G5B5: return kBackBufferA1R5G5B5;
    case platform::GpuFormat::R5G6B5: return kBackBufferR5G6B5;
    default: return kBackBufferOther;
  }
}
}  // namespace

// pixels is set to null first, so callers see null on failure. A second lock while one is held
// returns null. The caller edits a copy held in locked_.
void CD3DRenderer::LockBackBuffer(void** pixels, int32_t* width, int32_t* height, int32_t* pitch,
                                  BackBufferFormat* format) {
  if (pixels) *pixels = nullptr;
  if (backBufferLocked_ || !ReadTarget(locked_)) return;
  backBufferLocked_ = true;
  if (pixels) *pixels = locked_.pixels.get();
  if (width) *width = locked_.width;
  if (height) *height = locked_.height;
  if (pitch) *pitch = locked_.pitch;
  if (format) *format = FormatCode(locked_.format);
}

// Writes the copy, edited or not, back to the back buffer, then drops it.
void CD3DRenderer::UnlockBackBuffer() {
  if (!backBufferLocked_) return;
  backBufferLocked_ = false;
  if (dev_.device) dev_.device->WriteBackBuffer(locked_);
  locked_ = platform::GpuImage{};
}

// Returns 1 with a buffer the caller must release with free, or 0 with null. Rows come out bottom
// row first, each pixel packed as b << 16 | g << 8 | r.
int32_t CD3DRenderer::ReadBackBuffer(uint32_t** pixels, int32_t* width, int32_t* height) {
  if (pixels) *pixels = nullptr;
  platform::GpuImage image;
  if (!pixels || !ReadTarget(image)) return 0;
  const int32_t w = image.width, h = image.height;
  auto* out = static_cast<uint32_t*>(std::malloc(size_t(w) * size_t(h) * 4));
  if (!out) return 0;
  // Any format not 4 bytes wide is read as 16-bit 5:6:5.
  const bool wide = platform::GpuFormatBytes(image.format) == 4;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = image.pixels.get() + size_t(y) * size_t(image.pitch);
    uint32_t* dst = out + size_t(h - 1 - y) * size_t(w);  // last screen row first
    for (int32_t x = 0; x < w; ++x) {
      uint32_t r, g, b;
      if (wide) {
        uint32_t p;
        std::memcpy(&p, row + 4 * x, 4);
        r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      } else {
        uint16_t p;
        std::memcpy(&p, row + 2 * x, 2);
        r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        // Each channel is widened by repeating its top bits: a 5-bit 16 becomes 128 | 4 = 132, and
        // a full 31 or 63 becomes 255.
        r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
      }
      dst[x] = (b << 16) | (g << 8) | r;
    }
  }
  *pixels = out;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}
