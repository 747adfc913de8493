/*
 * Builds textures from a line-based source text and turns them into output data. SourceParser
 * reads the text one statement a line: `texture` starts a blank or PNG-loaded image, and later
 * statements draw on the most recently started one through Canvas, Blob, Hash noise and DrawText.
 * `draw` runs the statements of another file on that texture, and `pixels` switches to reading
 * key-character rows until `end`. Once the text is read, Parse checks the result against the kind
 * of output its name ends in. The public functions name the variant outputs, load PNGs as RGBA,
 * scale textures and turn a picture into 24-bit BMP bytes or 15-bit pixels; texels are four bytes,
 * R G B A, top row first.
 */
#include "tools/texconv/texture_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "engine/render/fullscreen_image.h"
#include "engine/scene/texture.h"
#include "tools/tool_io.h"

namespace {

using Colour = std::array<uint8_t, 4>;

// Reads `#RRGGBB` or `#RRGGBBAA`; e.g. "#FF8000" gives 255,128,0,255. On failure `out` may already
// hold some channels.
bool ParseColour(const std::string& word, Colour& out) {
  // Only the two lengths with a `#` and three or four hex pairs are accepted.
  if (word.size() != 7 && word.size() != 9) return false;
  if (word[0] != '#') return false;
  // A 7-character colour leaves alpha opaque; a 9-character one overwrites it in the last pass.
  out[3] = 255;
  // Pair i starts after the `#` at i + 1, so for length 7 the loop runs i = 0, 2, 4 and fills
  // channels 0 to 2.
  for (size_t i = 0; i + 1 < word.size(); i += 2) {
    unsigned value = 0;
    for (char c : word.substr(i + 1, 2)) {
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                              : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    out[i / 2] = static_cast<uint8_t>(value);
  }
  return true;
}

// A texture being drawn: every operation clips to it.
struct Canvas {
  // The texels are R G B A bytes, row after row, `width` texels to a row.
  TextureImage& t;

  // A texel outside the texture is dropped, so shapes may hang over any edge.
  void Set(int32_t x, int32_t y, const Colour& c) {
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    std::copy(c.begin(), c.end(), t.texels.begin() + (static_cast<ptrdiff_t>(y) * t.width + x) * 4);
  }
  // Both ranges are clipped to the texture, and a zero or negative width or height draws nothing.
  void Rect(int32_t x0, int32_t y0, int32_t w, int32_t h, const Colour& c) {
    for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, t.height); ++y) {
      for (int32_t x = std::max(x0, 0); x < std::min(x0 + w, t.width); ++x) Set(x, y, c);
    }
  }
};

Colour Mix(const Colour& a, const Colour& b, float f) {
  Colour out;
  for (size_t i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(std::lround(static_cast<float>(a[i]) + (static_cast<float>(b[i]) - static_cast<float>(a[i])) * f));
  }
  return out;
}

// A soft ellipse round (cx, cy) with radii rx, ry: the colour, alpha too,
// falls off smoothly to nothing at its rim and each texel keeps the larger of
// its own channel and the blob's. Distances wrap round the edges, so a blob
// over an edge goes on at the far side and the texture still tiles.
void Blob(TextureImage& t, int32_t cx, int32_t cy, int32_t rx, int32_t ry, const Colour& c) {
  // C++ `%` keeps the sign of d, so the result is folded into about ±size/2; with width 64, cx =
  // 60 and x = 2, d = -58 becomes 6.
  auto wrapped = [](int32_t d, int32_t size) {
    d %= size;
    if (d > size / 2) d -= size;
    if (d < -size / 2) d += size;
    return static_cast<float>(d);
  };
  // Every texel is tested, since with wrapping the blob's bounding box can be split across the
  // edges.
  for (int32_t y = 0; y < t.height; ++y)
    for (int32_t x = 0; x < t.width; ++x) {
      const float dx = wrapped(x - cx, t.width) / static_cast<float>(rx);
      const float dy = wrapped(y - cy, t.height) / static_cast<float>(ry);
      const float d2 = dx * dx + dy * dy;
      if (d2 >= 1.0f) continue;
      // The falloff is 1 at the centre, 0.25 where d2 = 0.5 and 0 at the rim.
      const float f = (1.0f - d2) * (1.0f - d2);
      uint8_t* texel = &t.texels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
      for (size_t i = 0; i < 4; ++i)
        texel[i] = std::max(texel[i], static_cast<uint8_t>(std::lround(static_cast<float>(c[i]) * f)));
    }
}

// A fixed hash of a texel's place: the same source always draws the same noise.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  return h ^ (h >> 15);
}

// The string must be strictly longer than the tail, so a bare ".gtd" does not count.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// The characters of a UTF-8 line; a byte that starts no valid sequence is
// taken as the character of that number.
std::vector<uint32_t> CodePoints(const std::string& text) {
  // A byte below 0xC0, plain ASCII included, takes the invalid path and is kept as its own value.
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const uint32_t c = byte(i);
    // n is the count of continuation bytes the lead byte asks for.
    const size_t n = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    bool valid = n > 0;
    uint32_t cp = n == 3 ? c & 0x07 : n == 2 ? c & 0x0F : c & 0x1F;
    for (size_t k = 1; valid && k <= n; ++k) {
      // A sequence cut short by the end of the text or a bad continuation byte falls back to one
      // byte. E.g. C3 A9: cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (valid) {
      out.push_back(cp);
      i += n + 1;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// Draws one line of text with a TrueType face, blending by glyph coverage.
// x < 0 centres the line across the texture.
bool DrawText(TextureImage& t, const std::string& face_path, int32_t x, int32_t baseline,
              int32_t size, const Colour& colour, const std::string& text, std::string& error) {
  // The library and face are released at the end on every path after a successful start.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "cannot start FreeType";
    return false;
  }
  bool ok = FT_New_Face(library, face_path.c_str(), 0, &face) == 0 &&
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
  if (!ok) error = "cannot open the face " + face_path;
  for (int pass = 0; ok && pass < 2; ++pass) {  // measure, then draw
    int32_t pen = 0;
    for (uint32_t c : CodePoints(text)) {
      // A character FreeType cannot load is skipped in both passes and adds no advance.
      if (FT_Load_Char(face, c, pass ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) continue;
      if (pass) {
        const FT_Bitmap& b = face->glyph->bitmap;
        const int32_t left = x + pen + face->glyph->bitmap_left;
        const int32_t top = baseline - face->glyph->bitmap_top;
        for (uint32_t r = 0; r < b.rows; ++r) {
          for (uint32_t col = 0; col < b.width; ++col) {
            const int32_t px = left + static_cast<int32_t>(col), py = top + static_cast<int32_t>(r);
            if (px < 0 || py < 0 || px >= t.width || py >= t.height) continue;
            // Rows are stepped by `pitch`, which may be wider than the glyph.
            const float cover = static_cast<float>(b.buffer[static_cast<ptrdiff_t>(r) * b.pitch + col]) / 255.0f;
            uint8_t* texel = &t.texels[(static_cast<size_t>(py) * static_cast<size_t>(t.width) + static_cast<size_t>(px)) * 4];
            Colour under{texel[0], texel[1], texel[2], texel[3]};
            // Coverage and the colour's alpha both scale the blend, so a half-covered texel with
            // alpha 128 moves about a quarter of the way.
            Colour mixed = Mix(under, colour, cover * static_cast<float>(colour[3]) / 255.0f);
            std::copy(mixed.begin(), mixed.end(), texel);
          }
        }
      }
      // The advance is in 1/64 pixel units; the shift keeps whole pixels.
      pen += static_cast<int32_t>(face->glyph->advance.x >> 6);
    }
    // Only the measuring pass sets the start; any negative x, not only `c` from the source,
    // centres the line.
    if (!pass && x < 0) x = (t.width - pen) / 2;
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

// Fills a TextureSource from source text; keys, the pixel-row mode and the line number stay in the
// parser across `draw` files.
class SourceParser {
 public:
  SourceParser(const std::string& folder, const std::string& face_folder, TextureSource& out)
      : folder_(folder), face_folder_(face_folder), out_(out) {}

  // Statements are read first, then the whole result is checked; only the first reason that
  // applies is reported.
  bool Parse(std::string_view text, std::string& error) {
    if (!Lines(text, false)) return Fail(error);
    if (rows_ >= 0) why_ = "pixels without end";
    else if (out_.output.empty()) why_ = "no output given";
    else if (out_.textures.empty()) why_ = "no textures";
    else if (!out_.variants.empty() && out_.output.find("%d") == std::string::npos)
      why_ = "variants need %d in the output name";
    else if (!IsSet() && out_.textures.size() != 1) why_ = "a single texture file holds exactly one texture";
    else if (IsPicture() && !out_.variants.empty()) why_ = "a full-screen picture has no variants";
    else if (!IsPicture() && TooLarge()) why_ = "a texture is larger than a texture page";
    else return true;
    return Fail(error);
  }

 private:
  // The statements of a text, one a line; in a drawing (`draw`) only those
  // that draw on the current texture.
  bool Lines(std::string_view text, bool drawing) {
    // Lines numbers its text from 1 on each call, which is why Draw saves and restores `line_`.
    std::istringstream in{std::string(text)};
    std::string line;
    for (line_ = 1; std::getline(in, line); ++line_) {
      // Text with CRLF endings reads the same as LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // In a pixels block every line is a row until `end`, even one that starts with `#`.
      if (rows_ >= 0) {
        if (!PixelRow(line)) return false;
        continue;
      }
      std::istringstream words(line);
      std::string op;
      // Blank lines and lines whose first word starts with `#` are skipped.
      if (!(words >> op) || op[0] == '#') continue;
      // These statements would replace or add textures or outputs, so a drawing cannot use them;
      // refusing `draw` also stops drawings from nesting.
      if (drawing && (op == "output" || op == "variants" || op == "texture" || op == "copies" || op == "draw"))
        return Refuse("a drawing only draws on the texture that includes it");
      if (!Statement(op, words) || !NothingMoreOnLine(words, why_)) return false;
    }
    return true;
  }
  // A drawing kept in a file of its own, drawn on the current texture: one
  // picture shared by the textures cut from it (see `crop`).
  bool Draw(std::istringstream& words) {
    // The drawing's name is relative to the source folder.
    std::string file, text;
    if (!(words >> file)) return Refuse("expected a drawing's file name");
    const std::string path = folder_ + "/" + file;
    if (!ReadToolSource(path.c_str(), text)) return Refuse("cannot read the drawing");
    // Keeps the including line so the caller's later errors are reported against it.
    const int line = line_;
    // A pixels block must be closed inside the drawing, or its rows would run on into the
    // including text.
    const bool ok = Lines(text, true) && (rows_ < 0 || Refuse("pixels without end"));
    if (!ok) why_ = file + " line " + std::to_string(line_) + ": " + why_;
    line_ = line;
    return ok;
  }
  // Replaces the current texture by its rectangle at (x, y); e.g. `crop 16 8 32 16` on 64 x 32
  // keeps a 32 x 16 piece.
  bool Crop(TextureImage& t, std::istringstream& words) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    // The width and height limits depend on x and y, so the cut always stays inside the texture.
    if (!Get(words, x, 0, t.width - 1) || !Get(words, y, 0, t.height - 1) || !Get(words, w, 1, t.width - x) ||
        !Get(words, h, 1, t.height - y))
      return false;
    TextureImage cut;
    cut.width = w;
    cut.height = h;
    cut.flags = t.flags;
    cut.texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int32_t row = 0; row < h; ++row) {
      const auto from = t.texels.begin() + (static_cast<ptrdiff_t>(y + row) * t.width + x) * 4;
      std::copy(from, from + static_cast<ptrdiff_t>(w) * 4, cut.texels.begin() + static_cast<ptrdiff_t>(row) * w * 4);
    }
    // The flags are carried over while the texels are swapped.
    t = std::move(cut);
    return true;
  }
  // Checked only after all statements, so a `crop` can still bring an oversized texture down to
  // page size.
  bool TooLarge() const {
    return std::any_of(out_.textures.begin(), out_.textures.end(), [](const TextureImage& t) {
      return t.width > kTexturePageSize || t.height > kTexturePageSize;
    });
  }
  bool IsSet() const { return EndsWith(out_.output, ".gtd"); }
  bool IsPicture() const { return EndsWith(out_.output, ".tga") || EndsWith(out_.output, ".bmp"); }
  // A texture is drawn at up to a picture's size: one larger than a page is
  // cut down (`crop`) before the source ends.
  static int32_t MaxWidth() { return kFullScreenWidth; }
  static int32_t MaxHeight() { return kFullScreenHeight; }
  // By the end-of-text checks `line_` has passed the last line read.
  bool Fail(std::string& error) const {
    error = "line " + std::to_string(line_) + ": " + why_;
    return false;
  }
  // Always false, so a failed test can be chained as `ok || Refuse(...)`.
  bool Refuse(const char* why) {
    why_ = why;
    return false;
  }
  bool Get(std::istringstream& words, Colour& c) {
    std::string word;
    return (words >> word && ParseColour(word, c)) || Refuse("expected a colour #RRGGBB or #RRGGBBAA");
  }
  // Both limits are inclusive.
  bool Get(std::istringstream& words, int32_t& value, int32_t low, int32_t high) {
    return (words >> value && value >= low && value <= high) || Refuse("number missing or out of range");
  }
  // A missing word reads as empty and is refused.
  bool Axis(std::istringstream& words, bool& horizontal) {
    std::string word;
    words >> word;
    horizontal = word == "h";
    return horizontal || word == "v" || Refuse("expected h or v");
  }
  // Drawing statements always act on the last texture started.
  TextureImage* Current() {
    if (out_.textures.empty()) {
      why_ = "no texture started";
      return nullptr;
    }
    return &out_.textures.back();
  }

  bool Statement(const std::string& op, std::istringstream& words) {
    // A later `output` replaces an earlier one.
    if (op == "output") return (words >> out_.output) || Refuse("expected a game name");
    if (op == "variants") {
      int32_t width = 0;
      while (words >> width) {
        // Widths are read until the line runs out of numbers; repeated `variants` lines add to the
        // list.
        if (width < 320 || width > 4096) return Refuse("screen width out of range");
        out_.variants.push_back(width);
      }
      return !out_.variants.empty() || Refuse("expected screen widths");
    }
    if (op == "texture") return StartTexture(words);
    if (op == "key") {
      std::string ch;
      Colour c;
      if (!(words >> ch) || ch.size() != 1) return Refuse("expected one key character");
      if (!Get(words, c)) return false;
      // A key can be redefined, and keys stay in force for later textures and drawings.
      keys_[ch[0]] = c;
      return true;
    }
    if (op == "copies") {
      int32_t n = 0;
      if (!Current() || !Get(words, n, 1, 1024)) return false;
      // The copy is taken by value first, since inserting into the vector may move the texture it
      // came from; `n` copies make n + 1 in all, the last one current.
      const TextureImage copy = *Current();
      out_.textures.insert(out_.textures.end(), size_t(n), copy);
      return true;
    }
    TextureImage* t = Current();
    if (!t) return false;
    Canvas canvas{*t};
    // Coordinates and sizes are all bounded by the picture width.
    const int32_t side = MaxWidth();
    Colour a, b;
    int32_t x = 0, y = 0, w = 0, h = 0, n = 0;
    bool horizontal = false;
    if (op == "flags") {
      std::string word;
      words >> word;
      // `ownpage` adds a bit; a number of up to nine digits replaces all flags and always fits in
      // 32 bits.
      if (word == "ownpage") t->flags |= kTexFlagOwnPage;
      else if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 10)
        t->flags = static_cast<uint32_t>(std::stoul(word));
      else return Refuse("expected ownpage or a number");
      return true;
    }
    if (op == "draw") return Draw(words);
    if (op == "crop") return Crop(*t, words);
    // Writes every texel, alpha too, without blending.
    if (op == "fill") {
      if (!Get(words, a)) return false;
      canvas.Rect(0, 0, t->width, t->height, a);
      return true;
    }
    if (op == "rect") {
      if (!Get(words, x, -side, side) || !Get(words, y, -side, side) || !Get(words, w, 0, side) ||
          !Get(words, h, 0, side) || !Get(words, a))
        return false;
      canvas.Rect(x, y, w, h, a);
      return true;
    }
    // Four bands n wide, clipped; n of half the smaller side or more covers the whole texture.
    if (op == "frame") {
      if (!Get(words, n, 1, side) || !Get(words, a)) return false;
      canvas.Rect(0, 0, t->width, n, a);
      canvas.Rect(0, t->height - n, t->width, n, a);
      canvas.Rect(0, 0, n, t->height, a);
      canvas.Rect(t->width - n, 0, n, t->height, a);
      return true;
    }
    // With n = 4, texel (5, 2) gives 5/4 + 2/4 = 1, odd, so it takes b.
    if (op == "checker") {
      if (!Get(words, n, 1, side) || !Get(words, a) || !Get(words, b)) return false;
      for (y = 0; y < t->height; ++y)
        for (x = 0; x < t->width; ++x) canvas.Set(x, y, ((x / n + y / n) & 1) ? b : a);
      return true;
    }
    // `h` steps on y and makes horizontal bands; with n = 8, y = 10 falls in band 1 and takes b.
    if (op == "stripes") {
      if (!Axis(words, horizontal) || !Get(words, n, 1, side) || !Get(words, a) || !Get(words, b)) return false;
      for (y = 0; y < t->height; ++y)
        for (x = 0; x < t->width; ++x) canvas.Set(x, y, (((horizontal ? y : x) / n) & 1) ? b : a);
      return true;
    }
    if (op == "gradient") {
      if (!Axis(words, horizontal) || !Get(words, a) || !Get(words, b)) return false;
      // Dividing by size - 1 makes the last column or row exactly b; the floor of 1 keeps a
      // one-texel texture from dividing by zero.
      const int32_t span = std::max((horizontal ? t->width : t->height) - 1, 1);
      for (y = 0; y < t->height; ++y)
        for (x = 0; x < t->width; ++x)
          canvas.Set(x, y, Mix(a, b, static_cast<float>(horizontal ? x : y) / static_cast<float>(span)));
      return true;
    }
    // Bricks are w x h, n is the mortar thickness (0 means none), a the brick and b the mortar
    // colour.
    if (op == "bricks") {
      if (!Get(words, w, 2, side) || !Get(words, h, 2, side) || !Get(words, n, 0, side) || !Get(words, a) ||
          !Get(words, b))
        return false;
      for (y = 0; y < t->height; ++y) {
        // Odd rows are shifted half a brick; with w = 16, h = 8, n = 1, texel (8, 9) gives (8 + 8)
        // % 16 = 0, so mortar.
        const int32_t row = y / h, shift = (row & 1) ? w / 2 : 0;
        for (x = 0; x < t->width; ++x) {
          const bool mortar = y % h < n || (x + shift) % w < n;
          canvas.Set(x, y, mortar ? b : a);
        }
      }
      return true;
    }
    // n is the seed and w the largest change; the same seed gives the same pattern.
    if (op == "noise") {
      if (!Get(words, n, 0, 1 << 30) || !Get(words, w, 0, 255)) return false;
      for (y = 0; y < t->height; ++y) {
        for (x = 0; x < t->width; ++x) {
          const auto hash = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(n));
          // The change lies in -w..w; for w = 3 it is hash % 7 - 3.
          const int32_t delta = static_cast<int32_t>(hash % static_cast<uint32_t>(2 * w + 1)) - w;
          uint8_t* texel = &t->texels[(static_cast<size_t>(y) * static_cast<size_t>(t->width) + static_cast<size_t>(x)) * 4];
          // Red, green and blue move by the same amount and are clamped; alpha is left alone.
          for (int i = 0; i < 3; ++i) texel[i] = static_cast<uint8_t>(std::clamp(texel[i] + delta, 0, 255));
        }
      }
      return true;
    }
    // Radii of at least 1 keep Blob from dividing by zero.
    if (op == "blob") {
      if (!Get(words, x, -side, side) || !Get(words, y, -side, side) || !Get(words, w, 1, side) ||
          !Get(words, h, 1, side) || !Get(words, a))
        return false;
      Blob(*t, x, y, w, h, a);
      return true;
    }
    if (op == "text") {
      std::string where, face, words_left;
      if (!(words >> where)) return Refuse("expected text <x|c> <y> <size> <colour> <face> <words>");
      // `c` becomes -1, which DrawText takes as a request to centre.
      if (where == "c") x = -1;
      else if (std::istringstream number(where); !(number >> x) || x < -side || x > side)
        return Refuse("text x is a number or c");
      if (!Get(words, y, -side, side) || !Get(words, n, 4, 400) || !Get(words, a)) return false;
      if (!(words >> face)) return Refuse("expected a face file");
      // The rest of the line, inner spaces kept, is the text, and reading it leaves nothing over
      // for the line check.
      std::getline(words >> std::ws, words_left);
      if (words_left.empty()) return Refuse("expected the words to draw");
      std::string error;
      // `why_` takes its own copy of the message before the local `error` goes away.
      if (!DrawText(*t, face_folder_ + "/" + face, x, y, n, a, words_left, error)) return Refuse(error.c_str());
      return true;
    }
    // The origin must lie inside the texture; rows past the edge are clipped by Canvas.
    if (op == "pixels") {
      if (!Get(words, x, 0, t->width - 1) || !Get(words, y, 0, t->height - 1)) return false;
      pixel_x_ = x;
      pixel_y_ = y;
      // From here on Lines sends each line to PixelRow until `end`.
      rows_ = 0;
      return true;
    }
    why_ = "unknown statement " + op;
    return false;
  }

  bool StartTexture(std::istringstream& words) {
    std::string first;
    words >> first;
    // A PNG is sized and checked by ReadPngTexture, not by the limits below.
    if (first == "png") {
      std::string file, error;
      if (!(words >> file)) return Refuse("expected a PNG file name");
      TextureImage t;
      if (!ReadPngTexture(folder_ + "/" + file, t, error)) {
        why_ = error;
        return false;
      }
      out_.textures.push_back(std::move(t));
      return true;
    }
    // The first word was read as a string to tell `png` apart, so the width is parsed from it
    // here.
    std::istringstream size(first);
    int32_t w = 0, h = 0;
    if (!(size >> w) || !Get(words, h, 1, MaxHeight()) || w < 1 || w > MaxWidth())
      return Refuse("expected texture <width> <height> (up to 640 x 480) [colour], or texture png <file>");
    // Without a colour a new texture is transparent black.
    Colour c{0, 0, 0, 0};
    std::string word;
    // A word that is present but not a colour is refused rather than ignored.
    if (words >> word && !ParseColour(word, c)) return Refuse("expected a colour #RRGGBB or #RRGGBBAA");
    TextureImage t;
    t.width = w;
    t.height = h;
    t.texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    Canvas{t}.Rect(0, 0, w, h, c);
    out_.textures.push_back(std::move(t));
    return true;
  }

  // Column i and row count `rows_` give the offset from the `pixels` origin.
  bool PixelRow(const std::string& row) {
    if (row == "end") {
      rows_ = -1;
      return true;
    }
    // Only reached after `pixels` found a current texture, so the list is not empty.
    Canvas canvas{out_.textures.back()};
    for (size_t i = 0; i < row.size(); ++i) {
      // `.` and space leave the texel as it is.
      if (row[i] == '.' || row[i] == ' ') continue;
      auto it = keys_.find(row[i]);
      if (it == keys_.end()) return Refuse("a pixel row uses a character without a key");
      canvas.Set(pixel_x_ + static_cast<int32_t>(i), pixel_y_ + rows_, it->second);
    }
    ++rows_;
    return true;
  }

  // The parser keeps references, so it must not outlive the strings it was built from.
  const std::string& folder_;
  const std::string& face_folder_;
  TextureSource& out_;
  std::map<char, Colour> keys_;
  // The line being read in the text now being parsed, from 1.
  int line_ = 0;
  int32_t rows_ = -1;  // >= 0 while reading pixel rows
  // Top-left texel of the current pixels block.
  int32_t pixel_x_ = 0, pixel_y_ = 0;
  // The reason for the latest failure, which Fail turns into the caller's error.
  std::string why_;
};

}  // namespace

bool ParseTextureSource(std::string_view text, const std::string& folder, TextureSource& out,
                        std::string& error, const std::string& face_folder) {
  // Cleared first so nothing from an earlier source survives; after a failure `out` holds whatever
  // was parsed before the error.
  out = TextureSource{};
  return SourceParser(folder, face_folder, out).Parse(text, error);
}

// The same name test the parser uses to pick the picture rules.
bool IsPictureOutput(const TextureSource& source) {
  return EndsWith(source.output, ".tga") || EndsWith(source.output, ".bmp");
}

std::vector<uint8_t> EncodeBmp(const TextureImage& picture) {
  const uint32_t w = uint32_t(picture.width), h = uint32_t(picture.height);
  // E.g. w = 5 gives 15 bytes, rounded up to 16.
  const uint32_t row = (w * 3 + 3) & ~3u;  // rows padded to four bytes
  // 54 bytes of headers: a 14-byte file header and a 40-byte info header, which starts at offset
  // 14.
  const uint32_t size = 54 + row * h;
  std::vector<uint8_t> out(size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  out[26] = 1;   // one plane
  out[28] = 24;  // bits per pixel, uncompressed
  put32(34, row * h);
  for (uint32_t y = 0; y < h; ++y) {  // bottom row first
    uint8_t* dst = &out[54 + size_t(h - 1 - y) * row];
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* t = &picture.texels[(size_t(y) * w + x) * 4];
      // The format stores blue, green, red; alpha is dropped.
      dst[x * 3] = t[2];
      dst[x * 3 + 1] = t[1];
      dst[x * 3 + 2] = t[0];
    }
  }
  return out;
}

// Five bits each, red at bits 10-14, green 5-9, blue 0-4; e.g. 255,128,0 gives 0x7E00. Alpha is
// dropped.
std::vector<uint16_t> PicturePixels(const TextureImage& picture) {
  std::vector<uint16_t> pixels(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* t = &picture.texels[i * 4];
    pixels[i] = static_cast<uint16_t>(((t[0] >> 3) << 10) | ((t[1] >> 3) << 5) | (t[2] >> 3));
  }
  return pixels;
}

bool ReadPngTexture(const std::string& path, TextureImage& out, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path + ": " + image.message;
    return false;
  }
  // The size is checked before any texels are allocated.
  if (image.width < 1 || image.height < 1 || image.width > static_cast<uint32_t>(kTexturePageSize) ||
      image.height > static_cast<uint32_t>(kTexturePageSize)) {
    png_image_free(&image);
    error = path + ": a texture is 1 to 256 texels on each side";
    return false;
  }
  // Any PNG is converted by libpng to 8-bit RGBA, so PNG_IMAGE_SIZE is width x height x 4 and a
  // stride of 0 packs the rows.
  image.format = PNG_FORMAT_RGBA;
  out = TextureImage{};
  out.width = static_cast<int32_t>(image.width);
  out.height = static_cast<int32_t>(image.height);
  out.texels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.texels.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// Bilinear scaling with texel centres lined up; each side keeps at least one texel.
TextureImage ScaleTexture(const TextureImage& in, float scale) {
  TextureImage out;
  out.flags = in.flags;
  out.width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(static_cast<float>(in.width) * scale)));
  out.height = std::max<int32_t>(1, static_cast<int32_t>(std::lround(static_cast<float>(in.height) * scale)));
  out.texels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  const float sx = static_cast<float>(in.width) / static_cast<float>(out.width);
  const float sy = static_cast<float>(in.height) / static_cast<float>(out.height);
  auto at = [&](int32_t x, int32_t y, int c) {
    x = std::clamp(x, 0, in.width - 1);
    y = std::clamp(y, 0, in.height - 1);
    return static_cast<float>(in.texels[(static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)]);
  };
  for (int32_t y = 0; y < out.height; ++y) {
    // Sampling is centred: scaling a 4-wide row by 0.5 gives fx = 0.5 and 2.5, each new texel
    // averaging two old ones.
    const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
    const auto y0 = static_cast<int32_t>(std::floor(fy));
    const float ty = fy - static_cast<float>(y0);
    for (int32_t x = 0; x < out.width; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
      const auto x0 = static_cast<int32_t>(std::floor(fx));
      const float tx = fx - static_cast<float>(x0);
      for (int c = 0; c < 4; ++c) {
        // Neighbours past the edge are clamped, so the border texels repeat rather than wrap.
        const float top = at(x0, y0, c) + (at(x0 + 1, y0, c) - at(x0, y0, c)) * tx;
        const float bottom = at(x0, y0 + 1, c) + (at(x0 + 1, y0 + 1, c) - at(x0, y0 + 1, c)) * tx;
        out.texels[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
            static_cast<uint8_t>(std::lround(std::clamp(top + (bottom - top) * ty, 0.0f, 255.0f)));
      }
    }
  }
  return out;
}

// One name per variant width, in list order; "title%d.tga" with 640 gives "title640.tga". Only the
// first `%d` is replaced.
std::vector<std::string> TextureOutputs(const TextureSource& source) {
  if (source.variants.empty()) return {source.output};
  std::vector<std::string> names;
  for (int32_t width : source.variants) {
    std::string name = source.output;
    if (size_t at = name.find("%d"); at != std::string::npos) name.replace(at, 2, std::to_string(width));
    names.push_back(std::move(name));
  }
  return names;
}
