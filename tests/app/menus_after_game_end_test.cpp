// A game that ends while the player has something open: on a single
// player's machine, on the host of a network game and on a guest, with the
// in-game menu's Quit question, the save name box, the replace question, a
// notice, a chance card, the auction, the console, the chat, a script's box
// or a press held on a HUD panel, and whichever way the game ends (won,
// lost, a script's end, a config line's end sequence, the host leaving,
// dropped by the host, the player's Quit). The menus after it answer the
// mouse and the keys: nothing that closed is left waiting for the player.
// Driven by the window's input messages, each step the game's interface
// frame and the end of its frame; a host with a real guest (a cityrun of
// its own, joined over 127.0.0.1) runs the program's whole frames, its
// network, logic and interface tasks. A machine with no menus whose host
// ends its game (in the lobby or playing) says why, over the city with a
// window, and then ends with its status.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cityrun_fixture.h"
#include "app/cut_scene_wiring.h"
#include "app/front_end_wiring.h"
#include "app/game_parts.h"
#include "app/network_game.h"
#include "app/warning_notices.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/run_state.h"
#include "engine/core/system_settings.h"
#include "engine/input/input_device.h"
#include "engine/recording_renderer.h"
#include "engine/scene/texture.h"
#include "frontend/front_end.h"
#include "frontend/network_pages.h"
#include "in_process_game.h"
#include "one_session.h"
#include "input_hand.h"
#include "panels/hud_panels.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/net/enet_transport.h"
#include "platform/net_transport.h"
#include "script/profiles.h"
#include "session/game_events.h"
#include "session/game_messages.h"
#include "session/player.h"
#include "session/ready_barrier.h"
#include "session/session_state.h"
#include "session/goals.h"
#include "session/tick_driver.h"
#include "ui/buttons.h"
#include "ui/edit_box.h"
#include "ui/interface_assets.h"
#include "ui/hover_info.h"
#include "frontend/front_end_page.h"
#include "session/scenarios.h"
#include "ui/game_requests.h"
#include "ui/list_box.h"
#include "ui/text_rect.h"
#include "ui/ui_services.h"
#include "visuals/overlay/cut_scene.h"
#include "visuals/overlay/frame_draw.h"

namespace {

namespace fs = std::filesystem;

// A host alone in its session and a guest play against a stand-in of the
// other machine; a host with a guest plays against a real one.
enum class Machine { kSingle, kHost, kGuest, kHostWithGuest };
enum class Open {
  kQuitQuestion, kSaveName, kReplaceQuestion, kNotice, kChanceCard, kAuction, kConsole, kScriptBox, kHeldPress, kChat
};
enum class End { kWon, kLost, kScriptEnd, kTickEnd, kHostLeft, kDropped, kQuit };

const char* Name(Machine m) {
  static const char* const kNames[] = {"single player", "host", "guest", "host with a guest"};
  return kNames[int(m)];
}
const char* Name(Open o) {
  static const char* const kNames[] = {"the Quit question", "the save name box", "the replace question",
                                       "a notice",          "a chance card",     "an auction",
                                       "the console",       "a script's box",    "a press held on the HUD",
                                       "the chat"};
  return kNames[int(o)];
}
const char* Name(End e) {
  static const char* const kNames[] = {"won",           "lost",
                                       "a script's end", "a config line's end sequence",
                                       "the host left",  "dropped by the host",
                                       "Quit"};
  return kNames[int(e)];
}

// Whether a game can end that way with that open on that machine: a
// network game has no saving, only a guest has a host to leave or drop it,
// a guest's auctions come from its host, Quit is asked by the mouse, and
// only a network game has a chat.
// A line's end waits for its tick, which a single player's game paused
// under the menus never reaches; a network machine's ticks here come from a
// stand-in session, so those rows are a single player's.
bool Possible(Machine m, Open o, End e) {
  const bool network = m != Machine::kSingle;
  if ((o == Open::kSaveName || o == Open::kReplaceQuestion) && (network || e == End::kQuit)) return false;
  if ((e == End::kHostLeft || e == End::kDropped) && m != Machine::kGuest) return false;
  if (o == Open::kAuction && m == Machine::kGuest) return false;
  if (o == Open::kChat && !network) return false;
  const bool underTheMenu = o == Open::kQuitQuestion || o == Open::kSaveName || o == Open::kReplaceQuestion;
  if (e == End::kTickEnd && (network || underTheMenu)) return false;
  return !(o == Open::kHeldPress && e == End::kQuit);
}

class MenusAfterGameEndTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    // The whole of the game's data: a host plays a network game with a real
    // guest, whose city is built from it.
    ASSERT_NO_FATAL_FAILURE(OpenNetworkMachine("menus_after_game_end", renderer_));
    EnterFrontEnd();
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
    // The cut scenes' commands (ENDSEQUENCE) as the program's Prepare
    // attaches them, and the main loop's tasks as its start adds them, for
    // the ends that come in the program's own frames.
    AttachCutScenes();
    g_StartupOptions.fullSpeed = true;
    TheGame().StartFrameTasks();
  }
  void TearDown() override {
    // A row that failed with the button down leaves none down for the next.
    if (InputHand::Sink() != nullptr) InputHand::Sink()->OnMouseButtons(0);
    ReleaseInputDevices();
    StopShowingWarningsInGame();
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    TheNetworkGame().End();
    if (!guestLog_.empty()) machines_.CloseMachines();  // fails on a machine out of step
    ResetFrontEnd();
    SetFrontEndNetwork(nullptr);
    PlayerProfile() = CPlayerProfile{};
    g_StartupOptions = StartupOptions{};
    GameScheduler().Init();  // no task of this game's frames is left to another test
    CloseGame();
  }

  static CFrontEndScreens& Fe() { return FrontEndScreens(); }
  // One frame of the game: its interface step, then the end of its frame.
  static void Step() {
    Game::InterfaceTask();
    TheGame().DrainGameEvents();
    TheGame().DrainGameRequests();
    ShowWaitingWarning();
  }
  // A frame of this machine: a host with a real guest runs the program's
  // whole frame, whose tasks poll the network and run the logic as time
  // passes; the other machines the interface step.
  void Pass() {
    if (guestLog_.empty())
      Step();
    else
      TheGame().Frame();
  }
  // This machine's frames (`frame`, or Pass) until `done()` holds, for as
  // long as a loaded machine takes: bounded by the time the programs had to
  // run, under the test runner's limit. A guest that has ended, or a
  // machine out of step with the host, ends the wait at once.
  testing::AssertionResult PlayUntil(const std::function<bool()>& done, const std::string& what,
                                     void (*frame)() = nullptr) {
    auto played = [&] {
      for (int32_t n = 0; n < 20 && !done(); ++n) frame != nullptr ? frame() : Pass();
      return done();
    };
    auto ended = [&] { return guestLog_.empty() ? std::string() : machines_.EndOfWriter(guestLog_); };
    return started_programs::WaitUntil(played, started_programs::kRunnerLimitSeconds, what,
                                       machines_.OrOutOfStep(ended), started_programs::TestDeadline(began_));
  }
  static void WholeFrame() { TheGame().Frame(); }
  // A text of a page as drawn, its lines joined by spaces.
  static std::string Shown(int32_t page, int32_t id) {
    std::string all;
    for (CWidget* w = Fe().Page(page)->firstChild; w; w = w->nextSibling)
      if (const auto* t = w->id == id ? dynamic_cast<const CTextRect*>(w) : nullptr)
        for (int32_t line = 0; line < t->LineCount(); ++line) all += t->LineText(line) + " ";
    return all;
  }
  static UIRect At(int32_t page, const char* element) {
    const CPanel* p = Fe().Page(page);
    return MovedRect(p->ElementRect(element), p->LayoutEntity());
  }
  void Click(int32_t page, const char* element) {
    const UIRect r = At(page, element);
    hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }
  // A button shown on a panel, at any depth, that a press holds (one that
  // acts at the press alone lets the mouse go at once).
  static CWidget* FirstButton(CWidget* parent) {
    for (CWidget* w = parent->firstChild; w; w = w->nextSibling) {
      if (!w->visible) continue;
      const auto* button = dynamic_cast<CIconButton*>(w);
      const bool acts = button && button->mode != kIconFireOnPress && button->mode != kIconFireOnPressOnce;
      if (acts && !button->disabled && !w->inputDisabled) return w;
      if (CWidget* inner = FirstButton(w)) return inner;
    }
    return nullptr;
  }
  // A click on the first row of a page's list.
  void ClickFirstRow(int32_t page, int32_t list) {
    const CWidget* box = nullptr;
    for (const CWidget* w = Fe().Page(page)->firstChild; w && !box; w = w->nextSibling)
      if (w->id == list && dynamic_cast<const CListBox*>(w)) box = w;
    ASSERT_NE(box, nullptr);
    const UIRect r = MovedRect(box->Rect(), box->OwnerModel());
    hand_.ClickAt((r.x1 + r.x2) / 2, r.y1 + 6);
  }
  // The menu key, as the player opens the in-game menu over the city. Over
  // an open chance card Escape answers the card, so the player goes by the
  // time panel's menu button and the card stays up.
  void OpenInGameMenu() {
    if (HudPanels().card.open) {
      const CWidget* button = HudPanels().time.options;
      ASSERT_NE(button, nullptr);
      const UIRect r = MovedRect(button->Rect(), button->OwnerModel());
      hand_.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    } else {
      hand_.Key(platform::key::kEscape);
    }
    ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
  }
  void RunTicksUntil(bool (*done)(), int32_t limit) {
    for (int32_t tick = 0; tick < limit && !done(); ++tick) {
      RunLogicTicks();
      Step();
    }
  }

  // A host for two on a free port of this machine, and a guest that joins
  // it from its command line, a cityrun of its own at full speed; back once
  // the level runs and the host has heard that every machine is ready.
  void StartWithAGuest() {
    machines_.OpenMachines();
    machines_.inProcessLines = [this] {
      std::string all;
      for (const std::string& line : replies_) all += line + "\n";
      return all;
    };
    StartupOptions options;
    options.hostSession = true;
    options.networkPlayers = 2;
    options.port = machines_.NetworkPort();
    ASSERT_TRUE(TheNetworkGame().OpenWith(platform::CreateEnetTransport(), options));
    guestLog_ = machines_.MachineFolder("guest") / "run.log";
    machines_.StartIn(guestLog_.parent_path(), guestLog_.string(),
                      {"JOIN", "127.0.0.1", "PORT", std::to_string(options.port), "FULLSPEED"});
    ASSERT_TRUE(PlayUntil([] { return RunState().gameRunning && !PlayerReadyBarrier().waiting; },
                          "the guest's seat and the level's start"))
        << machines_.Read(guestLog_);
    // The level says what it is about as it begins; the player reads it
    // and goes on.
    ASSERT_TRUE(PlayUntil([] { return CurrentPrompt().open; }, "the level's opening box"));
    Pass();  // up a frame before the key goes down
    hand_.Key(platform::key::kReturn);
    ASSERT_FALSE(CurrentPrompt().open) << "the level's box does not answer Return";
    // The host has compared the guest's game with its own once: the two
    // machines play the same game.
    ASSERT_TRUE(PlayUntil([this] { return Said("Sync check at tick "); },
                          "the host's first sync check of its guest"));
  }
  bool Said(const std::string& text) const {
    for (const std::string& line : replies_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // The game started as each machine starts it: a single player's free
  // play, a host alone in its session, a guest told by its host to start.
  void StartGame(Machine m) {
    Fe().Page(kPageMainMenu)->Close();  // as the pages leave it for a game
    if (m == Machine::kSingle) {
      FillDefaultPlayerSetup();
      TheGame().NewGame(&FreePlayLevel());
    } else if (m == Machine::kHostWithGuest) {
      ASSERT_NO_FATAL_FAILURE(StartWithAGuest());
    } else {
      ASSERT_NO_FATAL_FAILURE(OpenStandInSession(m == Machine::kHost, true));
    }
    ASSERT_TRUE(RunState().gameRunning);
    ASSERT_EQ(Session().networkSession, m != Machine::kSingle);
    ASSERT_NE(PlayerTable().Local(), nullptr);
    Pass();
    ASSERT_EQ(GetScreenMode(), kScreenCity);
  }

  // The session with a stand-in of the other machine: a host alone in it,
  // or a guest seated second by its host, which starts the game or not.
  void OpenStandInSession(bool host, bool started) {
    StartupOptions options;
    options.hostSession = host;
    options.networkPlayers = 1;
    std::snprintf(options.hostAddress, sizeof options.hostAddress, "127.0.0.1");
    auto transport = std::make_unique<OneSession>(host);
    session_ = transport.get();
    if (!host) {
      LobbySetupMsg seats;
      for (int32_t seat = 0; seat < 2; ++seat) {
        seats.directPlayId[seat] = seat + 1;
        seats.kinds[seat] = 0;
        seats.tokens[seat] = int8_t(seat);
        std::snprintf(seats.names[seat], kLobbyNameSize, seat == 0 ? "Host" : "Ada");
      }
      session_->HearFromHost(EncodeMessage(seats));
      if (started)
        session_->HearFromHost(EncodeMessage(GameStartMsg{77, kNetworkFreePlayId, Session().executableVersion}));
    }
    ASSERT_TRUE(TheNetworkGame().OpenWith(std::move(transport), options));
    PollNetwork();
  }

  // What the player has open when the game ends, opened as the player or
  // the game opens it.
  void OpenThing(Open o) {
    switch (o) {
      case Open::kQuitQuestion:
        ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
        Click(kPageInGameMenu, "MAIN_BUTT05");
        ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
        break;
      case Open::kSaveName:
      case Open::kReplaceQuestion:
        ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
        Click(kPageInGameMenu, "MAIN_BUTT03");
        ASSERT_TRUE(Fe().IsOpen(kPageSave));
        Click(kPageSave, "SAVE_NEW_BUTTON");
        ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
        hand_.Type(o == Open::kSaveName ? "half a na" : "keep\r");
        ASSERT_EQ(Fe().IsOpen(kPagePrompt), o == Open::kReplaceQuestion);
        break;
      case Open::kNotice:
        ReportErrorF(1, "Warning %d during play.", ++warnings_);  // one the player has not seen
        Pass();
        ASSERT_TRUE(CurrentPrompt().open);
        break;
      case Open::kChanceCard:
        PostGameEvent(ChanceCardEvent{kCardShown, PlayerTable().Local()->index, 1});
        Pass();
        ASSERT_TRUE(HudPanels().card.open);
        break;
      case Open::kAuction:
        ExecuteConsoleCommand("AUCTION 12 500");
        if (guestLog_.empty())
          RunTicksUntil([] { return GetScreenMode() == kScreenAuction; }, 4000);
        else
          ASSERT_TRUE(PlayUntil([] { return GetScreenMode() == kScreenAuction; }, "the auction room"));
        ASSERT_EQ(GetScreenMode(), kScreenAuction);
        break;
      case Open::kConsole:
        hand_.Key(kConsoleKey);
        ASSERT_TRUE(IsConsoleOpen());
        hand_.Type("HELP");  // a line begun in its box
        break;
      case Open::kScriptBox:
        ASSERT_TRUE(Script().RunText("Interface.CreatePrompt('A lesson', 'Read this, then go on.', 7)", "box", true));
        Pass();
        ASSERT_TRUE(CurrentPrompt().open);
        break;
      case Open::kHeldPress: {
        CWidget* button = nullptr;
        for (CPanel* p : GamePanels().Panels())
          if (p->open && !p->animating && button == nullptr) button = FirstButton(p);
        ASSERT_NE(button, nullptr);
        const UIRect r = MovedRect(button->Rect(), button->OwnerModel());
        hand_.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        InputHand::Sink()->OnMouseButtons(platform::kMouseLeft);
        Pass();
        Pass();
        ASSERT_EQ(GamePanels().hovered, button);  // the press keeps the mouse
        break;
      }
      case Open::kChat:
        hand_.Key(platform::key::kReturn);
        ASSERT_TRUE(HudPanels().chat.open) << "screen " << GetScreenMode() << ", prompt " << CurrentPrompt().open
                                           << ", card " << HudPanels().card.open << ", console " << IsConsoleOpen()
                                           << ", built " << HudPanels().chat.built;
        hand_.Type("hello th");  // a line begun in its box
        break;
    }
  }

  // The game's end by the program's own road for each way.
  void EndGame(End e, Open open) {
    switch (e) {
      case End::kWon:
      case End::kLost: {
        // The goal's result closes on the end sequence; its end ends the game.
        const int32_t me = PlayerTable().Local()->index;
        StartEndSequence(e == End::kWon ? me : me + 1);
        Pass();
        ASSERT_TRUE(CutScene().Running());
        CutScene().End();
        for (int32_t frame = 0; frame < 200 && CutScene().Running(); ++frame) CutScene().Update();
        Pass();
        break;
      }
      case End::kScriptEnd:
        ASSERT_TRUE(Script().RunText("Game.End()", "end", true));
        break;
      case End::kTickEnd: {
        // A line of config.cfg or a parameter file, as a player writes it:
        // the rule waits for its tick in the program's frames, which start
        // the end sequence; its fly-by (a camera path this window-less game
        // does not fly) ends as the won and lost rows end it, and the
        // frames take the sequence's fade to the game's end.
        const std::string line = "WHEN TICK " + std::to_string(LogicTick() + 3) + " ENDSEQUENCE 0";
        ASSERT_EQ(ExecuteConsoleCommand(line.c_str()), 0);
        const auto sequenceOrEnd = [] { return CutScene().Running() || !RunState().gameRunning; };
        ASSERT_TRUE(PlayUntil(sequenceOrEnd, "the end sequence", WholeFrame));
        ASSERT_TRUE(CutScene().Running()) << "the game ended with no end sequence at tick " << LogicTick()
                                          << "; said: " << (replies_.empty() ? "" : replies_.back());
        CutScene().End();
        ASSERT_TRUE(PlayUntil([] { return !RunState().gameRunning; }, "the game's end after its end sequence",
                              WholeFrame));
        break;
      }
      case End::kHostLeft:
        session_->LoseSession("The host has left; the network game is over.", platform::NetSessionEnd::kHostLeft);
        PollNetwork();
        break;
      case End::kDropped:
        session_->LoseSession("The host stopped waiting for this machine.", platform::NetSessionEnd::kTimedOut);
        PollNetwork();
        break;
      case End::kQuit:
        if (open != Open::kQuitQuestion) {
          ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
          Click(kPageInGameMenu, "MAIN_BUTT05");
        }
        ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
        Click(kPagePrompt, "PROMPT_BUTTON_1");
        break;
    }
    ASSERT_FALSE(RunState().gameRunning);
  }

  // Nothing closed waits for the player in any set, no panel holds the
  // mouse, and the console and the chat (which the menus do not show, and
  // the next game would) are shut.
  static void ExpectNothingLeftHolding() {
    for (CPanelManager* set : {static_cast<CPanelManager*>(&Fe()), static_cast<CPanelManager*>(&GamePanels()),
                               static_cast<CPanelManager*>(&AuctionPanels())})
      for (const CPanel* p : set->Panels()) EXPECT_FALSE(p->modal && !p->open) << "a closed panel is still modal";
    EXPECT_EQ(CapturedPanel(), nullptr);
    EXPECT_FALSE(IsConsoleOpen());
    EXPECT_FALSE(HudPanels().chat.open) << "the chat is left open for the next game";
  }

  // The pages a player goes back through to the main menu after a game
  // ended that way on that machine: a finished game shows its statistics,
  // then a single player's levels and the single-player menu; a network
  // game left unfinished returns to the session list.
  struct Back {
    int32_t page;
    const char* button;
  };
  static std::vector<Back> WayBack(Machine m, End e) {
    const Back statistics{kPageStatistics, "STATS_OK_BUTTON"}, levels{kPageScenarios, "SPSCENARIO_BACK_BUTTON"},
        single{kPageTitle, "MAIN_BUTT05"}, sessions{kPageNetworkSessions, "NETWORK_CANCEL_BUTTON"};
    const bool finished = e == End::kWon || e == End::kLost || e == End::kTickEnd;
    if (m == Machine::kSingle) return finished ? std::vector<Back>{statistics, levels, single} : std::vector<Back>{};
    return finished ? std::vector<Back>{statistics} : std::vector<Back>{sessions};
  }

  // The menus after the game: a notice the game's end left is answered by
  // its key, each page on the way back is shown and left by its button, on
  // the main menu Load Game opens the Load page, whose delete question
  // answers Backspace, and a name typed on the Player page's name box is
  // there.
  void ExpectTheMenusAnswer(const std::vector<Back>& wayBack = {}) {
    InputHand::Sink()->OnMouseButtons(0);
    hand_.MoveTo(0, 0);
    ExpectNothingLeftHolding();
    if (Fe().IsOpen(kPagePrompt)) {
      Pass();  // up a frame before the key goes down
      hand_.Key(platform::key::kReturn);
      ASSERT_FALSE(Fe().IsOpen(kPagePrompt)) << "the notice after the game does not answer Return";
    }
    for (const Back& back : wayBack) {
      ASSERT_TRUE(Fe().IsOpen(back.page)) << "page " << back.page << " is not shown on the way back; open:" << PagesOpen();
      Click(back.page, back.button);
      ASSERT_FALSE(Fe().IsOpen(back.page)) << "page " << back.page << " does not answer its button";
    }
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu)) << "open:" << PagesOpen();
    Click(kPageMainMenu, "MAIN_BUTT05");
    ASSERT_TRUE(Fe().IsOpen(kPageLoad)) << "the main menu does not answer a click";
    ClickFirstRow(kPageLoad, 16);
    Click(kPageLoad, "LOAD_DELETE_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt)) << "the Load page does not answer a click";
    Pass();
    hand_.Key(platform::key::kBackspace);
    EXPECT_FALSE(Fe().IsOpen(kPagePrompt)) << "the question does not answer Backspace";
    EXPECT_TRUE(fs::exists(dir_ / "profiles" / "Ada" / "keep.sav"));
    if (Fe().IsOpen(kPagePrompt)) Click(kPagePrompt, "PROMPT_BUTTON_2");
    Click(kPageLoad, "LOAD_CANCEL_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
    Click(kPageMainMenu, "MAIN_BUTT01");
    ASSERT_TRUE(Fe().IsOpen(kPageLogin)) << "the main menu does not open the Player page";
    Click(kPageLogin, "LOGIN_SELECT_NEW_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageNewProfile)) << "the Player page does not answer a click";
    hand_.Type("Kim");
    EXPECT_EQ(NameBoxText(), "Kim") << "the Player page's name box does not take what is typed";
    Click(kPageNewProfile, "CONFIRM_OPTION3_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageLogin));
    Click(kPageLogin, "LOGIN_SELECT_CANCEL_BUTTON");
    ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
    EXPECT_STREQ(PlayerProfile().name, "Ada");
    ExpectNothingLeftHolding();
    EXPECT_EQ(Fe().modalCount, 0);
  }
  // The pages open, by number, to say what a row saw.
  static std::string PagesOpen() {
    std::string open;
    for (int32_t page = 0; page < kFrontEndPageCount; ++page)
      if (Fe().IsOpen(page)) open += " " + std::to_string(page);
    return open;
  }
  static std::string NameBoxText() {
    for (const CWidget* w = Fe().Page(kPageNewProfile)->firstChild; w; w = w->nextSibling) {
      const auto* box = dynamic_cast<const CEditBox*>(w);
      if (box == nullptr) continue;
      std::string text;
      box->GetText(text);
      return text;
    }
    return "(no name box)";
  }

  // The Quit question asked from the in-game menu, its words kept in
  // `said`, answered No, and the game resumed.
  // The first lesson of the list, started from the main menu as its Start does.
  void StartFirstLesson() {
  const ScenarioEntry* lesson = ScenarioManager().NextAnyEntry(nullptr);
  while (lesson != nullptr && !lesson->tutorial) lesson = ScenarioManager().NextAnyEntry(lesson);
  ASSERT_NE(lesson, nullptr);
  ASSERT_TRUE(ScenarioManager().SelectScenario(lesson->id, false));
  Fe().Page(kPageMainMenu)->Close();
  PostGameRequest(StartLevelRequest{});
  Step();
  ASSERT_TRUE(ScenarioManager().IsTutorialRunning());
  }

  void AskQuitAndStay(std::string& said) {
    ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
    Click(kPageInGameMenu, "MAIN_BUTT05");
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt));
    said = Shown(kPagePrompt, 11);
    Click(kPagePrompt, "PROMPT_BUTTON_2");
    ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
    Click(kPageInGameMenu, "MAIN_BUTT02");  // Resume
    ASSERT_FALSE(Fe().IsOpen(kPageInGameMenu));
  }
  // The in-game menu opened by the time panel's menu button (a lesson's box
  // may stand over the city), and the pointer rested on its greyed Save:
  // `tip` is the tooltip's text.
  void SaveButtonsTooltip(std::string& tip) {
    const CWidget* menu = HudPanels().time.options;
    ASSERT_NE(menu, nullptr);
    const UIRect m = MovedRect(menu->Rect(), menu->OwnerModel());
    hand_.ClickAt((m.x1 + m.x2) / 2, (m.y1 + m.y2) / 2);
    ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
    const UIRect r = At(kPageInGameMenu, "MAIN_BUTT03");
    for (int32_t frame = 0; frame < 4; ++frame) hand_.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    const CWidget* save = HoverInfo().tooltipWidget;
    ASSERT_NE(save, nullptr) << "the pointer on Save raises no tooltip";
    const auto* button = dynamic_cast<const CIconButton*>(save);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->disabled);
    tip = button->tooltipTextId != 0 ? frontend_pages::MenuText(button->tooltipTextId) : "";
  }

  TextureRenderer renderer_;
  OneSession* session_ = nullptr;
  int32_t warnings_ = 0;
  InputHand hand_{[this] { Pass(); }};
  // The real guest's program and folder, and its log (empty without one).
  StartedMachines machines_;
  fs::path guestLog_;
  static constexpr uint8_t kConsoleKey = 0x29;
  const started_programs::Clock::time_point began_ = started_programs::Clock::now();
};

TEST_F(MenusAfterGameEndTest, WhateverIsOpenWhenAGameEndsTheMenusAnswerAClickAndAKey) {
  // A save of the player's for the replace question and the Load page.
  ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kSingle));
  ASSERT_TRUE(TheGame().Save("keep.sav"));
  TheGame().EndGame(false, 0);
  ASSERT_NO_FATAL_FAILURE(ExpectTheMenusAnswer());

  const Open opened[] = {Open::kQuitQuestion, Open::kSaveName,  Open::kReplaceQuestion, Open::kNotice,
                         Open::kChanceCard,   Open::kAuction,   Open::kConsole,         Open::kScriptBox,
                         Open::kHeldPress,    Open::kChat};
  const End ends[] = {End::kWon,      End::kLost,    End::kScriptEnd, End::kTickEnd,
                      End::kHostLeft, End::kDropped, End::kQuit};
  for (const Machine m : {Machine::kSingle, Machine::kHost, Machine::kGuest}) {
    for (const Open o : opened) {
      for (const End e : ends) {
        if (!Possible(m, o, e)) continue;
        SCOPED_TRACE(std::string(Name(m)) + ", " + Name(o) + " open, " + Name(e));
        ASSERT_NO_FATAL_FAILURE(StartGame(m));
        ASSERT_NO_FATAL_FAILURE(OpenThing(o));
        ASSERT_NO_FATAL_FAILURE(EndGame(e, o));
        ASSERT_NO_FATAL_FAILURE(ExpectTheMenusAnswer(WayBack(m, e)));
      }
    }
  }
}

// A host whose guest is a real machine, a cityrun of its own joined over
// 127.0.0.1: the host's frames are the program's, and ticks, the auction's
// ready check and the snapshots go between the two. A few rows of the
// table's opens and ends: the host quits, a script ends the game, or a
// config line's end sequence comes at its tick while the Quit question is
// up (a network game runs on under the menu), the console or the chat has a
// line begun, the auction room is open or a press is held on the HUD. The
// guest hears that its host has left.
struct HostRow {
  Open open;
  End end;
};
const HostRow kHostRows[] = {
    {Open::kQuitQuestion, End::kTickEnd}, {Open::kConsole, End::kTickEnd}, {Open::kAuction, End::kTickEnd},
    {Open::kChat, End::kScriptEnd},       {Open::kHeldPress, End::kScriptEnd}, {Open::kConsole, End::kQuit},
    {Open::kAuction, End::kQuit},
};

// A row by its place in the table, which names its test.
class HostWithAGuestTest : public MenusAfterGameEndTest, public testing::WithParamInterface<int> {};

TEST_P(HostWithAGuestTest, TheMenusAnswerAfterTheGameEnds) {
  const HostRow row = kHostRows[GetParam()];
  SCOPED_TRACE(std::string(Name(row.open)) + " open, " + Name(row.end));
  ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kSingle));  // a save for the Load page
  ASSERT_TRUE(TheGame().Save("keep.sav"));
  TheGame().EndGame(false, 0);
  ASSERT_TRUE(Fe().IsOpen(kPageMainMenu));
  ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kHostWithGuest));
  ASSERT_NO_FATAL_FAILURE(OpenThing(row.open));
  ASSERT_NO_FATAL_FAILURE(EndGame(row.end, row.open));
  EXPECT_TRUE(machines_.WaitForText(guestLog_, "The host has left", 120)) << machines_.Read(guestLog_);
  ASSERT_NO_FATAL_FAILURE(ExpectTheMenusAnswer(WayBack(Machine::kHostWithGuest, row.end)));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostWithAGuestTest, testing::Range(0, int(std::size(kHostRows))));

// A guest whose host leaves hears it every time, in the program's second
// game as in its first: the notice comes up over the session list after
// each, and goes when answered.
TEST_F(MenusAfterGameEndTest, AGuestHearsItsHostLeaveEveryGame) {
  for (int32_t game = 1; game <= 2; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kGuest));
    ASSERT_NO_FATAL_FAILURE(EndGame(End::kHostLeft, Open::kConsole));
    Step();
    ASSERT_TRUE(Fe().IsOpen(kPageNetworkSessions));
    ASSERT_TRUE(Fe().IsOpen(kPagePrompt)) << "no notice says the host left";
    const std::string said = Shown(kPagePrompt, 11);
    EXPECT_NE(said.find("The host has left"), std::string::npos) << said;
    Step();  // up a frame before the key goes down
    hand_.Key(platform::key::kReturn);
    ASSERT_FALSE(Fe().IsOpen(kPagePrompt));
  }
}

// Every way a network game can end for a guest is said over the session
// list in the player's language, as the transport reports it to the game:
// each language's own words, every code filled in, never the transport's
// own English line where the game has words for the reason.
TEST_F(MenusAfterGameEndTest, EveryEndOfANetworkGameIsSaidInThePlayersLanguage) {
  struct EnglishAfter {
    ~EnglishAfter() { LoadInterfaceTexts("usa"); }
  } english;
  std::vector<std::string> inEnglish;
  for (const char* language : {"usa", "f", "ger", "spa", "hol", "dan", "fin", "nor", "swe"}) {
    ASSERT_TRUE(LoadInterfaceTexts(language));
    for (int32_t end = 1; end <= int32_t(platform::kLastNetSessionEnd); ++end) {
      SCOPED_TRACE(std::string(language) + ", end " + std::to_string(end));
      ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kGuest));
      session_->LoseSession("the transport's line", platform::NetSessionEnd(end));
      PollNetwork();
      Step();
      ASSERT_FALSE(RunState().gameRunning);
      ASSERT_TRUE(Fe().IsOpen(kPagePrompt)) << "no notice says the game ended";
      const std::string said = Shown(kPagePrompt, 11);
      EXPECT_EQ(said.find("the transport's line"), std::string::npos) << said;
      EXPECT_EQ(said.find('%'), std::string::npos) << said;  // every code filled in
      if (inEnglish.size() < size_t(end)) inEnglish.push_back(said);
      else EXPECT_NE(said, inEnglish[size_t(end - 1)]) << "left in English";
      Step();  // up a frame before the key goes down
      hand_.Key(platform::key::kReturn);
      ASSERT_FALSE(Fe().IsOpen(kPagePrompt));
    }
  }
}

// A machine with no menus whose network game its host ends (the host
// gives its lobby seat away, closes its lobby, stops waiting for it, or
// leaves) says why in its player's language: with a window over the city,
// where Return answers it and the program then ends with its status;
// headless on standard error (a box's text), ending at once.
enum class Screen { kWindow, kHeadless };
enum class HostDoes { kGivesSeatAway, kClosesLobby, kStopsWaiting, kLeaves };
struct LeftOutRow {
  const char* name;
  Screen screen;
  HostDoes host;
  const char* language;
  const char* says;
  int32_t status;
  friend void PrintTo(const LeftOutRow& row, std::ostream* out) { *out << row.name; }
};
const LeftOutRow kLeftOutRows[] = {
    {"WindowSeatGivenAwayGerman", Screen::kWindow, HostDoes::kGivesSeatAway, "ger",
     "Der Gastgeber hat den Platz dieses Computers vergeben", kExitSentAway},
    {"WindowStoppedWaitingSpanish", Screen::kWindow, HostDoes::kStopsWaiting, "spa",
     "El anfitrión dejó de esperar a este equipo.", kExitSentAway},
    {"WindowHostLeft", Screen::kWindow, HostDoes::kLeaves, "usa", "The host has left; the network game is over.",
     kExitHostLeft},
    {"HeadlessSeatGivenAway", Screen::kHeadless, HostDoes::kGivesSeatAway, "usa",
     "The host gave this machine's seat away; it is no longer in the network game.", kExitSentAway},
    {"HeadlessLobbyClosedSpanish", Screen::kHeadless, HostDoes::kClosesLobby, "spa",
     "El anfitrión se ha ido; la partida en red ha terminado.", kExitHostLeft},
};

class LeftOutTest : public MenusAfterGameEndTest, public testing::WithParamInterface<LeftOutRow> {
 protected:
  void TearDown() override {
    platform::SetHeadless(headless_);
    LoadInterfaceTexts("usa");
    MenusAfterGameEndTest::TearDown();
  }
  const bool headless_ = platform::IsHeadless();
};

TEST_P(LeftOutTest, AMachineWithNoMenusSaysWhyItLeftItsGameAndEnds) {
  const LeftOutRow& row = GetParam();
  ASSERT_TRUE(LoadInterfaceTexts(row.language));
  // Started with NOFRONTEND: no menu page stands.
  g_StartupOptions.frontEnd = false;
  g_StartupOptions.noFrontEnd = true;
  Fe().Page(kPageMainMenu)->Close();
  platform::SetHeadless(row.screen == Screen::kHeadless);
  if (row.screen == Screen::kHeadless) StopShowingWarningsInGame();  // as a headless start leaves them
  const bool inLobby = row.host == HostDoes::kGivesSeatAway || row.host == HostDoes::kClosesLobby;
  ASSERT_NO_FATAL_FAILURE(OpenStandInSession(false, !inLobby));
  ASSERT_EQ(RunState().gameRunning, !inLobby);
  switch (row.host) {
    case HostDoes::kGivesSeatAway: session_->HearFromHost(EncodeMessage(LobbyLeaveMsg{PlayerIndex{1}, PlayerIndex{0}})); break;
    case HostDoes::kClosesLobby: session_->HearFromHost(EncodeMessage(LobbyLeaveMsg{PlayerIndex{-1}, PlayerIndex{0}})); break;
    case HostDoes::kStopsWaiting:
      session_->LoseSession("The host stopped waiting for this machine.", platform::NetSessionEnd::kTimedOut);
      break;
    case HostDoes::kLeaves:
      session_->LoseSession("The host has left; the network game is over.", platform::NetSessionEnd::kHostLeft);
      break;
  }
  PollNetwork();
  EXPECT_FALSE(RunState().gameRunning);
  EXPECT_FALSE(Session().networkSession);
  if (row.screen == Screen::kHeadless) {
    ASSERT_EQ(boxes_.size(), 1u) << "no notice says why the game ended";
    EXPECT_EQ(platform::TerminalText(boxes_.front()), row.says);
    EXPECT_TRUE(RunState().quit);
    EXPECT_EQ(RunState().exitStatus, row.status);
    return;
  }
  Step();
  ASSERT_TRUE(Fe().IsOpen(kPagePrompt)) << "no notice says why the game ended";
  const std::string shown = platform::TerminalText(Shown(kPagePrompt, 11));
  EXPECT_NE(shown.find(row.says), std::string::npos) << shown;
  for (int32_t frame = 0; frame < 5; ++frame) Step();
  EXPECT_FALSE(RunState().quit) << "the program ended before its player read why";
  hand_.Key(platform::key::kReturn);
  ASSERT_FALSE(Fe().IsOpen(kPagePrompt)) << "the notice does not answer Return";
  Step();
  EXPECT_TRUE(RunState().quit) << "the program runs on with nothing to show";
  EXPECT_EQ(RunState().exitStatus, row.status);
}

INSTANTIATE_TEST_SUITE_P(Rows, LeftOutTest, testing::ValuesIn(kLeftOutRows),
                         [](const testing::TestParamInfo<LeftOutRow>& info) { return std::string(info.param.name); });

// The Quit question says what leaving loses: the whole game while it was
// never saved, and after a save on the Save page what was played since.
TEST_F(MenusAfterGameEndTest, TheQuitQuestionSaysWhatLeavingLoses) {
  ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kSingle));
  std::string said;
  ASSERT_NO_FATAL_FAILURE(AskQuitAndStay(said));
  EXPECT_NE(said.find("The game is not saved."), std::string::npos) << said;

  ASSERT_NO_FATAL_FAILURE(OpenInGameMenu());
  Click(kPageInGameMenu, "MAIN_BUTT03");
  ASSERT_TRUE(Fe().IsOpen(kPageSave));
  Click(kPageSave, "SAVE_NEW_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageSaveName));
  hand_.Type("mine\r");
  ASSERT_TRUE(fs::exists(dir_ / "profiles" / "Ada" / "mine.sav"));
  Click(kPageSave, "SAVE_CANCEL_BUTTON");
  ASSERT_TRUE(Fe().IsOpen(kPageInGameMenu));
  Click(kPageInGameMenu, "MAIN_BUTT02");  // Resume
  ASSERT_NO_FATAL_FAILURE(AskQuitAndStay(said));
  EXPECT_EQ(said.find("The game is not saved."), std::string::npos) << said;
  EXPECT_NE(said.find("since the last save will be lost"), std::string::npos) << said;
}

// The Quit question says where leaving leads: a lesson to the list of
// lessons, a network game to the list of sessions. Of a network game (which
// the console's SAVEGAME saves) it says what leaving does there: a guest's
// game goes on without it, its blocks back to the city; the host's ends for
// every player.
TEST_F(MenusAfterGameEndTest, TheQuitQuestionSaysWhereLeavingLeads) {
  ASSERT_NO_FATAL_FAILURE(StartFirstLesson());
  std::string said;
  ASSERT_NO_FATAL_FAILURE(AskQuitAndStay(said));
  EXPECT_NE(said.find("list of lessons"), std::string::npos) << said;
  EXPECT_EQ(said.find("main menu"), std::string::npos) << said;
  TheGame().EndGame(false, 0);

  struct Case {
    Machine machine;
    const char* says;
    const char* saysNot;
  } const cases[] = {
      {Machine::kGuest, "The others play on without you, and your blocks and businesses go back to the city.",
       "ends for every player"},
      {Machine::kHost, "You are its host: the game ends for every player in it.", "play on without you"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.machine));
    ASSERT_NO_FATAL_FAILURE(StartGame(c.machine));
    ASSERT_NO_FATAL_FAILURE(AskQuitAndStay(said));
    EXPECT_NE(said.find("list of sessions"), std::string::npos) << said;
    EXPECT_EQ(said.find("main menu"), std::string::npos) << said;
    EXPECT_EQ(said.find("not saved"), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find(c.saysNot), std::string::npos) << said;
    TheGame().EndGame(false, 0);
    TheNetworkGame().End();
  }
}

// Where the in-game menu greys Save, the pointer on it says why: in a
// lesson, and in a network game.
TEST_F(MenusAfterGameEndTest, AGreyedSaveSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(StartFirstLesson());
  std::string tip;
  ASSERT_NO_FATAL_FAILURE(SaveButtonsTooltip(tip));
  EXPECT_EQ(tip, "A lesson cannot be saved.");
  Click(kPageInGameMenu, "MAIN_BUTT02");  // Resume
  TheGame().EndGame(false, 0);

  ASSERT_NO_FATAL_FAILURE(StartGame(Machine::kGuest));
  ASSERT_NO_FATAL_FAILURE(SaveButtonsTooltip(tip));
  EXPECT_EQ(tip, "A network game cannot be saved.");
}

}  // namespace
