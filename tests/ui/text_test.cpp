// The text widget (formatter, alignment, scrolling, flashing), the glyph
// batcher and money formatting.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "ui/glyph_batcher.h"
#include "ui/text_rect.h"
#include "ui_fixture.h"

namespace {

class TextTest : public UiTest {
 protected:
  // Draws the widget and returns its glyph quads (of both batches).
  UiRecordingRenderer::Quads DrawAndFlush(CTextRect& text) {
    // Earlier draws are cleared first so that only this draw's quads are counted.
    renderer_.textured.clear();
    text.Draw(nullptr);
    // Glyphs wait in batches until flushed, and a batch is drawn by itself only at 500 quads, so
    // without this flush a short text would record nothing.
    FlushGlyphBatches();
    // Only the quad count and colours of every recorded batch are merged here; the other fields
    // keep these starting values.
    UiRecordingRenderer::Quads all{0, -1, {}, {}};
    for (const auto& q : renderer_.textured) {
      all.count += q.count;
      all.colours.insert(all.colours.end(), q.colours.begin(), q.colours.end());
    }
    return all;
  }
};

// The expectations show the formatter's rules: "%%" gives one percent sign, and a lone trailing
// "%" or an unknown code drops the percent. "%u" turns a text id into its string, so 5 gives
// "Bakery". "%f" prints two decimals, and the indent prepends that many spaces.
TEST_F(TextTest, FormatterCases) {
  struct Case {
    const char* format;
    int32_t indent;
    std::string expected;
  } cases[] = {
      {"plain", 0, "plain"},
      {"100%%", 0, "100%"},
      {"ends in %", 0, "ends in "},
      {"%q and %z", 0, "q and z"},
      {"%u wide", 0, "Bakery wide"},
      {"%d/%i", 0, "-3/42"},
      {"%f", 0, "2.50"},
      {"[%s]", 0, "[name]"},
      {"x", 3, "   x"},
  };
  for (const Case& c : cases) {
    std::string got;
    // Each format needs its own argument list, so the call is chosen by comparing the format
    // string, and unmatched formats get no arguments.
    if (std::strcmp(c.format, "%u wide") == 0) got = FormatUiText(c.indent, c.format, 5);
    else if (std::strcmp(c.format, "%d/%i") == 0) got = FormatUiText(c.indent, c.format, -3, 42);
    else if (std::strcmp(c.format, "%f") == 0) got = FormatUiText(c.indent, c.format, 2.5);
    else if (std::strcmp(c.format, "[%s]") == 0) got = FormatUiText(c.indent, c.format, "name");
    else got = FormatUiText(c.indent, c.format);
    EXPECT_EQ(got, c.expected) << c.format;
  }
  // Long results are cut, never overrun.
  const std::string longName(800, 'n');
  // Two 800-character strings plus a 4-space indent exceed the buffer, so the result must stop at
  // exactly kFormatterCapacity characters.
  EXPECT_EQ(FormatUiText(4, "%s%s", longName.c_str(), longName.c_str()).size(), kFormatterCapacity);
}

TEST_F(TextTest, IndentAppliesToTextIdsAndWrapFollowsTheWidth) {
  CTextRect text;
  text.SetRect(0, 0, 200, 100);
  text.indent = 3;
  text.AddTextId(5);
  ASSERT_EQ(text.LineCount(), 1);
  // The three spaces come from the rect's indent, which also applies to text added by id.
  EXPECT_EQ(text.LineText(0), "   Bakery");
  text.indent = 0;
  // "Bakery" measures 36 wide over six glyphs, so glyphs are 6 wide and 60 holds ten.
  text.SetRect(0, 0, 60, 100);  // ten glyphs a line
  // The rect is cleared so that the earlier "Bakery" line does not count among the wrapped lines.
  text.Clear();
  text.AddTextId(6);
  EXPECT_GT(text.LineCount(), 2);
  for (int32_t i = 0; i < text.LineCount(); ++i) EXPECT_LE(text.LineWidth(i), 60);
}

// Every way of adding text chooses the rect's font through the remembered
// 2D selection: left out of step, the next rect laid out in the remembered
// font would be measured in another (values drifting off their labels).
TEST_F(TextTest, AddingTextKeepsTheRememberedFontTrue) {
  CTextRect text;
  text.SetRect(0, 0, 200, 100);
  text.SetFont(1);
  // The rect's font (1) and the remembered selection (0) differ on purpose, so a mismatch would
  // show.
  SelectFont2D(0);
  text.AddTextIdArgList(5, {});
  EXPECT_EQ(Ui().text->CurrentFont(), CurrentFont2D());
}

TEST_F(TextTest, TooltipLikeTextIsShownAsItIs) {
  CTextRect text;
  text.SetRect(0, 0, 600, 100);
  // AddText does not format, so percent codes stay as written.
  text.AddText("50% off %s %d");
  EXPECT_EQ(text.LineText(0), "50% off %s %d");
}

TEST_F(TextTest, AlignmentCodesPlaceTheLines) {
  CTextRect text;
  text.SetRect(10, 20, 110, 80);  // 100 x 60; "Bakery" is 36 wide, glyphs 10 high
  text.AddTextId(5);
  struct Case {
    int32_t code, x, top;
  } cases[] = {{0, 10 + 4 + 2, 20}, {5, 10 + 100 - 36 - 4, 20 + 25}, {7, 10 + 34, 20 + 50},
               {9, 10 + 34, 20 + 25}};
  for (const Case& c : cases) {
    text.SetAlignment(c.code, 4, kKeepAlignmentValue);
    // lineX and lineTop are read only after Layout, which runs after each change.
    text.Layout();
    EXPECT_EQ(text.lineX[0], c.x) << c.code;
    EXPECT_EQ(text.lineTop, c.top) << c.code;
  }
  // kKeepAlignmentValue leaves the margin at the 4 set above, while 7 shifts the lines down by 7
  // from the centred top.
  text.SetAlignment(5, kKeepAlignmentValue, 7);
  text.Layout();
  EXPECT_EQ(text.margin, 4);
  EXPECT_EQ(text.lineTop, 20 + 25 + 7);
}

TEST_F(TextTest, AFirstLinePastTheTextDrawsFromTheTop) {
  CTextRect text;
  text.SetRect(0, 0, 600, 100);
  for (int i = 0; i < 4; ++i) text.AddTextId(5);
  // Four lines exist, so a first line of 10 lies past the end. Drawing resets it to 0 and draws
  // all 4 lines of 6 glyphs.
  text.firstLine = 10;
  const auto quads = DrawAndFlush(text);
  EXPECT_EQ(text.firstLine, 0);
  EXPECT_EQ(quads.count, 4 * 6);
}

// A number drawn into a box lower than its line (the block markers' hour
// counts) still shows, whether the box is set before or after the text.
TEST_F(TextTest, ABoxLowerThanOneLineStillShowsItsLine) {
  CTextRect text;
  text.Clear();
  text.AddTextF("%d", 238);
  // A height of 1 is below the 10-pixel glyphs, yet all three digits of 238 are still expected.
  text.SetRect(0, 0, 40, 1);
  EXPECT_EQ(DrawAndFlush(text).count, 3);
}

TEST_F(TextTest, FlashingLineShowsItsFirstColourFor17FramesAndItsSecondFor15) {
  CTextRect text;
  text.SetRect(0, 0, 600, 100);
  text.AddTextId(5);
  text.SetLineStyle(0, 2, 4, true);
  int32_t first = 0, second = 0;
  // The 32 frames make one whole flash cycle: 17 frames in the first colour and 15 in the second.
  for (uint32_t frame = 0; frame < 32; ++frame) {
    Ui().frameCounter = frame;
    const uint32_t colour = DrawAndFlush(text).colours.at(0);
    first += colour == TextColourTable[2];
    second += colour == TextColourTable[4];
  }
  EXPECT_EQ(first, 17);
  EXPECT_EQ(second, 15);
}

TEST_F(TextTest, ReleaseOnTextTellsTheParentOfAClick) {
  struct Parent : CWidget {
    int32_t OnEvent(int32_t type, int32_t a, int32_t b) override {
      got = {type, a, b};
      return 0;
    }
    std::vector<int32_t> got;
  } parent;
  // The click notice carries this id, 9, as its second value.
  CTextRect* text = parent.CreateTextRect(9, 0, 0, 10, 10);
  // The release's first argument, 3, is passed on as the notice's third value.
  text->HandleMessage(kMsgLeftReleased, 3, 0);
  EXPECT_EQ(parent.got, (std::vector<int32_t>{kNotifyClicked, 9, 3}));
  EXPECT_FALSE(text->HitTest());
}

// ---- Glyph batcher ----------------------------------------------------------

TEST_F(TextTest, GlyphBatchesDrawEvery500QuadsAndAtTheFlushLowCodesFirst) {
  // The glyph is 6 by 10, the sizes the corner arithmetic below depends on.
  GlyphRecord g{{0, 0, 0, 6, 10, 64, 0, 0}, 6, 10, 0};
  // The 500th quad fills a batch, which is drawn at once; the 501st waits for the flush.
  for (int i = 0; i < 501; ++i) AddGlyphQuad(g, 6, 10, 0, 0, 0.5f, 'A', 0xFFFFFFFF);
  ASSERT_EQ(renderer_.textured.size(), 1u);
  EXPECT_EQ(renderer_.textured[0].count, 500);
  FlushGlyphBatches();
  ASSERT_EQ(renderer_.textured.size(), 2u);
  EXPECT_EQ(renderer_.textured[1].count, 1);

  renderer_.textured.clear();
  // Code 200 goes to the high batch and 'B' to the low one, so the flush must draw them in reverse
  // of the order they were added.
  AddGlyphQuad(g, 6, 10, 0, 0, 0.5f, 200, 0xFF00FF00);  // high batch
  AddGlyphQuad(g, 6, 10, 0, 0, 0.5f, 'B', 0xFFFF0000);  // low batch
  SelectFont2D(CurrentFont2D());  // the same font: nothing drawn
  EXPECT_TRUE(renderer_.textured.empty());
  // A real font change flushes both batches, the low batch first.
  SelectFont2D(1);
  ASSERT_EQ(renderer_.textured.size(), 2u);
  EXPECT_EQ(renderer_.textured[0].colours[0], 0xFFFF0000u);
  EXPECT_EQ(renderer_.textured[1].colours[0], 0xFF00FF00u);
}

TEST_F(TextTest, GlyphCornersSnapToTheHalfPixel) {
  GlyphRecord g{{0, 0, 0, 6, 10, 64, 0, 0}, 6, 10, 0};
  AddGlyphQuad(g, 6, 10, 10.7f, 20.2f, 0.5f, 'A', 0xFFFFFFFF);
  FlushGlyphBatches();
  ASSERT_EQ(renderer_.textured.size(), 1u);
  const auto& c = renderer_.textured[0].corners;
  // The expected corners show the snap: 10.7 and 20.2 become 9.5 and 19.5, and the far corner adds
  // the glyph size to give 15.5 and 29.5.
  EXPECT_FLOAT_EQ(c[0].x, 9.5f);
  EXPECT_FLOAT_EQ(c[0].y, 19.5f);
  EXPECT_FLOAT_EQ(c[2].x, 15.5f);
  EXPECT_FLOAT_EQ(c[2].y, 29.5f);
}

// ---- Money --------------------------------------------------------------------

TEST_F(TextTest, MoneyBySignAndSide) {
  struct Case {
    bool before;
    int32_t amount;
    const char* expected;
  } cases[] = {{true, 1500, "$1500"},  {true, -1500, "-$1500"}, {true, 0, "$0"},
               {false, 1500, "1500$"}, {false, -1500, "-1500$"},
               {true, INT32_MIN, "-$2147483648"}};
  for (const Case& c : cases) {
    SetCurrencyFormat("$", c.before);
    EXPECT_EQ(FormatMoney(c.amount), c.expected);
  }
  struct DecimalCase {
    bool before;
    float amount;
    const char* expected;
  } decimals[] = {{true, 12.5f, "$12.50"},  {true, -12.5f, "-$12.50"}, {false, -0.25f, "-0.25$"},
                  {true, -0.004f, "$0.00"}, {false, 0.0f, "0.00$"},
                  {true, -0.0f, "$0.00"}};  // a cost of nothing, negated
  for (const DecimalCase& c : decimals) {
    SetCurrencyFormat("$", c.before);
    EXPECT_EQ(FormatMoneyDecimal(c.amount), c.expected);
  }
  // Two results in one expression stay apart.
  SetCurrencyFormat("$", true);
  EXPECT_EQ(FormatMoney(1) + FormatMoney(2), "$1$2");
}

// Whole money rounds to the nearest unit, halves away from zero, and holds
// what lies beyond 32 bits to its edge.
TEST_F(TextTest, WholeMoneyRoundsToTheNearestUnit) {
  const struct {
    float amount;
    int32_t expected;
  } cases[] = {{4086.6f, 4087}, {4086.4f, 4086}, {2.5f, 3}, {-12.75f, -13}, {-0.4f, 0},
               {1e12f, 2147483520}, {-1e12f, INT32_MIN}, {std::nanf(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(WholeMoney(c.amount), c.expected) << c.amount;
}

TEST_F(TextTest, CurrencyComesFromTheBoardsTexts) {
  LoadCurrencyFormat();
  // With no board texts loaded, the format is "$" placed before the amount.
  EXPECT_EQ(FormatMoney(5), "$5");
  for (const char* side : {"", "r", "L"}) {
    // The bank needs 2236 strings so that entry 2234 (the currency text) and entry 2235 (the side)
    // exist.
    std::vector<std::string> strings(2236);
    strings[0] = CodePageCharTable();
    strings[2234] = " EUR";
    strings[2235] = side;
    ASSERT_TRUE(WriteTextBankFiles("language\\board\\civano", strings));
    ASSERT_TRUE(text_.LoadTextBankFile("language\\board\\civano"));
    LoadCurrencyFormat();
    // Every side string tried, including the empty one, puts " EUR" after the number.
    EXPECT_EQ(FormatMoney(5), "5 EUR") << side;
  }
}

}  // namespace
