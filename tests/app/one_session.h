// A stand-in for the network transport in tests that play a network game
// in their own process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/net_transport.h"
#include "session/net_message.h"

// This machine's end of a session with one other machine or none: the host
// alone in it (id 1), or a guest (id 2) of the host (id 1). What the other
// machine sends comes in `heard`, which the next poll brings; `closed`, when
// given, is set once the game closes the session.
class OneSession final : public platform::NetTransport {
 public:
  explicit OneSession(bool host, bool* closed = nullptr) : host_(host), closed_(closed) {}
  bool HostSession(const std::string&, uint16_t, const std::string&, const std::string&) override {
    return open_ = host_;
  }
  bool JoinSession(const std::string&, uint16_t, const std::string&, const std::string&, uint32_t) override {
    return open_ = !host_;
  }
  bool EnumerateSessions(const std::string&, uint16_t) override { return false; }
  std::vector<platform::NetSessionInfo> Sessions() const override { return {}; }
  void StopSessionEnumeration() override {}
  bool SendToAll(const uint8_t*, size_t) override { return open_; }
  bool SendToPlayer(uint32_t, const uint8_t*, size_t) override { return open_; }
  bool SendChat(const std::string&, uint32_t) override { return open_; }
  void DisableJoining() override {}
  void EnableJoining() override {}
  void StartGame() override {}
  void SetSessionUserValues(const int32_t[4]) override {}
  std::vector<platform::NetEvent> Poll() override { return std::exchange(heard, {}); }
  void CloseSession() override {
    open_ = false;
    if (closed_) *closed_ = true;
  }
  bool InSession() const override { return open_; }
  bool IsHost() const override { return host_; }
  uint32_t LocalId() const override { return host_ ? 1 : 2; }
  uint32_t HostId() const override { return 1; }
  int32_t PlayerCount() const override { return host_ ? 1 : 2; }
  // A game message from the host.
  void HearFromHost(const CNetMessage& m) {
    platform::NetEvent e;
    e.from = 1;
    const std::span<const uint8_t> bytes = m.Bytes();
    e.data.assign(bytes.begin(), bytes.end());
    heard.push_back(std::move(e));
  }
  // The transport's word that the session is over for this machine: its
  // reason, with its English line.
  void LoseSession(const char* why, platform::NetSessionEnd end = platform::NetSessionEnd::kUnsaid) {
    platform::NetEvent e;
    e.kind = platform::NetEventKind::kSessionLost;
    e.text = why;
    e.end = end;
    heard.push_back(std::move(e));
  }
  std::vector<platform::NetEvent> heard;

 private:
  bool host_;
  bool* closed_;
  bool open_ = false;
};
