// The session's side of the transport: players created fill the host's
// set-up rows while it gathers; a player who goes during the game leaves at
// one tick on every machine (the host posts the removal and broadcasts it);
// a client takes the host's set-up and finds its slot; a lost session ends
// the network game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/console.h"
#include "session/game_messages.h"
#include "session/chat_log.h"
#include "session/ready_barrier.h"
#include "session/tick_driver.h"
#include "session/wall_clock.h"
#include "session_fixture.h"

namespace {

// The wall clock the host's waits read, driven by the test.
struct TestWallClock {
  static inline int64_t ms = 0;
  TestWallClock() {
    ms = 0;
    SetWallClock([] { return ms; });
  }
  ~TestWallClock() { SetWallClock(nullptr); }
};

struct SentBlocks : SessionNetworkServices {
  std::vector<std::vector<uint8_t>> toAll, toHost;
  // The wait notices sent to every machine, in order.
  std::vector<WaitNoticeMsg> WaitNotices() const {
    std::vector<WaitNoticeMsg> notices;
    for (const std::vector<uint8_t>& bytes : toAll) {
      CNetMessage m;
      WaitNoticeMsg notice;
      if (m.Parse(bytes) && DecodeMessage(m, notice)) notices.push_back(notice);
    }
    return notices;
  }
  std::vector<int32_t> toSlot, dropped;
  std::vector<std::string> chat;
  void SendToAll(std::span<const uint8_t> b) override { toAll.emplace_back(b.begin(), b.end()); }
  void SendToHost(std::span<const uint8_t> b) override { toHost.emplace_back(b.begin(), b.end()); }
  void SendToSlot(int32_t slot, std::span<const uint8_t>) override { toSlot.push_back(slot); }
  void SendChat(std::string_view text, int32_t) override { chat.emplace_back(text); }
  void DropSlot(int32_t slot) override { dropped.push_back(slot); }
};

struct EndingGame : RecordingGame {
  using RecordingGame::RecordingGame;
  int ended = 0;
  void EndNetworkGame(NetworkGameEnd) override { ++ended; }
};

class NetworkEventsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetSessionNetworkServices(&net);
    SetSessionGameServices(&ending);
    Session().networkSession = true;
  }
  SentBlocks net;
  EndingGame ending{&log};
};

TEST_F(NetworkEventsTest, HostGathersPlayersIntoFreeRowsUntilTheGameStarts) {
  Session().host = true;
  OnDirectPlayPlayerCreated(1, "host");
  OnDirectPlayPlayerCreated(7, "seven");
  OnDirectPlayPlayerCreated(9, "a name far longer than any set-up row can hold");
  CPlayerTable& t = PlayerTable();
  EXPECT_EQ(t.SetupRow(1).directPlayId, 7);
  EXPECT_EQ(t.SetupRow(1).kind, kPlayerHuman);
  EXPECT_STREQ(t.SetupRow(1).name, "seven");
  EXPECT_EQ(std::strlen(t.SetupRow(2).name), sizeof t.SetupRow(2).name - 1);
  // One leaves before the start: the row is free for the next.
  OnDirectPlayPlayerDestroyed(7);
  EXPECT_EQ(t.SetupRow(1).kind, kPlayerEmpty);
  OnDirectPlayPlayerCreated(11, "eleven");
  EXPECT_EQ(t.SetupRow(1).directPlayId, 11);
  // Clients never fill rows themselves: they take the host's.
  Session().host = false;
  OnDirectPlayPlayerCreated(12, "twelve");
  EXPECT_EQ(t.SetupRow(3).kind, kPlayerEmpty);
}

// Players gathered by the host can be told apart: each row has its own
// token (the host's its wish when free) and its own name.
TEST_F(NetworkEventsTest, GatheredPlayersGetTokensAndNamesOfTheirOwn) {
  Session().host = true;
  OnDirectPlayPlayerCreated(1, "Player", 3);
  OnDirectPlayPlayerCreated(7, "Player", 3);  // the wish is taken
  OnDirectPlayPlayerCreated(8, "Player");
  OnDirectPlayPlayerCreated(9, std::string(40, 'x'));
  OnDirectPlayPlayerCreated(10, std::string(40, 'x'));
  OnDirectPlayPlayerCreated(11, "Ann", 42);  // no such token
  CPlayerTable& t = PlayerTable();
  const int32_t tokens[] = {3, 0, 1, 2, 4, 5};
  const std::string names[] = {"Player", "Player 2", "Player 3", std::string(31, 'x'), std::string(29, 'x') + " 2", "Ann"};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(t.SetupRow(row).character, tokens[row]) << row;
    EXPECT_EQ(t.SetupRow(row).name, names[row]) << row;
  }
}

TEST_F(NetworkEventsTest, APlayerWhoGoesDuringTheGameLeavesAtOneTickEverywhere) {
  Session().host = true;
  OnDirectPlayPlayerCreated(1, "host");
  OnDirectPlayPlayerCreated(7, "seven");
  Session().inGame = true;
  PlayerTable().CreateSessionPlayers();
  ASSERT_NE(PlayerTable().Get(1), nullptr);
  RunTicks(3);
  ASSERT_TRUE(BeginPlayerReadyWait());
  OnDirectPlayPlayerDestroyed(99);  // nobody's id: nothing
  EXPECT_TRUE(net.toAll.empty());
  OnDirectPlayPlayerDestroyed(7);
  ASSERT_EQ(net.toAll.size(), 1u);
  CNetMessage sent;
  ASSERT_TRUE(sent.Parse(net.toAll[0]));
  EXPECT_EQ(sent.Type(), RemovePlayerMsg::kType);
  EXPECT_EQ(sent.Delivery(), 3u + kMessageDeliveryLead);
  // A barrier does not wait for the departed player.
  EXPECT_EQ(PlayerReadyBarrier().ready[1], 1);
  EndPlayerReadyWait();
  // A client hears of the departure too, but only the host's message acts.
  Session().host = false;
  OnDirectPlayPlayerDestroyed(7);
  EXPECT_EQ(net.toAll.size(), 1u);
  EXPECT_TRUE(net.toHost.empty());
  // At its tick the player leaves, holdings and all, and the ticker names it.
  PlayerTable().Get(1)->TakeBlock(5, 0.0f);
  ClearGameEvents();
  Session().host = true;
  RunTicks(static_cast<int>(kMessageDeliveryLead));
  EXPECT_FALSE(PlayerTable().Get(1)->inUse);
  EXPECT_EQ(g_Blocks[5].Owner, 0);
  int named = 0;
  for (const GameEvent& e : TakeGameEvents())
    if (const auto* t = std::get_if<TickerEvent>(&e))
      named += t->record.kind == kStatusPlayerLeft && t->record.player == PlayerNumber{2};
  EXPECT_EQ(named, 1);
}

TEST_F(NetworkEventsTest, ClientTakesTheHostsSetUpAndFindsItsSlot) {
  Session().host = false;
  Session().localDirectPlayId = 9;
  LobbySetupMsg setup;
  const int32_t ids[6] = {1, 5, 9, 0, 0, 0};
  // Slot kinds: human, computer, open, closed; -1 is no token.
  const int8_t kinds[6] = {0, 0, 0, 1, 2, 3};
  const int8_t tokens[6] = {-1, -1, -1, 4, -1, -1};
  for (int i = 0; i < 6; ++i) {
    setup.directPlayId[i] = ids[i];
    setup.kinds[i] = kinds[i];
    setup.tokens[i] = tokens[i];
    std::snprintf(setup.names[i], sizeof setup.names[i], "p%d", i);
  }
  OnDirectPlayGameMessage(EncodeMessage(setup).Bytes(), 1);
  CPlayerTable& t = PlayerTable();
  EXPECT_EQ(Session().localSlot, 2);
  EXPECT_EQ(t.SetupRow(2).directPlayId, 9);
  EXPECT_STREQ(t.SetupRow(1).name, "p1");
  EXPECT_EQ(t.SetupRow(0).character, -1);
  EXPECT_EQ(t.SetupRow(3).kind, kPlayerComputer);
  EXPECT_EQ(t.SetupRow(3).character, 4);
  EXPECT_EQ(t.SetupRow(4).kind, kPlayerEmpty);
  EXPECT_EQ(t.SetupRow(4).character, -1);
  EXPECT_EQ(t.SetupRow(5).kind, kPlayerEmpty);
  Session().inGame = true;
  t.CreateSessionPlayers();
  ASSERT_NE(t.Local(), nullptr);
  EXPECT_EQ(t.Local()->index, 2);
}

// A host's list is another machine's bytes: the client seats its names by
// the rule the host applies (the same names an honest host sent), and a
// chat line from a machine with no seat is not shown under another's.
TEST_F(NetworkEventsTest, AClientSeatsTheHostsNamesByTheRuleAndDropsAChatWithNoSeat) {
  Session().host = false;
  Session().localDirectPlayId = 9;
  LobbySetupMsg setup;
  const char* names[6] = {"Tester", "Tester\nconsole: Seat 1: X", "Tester", "\x9b" "2J", "", "gone"};
  const int8_t kinds[6] = {0, 0, 0, 1, 0, 2};
  for (int i = 0; i < 6; ++i) {
    setup.directPlayId[i] = i == 5 ? -1 : i + 5;
    setup.kinds[i] = kinds[i];
    setup.tokens[i] = kinds[i] == 2 ? -1 : int8_t(i);
    std::snprintf(setup.names[i], sizeof setup.names[i], "%s", names[i]);
  }
  OnDirectPlayGameMessage(EncodeMessage(setup).Bytes(), 1);
  const char* seated[6] = {"Tester", "Testerconsole: Seat 1: X", "Tester 2", "2J", "Player", ""};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(PlayerTable().SetupRow(i).name, seated[i]) << i;

  ChatLog().Clear();
  std::vector<std::string> console;
  auto oldSink = SetConsoleSink([&](std::string_view text, int) { console.emplace_back(text); });
  OnDirectPlayChatMessage(6, "from a seat");
  OnDirectPlayChatMessage(77, "from nowhere");
  SetConsoleSink(oldSink);
  ASSERT_EQ(ChatLog().LiveCount(), 1);
  EXPECT_EQ(ChatLog().Line(0).player, 1);
  EXPECT_STREQ(ChatLog().Line(0).text, "from a seat");
  // The console names the speaker by the player number players see (seat 2),
  // never by its machine's network number (6).
  EXPECT_NE(std::find(console.begin(), console.end(), "Chat from player 2: from a seat"), console.end())
      << (console.empty() ? "" : console.front());
}

TEST_F(NetworkEventsTest, ALostSessionEndsTheNetworkGame) {
  OnDirectPlaySessionLost(NetworkGameEnd::kHostLeft);
  EXPECT_TRUE(Session().sessionLost);
  EXPECT_EQ(ending.ended, 1);
}

// A client that joined and never answers the ready barrier: every machine
// is told whom the game waits for, and after the deadline it is sent away
// (which every machine hears) and the game starts without it. The machine
// waited for shows none of the notices.
TEST_F(NetworkEventsTest, TheHostStopsWaitingForAMachineThatNeverGetsReady) {
  TestWallClock clock;
  Session().host = true;
  OnDirectPlayPlayerCreated(1, "host");
  OnDirectPlayPlayerCreated(7, "quiet");
  OnDirectPlayPlayerCreated(8, "prompt");
  Session().inGame = true;
  PlayerTable().CreateSessionPlayers();
  PlayerTable().SetLocal(PlayerTable().Get(0));
  ASSERT_TRUE(BeginPlayerReadyWait());
  OnPlayerReady(PlayerReadyMsg{PlayerIndex{2}, false});  // the prompt one answers
  auto seconds = [](int n) {
    for (int i = 0; i < 5 * n; ++i) {  // five polls a second
      TestWallClock::ms += 200;
      RunPlayerReadyWait();
    }
  };
  seconds(kReadyNoticeSeconds - 1);
  EXPECT_EQ(ChatLog().LiveCount(), 0);
  seconds(1);
  // A notice with no speaker, on the host's screen and sent to the others
  // as the game's message: as chat it would come under the host's name.
  ASSERT_EQ(ChatLog().LiveCount(), 1);
  EXPECT_STREQ(ChatLog().Line(0).text, "Waiting for quiet to get ready.");
  EXPECT_EQ(ChatLog().Line(0).player, kChatNotice);
  ASSERT_EQ(net.WaitNotices().size(), 1u);
  EXPECT_EQ(net.WaitNotices()[0].slot.value, 1);
  EXPECT_TRUE(net.chat.empty());
  EXPECT_EQ(std::count(net.toSlot.begin(), net.toSlot.end(), 2), 0);  // asked only of the quiet one
  seconds(kReadyDeadlineSeconds - kReadyNoticeSeconds - 1);
  EXPECT_TRUE(net.dropped.empty());
  EXPECT_TRUE(PlayerReadyBarrier().waiting);
  seconds(1);
  EXPECT_EQ(net.dropped, std::vector<int32_t>{1});
  EXPECT_STREQ(ChatLog().Line(ChatLog().LiveCount() - 1).text, "quiet did not get ready in time and leaves the game.");
  ASSERT_EQ(net.WaitNotices().size(), size_t(kReadyDeadlineSeconds / kReadyNoticeSeconds));
  EXPECT_EQ(net.WaitNotices().back().sentAway, 1);
  EXPECT_TRUE(net.chat.empty());
  seconds(1);
  EXPECT_FALSE(PlayerReadyBarrier().waiting);
  EXPECT_TRUE(boxes.empty());

  // The machine waited for shows nothing of what it is told.
  const uint32_t shown = ChatLog().Added();
  Session().localSlot = 1;
  for (const WaitNoticeMsg& notice : net.WaitNotices()) DispatchGameMessage(EncodeMessage(notice));
  EXPECT_EQ(ChatLog().Added(), shown);
}

// The ready wait ends on each machine with the word that ends it, not at a
// later network poll: a client says it is ready as its wait begins (and
// again whenever asked), the host ends its wait and tells every machine as
// the last word arrives, and a client ends its own with the host's. The
// game then stands still no longer than the words take to travel.
TEST_F(NetworkEventsTest, TheReadyWaitEndsOnEachMachineAsItsLastWordArrives) {
  Session().host = true;  // the host seats its guest
  OnDirectPlayPlayerCreated(1, "host");
  OnDirectPlayPlayerCreated(7, "guest");
  Session().inGame = true;
  PlayerTable().CreateSessionPlayers();
  auto ready = [](const std::vector<std::vector<uint8_t>>& sent) {
    std::vector<PlayerReadyMsg> words;
    for (const std::vector<uint8_t>& bytes : sent) {
      CNetMessage m;
      PlayerReadyMsg word;
      if (m.Parse(bytes) && DecodeMessage(m, word)) words.push_back(word);
    }
    return words;
  };
  // The host, its guest's word come.
  Session().host = true;
  Session().localSlot = 0;
  PlayerTable().SetLocal(PlayerTable().Get(0));
  ASSERT_TRUE(BeginPlayerReadyWait());
  EXPECT_EQ(GamePauseState().Count(2), 1);
  OnPlayerReady(PlayerReadyMsg{PlayerIndex{1}, false});
  EXPECT_FALSE(PlayerReadyBarrier().waiting);
  EXPECT_EQ(GamePauseState().Count(2), 0) << "the game still stands still on the host";
  ASSERT_EQ(ready(net.toAll).size(), 1u);
  EXPECT_TRUE(ready(net.toAll)[0].final);
  // The guest: its word as its wait begins, and again when asked; the
  // host's final word ends its wait.
  net.toHost.clear();
  Session().host = false;
  Session().localSlot = 1;
  PlayerTable().SetLocal(PlayerTable().Get(1));
  ASSERT_TRUE(BeginPlayerReadyWait());
  ASSERT_EQ(ready(net.toHost).size(), 1u) << "the guest does not say it is ready as its wait begins";
  EXPECT_EQ(ready(net.toHost)[0].slot.value, 1);
  OnPlayerReady(PlayerReadyMsg{PlayerIndex{0}, false});
  EXPECT_EQ(ready(net.toHost).size(), 2u) << "the guest does not answer the host's asking at once";
  OnPlayerReady(PlayerReadyMsg{PlayerIndex{0}, true});
  EXPECT_FALSE(PlayerReadyBarrier().waiting);
  EXPECT_EQ(GamePauseState().Count(2), 0) << "the game still stands still on the guest";
}

// A client that sends no snapshot holds the host at its lead: the host is
// shown whom it waits for every ten seconds of the clock, a snapshot starts
// the wait afresh, and after a minute without one the client is sent away
// and the host plays on.
TEST_F(NetworkEventsTest, TheHostHeldByASilentClientNamesItThenSendsItAway) {
  TestWallClock clock;
  Session().host = true;
  OnDirectPlayPlayerCreated(1, "host");
  OnDirectPlayPlayerCreated(7, "silent");
  Session().inGame = true;
  PlayerTable().CreateSessionPlayers();
  PlayerTable().SetLocal(PlayerTable().Get(0));
  RunTicks(1500);
  ASSERT_TRUE(WaitingForClients());
  auto seconds = [](int n) {
    for (int i = 0; i < 5 * n; ++i) {
      TestWallClock::ms += 200;
      RunClientLagWait();
    }
  };
  seconds(kReadyNoticeSeconds - 1);
  EXPECT_EQ(ChatLog().Added(), 0u);
  seconds(1);
  ASSERT_EQ(ChatLog().Added(), 1u);
  EXPECT_STREQ(ChatLog().Line(ChatLog().LiveCount() - 1).text, "Waiting for silent to catch up.");
  EXPECT_EQ(net.WaitNotices().size(), 1u);
  EXPECT_TRUE(net.chat.empty());

  CSyncSnapshot report = SnapshotRingSlot(1);  // it reached tick 200 after all
  report.sender = 1;
  CompareSyncSnapshot(report);
  EXPECT_FALSE(WaitingForClients());
  RunTicks(500);
  ASSERT_TRUE(WaitingForClients());  // and stopped again
  seconds(kReadyNoticeSeconds - 1);
  EXPECT_EQ(ChatLog().Added(), 1u);
  seconds(kReadyDeadlineSeconds - kReadyNoticeSeconds);
  EXPECT_TRUE(net.dropped.empty());
  // The first wait's notice, then one every notice period of the second.
  EXPECT_EQ(ChatLog().Added(), uint32_t(kReadyDeadlineSeconds / kReadyNoticeSeconds));
  seconds(1);
  EXPECT_EQ(net.dropped, std::vector<int32_t>{1});
  EXPECT_STREQ(ChatLog().Line(ChatLog().LiveCount() - 1).text, "silent did not catch up in time and leaves the game.");
  EXPECT_TRUE(net.chat.empty());
  EXPECT_FALSE(WaitingForClients());
  const uint32_t held = LogicTick();
  RunTicks(100);
  EXPECT_EQ(LogicTick(), held + 100);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
