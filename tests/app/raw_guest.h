// A machine of a network game on raw ENet, the test's own: it joins a
// cityrun host on 127.0.0.1 as a hostile or a held machine would, and
// answers only what the test lets it.
#pragma once

#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "raw_enet_send.h"
#include "session/game_messages.h"
#include "session_follower.h"

// A machine on raw ENet: its hello carries the name's bytes as they are;
// it keeps the host's lobby list and answers the ready check as a client
// must (unless told never to), and sends its own slot and chat when told
// to.
class RawGuest {
 public:
  RawGuest(uint16_t port, std::string name) : host_(enet_host_create(nullptr, 1, 1, 0, 0)), name_(std::move(name)) {
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    peer_ = enet_host_connect(host_, &to, 1, 0);
  }
  ~RawGuest() { enet_host_destroy(host_); }
  // Leaves as a program that quits does: its host hears it at once.
  void Leave() {
    if (peer_ != nullptr) enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_);
    peer_ = nullptr;
    gone_ = true;
  }

  bool Connected() const { return connected_; }
  bool Seated() const { return id_ != 0; }
  bool Gone() const { return gone_; }
  uint8_t Refusal() const { return refusal_; }
  int32_t Slot() const { return follower_.slot; }
  uint32_t Id() const { return id_; }
  // The names of the host's last list, slot by slot ("" for an unused one).
  const std::vector<std::string>& Names() const { return names_; }
  // How many of its own slot's messages the host has passed back to it.
  int SlotEchoes() const { return echoes_; }
  // A slot's kind as the host's last word on it said (2, open, before any).
  int8_t SlotKind(int32_t slot) const { return kinds_[size_t(slot)]; }
  // The host's start has come (after its last list).
  bool Started() const { return started_; }
  // From now on it answers no ready check of the host (the game's start's
  // already answered stays answered).
  void NeverReady() { neverReady_ = true; }
  // How many times it has told the host it is ready.
  int ReadyAnswers() const { return answers_; }

  // The hello waits for SayHello when `held`.
  void HoldHello() { held_ = true; }
  void SayHello() {
    held_ = false;
    std::vector<uint8_t> hello{1, 0x31, 0x56, 0x43, 0x52, 1, 0, 0, 0};
    hello.resize(hello.size() + 64, 0);
    std::memcpy(hello.data() + 9, name_.data(), std::min<size_t>(name_.size(), 31));
    SendRawPacket(peer_, hello);
    enet_host_flush(host_);
  }

  void Step() {
    ENetEvent ev;
    while (!gone_ && enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        connected_ = true;
        if (!held_) SayHello();
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        Take(ev.packet->data, ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        gone_ = true;
        if (refusal_ == 0) refusal_ = static_cast<uint8_t>(ev.data);
      }
    }
  }

  // Its own slot under `name`, human, with its token and the ready mark.
  void SendSlot(const std::string& name, int32_t ready) {
    LobbySlotMsg m{PlayerIndex{follower_.slot}};
    std::memcpy(m.name, name.data(), std::min<size_t>(name.size(), sizeof m.name - 1));
    m.token = token_;
    m.kind = 0;
    m.directPlayId = static_cast<int32_t>(id_);
    m.value = ready;
    Block(EncodeMessage(m).Bytes());
  }
  // Its own slot opened, as a guest leaving the lobby sends it.
  void OpenSlot() {
    LobbySlotMsg m{PlayerIndex{follower_.slot}};
    m.kind = 2;
    Block(EncodeMessage(m).Bytes());
  }
  // A game message of its own, as a client sends one to its host.
  void Send(const CNetMessage& m) { Block(m.Bytes()); }
  void Chat(const std::string& text) {
    std::vector<uint8_t> chat{5, 0, 0, 0, 0, 0, 0, 0, 0};
    chat.insert(chat.end(), text.begin(), text.end());
    SendRawPacket(peer_, chat);
  }

 private:
  void Block(std::span<const uint8_t> payload) {
    std::vector<uint8_t> block{4, 0, 0, 0, 0, 0, 0, 0, 0};
    block.insert(block.end(), payload.begin(), payload.end());
    SendRawPacket(peer_, block);
  }
  void Take(const uint8_t* d, size_t n) {
    if (n >= 5 && d[0] == 2) std::memcpy(&id_, d + 1, 4);
    if (n >= 2 && d[0] == 3) refusal_ = d[1];
    if (n <= 9 || d[0] != 4) return;
    const std::vector<uint8_t> bytes(d + 9, d + n);
    CNetMessage m;
    LobbySetupMsg list;
    LobbySlotMsg slot;
    GameStartMsg start;
    if (m.Parse(bytes) && DecodeMessage(m, slot)) {
      echoes_ += slot.slot.value == follower_.slot;
      kinds_[size_t(slot.slot.value)] = slot.kind;
    }
    started_ |= m.Parse(bytes) && DecodeMessage(m, start);
    if (m.Parse(bytes) && DecodeMessage(m, list)) {
      names_.clear();
      for (int i = 0; i < kMaxPlayers; ++i) {
        const bool used = list.kinds[i] == 0 || list.kinds[i] == 1;
        names_.push_back(used ? std::string(list.names[i], strnlen(list.names[i], sizeof list.names[i])) : "");
        kinds_[size_t(i)] = list.kinds[i];
        if (list.directPlayId[i] == static_cast<int32_t>(id_) && id_ != 0) token_ = list.tokens[i];
      }
    }
    if (auto answer = follower_.Take(bytes, id_); answer && !neverReady_) {
      Block(answer->Bytes());
      ++answers_;
    }
  }

  ENetHost* host_;
  std::string name_;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false, held_ = false, gone_ = false, started_ = false, neverReady_ = false;
  uint8_t refusal_ = 0;
  std::array<int8_t, kMaxPlayers> kinds_{2, 2, 2, 2, 2, 2};
  uint32_t id_ = 0;
  int8_t token_ = -1;
  int echoes_ = 0;
  int answers_ = 0;
  std::vector<std::string> names_;
  SessionFollower follower_;
};
