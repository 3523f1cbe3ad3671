#pragma once
// The session between machines of one process: every machine's queue lives here, so a test can
// play any number of peers beside the machine it watches, script what they send, and break their
// connections. It keeps the promises of platform/session.h: per-sender order, one leave notice
// to each survivor, one new host at the lowest remaining id and its id told to the others.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/session.h"

namespace platform {

class MemoryNetwork;

class MemorySession final : public Session {
public:
    MemorySession(MemoryNetwork& network, int32_t id) : network_(&network), id_(id) {}

    SessionState state() const override {
        return open_ ? SessionState::open : SessionState::closed;
    }
    int32_t local_id() const override { return id_; }
    int32_t host_id() const override;
    bool is_peer(int32_t id) const override;
    SessionResult send(int32_t target, std::span<const uint8_t> bytes, Delivery delivery) override;
    SessionResult receive(Received& out, std::span<uint8_t> buffer) override;
    SessionResult describe(const SessionDescription& description) override;
    void close() override;

    bool open() const { return open_; }
    size_t waiting() const { return queue_.size(); }

private:
    friend class MemoryNetwork;
    struct Entry {
        Received head;
        std::vector<uint8_t> bytes;
    };
    void deliver(const Received& head, std::span<const uint8_t> bytes);

    MemoryNetwork* network_;
    int32_t id_;
    bool open_ = true;
    std::deque<Entry> queue_;
    std::vector<int32_t> leaving_;  // players gone whose notice waits in the queue
};

// The network is also a provider, for the machine a test watches: it lists the one session
// the network holds (when its host takes joiners), hosts it, or joins it with a fresh id.
class MemoryNetwork final : public SessionProvider {
public:
    struct Sent {
        int32_t from;
        int32_t target;  // 0 every other machine
        Delivery delivery;
        std::vector<uint8_t> bytes;
    };

    // A new machine with its id (nonzero, not -1, not taken); the first one hosts. Null when the
    // id cannot be had.
    MemorySession* join(int32_t id);
    MemorySession* find(int32_t id);
    int32_t host() const { return host_id_; }
    // The machine's connection breaks: every other machine is told it is gone, after whatever it
    // sent before; when it hosted, the lowest remaining id becomes host.
    void drop(int32_t id);
    // A message arrives at `to` as from `sender`, whether or not the session knows that sender:
    // what a broken or hostile backend could hand up.
    void inject(int32_t to, int32_t sender, std::span<const uint8_t> bytes);

    // The session every machine of this network is in, as a looker sees it.
    static constexpr Guid kInstance = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    SessionDescription description;
    // The addresses the provider was asked to look at, in order.
    std::vector<SessionAddress> enumerated;

    SessionResult enumerate(const SessionAddress& where) override;
    std::vector<SessionListing> listings() override;
    void stop_enumeration() override {}
    Session* host(const SessionAddress& where, const SessionDescription& description,
                  SessionResult& result) override;
    Session* join(const Guid& instance, SessionResult& result) override;
    void close() override;

    // While set, plain messages are lost on the way.
    bool lose_plain = false;
    // Sees every message a machine sends, before it is delivered.
    std::function<void(const Sent&)> on_send;

private:
    friend class MemorySession;
    SessionResult carry(int32_t from, int32_t target, std::span<const uint8_t> bytes,
                        Delivery delivery);

    int32_t open_count() const;
    int32_t fresh_id() const;

    std::vector<std::unique_ptr<MemorySession>> machines_;  // in the order they joined
    int32_t host_id_ = 0;
    MemorySession* provided_ = nullptr;  // the session the provider hosted or joined
};

}  // namespace platform
