#pragma once
// A network game of three machines on the in-memory session: this one (id 11, slot 1) and two
// scripted peers (22 in slot 2, 33 in slot 3), on the game view, with the chores' services
// recorded and the interface hooks counted.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/support/chore_recorder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_peers.h"
#include "ui/screen_manager.h"

using Bytes = std::vector<uint8_t>;

constexpr int32_t kLocal = 11, kPeer = 22, kThird = 33;

inline int32_t stall_overlays_shown = 0;
inline int32_t setup_host_duties = 0;

inline Bytes turn_bytes(int32_t turn) {
    return {uint8_t(turn), uint8_t(turn >> 8), uint8_t(turn >> 16)};
}

// A plain chore packet: type, due turn in three bytes, payload.
inline Bytes chore_packet(int32_t type, int32_t turn, const Bytes& payload) {
    Bytes p = {uint8_t(type)};
    const Bytes t = turn_bytes(turn);
    p.insert(p.end(), t.begin(), t.end());
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

inline Bytes heartbeat_packet(int32_t turn, int8_t lag, uint8_t first = PACKET_HEARTBEAT) {
    Bytes p = {first};
    const Bytes t = turn_bytes(turn);
    p.insert(p.end(), t.begin(), t.end());
    p.push_back(uint8_t(lag));
    return p;
}

class WireTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        record_chore_services();
        stall_overlays_shown = setup_host_duties = 0;
        session_interface_hooks = {};
        session_interface_hooks.show_stall_overlay = [] { ++stall_overlays_shown; };
        session_interface_hooks.became_host_in_setup = [] { ++setup_host_duties; };
        join(kLocal);
        screen_manager.current_view = VIEW_GAME;
        game_session.turn = 1000;
    }
    void TearDown() override {
        wire.reset();
        GameTest::TearDown();
    }
    // Seats the three machines again with another host.
    void join(int32_t host) {
        wire.reset();
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{kLocal, 1}, {kPeer, 2}, {kThird, 3}}, kLocal,
            host);
        wire->seat();
    }
    // A packet from a peer, read by this machine's receive loop.
    void arrive(int32_t from, const Bytes& packet) {
        wire->send_from(from, packet);
        net_session.receive_packets();
    }
    static int32_t refused(PacketRefusal why) { return net_session.packets_refused[size_t(why)]; }
    static int32_t refused_total() {
        int32_t n = 0;
        for (int32_t r : net_session.packets_refused)
            n += r;
        return n;
    }

    std::unique_ptr<ScriptedPeers> wire;
};
