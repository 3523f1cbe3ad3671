#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/net_session.h"
#include "rules/game_session.h"

namespace {

bool is_scheduled_class(int32_t type) {
    return chore_type_info[size_t(type)].chore_class == ChoreClass::scheduled;
}

// In a network game a player's command is carried out at its turn or not at all: one that comes
// after its turn is refused, never run at whatever turn it lands. Honest machines issue theirs
// a latency ahead, so only a hostile or broken peer's command comes late. The session's own
// scheduled chores (a detected splinter, a save, a leave) still run late rather than never.
bool refused_when_late(int32_t type) {
    return type != CHORE_SPLINTER_DETECTED && type != CHORE_SAVE_GAME && type != CHORE_PLAYER_QUIT;
}

// Types that name a chore: 0 and 1 are heartbeat bytes, and the unused numbers are never sent.
bool is_travelling_type(int32_t type) {
    return type >= 2 && type < CHORE_TYPE_COUNT &&
           chore_type_info[size_t(type)].chore_class != ChoreClass::none;
}

void begin_record(Chore& c, int32_t type, int32_t player_id, int32_t due_turn) {
    c.payload.fill(0);
    c.status = CHORE_STATUS_PENDING;
    c.player_id = player_id;
    c.type = uint8_t(type);
    c.due_turn = due_turn;
}

}  // namespace

bool NetSession::is_late_chore(const Chore& c) const {
    return c.due_turn < game_session.turn && in_network_game() && refused_when_late(c.type);
}

Chore& NetSession::chore_record(int32_t index) {
    if (index >= 0 && index < kChoreRingSize) return chore_ring[size_t(index)];
    const int32_t overflow = index - kFirstOverflowRecord;
    if (overflow >= 0 && overflow < int32_t(chore_overflow.size()))
        return chore_overflow[size_t(overflow)];
    return immediate_chore;
}

const char* chore_refusal_text(ChoreRefusal why) {
    switch (why) {
        case ChoreRefusal::ring_full:
            return "200 chores are in flight";
        case ChoreRefusal::unknown_type:
            return "no such chore";
        case ChoreRefusal::long_payload:
            return "more bytes than the chore holds";
        case ChoreRefusal::no_slot:
            return "the issuer holds no player slot";
        case ChoreRefusal::bad_payload:
            return "a row, index, tile, kind or count out of its range";
        case ChoreRefusal::not_owner:
            return "it commands what the issuer does not own";
        case ChoreRefusal::editor_only:
            return "a map editor's chore in a game";
        case ChoreRefusal::not_offered:
            return "nothing the issuer's own interface offers him";
        case ChoreRefusal::late:
            return "it arrived after the turn it was due at";
        default:
            return "?";
    }
}

void NetSession::refuse_chore(ChoreRefusal why, int32_t type) {
    // Enough lines to see what a peer sends; a flood beyond them is only counted.
    constexpr int32_t kRefusalLines = 1000;
    ++refusals[size_t(why)];
    last_refusal = why;
    const bool handled = current_chore >= 0;
    last_refused_type = type >= 0 ? type : handled ? chore_record(current_chore).type : -1;
    if (refusals_logged > kRefusalLines) return;
    if (++refusals_logged > kRefusalLines) {
        std::fprintf(stderr, "chores: further refusals are counted only\n");
        return;
    }
    const int32_t slot =
        slot_of_player(handled ? chore_record(current_chore).player_id : sender_id);
    const bool named = last_refused_type >= 0 && last_refused_type < CHORE_TYPE_COUNT;
    std::fprintf(stderr, "chores: turn %d: %s (%d) from slot %d refused: %s\n", game_session.turn,
                 named ? chore_type_info[size_t(last_refused_type)].name : "chore",
                 last_refused_type, slot, chore_refusal_text(why));
}

// A ring record is taken only when it no longer holds a pending chore, so nothing in flight is
// ever overwritten; -1 when all 200 are pending.
int32_t NetSession::next_free_chore_index() const {
    for (int32_t i = 0; i < kChoreRingSize; ++i) {
        const int32_t at = (next_chore_index + i) % kChoreRingSize;
        if (!chore_is_pending(chore_ring[size_t(at)].status)) return at;
    }
    return -1;
}

int32_t NetSession::count_pending_chores() const {
    int32_t n = 0;
    for (const Chore& c : chore_ring)
        n += chore_is_pending(c.status) ? 1 : 0;
    for (const Chore& c : chore_overflow)
        n += chore_is_pending(c.status) ? 1 : 0;
    return n;
}

void NetSession::copy_chore_bytes(void* variable, int32_t n, bool ring, bool unpack) {
    if (n <= 0 || !variable) return;
    uint8_t* buffer = ring ? chore_record(current_chore).payload.data() : immediate_buffer.data();
    const int32_t size = ring ? kChorePayloadBytes : kImmediateBufferBytes;
    // The field list is checked against the buffer: a field that would run past it is neither
    // written nor read, and what it would have read stays zero.
    if (payload_cursor < 0 || n > size - payload_cursor) {
        payload_overrun = 1;
        if (unpack) std::memset(variable, 0, size_t(n));
        payload_cursor += n;
        return;
    }
    if (unpack)
        std::memcpy(variable, buffer + payload_cursor, size_t(n));
    else
        std::memcpy(buffer + payload_cursor, variable, size_t(n));
    payload_cursor += n;
}

bool NetSession::issue_chore(int32_t type) {
    // Heartbeat bytes and unused numbers are never issued: on the wire they would read as a
    // heartbeat or as nothing.
    if (!is_travelling_type(type)) return false;
    const bool scheduled = is_scheduled_class(type);
    int32_t index = kImmediateRecord;
    if (scheduled) {
        index = next_free_chore_index();
        if (index < 0) {
            // Every machine must apply what any machine issues, so a full ring refuses here,
            // before anything is sent, rather than dropping a pending chore later.
            current_chore = -1;
            refuse_chore(ChoreRefusal::ring_full, type);
            return false;
        }
    }
    current_chore = index;
    Chore& c = chore_record(index);
    const int32_t from = std::max(game_session.turn, turn_floor);
    begin_record(c, type, local_player_id, from + chore_latency);

    chore_mode = CHORE_MODE_PACK;
    send_target = 0;
    payload_cursor = 0;
    payload_overrun = 0;
    chore_handler_table[size_t(type)]();
    payload_cursor = 0;
    const int32_t size =
        std::clamp(payload_size, 0, scheduled ? kChorePayloadBytes : kImmediateBufferBytes);

    // Whether the chore waits is the type's class: a scheduled chore issued at turn 0 without
    // latency is due at once, and is still a scheduled chore.
    if (scheduled) {
        send_packet(type, c.due_turn, c.payload.data(), size, send_target);
        c.sequence = next_sequence++;
        next_chore_index = (index + 1) % kChoreRingSize;
        return true;
    }
    send_packet(type, 0, immediate_buffer.data(), size, send_target);
    if (chore_mode == CHORE_MODE_APPLY) {
        chore_args.fill(0);
        sender_id = local_player_id;
        issuer_slot = local_slot;
        payload_cursor = 0;
        chore_handler_table[size_t(type)]();
    }
    clear_chore_slot(kImmediateRecord);
    return true;
}

void NetSession::store_received_chore(int32_t type, int32_t sender, int32_t due_turn,
                                      std::span<const uint8_t> payload) {
    sender_id = sender;
    if (!is_travelling_type(type)) {
        current_chore = -1;
        refuse_chore(ChoreRefusal::unknown_type, type);
        return;
    }
    const int32_t turn = game_session.turn;
    if (due_turn != 0 && due_turn > turn) {
        const int32_t lead = std::min(due_turn - turn, 32767);
        const size_t own = size_t(std::clamp(local_slot, 0, 8));
        if (lead < min_lead[own]) min_lead[own] = int16_t(lead);
    }

    // The handler's size mode tells the payload size and whether the type is immediate.
    current_chore = kImmediateRecord;
    begin_record(immediate_chore, type, sender, due_turn);
    chore_mode = CHORE_MODE_SIZE;
    payload_cursor = 0;
    chore_handler_table[size_t(type)]();
    // The class of the type decides, not the due turn a packet claims: a scheduled chore runs
    // only in its turn's place in the order, never the moment it arrives.
    const bool immediate = !is_scheduled_class(type);
    const int32_t size =
        std::clamp(payload_size, 0, immediate ? kImmediateBufferBytes : kChorePayloadBytes);
    if (int32_t(payload.size()) > size) {
        // More bytes than the type holds: a damaged or hostile packet, refused whole.
        refuse_chore(ChoreRefusal::long_payload);
        clear_chore_slot(kImmediateRecord);
        return;
    }
    // A short payload leaves the rest of the fields zero.
    if (!immediate) {
        int32_t index = next_free_chore_index();
        if (index < 0) {
            chore_overflow.push_back(immediate_chore);
            index = kFirstOverflowRecord + int32_t(chore_overflow.size()) - 1;
        } else {
            chore_ring[size_t(index)] = immediate_chore;
            next_chore_index = (index + 1) % kChoreRingSize;
        }
        Chore& c = chore_record(index);
        std::copy(payload.begin(), payload.end(), c.payload.begin());
        c.sequence = next_sequence++;
        clear_chore_slot(kImmediateRecord);
        // Until the leave is due, this machine does not wait for the leaver's turns.
        if (type == CHORE_PLAYER_QUIT) far_ahead_speed += kQuitPendingSpeed;
        return;
    }
    clear_chore_slot(kImmediateRecord);
    if (hold_until_named(type, sender, payload)) return;
    apply_received_immediate(type, sender, payload);
}

void NetSession::apply_received_immediate(int32_t type, int32_t sender,
                                          std::span<const uint8_t> payload) {
    current_chore = kImmediateRecord;
    begin_record(immediate_chore, type, sender, 0);
    chore_mode = CHORE_MODE_SIZE;
    payload_cursor = 0;
    chore_handler_table[size_t(type)]();
    const int32_t size = std::clamp(payload_size, 0, kImmediateBufferBytes);
    const size_t taken = std::min(payload.size(), size_t(size));
    std::fill_n(immediate_buffer.begin(), size, uint8_t(0));
    std::copy_n(payload.begin(), taken, immediate_buffer.begin());
    sender_id = sender;
    issuer_slot = slot_of_player(sender);
    chore_args.fill(0);
    chore_mode = CHORE_MODE_APPLY;
    payload_cursor = 0;
    payload_overrun = 0;
    chore_handler_table[size_t(type)]();
    clear_chore_slot(kImmediateRecord);
}

bool NetSession::collect_due_chores() {
    struct Candidate {
        int32_t index;
        int32_t slot;
        uint32_t sequence;
    };
    // At most every ring record and every overflow record is due at once.
    static std::vector<Candidate> due;
    due.clear();
    const int32_t turn = game_session.turn;
    auto consider = [&](int32_t index) {
        Chore& c = chore_record(index);
        if (!chore_is_pending(c.status) || c.due_turn > turn) return;
        const int32_t slot = slot_of_player(c.player_id);
        if (slot == 0) {
            // The issuer holds no slot any more (he left with chores in flight): every machine
            // skips the chore the same way, and the chores behind it still run.
            current_chore = index;
            refuse_chore(ChoreRefusal::no_slot);
            c.status = CHORE_STATUS_DONE;
            // A skipped leave is no longer waiting either.
            if (c.type == CHORE_PLAYER_QUIT)
                far_ahead_speed = std::max(far_ahead_speed - kQuitPendingSpeed, 1);
            return;
        }
        if (is_late_chore(c)) {
            // It should have run at its own turn: every machine that comes to it later skips
            // it rather than run it now, out of its place in the order.
            current_chore = index;
            refuse_chore(ChoreRefusal::late);
            c.status = CHORE_STATUS_DONE;
            return;
        }
        due.push_back({index, slot, c.sequence});
    };
    for (int32_t i = 0; i < kChoreRingSize; ++i)
        consider(i);
    for (int32_t i = 0; i < int32_t(chore_overflow.size()); ++i)
        consider(kFirstOverflowRecord + i);

    // By slot, and within a slot in the order the chores were issued: the same on every
    // machine, wherever the records sit in each machine's ring.
    std::stable_sort(due.begin(), due.end(), [](const Candidate& a, const Candidate& b) {
        return a.slot != b.slot ? a.slot < b.slot : a.sequence < b.sequence;
    });
    due_count = std::min(int32_t(due.size()), kMaxDueChores);
    for (int32_t i = 0; i < due_count; ++i)
        due_list[size_t(i)] = {due[size_t(i)].index, due[size_t(i)].slot};
    return due_count > 0;
}

void NetSession::run_due_chores() {
    if (collect_due_chores()) {
        for (int32_t i = 0; i < due_count; ++i) {
            const DueEntry e = due_list[size_t(i)];
            current_chore = e.ring_index;
            issuer_slot = e.slot;
            chore_args.fill(0);
            chore_mode = CHORE_MODE_APPLY;
            payload_cursor = 0;
            payload_overrun = 0;
            const int32_t type = chore_record(e.ring_index).type;
            chore_handler_table[size_t(type)]();
            chore_record(e.ring_index).status = CHORE_STATUS_DONE;
        }
    }
    std::erase_if(chore_overflow, [](const Chore& c) { return !chore_is_pending(c.status); });
}

void NetSession::reset_chore_ring() {
    for (Chore& c : chore_ring)
        c = Chore{};
    immediate_chore = Chore{};
    chore_overflow.clear();
    current_chore = 0;
    next_chore_index = 0;
    next_sequence = 0;
    due_count = 0;
    min_lead.fill(1000);
    refusals_logged = 0;
}

void NetSession::clear_chore_slot(int32_t index) {
    if (index < 0 || index > kImmediateRecord) return;
    chore_record(index) = Chore{};
}

int32_t NetSession::packed_chore_size(int32_t type) const {
    constexpr int32_t kPacketHeaderBytes = 4;
    if (type < 0 || type >= CHORE_TYPE_COUNT) return 0;
    return kPacketHeaderBytes + std::max(chore_type_info[size_t(type)].payload_size, 0);
}
