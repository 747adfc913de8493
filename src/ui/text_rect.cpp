/*
 * Lays out, fits and draws interface text, and holds the colour arithmetic that keeps text
 * readable on its backing. Text is appended as wrapped lines into a string bank through the shared
 * text system. The widget's font, wrap and scale are set for each such call, and the scale is put
 * back to 1.0 after it. Every change that moves lines clears layoutValid, and Layout rebuilds each
 * line's x and the block's top lazily, before measuring or drawing. The per-line colour, flash and
 * x arrays only grow, and are kept at least as long as the bank. The fitting helpers clear and
 * refill the text at trial scales or cut names, measuring each trial as it would be drawn.
 */
#include "ui/text_rect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "ui/draw_2d.h"
#include "ui/glyph_batcher.h"
#include "ui/layout_model.h"
#include "ui/ui_services.h"

// Read through ColourOf with a line's colour byte; an index at or past kTextColourCount draws in
// entry 0.
const uint32_t TextColourTable[kTextColourCount] = {
    0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFF288BE1, 0xFF00FF00, 0xFFFFFF00, 0xFFFF8080, 0xFFC5EDBB,
    0xFF646464, 0xFF6ED1E1, 0xFFE56464, 0xFFCE5542, 0xFFBEBEBE, 0xFF76E1FD, 0xBB000A28, 0xFF1F2F70,
    0xFF3AFD87, 0xFF01762F, 0xFF808080, 0xFFBD0000, 0xFF0D00F1, 0xFFFD96B1, 0xFF00A203, 0xFFF17100,
    0xFF0094E8, 0xFFFFF201, 0xFF9DFFE5, 0xFF733826, 0xFFBE27B9,
};

namespace {

// A flashing line shows its first colour while frameCounter % 32 is below 17, and its alternate
// colour for the other 15 frames of each period.
constexpr uint32_t kFlashPeriod = 32;
constexpr uint32_t kFlashFirstColourFrames = 17;

// Appends only the room left under kFormatterCapacity, and nothing once full: with 497 characters
// already out, "12345" adds "12".
void AppendCapped(std::string& out, std::string_view s) {
  if (out.size() >= kFormatterCapacity) return;
  out.append(s.substr(0, kFormatterCapacity - out.size()));
}

uint32_t ColourOf(uint8_t index) {
  return index < kTextColourCount ? TextColourTable[index] : TextColourTable[0];
}

double RelativeLuminance(uint32_t colour) {
  auto linear = [](uint32_t c) {
    const double v = double(c & 0xFFu) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour >> 16) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour);
}

// A channel as a 16-bit frame shows it: its top `bits` bits, widened again
// by repeating them, which may give back a step brighter than it was.
uint32_t AsSixteenBitShows(uint32_t channel, int bits) {
  // With 5 bits, 200 keeps 25, which widens to 200 | 6 = 206; 255 keeps 31 and comes back as 248 |
  // 7 = 255.
  const uint32_t top = (channel & 0xFFu) >> (8 - bits);
  return top << (8 - bits) | top >> (2 * bits - 8);
}

// The text reads on the colour as drawn in full colour and as the software
// renderer's 16-bit frames (5-6-5 and 5-5-5) show it.
bool ReadsUnderText(uint32_t colour, uint32_t text, double contrast = kReadableContrast) {
  // Pass 0 tests the colour unchanged, and passes 5 and 6 test it with a 5- or 6-bit green; all
  // three must reach the contrast.
  for (const int green : {0, 5, 6}) {
    uint32_t shown = colour;
    if (green != 0)
      shown = AsSixteenBitShows(colour >> 16, 5) << 16 | AsSixteenBitShows(colour >> 8, green) << 8 |
              AsSixteenBitShows(colour, 5);
    if (ContrastRatio(text, shown) < contrast) return false;
  }
  return true;
}

// The colour at `alpha` out of 255 over white, opaque.
uint32_t OverWhite(uint32_t colour, uint32_t alpha) {
  // Rounds to the nearest step with +127: alpha 255 gives the colour itself, and alpha 0 gives
  // white.
  auto mix = [alpha](uint32_t c) { return ((c & 0xFFu) * alpha + 255u * (255u - alpha) + 127u) / 255u; };
  return 0xFF000000u | mix(colour >> 16) << 16 | mix(colour >> 8) << 8 | mix(colour);
}

}  // namespace

// Symmetric in its two colours; since luminances lie in 0..1, the ratio runs from 1 (equal) to 21
// (black on white).
double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double ContrastWithWhite(uint32_t colour) { return ContrastRatio(0xFFFFFFFFu, colour); }

// k = 256 keeps each channel and k = 128 halves it (0xFF becomes 0x7F); alpha is kept as it is.
uint32_t ShadeColour(uint32_t colour, uint32_t k) {
  const uint32_t r = (colour >> 16) & 0xFFu, g = (colour >> 8) & 0xFFu, b = colour & 0xFFu;
  return (colour & 0xFF000000u) | (r * k / 256) << 16 | (g * k / 256) << 8 | b * k / 256;
}

uint32_t ShadeUnderText(uint32_t colour, uint32_t text) {
  // 256 means the colour needs no darkening.
  if (ReadsUnderText(colour, text)) return 256;
  // The brightest shade of the same hue that still reads; black always
  // does under a text bright enough to need the darkening.
  uint32_t dark = 0, light = 256;
  // Bisection keeps `dark` reading and `light` failing, so it ends within eight steps with light =
  // dark + 1; dark is the largest factor tested that still reads.
  while (light - dark > 1) {
    const uint32_t k = (dark + light) / 2;
    (ReadsUnderText(ShadeColour(colour, k), text) ? dark : light) = k;
  }
  return dark;
}

uint32_t ShadeUnderWhiteText(uint32_t colour) { return ShadeUnderText(colour, kWhiteTextAsDrawn); }

uint32_t BackingUnderText(uint32_t colour, uint32_t text) {
  return ShadeColour(colour, ShadeUnderText(colour, text));
}

uint32_t BackingUnderWhiteText(uint32_t colour) { return BackingUnderText(colour, kWhiteTextAsDrawn); }

uint32_t AlphaUnderWhiteText(uint32_t colour) { return AlphaUnderText(colour, kWhiteTextAsDrawn, kReadableContrast); }

// Alpha 0 is taken as failing without being tested, so the result is 1 to 255; it is 255 when no
// lower alpha reads.
uint32_t AlphaUnderText(uint32_t colour, uint32_t text, double contrast) {
  uint32_t low = 0, high = 255;  // high always reads: the colour reads opaque
  while (high - low > 1) {
    const uint32_t a = (low + high) / 2;
    (ReadsUnderText(OverWhite(colour, a), text, contrast) ? high : low) = a;
  }
  return high;
}

// A negative indent gives no blanks, and one over the capacity gives exactly kFormatterCapacity.
// Numbers go through a 64-byte buffer, which snprintf cuts short if a double is that long.
std::string FormatUiTextV(int32_t indent, const char* format, va_list args) {
  std::string out(size_t(std::clamp<int32_t>(indent, 0, int32_t(kFormatterCapacity))), ' ');
  if (format == nullptr) return out;
  char number[64];
  // Stops as soon as the output is full; the rest of the format is dropped and its arguments are
  // never read.
  for (const char* p = format; *p != '\0' && out.size() < kFormatterCapacity; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    // Steps past the % to the code.
    const char code = *++p;
    if (code == '\0') break;  // a lone % at the end
    switch (code) {
      case 'd':
      case 'i':
        // The caller must pass an int-sized value for %d; a float passed for %f arrives promoted
        // to double.
        std::snprintf(number, sizeof number, "%d", va_arg(args, int));
        AppendCapped(out, number);
        break;
      case 'f':
        std::snprintf(number, sizeof number, "%.2f", va_arg(args, double));
        AppendCapped(out, number);
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        AppendCapped(out, s ? s : "");
        break;
      }
      case 'u': {
        std::string text;
        const int32_t textId = va_arg(args, int);
        // Without a text system the id is still read from the arguments, but nothing is appended.
        if (Ui().text) Ui().text->GetTextAscii(text, textId);
        AppendCapped(out, text);
        break;
      }
      default:  // %% and unknown codes give the character after the %
        out.push_back(code);
        break;
    }
  }
  return out;
}

std::string FormatUiText(int32_t indent, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = FormatUiTextV(indent, format, args);
  va_end(args);
  return s;
}

// Selects the font for 2D drawing as a side effect, and measures at whatever scale the text system
// has set; 0 without a text system.
int32_t DrawnTextWidth(std::string_view plain, int32_t font) {
  TextRect r;
  if (Ui().text == nullptr) return 0;
  SelectFont2D(font);
  Ui().text->MeasureString(r, 0, 0, plain);
  return r.width;
}

// The same least scale and starting scale of 1.0 leave FitNameInWidth no room to shrink, so the
// text is only ever cut.
std::string CutToWidth(std::string_view plain, int32_t font, int32_t width) {
  return FitNameInWidth(plain, float(width), 1.0f, 1.0f, [font](const std::string& shown, float) {
           return float(DrawnTextWidth(shown, font));
         }).shown;
}

namespace {

// Where the seat's number at a name's end begins (the blank before " 2"),
// or npos: the number tells two seats of one name apart, so a cut keeps it.
size_t SeatNumberAt(std::string_view name) {
  // "Ann 2" gives 3, the blank's index. "Ann 123" (three digits), "Ann2" (no blank) and " 2"
  // (nothing before the blank) give npos.
  constexpr size_t kMostDigits = 2;
  size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits]))) ++digits;
  if (digits == 0 || digits > kMostDigits || digits + 1 >= name.size()) return std::string_view::npos;
  const size_t blank = name.size() - digits - 1;
  return name[blank] == ' ' ? blank : std::string_view::npos;
}

}  // namespace

// The name is measured whole at `scale` first. Next comes the proportional guess, e.g. width 100
// at 125 wide gives 0.8, then 5% steps down, each measured again, until it fits or reaches the
// least scale.
FittedName FitNameInWidth(std::string_view name, float width, float scale, float leastScale,
                          const LineWidthAt& widthAt) {
  FittedName out{std::string(name), scale};
  const float wide = widthAt(out.shown, scale);
  if (wide <= width) return out;
  // The least scale is never above the starting one.
  leastScale = std::min(leastScale, scale);
  // Smaller, as far as the least scale: glyphs keep whole-pixel widths, so
  // the width is measured again at each step.
  out.scale = std::max(leastScale, wide > 0.0f ? scale * width / wide : leastScale);
  for (;;) {
    if (widthAt(out.shown, out.scale) <= width) return out;
    // The cutting phase runs at the least scale, since the loop only leaves here once the scale
    // equals it.
    if (out.scale <= leastScale) break;
    out.scale = std::max(leastScale, out.scale * 0.95f);
  }
  // Still too wide: the name loses letters from its end, "..." after what
  // is left, until the line fits; a seat's number stays after the "...".
  const size_t numberAt = SeatNumberAt(name);
  const std::string_view head = name.substr(0, numberAt);
  const std::string tail = "..." + std::string(numberAt == std::string_view::npos ? "" : name.substr(numberAt));
  // The first trial drops one byte; a UTF-8 continuation byte is never a cut point, so each cut
  // lands on a character's start.
  for (size_t n = head.size(); n-- > 0;) {
    // Never half a character of a UTF-8 name.
    if ((static_cast<unsigned char>(head[n]) & 0xC0u) == 0x80u) continue;
    out.shown = std::string(head.substr(0, n)) + tail;
    if (widthAt(out.shown, out.scale) <= width) return out;
  }
  // Not even one letter fits: the "..." and any seat number are shown alone.
  out.shown = tail;
  return out;
}

// visibleLines comes from the last laid-out lineHeight: a height of 45 at 10 per line shows 4.
void CTextRect::SetRect(float ax1, float ay1, float ax2, float ay2) {
  CWidget::SetRect(ax1, ay1, ax2, ay2);
  // A rect lower than one line still shows its first line, as after Clear.
  visibleLines = std::max(1, lineHeight > 0 ? int32_t((y2 - y1) / float(lineHeight)) : 1);
  layoutValid = false;
}

// A left-button release is passed to the parent as a click carrying this widget's id and `a`; the
// event is never consumed.
int32_t CTextRect::OnEvent(int32_t type, int32_t a, int32_t) {
  if (type == kMsgLeftReleased && parent) parent->OnEvent(kNotifyClicked, id, a);
  return 0;
}

// OnCleared lets a subclass reset its own state after the lines are gone. The arrays keep their
// size, so zeroing them clears colours and flashes left by earlier lines.
void CTextRect::Clear() {
  lines.Clear();
  OnCleared();
  visibleLines = std::max(1, lineHeight > 0 ? int32_t((y2 - y1) / float(lineHeight)) : 1);
  GrowLineArrays();
  std::fill(lineColour.begin(), lineColour.end(), 0);
  layoutValid = false;
}

// A rectangle from damaged data may be of any size: the width is taken in
// float and bounded before it becomes an int.
namespace {
// Left-aligned lines start this many units right of their margin.
constexpr int32_t kLeftLead = 2;
}  // namespace

// Left alignment is tested the same way as Layout's column 0. Example: x1 0, x2 200, margin 10,
// left-aligned gives 200 - 20 - 2 = 178. NaN gives 0.
int32_t CTextRect::WrapWidth() const {
  // Left-aligned lines start kLeftLead in (see Layout): they wrap that much
  // sooner, so that they end inside the rectangle and off a scroll bar beside it.
  const bool left = alignment != 9 && alignment % 3 == 0;
  const float width = x2 - x1 - 2.0f * float(margin) - (left ? float(kLeftLead) : 0.0f);
  if (std::isnan(width)) return 0;
  return int32_t(std::clamp(width, -1e6f, 1e6f));
}

// Size is judged by lineColour alone, so all four arrays grow together and never shrink; new
// entries are 0.
void CTextRect::GrowLineArrays() {
  const size_t n = lines.Count();
  if (lineColour.size() >= n) return;
  lineColour.resize(n, 0);
  lineAltColour.resize(n, 0);
  lineFlash.resize(n, 0);
  lineX.resize(n, 0);
}

template <typename Fill>
void CTextRect::Append(bool selectFont2D, Fill fill) {
  CTextSystem* text = Ui().text;
  if (text == nullptr) return;
  if (selectFont2D) SelectFont2D(font);
  const bool oldWrap = text->SetWordWrap(wordWrap);
  const bool oldBreak = text->SetBreakLongWords(breakLongWords);
  text->SetFontScale(textScale);
  CStringBank made;
  // Lines are wrapped at the width in force now; later changes to the rect or font do not rewrap
  // them.
  fill(*text, made, WrapWidth());
  text->SetBreakLongWords(oldBreak);
  text->SetWordWrap(oldWrap);
  text->SetFontScale(1.0f);
  lines.AppendBank(made);
  layoutValid = false;
  GrowLineArrays();
}

void CTextRect::AddTextId(int32_t textId) {
  // An indent only exists in the formatter, so the id goes through %u and the indent's blanks are
  // prepended to its ASCII text.
  if (indent != 0) {
    AddTextF("%u", textId);
    return;
  }
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.LayoutText(b, w, textId); });
}

void CTextRect::AddTextIdArgs1(int32_t textId, TextArg a) {
  // The argument array lives until Append returns, which is when the lambda that refers to it has
  // run.
  const TextArg args[] = {a};
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatToBank(b, w, textId, args); });
}

void CTextRect::AddTextIdArgs2(int32_t textId, TextArg a, TextArg b2) {
  const TextArg args[] = {a, b2};
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatToBank(b, w, textId, args); });
}

void CTextRect::AddTextIdArgs3(int32_t textId, TextArg a, TextArg b2, TextArg c) {
  const TextArg args[] = {a, b2, c};
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatToBank(b, w, textId, args); });
}

void CTextRect::AddTextIdArgList(int32_t textId, TextArgs args) {
  // Through the 2D font selection, which remembers the font: choosing it on
  // the text system alone would leave that memory wrong, and the next rect
  // laid out in the remembered font would be measured in this one.
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatToBank(b, w, textId, args); });
}

void CTextRect::AddTextIdCurrentFont(int32_t textId, TextArg a) {
  const TextArg args[] = {a};
  // Passes false: the text is laid out in whichever font the last 2D selection left.
  Append(false, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatToBank(b, w, textId, args); });
}

void CTextRect::AddText(std::string_view plain) {
  // Cut to the formatter's capacity before layout, matching formatted text.
  const std::string cut(plain.substr(0, kFormatterCapacity));
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatPlainToBank(b, w, cut); });
}

void CTextRect::AddTextF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string s = FormatUiTextV(indent, format, args);
  va_end(args);
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatPlainToBank(b, w, s); });
}

void CTextRect::SetTextF(const char* format, ...) {
  // The text is cleared before the arguments are read; Clear does not touch them.
  Clear();
  va_list args;
  va_start(args, format);
  const std::string s = FormatUiTextV(indent, format, args);
  va_end(args);
  Append(true, [&](CTextSystem& t, CStringBank& b, int32_t w) { t.FormatPlainToBank(b, w, s); });
}

void CTextRect::ShowLineOf(const CTextRect& source, int32_t line) {
  Clear();
  // An out-of-range line leaves the text empty.
  if (line < 0 || line >= source.LineCount()) return;
  // The source's bank string is copied into slot 0 as it stands, without being wrapped again.
  lines.SetString(0, source.lines, uint32_t(line));
  GrowLineArrays();
  layoutValid = false;
}

// The layout is redone only on a change, but the font is selected every time. Lines added earlier
// keep the wrap they got in the old font.
void CTextRect::SetFont(int32_t f) {
  if (f != font) {
    font = f;
    layoutValid = false;
  }
  SelectFont2D(font);
}

void CTextRect::SetAlignment(int32_t code, int32_t m, int32_t offset) {
  alignment = code;
  // kKeepAlignmentValue leaves margin or offset as they were.
  if (m != kKeepAlignmentValue) margin = m;
  if (offset != kKeepAlignmentValue) verticalOffset = offset;
  layoutValid = false;
}

void CTextRect::SetAllLinesColour(int32_t colour) {
  // Covers every entry of lineColour, which may be longer than the present text after a Clear; the
  // colour is kept as one byte.
  std::fill(lineColour.begin(), lineColour.end(), uint8_t(colour));
}

void CTextRect::SetLineStyle(int32_t line, int32_t colour, int32_t altColour, bool flash) {
  // Bounded by the colour array's size rather than by LineCount.
  if (line < 0 || size_t(line) >= lineColour.size()) return;
  lineColour[size_t(line)] = uint8_t(colour);
  lineAltColour[size_t(line)] = uint8_t(altColour);
  lineFlash[size_t(line)] = flash ? 1 : 0;
}

void CTextRect::SetLastLineColour(int32_t colour) {
  // Relies on GrowLineArrays having kept the array at least LineCount long, which every adding
  // path does.
  if (LineCount() > 0) lineColour[size_t(LineCount() - 1)] = uint8_t(colour);
}

void CTextRect::SetBackground(bool on, uint32_t colour) {
  backgroundOn = on;
  backgroundColour = colour;
}

// The height of "W" in the text system's present font and scale; the caller selects them first.
int32_t CTextRect::FontHeight() {
  TextRect r;
  if (Ui().text == nullptr) return 0;
  Ui().text->MeasureString(r, 0, 0, "W");
  return r.height;
}

int32_t CTextRect::LineWidth(int32_t line) {
  TextRect r;
  // Measured at the text system's current scale; 0 when there is no text system or the measure
  // fails.
  if (Ui().text == nullptr || !Ui().text->MeasureBankString(r, 0, 0, lines, uint32_t(line))) return 0;
  return r.width;
}

std::string CTextRect::LineText(int32_t line) const {
  std::string out;
  if (line < 0 || line >= LineCount() || Ui().text == nullptr) return out;
  std::span<const uint8_t> s = lines.String(uint32_t(line));
  // The bank string's last byte is not turned into a character.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    // Glyph codes back to characters through the character table.
    const std::span<const uint8_t> table = Ui().text->TextCodes(0);
    const auto it = std::find(table.begin(), table.end(), s[i]);
    // A code at table position k becomes character 32 + k, so position 33 gives 'A'; codes not in
    // the table give '?'.
    out.push_back(it == table.end() ? '?' : char(32 + (it - table.begin())));
  }
  return out;
}

void CTextRect::Layout() {
  // Returns at once while layoutValid stays set: a font, rect, alignment or text change is needed
  // before positions are rebuilt.
  if (layoutValid || Ui().text == nullptr) return;
  SelectFont2D(font);
  // Laid out at the rect's own scale, whoever asks first (a button asks for
  // its label's band before drawing it): a label made smaller to fit is
  // centred by its shown width, not its full one.
  Ui().text->SetFontScale(textScale);
  const int32_t glyphHeight = FontHeight();
  // lineHeight is measured at textScale, and SetRect and RowsThatFit read it later.
  lineHeight = lineSpacing + glyphHeight;
  const int32_t count = LineCount();
  const float W = x2 - x1;
  // Column is code % 3 (0 left, 1 centred, 2 right); code 9 is centred.
  const int32_t column = alignment == 9 ? 1 : alignment % 3;
  GrowLineArrays();
  for (int32_t i = 0; i < count; ++i) {
    const float w = float(LineWidth(i));
    float x = float(margin + kLeftLead);
    // With W 200, line width 80 and margin 10: right gives 110, centred gives (200 - 80 + 10) / 2
    // = 65, and left gives 12.
    if (column == 2) x = std::round(W - w - float(margin));
    if (column == 1) x = std::round((W - w + float(margin)) / 2.0f);
    // Stored in the widget's coordinates (x1 added); Draw adds its origin.
    lineX[size_t(i)] = int16_t(int32_t(x) + int32_t(x1));
  }
  // Row is code / 3 (0 top, 1 middle, 2 bottom); code 9 is row 3, which is centred by the first
  // line's measured height.
  const int32_t row = alignment == 9 ? 3 : alignment / 3;
  const float H = y2 - y1;
  int32_t n = count;
  // A middle or row-3 text is centred as if it had at least one line, so an empty one sits where
  // its first line will.
  if (row == 1 || row == 3) n = std::max(n, 1);
  const float spacing = float(lineSpacing * std::max(n - 1, 0));
  float top = 0.0f;
  // H 100, three lines of 12 with spacing 2 gives a 40-high block and a top of 30.
  if (row == 1) top = (H - (float(n * glyphHeight) + spacing)) / 2.0f;
  if (row == 2) top = H - (float(n * glyphHeight) + spacing);
  if (row == 3) {
    TextRect first;
    const int32_t g = count > 0 && Ui().text->MeasureBankString(first, 0, 0, lines, 0) ? first.height
                                                                                      : glyphHeight;
    top = (H - (float(g * n) + spacing)) / 2.0f;
  }
  lineTop = int32_t(top) + verticalOffset + int32_t(y1);
  layoutValid = true;
  // The extent is recomputed at the next Draw.
  extentDirty = true;
  Ui().text->SetFontScale(1.0f);
}

template <typename Add>
void CTextRect::AddOneLineFitted(float scale, float width, Add add) {
  // Laid out with no width, the text is not broken at all.
  const float keptX2 = x2;
  // Collapsing the rect's width stops wrapping; visibleLines is unchanged, since only the height
  // counts for it.
  SetRect(x1, y1, x1, y2);
  textScale = scale;
  add();
  const float wide = float(ShownLineWidth(0));
  // One retry only, with no lower bound: 125 wide in 100 at scale 1 is laid out again at 0.8.
  if (wide > width) {
    Clear();
    textScale = scale * width / wide;
    add();
  }
  SetRect(x1, y1, keptX2, y2);
}

void CTextRect::AddOneLineInWidth(std::string_view text, float scale, float width) {
  AddOneLineFitted(scale, width, [&] { AddText(text); });
}

void CTextRect::AddOneLineIdInWidth(int32_t textId, float scale, float width) {
  AddOneLineFitted(scale, width, [&] { AddTextId(textId); });
}

void CTextRect::AddOneLineIdArgInWidth(int32_t textId, TextArg a, float scale, float width) {
  AddOneLineFitted(scale, width, [&] { AddTextIdArgs1(textId, a); });
}

void CTextRect::ShowName(std::string_view name, float width, float scale) {
  ShowNameInLine(name, width, scale, [](CTextRect& t, const char* shown) { t.AddText(shown); });
}

void CTextRect::ShowIdName(int32_t textId, std::string_view name, float width, float scale) {
  ShowNameInLine(name, width, scale,
                 [textId](CTextRect& t, const char* shown) { t.AddTextIdArgs1(textId, TextArg(shown)); });
}

void CTextRect::ShowNameInLine(std::string_view name, float width, float scale,
                               const std::function<void(CTextRect&, const char* shown)>& fill) {
  // Read before the rect is collapsed below, when WrapWidth would give the margins alone.
  if (width < 0.0f) width = float(WrapWidth());
  const float least = LeastNameScale(scale);
  // Laid out with no width, the line is never broken.
  const float keptX2 = x2;
  SetRect(x1, y1, x1, y2);
  // Each measurement really clears and refills the text at the trial scale.
  auto lay = [&](const std::string& shown, float s) {
    Clear();
    textScale = s;
    fill(*this, shown.c_str());
  };
  const FittedName fitted = FitNameInWidth(name, width, scale, least, [&](const std::string& shown, float s) {
    lay(shown, s);
    return float(ShownLineWidth(0));
  });
  // Laid out once more with the chosen result, so the text holds it whatever the last trial was.
  lay(fitted.shown, fitted.scale);
  SetRect(x1, y1, keptX2, y2);
}

std::string CTextRect::NameForSentence(std::string_view name) const {
  // Only cut, never made smaller, and measured as DrawnTextWidth does.
  return CutToWidth(name, font, WrapWidth());
}

void CTextRect::ShowNameInText(std::string_view name, const std::function<void(CTextRect&, const char* shown)>& fill) {
  auto lay = [&](const std::string& shown) {
    Clear();
    fill(*this, shown.c_str());
  };
  // The text's lines, wrapped, either lie in the rect or do not: the name
  // is cut at the text's size until they do.
  const float fits = 0.0f, runsOut = 1.0f;
  const FittedName fitted = FitNameInWidth(name, fits, textScale, textScale, [&](const std::string& shown, float) {
    lay(shown);
    return LinesFit() ? fits : runsOut;
  });
  lay(fitted.shown);
}

float CTextRect::RoomBeside(CTextRect& words, float gap) {
  // lineX is valid only after Layout.
  words.Layout();
  if (words.LineCount() == 0) return float(WrapWidth());
  const float end = float(words.lineX[0]) + float(words.ShownLineWidth(0));
  // x2 300, margin 10, the words ending at 180 and a gap of 6 leave 104; the room is never
  // negative.
  return std::max(0.0f, x2 - float(margin) - end - gap);
}

// Selects the font for 2D drawing and leaves the text system at scale 1.0.
float CTextRect::LeastReadableScale(float scale) {
  float least = kLeastNameScale * scale;
  if (Ui().text != nullptr) {
    SelectFont2D(font);
    TextRect w;
    Ui().text->SetFontScale(1.0f);
    Ui().text->MeasureString(w, 0, 0, "W");
    // Raises the bound until "W" stays kLeastNameHeight high: a W 20 high gives 0.65. A font 13
    // high or less is not made smaller at all.
    if (w.height > 0) least = std::max(least, float(kLeastNameHeight) / float(w.height));
  }
  return std::min(least, scale);
}

float CTextRect::LeastNameScale(float scale) {
  const float least = LeastReadableScale(scale);
  // A face that could lose less than a quarter of its size keeps it: so
  // little gains a letter or two and costs the strokes their sharpness.
  if (least > kLeastNameShrink * scale) return scale;
  return least;
}

int32_t CTextRect::ShownLineWidth(int32_t line) {
  CTextSystem* system = Ui().text;
  if (system == nullptr) return 0;
  SelectFont2D(font);
  system->SetFontScale(textScale);
  const int32_t wide = LineWidth(line);
  system->SetFontScale(1.0f);
  return wide;
}

// Lays out first, so lineHeight matches the present font and scale.
int32_t CTextRect::RowsThatFit() {
  Layout();
  if (lineHeight <= 0) return 1;
  // The spacing is added because the last row needs none below it: H 96 at 14 per row with spacing
  // 2 gives 98 / 14 = 7 rows, not 6.
  return std::max(1, int32_t((y2 - y1 + float(lineSpacing)) / float(lineHeight)));
}

// Only the number of lines is tested, not their widths. With no font fitting, the text is left in
// the last one; an empty span changes nothing.
void CTextRect::FillFitting(std::span<const int32_t> fonts, const std::function<void(CTextRect&)>& fill) {
  for (const int32_t f : fonts) {
    SetFont(f);
    Clear();
    fill(*this);
    visibleLines = RowsThatFit();
    if (LineCount() <= visibleLines) return;
  }
}

bool CTextRect::LinesFit() {
  Layout();
  const int32_t room = WrapWidth();
  for (int32_t i = 0; i < LineCount(); ++i)
    if (ShownLineWidth(i) > room) return false;
  return LineCount() <= RowsThatFit();
}

// Example: least 0.62 tries 1.0, 0.95, ... 0.65, then 0.62 instead of 0.60, and stops there. A
// least scale of 1 or more gives a single try.
bool CTextRect::FillToFit(float leastScale, const std::function<void(CTextRect&)>& fill) {
  // Small steps: the text keeps as much of its size as its box allows.
  constexpr float kScaleStep = 0.05f;
  for (float scale = 1.0f;; scale -= kScaleStep) {
    textScale = std::max(scale, leastScale);
    Clear();
    fill(*this);
    visibleLines = RowsThatFit();
    if (LinesFit()) return true;
    if (textScale <= leastScale) return false;
  }
}

// When FillToFit fails, the lines are left at the least scale. They are joined with blanks in the
// code page and shown on one line within the margins, cut with "...".
void CTextRect::FillToFitOrCut(const std::function<void(CTextRect&)>& fill) {
  // A word made a little smaller reads better than one cut.
  const float least = LeastReadableScale(1.0f);
  if (FillToFit(least, fill)) return;
  std::string all;
  for (int32_t line = 0; line < LineCount(); ++line) all += (line ? " " : "") + LineText(line);
  ShowNameInLine(all, -1.0f, least, [](CTextRect& t, const char* shown) { t.AddText(shown); });
  visibleLines = 1;
}

UIRect CTextRect::LinesOnScreen() {
  Layout();
  // Lines are placed in the owner model's space; without a model the offset is zero.
  const CLayoutEntity* m = OwnerModel();
  const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
  const int32_t first = std::clamp(firstLine, 0, LineCount());
  // firstLine is clamped here without being changed; shown may be 0 or less.
  const int32_t shown = std::min(LineCount() - first, visibleLines);
  float left = 1e9f, right = -1e9f;
  for (int32_t i = first; i < first + shown; ++i) {
    left = std::min(left, float(lineX[size_t(i)]));
    right = std::max(right, float(lineX[size_t(i)] + ShownLineWidth(i)));
  }
  // With no visible line, the rect has no width at the model's origin.
  if (shown <= 0) left = right = 0.0f;
  const float top = float(lineTop) + oy;
  return UIRect{left + ox, top, right + ox, top + float(std::max(0, shown) * lineHeight), 0.5f};
}

// Widths are taken at the text system's present scale; Draw sets textScale before calling it, so
// the extent matches what is drawn.
void CTextRect::ComputeExtent() {
  Layout();
  int32_t widest = 0;
  for (int32_t i = 0; i < LineCount(); ++i) widest = std::max(widest, LineWidth(i));
  // x runs from 0, and y from lineTop, which already holds y1 and the vertical offset.
  extent = UIRect{0.0f, float(lineTop), float(widest), float(lineTop + LineCount() * lineHeight), 0.5f};
  extentDirty = false;
}

// Uses the lineHeight of the last layout. The extent's bottom is then cut to the visible rows
// rather than the whole text.
void CTextRect::FitVisibleLines() {
  visibleLines = std::max(1, lineHeight > 0 ? int32_t((y2 - y1) / float(lineHeight)) : 1);
  ComputeExtent();
  extent.y2 = y1 + float(visibleLines * lineHeight);
}

// x is not tested, and a line below the visible rows is returned while it exists.
int32_t CTextRect::GetLineUnderMouse() const {
  if (lineHeight <= 0) return -1;
  const CLayoutEntity* m = OwnerModel();
  const float y = float(Ui().mouse.y) - (m ? m->y : 0.0f) - y1;
  if (y < 0.0f) return -1;
  // Mouse y 135, model y 100 and y1 10 give 25, which at 10 per line is row 2, plus firstLine.
  const int32_t line = int32_t(y) / lineHeight + firstLine;
  return line < LineCount() ? line : -1;
}

namespace {
// While set, every CTextRect's Draw appends its lines here, in whatever panel draws.
std::vector<UIRect>* g_drawnLines = nullptr;
}  // namespace

void NoteDrawnTextLines(std::vector<UIRect>* into) { g_drawnLines = into; }

void CTextRect::Draw(const CLayoutEntity* origin) {
  CTextSystem* text = Ui().text;
  if (text == nullptr) return;
  // Layout leaves the scale at 1.0, so the drawing scale is set after it.
  Layout();
  SelectFont2D(font);
  text->SetFontScale(textScale);
  if (extentDirty) ComputeExtent();
  if (backgroundOn) {
    const CLayoutEntity* m = OwnerModel();
    // The background is offset by the owner model, while the lines use `origin`.
    const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
    DrawRect2DSolid(SetUIRect(x1 + ox, y1 + oy, x2 + ox, y2 + oy), backgroundColour, depth);
  }
  const int32_t count = LineCount();
  // A first line out of range is stored back as 0.
  if (firstLine >= count || firstLine < 0) firstLine = 0;
  const float ox = origin ? origin->x : 0.0f, oy = origin ? origin->y : 0.0f;
  const int32_t shown = std::min(visibleLines, count - firstLine);
  const bool firstColour = Ui().frameCounter % kFlashPeriod < kFlashFirstColourFrames;
  for (int32_t i = 0; i < shown; ++i) {
    const size_t line = size_t(firstLine + i);
    // The alternate colour is used only during the second part of each flash period, and only for
    // lines flagged to flash.
    const uint8_t index = lineFlash[line] && !firstColour ? lineAltColour[line] : lineColour[line];
    uint32_t colour = ColourOf(index);
    const float x = float(lineX[line]) + ox, y = float(i * lineHeight + lineTop) + oy;
    text->DrawBankString(x, y, depth, uint32_t(line), lines, &colour);
    if (g_drawnLines == nullptr) continue;
    // Measured at the drawing scale still in force.
    const int32_t width = LineWidth(int32_t(line));
    if (width > 0) g_drawnLines->push_back(UIRect{x, y, x + float(width), y + float(lineHeight), depth});
  }
  // Leaves the text system at scale 1.0 for the next caller.
  text->SetFontScale(1.0f);
}
