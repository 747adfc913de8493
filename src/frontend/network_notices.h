#pragma once
// What the player reads when a network game cannot be hosted or its session
// is lost. The transport says why by a code (its English line beside it);
// the notice says it in the player's language.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/files/text_bank.h"
#include "platform/net_transport.h"

// The bank's text `id` with its codes filled in, in the player's language;
// `otherwise` where the bank cannot give it (no bank loaded, or no text).
std::string InPlayersLanguage(int32_t id, std::initializer_list<TextArg> args, std::string otherwise);

// The text of each reason; 0 for kUnsaid, which only the transport's line says.
int32_t SessionEndText(platform::NetSessionEnd end);
int32_t HostFailureText(platform::NetHostFailure failure);
// Why this machine's session was lost: the event's reason in the player's
// language, its English line where the bank lacks the text or the reason
// is unsaid.
std::string SessionLostNotice(const platform::NetEvent& lost);
// Why the session `name` could not be hosted on `port`, in the player's language.
std::string HostFailureNotice(platform::NetHostFailure failure, const std::string& name, int32_t port);
// Why the network game on `port` could not be joined, in the player's language.
std::string JoinFailureNotice(int32_t port);
