// The network pages on the game's own layouts: the session list's empty
// and unknown-level states, the host page's goal rows, and the lobby's
// slots (the host alone, the slot toggle, a ready client's arrows), with a
// recording network behind them.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend_fixture.h"
#include "text_in_box.h"

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/system_settings.h"
#include "engine/recording_renderer.h"
#include "engine/scene/texture.h"
#include "frontend/front_end.h"
#include "frontend/lobby_rules.h"
#include "frontend/network_notices.h"
#include "frontend/network_pages.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/net_transport.h"
#include "platform/paths.h"
#include "session/chat_log.h"
#include "session/game_messages.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/session_services.h"
#include "session/session_state.h"
#include "session/simulation.h"
#include "ui/buttons.h"
#include "ui/hover_info.h"
#include "ui/interface_assets.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/player_tokens.h"
#include "ui/ui_services.h"
#include "frontend/front_end_page.h"

namespace {

class FakeNetwork : public FrontEndNetwork {
 public:
  bool Init() override { return true; }
  std::vector<FoundSession> Sessions() override { return found; }
  bool HostSession(const std::string&) override { return hostOpens; }
  platform::NetHostFailure HostFailure() override { return failure; }
  std::string PlayerName() override { return "Alice"; }
  bool StartedWithNetworkOptions() override { return !joinAddress.empty(); }
  std::string JoinAddressOption() override { return joinAddress; }
  int32_t PortOption() override { return 27198; }
  bool JoinSession(int32_t, const std::string&) override {
    ++joins;
    return false;
  }
  void LimitPlayers(int32_t count) override { limit = count; }
  void RefusePlayer(int32_t id) override { refused.push_back(id); }
  std::vector<FoundSession> found;
  std::string joinAddress;  // the command line's JOIN
  bool hostOpens = true;
  platform::NetHostFailure failure = platform::NetHostFailure::kNoNetwork;
  int joins = 0;
  int32_t limit = 0;
  std::vector<int32_t> refused;
};

// Each level's objective as its script would set it.
class ObjectiveScripts : public SessionGameServices {
 public:
  bool RunScriptFile(const char* path) override {
    last = path;
    return true;
  }
  void TriggerEvent(const char* name, int32_t, int32_t) override {
    if (std::string(name) != "SetObjective") return;
    const int32_t kind = last.find("open") != std::string::npos   ? OBJECTIVE_NONE
                         : last.find("year") != std::string::npos ? OBJECTIVE_PAPERWEALTH_BY_DATE
                                                                  : OBJECTIVE_PAPERWEALTH_BY_AMOUNT;
    SetObjective(kind, 0);
  }
  std::string last;
};

// What the lobby sends as a client.
class SentToHost : public SessionNetworkServices {
 public:
  void SendToHost(std::span<const uint8_t> bytes) override { sent.emplace_back(bytes.begin(), bytes.end()); }
  std::vector<std::vector<uint8_t>> sent;
};

// The rectangles a page fills, as the renderer is asked to draw them.
class FilledRects : public TextureRenderer {
 public:
  void DrawGouraudQuads(const Vec3* quads, int32_t count, const uint32_t*) override {
    for (int32_t i = 0; i < count; ++i) filled.push_back({quads[4 * i].x, quads[4 * i].y, quads[4 * i + 2].x, quads[4 * i + 2].y});
  }
  bool Filled(const UIRect& r) const {
    return std::any_of(filled.begin(), filled.end(),
                       [&](const UIRect& f) { return f.x1 == r.x1 && f.y1 == r.y1 && f.x2 == r.x2 && f.y2 == r.y2; });
  }
  std::vector<UIRect> filled;
};

class NetworkPagesTest : public FrontEndPagesTest {
 protected:
  void SetUp() override {
    LoadPages();
    MakeProfile("Alice");
    ASSERT_FALSE(HasFatalFailure());
    FrontEndScreens().CreatePanels();
    SetFrontEndNetwork(&net_);
    SetSessionGameServices(&scripts_);
    SetSessionNetworkServices(&sent_);
    ScenarioManager().Clear();
    ScenarioManager().RegisterLevel(300005, "Harbour", "wealth", "d");
    ScenarioManager().RegisterLevel(300006, "Decade", "year", "d");
    PlayerTable().ClearPlayerSetupRows();
    ResetSimulation();  // the program's new-game reset: no game, no session
    FrontEndGameMode() = 0;
  }
  void TearDown() override {
    ResetFrontEnd();
    SetFrontEndNetwork(nullptr);
    RestoreDefaultSessionServices();
    ResetSimulation();  // the program's new-game reset: no game, no session
    ScenarioManager().Clear();
    FrontEndPagesTest::TearDown();
  }
  void Open(int32_t p) {
    Page(p)->Open();
    FrontEndScreens().MoveToFront(Page(p));
  }
  std::string TextOf(int32_t page, int32_t id) {
    CTextRect* t = Child<CTextRect>(page, id);
    std::string all;
    for (int32_t i = 0; t && i < t->LineCount(); ++i) all += t->LineText(i) + "|";
    return all;
  }

  // The list's bar's down arrow scrolls it by a line, the wheel to its end,
  // and a click on the last line drawn chooses what it shows.
  void ScrollToTheLastLineAndChooseIt(CListBox* list) {
    ASSERT_NE(list->scrollBar, nullptr);
    ASSERT_GT(list->GetLineCount(), list->text.visibleLines);
    const CLayoutEntity* m = list->OwnerModel();
    auto press = [&](const UIRect& r) {
      const float x = (r.x1 + r.x2) / 2 + (m ? m->x : 0.0f), y = (r.y1 + r.y2) / 2 + (m ? m->y : 0.0f);
      Frame(x, y, false);
      Frame(x, y, true);
      Frame(x, y, true);
      Frame(x, y, false);
    };
    press(list->scrollBar->downArrow->Rect());
    EXPECT_EQ(list->text.firstLine, 1);
    const float x = (list->x1 + list->x2) / 2 + (m ? m->x : 0.0f), y = list->y1 + 4 + (m ? m->y : 0.0f);
    const int32_t last = list->GetLineCount() - list->text.visibleLines;
    for (int32_t turn = 0; turn < last; ++turn) {
      BeginUiInputFrame(UiMouse{int32_t(x), int32_t(y), false, false, -1});
      FrontEndScreens().ProcessInput();
      Frame(x, y, false);
    }
    EXPECT_EQ(list->text.firstLine, last);
    const float lastRow = y + float((list->text.visibleLines - 1) * list->text.lineHeight);
    Frame(x, lastRow, false);
    Frame(x, lastRow, true);
    Frame(x, lastRow, true);
    Frame(x, lastRow, false);
  }

  FakeNetwork net_;
  ObjectiveScripts scripts_;
  SentToHost sent_;
};

TEST_F(NetworkPagesTest, WithNoSessionTheListSaysSoAndNothingCanBeChosen) {
  Open(kPageNetworkSessions);
  CListBox* list = Child<CListBox>(kPageNetworkSessions, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 4);
  EXPECT_EQ(list->itemTextId[0], 1698);
  EXPECT_EQ(list->itemTextId[3], 1699);
  EXPECT_TRUE(list->inputDisabled);
  EXPECT_TRUE(Child<CIconButton>(kPageNetworkSessions, 1)->disabled);  // JOIN
  EXPECT_FALSE(Child<CIconButton>(kPageNetworkSessions, 2)->disabled);  // HOST
}

// A program started to join an address where nothing answers says so, in
// the player's language, and its greyed Host says why when the pointer
// rests on it.
TEST_F(NetworkPagesTest, AJoinToAnAddressWhereNothingAnswersSaysSo) {
  net_.joinAddress = "127.0.0.1";
  Open(kPageNetworkSessions);
  CListBox* list = Child<CListBox>(kPageNetworkSessions, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 4);
  std::string said;
  for (int32_t i = 0; i < list->text.LineCount(); ++i) said += list->text.LineText(i) + " ";
  EXPECT_NE(said.find("Nothing has answered at 127.0.0.1, port 27198."), std::string::npos) << said;
  EXPECT_EQ(said.find("No sessions found"), std::string::npos) << said;
  CIconButton* host = Child<CIconButton>(kPageNetworkSessions, 2);
  EXPECT_TRUE(host->disabled);
  const UIRect r = Page(kPageNetworkSessions)->ElementRect("NETWORK_HOST_BUTTON");
  Frame(0, 0, false);
  Frame((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, false);
  std::string tip;
  for (int32_t i = 0; i < HoverInfo().text.LineCount(); ++i) tip += HoverInfo().text.LineText(i) + " ";
  EXPECT_NE(tip.find("command line"), std::string::npos) << tip;
}

TEST_F(NetworkPagesTest, ASessionOfAnUnknownLevelShowsSoAndCannotBeJoined) {
  FoundSession known{"Bob's game", 11, {300006, 2, 1960, (6 << 16) | 2}};
  FoundSession unknown{"Strange", 12, {777777, 0, 5, (6 << 16) | 1}};
  net_.found = {known, unknown};
  Open(kPageNetworkSessions);
  CListBox* list = Child<CListBox>(kPageNetworkSessions, 0);
  ASSERT_EQ(list->count, 2);
  EXPECT_FALSE(list->inputDisabled);
  Page(kPageNetworkSessions)->OnEvent(kNotifyListItem, 0, 1);
  EXPECT_EQ(TextOf(kPageNetworkSessions, 22), "Unknown level|");
  EXPECT_TRUE(Child<CIconButton>(kPageNetworkSessions, 1)->disabled);
  Page(kPageNetworkSessions)->OnEvent(kNotifyListItem, 0, 0);
  EXPECT_FALSE(Child<CIconButton>(kPageNetworkSessions, 1)->disabled);
  EXPECT_EQ(TextOf(kPageNetworkSessions, 21), "2/6|");
  // Hard, with the year as a plain number.
  EXPECT_EQ(TextOf(kPageNetworkSessions, 23), frontend_pages::MenuText(1658) + "  1960|");
  // A session list rebuilt with other sessions of the same count drops the
  // choice, so JOIN cannot join another session than the one shown.
  net_.found = {unknown, FoundSession{"Other", 13, {300006, 0, 1950, (6 << 16) | 1}}};
  Page(kPageNetworkSessions)->OnEvent(kMsgRefresh, 0, 0);
  EXPECT_TRUE(Child<CIconButton>(kPageNetworkSessions, 1)->disabled);
  EXPECT_EQ(TextOf(kPageNetworkSessions, 20), "|");
}

// A session whose game has begun says so on its line and cannot be joined;
// one that begins while it is chosen greys JOIN at the next look, and a
// full one takes no one either.
TEST_F(NetworkPagesTest, ASessionWhoseGameHasBegunSaysSoAndCannotBeJoined) {
  FoundSession playing{"Hanna", 21, {300006, 0, 1950, (6 << 16) | 2}};
  playing.joinable = false;
  playing.started = true;
  const FoundSession waiting{"Otto", 22, {300006, 0, 1950, (6 << 16) | 1}};
  net_.found = {playing, waiting};
  Open(kPageNetworkSessions);
  CPanel* page = Page(kPageNetworkSessions);
  CListBox* list = Child<CListBox>(kPageNetworkSessions, 0);
  CIconButton* join = Child<CIconButton>(kPageNetworkSessions, 1);
  auto line = [list](int32_t item) { return list->text.LineText(list->itemFirstLine[size_t(item)]); };
  std::string started = frontend_pages::MenuText(1694);
  started.replace(started.find("%s"), 2, "Hanna");
  ASSERT_EQ(list->count, 2);
  EXPECT_EQ(line(0), started);
  EXPECT_EQ(line(1), "Otto");
  page->OnEvent(kNotifyListItem, 0, 0);
  EXPECT_TRUE(join->disabled);
  EXPECT_EQ(TextOf(kPageNetworkSessions, 21), "2/6|");
  Click(kPageNetworkSessions, "NETWORK_JOIN_BUTTON");
  EXPECT_EQ(net_.joins, 0);
  page->OnEvent(kNotifyListItem, 0, 1);
  EXPECT_FALSE(join->disabled);
  // Otto's game begins while it is chosen.
  net_.found[1].joinable = false;
  net_.found[1].started = true;
  page->OnEvent(kMsgRefresh, 0, 0);
  EXPECT_TRUE(join->disabled);
  EXPECT_NE(line(1), "Otto");
  EXPECT_NE(line(1).find("Otto"), std::string::npos);
  // A full session that has not begun: no line of its own, no JOIN.
  net_.found[1].started = false;
  page->OnEvent(kMsgRefresh, 0, 0);
  page->OnEvent(kNotifyListItem, 0, 1);
  EXPECT_EQ(line(1), "Otto");
  EXPECT_TRUE(join->disabled);
}

// More sessions than the box shows: the bar's arrow and the wheel scroll
// the list, and the last session is chosen where it is drawn.
TEST_F(NetworkPagesTest, ALongSessionListScrollsToItsLastSession) {
  for (uint32_t i = 1; i <= 24; ++i)
    net_.found.push_back(FoundSession{"Game " + std::to_string(i), 100 + i, {300006, 0, 1950, (6 << 16) | 1}});
  Open(kPageNetworkSessions);
  CListBox* list = Child<CListBox>(kPageNetworkSessions, 0);
  ASSERT_EQ(list->count, 24);
  ScrollToTheLastLineAndChooseIt(list);
  EXPECT_EQ(list->selected, 23);
  EXPECT_EQ(TextOf(kPageNetworkSessions, 20), "Game 24|");
}

// Eighteen levels whose names wrap (as long titles do in some languages)
// overflow a level list: its bar's arrow and the wheel bring its last level
// into sight, where a click chooses it.
TEST_F(NetworkPagesTest, ALongLevelListScrollsToItsLastLevel) {
  struct Case {
    int32_t page, list, firstId;
  };
  for (const Case c : {Case{kPageScenarios, 2, 200001}, Case{kPageNetworkHost, 6, 300101}}) {
    SCOPED_TRACE(c.page);
    for (int32_t i = 0; i < 18; ++i) {
      const std::string name = "Die lange Wahl zum Bürgermeister der Hafenstadt, Teil " + std::to_string(i + 1);
      ScenarioManager().RegisterLevel(c.firstId + i, name.c_str(), "wealth", "d");
      ScenarioManager().UnlockById(c.firstId + i);
    }
    Open(c.page);
    CListBox* list = Child<CListBox>(c.page, c.list);
    ASSERT_NE(list, nullptr);
    const int32_t lastItem = list->count - 1;
    ScrollToTheLastLineAndChooseIt(list);
    EXPECT_EQ(list->selected, lastItem);
    ASSERT_NE(ScenarioManager().Current(), nullptr);
    EXPECT_EQ(ScenarioManager().Current()->id, c.firstId + 17);
    Page(c.page)->Close();
  }
}

TEST_F(NetworkPagesTest, TheGoalRowKeepsItsValueInRange) {
  Open(kPageNetworkHost);
  // The first level's objective is paper wealth: its default 3000 lies below
  // the row's minimum and shows as 10000.
  EXPECT_EQ(TextOf(kPageNetworkHost, 24), "Paper wealth|");
  EXPECT_EQ(TextOf(kPageNetworkHost, 27), "$10000|");
  // A year: 1960 by default, never below 1940 or above 2000, in steps of 5.
  Page(kPageNetworkHost)->OnEvent(kNotifyListItem, 6, 1);
  EXPECT_EQ(TextOf(kPageNetworkHost, 27), "1960|");
  for (int i = 0; i < 6; ++i) Click(kPageNetworkHost, "NETWORK_HOST_MOD01_MINUS");
  EXPECT_EQ(TextOf(kPageNetworkHost, 27), "1940|");
  for (int i = 0; i < 11; ++i) Click(kPageNetworkHost, "NETWORK_HOST_MOD01_PLUS");
  EXPECT_EQ(TextOf(kPageNetworkHost, 27), "1995|");
  Click(kPageNetworkHost, "NETWORK_HOST_MOD01_PLUS");
  Click(kPageNetworkHost, "NETWORK_HOST_MOD01_PLUS");
  EXPECT_EQ(TextOf(kPageNetworkHost, 27), "2000|");
  // OK takes the goal into the level and opens the lobby with this machine
  // in slot 0.
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  EXPECT_FLOAT_EQ(ScenarioManager().FindById(300006)->goalValue, 2000.0f);
  EXPECT_TRUE(NetworkLobbyOpen());
  EXPECT_EQ(NetworkLobbySlots().slots[0].kind, kSlotHuman);
  EXPECT_EQ(NetworkLobbySlots().slots[0].name, "Alice");
}

// A level without a goal has no goal row: no backings, label or arrows;
// the next level with a goal has the whole row again.
TEST_F(NetworkPagesTest, ALevelWithoutAGoalHasNoGoalRow) {
  ScenarioManager().RegisterLevel(300007, "Open city", "open", "d");
  Open(kPageNetworkHost);
  auto* page = dynamic_cast<frontend_pages::CFrontEndPage*>(Page(kPageNetworkHost));
  ASSERT_NE(page, nullptr);
  CRenderer* const shared = Ui().renderer;
  FilledRects drawn;
  Ui().renderer = &drawn;
  const struct {
    int32_t line;
    bool row;
  } cases[] = {{2, false}, {0, true}, {2, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    page->OnEvent(kNotifyListItem, 6, c.line);
    drawn.filled.clear();
    page->DrawSelf();
    EXPECT_EQ(drawn.Filled(page->At("NETWORK_HOST_LABEL4")), c.row);
    EXPECT_EQ(drawn.Filled(page->At("NETWORK_HOST_INFO4")), c.row);
    EXPECT_EQ(TextOf(kPageNetworkHost, 24).find_first_not_of('|') != std::string::npos, c.row);
    for (int32_t arrow : {2, 3}) EXPECT_EQ(Child<CIconButton>(kPageNetworkHost, arrow)->visible, c.row);
  }
  Ui().renderer = shared;
}

// The lobby names the difficulty, with the goal's figure only for a level
// that has a goal; what was said stays on the page after the log's lines
// have faded.
TEST_F(NetworkPagesTest, TheLobbyShowsAGoalOnlyWhereTheLevelHasOneAndKeepsItsChat) {
  ScenarioManager().RegisterLevel(300007, "Open city", "open", "d");
  FrontEndGameMode() = 1;
  const struct {
    int32_t line;
    bool goal;
  } cases[] = {{2, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Open(kPageNetworkHost);
    Page(kPageNetworkHost)->OnEvent(kNotifyListItem, 6, c.line);
    Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
    ASSERT_TRUE(NetworkLobbyOpen());
    const std::string shown = TextOf(kPageNetworkLobby, 108);
    EXPECT_EQ(shown.find("  ") != std::string::npos, c.goal) << shown;
    EXPECT_EQ(shown.find(frontend_pages::MenuText(DifficultyGoalText(0))), 0u) << shown;
    Click(kPageNetworkLobby, "NETWORK_CHAT_CANCEL_BUTTON");
  }
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  CPanel* lobby = Page(kPageNetworkLobby);
  ChatLog().AddLine(0, "hello");
  for (int32_t i = 0; i <= kChatLineLife; ++i) {
    lobby->OnEvent(kMsgFrameTick, 0, 0);
    ChatLog().Age();
  }
  EXPECT_EQ(ChatLog().LiveCount(), 0);
  lobby->OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_NE(TextOf(kPageNetworkLobby, 110).find("hello"), std::string::npos);
}

TEST_F(NetworkPagesTest, TheHostAloneCannotStartAndTheSlotToggleCycles) {
  FrontEndGameMode() = 1;  // single player set up on the host page
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  ASSERT_TRUE(NetworkLobbyOpen());
  CIconButton* start = Child<CIconButton>(kPageNetworkLobby, 25);
  EXPECT_TRUE(start->disabled);
  Click(kPageNetworkLobby, "NETWORK_CHAT_START_BUTTON");
  EXPECT_EQ(Count<StartLevelRequest>(Requests()), 0);
  // Slot 2: open, computer, open in single player.
  Click(kPageNetworkLobby, "NETWORK_CHAT_TOGGLE_P2");
  EXPECT_EQ(NetworkLobbySlots().slots[1].kind, kSlotComputer);
  EXPECT_NE(NetworkLobbySlots().slots[1].token, NetworkLobbySlots().slots[0].token);
  // A computer goes by its token's character, and follows its token.
  auto characterName = [](int32_t token) { return frontend_pages::MenuText(TokenInfoRow(token).nameText); };
  EXPECT_EQ(NetworkLobbySlots().slots[1].name, characterName(NetworkLobbySlots().slots[1].token));
  LobbyCycleTokenAndSend(1, 1);
  EXPECT_EQ(NetworkLobbySlots().slots[1].name, characterName(NetworkLobbySlots().slots[1].token));
  EXPECT_FALSE(start->disabled);
  Click(kPageNetworkLobby, "NETWORK_CHAT_TOGGLE_P2");
  EXPECT_EQ(NetworkLobbySlots().slots[1].kind, kSlotOpen);
  EXPECT_TRUE(start->disabled);
  // A computer in slot 4 starts with the host; the rows are compacted.
  Click(kPageNetworkLobby, "NETWORK_CHAT_TOGGLE_P4");
  Click(kPageNetworkLobby, "NETWORK_CHAT_START_BUTTON");
  EXPECT_EQ(Count<StartLevelRequest>(Requests()), 1);
  EXPECT_EQ(PlayerTable().SetupRow(0).kind, kPlayerHuman);
  EXPECT_EQ(PlayerTable().SetupRow(1).kind, kPlayerComputer);
  EXPECT_EQ(PlayerTable().SetupRow(3).kind, kPlayerEmpty);
}

// The lobby's status sentences lie whole in their box in every language.
TEST_F(NetworkPagesTest, TheLobbyStatusFitsItsBoxInEveryLanguage) {
  FrontEndGameMode() = 1;
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  ASSERT_TRUE(NetworkLobbyOpen());
  CTextRect* status = Child<CTextRect>(kPageNetworkLobby, 109);
  ASSERT_NE(status, nullptr);
  const UIRect box = status->Rect();
  for (const char* language : {"usa", "ger", "dan", "spa", "f", "fin", "hol", "nor", "swe"}) {
    ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile(std::string("language\\") + language + "\\civano"));
    for (int32_t text : {kLobbyWaitingText, kLobbyReadyText, kLobbyClientText}) {
      status->Clear();
      status->AddTextId(text);
      EXPECT_LE(float(status->LineCount() * status->lineHeight), box.y2 - box.y1)
          << language << " text " << text << ": " << status->LineCount() << " lines, the last "
          << status->LineText(status->LineCount() - 1);
    }
  }
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
}

// Every goal row's label stands whole on its one line in every language.
TEST_F(NetworkPagesTest, TheGoalLabelsFitTheirBoxInEveryLanguage) {
  Open(kPageNetworkHost);
  CTextRect* label = Child<CTextRect>(kPageNetworkHost, 24);
  ASSERT_NE(label, nullptr);
  for (const char* language : {"usa", "ger", "dan", "spa", "f", "fin", "hol", "nor", "swe"}) {
    ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile(std::string("language\\") + language + "\\civano"));
    for (const GoalSettingRow& row : kGoalSettings) {
      frontend_pages::CFrontEndPage::Show(label, row.labelText);
      EXPECT_EQ(label->LineCount(), 1) << language << " text " << row.labelText << ": " << label->LineText(0);
    }
  }
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
}

// Every text of the network pages, and every button's label, lies whole in
// its box in every language, on the pages as the program builds them once
// it has read the language's texts: the session list with a session
// chosen, the host page with a level chosen, and the host's lobby.
TEST_F(NetworkPagesTest, EveryTextLiesWholeInItsBoxInEveryLanguage) {
  constexpr float kLeastScale = 0.75f;  // the pages' fitting goes no smaller
  std::string table;
  auto measurePage = [&](const std::string& where, int32_t page, const std::string& name) {
    for (CWidget* w = Page(page)->firstChild; w; w = w->nextSibling) {
      if (!w->visible) continue;
      CTextRect* t = dynamic_cast<CTextRect*>(w);
      UIRect box = w->Rect();
      std::string what = name + " text " + std::to_string(w->id);
      if (auto* b = dynamic_cast<CIconButton*>(w)) {
        t = &b->label;
        what = name + " button " + std::to_string(w->id);
      }
      if (t == nullptr) continue;
      std::string all;
      for (int32_t i = 0; i < t->LineCount(); ++i) all += (i ? " " : "") + t->LineText(i);
      if (all.find_first_not_of(' ') == std::string::npos) continue;  // nothing shown
      std::string why = WhyNotInBox(*t, box);
      if (why.empty() && t->textScale < kLeastScale) why = "made smaller than the pages allow";
      table += BoxTableRow(where, what, *t, why) + "\n";
      EXPECT_EQ(why, "") << where << " " << what << ": \"" << all << "\"";
    }
  };
  for (const int32_t width : {640, 1024})
  for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    const std::string where = std::string(language) + " " + std::to_string(width);
    // The fonts of the screen's width: a larger screen's are baked larger,
    // and their letters take their own share of the same box.
    ASSERT_TRUE(LoadInterfaceFonts(language, width));
    BuildPagesAgain();
    Session().networkSession = true;
    Session().host = true;
    net_.found = {FoundSession{"Bob's game", 11, {300006, 2, 1960, (6 << 16) | 2}}};
    Open(kPageNetworkSessions);
    Page(kPageNetworkSessions)->OnEvent(kNotifyListItem, 0, 0);
    measurePage(where, kPageNetworkSessions, "sessions");
    Open(kPageNetworkHost);
    measurePage(where, kPageNetworkHost, "host");
    Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
    ASSERT_TRUE(NetworkLobbyOpen()) << where;
    measurePage(where, kPageNetworkLobby, "lobby");
    ResetFrontEnd();
    ResetSimulation();
  }
  std::cout << table;
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
  BuildPagesAgain();
}

// Every reason a network game ends or cannot be hosted is said in each
// language's own words: each language has its text for it, none empty, and
// none left in English where the language is another. The transport's own
// English line is only for a reason that has no text.
TEST_F(NetworkPagesTest, EveryNetworkNoticeIsSaidInEveryLanguage) {
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
  auto notices = [] {
    std::vector<std::string> said;
    for (int32_t end = 1; end <= int32_t(platform::kLastNetSessionEnd); ++end) {
      platform::NetEvent lost;
      lost.kind = platform::NetEventKind::kSessionLost;
      lost.end = platform::NetSessionEnd(end);
      lost.seconds = 7;
      lost.text = "the transport's line";
      said.push_back(SessionLostNotice(lost));
    }
    for (auto failure : {platform::NetHostFailure::kNoNetwork, platform::NetHostFailure::kPortInUse})
      said.push_back(HostFailureNotice(failure, "Friday", 2299));
    return said;
  };
  const std::vector<std::string> english = notices();
  for (const char* language : {"usa", "f", "ger", "spa", "hol", "dan", "fin", "nor", "swe"}) {
    ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile(std::string("language\\") + language + "\\civano"));
    const std::vector<std::string> said = notices();
    ASSERT_EQ(said.size(), english.size());
    for (size_t i = 0; i < said.size(); ++i) {
      SCOPED_TRACE(std::string(language) + " notice " + std::to_string(i) + ": " + said[i]);
      EXPECT_FALSE(said[i].empty());
      EXPECT_EQ(said[i].find("the transport's line"), std::string::npos);
      EXPECT_EQ(said[i].find('%'), std::string::npos);  // every code filled in
      if (std::string(language) != "usa") {
        EXPECT_NE(said[i], english[i]);
      }
    }
  }
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
  // A stand-in that gives no reason is heard by its line.
  platform::NetEvent unsaid;
  unsaid.text = "Gone.";
  EXPECT_EQ(SessionLostNotice(unsaid), "Gone.");
}

// A session the host page cannot open says why, in the player's language:
// another program holds the port. The page stays for another try.
TEST_F(NetworkPagesTest, AHostThatCannotOpenItsPortSaysWhy) {
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\f\\civano"));
  FrontEndGameMode() = 0;  // a network game
  net_.hostOpens = false;
  net_.failure = platform::NetHostFailure::kPortInUse;
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  EXPECT_FALSE(NetworkLobbyOpen());
  EXPECT_TRUE(Page(kPageNetworkHost)->open);
  ASSERT_EQ(boxes_.size(), 1u);
  const std::string port = std::to_string(g_StartupOptions.port);
  EXPECT_NE(boxes_[0].find(platform::GameCharsFromUtf8("un autre programme utilise le port " + port)), std::string::npos)
      << boxes_[0];
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
}

TEST_F(NetworkPagesTest, ANetworkSlotToggleCyclesThroughClosed) {
  LobbySlots lobby;
  lobby.network = true;
  lobby.slots[0] = LobbySlot{kSlotHuman, 0, 1, 1, "Host"};
  const int32_t expected[] = {kSlotComputer, kSlotClosed, kSlotOpen, kSlotComputer};
  for (int32_t kind : expected) EXPECT_EQ(lobby.Toggle(2, "Computer"), kind);
  EXPECT_EQ(lobby.MaxPlayers(), 6);
  lobby.Toggle(2, "Computer");
  EXPECT_EQ(lobby.MaxPlayers(), 5);
  // The host's own slot never toggles.
  EXPECT_EQ(lobby.Toggle(0, "Computer"), -1);
}

// The host's lobby seats every name another machine gives, by a join or by
// its slot, under the one rule: printable, distinct from the host's own and
// every other seat's, and the set-up rows follow. The transport hears at
// once how many people the slots still hold, and a join past them is sent
// away.
TEST_F(NetworkPagesTest, TheHostsLobbySeatsEveryNameFromOutsideByOneRule) {
  Session().networkSession = true;
  Session().host = true;
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  ASSERT_TRUE(NetworkLobbyOpen());
  EXPECT_EQ(net_.limit, 6);
  LobbyPlayerJoined(2, "Alice");
  LobbyPlayerJoined(3, "\x01" "Bob\x9b");
  LobbyPlayerJoined(4, "");
  auto names = [] {
    std::vector<std::string> shown;
    for (const LobbySlot& s : NetworkLobbySlots().slots)
      if (s.Used()) shown.push_back(s.name);
    return shown;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Alice 2", "Bob", "Player"}));
  auto rename = [](int32_t slot, const char* name) {
    LobbySlotMsg m{PlayerIndex{slot}};
    std::snprintf(m.name, sizeof m.name, "%s", name);
    m.kind = kSlotHuman;
    m.token = int8_t(NetworkLobbySlots().slots[size_t(slot)].token);
    m.directPlayId = slot + 1;
    m.value = 1;
    LobbyTakeSlot(m);
  };
  rename(1, "Alice\nconsole: Seat 1: Alice,");
  rename(3, "Bob");
  rename(2, "\x1b[2J\x85");
  const std::vector<std::string> seated{"Alice", "Aliceconsole: Seat 1: Alice,", "[2J", "Bob 2"};
  EXPECT_EQ(names(), seated);
  for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(PlayerTable().SetupRow(row).name, seated[size_t(row)]) << row;

  // Two computers leave room for no one more.
  Click(kPageNetworkLobby, "NETWORK_CHAT_TOGGLE_P5");
  EXPECT_EQ(net_.limit, 5);
  Click(kPageNetworkLobby, "NETWORK_CHAT_TOGGLE_P6");
  EXPECT_EQ(net_.limit, 4);
  LobbyPlayerJoined(9, "Late");
  EXPECT_EQ(net_.refused, std::vector<int32_t>{9});
}

// A line is shown under the seat its speaker had when it spoke: one the
// lobby shows after that seat was given up and taken by a newcomer stays
// the speaker's, never the newcomer's.
TEST_F(NetworkPagesTest, ALineKeepsItsSpeakerWhenTheSeatChangesHands) {
  Session().networkSession = true;
  Session().host = true;
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  ASSERT_TRUE(NetworkLobbyOpen());
  CPanel* lobby = Page(kPageNetworkLobby);
  LobbyPlayerJoined(2, "Mal");
  lobby->OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_TRUE(OnDirectPlayChatMessage(2, "who said this"));
  LobbyPlayerLeft(2);
  LobbyPlayerJoined(3, "Inn");
  ASSERT_EQ(NetworkLobbySlots().slots[1].name, "Inn");
  lobby->OnEvent(kMsgFrameTick, 0, 0);
  const std::string shown = TextOf(kPageNetworkLobby, 110);
  EXPECT_NE(shown.find("Mal: who said this"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Inn"), std::string::npos) << shown;
}

// Each row's ready mark says what it is for when the pointer rests on it,
// the host's own and a guest's alike.
TEST_F(NetworkPagesTest, TheReadyMarkSaysWhatItIsFor) {
  Session().networkSession = true;
  Session().host = true;
  Open(kPageNetworkHost);
  Click(kPageNetworkHost, "NETWORK_HOST_OK_BUTTON");
  ASSERT_TRUE(NetworkLobbyOpen());
  LobbyPlayerJoined(2, "Ann");
  const std::string expected = frontend_pages::MenuText(kLobbyReadyMarkText);
  ASSERT_FALSE(expected.empty());
  for (const char* box : {"NETWORK_CHAT_CHECKBOX_P1", "NETWORK_CHAT_CHECKBOX_P2"}) {
    SCOPED_TRACE(box);
    const UIRect r = Page(kPageNetworkLobby)->ElementRect(box);
    Frame(0, 0, false);
    Frame((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, false);
    std::string shown;
    for (int32_t i = 0; i < HoverInfo().text.LineCount(); ++i) shown += HoverInfo().text.LineText(i) + " ";
    EXPECT_TRUE(HoverInfo().shown);
    EXPECT_NE(HoverInfo().tooltipWidget, nullptr);
    EXPECT_EQ(shown.substr(0, 12), expected.substr(0, 12)) << shown;
  }
  // The game starts with the pointer resting there: the lobby closes and
  // the next frame draws no tooltip of it.
  for (int32_t i = 0; i <= kHoverShowAfterFrames; ++i) HoverInfo().CountFrame();
  CloseNetworkLobbyForStart();
  ASSERT_FALSE(NetworkLobbyOpen());
  HoverInfo().Draw();
  EXPECT_FALSE(HoverInfo().shown);
  EXPECT_EQ(HoverInfo().tooltipWidget, nullptr);
}

TEST_F(NetworkPagesTest, AClientMarkedReadyCannotStepItsToken) {
  Session().networkSession = true;
  Session().host = false;
  Session().localDirectPlayId = 5;
  Open(kPageNetworkLobby);
  LobbySetupMsg list;
  list.directPlayId[0] = 1;
  list.directPlayId[1] = 5;
  list.kinds[0] = list.kinds[1] = kSlotHuman;
  list.tokens[0] = 0;
  list.tokens[1] = 1;
  list.ready[0] = 1;
  std::snprintf(list.names[0], 32, "Host");
  std::snprintf(list.names[1], 32, "Alice");
  Session().localSlot = 1;
  LobbyTakeSetup(list);
  sent_.sent.clear();
  Click(kPageNetworkLobby, "NETWORK_CHAT_RIGHT_BUTT_P2");
  ASSERT_EQ(sent_.sent.size(), 1u);  // the step, to the host
  EXPECT_EQ(LoadLeI32(sent_.sent[0].data() + 4), TokenCycleMsg::kType);
  Click(kPageNetworkLobby, "NETWORK_CHAT_CHECKBOX_P2");
  ASSERT_EQ(sent_.sent.size(), 2u);  // the ready mark, its own slot
  EXPECT_EQ(LoadLeI32(sent_.sent[1].data() + 4), LobbySlotMsg::kType);
  EXPECT_EQ(NetworkLobbySlots().slots[1].ready, 1);
  Click(kPageNetworkLobby, "NETWORK_CHAT_RIGHT_BUTT_P2");
  Click(kPageNetworkLobby, "NETWORK_CHAT_LEFT_BUTT_P2");
  EXPECT_EQ(sent_.sent.size(), 2u);
  // Nor can it start, or touch the host's slot.
  EXPECT_FALSE(Child<CIconButton>(kPageNetworkLobby, 25)->visible);
  Click(kPageNetworkLobby, "NETWORK_CHAT_RIGHT_BUTT_P1");
  EXPECT_EQ(sent_.sent.size(), 2u);
}

}  // namespace
