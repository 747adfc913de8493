// Every texture detail, colour depth and filtering a player can choose draws
// the same ground as High texture detail, on both renderers. The ground is
// drawn as the generated models draw their faces: a small solid-colour
// texture packed on a shared page among textures of other colours, read at
// its middle, in a group whose pages the lower texture details halve first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver_leaks.h"
#include "frame_read_back.h"
#include "engine/core/memory.h"
#include "engine/render/d3d_renderer.h"
#include "engine/render/shader_mode.h"
#include "engine/render/soft_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/model.h"
#include "engine/scene/texture.h"
#include "platform/sdl/gl_gpu.h"
#include "sanitizer_build.h"

namespace {

constexpr int32_t kSide = 4;  // the generated models' solid-colour textures
// Bytes R G B A; the ground's green among the colours of its page.
constexpr uint32_t kGround = 0xFF3A8A4Fu;
constexpr uint32_t kNeighbours[] = {0xFF8A8A8Au, 0xFF2020C0u, 0xFFE0E0E0u, 0xFF3A4A5Au,
                                    0xFF101010u, 0xFF20A0E0u, 0xFFC0C4C8u};
// Reduction priorities and border of the land round the city.
constexpr uint8_t kLandOptions[kTexOptionCount] = {2, 3, 2, 12, 0, 1};

enum class Api { OpenGl, Software };

struct Frame {
  Api api;
  int32_t texDetail, bitDepth, filtering;
};

std::string Name(const Frame& f) {
  return std::string(f.api == Api::OpenGl ? "OpenGL" : "software") + " texture detail " +
         std::to_string(f.texDetail) + ", " + std::to_string(f.bitDepth) + "-bit, " +
         (f.filtering ? "linear" : "point") + " filtering";
}

// One texture system with the land's page, a ground quad drawn from it, and
// a renderer drawing it at one setting.
class GroundScene {
 public:
  GroundScene() {
    MemoryManager().Init(64 << 20, 16);
    TexSysCreate();
    ModSysCreate();
    TexSysBeginGroup("Land");
    TexSysSetLoadOptions(kLandOptions);
    // A wider texture first (packing takes the largest first) puts the
    // small ones off the grid of the page's halvings, as in the game; the
    // ground's texture sits in the middle of its neighbours.
    AddSolid(0xFF0000FFu, 2 * kSide);
    for (size_t i = 0; i < std::size(kNeighbours); ++i) {
      if (i == std::size(kNeighbours) / 2) slot_ = AddSolid(kGround);
      AddSolid(kNeighbours[i]);
    }
    TexSysBuildPages();
    const Vec3 p[4] = {{-300, 0, -300}, {300, 0, -300}, {300, 0, 300}, {-300, 0, 300}};
    const TexCoord uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    ground_.handles[0] = ModSysCreateSelfBuiltModel(1, 4, p, uv, nullptr);
    ground_.count = 1;
    ModSysAddTriangle(0, 2, 1);  // facing up
    ModSysAddTriangle(0, 3, 2);
    ModSysEndPrimitive(ground_.handles[0], 0, 0, uint16_t(slot_));
  }
  ~GroundScene() {
    ModSysDestroy();
    TexSysDestroy();
    MemoryManager().Shutdown();
  }

  // The frame as 0x00BBGGRR rows, bottom row first; empty when the renderer
  // cannot open here.
  std::vector<uint32_t> Draw(const Frame& f) {
    RendererSettings settings{};
    settings.width = 640;
    settings.height = 480;
    settings.windowed = 1;
    settings.bitDepth = settings.texBitDepth = uint8_t(f.bitDepth);
    settings.texDetail = f.texDetail;
    std::unique_ptr<CRenderer> r;
    platform::GpuSystemFactory old;
    if (f.api == Api::OpenGl) {
      old = platform::SetGpuSystemFactory([] { return platform::CreateGlGpuSystem(); });
      D3DForgetEnumeration();
      r = std::make_unique<CD3DRenderer>();
    } else {
      r = CreateSoftwareRenderer();
    }
    std::vector<uint32_t> out;
    if (r->Open(nullptr, nullptr, &settings)) {
      SetRenderer(r.get());
      r->SetFilteringLevel(f.filtering);
      out = DrawWith(*r);
      r->Close();
      SetRenderer(nullptr);
    }
    if (f.api == Api::OpenGl) {
      platform::SetGpuSystemFactory(old);
      D3DForgetEnumeration();
    }
    return out;
  }

 private:
  int32_t AddSolid(uint32_t colour, int32_t width = kSide) {
    textures_.push_back(std::make_unique<CTexture>());
    CTexture& t = *textures_.back();
    t.flags = kTexFlagOpaque;
    t.width = width;
    t.height = kSide;
    t.uSize = float(width);
    t.vSize = float(kSide);
    t.pixels = static_cast<uint32_t*>(MEM_ALLOC(size_t(width) * kSide * 4));
    for (int32_t i = 0; i < width * kSide; ++i) t.pixels[i] = colour;
    return TexSysAddTexture(&t, 0);
  }

  std::vector<uint32_t> DrawWith(CRenderer& r) {
    // The world's first stage: linear filters with point mip-maps, which
    // point filtering turns to nearest texels.
    ShaderMode shader[1] = {ModulatingShader("ground", kFilterLinear, kFilterPoint, -0.5f)};
    shader[0].softwareFlags = kShaderSoftFloor;
    // Looking down over the ground as the city camera does: near texels big,
    // far ones small.
    BeginLitFrame(r, {&ground_}, shader, 53.0f, 0xFFFFFFFF, {0, 40, -120});
    DrawModelAt(r, ground_, 0, {0, 0, 0});
    return PresentAndReadBack(r);
  }

  std::vector<std::unique_ptr<CTexture>> textures_;
  int32_t slot_ = -1;
  ModelLodSet ground_{};
};

// Pixels of the ground (the lower half of the frame, which it fills) that
// differ from the High frame's by more than `tolerance` in a channel.
int32_t GroundPixelsOff(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& high,
                        int32_t tolerance) {
  int32_t off = 0;
  for (size_t i = 0; i < 640u * 200u; ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int((frame[i] >> shift) & 0xFF), b = int((high[i] >> shift) & 0xFF);
      if (std::abs(a - b) > tolerance) {
        ++off;
        break;
      }
    }
  }
  return off;
}

TEST(TextureDetail, EveryChoiceDrawsTheGroundAsHighDoes) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  IgnoreDriverAllocations(true);
  for (Api api : {Api::OpenGl, Api::Software}) {
    for (int32_t bitDepth : {16, 32}) {
      for (int32_t filtering : {0, 1}) {
        std::vector<uint32_t> high;
        for (int32_t texDetail : {2, 1, 0}) {
          const Frame f{api, texDetail, bitDepth, filtering};
          SCOPED_TRACE(Name(f));
          const std::vector<uint32_t> frame = GroundScene().Draw(f);
          if (frame.empty() && api == Api::OpenGl) {
            IgnoreDriverAllocations(false);
            GTEST_SKIP() << "no OpenGL 3.3 context here";
          }
          ASSERT_EQ(frame.size(), 640u * 480u);
          if (texDetail == 2) {
            high = frame;
            // The ground fills the bottom of the frame.
            EXPECT_NE(frame[320], 0u);
            continue;
          }
          const int32_t off = GroundPixelsOff(frame, high, 12);
          EXPECT_EQ(off, 0) << off << " ground pixels differ from the High frame";
        }
      }
    }
  }
  IgnoreDriverAllocations(false);
}

}  // namespace
