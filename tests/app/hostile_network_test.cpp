// A network game with one hostile machine among four, on 127.0.0.1: the
// host and two clients are cityrun processes; the fourth joins from this
// test over the real transport and, while it answers the ready barrier as
// a client must, sends junk datagrams to the session's port, false sync
// snapshots at every snapshot tick, and game messages that act for the host,
// the other players and the city. The honest machines stay in step, show no
// box, and their logs stay small.
//
// RC_HOSTILE_SOAK_TICKS sets how long it runs (a game day here, 75000 for
// the five-day trial by hand); RC_HOSTILE_SOAK_SPEED=normal runs it at the
// speed of play instead of full speed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <enet/enet.h>

#include <cstring>
#include <functional>
#include <random>
#include <span>

#include "app/cityrun_fixture.h"
#include "session_follower.h"
#include "platform/net/enet_transport.h"
#include "session/auction.h"
#include "session/game_messages.h"
#include "session/session_state.h"
#include "raw_enet_send.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kDefaultTicks = 1000;
#else
constexpr uint32_t kDefaultTicks = 15000;
#endif
constexpr uintmax_t kLogLimit = 1024 * 1024;

// The first line of the text that holds `what` ("" when none).
std::string LineWith(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return "";
  const size_t from = text.rfind('\n', at) + 1;
  return text.substr(from, text.find('\n', at) - from);
}

// The number after `word` in the text (0 when it is missing).
uint32_t NumberAfterText(const std::string& text, const std::string& word) {
  const size_t at = text.find(word);
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(text.substr(at + word.size())));
}

uint32_t SoakTicks() {
  const char* set = std::getenv("RC_HOSTILE_SOAK_TICKS");
  const uint32_t ticks = set ? static_cast<uint32_t>(std::strtoul(set, nullptr, 10)) : kDefaultTicks;
  return std::max<uint32_t>(ticks / kSnapshotInterval * kSnapshotInterval, kSnapshotInterval * 2);
}

// The hostile machine: a client of the session that follows just enough of
// the protocol to stay in the game.
class HostilePeer {
 public:
  HostilePeer(uint16_t port) : port_(port), transport_(platform::CreateEnetTransport()), rng_(4242u) {
    junk_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~HostilePeer() {
    transport_->CloseSession();
    if (junk_ >= 0) ::close(junk_);
  }

  bool Join() { return transport_->JoinSession("127.0.0.1", port_, "Mallory", "Mallory", 1); }
  bool InSession() const { return transport_->InSession(); }
  int32_t Slot() const { return follower_.slot; }
  int Sent() const { return sent_; }

  // One step, every few milliseconds: what the host sent, then the attacks.
  void Step() {
    for (const platform::NetEvent& e : transport_->Poll())
      if (e.kind == platform::NetEventKind::kGame) Take(e.data);
    SendJunk(8);
    if (follower_.slot < 0 || follower_.granted == 0) return;
    SendFalseSnapshots();
    if (++steps_ % 5 == 0) SendForOthers();
  }

 private:
  void Send(const CNetMessage& m) {
    transport_->SendToAll(m.Bytes().data(), m.Bytes().size());
    ++sent_;
  }

  void Take(const std::vector<uint8_t>& bytes) {
    // It answers the ready check, as a client must.
    if (auto answer = follower_.Take(bytes, transport_->LocalId())) Send(*answer);
  }

  // Small datagrams, and now and then one larger than any packet of the
  // game, at the session's port.
  void SendJunk(int count) {
    static uint8_t bytes[65000];
    for (int i = 0; i < count; ++i) {
      const size_t size = (rng_() % 20 == 0) ? 5000 + rng_() % 60000 : 1 + rng_() % 63;
      for (size_t b = 0; b < size; ++b) bytes[b] = static_cast<uint8_t>(rng_());
      ::sendto(junk_, bytes, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
    }
  }

  // A snapshot of its own for every snapshot tick the host has let it reach,
  // every checksum wrong.
  void SendFalseSnapshots() {
    while (nextSnapshot_ + kMessageDeliveryLead <= follower_.granted) {
      CSyncSnapshot s;
      s.sender = follower_.slot;
      s.tick = nextSnapshot_;
      s.people = static_cast<int32_t>(rng_());
      s.traffic = static_cast<int32_t>(rng_());
      s.buildings = static_cast<int32_t>(rng_());
      s.businesses = static_cast<int32_t>(rng_());
      s.players = static_cast<int32_t>(rng_());
      Send(s.ToMessage());
      nextSnapshot_ += kSnapshotInterval;
    }
  }

  // Acts for the host (slot 0), the first client (slot 1) and the city.
  void SendForOthers() {
    const PlayerIndex host{0}, other{1};
    const int32_t block = static_cast<int32_t>(rng_() % kBlockCount);
    CNetMessage late = EncodeMessage(AuctionStepMsg{kAuctionMovePass, PlayerIndex{follower_.slot}, 0});
    late.SetDelivery(1);
    const CNetMessage attacks[] = {
        EncodeMessage(RemovePlayerMsg{host}),
        EncodeMessage(GoalResultMsg{host, 3}),
        EncodeMessage(TimeSkipMsg{kMaxTimeSkipSeconds}),
        EncodeMessage(NewHostMsg{PlayerIndex{follower_.slot}}),
        EncodeMessage(BlockTransferMsg{1, BlockId{block}, PlayerNumber{follower_.slot + 1}}),
        EncodeMessage(StartAuctionMsg{BlockId{block}, PlayerIndex{-1}, 1, {}}),
        EncodeMessage(FinishAuctionMsg{}),
        EncodeMessage(TickGrantMsg{follower_.granted + 100000}),
        EncodeMessage(AuctionStepMsg{kAuctionMoveBid, other, 1}),
        EncodeMessage(CloseBusinessMsg{BusinessId{static_cast<int32_t>(rng_() % 100)}, host}),
        EncodeMessage(PlayerMessage{PLAYER_MESS_BUY_ACCEPTED, PlayerIndex{-1}, other, BlockDeal{BlockId{block}, 1}, -1}),
        EncodeMessage(PlayerMessage{PLAYER_MESS_BUY_REQUEST, host, PlayerIndex{-1}, BlockDeal{BlockId{block}, 1}, -1}),
        EncodeMessage(LobbySlotMsg{host, "Mallory", 1, 0, 1}),
        late,
    };
    Send(attacks[next_++ % std::size(attacks)]);
  }

  uint16_t port_;
  std::unique_ptr<platform::NetTransport> transport_;
  std::mt19937 rng_;
  int junk_ = -1;
  sockaddr_in to_{};
  SessionFollower follower_;
  uint32_t nextSnapshot_ = kSnapshotInterval;
  size_t next_ = 0;
  int steps_ = 0;
  int sent_ = 0;
};

// A machine on raw ENet that plays just enough of a client's part to be
// seated and stay in step (it answers the ready barrier and sends a false
// snapshot for every snapshot tick it is granted), and floods on demand:
// game blocks addressed to another player, chat, and a packet larger than
// the host takes with more queued behind it.
class Flooder {
 public:
  // `name`: the name its hello gives, bytes as they are (at most 31).
  explicit Flooder(uint16_t port, std::string name = "Flood")
      : host_(enet_host_create(nullptr, 1, 1, 0, 0)), name_(std::move(name)) {
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    peer_ = enet_host_connect(host_, &to, 1, 0);
  }
  ~Flooder() { enet_host_destroy(host_); }

  int32_t Slot() const { return follower_.slot; }
  bool Seated() const { return id_ != 0; }  // the host's welcome came
  bool Gone() const { return gone_; }
  // Why the host sent it away, from the host's refusal or its disconnect
  // (0 when its own ENet gave up on the host, which says nothing).
  uint32_t DroppedFor() const { return droppedFor_; }

  void Step() {
    ENetEvent ev;
    while (!gone_ && enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        std::vector<uint8_t> hello{1, 0x31, 0x56, 0x43, 0x52, 1, 0, 0, 0};
        hello.resize(hello.size() + 64, 0);
        std::memcpy(hello.data() + 9, name_.data(), std::min<size_t>(name_.size(), 31));
        Send(hello);
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        const uint8_t* d = ev.packet->data;
        const size_t n = ev.packet->dataLength;
        if (n >= 5 && d[0] == 2) std::memcpy(&id_, d + 1, 4);
        if (n >= 2 && d[0] == 3) droppedFor_ = d[1];  // a refusal and why
        if (n > 9 && d[0] == 4) Take(std::vector<uint8_t>(d + 9, d + n));
        enet_packet_destroy(ev.packet);
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        gone_ = true;
        if (ev.data != 0) droppedFor_ = ev.data;
      }
    }
    if (gone_ || follower_.slot < 0) return;
    while (nextSnapshot_ + kMessageDeliveryLead <= follower_.granted) {
      CSyncSnapshot snap;
      snap.sender = follower_.slot;
      snap.tick = nextSnapshot_;
      Block(snap.ToMessage().Bytes(), 0);
      nextSnapshot_ += kSnapshotInterval;
    }
  }

  // Game blocks for player 3's machine, which the host relays to nobody.
  void ForAnotherPlayer(int count) {
    for (int i = 0; i < count; ++i) Block(EncodeMessage(PlayerReadyMsg{PlayerIndex{follower_.slot}, false}).Bytes(), 99);
  }
  // `length`: each chat's length, 0 for short ones.
  void Chats(int count, size_t length = 0) {
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> chat{5, 0, 0, 0, 0, 0, 0, 0, 0};
      std::string text = "flood " + std::to_string(i);
      if (length > 0) text.resize(length, 'x');
      chat.insert(chat.end(), text.begin(), text.end());
      Send(chat);
    }
  }
  // Packets far larger than any the game sends, each one block: ENet
  // fragments them, and the host never takes one.
  void Oversized(int count, size_t size) {
    for (int i = 0; i < count; ++i) Block(std::vector<uint8_t>(size, 3), 0);
  }
  void PastWhatTheHostTakes() {
    Block(std::vector<uint8_t>(5000, 1), 0);
    for (int i = 0; i < 200; ++i) Block(std::vector<uint8_t>(1000, 2), 0);
  }

 private:
  void Send(const std::vector<uint8_t>& bytes) { SendRawPacket(peer_, bytes); }
  void Block(std::span<const uint8_t> payload, uint32_t to) {
    std::vector<uint8_t> block{4, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(to >> (8 * i)));
    block.insert(block.end(), payload.begin(), payload.end());
    Send(block);
  }
  void Take(const std::vector<uint8_t>& bytes) {
    if (auto answer = follower_.Take(bytes, id_)) Block(answer->Bytes(), 0);
  }

  ENetHost* host_;
  std::string name_;
  ENetPeer* peer_ = nullptr;
  uint32_t id_ = 0;
  SessionFollower follower_;
  uint32_t nextSnapshot_ = kSnapshotInterval;
  bool gone_ = false;
  uint32_t droppedFor_ = 0;
};

class HostileNetworkTest : public CityrunTest {
 protected:
  uint16_t Port() const { return NetworkPort(); }

  // Asks the host's session on this machine until it holds `players`, while
  // the test's programs run.
  testing::AssertionResult WaitForPlayersInSession(int32_t players) {
    const std::unique_ptr<platform::NetTransport> looker = platform::CreateEnetTransport();
    auto held = [&] {
      for (const platform::NetSessionInfo& session : looker->Sessions())
        if (session.players >= players) return true;
      looker->EnumerateSessions("127.0.0.1", Port());
      looker->Poll();
      return false;
    };
    auto anyEnded = [&] {
      for (pid_t pid : running_)
        if (const std::string end = started_programs::HowItEnded(pid); !end.empty())
          return "program " + std::to_string(pid) + " " + end;
      return std::string();
    };
    return WaitUntil(held, 120, std::to_string(players) + " players in the host's session", anyEnded);
  }
  // A log read on from where the last read ended.
  class LogTail {
   public:
    explicit LogTail(fs::path path) : path_(std::move(path)) {}
    // The whole text so far.
    const std::string& ReadOn() {
      std::ifstream in(path_, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(text_.size()));
      const std::string more{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      for (size_t at = more.find(kSync); at != std::string::npos; at = more.find(kSync, at + 1))
        lastSyncTick_ = std::max<uint32_t>(lastSyncTick_, uint32_t(std::strtoul(more.c_str() + at + kSync.size(), nullptr, 10)));
      text_ += more;
      return text_;
    }
    // The tick of the last sync check the host logged.
    uint32_t LastSyncTick() {
      ReadOn();
      return lastSyncTick_;
    }

   private:
    static inline const std::string kSync = "Sync check at tick ";
    fs::path path_;
    std::string text_;
    uint32_t lastSyncTick_ = 0;
  };

  static std::string InStep(uint32_t tick, int player) {
    return "Sync check at tick " + std::to_string(tick) + " with player " + std::to_string(player) + ": in step";
  }

  // Starts a host whose lobby seats `players` and returns its log once it
  // takes them.
  fs::path HostALobby(int players, bool fullSpeed = false) {
    const fs::path host = MachineFolder("host");
    const fs::path log = host / "run.log";
    std::vector<std::string> args{"HOST", "PORT", std::to_string(Port()), "PLAYERS", std::to_string(players)};
    if (fullSpeed) args.emplace_back("FULLSPEED");
    StartIn(host, log.string(), args);
    EXPECT_TRUE(WaitForText(log, "Hosting the network game", 300)) << Read(log);
    return log;
  }
  // Steps the machines' connections until `done()` holds, while the host
  // writing `log` runs, for at most `seconds` that the programs had.
  testing::AssertionResult StepUntil(const std::vector<Flooder*>& machines, const std::function<bool()>& done,
                                     int seconds, const std::string& what, const fs::path& log) {
    auto stepped = [&] {
      for (int i = 0; i < 5; ++i) {
        if (done()) return true;
        for (Flooder* m : machines) m->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return done();
    };
    return WaitUntil(stepped, seconds, what, [&] { return EndOfWriter(log); });
  }
};

TEST_F(HostileNetworkTest, TheHonestMachinesStayInStepBesideAHostileOne) {
  falsePlayers = {4};  // the hostile machine's snapshots are false
  const uint32_t ticks = SoakTicks();
  const std::string port = std::to_string(Port());
  std::vector<fs::path> folders, logs;
  for (const char* name : {"host", "client1", "client2"}) {
    folders.push_back(MachineFolder(name));
    logs.push_back(folders.back() / "run.log");
  }
  // At full speed, unless RC_HOSTILE_SOAK_SPEED=normal: then the junk has
  // the time between two polls of the network to pile up, as with a person
  // at the keyboard.
  const char* speed = std::getenv("RC_HOSTILE_SOAK_SPEED");
  const bool full = speed == nullptr || std::string(speed) != "normal";
  std::vector<std::string> hostArgs{"HOST", "PORT", port, "PLAYERS", "4", "COMPUTERS", "2"};
  std::vector<std::string> joinArgs{"JOIN", "127.0.0.1", "PORT", port};
  if (full) {
    hostArgs.push_back("FULLSPEED");
    joinArgs.push_back("FULLSPEED");
  }
  // A client that finds nobody on the port gives up, and a loaded machine
  // may start the host long after the clients: they start once it hosts.
  StartIn(folders[0], logs[0].string(), hostArgs);
  ASSERT_TRUE(WaitForText(logs[0], "Hosting the network game", 300)) << Read(logs[0]);
  for (int i = 1; i < 3; ++i) StartIn(folders[i], logs[i].string(), joinArgs);
  // The honest clients join first: the hostile machine is player 4.
  for (int i = 1; i < 3; ++i) ASSERT_TRUE(WaitForText(logs[i], "Joining the network game", 300)) << Read(logs[i]);
  ASSERT_TRUE(WaitForPlayersInSession(3)) << Read(logs[0]);

  HostilePeer mallory(Port());
  ASSERT_TRUE(mallory.Join());
  // Both honest clients checked at the last tick (their snapshots come in
  // either order).
  // An honest player dropped (the fault this guards against) ends the wait.
  auto checked = [&] {
    const std::string text = Read(logs[0]);
    return (text.find(InStep(ticks, 2)) != std::string::npos && text.find(InStep(ticks, 3)) != std::string::npos) ||
           text.find("Player 2 has left the game") != std::string::npos ||
           text.find("Player 3 has left the game") != std::string::npos;
  };
  // The game runs on past the last check, so a fast machine that gets there
  // first still meets its share of junk before the logs are read.
  auto played = [&] {
    // Busy enough that even a game day at full speed, a few seconds, meets
    // a few hundred hostile messages.
    for (int i = 0; i < 50; ++i) {
      mallory.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return checked() && mallory.Sent() > 100;
  };
  // A trial by hand is longer than the test runner allows a test.
  const auto deadline = std::getenv("RC_HOSTILE_SOAK_TICKS") != nullptr
                            ? started_programs::Clock::now() + std::chrono::hours(24)
                            : started_programs::TestDeadline(began_);
  EXPECT_TRUE(started_programs::WaitUntil(played, std::max<uint32_t>(240, ticks / 50), "the last sync checks",
                                          [&] { return EndOfWriter(logs[0]); }, deadline));
  EXPECT_EQ(mallory.Slot(), 3);
  EXPECT_GT(mallory.Sent(), 100);

  if (const char* keep = std::getenv("RC_HOSTILE_SOAK_KEEP")) {  // the logs, for a run by hand
    fs::create_directories(keep);
    for (size_t i = 0; i < folders.size(); ++i)
      fs::copy(logs[i], fs::path(keep) / (folders[i].filename().string() + ".log"),
               fs::copy_options::overwrite_existing);
  }
  const std::string host = Read(logs[0]);
  ASSERT_NE(host.find(InStep(ticks, 2)), std::string::npos) << host.substr(0, 8000);
  ASSERT_NE(host.find(InStep(ticks, 3)), std::string::npos) << host.substr(0, 8000);
  // The honest clients never differed; the hostile one was told a few
  // times a minute; what it sent for others was refused, one line each at
  // most a few a second.
  std::istringstream lines(host);
  for (std::string line; std::getline(lines, line);)
    if (line.find("out of sync (tick") != std::string::npos) {
      EXPECT_NE(line.find("player 4"), std::string::npos) << line;
    }
  EXPECT_NE(host.find("out of sync (tick"), std::string::npos);
  EXPECT_NE(host.find("Refused a "), std::string::npos);
  for (size_t i = 0; i < logs.size(); ++i) {
    SCOPED_TRACE(logs[i].string());
    const std::string text = Read(logs[i]);
    EXPECT_EQ(text.find("[WARNING!]"), std::string::npos) << text.substr(0, 4000);
    EXPECT_EQ(text.find("[ERROR!]"), std::string::npos);
    // Nobody honest was dropped.
    EXPECT_EQ(text.find("Player 2 has left the game"), std::string::npos);
    EXPECT_EQ(text.find("Player 3 has left the game"), std::string::npos);
    EXPECT_LT(fs::file_size(logs[i]), kLogLimit);
  }
  const fs::path desync = folders[0] / "desync.log";
  ASSERT_TRUE(fs::exists(desync));
  EXPECT_LT(fs::file_size(desync), kLogLimit);
  // What the trial saw, for a run by hand.
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::printf("hostile soak: %u ticks; hostile messages %d; host log %ju bytes, %zu refusal lines, %zu "
              "out-of-sync lines; desync.log %ju bytes; client logs %ju and %ju bytes\n",
              ticks, mallory.Sent(), fs::file_size(logs[0]), count(host, "Refused a "),
              count(host, "out of sync (tick"), fs::file_size(desync), fs::file_size(logs[1]), fs::file_size(logs[2]));
}

// A machine that floods the host, one way after another, among honest
// ones: what it sends for another player is a few console lines a second
// and a count; its chat reaches the honest player a few lines at a time,
// the host telling how many it held back; a flood of its own connection
// gets it dropped at once, and named even when its other lines have used up
// what the host prints about it, and the honest client plays on in step without
// the host ever waiting for anyone.
TEST_F(HostileNetworkTest, AFloodingMachineIsKeptToAFewLinesAndDroppedAtOnce) {
  falsePlayers = {3};  // the flooder's snapshots are false
  const std::string port = std::to_string(Port());
  std::vector<fs::path> folders, logs;
  for (const char* name : {"host", "client"}) {
    folders.push_back(MachineFolder(name));
    logs.push_back(folders.back() / "run.log");
  }
  StartIn(folders[0], logs[0].string(), {"HOST", "PORT", port, "PLAYERS", "3", "FULLSPEED"});
  ASSERT_TRUE(WaitForText(logs[0], "Hosting the network game", 300)) << Read(logs[0]);
  StartIn(folders[1], logs[1].string(), {"JOIN", "127.0.0.1", "PORT", port, "FULLSPEED"});
  ASSERT_TRUE(WaitForText(logs[1], "Joining the network game", 300)) << Read(logs[1]);
  // The honest client is player 2: the flooder comes once the host's session
  // holds it (on a busy machine its joining may take any time).
  ASSERT_TRUE(WaitForPlayersInSession(2)) << Read(logs[0]) << Read(logs[1]);
  Flooder flooder(Port());
  // Steps the flooder until the host's log holds the text, for at most
  // `ticks` of the host's game (a sync check is logged every 200 ticks).
  // The host sums a flood up over windows of its own clock (the chat window
  // is 5 seconds), so the wait also lasts at least that long, however fast
  // the host's ticks go on this machine.
  LogTail hostLog(logs[0]);
  auto stepUntil = [&](const std::string& text, uint32_t ticks) {
    const uint32_t until = hostLog.LastSyncTick() + ticks;
    const auto windowsOver = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    bool found = false;
    auto foundOrOver = [&] {
      for (int i = 0; i < 5 && !found; ++i) {
        flooder.Step();
        found = hostLog.ReadOn().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return found || (hostLog.LastSyncTick() >= until && std::chrono::steady_clock::now() >= windowsOver);
    };
    // The ticks are the limit; the wait's own stops a host that stops.
    const auto waited = WaitUntil(foundOrOver, 120, "\"" + text + "\" in the host's log",
                                  [&] { return EndOfWriter(logs[0]); });
    return found ? testing::AssertionSuccess()
                 : testing::AssertionFailure() << (waited ? "the host's ticks ran out" : waited.message());
  };
  ASSERT_TRUE(stepUntil(InStep(400, 2), 2000)) << Read(logs[0]).substr(0, 8000);
  ASSERT_EQ(flooder.Slot(), 2);

  struct Flood {
    const char* what;
    std::function<void()> send;
    const char* told;  // the host's line once the flood is dealt with
  };
  const Flood floods[] = {
      {"blocks for another player", [&] { flooder.ForAnotherPlayer(5000); },
       "more such lines about player 3 left out)"},
      {"chat", [&] { flooder.Chats(3000); }, "chat lines were not passed on: more than 5 in 5 seconds."},
      // Its warnings have used up its lines: why it is dropped is still told.
      {"its own connection after more warnings",
       [&] {
         flooder.ForAnotherPlayer(5000);
         flooder.PastWhatTheHostTakes();
       },
       "A machine flooded its connection and was dropped. (player 3"},
  };
  std::string took;
  for (const Flood& f : floods) {
    SCOPED_TRACE(f.what);
    const auto start = std::chrono::steady_clock::now();
    f.send();
    // The host sums up a flood over seconds of its clock: at full speed
    // that is tens of thousands of ticks.
    EXPECT_TRUE(stepUntil(f.told, 200000)) << Read(logs[0]).substr(0, 8000);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    took += std::string(" ") + f.what + " " + std::to_string(ms.count()) + " ms;";
  }
  ASSERT_TRUE(WaitForText(logs[0], "Flood has left the game", 60)) << Read(logs[0]).substr(0, 8000);
  const std::string hostText = Read(logs[0]);
  const uint32_t after = (NumberAfterText(hostText, "Flood has left the game at tick ") / 200 + 2) * 200;
  ASSERT_TRUE(WaitForText(logs[0], InStep(after, 2), 120)) << Read(logs[0]).substr(0, 8000);

  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string host = Read(logs[0]), client = Read(logs[1]);
  // 5000 blocks, a few lines: three a second at most while they came.
  EXPECT_LE(count(host, "A network message for another player was dropped."), 30u);
  EXPECT_LE(count(client, "Chat from player 3"), 5u);
  EXPECT_GE(count(client, "Chat from player 3"), 1u);
  EXPECT_EQ(host.find("Waiting for"), std::string::npos);
  EXPECT_EQ(client.find("[WARNING!]"), std::string::npos) << client.substr(0, 4000);
  EXPECT_EQ(client.find("Player 2 has left"), std::string::npos);
  // What the trial saw, for a run by hand.
  std::printf("flood: from each flood to the host's line about it:%s host lines about blocks for another player "
              "%zu, left-out counts %zu; chat lines on the client %zu; host: %s\n",
              took.c_str(),
              count(host, "A network message for another player was dropped."),
              count(host, "more such lines about player 3 left out"), count(client, "Chat from player 3"),
              LineWith(host, "chat lines were not passed on").c_str());
}

// A machine in the lobby that sends chat as a steady flood, far more than
// anyone types yet well under what a fast network carries, is dropped and
// named, as a flood after the start is: a lobby with nobody else to hold
// its lines back for must not let it go on.
TEST_F(HostileNetworkTest, ASteadyChatFloodInTheLobbyIsDropped) {
  const fs::path log = HostALobby(3);
  Flooder flooder(Port());
  ASSERT_TRUE(StepUntil({&flooder}, [&] { return flooder.Seated(); }, 120, "the flooder's seat", log)) << Read(log);
  // Six megabytes of 256-letter chats at 600 kilobytes a second, paced by
  // this machine's clock; then it waits to be dropped.
  constexpr size_t kChatBytes = 9 + 256, kBytesPerSecond = 600 * 1024, kFloodBytes = 10 * kBytesPerSecond;
  const auto start = std::chrono::steady_clock::now();
  size_t sent = 0;
  auto flooded = [&] {
    if (flooder.Gone()) return true;
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t due = std::min(static_cast<size_t>(elapsed * kBytesPerSecond), kFloodBytes);
    const int chats = static_cast<int>((due - std::min(due, sent)) / kChatBytes);
    flooder.Chats(chats, 256);
    sent += size_t(chats) * kChatBytes;
    return false;
  };
  EXPECT_TRUE(StepUntil({&flooder}, flooded, 240, "the flooder's drop", log));
  EXPECT_TRUE(WaitForText(log, "A machine flooded its connection and was dropped. (player 2", 60)) << Read(log);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("lobby chat flood: over after %lld ms, %zu bytes sent\n", static_cast<long long>(ms.count()), sent);
}

// Machines that join under names made to deceive: control bytes that
// would start a line of their own or move a terminal's cursor, an invisible
// byte after a name taken, an 8-bit escape, nothing but blanks. Every
// machine is seated under its name as shown, each distinct from the others
// (the usual " 2" after a name taken), and nothing of the bytes reaches the
// console. A machine that comes once the game runs is refused, and the host
// says who and why.
TEST_F(HostileNetworkTest, JoiningNamesAreSeatedAsShownAndARefusedJoinIsSaid) {
  outOfStepWanted = true;  // the joiners send no true snapshots
  struct Joiner {
    std::string sent;
    std::string shown;
  };
  const Joiner joiners[] = {
      {"Player\x01", "Player 2"},
      {"Eve\nconsole: Seat 1: Eve\x1b[2J", "Eveconsole: Seat 1: Eve[2J"},
      {"\x9b" "31mRed\x85", "31mRed"},
      {" \x01\x7f\xa0 ", "Player 3"},
  };
  const fs::path log = HostALobby(5, true);
  std::vector<std::unique_ptr<Flooder>> joined;
  std::vector<Flooder*> machines;
  // One at a time, so each is seated in the order of the table.
  for (const Joiner& j : joiners) {
    joined.push_back(std::make_unique<Flooder>(Port(), j.sent));
    machines.push_back(joined.back().get());
    ASSERT_TRUE(StepUntil(machines, [&] { return machines.back()->Seated(); }, 120, "the seat of a machine", log))
        << Read(log);
  }
  // The joiners' snapshots are false: the host's first check of them says
  // so, and the game has run that far. (Which joiner's line comes first,
  // and which the log's limit of lines a second leaves out, is the order
  // their snapshots arrived in.)
  auto played = [&] { return Read(log).find("out of sync (tick 200, player ") != std::string::npos; };
  ASSERT_TRUE(StepUntil(machines, played, 240, "the game's first sync check", log)) << Read(log);

  const std::string text = Read(log);
  std::vector<std::string> seats;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Seat ");
    if (at != std::string::npos && line.find(", token ") != std::string::npos) {
      EXPECT_TRUE(line.starts_with("console: Seat ")) << line;  // none forged by a name
      seats.push_back(line.substr(at + 8, line.find(", token ") - at - 8));
    }
  }
  std::vector<std::string> expected{"Player"};
  for (const Joiner& j : joiners) expected.push_back(j.shown);
  EXPECT_EQ(seats, expected) << text.substr(0, 8000);
  for (const char sent : {'\x01', '\x1b', '\x7f', '\x85', '\x9b'})
    EXPECT_EQ(text.find(sent), std::string::npos) << "byte " << int(static_cast<unsigned char>(sent));

  // Too late: the game has started.
  Flooder late(Port(), "Late\x1b");
  const std::string refused = "Refused a machine's join (\"Late\" from 127.0.0.1:";
  machines.push_back(&late);
  auto told = [&] { return Read(log).find(refused) != std::string::npos; };
  EXPECT_TRUE(StepUntil(machines, told, 120, "the refused join's line", log)) << Read(log);
  EXPECT_NE(LineWith(Read(log), refused).find("the game has started."), std::string::npos)
      << LineWith(Read(log), refused);
  EXPECT_FALSE(late.Seated());
}

// A machine in the lobby that sends packets larger than the host ever takes
// (400 of 60 KB) is named and dropped, as a chat flood is, although ENet
// lets none of those bytes through to be counted.
TEST_F(HostileNetworkTest, AFloodOfOversizedPacketsIsDropped) {
  const fs::path log = HostALobby(3);
  Flooder flooder(Port());
  ASSERT_TRUE(StepUntil({&flooder}, [&] { return flooder.Seated(); }, 120, "the flooder's seat", log)) << Read(log);
  flooder.Oversized(400, 60 * 1024);
  EXPECT_TRUE(StepUntil({&flooder}, [&] { return flooder.Gone(); }, 120, "the flooder's drop", log)) << Read(log);
  // The host sent it away, saying why, while the flooder's own connection
  // still stood: had the host let the flood run, the flooder's ENet would
  // have given up on the unanswered fragments first (some seconds later),
  // and its disconnect would carry no word from the host.
  constexpr uint32_t kFlooded = 5;
  EXPECT_EQ(flooder.DroppedFor(), kFlooded) << Read(log);
  EXPECT_TRUE(WaitForText(log, "A machine flooded its connection and was dropped. (player 2", 60)) << Read(log);
}

}  // namespace
