// The lines a machine shows its player of its own accord, on the console
// and in the chat, are in that player's language: whom a network game waits
// for and who is sent away (the host sends only the seat and the codes), who
// left and at which tick, and why a join failed. Driven through the game's
// own message dispatch, on every language's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/network_notices.h"
#include "in_process_game.h"
#include "platform/input.h"
#include "session/chat_log.h"
#include "session/game_messages.h"
#include "session/player.h"

namespace {

class SessionLinesTest : public InProcessGameTest {
 protected:
  void SetUp() override {
    OpenGameRoot("session_lines", {"scripts", "parameters", "gamedata", "language"});
    OpenGame();
    StartSimulation();
  }
  void TearDown() override {
    ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
    ChatLog().Clear();
    PlayerTable().DeleteAllPlayers();
    CloseGame();
  }

  // Every line in the language now loaded: the four wait notices (the
  // chat's line, the console's the same), the leaver's console line, the
  // failed join's notice.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::snprintf(PlayerTable().SetupRow(2).name, sizeof PlayerTable().SetupRow(2).name, "Mallory");
    for (int32_t waitFor : {kWaitForReady, kWaitForCatchUp})
      for (uint8_t sentAway : {0, 1}) {
        const uint32_t added = ChatLog().Added();
        replies_.clear();
        DispatchGameMessage(EncodeMessage(WaitNoticeMsg{PlayerIndex{2}, waitFor, sentAway}));
        EXPECT_EQ(ChatLog().Added(), added + 1);
        const std::string chat = ChatLog().Line(ChatLog().LiveCount() - 1).text;
        EXPECT_EQ(ChatLog().Line(ChatLog().LiveCount() - 1).player, kChatNotice);
        EXPECT_NE(std::find(replies_.begin(), replies_.end(), chat), replies_.end()) << chat;
        lines.push_back(chat);
      }
    PlayerTable().DeleteAllPlayers();
    const int32_t slot = PlayerTable().CreatePlayerSlot(kPlayerHuman, 0, "Mallory");
    EXPECT_GE(slot, 0);
    replies_.clear();
    DispatchGameMessage(EncodeMessage(RemovePlayerMsg{PlayerIndex{slot}}));
    EXPECT_FALSE(replies_.empty());
    lines.push_back(replies_.empty() ? "" : replies_.back());
    lines.push_back(JoinFailureNotice(2299));
    return lines;
  }
};

TEST_F(SessionLinesTest, EveryLineASessionShowsItselfIsInThePlayersLanguage) {
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\usa\\civano"));
  const std::vector<std::string> english = Lines();
  const std::vector<std::string> expected = {
      "Waiting for Mallory to get ready.",
      "Mallory did not get ready in time and leaves the game.",
      "Waiting for Mallory to catch up.",
      "Mallory did not catch up in time and leaves the game.",
      "Mallory has left the game at tick " + std::to_string(LogicTick()),
      "Could not join the network game on port 2299.",
  };
  EXPECT_EQ(english, expected);
  for (const char* language : {"f", "ger", "spa", "hol", "dan", "fin", "nor", "swe"}) {
    ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile(std::string("language\\") + language + "\\civano"));
    const std::vector<std::string> said = Lines();
    ASSERT_EQ(said.size(), english.size());
    for (size_t i = 0; i < said.size(); ++i) {
      SCOPED_TRACE(std::string(language) + " line " + std::to_string(i) + ": " + said[i]);
      EXPECT_NE(said[i], english[i]);
      EXPECT_EQ(said[i].find('%'), std::string::npos);  // every code filled in
      EXPECT_NE(said[i].find(i == 5 ? "2299" : "Mallory"), std::string::npos);
    }
  }
  // The French words themselves, as the French player reads them.
  ASSERT_TRUE(InterfaceTextSystem().LoadTextBankFile("language\\f\\civano"));
  EXPECT_EQ(Lines()[0], platform::GameCharsFromUtf8("En attente de Mallory, qui se prépare."));
}

}  // namespace
