/*
 * Copies a map from the host to the players who lack it. The host asks with a name and a byte sum,
 * the other machines compare their own file and answer, and the answers decide who gets a file
 * handle. From then on a per-frame call sends blocks, held back by acknowledgements, while the
 * receiver gathers them in memory and writes the map once the sum matches the offer. A chore
 * function fills its fields when packing, passes them through the same field calls in the same
 * order in either mode, and acts after that.
 */
#include "net/map_transfer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "platform/os.h"

namespace {

constexpr int32_t kNameUnits = 1000;
constexpr int32_t kAckEvery = 10;
// Serves both as the block number that asks for an end and as the byte count that announces it;
// real counts run from 0 to 1024.
constexpr int32_t kEndBlock = -1;
constexpr int32_t kMapListRefresh = 50;
constexpr char kMapExtension[] = ".map";

enum : int32_t { TRANSFER_IDLE = 0, TRANSFER_SENDING = 1, TRANSFER_RECEIVING = 2 };
// ANSWER_DONE stands for the slots that need no map: the host's own, those without a human, and
// those whose player already holds it or declined it.
enum : int16_t { ANSWER_AWAITED = 0, ANSWER_WANTS_IT = 1, ANSWER_DONE = 2 };
enum : int32_t { ACK_NONE = 0, ACK_AWAITED = 1, ACK_ARRIVED = 2 };

bool listed_row(int32_t row) {
    return row >= 0 && row < std::min(file_manager.map_list_count, kListSize);
}

const char* listed_name(int32_t row) {
    return listed_row(row) ? file_manager.map_list_names[row] : "";
}

std::string map_file(const char* name) {
    return std::string(name) + kMapExtension;
}

// The byte sum of the map of that name in the maps folder, -1 when there is none.
int32_t local_map_sum(const char* name) {
    // The lookup must come first, because the sum is taken from the file it leaves current.
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, map_file(name).c_str())) return -1;
    return file_manager.current_file_byte_sum();
}

void open_panel(int32_t panel, int32_t purpose = 0) {
    if (network_game_hooks.open_panel) network_game_hooks.open_panel(panel, purpose);
}

void close_panel() {
    if (network_game_hooks.close_panel) network_game_hooks.close_panel();
}

// A null handle also tells send_map_blocks that the slot is finished, so clearing it here is what
// lets the transfer end.
void close_slot_file(int32_t slot) {
    std::FILE*& f = net_session.transfer_files[size_t(slot)];
    if (f) std::fclose(f);
    f = nullptr;
}

// The receiver's transfer is over, the map taken or not: the list shows what the folder holds.
void end_receiving() {
    NetSession& n = net_session;
    // Drops the gathered bytes, so take_received_map has to run before this.
    n.receive_file = {};
    n.transfer_state = TRANSFER_IDLE;
    close_panel();
    file_manager.build_map_list(0);
    n.setup_dirty = 1;
}

// The whole map has arrived: it replaces the old one only when it is the map that was offered.
void take_received_map() {
    NetSession& n = net_session;
    const ReceivedMap& r = n.receive_file;
    const int32_t sum = FileManager::byte_sum(r.bytes);
    if (sum != n.offered_map_sum) {
        std::fprintf(stderr, "map transfer: %s arrived with byte sum %d, not %d; not kept\n",
                     r.path.c_str(), sum, n.offered_map_sum);
        return;
    }
    const std::span<const uint8_t> parts[] = {r.bytes};
    if (!platform::write_file_replacing(r.path, parts))
        std::fprintf(stderr, "map transfer: %s could not be written\n", r.path.c_str());
}

}  // namespace

int32_t largest_transferred_map() {
    const size_t bound = largest_readable_file(file_manager.map_sections);
    return int32_t(std::min(bound, size_t(INT32_MAX)));
}

void chore_check_map_file() {
    NetSession& n = net_session;
    static std::array<char16_t, kNameUnits> wide;
    start_immediate_chore(2 * kNameUnits + 8);
    int32_t sum = 0, row = n.chore_args[0];
    if (n.chore_mode == CHORE_MODE_PACK) {
        widen_name(listed_name(row), wide);
        sum = listed_row(row) ? file_manager.map_list_rows[row].byte_sum : 0;
    }
    immediate_field(wide.data(), 2 * kNameUnits);
    immediate_field(&sum, 4);
    immediate_field(&row, 4);
    if (!here_too_fields_read() || n.is_host) return;
    // The row belongs to the host's list, so it is checked against the fixed list size and not
    // against this machine's own count; it goes back unchanged in the status chore.
    std::array<char, kNameUnits> name;
    if (row < 0 || row >= kListSize || !take_wide_file_name(wide, name))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    // A missing map sums to 0 here.
    if (file_manager.map_value_by_name(name.data()) != sum)
        issue_chore_with_args(CHORE_MAP_FILE_STATUS, 0, row);
}

// Answers true once per change of the list or of the players, and forgets the old missing marks
// then, since they came from other maps or other people. When send_map_blocks sets map_check_list
// to 0, a nonzero list counts as changed again.
bool NetSession::map_checks_due(uint64_t list) {
    if (list == map_check_list && slot_player_ids == map_check_players) return false;
    map_check_list = list;
    map_check_players = slot_player_ids;
    map_missing.fill(0);
    return true;
}

void chore_map_file_status() {
    NetSession& n = net_session;
    start_immediate_chore(8);
    int32_t status = n.chore_args[0], row = n.chore_args[1];
    immediate_field(&status, 4);
    immediate_field(&row, 4);
    if (!here_too_fields_read() || !n.is_host) return;
    if (!listed_row(row)) return n.refuse_chore(ChoreRefusal::bad_payload);
    if (status != 0) return;
    n.map_ready[size_t(row)] = 0;
    n.map_missing[size_t(row)] = 1;
    n.map_list_refresh = kMapListRefresh;
}

void chore_check_map() {
    NetSession& n = net_session;
    static std::array<char, kNameUnits> field;
    start_immediate_chore(kNameUnits + 4);
    int32_t sum = 0;
    if (n.chore_mode == CHORE_MODE_PACK) {
        const int32_t row = n.chore_args[0];
        // All 1000 bytes are sent, so the static buffer is cleared lest the tail of an earlier
        // name go along.
        field.fill(0);
        std::snprintf(field.data(), field.size(), "%s", listed_name(row));
        sum = local_map_sum(field.data());
        // Slots that nobody will answer for start as done; left awaited, they would keep the send
        // panel from opening.
        for (int32_t s = 1; s < kSlotCount; ++s)
            n.map_answers[size_t(s)] =
                s != n.local_slot && n.slot_has_human(s) ? ANSWER_AWAITED : ANSWER_DONE;
    }
    immediate_field(field.data(), kNameUnits);
    immediate_field(&sum, 4);
    if (!here_too_fields_read() || n.is_host) return;
    std::array<char, kNameUnits> name;
    if (!take_file_name(field, name)) return n.refuse_chore(ChoreRefusal::bad_payload);
    // The name and sum are kept to check the later begin chore and the finished file, and an older
    // yes is withdrawn so that it cannot admit this new map.
    n.offered_map_name = name;
    n.offered_map_sum = sum;
    n.offer_accepted = 0;
    if (local_map_sum(name.data()) == sum) return void(issue_chore_with_args(CHORE_MAP_STATUS, 1));
    open_panel(NET_PANEL_CONFIRM_WIDE, kConfirmMapOffer);
}

void answer_map_offer(bool send_it) {
    // The chore says whether the map is held, so a yes to the offer travels as 0 and a no as 1.
    net_session.offer_accepted = send_it ? 1 : 0;
    issue_chore_with_args(CHORE_MAP_STATUS, send_it ? 0 : 1);
}

void chore_map_status() {
    NetSession& n = net_session;
    start_immediate_chore(1);
    uint8_t has = uint8_t(n.chore_args[0] != 0);
    immediate_field(&has, 1);
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    // Only the host counts the answers, so only its send panel can open.
    if (n.chore_mode != CHORE_MODE_APPLY || !n.is_host) return;
    const int32_t slot = n.issuer_slot;
    if (!is_player_slot(slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    if (slot != n.local_slot) n.map_answers[size_t(slot)] = has ? ANSWER_DONE : ANSWER_WANTS_IT;
    // Slot 0 is not a player and is skipped. The panel opens once nobody is awaited, even when no
    // one wants the map.
    const bool all = std::none_of(n.map_answers.begin() + 1, n.map_answers.end(),
                                  [](int16_t a) { return a == ANSWER_AWAITED; });
    if (all) open_panel(NET_PANEL_SEND_MAP);
}

void start_map_send(int32_t row) {
    NetSession& n = net_session;
    if (!n.is_host || n.transfer_state != TRANSFER_IDLE || !listed_row(row)) return;
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, map_file(listed_name(row)).c_str()))
        return;
    const std::string path = platform::resolve_path(file_manager.current_path());
    n.transfer_state = TRANSFER_SENDING;
    n.transfer_size = file_manager.current_file_size();
    n.receive_file = {};
    // Each receiver reads through his own handle, so a slow one keeps his place in the file
    // without holding up the others. Counters are cleared for every slot, since the loops in
    // send_map_blocks go over them all.
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const size_t i = size_t(s);
        n.transfer_ack[i] = n.transfer_done[i] = n.transfer_blocks[i] = 0;
        if (n.map_answers[i] != ANSWER_WANTS_IT) continue;
        close_slot_file(s);
        n.transfer_files[i] = std::fopen(path.c_str(), "rb");
        issue_chore_with_args(CHORE_MAP_TRANSFER_BEGIN, row, s);
    }
}

// One pass sends and a second looks for unfinished slots. The state stays at sending until each
// handle is closed and no remaining human owes an acknowledgement, which covers the last block
// too.
void send_map_blocks() {
    NetSession& n = net_session;
    if (!n.is_host || n.transfer_state != TRANSFER_SENDING) return;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const size_t i = size_t(s);
        if (!n.transfer_files[i]) continue;
        // A receiver who left gets nothing more, and his file does not hold the panel open.
        if (!n.slot_has_human(s)) {
            close_slot_file(s);
            continue;
        }
        if (n.map_answers[i] != ANSWER_WANTS_IT || n.transfer_ack[i] == ACK_AWAITED) continue;
        issue_chore_with_args(CHORE_MAP_TRANSFER_DATA, n.transfer_blocks[i]++, s);
    }
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const size_t i = size_t(s);
        if (n.transfer_files[i]) return;
        if (n.slot_has_human(s) && n.transfer_ack[i] == ACK_AWAITED) return;
    }
    close_panel();
    n.transfer_state = TRANSFER_IDLE;
    // The receivers hold the map now: ask them again.
    n.map_check_list = 0;
    n.setup_dirty = 1;
}

// A host ends the transfer for each open receiver, while a receiver drops his bytes and tells the
// host to stop. The end block is packed without reading the file, so closing the handle right
// after issuing it does no harm.
void cancel_map_transfer() {
    NetSession& n = net_session;
    if (n.transfer_state == TRANSFER_SENDING) {
        for (int32_t s = 1; s < kSlotCount; ++s) {
            if (!n.transfer_files[size_t(s)]) continue;
            // The receiver's end block closes his progress box too.
            if (n.slot_has_human(s)) issue_chore_with_args(CHORE_MAP_TRANSFER_DATA, kEndBlock, s);
            close_slot_file(s);
        }
    } else if (n.transfer_state == TRANSFER_RECEIVING) {
        n.receive_file = {};
        issue_chore_with_args(CHORE_MAP_TRANSFER_ACK, 1);
    }
    n.transfer_state = TRANSFER_IDLE;
    close_panel();
}

void chore_map_transfer_begin() {
    NetSession& n = net_session;
    static std::array<char, kNameUnits> field;
    start_immediate_chore(kNameUnits + 4);
    int32_t size = n.transfer_size;
    if (n.chore_mode == CHORE_MODE_PACK) {
        const int32_t slot = n.chore_args[1];
        field.fill(0);
        std::snprintf(field.data(), field.size(), "%s", listed_name(n.chore_args[0]));
        n.send_target = is_player_slot(slot) ? n.slot_player_ids[size_t(slot)] : kNoPlayerId;
    }
    immediate_field(field.data(), kNameUnits);
    immediate_field(&size, 4);
    if (n.chore_mode != CHORE_MODE_APPLY || n.is_host) return;
    // Only the map this machine was offered and asked for, and no larger than a map can be.
    std::array<char, kNameUnits> name;
    // The path lookup stands last because the receive file takes the path it leaves current.
    if (!take_file_name(field, name) || !n.offer_accepted || name != n.offered_map_name ||
        size < 0 || size > largest_transferred_map() ||
        !file_manager.set_path_for_outside_name(FILE_TYPE_MAPS, map_file(name.data()).c_str()))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    // One yes admits one transfer; a second begin chore is refused until a new offer is accepted.
    n.offer_accepted = 0;
    n.receive_file = {true, file_manager.current_path(), {}};
    n.receive_file.bytes.reserve(size_t(size));
    n.transfer_size = size;
    n.transfer_state = TRANSFER_RECEIVING;
    // A receiver counts his bytes in entry 0, which the host's loops over slots 1 and up do not
    // use.
    n.transfer_done[0] = 0;
    open_panel(NET_PANEL_TRANSFER_PROGRESS);
}

namespace {

// The host's next block for the slot: its bytes, their count (-1 ends the transfer) and whether
// the receiver must acknowledge it.
void pack_block(int32_t block, int32_t slot, std::array<uint8_t, kTransferBlockBytes>& data,
                int32_t& count, uint8_t& request) {
    NetSession& n = net_session;
    data.fill(0);
    count = 0;
    request = 0;
    if (!is_player_slot(slot)) return;
    const size_t i = size_t(slot);
    n.send_target = n.slot_player_ids[i];
    if (block == kEndBlock) {
        count = kEndBlock;
        return;
    }
    std::FILE* f = n.transfer_files[i];
    if (!f) return;
    count = int32_t(std::fread(data.data(), 1, data.size(), f));
    n.transfer_done[i] += count;
    // A map of 2500 bytes goes as 1024, 1024 and 452, the short read ending it. One of 2048 ends
    // with its second block, because the size is reached, and needs no empty third.
    if (n.transfer_done[i] >= n.transfer_size || count < kTransferBlockBytes) {
        close_slot_file(slot);
        request = 1;
    } else {
        // Blocks 9, 19, 29 and so on ask for an acknowledgement.
        request = block % kAckEvery == kAckEvery - 1 ? 1 : 0;
    }
    // Marked while packing, so the next frame already sends this slot nothing until the answer
    // arrives.
    if (request && slot != n.local_slot && n.slot_has_human(slot)) n.transfer_ack[i] = ACK_AWAITED;
}

}  // namespace

void chore_map_transfer_data() {
    NetSession& n = net_session;
    static std::array<uint8_t, kTransferBlockBytes> data;
    start_immediate_chore(kTransferBlockBytes + 5);
    int32_t count = 0;
    uint8_t request = 0;
    if (n.chore_mode == CHORE_MODE_PACK)
        pack_block(n.chore_args[0], n.chore_args[1], data, count, request);
    immediate_field(data.data(), kTransferBlockBytes);
    immediate_field(&count, 4);
    immediate_field(&request, 1);
    if (!here_too_fields_read() || n.is_host) return;
    if (count < kEndBlock || count > kTransferBlockBytes || request > 1)
        return n.refuse_chore(ChoreRefusal::bad_payload);
    if (n.transfer_state == TRANSFER_RECEIVING) {
        ReceivedMap& r = n.receive_file;
        // Never more than the size the host announced, whatever the blocks claim.
        const int32_t take = std::clamp(count, 0, n.transfer_size - n.transfer_done[0]);
        if (r.open) r.bytes.insert(r.bytes.end(), data.begin(), data.begin() + take);
        n.transfer_done[0] += take;
        // An empty map ends on its first block, as 0 bytes already reach the size. An end block
        // drops what has come so far.
        if (count == kEndBlock || n.transfer_done[0] >= n.transfer_size) {
            if (count != kEndBlock && r.open) take_received_map();
            end_receiving();
        }
    }
    // A receiver answers every request, even after a cancel, so the host is never left waiting.
    if (request) issue_chore_with_args(CHORE_MAP_TRANSFER_ACK, 0);
}

void chore_map_transfer_ack() {
    NetSession& n = net_session;
    start_immediate_chore(1);
    uint8_t cancelled = uint8_t(n.chore_args[0] != 0);
    if (n.chore_mode == CHORE_MODE_PACK && is_player_slot(n.host_slot))
        n.send_target = n.slot_player_ids[size_t(n.host_slot)];
    immediate_field(&cancelled, 1);
    if (n.chore_mode != CHORE_MODE_APPLY || !n.is_host) return;
    const int32_t slot = n.issuer_slot;
    if (!is_player_slot(slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    // Set for a cancel as well, or send_map_blocks would go on waiting for this receiver.
    n.transfer_ack[size_t(slot)] = ACK_ARRIVED;
    // A receiver who cancelled is sent nothing more.
    if (cancelled) close_slot_file(slot);
}
