#pragma once
// The interface's text: lines in the current language, filled from text ids
// (with arguments), from plain strings or from the widget's own printf-style
// formatter, word-wrapped to the widget's width, laid out by one of ten
// alignment codes, scrolled by a first visible line and drawn in colours of
// a fixed table, optionally flashing.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/text_bank.h"
#include "ui/widget.h"

inline constexpr int32_t kTextColourCount = 29;
extern const uint32_t TextColourTable[kTextColourCount];
inline constexpr uint32_t InterfaceBackingColour = 0xBB000A28u;
// The green box under a label in the interface's bright green (text colour
// 16), dark enough for it as well as for white.
inline constexpr uint32_t GreenLabelBacking = 0xFF016A2Au;
// The contrast a text needs on its backing to be read easily, and the
// contrast of two colours (0xAARRGGBB, alpha not read), both as the ratio
// of relative luminances plus 0.05 that web pages are held to.
inline constexpr double kReadableContrast = 4.5;
double ContrastRatio(uint32_t a, uint32_t b);
double ContrastWithWhite(uint32_t colour);
// A backing's colour (0xAARRGGBB) under a light text: a pale one (a pale
// district, a yellow token, a bright title strip) is darkened until the text
// has kReadableContrast on it, its hue and alpha kept, also as the software
// renderer's 16-bit frame shows it (a step brighter at most). Darkening
// rather than dark text keeps the look the pages and panels were drawn in.
uint32_t BackingUnderText(uint32_t colour, uint32_t text);
// White text as it comes out: the strokes of a face smoothed at its edges,
// and of a font baked for a larger screen and filtered, are a little short
// of white. A backing under white text is darkened until text this light
// still reads, so that the words read as drawn, not only as meant.
inline constexpr uint32_t kWhiteTextAsDrawn = 0xFFF0F0F0u;
uint32_t BackingUnderWhiteText(uint32_t colour);
// The same darkening as a factor out of 256 (256: the colour reads as it
// is), for a face whose states are shades of one colour; and a colour's
// channels times k / 256.
uint32_t ShadeUnderText(uint32_t colour, uint32_t text);
uint32_t ShadeUnderWhiteText(uint32_t colour);
uint32_t ShadeColour(uint32_t colour, uint32_t k);
// The least alpha (out of 255) at which a colour that carries white text
// opaque still carries it laid over the brightest city there is (white): a
// see-through backing drawn at least that opaque reads whatever the city
// shows behind it.
uint32_t AlphaUnderWhiteText(uint32_t colour);
// The same for a text of any colour that must keep `contrast` on it.
uint32_t AlphaUnderText(uint32_t colour, uint32_t text, double contrast);
// What a disabled (greyed) label keeps on its face: less than an enabled
// label's kReadableContrast, so that it looks out of use, but still read.
inline constexpr double kDisabledContrast = 3.0;
// The formatter builds at most this many characters, indent included.
inline constexpr size_t kFormatterCapacity = 499;
inline constexpr int32_t kKeepAlignmentValue = -999;
// Kept between a label and its value on one row: wider than a blank, so the
// two never read as one run of words.
inline constexpr float kLabelValueGap = 6.0f;

// The formatter: %% -> %, %d %i a 32-bit number, %f a double with two
// decimals, %s a string, %u the text of a text id; % and any other character
// gives that character, a lone % at the end nothing. Starts with `indent`
// blanks; the result is cut to kFormatterCapacity characters.
std::string FormatUiTextV(int32_t indent, const char* format, va_list args);
std::string FormatUiText(int32_t indent, const char* format, ...);

// A name someone chose (a player's, a computer player's, a profile's, a
// session's) in a fixed width follows one rule wherever it is shown: whole
// at its size when it fits; else made smaller, but to no less than half
// that size, nor smaller than the panels' small text (a W kLeastNameHeight
// units high at 640 by 480, its capitals 8 pixels), so that a face already
// that small, or that would lose less than a quarter of its size, is not
// made smaller at all; a name wider still is cut, "..."
// after the letters that fit, and a seat's number at its end (" 2", which
// tells two seats of one name apart) kept after the "...". `widthAt` measures the line that shows a name
// (the name alone, or a text holding it) at a scale. Returns what to show
// and at which scale.
inline constexpr float kLeastNameScale = 0.5f;
inline constexpr int32_t kLeastNameHeight = 13;
inline constexpr float kLeastNameShrink = 0.75f;
struct FittedName {
  std::string shown;
  float scale = 1.0f;
};
using LineWidthAt = std::function<float(const std::string& shown, float scale)>;
FittedName FitNameInWidth(std::string_view name, float width, float scale, float leastScale,
                          const LineWidthAt& widthAt);

// The width of a plain text drawn in a font, and the text cut to `width`
// with "..." when it is wider: the names' rule at the font's one size, for
// rows that share one size and cannot each be made smaller (a list's).
int32_t DrawnTextWidth(std::string_view plain, int32_t font);
std::string CutToWidth(std::string_view plain, int32_t font, int32_t width);

// While a panel draws itself, the lines its texts draw are noted on the
// screen in `into` (null: not noted): what a panel draws outside its
// controls, which a lesson's pointer goes round.
void NoteDrawnTextLines(std::vector<UIRect>* into);

class CTextRect : public CWidget {
 public:
  CTextRect() { x2 = y2 = 0.0f; }

  void SetRect(float x1, float y1, float x2, float y2) override;
  int32_t OnEvent(int32_t type, int32_t a, int32_t b) override;
  bool HitTest() override { return false; }  // text is never picked itself
  virtual void SetFirstLine(int32_t n) { firstLine = n; }
  virtual void OnCleared() {}

  void Clear();
  void AddTextId(int32_t textId);
  void AddTextIdArgs1(int32_t textId, TextArg a);
  void AddTextIdArgs2(int32_t textId, TextArg a, TextArg b);
  void AddTextIdArgs3(int32_t textId, TextArg a, TextArg b, TextArg c);
  // Selects the font in the text system only (the 2D font record stays).
  void AddTextIdArgList(int32_t textId, TextArgs args);
  // Whatever font is current.
  void AddTextIdCurrentFont(int32_t textId, TextArg a);
  // Plain text, never read as a format.
  void AddText(std::string_view plain);
  void AddTextF(const char* format, ...);
  void SetTextF(const char* format, ...);
  // Empties the text and puts line `line` of `source` in it.
  void ShowLineOf(const CTextRect& source, int32_t line);

  void SetFont(int32_t font);
  void SetAlignment(int32_t code, int32_t margin, int32_t offset);
  void SetAllLinesColour(int32_t colour);
  void SetLineStyle(int32_t line, int32_t colour, int32_t altColour, bool flash);
  void SetLastLineColour(int32_t colour);
  void SetBackground(bool on, uint32_t colour);

  // Shows `text` on one line, never wrapped (a wrapped name would show only
  // its first word, a wrapped clock only its time), at `scale`, made smaller
  // when wider than `width`; a text wider than that is put alone.
  void AddOneLineInWidth(std::string_view text, float scale, float width);
  void AddOneLineIdInWidth(int32_t textId, float scale, float width);
  void AddOneLineIdArgInWidth(int32_t textId, TextArg a, float scale, float width);
  // Empties the text and shows a name on its one line by the names' rule
  // (FitNameInWidth), in `width` (when negative, the room inside the
  // rect's margins), from `scale`: the name alone, the name as a text id's
  // one argument, or the line `fill` makes of the name as it is shown.
  void ShowName(std::string_view name, float width = -1.0f, float scale = 1.0f);
  void ShowIdName(int32_t textId, std::string_view name, float width = -1.0f, float scale = 1.0f);
  void ShowNameInLine(std::string_view name, float width, float scale,
                      const std::function<void(CTextRect&, const char* shown)>& fill);
  // A name for a sentence this rect shows as it wraps ("%s has won"): cut
  // with "..." to one of its lines (the names' rule at the rect's size),
  // so that one long word never runs out of the rect.
  std::string NameForSentence(std::string_view name) const;
  // Empties the text and fills it by `fill` with a name among other words
  // ("Leading bid %s by %s"): the name cut with "..." (the names' rule at
  // the text's size) until the text, wrapped, lies whole in the rect, so a
  // name beside other words is fitted to the room they leave it.
  void ShowNameInText(std::string_view name, const std::function<void(CTextRect&, const char* shown)>& fill);
  // The width a right-aligned line of this rect has on a row it shares with
  // the first line of `words` (a label left of it), `gap` kept between them.
  float RoomBeside(CTextRect& words, float gap);
  // The least scale the rule lets a name of this rect's font come to from `scale`.
  float LeastNameScale(float scale);
  // The least scale at which this rect's font still reads: half of
  // `scale`, its capitals no smaller than the panels' small text.
  float LeastReadableScale(float scale);
  // The width a line has inside the rect's margins (where it wraps).
  int32_t WrapWidth() const;
  // Empties the text and fills it by `fill` in the first of `fonts` in which
  // every line it makes shows in the rect, else in the last. A text is
  // wrapped as it is added, so a smaller font means filling it again.
  void FillFitting(std::span<const int32_t> fonts, const std::function<void(CTextRect&)>& fill);
  // The lines the rect shows at the current font, the last one without the
  // spacing below it; never less than one.
  int32_t RowsThatFit();
  // Empties the text and fills it by `fill` so that it lies whole in the
  // rect: wrapped at its width, at the text's own size when every line fits
  // there, else laid out again a step smaller each time, never below
  // `leastScale` (a translation longer than the text it replaces shrinks a
  // little rather than running out of its box). False when it does not fit
  // even at `leastScale`; it is left at that size.
  bool FillToFit(float leastScale, const std::function<void(CTextRect&)>& fill);
  // Empties the text and fills it by `fill` so that it lies whole in the
  // rect, made smaller as far as the least readable size; a text too long
  // even then is put on one line at that size and cut with "...".
  void FillToFitOrCut(const std::function<void(CTextRect&)>& fill);
  // Whether every line lies in the rect at the text's present size: none
  // wider than the width it wraps to, all of them within its height.
  bool LinesFit();

  void ComputeExtent();
  void FitVisibleLines();
  // A line's width in the text system's present font and scale.
  int32_t LineWidth(int32_t line);
  // A line's width as it is drawn: in the rect's own font and scale.
  int32_t ShownLineWidth(int32_t line);
  int32_t LineCount() const { return int32_t(lines.Count()); }
  std::string LineText(int32_t line) const;  // in the game's code page
  // (mouse y - y1) / lineHeight + firstLine, -1 past the lines.
  int32_t GetLineUnderMouse() const;
  // Where the visible lines stand on the screen, as wide as the widest.
  UIRect LinesOnScreen();
  // Draws the visible lines at the origin's position.
  void Draw(const CLayoutEntity* origin);
  // The layout, made when needed (drawing does it too).
  void Layout();

  int32_t font = 0;
  int32_t lineHeight = 10;
  int32_t lineSpacing = 0;
  int32_t visibleLines = 64;
  bool wordWrap = true;
  // A word wider than a line is broken at the line's end (a notice's path).
  bool breakLongWords = false;
  float textScale = 1.0f;
  int32_t indent = 0;
  std::vector<uint8_t> lineColour, lineAltColour, lineFlash;
  std::vector<int16_t> lineX;
  UIRect extent;
  CStringBank lines;
  int32_t lineTop = 0;
  int32_t margin = 0;
  int32_t verticalOffset = 0;
  int32_t alignment = 0;
  int32_t firstLine = 0;
  bool layoutValid = false;
  bool extentDirty = false;
  uint32_t backgroundColour = 0;
  bool backgroundOn = false;

 private:
  // Runs `fill` with the widget's font, scale and wrap in force and appends
  // what it laid out.
  template <typename Fill>
  void Append(bool selectFont2D, Fill fill);
  template <typename Add>
  void AddOneLineFitted(float scale, float width, Add add);
  void GrowLineArrays();
  int32_t FontHeight();
};
