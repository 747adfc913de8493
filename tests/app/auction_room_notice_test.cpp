// Whom an auction's opening waits for, read in the auction room: a host in
// the test's process plays a network game with a machine of raw ENet that
// answers the game's start but never gets ready for the auction. The host's
// ready barrier tells whom it waits for, and the room's frame, drawn by the
// program's own frame, shows that line whole, clear of the room's panels
// and of the strip that says the game waits, over a backing it reads on.
// With a machine that gets ready, the strip leaves the room's frames as its
// word arrives.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/front_end_wiring.h"
#include "app/game_parts.h"
#include "app/interface_wiring.h"
#include "app/network_game.h"
#include "app/warning_notices.h"
#include "drawn_names.h"
#include "engine/core/console.h"
#include "engine/core/system_settings.h"
#include "engine/recording_renderer.h"
#include "engine/render/renderer.h"
#include "free_udp_port.h"
#include "frontend/front_end.h"
#include "frontend/network_pages.h"
#include "in_process_game.h"
#include "input_hand.h"
#include "panels/chat_panel.h"
#include "panels/hud_panels.h"
#include "platform/input.h"
#include "platform/net/enet_transport.h"
#include "raw_guest.h"
#include "session/player.h"
#include "session/ready_barrier.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "started_programs.h"
#include "ui/buttons.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/overlay/frame_draw.h"
#include "white_text_backing.h"

namespace {

// A whole frame as the renderer is handed it: the glyphs and the shaded
// rectangles in the order drawn, and the flat quads' colours.
class FrameRecorder : public GlyphRecorder {
 public:
  void DrawGouraudQuads(const Vec3* q, int32_t n, const uint32_t* colours) override {
    for (int32_t i = 0; i < n; ++i) {
      RectRecorder::Rect& r = rects.emplace_back();
      std::copy(q + 4 * i, q + 4 * i + 4, r.corners);
      std::copy(colours + 4 * i, colours + 4 * i + 4, r.colours);
    }
  }
  // One colour a quad (the strip that says the game waits).
  void DrawFlatQuads(const Vec3*, int32_t n, const uint32_t* colours) override {
    for (int32_t i = 0; i < n; ++i) flats.push_back(colours[i]);
  }
  std::vector<RectRecorder::Rect> rects;
  std::vector<uint32_t> flats;
};

class AuctionRoomNoticeTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    // The program's panels in its frame's overlay, as its Prepare attaches
    // them: the room's notices are drawn there.
    ASSERT_NO_FATAL_FAILURE(OpenNetworkMachine("auction_room_notice", renderer_, true));
    EnterFrontEnd();
    g_StartupOptions.fullSpeed = true;
    TheGame().StartFrameTasks();
  }
  void TearDown() override {
    ReleaseInputDevices();
    StopShowingWarningsInGame();
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    TheNetworkGame().End();
    guest_.reset();
    ResetFrontEnd();
    SetFrontEndNetwork(nullptr);
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions = StartupOptions{};
    GameScheduler().Init();
    SetInterfacePanels(nullptr);
    SetScreenModePanels(nullptr);
    CloseGame();
  }

  // A frame of the host, its network, logic and interface tasks, and the
  // held machine's answers to it: it stays connected however long the wait.
  void Pass() {
    TheGame().Frame();
    if (!guest_) return;
    guest_->Step();
    KeepInStep();
  }
  // Until the auction the held machine plays as a client in step does: at
  // each of the host's snapshot ticks it sends the host's own snapshot as
  // its own, so the host is never held waiting for it to catch up.
  void KeepInStep() {
    if (guest_->Slot() < 0) return;
    const uint32_t next = sentTick_ + kSnapshotInterval;
    const CSyncSnapshot& own = SnapshotRingSlot(int(next / kSnapshotInterval));
    if (own.tick != next) return;
    CSyncSnapshot mine = own;
    mine.sender = guest_->Slot();
    guest_->Send(mine.ToMessage());
    sentTick_ = next;
  }
  // The host's frames until `done()` holds, for as long as a loaded
  // machine takes; the held machine dropped, or the host out of step with
  // it, ends the wait at once.
  testing::AssertionResult PlayUntil(const std::function<bool()>& done, const std::string& what, double seconds) {
    auto played = [&] {
      for (int32_t n = 0; n < 20 && !done(); ++n) Pass();
      return done();
    };
    auto wrong = [this] {
      if (guest_ && guest_->Gone()) return std::string("the held machine was dropped");
      return Said("out of sync") ? "the host is out of step with the held machine:\n" + Replies() : std::string();
    };
    return started_programs::WaitWithin(seconds, what, played, wrong);
  }
  std::string Replies() const {
    std::string all;
    for (const std::string& line : replies_) all += line + "\n";
    return all;
  }
  bool Said(const std::string& text) const {
    return std::any_of(replies_.begin(), replies_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  // A host for two on a free port and the held machine seated beside it;
  // back once the level runs, its opening box answered.
  void StartWithAHeldGuest() {
    StartupOptions options;
    options.hostSession = true;
    options.networkPlayers = 2;
    options.port = FreeUdpPort();
    ASSERT_TRUE(TheNetworkGame().OpenWith(platform::CreateEnetTransport(), options));
    guest_ = std::make_unique<RawGuest>(options.port, kHeld);
    ASSERT_TRUE(PlayUntil([] { return RunState().gameRunning && !PlayerReadyBarrier().waiting; },
                          "the held machine's seat and the level's start", 120));
    ASSERT_TRUE(PlayUntil([] { return CurrentPrompt().open; }, "the level's opening box", 120));
    Pass();  // up a frame before the key goes down
    hand_.Key(platform::key::kReturn);
    ASSERT_FALSE(CurrentPrompt().open) << "the level's box does not answer Return";
  }

  // The host's next frame as the program draws it, into a recorder.
  static FrameRecorder DrawnFrame() {
    FrameRecorder frame;
    CRenderer* before = GetRenderer();
    CRenderer* beforeUi = Ui().renderer;
    const int32_t drawing = RunState().drawingEnabled;
    SetRenderer(&frame);
    Ui().renderer = &frame;
    RunState().drawingEnabled = 1;
    const bool drawn = DrawFrame();
    FlushGlyphBatches();
    RunState().drawingEnabled = drawing;
    Ui().renderer = beforeUi;
    SetRenderer(before);
    EXPECT_TRUE(drawn) << "the frame was not drawn";
    return frame;
  }

  static constexpr const char* kHeld = "Held";
  TextureRenderer renderer_;
  std::unique_ptr<RawGuest> guest_;
  uint32_t sentTick_ = 0;
  InputHand hand_{[this] { Pass(); }};
};

TEST_F(AuctionRoomNoticeTest, WhomTheOpeningWaitsForIsReadWholeInTheRoom) {
  ASSERT_NO_FATAL_FAILURE(StartWithAHeldGuest());
  // The held machine keeps its connection but never gets ready again.
  guest_->NeverReady();
  ExecuteConsoleCommand("AUCTION 12 500");
  ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction && PlayerReadyBarrier().waiting; },
                        "the auction room waiting for the held machine", 120))
      << Replies();
  const std::string notice = std::string("Waiting for ") + kHeld + " to get ready.";
  // The first word comes after the barrier's notice interval of the clock.
  ASSERT_TRUE(PlayUntil([&] { return Said(notice); }, "the host's notice \"" + notice + "\"",
                        kReadyNoticeSeconds + 120));
  ASSERT_TRUE(PlayerReadyBarrier().waiting);
  Pass();

  const FrameRecorder frame = DrawnFrame();
  // The notice's glyphs: the chat font's letters in the game's own colour.
  constexpr int32_t kChatFont = 3;
  constexpr uint32_t kNoticeColour = 0xFFFFD040u;
  const FontLetters letters(kChatFont);
  std::vector<DrawnGlyph> drawn;
  for (const DrawnGlyph& g : frame.glyphs)
    if (g.colour == kNoticeColour && letters.Drew(g)) drawn.push_back(g);
  const size_t expected = size_t(std::count_if(notice.begin(), notice.end(), [](char c) { return c != ' '; }));
  ASSERT_EQ(drawn.size(), expected) << "the notice is not drawn whole in the room";

  std::vector<UIRect> panels = {PauseStripRect(640, true)};  // the widest the room's strip grows
  for (CPanel* p : AuctionPanels().Panels())
    if (p->open && p->LayoutEntity() != nullptr) panels.push_back(MovedRect(p->bounds, p->LayoutEntity()));
  auto overlap = [](const UIRect& a, const UIRect& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
  };
  const UIRect area = AuctionRoomNoticeArea();
  for (const DrawnGlyph& g : drawn)
    EXPECT_TRUE(overlap(g.rect, area)) << "a glyph at " << g.rect.x1 << "," << g.rect.y1 << " outside its place";
  // Read over the brightest the room shows behind it.
  ExpectNoticeClearOfPanelsAndReadable(drawn, panels, frame.rects, kNoticeColour);
}

// The room's strip that says the game waits goes with the wait: once the
// other machine has said it is ready, the host's frames show it no more by
// the program's first network poll after the word, counted on the
// program's own clock (the pace its tasks are given), not a second later
// when the host would next have asked.
TEST_F(AuctionRoomNoticeTest, TheWaitingStripGoesAsTheOtherMachineSaysItIsReady) {
  ASSERT_NO_FATAL_FAILURE(StartWithAHeldGuest());
  const int answered = guest_->ReadyAnswers();
  ExecuteConsoleCommand("AUCTION 12 500");
  ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction && PlayerReadyBarrier().waiting; },
                        "the auction room waiting for the other machine", 120))
      << Replies();
  auto stripShown = [] {
    const FrameRecorder frame = DrawnFrame();
    return std::count(frame.flats.begin(), frame.flats.end(), kPauseStripColour) > 0;
  };
  ASSERT_TRUE(stripShown()) << "the room shows no strip while it waits";
  // The host's frames, one at a time, until the other machine's word is
  // sent; then the program's milliseconds until the strip is gone.
  ASSERT_TRUE(PlayUntil([&] { return guest_->ReadyAnswers() > answered; }, "the other machine's word", 120));
  int32_t programMs = 0;
  auto gone = [&] {
    if (stripShown()) return false;
    EXPECT_FALSE(PlayerReadyBarrier().waiting) << "the strip gone before the wait";
    return true;
  };
  ASSERT_TRUE(started_programs::WaitWithin(
      120, "the strip gone from the room",
      [&] {
        if (gone()) return true;
        Pass();
        programMs += GameScheduler().LastElapsed();
        return gone();
      },
      [this] { return guest_ && guest_->Gone() ? std::string("the other machine was dropped") : std::string(); }));
  // A network poll comes every 200 ms of the program's clock.
  EXPECT_LE(programMs, 400) << "the strip stayed " << programMs << " ms of the program's clock after the word";
}

// A host whose only guest has left opens a room that waits for nobody: no
// frame of the room shows the strip that says the game waits, and the
// host's turn comes up with its buttons and its clock.
TEST_F(AuctionRoomNoticeTest, AHostLeftAloneOpensARoomThatWaitsForNobody) {
  ASSERT_NO_FATAL_FAILURE(StartWithAHeldGuest());
  const int32_t seat = guest_->Slot();
  ASSERT_GE(seat, 0);
  guest_->Leave();
  guest_.reset();
  ASSERT_TRUE(PlayUntil([seat] { return !PlayerTable().Get(seat)->inUse; }, "the guest's departure", 120))
      << Replies();
  ExecuteConsoleCommand("AUCTION 12 500");
  ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction; }, "the auction room", 120)) << Replies();
  const CAuctionBidPanel& bid = HudPanels().auctionBid;
  for (int32_t frame = 0; frame < 10; ++frame) {
    const FrameRecorder drawn = DrawnFrame();
    EXPECT_EQ(std::count(drawn.flats.begin(), drawn.flats.end(), kPauseStripColour), 0)
        << "frame " << frame << " of the room shows the strip";
    EXPECT_FALSE(PlayerReadyBarrier().waiting) << "frame " << frame;
    Pass();
  }
  EXPECT_TRUE(bid.buttons[kBidPlus50]->visible && HudPanels().auctionTimer.open) << "the host's turn is not up";
}

}  // namespace
