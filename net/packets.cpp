// The packets between machines: building and sending a chore packet, the receive loop, and the
// packet reader, which checks every message another machine sent before anything uses it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ai_lords.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "net/splinter_chores.h"
#include "platform/clock.h"
#include "ui/local_view.h"

SessionInterfaceHooks session_interface_hooks;
NetworkGameHooks network_game_hooks;

namespace {

constexpr int32_t kNoticeTextGroup = 76;
constexpr int32_t kNoticeBecameHost = 60;
constexpr int32_t kNoticePlayerGone = 61;
constexpr int32_t kNewHostChecksumSkips = 2;

const char* const kRefusalText[] = {
    "own message",          "unknown sender",     "empty",
    "no chore type",        "wrong length",       "bad packed payload",
    "sender holds no slot", "turn too far ahead", "only the host sends it",
};
static_assert(std::size(kRefusalText) == size_t(PacketRefusal::count));

void put_turn(uint8_t* at, int32_t turn) {
    const uint32_t t = uint32_t(turn) & kDueTurnMask;
    at[0] = uint8_t(t);
    at[1] = uint8_t(t >> 8);
    at[2] = uint8_t(t >> 16);
}

int32_t read_turn(const uint8_t* at) {
    return int32_t(at[0] | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16);
}

// The checksum report is a plain message (a lost one is followed by the next), and so is a face
// row outside a map view; everything else must arrive.
platform::Delivery delivery_of(int32_t type) {
    if (type == CHORE_CHECKSUM_REPORT) return platform::Delivery::plain;
    if (type == CHORE_FACE_ROW && !local_view.is_map_view()) return platform::Delivery::plain;
    return platform::Delivery::guaranteed;
}

// The most raw bytes a packed payload of the type may hold: its payload, or the largest payload
// for the types whose handler computes its size.
int32_t packed_payload_limit(int32_t type) {
    const int32_t size = chore_type_info[size_t(type)].payload_size;
    return size >= 0 ? std::min(size, kLargestChorePayload) : kLargestChorePayload;
}

// Chores that only the host issues, whose word every machine takes: the set-up's answers and
// values, the stall watch's, the repair's control chores and every record it sends. A peer's
// messages reach every machine before its leave, so all judge the sender alike.
bool host_only_chore(int32_t type) {
    switch (type) {
        case CHORE_HOST_REPLY:
        case CHORE_ASSIGN_SLOT:
        case CHORE_SLOT_TABLE:
        case CHORE_START_GAME:
        case CHORE_SELECT_MAP:
        case CHORE_GAME_SETTINGS:
        case CHORE_TEAM_TABLE:
        case CHORE_SET_COMPUTER_PLAYER:
        case CHORE_REMOVE_COMPUTER_PLAYER:
        case CHORE_PLAYER_STALLED:
        case CHORE_STALL_COUNT:
        case CHORE_SPLINTER_DETECTED:
        case CHORE_SPLINTER_CATEGORIES:
        case CHORE_RESYNC_BEGIN:
        case CHORE_RESYNC_STEP:
        case CHORE_RESYNC_DONE:
        case CHORE_RESYNC_END:
        case CHORE_RESYNC_MOAT:
        case CHORE_RESYNC_TELEPORT:
        case CHORE_RESYNC_PITCH_DITCH:
        case CHORE_RESYNC_ZONE:
        case CHORE_RESYNC_AI_PLAN:
        case CHORE_RESYNC_AI_GRID:
        // Loading, the transfer's offers and blocks, the save list's checks, the end of a save
        // and kicking are the host's alone.
        case CHORE_LOAD_GAME:
        case CHORE_CHECK_MAP_FILE:
        case CHORE_CHECK_SAVE_FILE:
        case CHORE_CHECK_MAP:
        case CHORE_MAP_TRANSFER_BEGIN:
        case CHORE_MAP_TRANSFER_DATA:
        case CHORE_RESUME_AFTER_SAVE:
        case CHORE_KICK_PLAYER:
            return true;
        default:
            return type >= CHORE_RESYNC_CHIMP && type <= CHORE_RESYNC_LOGIC_LAYER;
    }
}

bool transport_failed(platform::SessionResult r) {
    return r != platform::SessionResult::ok && r != platform::SessionResult::pending &&
           r != platform::SessionResult::no_messages;
}

// The player learns of a failed send only through the heartbeats and the stall watch; the
// line says what went wrong.
void report_transport_error(platform::SessionResult r) {
    std::fprintf(stderr, "session: %s\n", platform::session_result_text(r));
}

}  // namespace

void NetSession::send_packet(int32_t type, int32_t due_turn, const uint8_t* payload, int32_t size,
                             int32_t target) {
    if (!in_network_game() || !transport) return;
    if (type < PACKET_FIRST_CHORE || type > PACKET_LAST_CHORE) {
        // Only 2..119 name a chore on the wire; the local-only numbers above never travel.
        std::fprintf(stderr, "packets: chore %d does not travel\n", type);
        return;
    }
    const int32_t n = payload ? std::clamp(size, 0, kLargestChorePayload) : 0;
    const std::span<const uint8_t> body(payload, size_t(n));
    int32_t length;
    if (n > kPackAbove && type != CHORE_RESYNC_LOGIC_LAYER) {
        // Packed even when the block comes out longer: the buffer holds the worst case.
        send_buffer[0] = PACKET_PACKED;
        send_buffer[1] = uint8_t(type);
        put_turn(send_buffer.data() + 2, due_turn);
        const int32_t block =
            pack_rle(body, std::span(send_buffer).subspan(size_t(kPackedPacketHeader)));
        length = kPackedPacketHeader + std::max(block, 0);
    } else {
        send_buffer[0] = uint8_t(type);
        put_turn(send_buffer.data() + 1, due_turn);
        if (n > 0) std::memcpy(send_buffer.data() + kChorePacketHeader, payload, size_t(n));
        length = kChorePacketHeader + n;
    }
    // The resync's byte budget counts what went out.
    last_packet_size = length - kChorePacketHeader;
    last_transport_result =
        transport->send(target, std::span(send_buffer).first(size_t(length)), delivery_of(type));
    if (transport_failed(last_transport_result)) report_transport_error(last_transport_result);
}

void NetSession::receive_packets() {
    last_receive_time = platform::clock_ms();
    while (net_mode != NET_MODE_SINGLE) {
        if (net_mode == NET_MODE_SKIRMISH_SETUP || !transport) return;
        // A join completes in the background; the id is the session's once it is in.
        if (local_player_id == kNoPlayerId && transport->state() == platform::SessionState::open)
            local_player_id = transport->local_id();
        platform::Received r{};
        last_transport_result = transport->receive(r, receive_buffer);
        if (last_transport_result != platform::SessionResult::ok) {
            if (transport_failed(last_transport_result))
                report_transport_error(last_transport_result);
            return;
        }
        if (r.event != platform::SessionEvent::message) {
            on_session_notice(r);
            continue;
        }
        read_packet(r.sender,
                    std::span(receive_buffer).first(std::min(r.size, receive_buffer.size())));
    }
}

void NetSession::refuse_packet(PacketRefusal why, int32_t sender) {
    ++packets_refused[size_t(why)];
    last_packet_refusal = why;
    std::fprintf(stderr, "packets: dropped a packet from %d: %s\n", sender,
                 kRefusalText[size_t(why)]);
}

void NetSession::read_packet(int32_t sender, std::span<const uint8_t> p) {
    const int32_t own = transport ? transport->local_id() : local_player_id;
    if (sender == own || sender == local_player_id)
        return refuse_packet(PacketRefusal::own_id, sender);
    if (!transport || !transport->is_peer(sender))
        return refuse_packet(PacketRefusal::unknown_sender, sender);
    if (p.empty()) return refuse_packet(PacketRefusal::empty, sender);
    sender_id = sender;

    const uint8_t first = p[0];
    if (first == PACKET_PING || first == PACKET_PONG) {
        if (p.size() != size_t(kPingPacketBytes))
            return refuse_packet(PacketRefusal::bad_length, sender);
        return on_ping(sender, first, int8_t(p[1]));
    }
    // Below 2 as a signed byte: 0, 1 and 128..255.
    if (first < PACKET_FIRST_CHORE || first > PACKET_PONG) {
        if (p.size() != size_t(kHeartbeatPacketBytes))
            return refuse_packet(PacketRefusal::bad_length, sender);
        return on_heartbeat(sender, read_turn(p.data() + 1), int8_t(p[4]));
    }

    int32_t type = first, turn = 0;
    std::span<const uint8_t> payload;
    if (first == PACKET_PACKED) {
        if (p.size() < size_t(kPackedPacketHeader) + kRleHeaderSize)
            return refuse_packet(PacketRefusal::bad_length, sender);
        type = p[1];
        if (type < PACKET_FIRST_CHORE || type > PACKET_LAST_CHORE)
            return refuse_packet(PacketRefusal::no_chore_type, sender);
        turn = read_turn(p.data() + 2);
        // The block is what arrived after the header, whatever its own size word says; its raw
        // size and every run are checked against the type's payload.
        const std::span<uint8_t> out(unpack_buffer.data() + kChorePacketHeader,
                                     size_t(packed_payload_limit(type)));
        const int32_t raw = unpack_rle(p.subspan(size_t(kPackedPacketHeader)), out);
        if (raw < 0) return refuse_packet(PacketRefusal::bad_block, sender);
        unpack_buffer[0] = uint8_t(type);
        std::copy_n(p.begin() + 2, 3, unpack_buffer.begin() + 1);
        payload = out.first(size_t(raw));
    } else {
        if (first > PACKET_LAST_CHORE) return refuse_packet(PacketRefusal::no_chore_type, sender);
        if (p.size() < size_t(kChorePacketHeader))
            return refuse_packet(PacketRefusal::bad_length, sender);
        turn = read_turn(p.data() + 1);
        payload = p.subspan(size_t(kChorePacketHeader));
    }
    if (host_only_chore(type) && (!transport || sender != transport->host_id()))
        return refuse_packet(PacketRefusal::not_from_host, sender);
    // The object tables are exactly the flagged categories' tables.
    if (type == CHORE_OBJECT_CHECKSUMS &&
        int32_t(payload.size()) != object_tables_size(splinter_flags))
        return refuse_packet(PacketRefusal::bad_length, sender);
    ++packets_in;
    store_received_chore(type, sender, turn, payload);
}

bool NetSession::sent_by_host() const {
    if (sender_id == local_player_id) return is_host != 0;
    return transport && sender_id == transport->host_id();
}

void NetSession::on_session_notice(const platform::Received& notice) {
    switch (notice.event) {
        case platform::SessionEvent::player_gone: {
            const int32_t slot = slot_of_player(notice.player);
            if (slot == 0) return;
            quit_notice = kNoticePlayerGone;
            drop_player(slot);
            return;
        }
        case platform::SessionEvent::became_host:
            return became_host();
        case platform::SessionEvent::host_is:
            host_slot = slot_of_player(notice.player);
            return;
        case platform::SessionEvent::message:
            return;
    }
}

// The host's duties pass to this machine when the host leaves.
void NetSession::became_host() {
    is_host = 1;
    host_slot = local_slot;
    checksum_skip_count = kNewHostChecksumSkips;
    autosave_timer = platform::clock_ms();
    reported_checksums.fill(0);
    reported_turns.fill(0);
    const char* text = text_resources.get_text(kNoticeTextGroup, kNoticeBecameHost);
    add_chat_message(local_slot, 0, text);
    if (!local_view.is_map_view() && session_interface_hooks.became_host_in_setup)
        session_interface_hooks.became_host_in_setup();
}

void NetSession::drop_player(int32_t slot) {
    if (slot < 1 || slot >= kSlotCount) return;
    const size_t s = size_t(slot);
    step_acks[s] = 1;
    if (local_view.is_map_view() && slot != local_slot) {
        // Dropped once: a player both gone and silent, or silent frame after frame until his
        // leave comes due, is not dropped again.
        if (slot_dropped[s]) return;
        slot_dropped[s] = 1;
        chore_args.fill(0);
        chore_args[0] = slot;
        chore_args[1] = quit_notice;
        if (splinter_state != SPLINTER_STATE_IDLE || save_freeze) {
            issue_chore(CHORE_DROP_PLAYER);
            return;
        }
        // The others need not wait for the leaver's turns until his leave comes due.
        far_ahead_speed += kQuitPendingSpeed;
        issue_chore(CHORE_PLAYER_QUIT);
        return;
    }
    // In the set-up, or for this machine itself, the slot is freed at once.
    slot_names[s].fill(0);
    slot_player_ids[s] = kNoPlayerId;
    slot_ready[s] = 0;
    info_received[s] = 0;
    slot_layout_counts[s][0] = -1;
    version_stamps[s] = 0;
    kick_sent[s] = 0;
    for (int8_t& owner : position_owner)
        if (owner == slot - 1) owner = kPositionFree;
    setup_dirty = 1;
    ai_castle_builder.list_selectable_lords();
    if (is_host && slot != local_slot) normalize_teams();
}
