// The auction's panels on a running auction: the tags' status order, the
// bid buttons (an unaffordable raise posts nothing), the quick switch kept
// out of network games, the countdown's beeps and its single warnings, the
// sale banner that stays up, and the panels following the auction's events.
#include "panels_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/play_warning.h"
#include "engine/render/soft_renderer.h"
#include "panels/panel_events.h"
#include "session/auction.h"
#include "sound/recording_effects.h"
#include "ui/buttons.h"
#include "ui/glyph_batcher.h"
#include "ui/interface_assets.h"
#include "ui/money_format.h"
#include "visuals/scene/auction_room.h"
#include "white_text_backing.h"
#include "drawn_names.h"
#include "panels/chat_panel.h"
#include "session/chat_log.h"
#include "session/game_messages.h"
#include "session/ready_barrier.h"
#include "visuals/overlay/frame_draw.h"

namespace {

constexpr int32_t kBlock = 12;

class AuctionPanelsTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    ResetAuction();
    SetQuickAuction(false);
  }
  void TearDown() override {
    ResetAuction();
    Session() = SessionState{};
    PanelsTest::TearDown();
  }
  // The game's events so far to the panels, as the game root hands them on.
  static void Deliver() {
    for (const GameEvent& e : TakeGameEvents()) HandlePanelGameEvent(e);
  }
  // Ann (local), Bob and Cy; the city's block in the room, Ann has passed,
  // Bob has bid 600 and Cy passed: Ann's turn again, Bob leads.
  void RoomAtLocalTurn(float annMoney) {
    AddPlayer("Ann", 0, annMoney);
    AddPlayer("Bob", 1);
    AddPlayer("Cy", 2);
    ASSERT_TRUE(StartAuction(kBlock, -1, 500));
    OpenAuctionScreen();
    Deliver();
    ASSERT_EQ(CurrentAuction()->turn, 0);
    PostAuctionPass(0);
    PostAuctionBid(1, 600);
    PostAuctionPass(2);
    ASSERT_EQ(CurrentAuction()->turn, 0);
    Deliver();
  }
  CAuctionBidPanel& Bid() { return Hud().auctionBid; }
  // Each white text of `texts` reads on what `draw` puts under it, on both
  // renderers, measured as drawn: the software renderer's glyphs against
  // its frame's pixels just behind them, and white against the hardware
  // renderer's blend there, worked out over a white room, the brightest the
  // wall behind the panels can be. The texts measured.
  static int32_t ExpectWhiteTextReads(CSoftwareRenderer& soft, const std::function<void()>& draw,
                                      const std::vector<CTextRect*>& texts, bool overImages = false) {
    uint32_t* pixels = DrawnBySoftware(soft, draw);
    int32_t checked = 0;
    RectRecorder recorder;
    Ui().renderer = &recorder;
    draw();
    FlushGlyphBatches();
    Ui().renderer = &Renderer();
    EXPECT_NE(pixels, nullptr);
    if (pixels == nullptr) return 0;
    for (CTextRect* text : texts) {
      if (text->LineCount() == 0 || TextColourTable[text->lineColour[0]] != 0xFFFFFFFFu) continue;
      const UIRect r = LinesRect(*text);
      const std::string where = "\"" + Joined(*text) + "\"";
      const DrawnText drawn = MeasureDrawnText(pixels, r, 0xFFFFFFFFu);
      EXPECT_GT(drawn.glyphPixels, 10) << where << ": not drawn";
      const LeastContrast least = LeastContrastBehind(pixels, recorder.rects, drawn, 0xFFFFFFFFu);
      EXPECT_GE(least.soft, kReadableContrast)
          << where << " on software: text drawn " << std::hex << drawn.drawn << " on " << least.softBacking;
      // A text over an image: the hardware renderer draws the image's own
      // texels, which the software frame shows; the rectangles are not all.
      if (!overImages) {
        EXPECT_GE(least.hard, kReadableContrast) << where << " on the hardware renderer on " << std::hex << least.hardBacking;
      }
      ++checked;
    }
    std::free(pixels);
    return checked;
  }
  bool ActionsShown() {
    for (int32_t id = 0; id < 5; ++id)
      if (!Bid().buttons[size_t(id)]->visible) return false;
    return true;
  }

  RecordingEffects sounds_;
  std::vector<std::string>& played_ = sounds_.played;
  std::vector<CSoundDevice*>& stopped_ = sounds_.stopped;
};

// First match wins: a winner who passed earlier is the winner; a bid shows
// only when nothing above it holds; the seller is named last.
TEST_F(AuctionPanelsTest, StatusFollowsItsOrder) {
  struct Case {
    const char* what;
    bool winner, pulledOut, passed, turn;
    int32_t lastBid;
    bool seller;
    int32_t expected;
    bool leader = false;
  };
  const Case cases[] = {
      {"winner who passed", true, false, true, true, 700, false, kStatusWinnerText},
      {"pulled out and passed", false, true, true, true, 700, false, kStatusPulledOutText},
      {"passed in its turn", false, false, true, true, 700, false, kStatusPassedText},
      {"its turn with a bid", false, false, false, true, 700, false, kStatusBiddingText},
      {"a bid", false, false, false, false, 700, true, kStatusShowsBid},
      {"seller", false, false, false, false, 0, true, kStatusSellerText},
      {"nothing", false, false, false, false, 0, false, kStatusEmpty},
      {"holds the opening price", false, false, false, false, 0, false, kStatusShowsBid, true},
      {"seller holding the price", false, false, false, false, 0, true, kStatusSellerText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAuction a;
    a.winner = c.winner ? 3 : -1;
    a.turn = c.turn ? 3 : 1;
    a.seller = c.seller ? 3 : -1;
    a.rows[3].pulledOut = c.pulledOut;
    a.rows[3].passed = c.passed;
    a.rows[3].lastBid = c.lastBid;
    a.leader = c.leader ? 3 : 1;
    EXPECT_EQ(AuctionStatusText(a, 3), c.expected);
  }
}

TEST_F(AuctionPanelsTest, AnUnaffordableRaisePostsNothingAndKeepsTheTurn) {
  RoomAtLocalTurn(800.0f - kCreditAllowance);  // with the credit: 800 to spend
  CAuctionBidPanel& bid = Bid();
  ASSERT_TRUE(bid.open);
  bid.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_TRUE(ActionsShown());
  EXPECT_TRUE(Hud().auctionTimer.open);
  EXPECT_EQ(Joined(bid.amountText), "Your bid!");
  EXPECT_EQ(Joined(bid.buttons[kBidPlus500]->label), "+" + FormatMoney(500));
  ChatLog().Clear();
  std::vector<std::string> console;
  auto oldSink = SetConsoleSink([&](std::string_view text, int) { console.emplace_back(text); });
  bid.OnEvent(kNotifyClicked, kBidPlus500, 0);
  SetConsoleSink(oldSink);
  EXPECT_EQ(CurrentAuction()->price, 600);
  EXPECT_EQ(CurrentAuction()->turn, 0);
  EXPECT_TRUE(ActionsShown());
  EXPECT_TRUE(Hud().auctionTimer.open);
  // Ann is told why nothing happened, in the words a guest whose host
  // refused such a bid reads: in her chat and on her console.
  const std::string told = "Your bid of $1100 was refused: you cannot pay it, so it does not count.";
  ASSERT_EQ(ChatLog().LiveCount(), 1);
  EXPECT_EQ(ChatLog().Line(0).text, told);
  EXPECT_EQ(console, std::vector<std::string>{told});
  // What Ann can pay goes out, and the buttons go at once.
  bid.OnEvent(kNotifyClicked, kBidPlus50, 0);
  EXPECT_EQ(CurrentAuction()->price, 650);
  EXPECT_EQ(CurrentAuction()->leader, 0);
  EXPECT_FALSE(ActionsShown());
  EXPECT_FALSE(Hud().auctionTimer.open);
  // Out of turn the buttons do nothing.
  bid.OnEvent(kNotifyClicked, kBidPass, 0);
  EXPECT_EQ(CurrentAuction()->rows[0].passed, 0);
}

TEST_F(AuctionPanelsTest, TagsShowStatusNameAndCashRoundedAsTheConsoleRoundsIt) {
  RoomAtLocalTurn(-12.75f);
  CAuctionBidPanel& bid = Bid();
  EXPECT_EQ(bid.RefreshBidders(), 3);
  EXPECT_EQ(Joined(bid.status[0]), "Bidding");
  EXPECT_EQ(Joined(bid.status[1]), FormatMoney(600));
  EXPECT_EQ(Joined(bid.status[2]), "Passed");
  EXPECT_EQ(Joined(bid.names[1]), "Bob");
  EXPECT_EQ(Joined(bid.cash[0]), FormatMoney(-13));
  EXPECT_EQ(bid.cash[0].lineColour[0], 6);
  EXPECT_EQ(bid.cash[1].lineColour[0], 0);
}

// A name stays on its one line, however narrow the strip it was last laid
// in: "Computer 2" never reads "Computer"; a name too long for the strip is
// cut with "...", not written smaller than the tags' small text.
TEST_F(AuctionPanelsTest, TagNamesStayWholeOnOneLine) {
  AddPlayer("Ann", 0);
  AddPlayer("Computer 2", 1);
  AddPlayer("Computer 3 of the harbour", 2);
  CAuctionBidPanel& bid = Bid();
  // The strip right of the token's square, as the tags lay the names.
  const BidderTag tag = BidderTagAt(320, 240, false);
  const float square = tag.upper.y2 - tag.upper.y1;
  const UIRect room{tag.upper.x1 + square, tag.upper.y1, tag.upper.x2, tag.upper.y2, 0.5f};
  for (int pass = 0; pass < 2; ++pass) {
    bid.RefreshBidders();
    for (int32_t i = 0; i < 3; ++i) {
      CTextRect& name = bid.names[size_t(i)];
      EXPECT_EQ(name.LineCount(), 1) << i;
      name.SetRect(room.x1, room.y1, room.x2, room.y2);
      // Right-aligned, a name that fills the strip still keeps off the square.
      EXPECT_LE(float(name.ShownLineWidth(0)), room.x2 - room.x1 - 4) << Joined(name);
    }
  }
  EXPECT_EQ(Joined(bid.names[1]), "Computer 2");
  const std::string cut = Joined(bid.names[2]);
  EXPECT_TRUE(cut.starts_with("Comp") && cut.ends_with("...")) << cut;
  EXPECT_EQ(bid.names[2].textScale, bid.names[1].textScale);
}

// The software renderer, keeping the glyph quads it is given.
class GlyphKeepingRenderer : public CSoftwareRenderer {
 public:
  struct Glyph {
    Vec3 corners[4];
    TexCoord coords[4];
    int32_t page;
  };
  std::vector<Glyph> glyphs;
  void DrawTexturedQuadsShaded(const Vec3* q, int32_t n, const TexCoord* c, int32_t page,
                               const uint32_t* colours) override {
    for (int32_t i = 0; i < n; ++i) {
      Glyph& g = glyphs.emplace_back();
      std::copy(q + 4 * i, q + 4 * i + 4, g.corners);
      std::copy(c + 4 * i, c + 4 * i + 4, g.coords);
      g.page = page;
    }
    CSoftwareRenderer::DrawTexturedQuadsShaded(q, n, c, page, colours);
  }
};

// Draws `draw` on the software renderer over a black picture and lists the
// glyph texels that light no pixel: each drawn texel of each glyph must land
// on a lit pixel (the pixel whose square holds the texel's centre), or a
// stroke, or a row through a line of text, is lost. `texels` counts those
// checked.
std::vector<std::string> LostGlyphTexels(const std::function<void()>& draw, int32_t& texels) {
  std::vector<std::string> lost;
  GlyphKeepingRenderer soft;
  EXPECT_TRUE(OpenSoftwareWithInterfacePages(soft));
  CRenderer* before = Ui().renderer;
  Ui().renderer = &soft;
  EXPECT_TRUE(soft.BeginFrame());
  soft.BeginOverlay();
  soft.Begin2D();
  draw();
  FlushGlyphBatches();
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  EXPECT_EQ(soft.ReadBackBuffer(&pixels, &width, &height), 1);
  Ui().renderer = before;
  EXPECT_FALSE(soft.glyphs.empty());
  const uint16_t key = RasterKeyBit();
  for (const GlyphKeepingRenderer::Glyph& g : soft.glyphs) {
    const SoftTexture* page = soft.PageTexture(g.page);
    if (page == nullptr || pixels == nullptr) {
      lost.push_back("a glyph on no page");
      break;
    }
    const SoftTextureLevel& level = page->Levels[0];
    const float size = float(level.Size);
    const float u0 = g.coords[0].u * size, u1 = g.coords[2].u * size;
    const float v0 = g.coords[0].v * size, v1 = g.coords[2].v * size;
    const float x0 = g.corners[0].x, x1 = g.corners[2].x, y0 = g.corners[0].y, y1 = g.corners[2].y;
    auto inked = [&](int32_t u, int32_t v) {
      return u >= int32_t(u0) && u < int32_t(u1) && v >= int32_t(v0) && v < int32_t(v1) &&
             (level.Texels[v * level.Size + u] & key);
    };
    auto colOf = [&](int32_t u) { return int32_t(std::floor(x0 + (float(u) + 0.5f - u0) * (x1 - x0) / (u1 - u0) + 0.5f)); };
    auto rowOf = [&](int32_t v) { return int32_t(std::floor(y0 + (float(v) + 0.5f - v0) * (y1 - y0) / (v1 - v0) + 0.5f)); };
    auto lit = [&](int32_t col, int32_t row) {
      return col >= 0 && col < width && row >= 0 && row < height &&
             (pixels[size_t((height - 1 - row) * width + col)] & 0xFFFFFFu) != 0;
    };
    // A texel shows in its own pixel, or in that of the drawn texel next to
    // it in its stroke where its own pixel is left to the opening beside it.
    constexpr int32_t kNext[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t v = int32_t(v0); v < int32_t(v1); ++v)
      for (int32_t u = int32_t(u0); u < int32_t(u1); ++u) {
        if (!inked(u, v)) continue;
        ++texels;
        const int32_t col = colOf(u), row = rowOf(v);
        bool shown = lit(col, row);
        for (const auto& d : kNext)
          shown = shown || (inked(u + d[0], v + d[1]) && lit(colOf(u + d[0]), rowOf(v + d[1])));
        if (col < 0 || col >= width || row < 0 || row >= height)
          lost.push_back("off the frame at " + std::to_string(col) + "," + std::to_string(row));
        else if (!shown)
          lost.push_back(std::to_string(col) + "," + std::to_string(row));
      }
  }
  std::free(pixels);
  soft.Close();
  return lost;
}

// The tags' names and cash are drawn below their font's size. On the
// software renderer every drawn texel of every glyph still lands on a lit
// pixel, its own or its stroke's next: no stroke of a letter or a digit is lost ("Felix Amberg $8000"
// never reads "Fellx Ambelg $A000").
TEST_F(AuctionPanelsTest, TheTagsSmallTextKeepsEveryStrokeOnTheSoftwareRenderer) {
  AddPlayer("Felix Amberg", 0, 8000);
  AddPlayer("Iris Ostrova", 1, 6832);
  AddPlayer("Computer 3 of the harbour", 2, 1234567);
  CAuctionBidPanel& bid = Bid();
  ASSERT_EQ(bid.RefreshBidders(), 3);
  // Each text in a tag's strip of its own.
  const BidderTag tag = BidderTagAt(320, 240, false);
  const float square = tag.upper.y2 - tag.upper.y1;
  int32_t texels = 0;
  const std::vector<std::string> lost = LostGlyphTexels(
      [&] {
        float y = 20;
        for (int32_t i = 0; i < 3; ++i)
          for (CTextRect* text : {&bid.names[size_t(i)], &bid.cash[size_t(i)]}) {
            EXPECT_LT(text->textScale, 1.0f) << Joined(*text);
            text->SetRect(tag.upper.x1 + square, y, tag.upper.x2, y + square);
            text->Draw(nullptr);
            y += square + 10;
          }
      },
      texels);
  EXPECT_GT(texels, 200);
  EXPECT_TRUE(lost.empty()) << lost.size() << " of " << texels << " glyph texels draw nothing, first at "
                            << lost.front();
}

// Text at its font's size on the software renderer (the frame is drawn at
// 640 x 480 and stretched to a larger screen whole): the clock, the money,
// the room's bid buttons and a block page's coloured header keep every row
// of every glyph, in every interface font and at a fraction of a pixel off.
TEST_F(AuctionPanelsTest, TextAtItsSizeKeepsEveryRowOfItsGlyphsOnTheSoftwareRenderer) {
  uint32_t white = 0xFFFFFFFFu, green = 0xFF30C040u;
  const int32_t fontBefore = CurrentFont2D();
  for (int32_t font = 0; font < 6; ++font)
    for (const float offset : {0.0f, 0.3f, 0.5f}) {
      SCOPED_TRACE("font " + std::to_string(font) + ", " + std::to_string(offset) + " pixel off");
      int32_t texels = 0;
      const std::vector<std::string> lost = LostGlyphTexels(
          [&] {
            SelectFont2D(font);
            InterfaceTextSystem().DrawString(20 + offset, 100 + offset, "11:56 AM 1930  $14600.00", &white);
            InterfaceTextSystem().DrawString(20 + offset, 200 + offset, "+$50 +$100 +$500 Pull out", &white);
            InterfaceTextSystem().DrawString(20 + offset, 300 + offset, "Utility income", &green);
          },
          texels);
      EXPECT_GT(texels, 100);
      EXPECT_TRUE(lost.empty()) << lost.size() << " of " << texels << " glyph texels draw nothing, first at "
                                << lost.front();
    }
  SelectFont2D(fontBefore);
}

// Every token's tag gives its white status, name and cash the contrast white
// text needs, on both renderers: a yellow or pink token's strips are a
// darker shade of it.
TEST_F(AuctionPanelsTest, EveryTokensTagReadsUnderItsWhiteTextOnBothRenderers) {
  CSoftwareRenderer soft;
  ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft));
  CAuctionBidPanel& bid = Bid();
  int32_t checked = 0;
  // Six seats a room: the tokens in two rooms.
  for (int32_t first = 0; first < kTokenCount; first += kAuctionSeats) {
    PlayerTable().DeleteAllPlayers();
    const int32_t seated = std::min(kAuctionSeats, kTokenCount - first);
    for (int32_t i = 0; i < seated; ++i) AddPlayer("Bea", first + i, 8000);
    ASSERT_TRUE(StartAuction(kBlock, -1, 500));
    ASSERT_EQ(bid.RefreshBidders(), seated);
    // Where the room would put them: two rows, clear of one another.
    bid.tagShown.fill(false);
    std::vector<CTextRect*> texts;
    for (int32_t i = 0; i < seated; ++i) {
      bid.ShowTag(i, BidderTagAt(100.0f + 150.0f * float(i % 3), 120.0f + 160.0f * float(i / 3), false));
      texts.insert(texts.end(), {&bid.status[size_t(i)], &bid.names[size_t(i)], &bid.cash[size_t(i)]});
    }
    SCOPED_TRACE("tokens from " + std::to_string(first));
    checked += ExpectWhiteTextReads(soft, [&] { bid.DrawTags(); }, texts);
    ResetAuction();
  }
  soft.Close();
  EXPECT_GE(checked, 2 * kTokenCount);  // each token's status and name at least
}

// The sale banner's white lines read on a pale district's colour and on a
// yellow leader's.
TEST_F(AuctionPanelsTest, TheBannersWhiteLinesReadOnAPaleDistrictAndAYellowLeader) {
  constexpr int32_t kYellowToken = 6;
  constexpr uint32_t kPaleDistrict = 0xFFEBD737u;
  g_Blocks[kBlock].DistrictColour = kPaleDistrict;
  AddPlayer("Ann", 0);
  AddPlayer("Bea", kYellowToken);
  ASSERT_TRUE(StartAuction(kBlock, -1, 500));
  OpenAuctionScreen();
  Deliver();
  PostAuctionPass(0);
  PostAuctionBid(1, 600);
  ASSERT_EQ(CurrentAuction()->leader, 1);
  CAuctionTopPanel& top = Hud().auctionTop;
  top.OnEvent(kMsgFrameTick, 0, 0);
  CSoftwareRenderer soft;
  ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft));
  const int32_t checked = ExpectWhiteTextReads(soft, [&] {
    top.Update();
    top.DrawSelf();
  }, {&top.titleText, &top.bidText});
  soft.Close();
  EXPECT_EQ(checked, 2);
}

// The room's grey title strips (the turn's timer, the map's, the lots',
// the bid amount's) carry white titles that read on both renderers.
TEST_F(AuctionPanelsTest, TheRoomsGreyTitlesReadOnBothRenderers) {
  RoomAtLocalTurn(8000);
  CSoftwareRenderer soft;
  ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft));
  const std::pair<CPanel*, CTextRect*> titled[] = {{&Hud().auctionTimer, &Hud().auctionTimer.titleText},
                                                         {&Hud().auctionMap, &Hud().auctionMap.titleText},
                                                         {&Hud().auctionLayout, &Hud().auctionLayout.titleText}};
  int32_t checked = 0;
  for (const auto& [panel, title] : titled) {
    panel->OnEvent(kMsgFrameTick, 0, 0);
    checked += ExpectWhiteTextReads(soft, [&] {
      panel->Update();
      panel->DrawSelf();
    }, {title});
  }
  soft.Close();
  EXPECT_GE(checked, 3);
}

// The bid panel's action buttons (the raises on their green faces, pull
// out and pass) carry white labels that read in every state the mouse
// gives them, where their faces are lightest.
TEST_F(AuctionPanelsTest, TheActionButtonsLabelsReadInEveryState) {
  RoomAtLocalTurn(8000);
  CSoftwareRenderer soft;
  ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft));
  CAuctionBidPanel& bid = Bid();
  bid.OnEvent(kMsgFrameTick, 0, 0);
  ASSERT_TRUE(ActionsShown());
  const struct {
    bool hovered, pressed;
    const char* name;
  } states[] = {{false, false, "normal"}, {true, false, "under the mouse"}, {true, true, "pressed"}};
  int32_t checked = 0;
  for (const auto& state : states) {
    for (int32_t id = 0; id < 5; ++id) {
      CIconButton& b = *bid.buttons[size_t(id)];
      b.hovered = state.hovered;
      b.pressed = b.pressStarted = state.pressed;
    }
    SCOPED_TRACE(state.name);
    std::vector<CTextRect*> labels;
    for (int32_t id = 0; id < 5; ++id) labels.push_back(&bid.buttons[size_t(id)]->label);
    checked += ExpectWhiteTextReads(soft, [&] {
      bid.Update();
      bid.DrawSelf();
      for (int32_t id = 0; id < 5; ++id) bid.buttons[size_t(id)]->DrawSelf();
    }, labels, true);
  }
  for (int32_t id = 0; id < 5; ++id) {
    CIconButton& b = *bid.buttons[size_t(id)];
    b.hovered = b.pressed = b.pressStarted = false;
  }
  soft.Close();
  EXPECT_EQ(checked, 15);
}

// Every status a tag can show fits its strip on one line in every language
// the game ships, so no tag runs into its neighbour's ("Ausgestiegen").
TEST_F(AuctionPanelsTest, EveryStatusFitsItsStripInEveryLanguage) {
  struct EnglishAfter {
    ~EnglishAfter() { LoadInterfaceFonts("usa", 640); }
  } english;
  const BidderTag tag = BidderTagAt(320, 240, false);
  const float strip = tag.lower.x2 - tag.lower.x1;
  CTextRect& status = Bid().status[0];
  for (const char* language : {"usa", "ger", "f", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    ASSERT_TRUE(LoadInterfaceFonts(language, 640));
    ASSERT_EQ(InterfaceLanguage(), language);
    for (int32_t text : std::initializer_list<int32_t>{kStatusWinnerText, kStatusPulledOutText, kStatusPassedText, kStatusSellerText,
                         kStatusBiddingText, kStatusShowsBid}) {
      ShowBidderStatus(status, text, 100000);
      status.SetRect(tag.lower.x1, tag.lower.y1, tag.lower.x2, tag.lower.y2);
      ASSERT_EQ(status.LineCount(), 1) << language << " " << text;
      EXPECT_LE(float(status.ShownLineWidth(0)), strip - 2) << language << " " << Joined(status);
    }
  }
}

// The tags and the leader marker keep to the screen and off the room's
// other panels, moving the least way that does.
TEST(BidderTagPlaces, KeepToTheScreenAndOffThePanels) {
  const UIRect mapAndLayout{2, 2, 150, 300, 0.5f}, bidPanel{170, 398, 470, 478, 0.5f};
  const std::vector<UIRect> clear = {mapAndLayout, bidPanel};
  const struct {
    UIRect box;
    float dx, dy;
  } cases[] = {
      {{300, 200, 380, 240, 0.5f}, 0, 0},      // in the open
      {{-30, 200, 50, 240, 0.5f}, 30, 100},    // off the left edge, then under the layout
      {{120, 250, 200, 290, 0.5f}, 30, 0},     // over the layout's right edge
      {{600, 100, 680, 140, 0.5f}, -40, 0},    // off the right edge
      {{300, 380, 380, 420, 0.5f}, 0, -22},    // into the bid panel from above
      {{-20, -10, 12, 22, 0.5f}, 170, 10},     // a marker past the top left corner
  };
  for (const auto& c : cases) {
    const TagOffset d = KeepClear(c.box, clear);
    EXPECT_FLOAT_EQ(d.x, c.dx) << c.box.x1 << "," << c.box.y1;
    EXPECT_FLOAT_EQ(d.y, c.dy) << c.box.x1 << "," << c.box.y1;
  }
  // The room's map above its block layout: a marker on the layout's top goes
  // right, past both, rather than up onto the map.
  const std::vector<UIRect> stacked = {{2, 2, 150, 150, 0.5f}, {2, 150, 150, 300, 0.5f}};
  const TagOffset d = KeepClear({50, 160, 82, 192, 0.5f}, stacked);
  EXPECT_FLOAT_EQ(d.x, 100);
  EXPECT_FLOAT_EQ(d.y, 0);
}

TEST_F(AuctionPanelsTest, TheQuickSwitchIsForSinglePlayerGamesOnly) {
  RoomAtLocalTurn(5000);
  CAuctionBidPanel& bid = Bid();
  EXPECT_TRUE(bid.buttons[kBidQuickSwitch]->visible);
  bid.OnEvent(kNotifyClicked, kBidQuickSwitch, 0);
  EXPECT_TRUE(QuickAuction());
  bid.Close();
  Session().networkSession = true;
  bid.Open();
  EXPECT_FALSE(bid.buttons[kBidQuickSwitch]->visible);
  EXPECT_FALSE(QuickAuction());  // a network game never runs quick
}

TEST_F(AuctionPanelsTest, TheTimerShowsTheSessionsTurnCountdown) {
  RoomAtLocalTurn(5000);
  Bid().OnEvent(kMsgFrameTick, 0, 0);
  CAuctionTimerPanel& timer = Hud().auctionTimer;
  ASSERT_TRUE(timer.open);
  timer.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(timer.countdown, kAuctionTurnTime);
  EXPECT_EQ(Joined(timer.timerText), "16 seconds");
  EXPECT_EQ(played_, std::vector<std::string>{"auction\\dynam_auctioncounter.wav"});
  timer.OnEvent(kMsgFrameTick, 0, 0);  // the same second: no second tick
  EXPECT_EQ(played_.size(), 1u);
}

// The clock reads its seconds rounded up, the last in the singular: it
// shows 1 until the turn's time is over, never 0 while a click still counts.
TEST_F(AuctionPanelsTest, TheClockShowsOneSecondUntilTheTurnIsOver) {
  RoomAtLocalTurn(5000);
  Bid().OnEvent(kMsgFrameTick, 0, 0);
  CAuctionTimerPanel& timer = Hud().auctionTimer;
  ASSERT_TRUE(timer.open);
  std::vector<std::string> shown;
  while (AuctionTurnCountdown() > 2) {  // the last tick of the turn's time
    StepAuctionIfRunning();
    timer.OnEvent(kMsgFrameTick, 0, 0);
    if (shown.empty() || shown.back() != Joined(timer.timerText)) shown.push_back(Joined(timer.timerText));
  }
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
            (std::vector<std::string>{"3 seconds", "2 seconds", "1 second"}));
}

// While the room waits for the machines to get ready the game stands still:
// the turn that is up shows no buttons and no clock beside the strip that
// says so. When the wait ends they come, the clock reading its time in the
// frame it opens.
TEST_F(AuctionPanelsTest, ATurnComesUpOnceTheRoomsWaitIsOver) {
  RoomAtLocalTurn(5000);
  Session().networkSession = true;
  PlayerReadyBarrier().waiting = true;  // a guest that has said it is ready
  CAuctionBidPanel& bid = Bid();
  bid.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_FALSE(ActionsShown());
  EXPECT_FALSE(Hud().auctionTimer.open);
  PlayerReadyBarrier().waiting = false;  // the host's last word
  bid.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_TRUE(ActionsShown());
  ASSERT_TRUE(Hud().auctionTimer.open);
  EXPECT_EQ(Joined(Hud().auctionTimer.timerText), "16 seconds");
  Session().networkSession = false;
}

// In a network game a bid goes to the host, and the buttons go until it
// comes back; a bid the host refuses (beyond the bidder's means by its view)
// gives them back with the clock, for the rest of the turn.
TEST_F(AuctionPanelsTest, ABidTheHostRefusesGivesTheButtonsBack) {
  RoomAtLocalTurn(5000);
  Session().networkSession = true;  // a guest: the bid waits for its host
  CAuctionBidPanel& bid = Bid();
  bid.OnEvent(kMsgFrameTick, 0, 0);
  ASSERT_TRUE(ActionsShown());
  bid.OnEvent(kNotifyClicked, kBidPlus50, 0);
  bid.OnEvent(kMsgFrameTick, 0, 0);
  ASSERT_FALSE(ActionsShown());
  DispatchGameMessage(EncodeMessage(AuctionStepMsg{kAuctionMoveRefused, PlayerIndex{0}, 650}));
  Deliver();
  bid.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_TRUE(ActionsShown());
  EXPECT_TRUE(Hud().auctionTimer.open);
  EXPECT_EQ(CurrentAuction()->price, 600);
  Session().networkSession = false;
}

// The countdown follows the session's announcement countdown and beeps once
// a second from 5 down to 0, each beep stopping the one before.
TEST_F(AuctionPanelsTest, TheCountdownBeepsFromFiveDownToZero) {
  AddPlayer("Ann", 0);
  AddPlayer("Bob", 1);
  ASSERT_TRUE(StartAuction(kBlock, 1, 400));
  Deliver();
  CAuctionCountdownPanel& countdown = Hud().auctionCountdown;
  ASSERT_TRUE(countdown.open);
  EXPECT_EQ(Joined(countdown.bidLabel), "Bob opens the bidding at " + FormatMoney(400));
  std::vector<std::string> shown;
  for (int i = 0; i < 3100 && CurrentAuction()->countdown > 0; ++i) {
    CountAuctionDown();
    const size_t before = played_.size();
    countdown.OnEvent(kMsgFrameTick, 0, 0);
    if (played_.size() > before) shown.push_back(Joined(countdown.miniTimer));
  }
  countdown.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"5 sec", "4 sec", "3 sec", "2 sec", "1 sec", "0 sec"}));
  for (const std::string& s : played_) EXPECT_EQ(s, "ambi_any_build_hospitalbeep.wav");
  EXPECT_EQ(stopped_.size(), 5u);
  EXPECT_EQ(stopped_.back(), RecordingEffects::Voice(5));
}

// The opening bid's line, wrapped, stays inside the panel for a player with
// a full name.
TEST_F(AuctionPanelsTest, TheCountdownsOpeningBidFitsItsPanel) {
  AddPlayer("Ann", 0);
  AddPlayer("Felix Amberg", 1);
  ASSERT_TRUE(StartAuction(kBlock, 1, 12500));
  Deliver();
  CTextRect& line = Hud().auctionCountdown.bidLabel;
  line.Layout();
  ASSERT_GT(line.LineCount(), 0);
  const UIRect r = line.Rect();
  EXPECT_LE(float(line.LineCount() * line.lineHeight), r.y2 - r.y1) << Joined(line);
}

// The opening line of an auction opened at a price of seven figures by a
// player with the longest name, in every language at both sizes: the name
// is cut to the room the sentence's other words leave it, so the whole
// sentence, price and all, stays inside the panel, and the name's first
// letters show.
TEST_F(AuctionPanelsTest, TheCountdownsOpeningBidFitsItsPanelWithTheLongestNameInEveryLanguage) {
  struct EnglishAfter {
    ~EnglishAfter() { LoadInterfaceFonts("usa", 640); }
  } english;
  const std::string longest(kPlayerNameSize - 1, 'W');
  constexpr int32_t kPrice = 9999999;
  AddPlayer("Ann", 0);
  AddPlayer(longest.c_str(), 1);
  for (const int32_t width : {640, 1024})
    for (const char* language : {"usa", "ger", "f", "hol", "spa", "swe", "nor", "dan", "fin"}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
      ASSERT_TRUE(LoadInterfaceFonts(language, width));
      ResetAuction();
      ASSERT_TRUE(StartAuction(kBlock, 1, kPrice));
      Deliver();
      CTextRect& line = Hud().auctionCountdown.bidLabel;
      line.Layout();
      const std::string said = Joined(line);
      ASSERT_GT(line.LineCount(), 0);
      const UIRect r = line.Rect();
      EXPECT_LE(float(line.LineCount() * line.lineHeight), r.y2 - r.y1) << said;
      EXPECT_NE(said.find("WWW"), std::string::npos) << said;
      EXPECT_NE(said.find(FormatMoney(kPrice)), std::string::npos) << "the price is not shown: " << said;
    }
}

// The longest count with its unit stands on one line in the countdown's
// narrow box in every language: wrapped, the unit would not show.
TEST_F(AuctionPanelsTest, TheCountdownsSecondsFitTheirBoxInEveryLanguage) {
  struct EnglishAfter {
    ~EnglishAfter() { LoadInterfaceTexts("usa"); }
  } english;
  CTextRect& timer = Hud().auctionCountdown.miniTimer;
  const UIRect r = timer.Rect();
  for (const char* language : {"usa", "ger", "f", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    ASSERT_TRUE(LoadInterfaceTexts(language));
    timer.Clear();
    timer.AddTextIdArgs1(kCountdownSecondsText, 120);
    timer.Layout();
    EXPECT_EQ(timer.LineCount(), 1) << language << " " << Joined(timer);
    EXPECT_LE(float(timer.ShownLineWidth(0)), r.x2 - r.x1) << language << " " << Joined(timer);
  }
  timer.Clear();
}

// The fold button switches between the full panel and the compact one,
// which keeps only the time left and the leader.
TEST_F(AuctionPanelsTest, TheCountdownFoldsToItsCompactFrame) {
  AddPlayer("Ann", 0);
  ASSERT_TRUE(StartAuction(kBlock, 0, 400));
  Deliver();
  CAuctionCountdownPanel& countdown = Hud().auctionCountdown;
  ASSERT_TRUE(countdown.open);
  EXPECT_EQ(countdown.chosenFrame, 1);
  const float fullWidth = countdown.bounds.x2 - countdown.bounds.x1;
  countdown.OnEvent(kNotifyClicked, 0, 0);
  EXPECT_TRUE(countdown.compact);
  EXPECT_EQ(countdown.chosenFrame, 2);
  EXPECT_LT(countdown.bounds.x2 - countdown.bounds.x1, fullWidth / 2);
  countdown.OnEvent(kNotifyClicked, 0, 0);
  EXPECT_FALSE(countdown.compact);
  EXPECT_EQ(countdown.bounds.x2 - countdown.bounds.x1, fullWidth);
}

TEST_F(AuctionPanelsTest, BadCountdownDataIsWarnedOfOnce) {
  CAuctionCountdownPanel& countdown = Hud().auctionCountdown;
  const int32_t before = PlayWarningCount();
  countdown.SetAuction(99, -2, 0);
  countdown.SetTimer(3);
  countdown.Open();
  for (int i = 0; i < 200; ++i) countdown.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(PlayWarningCount() - before, 3);  // block, player, amount
  EXPECT_EQ(countdown.block, -1);
  EXPECT_EQ(Joined(countdown.titleText), "");
  countdown.Close();
}

// The city's own sale names no opener: the countdown and the banner show
// its opening price alone until somebody bids.
TEST_F(AuctionPanelsTest, TheCitysOwnSaleNamesNobodyAsOpener) {
  AddPlayer("Ann", 0);
  AddPlayer("Bob", 1);
  ASSERT_TRUE(StartAuction(kBlock, -1, 8000));
  Deliver();
  EXPECT_EQ(Joined(Hud().auctionCountdown.bidLabel), "Bidding opens at " + FormatMoney(8000));
  OpenAuctionScreen();
  Deliver();
  CAuctionTopPanel& top = Hud().auctionTop;
  top.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(Joined(top.bidText), "Bidding opens at " + FormatMoney(8000));
  EXPECT_EQ(Joined(Bid().status[0]), "Bidding");
  PostAuctionBid(0, 8050);
  top.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(Joined(top.bidText), "Leading bid " + FormatMoney(8050) + " by Ann");
}

TEST_F(AuctionPanelsTest, ThePanelsFollowTheAuctionAndTheBannerStaysUp) {
  AddPlayer("Ann", 0);
  AddPlayer("Bob", 1);
  ASSERT_TRUE(StartAuction(kBlock, -1, 500));
  Deliver();
  EXPECT_TRUE(Hud().auctionCountdown.open);
  OpenAuctionScreen();
  Deliver();
  EXPECT_FALSE(Hud().auctionCountdown.open);
  for (CPanel* p : std::initializer_list<CPanel*>{&Hud().auctionBid, &Hud().auctionLayout, &Hud().auctionMap,
                                                  &Hud().auctionTop, &Hud().auctionTime})
    EXPECT_TRUE(p->open);
  Hud().auctionTop.Close();
  EXPECT_TRUE(Hud().auctionTop.open);
  EndAuction();
  Deliver();
  EXPECT_FALSE(Hud().auctionBid.open);
  EXPECT_FALSE(Hud().auctionMap.open);
  EXPECT_FALSE(Hud().auctionLayout.open);
}

// The tags stand over the figures of the room that placed them: a room
// opened again, or a new game's, shows none of the last room's (the tags
// are also the figures tooltips and pointers keep off) until it places its
// own.
TEST_F(AuctionPanelsTest, ARoomOpenedAgainOrANewGameShowsNoTagOfTheLastRoom) {
  AddPlayer("Ann", 0);
  AddPlayer("Bob", 1);
  CAuctionBidPanel& bid = Bid();
  const std::vector<std::pair<const char*, std::function<void()>>> ways{
      {"room opened again", [&] { bid.Close(), bid.Open(); }},
      {"new game", [] { ResetHudPanels(); }},
  };
  for (const auto& [way, done] : ways) {
    const BidderTag tag = BidderTagAt(320, 240, false);
    bid.ShowTag(1, tag);
    done();
    std::vector<UIRect> figures;
    bid.DrawnFigures(0, 0, figures);
    EXPECT_TRUE(std::none_of(figures.begin(), figures.end(), [&](const UIRect& r) {
      return r.x1 == tag.tag.x1 && r.y1 == tag.tag.y1 && r.x2 == tag.tag.x2 && r.y2 == tag.tag.y2;
    })) << way << ": Bob's tag of the last room still shown";
  }
}

// When an auction opens in a network game the room waits for every machine,
// and after a while each is told whom it waits for: that notice is read in
// the room too, whole, over a dark backing on the brightest wall, clear of
// the room's panels and of the red strip that says the game waits. The
// players' chat stays out of the room.
TEST_F(AuctionPanelsTest, WhomTheOpeningWaitsForIsReadInTheRoom) {
  AddPlayer("Ann", 0);
  AddPlayer("Bob", 1);
  // A second seat of a long name, as seated: its notice takes three rows.
  constexpr const char* kLongSeat = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW 2";
  AddPlayer(kLongSeat, 2);
  std::snprintf(PlayerTable().SetupRow(2).name, sizeof PlayerTable().SetupRow(2).name, "%s", kLongSeat);
  Session().networkSession = true;
  Session().localSlot = 0;
  ChatLog().Clear();
  ASSERT_TRUE(StartAuction(kBlock, -1, 500));
  OpenAuctionScreen();
  Deliver();
  EXPECT_TRUE(PlayerReadyBarrier().waiting);
  ChatLog().AddLine(1, "See you in the room");
  EXPECT_TRUE(GlyphsDrawnBy([] { DrawChatOverlay(); }).empty()) << "a player's chat line in the room";

  OnWaitNotice(WaitNoticeMsg{PlayerIndex{2}, kWaitForReady, 0});
  const std::vector<DrawnGlyph> glyphs = GlyphsDrawnBy([] { DrawChatOverlay(); });
  ASSERT_FALSE(glyphs.empty()) << "the notice is not drawn in the room";
  RectRecorder backing;
  DrawnInto(backing, [] { DrawChatOverlay(); });
  const UIRect strip = PauseStripRect(640, true);  // the widest the strip grows in the room
  std::vector<UIRect> panels;
  for (CPanel* p : AuctionPanels().Panels())
    if (p->open && p->LayoutEntity() != nullptr) panels.push_back(MovedRect(p->bounds, p->LayoutEntity()));
  auto overlap = [](const UIRect& a, const UIRect& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
  };
  // The red strip covers none of the room's panels: the bid panel's Pass
  // and Pull out stay in sight while the game waits.
  for (const UIRect& panel : panels)
    EXPECT_FALSE(overlap(strip, panel)) << "the strip over a panel at " << panel.x1 << "," << panel.y1 << ".."
                                        << panel.x2 << "," << panel.y2;
  panels.push_back(strip);
  constexpr uint32_t kNoticeColour = 0xFFFFD040u;
  ExpectNoticeClearOfPanelsAndReadable(glyphs, panels, backing.rects, kNoticeColour);
  // Ten seconds on it is said again: the room's few rows show the newest
  // notice whole, never the tail of the older one over it.
  OnWaitNotice(WaitNoticeMsg{PlayerIndex{2}, kWaitForReady, 0});
  EXPECT_EQ(GlyphsDrawnBy([] { DrawChatOverlay(); }).size(), glyphs.size());
  // The wait over, the room says no more of it, while a machine sent away
  // is still told of.
  EndPlayerReadyWait();
  EXPECT_TRUE(GlyphsDrawnBy([] { DrawChatOverlay(); }).empty()) << "the wait's notice after the wait";
  OnWaitNotice(WaitNoticeMsg{PlayerIndex{2}, kWaitForReady, 1});
  EXPECT_FALSE(GlyphsDrawnBy([] { DrawChatOverlay(); }).empty()) << "the notice that a machine leaves";
  ChatLog().Clear();
}

TEST_F(AuctionPanelsTest, TheLotLayoutPutsRowZeroAtTheBottom) {
  const UIRect area{0, 0, 160, 160, 0.5f};
  UIRect outer, inner;
  CAuctionLayoutPanel::LotArea(area, outer, inner);
  EXPECT_FLOAT_EQ(outer.x1, 10.0f);
  EXPECT_FLOAT_EQ(outer.x2, 160.0f - 150.0f / 16);
  const UIRect corner = CAuctionLayoutPanel::BuildingRect(inner, 0, 0, 0, 0);
  const UIRect top = CAuctionLayoutPanel::BuildingRect(inner, 0, 6, 6, 6);
  EXPECT_GT(corner.y1, top.y1);
  EXPECT_FLOAT_EQ(top.x2 - top.x1 + 1, 7 * (corner.x2 - corner.x1 + 1));
}

}  // namespace
