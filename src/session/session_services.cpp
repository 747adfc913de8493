/*
 * Keeps the installed session services. Do-nothing defaults back both pointers, and each setter
 * falls back to them on null, so Services() never hands out a null pointer. PlayersText asks the
 * game services for the player's text.
 */
#include "session/session_services.h"

#include "city/blocks.h"
#include "session/player.h"

CPlayer* SessionGameServices::CreateComputerPlayer(int32_t /*characterRow*/) { return new CComputerPlayerStub(); }

namespace {

SessionGameServices g_defaultGame;
SessionNetworkServices g_defaultNetwork;

SessionServices g_services = {&g_defaultGame,
                              &g_defaultNetwork};

}  // namespace

SessionServices& Services() { return g_services; }

void SetSessionGameServices(SessionGameServices* s) { g_services.game = s ? s : &g_defaultGame; }
void SetSessionNetworkServices(SessionNetworkServices* s) { g_services.network = s ? s : &g_defaultNetwork; }

std::string PlayersText(int32_t id, std::span<const TextArg> args, std::string english) {
  std::string line = Services().game->PlayersText(id, args);
  // Any empty result, including a text the bank really gives as empty, yields the English line.
  return line.empty() ? english : line;
}

void RestoreDefaultSessionServices() {
  g_services = {&g_defaultGame, &g_defaultNetwork};
}
