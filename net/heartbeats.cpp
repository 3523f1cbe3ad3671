// Heartbeats, pings and the stall watch: every machine tells the others its turn five times a
// second and measures its line to each with pings; from that it keeps the chore latency, its
// lag, the turn floor, and notices a machine that stops answering. All of it is this machine's
// own view of the line, never lockstep state.
#include <algorithm>
#include <cstdlib>

#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "ui/local_view.h"

namespace {

constexpr int32_t kMaxLag = 45;
constexpr int32_t kLagStep = 5;  // the most the lag and the latency rise in one heartbeat
constexpr int32_t kLatencyOverLag = 10;
constexpr int32_t kLowerLatencyEvery = 7;
constexpr uint32_t kPingEveryMs = 1800;
constexpr uint32_t kHeartbeatEveryMs = 180;
constexpr uint32_t kThrottleMs = 10;
constexpr uint32_t kStallNoticeMs = 15000;
constexpr uint32_t kStallDropMs = 60000;
// A stalled player counts as back once his last message is this recent; the decision stays on
// the screen this long.
constexpr uint32_t kStallBackMs = 10000;
constexpr uint32_t kStallDecisionShownMs = 2000;
constexpr int32_t kNoticeSilent = 62;
// A heartbeat turn further ahead of ours than this is not believed. An honest machine leads by
// at most the latency (55 at most) and 75 turns before it crawls at a tick a second, plus the
// latency again for each of up to seven waiting leaves (each lets it run at full speed until
// the leave is due), plus a minute of crawling before a silent machine is dropped: under 600
// turns. A turn beyond would raise the turn floor, and with it the due turn of every chore this
// machine issues, for as long as the lie stands.
constexpr int32_t kHeartbeatLeadMargin = 2000;

// The latency floor of a line: slow lines schedule chores further ahead.
int32_t latency_floor(int32_t line_class) {
    if (line_class < 2) return 20;
    if (line_class == 2) return 25;
    return std::min(line_class + 27, 50);
}

}  // namespace

void NetSession::reset_ping_words() {
    ping_records.fill(PingRecord{});
    for (auto& samples : ping_samples)
        samples.fill(0);
    ping_write_position = -1;
    ping_sequence = 0;
    lag = 0;
    heartbeat_count = 0;
    last_ping_time = last_heartbeat_time = 0;
    stalled_slot = 0;
    stall_state = 0;
    stall_state_time = 0;
}

int32_t NetSession::line_class() const {
    int32_t worst = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (slot_has_human(s)) worst = std::max(worst, average_half_turn_delay(s));
    return worst;
}

void NetSession::send_heartbeat(int32_t kind) {
    if (!in_network_game() || !transport) return;
    const int32_t turn = game_session.turn;
    const uint8_t packet[kHeartbeatPacketBytes] = {uint8_t(kind), uint8_t(turn), uint8_t(turn >> 8),
                                                   uint8_t(turn >> 16), uint8_t(lag)};
    last_transport_result = transport->send(0, packet, platform::Delivery::plain);
    if (local_slot >= 1 && local_slot < kSlotCount) heartbeat_turns[size_t(local_slot)] = turn;
    if (++heartbeat_count < kLowerLatencyEvery) return;
    // Every seventh heartbeat the latency creeps down, never below what the line needs.
    heartbeat_count = 0;
    chore_latency = std::max(chore_latency - 1, latency_floor(line_class()));
    lag = std::max(lag - 1, 0);
}

void NetSession::on_heartbeat(int32_t sender, int32_t turn, int32_t sender_lag) {
    const int32_t slot = slot_of_player(sender);
    if (slot == 0) return refuse_packet(PacketRefusal::no_slot, sender);
    const int32_t now_turn = game_session.turn;
    if (turn - now_turn > kHeartbeatLeadMargin)
        return refuse_packet(PacketRefusal::far_turn, sender);
    const size_t s = size_t(slot);
    heartbeat_turns[s] = turn + ping_records[s].average_half_delay;

    // A signed byte from another machine: only 0..45 is a lag it could have sent.
    const int32_t their_lag = std::clamp(sender_lag, 0, kMaxLag);
    const int32_t before = chore_latency;
    const auto raise_latency = [&](int32_t wanted) {
        if (wanted > chore_latency) chore_latency = std::min(wanted, before + kLagStep);
    };
    raise_latency(their_lag + kLatencyOverLag);
    const int32_t gap = std::abs(now_turn - heartbeat_turns[s]);
    if (lag < gap) lag = std::min({gap, lag + kLagStep, kMaxLag});
    raise_latency(lag + kLatencyOverLag);
}

void NetSession::send_ping() {
    if (!in_network_game() || !transport || !local_view.is_map_view()) return;
    ping_sequence = int8_t(uint8_t(ping_sequence) + 1);
    const uint32_t now = platform::clock_ms();
    for (PingRecord& r : ping_records) {
        r.ping_turn = game_session.turn;
        r.sequence = ping_sequence;
        r.ping_time = now;
    }
    const uint8_t packet[kPingPacketBytes] = {PACKET_PING, uint8_t(ping_sequence)};
    last_transport_result = transport->send(0, packet, platform::Delivery::guaranteed);
}

void NetSession::on_ping(int32_t sender, uint8_t kind, int8_t sequence) {
    if (kind == PACKET_PING) {
        if (!transport) return;
        const uint8_t answer[kPingPacketBytes] = {PACKET_PONG, uint8_t(sequence)};
        last_transport_result = transport->send(sender, answer, platform::Delivery::guaranteed);
        return;
    }
    const int32_t slot = slot_of_player(sender);
    if (slot == 0) return refuse_packet(PacketRefusal::no_slot, sender);
    PingRecord& r = ping_records[size_t(slot)];
    r.last_answer_time = platform::clock_ms();
    if (sequence != r.sequence) return;
    r.half_turn_delay = (game_session.turn - r.ping_turn) / 2;
    auto& samples = ping_samples[size_t(slot)];
    if (local_view.is_map_view()) {
        r.pong_seen = 1;
        if (ping_write_position < 0) {
            samples.fill(r.half_turn_delay);
            ping_write_position = 0;
        } else {
            samples[size_t(ping_write_position)] = r.half_turn_delay;
            ping_write_position = (ping_write_position + 1) % kPingSamples;
        }
    }
    int32_t sum = 0;
    for (int32_t v : samples)
        sum += v;
    r.average_half_delay = sum / kPingSamples;
}

void NetSession::heartbeat_tick() {
    // Also during a long save: what waits on the network keeps moving.
    if (transport) transport->pump();
    const uint32_t now = platform::clock_ms();
    if (now - last_ping_time > kPingEveryMs) {
        send_ping();
        last_ping_time = now;
    }
    if (now - last_heartbeat_time >= kHeartbeatEveryMs) {
        send_heartbeat(PACKET_HEARTBEAT);
        last_heartbeat_time = now;
    }
}

void NetSession::heartbeat_tick_throttled() {
    if (!in_network_game()) return;
    const uint32_t now = platform::clock_ms();
    if (now - last_receive_time <= kThrottleMs) return;
    heartbeat_tick();
    last_receive_time = now;
}

void NetSession::decide_stall(int32_t reason) {
    if (!is_host || stalled_slot == 0 || stall_state != 0) return;
    stall_state = reason;
    stall_state_time = platform::clock_ms();
    chore_args.fill(0);
    chore_args[0] = reason;
    issue_chore(CHORE_STALL_COUNT);
    if (reason == STALL_REASON_DROPPED) drop_player(stalled_slot);
}

void NetSession::step_stall_decision(uint32_t now) {
    const int32_t slot = stalled_slot;
    if (slot < 1 || slot >= kSlotCount) return;
    if (stall_state == 0) {
        if (!is_host) return;
        const uint32_t last = ping_records[size_t(slot)].last_answer_time;
        if (!slot_has_human(slot))
            decide_stall(STALL_REASON_LEFT);
        else if (last != 0 && now - last <= kStallBackMs)
            decide_stall(STALL_REASON_BACK);
        return;
    }
    if (now - stall_state_time <= kStallDecisionShownMs) return;
    stalled_slot = 0;
    stall_state = 0;
}

void NetSession::watch_stalls() {
    if (!in_network_game()) {
        chore_latency = 0;
        return;
    }
    step_stall_decision(platform::clock_ms());
    if (save_report_pending) {
        save_report_pending = 0;
        issue_chore(CHORE_SAVE_DONE);
    }
    if (splinter_state != SPLINTER_STATE_IDLE || save_freeze) {
        // A repair or a save holds every machine still: silence now is no stall.
        for (PingRecord& r : ping_records)
            r.last_answer_time = 0;
        return;
    }
    const auto other = [&](int32_t s) { return s != local_slot && slot_has_human(s); };
    bool all_answered = true;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (other(s) && !ping_records[size_t(s)].pong_seen) all_answered = false;
    if (all_answered) {
        const uint32_t now = platform::clock_ms();
        for (int32_t s = 1; s < kSlotCount; ++s) {
            const PingRecord& r = ping_records[size_t(s)];
            if (!other(s) || r.last_answer_time == 0) continue;
            const uint32_t silent = now - r.last_answer_time;
            if (silent > kStallNoticeMs && is_host && stalled_slot == 0) {
                chore_args.fill(0);
                chore_args[0] = s;
                stalled_slot = s;
                issue_chore(CHORE_PLAYER_STALLED);
            }
            if (silent > kStallDropMs) {
                quit_notice = kNoticeSilent;
                drop_player(s);
            }
        }
    }
    heartbeat_tick();
}
