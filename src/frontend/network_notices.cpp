/*
 * Turns the transport's reason codes into text-bank ids and then into finished sentences. Every
 * notice goes through InPlayersLanguage, which fills the bank text with its arguments. When the
 * bank cannot give the text, it falls back to an English line that the caller supplies or that
 * comes with the event.
 */
#include "frontend/network_notices.h"

#include <initializer_list>
#include <span>

#include "engine/files/text_bank.h"
#include "ui/interface_assets.h"

namespace {

constexpr int32_t kJoinFailedText = 4235;

using platform::NetHostFailure;
using platform::NetSessionEnd;

}  // namespace

// Falls back when the id is 0, when formatting fails, or when the result is empty.
std::string InPlayersLanguage(int32_t id, std::initializer_list<TextArg> args, std::string otherwise) {
  std::string out;
  if (id == 0 || !InterfaceTextSystem().FormatAscii(out, id, std::span(args.begin(), args.size())) || out.empty())
    return otherwise;
  return out;
}

int32_t SessionEndText(NetSessionEnd end) {
  switch (end) {
    // kUnsaid maps to 0, which InPlayersLanguage turns straight into the transport's own line.
    case NetSessionEnd::kUnsaid: return 0;
    case NetSessionEnd::kHostLeft: return 4100;
    case NetSessionEnd::kStalled: return 4101;
    case NetSessionEnd::kUnreachable: return 4102;
    case NetSessionEnd::kFull: return 4103;
    case NetSessionEnd::kNotAccepting: return 4104;
    case NetSessionEnd::kTimedOut: return 4105;
    case NetSessionEnd::kFlooded: return 4106;
    case NetSessionEnd::kGaveUpSeat: return 4107;
    case NetSessionEnd::kOtherGame: return 4108;
  }
  // Reached only for a value outside the listed enumerators.
  return 0;
}

// Every failure other than the port being in use shares text 4110.
int32_t HostFailureText(NetHostFailure failure) { return failure == NetHostFailure::kPortInUse ? 4109 : 4110; }

std::string SessionLostNotice(const platform::NetEvent& lost) {
  const int32_t id = SessionEndText(lost.end);
  // Only a stalled session passes its seconds as the text's argument.
  if (lost.end == NetSessionEnd::kStalled) return InPlayersLanguage(id, {lost.seconds}, lost.text);
  return InPlayersLanguage(id, {}, lost.text);
}

std::string HostFailureNotice(NetHostFailure failure, const std::string& name, int32_t port) {
  // Used when the bank has no text. The port argument goes only to the port-in-use text.
  const std::string unsaid = "Could not host the network game " + name + ".";
  if (failure == NetHostFailure::kPortInUse) return InPlayersLanguage(HostFailureText(failure), {name, port}, unsaid);
  return InPlayersLanguage(HostFailureText(failure), {name}, unsaid);
}

std::string JoinFailureNotice(int32_t port) {
  return InPlayersLanguage(kJoinFailedText, {port},
                           "Could not join the network game on port " + std::to_string(port) + ".");
}
