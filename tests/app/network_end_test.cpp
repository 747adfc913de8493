// Ending a network game closes its session and stops the network poll on
// this machine: the next game is single player again (it saves, pauses with
// the focus, draws its own seed) whatever ended the network one.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/game.h"
#include "app/game_parts.h"
#include "app/network_game.h"
#include "engine/core/run_state.h"
#include "engine/core/system_settings.h"
#include "platform/net_transport.h"
#include "session/chat_log.h"
#include "session/player.h"
#include "session/session_state.h"
#include "one_session.h"
#include "started_game.h"

namespace {

class NetworkEndTest : public StartedGameTest {
 protected:
  void SetUp() override {
    OpenStartedGame("network_end");
    ASSERT_FALSE(HasFatalFailure());
  }
  void TearDown() override {
    if (RunState().gameRunning) TheGame().EndGame(false, 0);
    TheNetworkGame().End();
    g_StartupOptions = StartupOptions{};
    CloseStartedGame();
  }
};

TEST_F(NetworkEndTest, QuittingANetworkGameLeavesASinglePlayerMachine) {
  StartupOptions options;
  options.hostSession = true;
  options.networkPlayers = 1;
  bool closed = false;
  ASSERT_TRUE(TheNetworkGame().OpenWith(std::make_unique<OneSession>(true, &closed), options));
  PollNetwork();  // everyone is in: the level starts
  ASSERT_TRUE(RunState().gameRunning);
  ASSERT_TRUE(Session().networkSession);
  const int32_t networkSeed = Session().networkSeed;

  TheGame().EndGame(false, 0);  // the in-game menu's quit
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Session().networkSession);
  EXPECT_FALSE(TheNetworkGame().IsOpen());

  // The next game is this machine's own.
  TheGame().SetNewGameSeed(uint32_t(networkSeed) + 17u);
  TheGame().NewGame(&FreePlayLevel());
  ASSERT_TRUE(RunState().gameRunning);
  EXPECT_FALSE(Session().networkSession);
  EXPECT_TRUE(TheGame().Save("after_network"));
  TheGame().Activate(false);
  EXPECT_TRUE(GamePauseState().Paused());
  TheGame().Activate(true);
}

// Another machine's chat line reaches the console and the chat as the
// printable characters it holds, the code page's own included: no control
// byte or escape code, and nothing lost after a NUL.
TEST_F(NetworkEndTest, AChatLineFromAnotherMachineKeepsPrintableTextOnly) {
  StartupOptions options;
  options.hostSession = true;
  options.networkPlayers = 1;
  bool closed = false;
  auto transport = std::make_unique<OneSession>(true, &closed);
  OneSession* host = transport.get();
  ASSERT_TRUE(TheNetworkGame().OpenWith(std::move(transport), options));
  PollNetwork();
  ASSERT_TRUE(RunState().gameRunning);
  ChatLog().Clear();
  replies_.clear();
  platform::NetEvent chat;
  chat.kind = platform::NetEventKind::kChat;
  // A line is shown only under a seat; the lone host's own seat (its
  // machine id is 1) stands in for a seated guest's.
  chat.from = 1;
  chat.text = std::string("Gr\xFC\xDF" "e \x1B[2J\x1B]0;owned\x07\r\n\x81\x9B" "31m") + std::string(1, '\0') + "after\x7F\x80!";
  host->heard.push_back(chat);
  for (int poll = 0; poll < 100 && ChatLog().LiveCount() == 0; ++poll) PollNetwork();
  ASSERT_EQ(ChatLog().LiveCount(), 1);
  // \x9B and \x80 are signs of the code page, but C1 control codes to a
  // terminal: dropped too.
  const std::string kept = "Gr\xFC\xDF" "e [2J]0;owned31mafter!";
  EXPECT_EQ(std::string(ChatLog().Line(0).text), kept);
  bool printed = false;
  for (const std::string& line : replies_) {
    if (line.find("Chat from player 1: ") == std::string::npos) continue;
    printed = true;
    EXPECT_NE(line.find(kept), std::string::npos) << line;
    for (const char c : line)
      EXPECT_FALSE(c == '\x1B' || c == '\x07' || c == '\r' || c == '\x81' || c == '\x7F' || c == '\x9B' || c == '\x80');
  }
  EXPECT_TRUE(printed);
}

}  // namespace
