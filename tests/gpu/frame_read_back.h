#pragma once
// A small scene drawn as the game draws its world, on either renderer: a
// one-stage shader, the frame begun under an even light from an eye looking
// at the origin, models drawn where they stand, and the frame ended as the
// game ends it (the overlay, then the present) and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/shader_mode.h"
#include "engine/scene/entity.h"
#include "engine/scene/model.h"
#include "engine/scene/texture.h"

// The texture modulated by the light, with the filters given; depth tested
// and written, nothing culled, tested by alpha or blended.
inline ShaderMode ModulatingShader(const char* name, int32_t filter, int32_t mipFilter, float mipBias) {
  ShaderMode shader{};
  shader.name = name;
  shader.fill = kFillGouraud;
  shader.depthTest = shader.depthWrite = kStateOn;
  shader.depthCompare = kCmpLessEqual;
  shader.alphaTest = shader.alphaBlend = kStateOff;
  shader.cull = kCullNone;
  shader.stageCount = 1;
  shader.stages[0] = {2, 0, mipBias, filter, filter, mipFilter, kAddrWrap, kAddrWrap,
                      kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse, kOpModulate};
  shader.stages[1].state = kStageDisabled;
  return shader;
}

// The interface's shader: blended by alpha, bilinear, nearest mip level
// half a level sharper, no depth.
inline ShaderMode InterfaceShader() {
  ShaderMode shader = ModulatingShader("interface", kFilterLinear, kFilterPoint, -0.5f);
  shader.depthTest = shader.depthWrite = kStateOff;
  shader.alphaBlend = kStateOn;
  shader.srcBlend = kBlendSrcAlpha;
  shader.destBlend = kBlendInvSrcAlpha;
  return shader;
}

// Hands the renderer the textures, the models and the shaders, and begins a
// frame seen from `eye` towards the origin, lit evenly from above by
// `light`; fog stands far behind the scene (the software renderer has none).
inline void BeginLitFrame(CRenderer& r, std::initializer_list<const ModelLodSet*> models,
                          std::span<ShaderMode> shaders, float fieldOfView, uint32_t light, Vec3 eye) {
  r.AttachTextureSystem(TheTextureSystem());
  r.AttachModelSet(TheModelSystem());
  r.DownloadAllTexturePages();
  for (const ModelLodSet* m : models) r.PrepareModel(m->handles[0]);
  r.SetShaderTable(shaders.data(), int32_t(shaders.size()));
  r.SetFieldOfView(fieldOfView);
  r.SetDepthRange(1.0f, 3000.0f);
  r.SetClearFlags(true, true);
  r.SetFog(0xFF000000, 2000.0f, 3000.0f, 0.0f);
  EXPECT_TRUE(r.BeginFrame());
  r.Clear();
  r.SetLightRamps(0xFF000000, light, 0, 0, 0, 1.0f, 0, -1, 0, 0);
  r.SetCameraPosition(eye.x, eye.y, eye.z);
  r.SetCameraTarget(0, 0, 0);
  r.ApplyCamera();
  r.UpdateViewVolume();
  r.EnableLighting();
}

// Draws the model at `position`, turned by `yaw` degrees, with the shader
// of the table's entry `shader`.
inline void DrawModelAt(CRenderer& r, ModelLodSet& model, int32_t shader, Vec3 position, float yaw = 0) {
  r.SetShader(shader);
  CEntity e;
  e.SetModel(&model);
  e.rotation = {0, yaw, 0};
  e.scale = {1, 1, 1};
  e.position = position;
  e.Draw(PublishedViewMatrix());
}

// Ends the frame and reads it back: 0x00BBGGRR rows, bottom row first;
// empty unless the frame is 640 x 480.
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
