#pragma once
// Saving a network game: every machine writes the same game state at the same turn, each into its
// own file, while the game stands still until the host has heard from every player; the host
// also saves by itself every few minutes. Machines other than the host name their files by an
// encoding of the name's UTF-16 text, which needs no code page and only safe characters.
#include <array>
#include <cstdint>
#include <span>

#include "engine/files/file_manager.h"

// The streaming encoder of save names: six bits a character from an alphabet of letters, digits,
// '+' and '$', with no padding.
struct NameEncoder {
    int32_t step;
    uint32_t carried;
    int32_t groups;

    void reset() { step = 0, carried = 0, groups = 0; }
};

char name_encode_digit(int32_t value);
// Encodes the bytes into output, which the caller has zeroed and sized for them; returns the
// number of characters written.
int32_t name_encode_bytes(NameEncoder& state, const uint8_t* input, int32_t count, char* output);

// A save name travels as 33 UTF-16 code units.
constexpr int32_t kSaveNameUnits = 33;
constexpr int32_t kSaveNameBytes = kSaveNameUnits * 2;
constexpr int32_t kEncodedNameBytes = 120;
using WireSaveName = std::array<uint8_t, kSaveNameBytes>;

// The 8-bit name as it travels: each byte one code unit, cut to the field.
WireSaveName wire_save_name(const char* name);
// The file name a machine other than the host saves a name under: the encoding of the name's
// code units up to its first zero, zero-terminated.
std::array<char, kEncodedNameBytes> encoded_save_name(const WireSaveName& name);
// The set-up block's save name for a name that arrived: the 8-bit name on the host, the encoded
// one elsewhere.
void take_arrived_save_name(const WireSaveName& name);

// The player hears which file could not be loaded or saved ("load", "save") and why, in the
// chat lines and on stderr; the old file stays.
void report_file_failure(const char* action, const char* file, const char* reason);

// Writes the current game under the set-up block's save name (".msv" in the saves folder) with
// the saved turn and checksum in its header. A name that would leave the folder or a file that
// cannot be written keeps the old file and tells the player which file and why; false then.
bool save_game_now(int32_t autosave);

// Asks every machine to save the game under this name (the set-up block's save name takes it)
// at the chore's turn; `autosave` 1 for the host's timed save. False when the chore cannot go.
bool issue_network_save(const char* name, int32_t autosave);

// The handlers of the saving and loading chores. Loading and the save list's checks come from the
// host only.
void chore_save_game();
void chore_save_done();
void chore_resume_after_save();
void chore_load_game();
void chore_check_save_file();
void chore_save_file_status();

// The host's load list: whether each entry may be loaded by every machine (0 when some machine
// lacks the save or holds another).
extern std::array<int32_t, kListSize> save_list_loadable;
// The number of entries the load list holds.
extern int32_t save_list_count;
