// The building editor's preview ground on the software renderer: the grass
// and the lot's pavement lie in the world, under the building, as the
// hardware renderer draws them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/render/soft_renderer.h"
#include "presentation_fixture.h"
#include "visuals/scene/editor_lot.h"

namespace {

class EditorLotTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    ASSERT_TRUE(OpenSoftware640(renderer_));
    renderer_.AttachTextureSystem(TheTextureSystem());
  }
  void TearDown() override {
    renderer_.Close();
    PresentationTest::TearDown();
  }
  CSoftwareRenderer renderer_;
};

// Seen from above and in front of the lot, as the preview's camera looks at
// it: the bottom half of the picture is ground, grass round the pavement.
TEST_F(EditorLotTest, TheGroundLiesUnderTheViewOnTheSoftwareRenderer) {
  const int32_t grass = OwnPageTexture(16, 0xFF00C000u);
  const int32_t pavement = OwnPageTexture(16, 0xFF808080u);
  renderer_.DownloadAllTexturePages();
  ASSERT_TRUE(renderer_.BeginFrame());
  renderer_.Clear();
  uint16_t* pixels = const_cast<uint16_t*>(renderer_.ColourBuffer());
  std::memset(pixels, 0, size_t(kSoftWidth) * kSoftHeight * 2);
  renderer_.SetCameraPosition(kEditorLotExtent / 2, 60.0f, -40.0f);
  renderer_.SetCameraTarget(kEditorLotExtent / 2, 0.0f, kEditorLotExtent / 2);
  renderer_.ApplyCamera();
  renderer_.UpdateViewVolume();
  DrawEditorLot(renderer_, grass, pavement);
  std::map<uint16_t, int> colours;
  int empty = 0;
  for (int y = kSoftHeight / 2; y < kSoftHeight; ++y)
    for (int x = 0; x < kSoftWidth; ++x) {
      const uint16_t p = pixels[y * kSoftWidth + x];
      if (p == 0) ++empty;
      else ++colours[p];
    }
  EXPECT_EQ(empty, 0);
  ASSERT_EQ(colours.size(), 2u);  // grass and pavement, each a good part
  for (const auto& [colour, count] : colours) EXPECT_GT(count, kSoftWidth * kSoftHeight / 20) << colour;
  renderer_.EndFrame();
}

}  // namespace
