/*
 * Building blocks for chore handlers: they move fields between variables and the payload, check
 * what arrives and look up who owns a thing. The session's chore_mode sets the direction, so one
 * list of calls serves both ways: packing writes the payload, applying reads it, and size mode
 * moves nothing. Fields have no tags, so both directions must name them in the same order and
 * width. The refuse functions report a reason to the session and return false, which lets a
 * handler leave in one statement.
 */
#include "net/chore_fields.h"

#include <algorithm>
#include <type_traits>

#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

// Returns true only when applying, the moment a handler may act on chore_args. A width may be 1 to
// 4 bytes. extra_bytes is counted in the size but not moved here; it makes room for blocks sent
// with transfer_chore_block.
bool transfer_chore_fields(std::initializer_list<ChoreField> fields, int32_t extra_bytes) {
    NetSession& n = net_session;
    int32_t size = extra_bytes;
    for (const ChoreField& f : fields)
        size += f.width;
    n.payload_size = size;
    if (n.chore_mode == CHORE_MODE_SIZE) return false;
    const bool unpack = n.chore_mode == CHORE_MODE_APPLY;
    for (const ChoreField& f : fields) {
        // A word outside 0 to 5 has no argument behind it: it packs as zeros and is read and
        // dropped, which keeps later fields in place.
        int32_t* word =
            f.word >= 0 && f.word < kChoreArgCount ? &n.chore_args[size_t(f.word)] : nullptr;
        uint8_t bytes[4] = {};
        if (!unpack) {
            // The low bytes of the word, little-endian whatever the machine.
            const uint32_t v = word ? uint32_t(*word) : 0;
            for (int32_t i = 0; i < f.width; ++i)
                bytes[i] = uint8_t(v >> (8 * i));
            n.copy_chore_bytes(bytes, f.width, true, false);
            continue;
        }
        n.copy_chore_bytes(bytes, f.width, true, true);
        uint32_t v = 0;
        for (int32_t i = 0; i < f.width; ++i)
            v |= uint32_t(bytes[i]) << (8 * i);
        // Extends the sign of a short field: for one byte, 0xFE becomes 0x7E after the xor, and
        // minus 0x80 gives -2, while 5 stays 5.
        if (f.is_signed && f.width < 4) {
            const uint32_t sign = 1u << (8 * f.width - 1);
            v = (v ^ sign) - sign;
        }
        if (word) *word = int32_t(v);
    }
    return unpack;
}

void transfer_chore_block(uint8_t* pack_from, uint8_t* apply_into, int32_t bytes) {
    NetSession& n = net_session;
    if (n.chore_mode == CHORE_MODE_PACK) n.copy_chore_bytes(pack_from, bytes, true, false);
    if (n.chore_mode == CHORE_MODE_APPLY) n.copy_chore_bytes(apply_into, bytes, true, true);
}

void start_immediate_chore(int32_t size) {
    NetSession& n = net_session;
    n.payload_size = size;
    n.chore_record(n.current_chore).due_turn = 0;
}

// The other three arguments are zeroed, so none is left over from an earlier chore.
bool issue_chore_with_args(int32_t type, int32_t a0, int32_t a1, int32_t a2) {
    net_session.chore_args = {a0, a1, a2, 0, 0, 0};
    return net_session.issue_chore(type);
}

void immediate_field(void* variable, int32_t bytes) {
    NetSession& n = net_session;
    if (n.chore_mode == CHORE_MODE_SIZE) return;
    n.copy_chore_bytes(variable, bytes, false, n.chore_mode == CHORE_MODE_APPLY);
}

// Call it after the last immediate_field: packing switches the mode to apply, and a later field
// would then be read instead of written.
bool here_too_fields_read() {
    NetSession& n = net_session;
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return false;
    }
    return n.chore_mode == CHORE_MODE_APPLY;
}

namespace {

// Succeeds only for a name that ends within its field, fits out with its terminator, uses 8-bit
// characters and passes the folder check. On refusal out is left empty, so no half-taken name
// remains.
template <typename Unit>
bool take_name(std::span<const Unit> field, std::span<char> out) {
    std::fill(out.begin(), out.end(), char(0));
    const auto end = std::find(field.begin(), field.end(), Unit(0));
    const size_t length = size_t(end - field.begin());
    const bool narrow = std::all_of(
        field.begin(), end, [](Unit c) { return uint32_t(std::make_unsigned_t<Unit>(c)) < 0x100; });
    if (end == field.end() || length >= out.size() || !narrow) return false;
    for (size_t i = 0; i < length; ++i)
        out[i] = char(field[i]);
    if (FileManager::name_stays_in_folder(out.data())) return true;
    std::fill(out.begin(), out.end(), char(0));
    return false;
}

}  // namespace

bool take_wide_file_name(std::span<const char16_t> field, std::span<char> out) {
    return take_name(field, out);
}

bool take_file_name(std::span<const char> field, std::span<char> out) {
    return take_name(field, out);
}

void widen_name(const char* name, std::span<char16_t> field) {
    std::fill(field.begin(), field.end(), char16_t(0));
    for (size_t i = 0; i + 1 < field.size() && name[i] != 0; ++i)
        field[i] = char16_t(uint8_t(name[i]));
}

// The -1 for a tile outside the play area can go straight to structure_on_tile, which answers 0
// for it.
int32_t chore_tile(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y) ? map_rows.tile_index(x, y) : -1;
}

// A result of 0 means the chore has already been refused, so the caller just returns.
int32_t chore_issuer() {
    const int32_t slot = net_session.issuer_slot;
    if (slot >= 1 && slot < kSlotCount) return slot;
    net_session.refuse_chore(ChoreRefusal::no_slot);
    return 0;
}

bool refuse_bad_payload() {
    net_session.refuse_chore(ChoreRefusal::bad_payload);
    return false;
}

bool refuse_not_owner() {
    net_session.refuse_chore(ChoreRefusal::not_owner);
    return false;
}

bool refuse_editor_only() {
    net_session.refuse_chore(ChoreRefusal::editor_only);
    return false;
}

bool refuse_not_offered() {
    net_session.refuse_chore(ChoreRefusal::not_offered);
    return false;
}

int32_t chimp_owner(int32_t row) {
    return ChimpTable::valid_row(row) ? chimp_table[row].player : 0;
}

int32_t tribe_owner(int32_t row) {
    return row > 0 ? tribe_table.owner(row) : 0;
}

int32_t structure_owner(int32_t row) {
    return structure_table.owner(row);
}

int32_t structure_serial(int32_t row) {
    return structure_table.serial(row);
}

int32_t structure_type(int32_t row) {
    return structure_table.structure_type(row);
}

int32_t structure_on_tile(int32_t tile) {
    if (tile < 0 || tile >= kTileCount) return 0;
    const int32_t row = world_map.structure_layer[size_t(tile)];
    return row > 0 && row < kStructureRows ? row : 0;
}

// Owner 0 is what chimp_owner and tribe_owner give for rows they reject; without the first test,
// an issuer of 0 would match it.
bool issuer_owns(int32_t owner, int32_t issuer) {
    return owner != 0 && owner == issuer;
}

bool in_map_editor() {
    return game_session.game_mode == GAME_MODE_MAP_EDITOR;
}
