#pragma once
// The one walk over a chore's fields that every handler shares: pack the argument words into the
// payload, tell the payload size, or read the payload back into the cleared words, by a list of
// field widths. Also the checks every game command makes before it acts for its issuer.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "net/net_session.h"

// One field: its width in bytes, whether it is sign-extended when read back, and the argument
// word it is packed from and read into (-1: a byte that is always zero).
struct ChoreField {
    int8_t width;
    bool is_signed;
    int8_t word;
};

constexpr ChoreField u8(int8_t word) {
    return {1, false, word};
}
constexpr ChoreField s8(int8_t word) {
    return {1, true, word};
}
constexpr ChoreField u16(int8_t word) {
    return {2, false, word};
}
constexpr ChoreField s16(int8_t word) {
    return {2, true, word};
}
constexpr ChoreField u32(int8_t word) {
    return {4, false, word};
}
constexpr ChoreField zero_byte() {
    return {1, false, -1};
}

// Walks the fields in the current mode; true only in apply mode, once the words hold the payload.
bool transfer_chore_fields(std::initializer_list<ChoreField> fields, int32_t extra_bytes = 0);
// The common start of an immediate handler (one that acts at once, outside the ring): its
// payload size, and the due turn 0 that keeps it out of the ring.
void start_immediate_chore(int32_t size);
// Copies one field of an immediate chore's buffer in the current mode.
void immediate_field(void* variable, int32_t bytes);
// After a here-too chore's fields: packing marks it to be applied on this machine as well;
// true only in apply mode, when the fields hold what arrived.
bool here_too_fields_read();
// Copies a block of game state into or out of the payload after the word fields.
void transfer_chore_block(uint8_t* pack_from, uint8_t* apply_into, int32_t bytes);
// Issues a chore with these argument words, the others zero.
bool issue_chore_with_args(int32_t type, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0);
// A player slot 1..8.
constexpr bool is_player_slot(int32_t slot) {
    return slot >= 1 && slot < kSlotCount;
}

// File names that arrive in a chore, as a UTF-16 field or an 8-bit one: taken into out (zeroed
// first) only when the name ends inside its field and inside out, every unit fits a byte and the
// name stays in its folder; false (out empty) otherwise.
bool take_wide_file_name(std::span<const char16_t> field, std::span<char> out);
bool take_file_name(std::span<const char> field, std::span<char> out);
// An 8-bit name widened into a UTF-16 field, a unit a byte, cut to keep the field's end.
void widen_name(const char* name, std::span<char16_t> field);

// The tile index of (x, y) when it lies in the play area, else -1.
int32_t chore_tile(int32_t x, int32_t y);

// The player a game command acts for; refuses the chore (and gives 0) for an issuer without one.
int32_t chore_issuer();
// Refuses the chore as carrying a value out of its range; false, for `return refuse...`.
bool refuse_bad_payload();
bool refuse_not_owner();
bool refuse_editor_only();
bool refuse_not_offered();

// Owners of rows, read from the stored records; 0 outside the tables.
int32_t chimp_owner(int32_t row);
int32_t tribe_owner(int32_t row);
int32_t structure_owner(int32_t row);
int32_t structure_serial(int32_t row);
int32_t structure_type(int32_t row);
int32_t structure_on_tile(int32_t tile);

// A command acts for its issuer only: what belongs to another player, a computer lord's included,
// is not his to command.
bool issuer_owns(int32_t owner, int32_t issuer);
// The map editor is shown; everywhere else is a game, where the editor's chores are refused.
bool in_map_editor();
