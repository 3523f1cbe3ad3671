/*
 * Carries session messages between machines living in one process, with a queue per session in
 * place of a wire. A send passes through the network's carry, which puts a copy into the queue of
 * each addressed session, and receive takes them out one at a time. Departures go through drop,
 * which queues the notices for those who remain and chooses a new host when the host left. The
 * network also hosts and joins on its own behalf, keeping that one session in provided_. A host id
 * of 0 means that there is no host.
 */
#include "platform/session_memory.h"

#include <algorithm>
#include <cstring>

namespace platform {

int32_t MemorySession::host_id() const {
    return open_ ? network_->host() : 0;
}

// A machine that has left still counts as a peer until its player_gone is received, so messages it
// sent earlier, still ahead in the queue, come from a known peer.
bool MemorySession::is_peer(int32_t id) const {
    if (!open_ || id == id_) return false;
    if (std::find(leaving_.begin(), leaving_.end(), id) != leaving_.end()) return true;
    const MemorySession* other = network_->find(id);
    return other && other->open_;
}

SessionResult MemorySession::send(int32_t target, std::span<const uint8_t> bytes,
                                  Delivery delivery) {
    if (!open_) return SessionResult::not_open;
    return network_->carry(id_, target, bytes, delivery);
}

SessionResult MemorySession::receive(Received& out, std::span<uint8_t> buffer) {
    if (!open_) return SessionResult::not_open;
    if (queue_.empty()) return SessionResult::no_messages;
    Entry& e = queue_.front();
    // The message stays at the front and out is untouched, so the call can be repeated with a
    // larger buffer.
    if (e.bytes.size() > buffer.size()) return SessionResult::too_large;
    out = e.head;
    out.size = e.bytes.size();
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes. The copy has to precede pop_front, which destroys the entry e refers to.
    if (!e.bytes.empty()) std::memcpy(buffer.data(), e.bytes.data(), e.bytes.size());
    queue_.pop_front();
    if (out.event == SessionEvent::player_gone) std::erase(leaving_, out.player);
    return SessionResult::ok;
}

SessionResult MemorySession::describe(const SessionDescription& description) {
    if (!open_) return SessionResult::not_open;
    // Only the current host may change the description that listings reports.
    if (network_->host() != id_) return SessionResult::failed;
    network_->description = description;
    return SessionResult::ok;
}

void MemorySession::close() {
    if (open_) network_->drop(id_);
}

// Closed sessions ignore deliveries, which lets the network's loops run over all machines without
// checking. The bytes are copied, so the sender may reuse its buffer at once.
void MemorySession::deliver(const Received& head, std::span<const uint8_t> bytes) {
    if (!open_) return;
    queue_.push_back({head, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    if (head.event == SessionEvent::player_gone) leaving_.push_back(head.player);
}

MemorySession* MemoryNetwork::join(int32_t id) {
    // 0 is taken as "no host" and, as a target, "everyone". A closed machine still in the list
    // also blocks its id.
    if (id == 0 || id == -1 || find(id)) return nullptr;
    machines_.push_back(std::make_unique<MemorySession>(*this, id));
    // The first machine to join an empty network becomes its host.
    if (host_id_ == 0) host_id_ = id;
    return machines_.back().get();
}

MemorySession* MemoryNetwork::find(int32_t id) {
    for (auto& m : machines_)
        if (m->id_ == id) return m.get();
    return nullptr;
}

void MemoryNetwork::drop(int32_t id) {
    MemorySession* gone = find(id);
    if (!gone || !gone->open_) return;
    // Closed before the notices go out, so the leaver does not receive its own; a second drop of
    // the same id then returns early above.
    gone->open_ = false;
    gone->queue_.clear();
    for (auto& m : machines_)
        m->deliver({SessionEvent::player_gone, 0, id, 0}, {});
    if (host_id_ != id) return;
    host_id_ = 0;
    // The lowest open id takes over, whatever the joining order. If host 1 leaves 2 and 3 behind,
    // both get player_gone for 1, then 2 gets became_host and 3 gets host_is with 2. With nobody
    // left the host id stays 0.
    for (auto& m : machines_)
        if (m->open_ && (host_id_ == 0 || m->id_ < host_id_)) host_id_ = m->id_;
    for (auto& m : machines_) {
        if (m->id_ == host_id_)
            m->deliver({SessionEvent::became_host, 0, host_id_, 0}, {});
        else
            m->deliver({SessionEvent::host_is, 0, host_id_, 0}, {});
    }
}

// Goes straight to the queue, past carry's size limit, its on_send hook and its loss switch; the
// sender id need not belong to a machine.
void MemoryNetwork::inject(int32_t to, int32_t sender, std::span<const uint8_t> bytes) {
    if (MemorySession* m = find(to)) m->deliver({SessionEvent::message, sender, 0, 0}, bytes);
}

// Target 0 reaches every open machine but the sender; a machine naming itself as target gets
// no_such_player.
SessionResult MemoryNetwork::carry(int32_t from, int32_t target, std::span<const uint8_t> bytes,
                                   Delivery delivery) {
    if (bytes.size() > kSessionMessageLimit) {
        // A peer that sends more than a message may hold is broken; closing it keeps the others'
        // queues moving.
        drop(from);
        return SessionResult::too_large;
    }
    if (target != 0) {
        const MemorySession* to = find(target);
        if (!to || !to->open_ || target == from) return SessionResult::no_such_player;
    }
    if (on_send)
        on_send({from, target, delivery, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    // Tested after on_send, so the hook sees lost messages too, and the sender is told ok as for a
    // delivered one.
    if (lose_plain && delivery == Delivery::plain) return SessionResult::ok;
    for (auto& m : machines_) {
        if (m->id_ == from || (target != 0 && m->id_ != target)) continue;
        m->deliver({SessionEvent::message, from, 0, 0}, bytes);
    }
    return SessionResult::ok;
}

int32_t MemoryNetwork::open_count() const {
    return int32_t(
        std::count_if(machines_.begin(), machines_.end(), [](const auto& m) { return m->open_; }));
}

// One above the highest id in the list, closed machines included: 1 and 3 give 4, an empty list
// gives 1. A departed player's id is thus not handed to a newcomer.
int32_t MemoryNetwork::fresh_id() const {
    int32_t id = 1;
    for (const auto& m : machines_)
        id = std::max(id, m->id_ + 1);
    return id;
}

SessionResult MemoryNetwork::enumerate(const SessionAddress& where) {
    enumerated.push_back(where);
    return SessionResult::ok;
}

std::vector<SessionListing> MemoryNetwork::listings() {
    const int32_t players = open_count();
    // A full session is not listed either: 4 open players with a limit of 4 give an empty list,
    // which join then reports as refused.
    if (host_id_ == 0 || players == 0 || !description.joinable ||
        players >= description.player_limit)
        return {};
    return {{kInstance, description.name, players, description.player_limit, 0x7F000001, 1}};
}

Session* MemoryNetwork::host(const SessionAddress&, const SessionDescription& d,
                             SessionResult& result) {
    close();
    if (host_id_ != 0 && open_count() > 0) {
        result = SessionResult::failed;  // one session per network
        return nullptr;
    }
    // Destroys the closed sessions of the previous game, so pointers to them end here. The host id
    // must be 0 before join for the newcomer to become host.
    machines_.clear();
    host_id_ = 0;
    description = d;
    provided_ = join(fresh_id());
    result = SessionResult::ok;
    return provided_;
}

Session* MemoryNetwork::join(const Guid& instance, SessionResult& result) {
    // Leaving comes first, so the player's own old session neither fills a place nor keeps a dead
    // game listed.
    close();
    if (instance != kInstance || listings().empty()) {
        result = instance != kInstance ? SessionResult::no_session : SessionResult::refused;
        return nullptr;
    }
    provided_ = join(fresh_id());
    result = SessionResult::ok;
    return provided_;
}

// Only the pointer is forgotten; the session object stays in machines_ until host clears the list.
void MemoryNetwork::close() {
    if (provided_) provided_->close();
    provided_ = nullptr;
}

}  // namespace platform
