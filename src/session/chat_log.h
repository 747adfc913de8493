#pragma once
// The chat log: the last lines the players typed, in the game and in the
// lobby. Local lines go to the chosen recipients and into the log; lines from
// other machines join the log when they arrive. Each line lives 20 seconds
// (1000 calls of the 50-a-second interface task). The log is no part of the
// game's shared state: it is neither saved nor checksummed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr int kChatSlots = 11;  // the ring: at most 10 live lines
inline constexpr int kChatTextSize = 256;
inline constexpr int32_t kChatLineLife = 1000;
inline constexpr int kChatSpeakerSize = 32;  // a seat's name and its end

// The speaker of a line this machine shows itself, a notice with no
// player's name before it.
inline constexpr int32_t kChatNotice = -1;

struct ChatLine {
  char text[kChatTextSize] = {};
  int32_t life = 0;
  int32_t player = 0;
  // The speaker's seat name when the line came: a seat given up and taken
  // by another later does not put the line under the newcomer's name.
  char speaker[kChatSpeakerSize] = {};
  // A notice of whom the machines wait for to get ready: true only while
  // that wait stands.
  bool readyWait = false;
};

class CChatLog {
 public:
  void Clear() { oldest_ = next_ = 0, added_ = 0; }
  // Appends a line (cut to 255 characters; an empty one is dropped); the
  // player is a slot, or kChatNotice. The line keeps the slot's seat name
  // as it is now.
  void AddLine(int32_t player, std::string_view text);
  // The local player says something: sent to the recipient slots (all
  // players when none are given) in a network session, then added. The
  // speaker's own slot is left out of the list; a list of no one else
  // sends and adds nothing.
  void PostLine(std::string_view text, int32_t player, std::span<const int32_t> recipients);
  // A notice of a wait for a machine to get ready, ended with the wait.
  void AddReadyWaitNotice(std::string_view text);
  // The wait is over: its notices fade at once.
  void EndReadyWaitNotices();
  void Age();
  int LiveCount() const { return (next_ - oldest_ + kChatSlots) % kChatSlots; }
  // Lines added since the last Clear: a page that keeps its own history
  // takes the newest lines by it, whatever has faded since.
  uint32_t Added() const { return added_; }
  // The i-th live line, oldest first (a faded one waits for the older
  // lines before it to go: shown only while its life lasts).
  const ChatLine& Line(int i) const { return lines_[(oldest_ + i) % kChatSlots]; }

 private:
  ChatLine lines_[kChatSlots];
  int oldest_ = 0;
  int next_ = 0;
  uint32_t added_ = 0;
};

CChatLog& ChatLog();
// The transport's chat callback: the line of the player with that
// DirectPlay id, on the console and in the log when `shownHere` (when no
// seat has it, the line is dropped unseen and the console says only that
// it was). Whether a seat has it: only then does the host pass it on.
bool OnDirectPlayChatMessage(int32_t fromDirectPlayId, std::string_view text, bool shownHere = true);
