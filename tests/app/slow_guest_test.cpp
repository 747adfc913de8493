// A guest whose logic cannot keep the game's pace, as on a machine that
// draws slowly, in a network game of cityrun processes on 127.0.0.1. The
// host (FULLSPEED) puts a block up for auction; the guest plays at full
// speed until shortly before, then its PACE line holds its logic to two
// fifths of the game's pace, so the host runs on to the lead it allows and
// opens the auction's room with the guest that far behind. At that pace the
// guest needs longer than the ready deadline to reach the room, but it
// comes nearer the whole way: the host waits for it rather than sending it
// away, and once there it bids, and wins the block on both machines.
#include "app/cityrun_fixture.h"

#include "sanitizer_build.h"
#include "session/ready_barrier.h"
#include "session/tick_driver.h"

namespace {

class SlowGuestTest : public CityrunTest {
 protected:
  fs::path Machine(const std::string& name, const std::string& script) {
    const fs::path folder = MachineFolder(name);
    std::ofstream(folder / "parameters" / "parameter.prm", std::ios::app) << "\n" << script << "\n";
    return folder;
  }
  std::string Port() const { return std::to_string(NetworkPort()); }
};

// The auction's moves and the waits, for a failure's message.
std::string AuctionLines(const std::string& log) {
  std::string out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    for (const char* word : {"uction", "leased", "left the game", "leaves the game", "aiting for", "stopped waiting"})
      if (line.find(word) != std::string::npos) {
        out += line + "\n";
        break;
      }
  return out.substr(0, 12000);
}

TEST_F(SlowGuestTest, AGuestTooSlowToReachTheRoomWithinTheDeadlineIsWaitedForAndBids) {
  // The room opens 3,000 ticks (and the delivery leads) after the request;
  // the guest slows down a lead's length before that.
  constexpr uint32_t kRequestTick = 60, kSlowFrom = 3110 - kHostLead;
  const fs::path host = Machine("host", "AUTOBID 700\nWHEN TICK " + std::to_string(kRequestTick) + " AUCTION 4 500");
  const fs::path guest = Machine("guest", "AUTOBID 800\nWHEN TICK " + std::to_string(kSlowFrom) + " PACE 40");
  const fs::path hostLog = host / "run.log", guestLog = guest / "run.log";
  StartIn(host, hostLog.string(), {"HOST", "PORT", Port(), "PLAYERS", "2", "FULLSPEED"});
  ASSERT_TRUE(WaitForText(hostLog, "Hosting the network game", 240)) << Read(hostLog).substr(0, 4000);
  StartIn(guest, guestLog.string(), {"JOIN", "127.0.0.1", "PORT", Port(), "FULLSPEED"});
  // At ten ticks a second the guest takes some ninety seconds to the room;
  // the guest sent away ends the wait at once.
  const auto leased = [&] { return Read(hostLog).find("Block 4 leased by player 2 for ") != std::string::npos; };
  const auto sentAway = [&] {
    return Read(hostLog).find("leaves the game") != std::string::npos ? "the host sent the guest away"
                                                                       : EndOfWriter(hostLog);
  };
  ASSERT_TRUE(WaitUntil(leased, 270, "the guest's lease of block 4", sentAway))
      << "host:\n" << AuctionLines(Read(hostLog)) << "guest:\n" << AuctionLines(Read(guestLog));
  const std::string hostText = Read(hostLog), guestText = Read(guestLog);
  EXPECT_EQ(hostText.find("leaves the game"), std::string::npos) << AuctionLines(hostText);
  EXPECT_EQ(guestText.find("stopped waiting"), std::string::npos) << AuctionLines(guestText);
  EXPECT_NE(hostText.find(": player 2 bids "), std::string::npos) << AuctionLines(hostText);
  EXPECT_TRUE(WaitForText(guestLog, "Block 4 leased by player 2 for ", 120)) << AuctionLines(Read(guestLog));
  // The guest was behind by more than the deadline's worth of its pace:
  // the host named it, every ten seconds, for longer than the deadline.
  // (The level's start, whose wait ends before the first sync check, is
  // not counted.)
  if (!kSanitizerBuild) {
    const size_t playing = hostText.find("Sync check at tick ");
    ASSERT_NE(playing, std::string::npos);
    EXPECT_GE(CountOf(hostText.substr(playing), "to get ready."), size_t(kReadyDeadlineSeconds / kReadyNoticeSeconds))
        << AuctionLines(hostText);
  }
}

}  // namespace
