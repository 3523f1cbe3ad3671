// Fuzz target: messages from the machines of a network game, from this one echoed and from a
// sender the session does not know, read by the receive loop. Whatever the bytes, the reader
// neither reads nor writes outside its buffers, the chores it stores stay within the ring and
// their payloads, the chores held for unnamed joiners stay bounded, and nothing it believes moves
// the latency or the lag out of their ranges.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "net/chore_services.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "platform/session_memory.h"
#include "rules/game_session.h"
#include "tests/fuzz/driver/fuzz_support.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kIds[4] = {11, 22, 33, 44};  // this machine, two peers (33 hosts), a stranger

void play(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_folder();
    // No world: only immediate chores run here, and they touch the session and the set-up.
    net_session.init();
    chore_services = ChoreServices{};
    session_interface_hooks = {};
    game_setup = {};
    game_session.turn = 1000;
    screen_manager.current_view = VIEW_GAME;
    platform::MemoryNetwork network;
    network.join(kIds[2]);
    network.join(kIds[0]);
    network.join(kIds[1]);
    NetSession& n = net_session;
    n.transport = network.find(kIds[0]);
    n.net_mode = NET_MODE_NETWORK;
    n.local_player_id = kIds[0];
    n.local_slot = 1;
    n.slot_player_ids[1] = kIds[0];
    n.slot_player_ids[2] = kIds[1];
    n.slot_player_ids[3] = kIds[2];
    n.chore_latency = 35;

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t head = data[at];
        const size_t length =
            std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
        at += 3;
        network.inject(kIds[0], kIds[head % 4], std::span(data + at, length));
        at += length;
        if (head & 0x10) screen_manager.current_view = screen_manager.current_view ? 0 : VIEW_GAME;
        if (head & 0x20) ++game_session.turn;
        n.receive_packets();
        if (n.chore_latency < 0 || n.chore_latency > 60 || n.lag < 0 || n.lag > 45) std::abort();
        if (n.count_pending_chores() > kChoreRingSize + int32_t(n.chore_overflow.size()))
            std::abort();
        // Chores kept for a joiner the slot table does not name yet stay few.
        if (n.held_chores.size() > kMostHeldChores) std::abort();
    }
    n.transport = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    play(data, size);
    return 0;
}
