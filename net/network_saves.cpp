/*
 * Runs a network game's saves and loads as chores and turns save names into the file names each
 * machine uses. A save starts in issue_network_save; chore_save_game writes the file and freezes
 * the game, chore_save_done ticks off players on the host, and check_save_done issues the chore
 * that lifts the freeze. Loading goes through chore_load_game, while chore_check_save_file and
 * chore_save_file_status tell the host which listed saves another machine lacks. The name passes
 * through game_setup.save_name, which must be set before a chore is packed or a file is written.
 */
#include "net/network_saves.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/section_file.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/net_saved_state.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "platform/clock.h"
#include "rules/desync_check.h"
#include "rules/game_session.h"
#include "ui/local_view.h"

std::array<int32_t, kListSize> save_list_loadable;
int32_t save_list_count;

namespace {

// The position is the digit's value: 0 is 'A', 26 is 'a', 52 is '0', 63 is '$'. Changing the order
// would leave joiners unable to find the files they saved earlier.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+$";
static_assert(sizeof kAlphabet == 65);
// Counted in groups of three input bytes. A save name has at most 66 bytes, or 22 groups, so no
// line break gets into a file name.
constexpr int32_t kGroupsPerLine = 7200;
constexpr char kSaveExtension[] = ".msv";
constexpr uint32_t kSaveSilenceMs = 45000;
constexpr int32_t kSavePurpose = 32, kAutosavePurpose = 46;
constexpr uint32_t kMinuteMs = 60000;
constexpr char kAutosaveName[] = "autosave";
// The name field of the save list's check: 1,000 UTF-16 units.
constexpr int32_t kListNameUnits = 1000;

NetworkGameHooks& hooks() {
    return network_game_hooks;
}

// The code units of a wire name up to its first zero.
int32_t unit_count(const uint8_t* bytes, int32_t units) {
    int32_t n = 0;
    // Both bytes must be zero to end the name, since a plain letter already has a zero high byte.
    // The bound comes first because a name filling the whole field has no terminator.
    while (n < units && (bytes[2 * n] | bytes[2 * n + 1]) != 0)
        ++n;
    return n;
}

// Every other slot with a human still owes his report; this machine's own slot and the empty
// ones count as done.
void prepare_save_wait() {
    NetSession& n = net_session;
    for (int32_t s = 1; s < kSlotCount; ++s)
        n.save_done[size_t(s)] = s != n.local_slot && n.slot_has_human(s) ? 0 : 1;
}

std::string save_file_name(const char* name) {
    return std::string(name) + kSaveExtension;
}

}  // namespace

void report_file_failure(const char* action, const char* file, const char* reason) {
    char text[kChatTextBytes];
    std::snprintf(text, sizeof text, "Could not %s %s: %s", action, file, reason);
    std::fprintf(stderr, "%s: %s\n", action, text);
    net_session.add_chat_message(net_session.local_slot, 0, text);
}

char name_encode_digit(int32_t value) {
    return kAlphabet[value & 63];
}

// Each three bytes give four digits; the state keeps the leftover bits, so input may arrive in
// pieces. Nothing is flushed at the end: the bits still in `carried` wait for a next call. The
// name "AB" is the bytes 41 00 42 00 and comes out as "QQBCA".
int32_t name_encode_bytes(NameEncoder& state, const uint8_t* input, int32_t count, char* output) {
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t b = input[i];
        switch (state.step) {
            case 0:
                output[written++] = name_encode_digit(int32_t(b >> 2));
                state.carried = (b & 3) << 4;
                state.step = 1;
                break;
            case 1:
                output[written++] = name_encode_digit(int32_t(state.carried | b >> 4));
                state.carried = (b & 0x0F) << 2;
                state.step = 2;
                break;
            default:
                output[written++] = name_encode_digit(int32_t(state.carried | b >> 6));
                output[written++] = name_encode_digit(int32_t(b & 0x3F));
                if (++state.groups >= kGroupsPerLine) {
                    output[written++] = '\n';
                    state.groups = 0;
                }
                state.step = 0;
                break;
        }
    }
    return written;
}

WireSaveName wire_save_name(const char* name) {
    WireSaveName wire{};
    for (int32_t i = 0; i < kSaveNameUnits && name[i] != 0; ++i)
        wire[size_t(2 * i)] = uint8_t(name[i]);
    return wire;
}

std::array<char, kEncodedNameBytes> encoded_save_name(const WireSaveName& name) {
    std::array<char, kEncodedNameBytes> out{};
    NameEncoder encoder;
    encoder.reset();
    name_encode_bytes(encoder, name.data(), 2 * unit_count(name.data(), kSaveNameUnits),
                      out.data());
    return out;
}

void take_arrived_save_name(const WireSaveName& name) {
    // From here on the same name differs by machine: "AB" stays "AB" on the host and becomes
    // "QQBCA" on a joiner. The field must hold at least kEncodedNameBytes.
    auto& to = game_setup.save_name;
    to.fill(0);
    if (!net_session.is_host) {
        const auto encoded = encoded_save_name(name);
        std::copy(encoded.begin(), encoded.end(), to.begin());
        return;
    }
    // Back to 8 bits; a unit no code page byte holds cannot name a file here.
    const int32_t units = unit_count(name.data(), kSaveNameUnits);
    for (int32_t i = 0; i < units; ++i) {
        const int32_t unit = name[size_t(2 * i)] | name[size_t(2 * i + 1)] << 8;
        to[size_t(i)] = unit < 0x100 ? char(unit) : '_';
    }
}

bool save_game_now(int32_t autosave) {
    NetSession& n = net_session;
    if (hooks().open_panel)
        hooks().open_panel(NET_PANEL_SAVE_PROGRESS, autosave ? kAutosavePurpose : kSavePurpose);
    const char* name = game_setup.save_name.data();
    const std::string file = save_file_name(name);
    // The name may have come from another machine: it never leaves the saves folder.
    if (!FileManager::name_stays_in_folder(name) ||
        !file_manager.set_path_for_outside_name(FILE_TYPE_SAVES, file.c_str())) {
        report_file_failure("save", file.c_str(), "the name cannot be a file name");
        return false;
    }
    // These are the values the chore carried, not ones computed here, so the files on all machines
    // can be matched later by chore_check_save_file. They must be in place before write_file.
    net_saved_state.save_turn = n.saved_turn;
    net_saved_state.save_checksum = n.saved_checksum;
    if (hooks().picture_for_save) hooks().picture_for_save();
    const SectionError e = section_file.write_file(hooks().game_sections);
    if (e == SectionError::none) return true;
    report_file_failure("save", file.c_str(), section_error_text(e));
    return false;
}

void chore_save_game() {
    NetSession& n = net_session;
    static WireSaveName packed, arrived;
    // Only the issuing machine has the name in its set-up block at this point; the others get it
    // from the block transferred below.
    if (n.chore_mode == CHORE_MODE_PACK) packed = wire_save_name(game_setup.save_name.data());
    const bool apply = transfer_chore_fields({u32(0), u32(1), s8(2)}, kSaveNameBytes);
    arrived.fill(0);
    // Comes before the early return because the name must also go through when the chore is only
    // being packed.
    transfer_chore_block(packed.data(), arrived.data(), kSaveNameBytes);
    if (!apply) return;
    // The order matches the arguments issue_network_save passes: turn, checksum, autosave.
    const int32_t turn = n.chore_args[0], checksum = n.chore_args[1], autosave = n.chore_args[2];
    // Every machine prepares the host's wait, whoever asked for the save: a save a joiner asks
    // for is waited for as well as the host's own.
    prepare_save_wait();
    take_arrived_save_name(arrived);
    n.saved_turn = turn;
    n.saved_checksum = checksum;
    // A save that fails is still reported done: the others need not wait for a file that will
    // not come, and the player was told.
    save_game_now(autosave);
    const uint32_t now = platform::clock_ms();
    n.save_time = int32_t(now);
    // Stays set until chore_resume_after_save clears it; autosave_tick starts no new save
    // meanwhile.
    n.save_freeze = 1;
    if (n.is_host) {
        // The host starts its wait now and has no report yet; chore_save_done renews the time and
        // sets the started flag with each one. A joiner only notes that it owes a report.
        n.save_wait_time = now;
        n.save_wait_started = 0;
    } else {
        n.save_report_pending = 1;
    }
}

void chore_save_done() {
    NetSession& n = net_session;
    start_immediate_chore(0);
    if (!here_too_fields_read() || !n.is_host) return;
    const int32_t slot = n.issuer_slot;
    // Slot 0 is no player, and the slot indexes save_done below.
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::no_slot);
    n.save_done[size_t(slot)] = 1;
    n.save_wait_time = platform::clock_ms();
    n.save_wait_started = 1;
}

void chore_resume_after_save() {
    NetSession& n = net_session;
    start_immediate_chore(0);
    if (!here_too_fields_read()) return;
    n.save_freeze = 0;
    if (hooks().close_panel) hooks().close_panel();
}

void NetSession::check_save_done() {
    // A game the wait has ended waits no more.
    if (net_mode == NET_MODE_DROPPED) return;
    // The freeze is not lifted here but in the handler of the issued chore, so that every machine
    // resumes through the same path.
    if (wait_for_slots(save_done, 1, kSaveSilenceMs) == SlotWait::done)
        issue_chore_with_args(CHORE_RESUME_AFTER_SAVE);
}

void NetSession::autosave_tick() {
    if (!in_network_game() || !is_host || autosave_minutes == 0 || autosave_timer == 0) return;
    if (!local_view.is_map_view() || splinter_state != SPLINTER_STATE_IDLE || save_freeze) return;
    const uint32_t now = platform::clock_ms();
    // The unsigned difference stays right when the millisecond clock wraps. With autosave_minutes
    // at 10, the save goes out once more than 600,000 ms have passed.
    if (now - autosave_timer <= uint32_t(autosave_minutes) * kMinuteMs) return;
    save_time = int32_t(now);
    // Restarted before the chore is issued, so the next tick does not ask again; if the chore
    // cannot go, the next try comes a full interval later.
    autosave_timer = now;
    issue_network_save(kAutosaveName, 1);
}

bool issue_network_save(const char* name, int32_t autosave) {
    auto& to = game_setup.save_name;
    // `name` must not point into save_name itself, which is wiped here before the copy. A name too
    // long for the field is cut by snprintf.
    to.fill(0);
    std::snprintf(to.data(), to.size(), "%s", name);
    return issue_chore_with_args(CHORE_SAVE_GAME, game_session.turn,
                                 net_session.game_state_checksum(), autosave);
}

void chore_load_game() {
    NetSession& n = net_session;
    static WireSaveName name;
    start_immediate_chore(kSaveNameBytes);
    if (n.chore_mode == CHORE_MODE_PACK) name = wire_save_name(game_setup.save_name.data());
    immediate_field(name.data(), kSaveNameBytes);
    if (!here_too_fields_read()) return;
    take_arrived_save_name(name);
    // The start screen waits for the host's slot table of the loaded game, not an earlier one.
    n.setup_changed = 0;
    const char* saved = game_setup.save_name.data();
    const std::string file = save_file_name(saved);
    if (!FileManager::name_stays_in_folder(saved) ||
        !file_manager.set_path_for_outside_name(FILE_TYPE_SAVES, file.c_str()))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    // Copied before load_game runs, so the session's ids, names and own slot remain known whatever
    // the load puts in their place.
    n.ids_before_load = n.slot_player_ids;
    n.names_before_load = n.slot_names;
    n.slot_before_load = n.local_slot;
    n.clear_chat();
    const std::string path = file_manager.current_path();
    // Without a load_game hook the handler carries on as after a successful load. A failed load
    // ends here, and this machine issues no CHORE_LOAD_SLOT_MAP.
    if (hooks().load_game && !hooks().load_game(path.c_str())) {
        std::fprintf(stderr, "load: %s could not be loaded\n", path.c_str());
        return;
    }
    n.setup_dirty = 0;
    issue_chore_with_args(CHORE_LOAD_SLOT_MAP);
}

namespace {

// The saved turn and checksum in the header of a file of the saves folder; false when it cannot
// be read.
bool saved_header(const char* file, int32_t& turn, int32_t& checksum) {
    // The checks run in this order because the later ones work on the path the first one sets. On
    // failure the caller's turn and checksum are left as they were; on success section_file.header
    // holds this file's header.
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_SAVES, file) ||
        !file_manager.current_file_exists() || section_file.read_header(0) != SectionError::none)
        return false;
    turn = section_file.header.save_turn;
    checksum = section_file.header.save_checksum;
    return true;
}

}  // namespace

void chore_check_save_file() {
    NetSession& n = net_session;
    static std::array<uint8_t, 2 * kListNameUnits> name;
    // The payload is the 2,000-byte name plus three 4-byte values: entry, turn and checksum.
    start_immediate_chore(2 * kListNameUnits + 12);
    int32_t entry = n.chore_args[0], turn = 0, checksum = 0;
    if (n.chore_mode == CHORE_MODE_PACK) {
        name.fill(0);
        const char* listed = entry >= 0 && entry < kListSize ? file_manager.list_name(entry) : "";
        // Stops at the first dot, so "castle.msv" travels as "castle", and always leaves the last
        // unit zero.
        for (int32_t i = 0; i + 1 < kListNameUnits && listed[i] != 0 && listed[i] != '.'; ++i)
            name[size_t(2 * i)] = uint8_t(listed[i]);
        // Needs the listed name with its extension. If the header cannot be read, turn and
        // checksum travel as zero.
        saved_header(listed, turn, checksum);
    }
    immediate_field(name.data(), int32_t(name.size()));
    immediate_field(&entry, 4);
    immediate_field(&turn, 4);
    immediate_field(&checksum, 4);
    if (!here_too_fields_read() || n.is_host) return;
    if (entry < 0 || entry >= kListSize) return n.refuse_chore(ChoreRefusal::bad_payload);
    // A name longer than a save name was never saved under it here.
    const int32_t units = unit_count(name.data(), kListNameUnits);
    WireSaveName wire{};
    if (units <= kSaveNameUnits) std::copy_n(name.begin(), 2 * units, wire.begin());
    const auto encoded = encoded_save_name(wire);
    int32_t own_turn = 0, own_checksum = 0;
    // The length test comes first, so an overlong name is never looked up. The file sought is the
    // one save_game_now writes on a joiner: the encoded name plus the extension.
    const bool same =
        units > 0 && units <= kSaveNameUnits &&
        saved_header(save_file_name(encoded.data()).c_str(), own_turn, own_checksum) &&
        own_turn == turn && own_checksum == checksum;
    // Only a mismatch is answered; a machine holding the same save stays silent.
    if (!same) issue_chore_with_args(CHORE_SAVE_FILE_STATUS, 0, entry);
}

void chore_save_file_status() {
    NetSession& n = net_session;
    start_immediate_chore(8);
    int32_t status = n.chore_args[0], entry = n.chore_args[1];
    immediate_field(&status, 4);
    immediate_field(&entry, 4);
    if (!here_too_fields_read() || !n.is_host) return;
    // Checked against the current count as well as the array, since the list may have become
    // shorter than when the entry was asked about.
    if (entry < 0 || entry >= std::min(save_list_count, kListSize))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    // One machine's report is enough to rule the entry out, and no later report sets it back.
    if (status == 0) save_list_loadable[size_t(entry)] = 0;
}
