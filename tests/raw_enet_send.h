// Sends bytes to a game's transport as a machine outside it would: one
// reliable ENet packet on channel 0.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <vector>

// ENet frees only a packet it queued: one it refuses (its peer already sent
// away or gone) is freed here. Whether it was queued.
inline bool SendRawPacket(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer, 0, packet) == 0) return true;
  enet_packet_destroy(packet);
  return false;
}
