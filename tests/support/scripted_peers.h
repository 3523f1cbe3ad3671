#pragma once
// A network game's wire for tests: this machine (net_session) and scripted peers on one
// in-memory network. The test sends as any peer, reads what each received, and sees every
// packet this machine sent.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "net/net_session.h"
#include "platform/session_memory.h"

struct ScriptedPeer {
    int32_t id;
    int32_t slot;
};

class ScriptedPeers {
public:
    // Every machine of the game with its slot, this one among them; the host joins first and
    // holds the session's host role. This machine's transport is set; seat() sits it down.
    ScriptedPeers(std::initializer_list<ScriptedPeer> machines, int32_t local_id, int32_t host_id)
        : machines_(machines), local_id_(local_id), host_id_(host_id) {
        std::vector<ScriptedPeer> order = machines_;
        std::stable_partition(order.begin(), order.end(),
                              [&](const ScriptedPeer& p) { return p.id == host_id; });
        for (const ScriptedPeer& p : order)
            network.join(p.id);
        network.on_send = [this](const platform::MemoryNetwork::Sent& s) {
            if (s.from == local_id_) sent.push_back(s);
        };
        net_session.transport = network.find(local_id);
    }
    // A network game of these machines, each in its slot.
    void seat() const {
        NetSession& n = net_session;
        n.net_mode = NET_MODE_NETWORK;
        n.local_player_id = local_id_;
        n.is_host = host_id_ == local_id_ ? 1 : 0;
        for (const ScriptedPeer& p : machines_) {
            n.slot_player_ids[size_t(p.slot)] = p.id;
            if (p.id == local_id_) n.local_slot = p.slot;
        }
        n.host_slot = n.slot_of_player(host_id_);
    }
    ~ScriptedPeers() {
        if (net_session.transport == network.find(local_id_)) net_session.transport = nullptr;
    }
    ScriptedPeers(const ScriptedPeers&) = delete;
    ScriptedPeers& operator=(const ScriptedPeers&) = delete;

    // A packet from a peer, waiting for the next receive loop.
    void send_from(int32_t peer, std::vector<uint8_t> bytes,
                   platform::Delivery delivery = platform::Delivery::guaranteed) {
        network.find(peer)->send(local_id_, bytes, delivery);
    }
    // Everything waiting for a peer, taken.
    std::vector<std::vector<uint8_t>> received_by(int32_t peer) {
        std::vector<std::vector<uint8_t>> out;
        std::vector<uint8_t> buffer(platform::kSessionMessageLimit);
        platform::Received r{};
        while (network.find(peer)->receive(r, buffer) == platform::SessionResult::ok) {
            if (r.event == platform::SessionEvent::message)
                out.emplace_back(buffer.begin(), buffer.begin() + ptrdiff_t(r.size));
        }
        return out;
    }
    // The bytes of every packet this machine sent, in order.
    std::vector<std::vector<uint8_t>> packets() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& s : sent)
            out.push_back(s.bytes);
        return out;
    }

    platform::MemoryNetwork network;
    std::vector<platform::MemoryNetwork::Sent> sent;

private:
    std::vector<ScriptedPeer> machines_;
    int32_t local_id_;
    int32_t host_id_;
};
