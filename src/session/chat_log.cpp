#include "session/chat_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/console.h"
#include "session/net_log.h"
#include "session/player.h"
#include "session/session_services.h"
#include "session/session_state.h"

static_assert(kChatSpeakerSize == kPlayerNameSize, "a line's speaker holds a whole seat name");

CChatLog& ChatLog() {
  static CChatLog log;
  return log;
}

void CChatLog::AddLine(int32_t player, std::string_view text) {
  if (text.empty()) return;
  ChatLine& line = lines_[next_];
  const size_t n = std::min(text.size(), static_cast<size_t>(kChatTextSize - 1));
  std::memcpy(line.text, text.data(), n);
  line.text[n] = 0;
  line.life = kChatLineLife;
  line.player = player;
  line.readyWait = false;
  const bool seat = player >= 0 && player < kMaxPlayers;
  std::snprintf(line.speaker, sizeof line.speaker, "%s", seat ? PlayerTable().SetupRow(player).name : "");
  next_ = (next_ + 1) % kChatSlots;
  if (next_ == oldest_) oldest_ = (oldest_ + 1) % kChatSlots;
  ++added_;
}

void CChatLog::PostLine(std::string_view text, int32_t player, std::span<const int32_t> recipients) {
  if (text.empty()) return;
  text = text.substr(0, kChatTextSize - 1);
  // The speaker is never one of the recipients: a list naming nobody else
  // says nothing at all.
  std::vector<int32_t> to;
  for (int32_t slot : recipients)
    if (slot >= 0 && slot < kMaxPlayers && slot != player) to.push_back(slot);
  if (!recipients.empty() && to.empty()) return;
  if (Session().networkSession) {
    SessionNetworkServices& net = *Services().network;
    if (to.empty()) net.SendChat(text, -1);
    for (int32_t slot : to) net.SendChat(text, slot);
  }
  AddLine(player, text);
}

void CChatLog::AddReadyWaitNotice(std::string_view text) {
  const uint32_t before = added_;
  AddLine(kChatNotice, text);
  if (added_ != before) lines_[(next_ + kChatSlots - 1) % kChatSlots].readyWait = true;
}

void CChatLog::EndReadyWaitNotices() {
  for (int i = oldest_; i != next_; i = (i + 1) % kChatSlots)
    if (lines_[i].readyWait) lines_[i].life = 0;
}

void CChatLog::Age() {
  for (int i = oldest_; i != next_; i = (i + 1) % kChatSlots)
    if (--lines_[i].life <= 0 && i == oldest_) oldest_ = (oldest_ + 1) % kChatSlots;
}

// A line is shown under its speaker's seat, on the console too; one from a
// machine with no seat here is dropped unseen, never put under another
// player's name.
bool OnDirectPlayChatMessage(int32_t fromDirectPlayId, std::string_view text, bool shownHere) {
  const int32_t slot = PlayerTable().SlotOfDirectPlayId(fromDirectPlayId);
  if (slot < 0) {
    NetLogF(0, "A chat line from a machine with no seat (peer %d) was dropped.", fromDirectPlayId);
    return false;
  }
  if (!shownHere) return true;
  constexpr int32_t kChatFromText = 4267;
  const std::string line(text);
  // Named by the player number every other console line uses (the seat),
  // not by the transport's number for the machine.
  const int32_t playerNumber = slot + 1;
  const TextArg args[] = {playerNumber, line};
  ConsolePrintF(kConsoleReply, "%s",
                PlayersText(kChatFromText, args, "Chat from player " + std::to_string(playerNumber) + ": " + line)
                    .c_str());
  ChatLog().AddLine(slot, text);
  return true;
}
