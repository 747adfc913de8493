#pragma once
// The network transport of a network game: a star with the host as server.
// Blocks of game messages travel reliably and in order; the host relays and
// broadcasts them (its broadcast skips the sender). Player ids are 32-bit
// numbers the host hands out; the transport reports its own system events
// (player created, player destroyed, session lost) and carries chat as a
// kind of its own. It knows nothing of message contents.
//
// The game polls it from the main loop; nothing blocks. Without an installed
// factory (headless builds, tests) no transport opens and the game is single
// player. The real one lives in platform/net (ENet) and only the game
// program installs it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The largest block a peer may send (the receive buffer of the game).
inline constexpr size_t kNetMaxBlock = 1024;
inline constexpr int kNetMaxPlayers = 6;
inline constexpr size_t kNetNameSize = 32;
// What a handshake must carry for the host to accept the join.
inline constexpr uint32_t kNetGameId = 0x52435631;  // "RCV1"
// The one connection the front end looks for.
inline constexpr const char* kNetConnectionName = "TCP/IP";

// kWarning: something the transport dropped or refused (text says what);
// the game logs it.
enum class NetEventKind { kGame, kChat, kPlayerCreated, kPlayerDestroyed, kSessionLost, kWarning };

// Why this machine's session was lost (kSessionLost), for the game to say
// in the player's language; the event's text says it in English. kUnsaid:
// only the text says why.
enum class NetSessionEnd : uint8_t {
  kUnsaid,
  kHostLeft,
  kStalled,      // this machine did not answer for `seconds`, and was dropped
  kUnreachable,  // the join never got an answer
  kFull,
  kNotAccepting,
  kTimedOut,     // the host stopped waiting for this machine
  kFlooded,
  kGaveUpSeat,
  kOtherGame,
};
inline constexpr NetSessionEnd kLastNetSessionEnd = NetSessionEnd::kOtherGame;

struct NetEvent {
  NetEventKind kind = NetEventKind::kGame;
  uint32_t from = 0;  // the sender's or the player's id (kWarning: the player it is about, 0 for none)
  std::vector<uint8_t> data;  // kGame: the block
  std::string text;           // kChat: the text; kSessionLost, kWarning: why
  uint32_t to = 0;            // kChat on the host: the player it is for (0, every player)
  bool dropped = false;       // kWarning: the player is dropped for it (the line is always shown)
  bool refusedJoin = false;   // kWarning: it names a machine whose join the host refused
  std::string shortName, longName;  // kPlayerCreated
  NetSessionEnd end = NetSessionEnd::kUnsaid;  // kSessionLost
  int32_t seconds = 0;                         // kSessionLost, kStalled
};

// Why HostSession failed: another program holds the port, or the network
// could not be opened at all.
enum class NetHostFailure : uint8_t { kNoNetwork, kPortInUse };

// Why the host sends a player away (NetTransport::DropPlayer).
enum class DropReason { kFull, kTimedOut, kGaveUpSeat };

// A session found by a search (its host's answer).
struct NetSessionInfo {
  std::string name;
  std::string address;  // where it answered from, to join it
  uint16_t port = 0;
  uint32_t instance = 0;
  int32_t players = 0;
  int32_t maxPlayers = 0;
  bool joinDisabled = false;
  // Its game has begun (joining is disabled for good). A host too old to
  // tell says only that joining is disabled.
  bool started = false;
  int32_t user[4] = {};
};

class NetTransport {
 public:
  virtual ~NetTransport() = default;
  // The connections this transport offers (one, named "TCP/IP").
  virtual std::vector<std::string> Connections() const { return {kNetConnectionName}; }
  // Opens a session on the port with this machine as host (player created at
  // once). False when it cannot: HostFailure says why.
  virtual bool HostSession(const std::string& name, uint16_t port, const std::string& shortName,
                           const std::string& longName) = 0;
  // Why the last HostSession failed.
  virtual NetHostFailure HostFailure() const { return NetHostFailure::kNoNetwork; }
  // Starts joining the session at the address; the outcome comes through
  // Poll (InSession turns true, or kSessionLost with the refusal in text).
  virtual bool JoinSession(const std::string& address, uint16_t port, const std::string& shortName,
                           const std::string& longName, uint32_t version) = 0;
  // Searches for sessions on the port: asks this machine, the address when
  // one is given ("0" or empty: none) and the local network by broadcast.
  // Each call asks again; the answers arrive through Poll into Sessions(),
  // which lists every session that has answered lately (a session that
  // stops answering drops out) with the address it answered from.
  virtual bool EnumerateSessions(const std::string& address, uint16_t port) = 0;
  virtual std::vector<NetSessionInfo> Sessions() const = 0;
  // Stops reading answers; the sessions found stay listed.
  virtual void StopSessionEnumeration() = 0;

  // Host: a block to every other machine. Client: a block to the host.
  virtual bool SendToAll(const uint8_t* data, size_t size) = 0;
  // A block to one player. A client sends game blocks to the host only: the
  // host relays none, so every machine applies only what the host routed.
  virtual bool SendToPlayer(uint32_t id, const uint8_t* data, size_t size) = 0;
  // Chat to every player (target 0) or one player; the host relays it.
  virtual bool SendChat(const std::string& text, uint32_t target) = 0;
  // Host only: a client's line (a kChat event) to the other machines it was
  // for. The host's transport passes on no client's line by itself: the
  // game relays it once it has seen the sender seated. Nothing goes for a
  // sender that is gone or being sent away.
  virtual void RelayChat(uint32_t /*from*/, uint32_t /*to*/, const std::string& /*text*/) {}

  // Host only: refuse or accept further joins; the four words the lobby
  // publishes with the session.
  virtual void DisableJoining() = 0;
  virtual void EnableJoining() = 0;
  // Host only: the game has begun: joining stays refused, and a search
  // hears that the session plays.
  virtual void StartGame() = 0;
  virtual void SetSessionUserValues(const int32_t words[4]) = 0;
  // Host only: at most `count` players (the host included, 1 to 6; 6 until
  // set). A hello beyond them is refused as full when it comes, whenever
  // the game next looks at who has joined.
  virtual void LimitPlayers(int32_t /*count*/) {}
  // Host only: sends a player away, telling it why: the session has no seat
  // for it (as a full session refuses a join), the others stopped waiting
  // for it, or it gave up its seat. From then on it is not counted among
  // the players and nothing more is taken from it.
  virtual void DropPlayer(uint32_t /*id*/, DropReason /*why*/ = DropReason::kFull) {}

  // Reads what has arrived and keeps the events for the next Poll; never
  // blocks. The game polls five times a second; the pump runs more often so
  // that a flood of datagrams cannot crowd the players' out meanwhile.
  virtual void Pump() {}
  // Drains every waiting event; never blocks.
  virtual std::vector<NetEvent> Poll() = 0;
  virtual void CloseSession() = 0;

  virtual bool InSession() const = 0;
  virtual bool IsHost() const = 0;
  virtual uint32_t LocalId() const = 0;
  virtual uint32_t HostId() const = 0;
  // The players in the session, the local one included (host's view; a
  // client knows those it was told of); one the host is sending away no
  // longer counts.
  virtual int32_t PlayerCount() const = 0;
};

using NetTransportFactory = std::function<std::unique_ptr<NetTransport>()>;
// The game program installs the real transport; null means none.
void SetNetTransportFactory(NetTransportFactory factory);
// A new transport, or null (with no factory installed).
std::unique_ptr<NetTransport> CreateNetTransport();

}  // namespace platform
