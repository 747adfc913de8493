/*
 * Exercises the texture source language: ParseTextureSource reads statements (output, texture,
 * fills and shapes, pixels blocks, png loads, shared drawings, crop, text) into a TextureSource
 * whose textures hold 4-byte RGBA texels, and the tests read those texels back. TextureOutputs,
 * ScaleTexture, IsPictureOutput and PicturePixels are then checked against parsed sources. The
 * tests that need files on disk write them to a temporary folder named with the process id, point
 * the parser's folder argument at it, and remove it at the end.
 */
#include "tools/texconv/texture_source.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/scene/texture.h"

namespace {

// Texels are packed rows of four bytes, so (x, y) starts at (y * width + x) * 4; for (3, 2) in a
// 4-wide texture that is byte 44. Callers keep x and y inside the texture.
std::array<uint8_t, 4> Texel(const TextureImage& t, int x, int y) {
  const uint8_t* p = &t.texels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The folder "." resolves relative file names. A failed parse reports its error through
// EXPECT_TRUE but still returns the partly filled source.
TextureSource Parse(const std::string& text) {
  TextureSource source;
  std::string error;
  EXPECT_TRUE(ParseTextureSource(text, ".", source, error)) << error;
  return source;
}

// The rect reaches past the 8 by 4 texture, so only x 6..7 and y 2..3 turn red. Its alpha of 0x80
// is stored as given rather than blended over the fill. In the second texture, the one-texel green
// frame covers the checker's outer ring.
TEST(TextureSourceTest, DrawsShapesClippedToTheTexture) {
  TextureSource s = Parse(
      "output gamedata2\\X\\textures.gtd  # a set\n"
      "texture 8 4 #102030\n"
      "rect 6 2 10 10 #FF000080\n"
      "texture 4 4\n"
      "checker 2 #FFFFFF #000000\n"
      "frame 1 #00FF00\n");
  ASSERT_EQ(s.textures.size(), 2u);
  const TextureImage& a = s.textures[0];
  EXPECT_EQ(Texel(a, 0, 0), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(Texel(a, 7, 3), (std::array<uint8_t, 4>{255, 0, 0, 0x80}));
  EXPECT_EQ(Texel(a, 5, 3), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 255}));
  const TextureImage& b = s.textures[1];
  EXPECT_EQ(Texel(b, 0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Texel(b, 1, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(Texel(b, 2, 1), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  // The text after '#' is a comment, so it does not become part of the output name.
  EXPECT_EQ(TextureOutputs(s), std::vector<std::string>{"gamedata2\\X\\textures.gtd"});
}

// The pixels block starts at (1, 1). The row "r.b" sets red at x 1 and blue at x 3, and its dot
// leaves the white fill at x 2. The row "bbbbbb" on y 2 is clipped to x 1..3 by the 4-wide
// texture.
TEST(TextureSourceTest, PixelRowsUseTheirKeysAndLeaveDotsAlone) {
  TextureSource s = Parse(
      "output a.tex\nkey r #FF0000\nkey b #0000FF\ntexture 4 3 #FFFFFF\nflags ownpage\n"
      "pixels 1 1\nr.b\nbbbbbb\nend\n");
  const TextureImage& t = s.textures[0];
  EXPECT_EQ(t.flags, kTexFlagOwnPage);
  EXPECT_EQ(Texel(t, 1, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Texel(t, 2, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(Texel(t, 3, 2), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // clipped at the edge
  EXPECT_EQ(Texel(t, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

// Two parses of the same text give identical texels, so the noise does not depend on the run, yet
// neighbouring texels still differ.
TEST(TextureSourceTest, NoiseIsTheSameEveryTime) {
  const char* text = "output a.tex\ntexture 8 8 #808080\nnoise 5 20\n";
  TextureSource a = Parse(text), b = Parse(text);
  EXPECT_EQ(a.textures[0].texels, b.textures[0].texels);
  EXPECT_NE(Texel(a.textures[0], 0, 0), Texel(a.textures[0], 1, 0));
}

// Each variants width replaces the %d in the output path. Scaling by 1024 / 640 = 1.6 turns the 10
// by 10 texture into 16 by 16.
TEST(TextureSourceTest, VariantsNameOneOutputPerWidth) {
  TextureSource s = Parse("output g\\T%d\\textures.gtd\nvariants 640 1024\ntexture 10 10\n");
  EXPECT_EQ(TextureOutputs(s), (std::vector<std::string>{"g\\T640\\textures.gtd", "g\\T1024\\textures.gtd"}));
  TextureImage big = ScaleTexture(s.textures[0], 1024.0f / 640.0f);
  EXPECT_EQ(big.width, 16);
  EXPECT_EQ(big.height, 16);
}

// A 2 by 1 texture, black then (200, 100, 50), doubled to 4 by 2. The outer texels keep their
// colours. Texel (1, 0) takes a quarter of the second colour: 200/4 = 50, 100/4 = 25, and 50/4 =
// 12.5 rounds to 13.
TEST(TextureSourceTest, ScalingKeepsFlatColoursAndBlendsEdges) {
  TextureImage t{0, 2, 1, {0, 0, 0, 255, 200, 100, 50, 255}};
  TextureImage s = ScaleTexture(t, 2.0f);
  ASSERT_EQ(s.width, 4);
  EXPECT_EQ(Texel(s, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(Texel(s, 3, 1), (std::array<uint8_t, 4>{200, 100, 50, 255}));
  EXPECT_EQ(Texel(s, 1, 0), (std::array<uint8_t, 4>{50, 25, 13, 255}));
}

// Each source must fail, and its message must contain the fragment. In a "line N" fragment, lines
// count from 1. The 641 by 480 .tga case fails as a picture, and the variants case fails because
// its output lacks %d.
TEST(TextureSourceTest, BadSourcesNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"output a.tex\nfill #FFFFFF\n", "line 2: no texture started"},
      {"output a.tex\ntexture 300 4\n", "larger than a texture page"},
      {"output a.tex\ntexture 8 8\ncrop 4 0 5 8\n", "line 3: number missing or out of range"},
      {"output a.tex\ntexture 4 4\nfill #FFF\n", "line 3: expected a colour"},
      {"output a.tex\ntexture 4 4\nrect 0 0 2\n", "line 3: number missing"},
      {"output a.tex\ntexture 4 4\nsparkle\n", "line 3: unknown statement sparkle"},
      {"output a.tex\ntexture 4 4\npixels 0 0\nx\nend\n", "line 4: a pixel row uses a character"},
      {"output a.tex\ntexture 4 4\npixels 0 0\n", "pixels without end"},
      {"output a.tex\ntexture 4 4\ntexture 4 4\n", "exactly one texture"},
      {"texture 4 4\n", "no output given"},
      {"output a.gtd\nvariants 640\ntexture 4 4\n", "variants need %d"},
      {"output a.tex\ntexture 4 4 #000000 extra\n", "line 2: unexpected extra"},
      {"output a.tex\ntexture 4 4\nfill #000000 extra\n", "line 3: unexpected extra"},
      {"output a.tex\ntexture png missing.png\n", "line 2: cannot read"},
      {"output a.tga\ntexture 641 480\n", "line 2: expected texture <width> <height>"},
      {"output a.tga\ntexture 64 64\ntext c 10 12 #FFFFFF\n", "line 3: expected a face file"},
      {"output a.tga\ntexture 64 64\ntext c 10 12 #FFFFFF Nope.ttf Hi\n", "line 3: cannot open the face"},
  };
  for (const Case& c : cases) {
    TextureSource s;
    std::string error;
    EXPECT_FALSE(ParseTextureSource(c.text, ".", s, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
  }
}

// The extra argument gives the folder the face file is read from. A .tga output of 640 by 480 is a
// picture.
TEST(TextureSourceTest, PicturesAreFullScreenSizedAndDrawText) {
  TextureSource s;
  std::string error;
  ASSERT_TRUE(ParseTextureSource("output language\\usa\\loading.tga\ntexture 640 480 #000000\n"
                                 "text c 100 40 #F80000 DejaVuSans-Bold.ttf Loading\n",
                                 ".", s, error, RC_DEJAVU_DIR))
      << error;
  ASSERT_TRUE(IsPictureOutput(s));
  const TextureImage& t = s.textures.front();
  ASSERT_EQ(t.width, 640);
  // The text is centred, above its baseline, in the text colour.
  int32_t left = 640, right = -1, red = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      // The black fill leaves red 0 wherever no text was drawn, so only the text's texels are
      // counted.
      if (Texel(t, x, y)[0] == 0) continue;
      EXPECT_LE(y, 110) << x << "," << y;
      left = std::min(left, x), right = std::max(right, x);
      // Texels at exactly the text colour are counted; more than 100 shows the glyph interiors are
      // not all edge blends.
      red += Texel(t, x, y)[0] == 0xF8;
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_NEAR((left + right) / 2, 320, 4);
  // PicturePixels packs 1-5-5-5 values with the top bit clear. For #F8FC08, red F8 and green FC
  // each keep their top five bits, 31, and blue 08 gives 1, so the value is 0x7FE1.
  const std::vector<uint16_t> pixels = PicturePixels(t);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(PicturePixels(Parse("output a.tga\ntexture 1 1 #F8FC08\n").textures[0])[0], 0x7FE1);
}

// Text is UTF-8: a character beyond ASCII is one glyph, not one per byte.
TEST(TextureSourceTest, TextIsReadAsUtf8) {
  TextureSource s;
  std::string error;
  ASSERT_TRUE(ParseTextureSource("output a.gtd\ntexture 48 16\ntext c 13 12 #FFFFFF DejaVuSans-Bold.ttf \u25b2\n", ".",
                                 s, error, RC_DEJAVU_DIR))
      << error;
  // No fill colour is given, so untouched texels have alpha 0 and any lit alpha marks the glyph.
  int32_t left = 48, right = -1;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 48; ++x)
      if (Texel(s.textures[0], x, y)[3] != 0) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GE(right, left);
  EXPECT_LT(right - left, 14);  // the three bytes' glyphs would span twice that
  EXPECT_NEAR((left + right) / 2, 24, 2);
}

// The libpng simplified writer stores a 3 by 2 RGBA image. The texels must match it byte for byte,
// including half alpha and a blue texel with alpha 0.
TEST(TextureSourceTest, ReadsPngFilesAsTexels) {
  auto folder = std::filesystem::temp_directory_path() / ("rc_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255, 1, 2, 3, 4, 5, 6, 7, 8};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, (folder / "p.png").c_str(), 0, rgba, 0, nullptr));
  TextureSource s;
  std::string error;
  ASSERT_TRUE(ParseTextureSource("output a.tex\ntexture png p.png\n", folder.string(), s, error)) << error;
  EXPECT_EQ(s.textures[0].width, 3);
  EXPECT_EQ(s.textures[0].height, 2);
  EXPECT_EQ(s.textures[0].texels, std::vector<uint8_t>(std::begin(rgba), std::end(rgba)));

  // Not a PNG: refused with the file's name.
  std::FILE* f = std::fopen((folder / "bad.png").c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  EXPECT_FALSE(ParseTextureSource("output a.tex\ntexture png bad.png\n", folder.string(), s, error));
  EXPECT_NE(error.find("bad.png"), std::string::npos);
  std::filesystem::remove_all(folder);
}

// A drawing kept in a file of its own is drawn by every source that names
// it: a picture and the textures cut from it show the same texels.
TEST(TextureSourceTest, ADrawingIsSharedAndTexturesAreCutFromIt) {
  auto folder = std::filesystem::temp_directory_path() / ("rc_draw_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::FILE* f = std::fopen((folder / "wall.draw").c_str(), "wb");
  // The drawing sets two green texels at (300, 10) and (301, 10) on top of a red gradient with
  // noise.
  std::fputs("gradient v #000000 #FF0000\nnoise 3 4\nkey g #00FF00\npixels 300 10\ngg\nend\n", f);
  std::fclose(f);
  TextureSource picture, left, right;
  std::string error;
  ASSERT_TRUE(ParseTextureSource("output a.tga\ntexture 640 480\ndraw wall.draw\n", folder.string(), picture, error))
      << error;
  ASSERT_TRUE(ParseTextureSource("output b.tex\ntexture 640 480\ndraw wall.draw\ncrop 0 0 256 240\n", folder.string(),
                                 left, error))
      << error;
  // Cropping from x 256 maps this texture's (x, y) to the picture's (x + 256, y). So (44, 10) is
  // the drawing's green texel, and (50, 200) matches the picture at (306, 200).
  ASSERT_TRUE(ParseTextureSource("output c.tex\ntexture 640 480\ndraw wall.draw\ncrop 256 0 128 240\n",
                                 folder.string(), right, error))
      << error;
  ASSERT_EQ(left.textures[0].width, 256);
  ASSERT_EQ(left.textures[0].height, 240);
  ASSERT_EQ(right.textures[0].width, 128);
  for (const auto& [x, y] : {std::pair{0, 0}, {255, 239}, {100, 120}})
    EXPECT_EQ(Texel(left.textures[0], x, y), Texel(picture.textures[0], x, y)) << x << "," << y;
  EXPECT_EQ(Texel(right.textures[0], 300 - 256, 10), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Texel(right.textures[0], 50, 200), Texel(picture.textures[0], 306, 200));

  // A drawing draws only: it starts no texture of its own; its faults name it.
  f = std::fopen((folder / "bad.draw").c_str(), "wb");
  std::fputs("fill #000000\ntexture 4 4\n", f);
  std::fclose(f);
  EXPECT_FALSE(ParseTextureSource("output a.tex\ntexture 4 4\ndraw bad.draw\n", folder.string(), left, error));
  // The error gives the source's line first, then the drawing's name and its own line, where the
  // texture statement sits.
  EXPECT_NE(error.find("line 3: bad.draw line 2: a drawing only draws"), std::string::npos) << error;
  EXPECT_FALSE(ParseTextureSource("output a.tex\ntexture 4 4\ndraw none.draw\n", folder.string(), left, error));
  EXPECT_NE(error.find("cannot read the drawing"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
