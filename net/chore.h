#pragma once
// Chores: every command that changes the game travels as one, in single player too, so that all
// machines apply the same commands at the same turn in the same order. The record, the type
// numbers, the class and payload size of each type, and the handler table.
#include <array>
#include <cstdint>

enum : int32_t {
    CHORE_HEARTBEAT = 0,
    CHORE_UNUSED_1 = 1,
    CHORE_QUERY_HOST = 2,
    CHORE_HOST_REPLY = 3,
    CHORE_JOIN_SESSION = 4,
    CHORE_ASSIGN_SLOT = 5,
    CHORE_SLOT_TABLE = 6,
    CHORE_VERSION_STAMP = 7,
    CHORE_UNUSED_8 = 8,
    CHORE_HOST_HELLO = 9,
    CHORE_PLAYER_INFO = 10,
    CHORE_START_GAME = 11,
    CHORE_CHECKSUM_REPORT = 12,
    CHORE_SLOT_STATE = 13,
    CHORE_CHAT = 14,
    CHORE_CLEAR_SHARED_SELECTION = 15,
    CHORE_SHARE_SELECTION = 16,
    CHORE_MOVE_TRIBE = 17,
    CHORE_EDITOR_ERASE = 18,
    CHORE_EDITOR_CLEAR_TERRAIN = 19,
    CHORE_EDITOR_RAISE_LOWER = 20,
    CHORE_EDITOR_PAINT_TERRAIN = 21,
    CHORE_EDITOR_SMOOTH = 22,
    CHORE_EDITOR_SET_HEIGHT = 23,
    CHORE_EDITOR_SET_PLATEAU = 24,
    CHORE_BUILD_WALL_LINE = 25,
    CHORE_EDITOR_PLACE_OBJECT = 26,
    CHORE_EDITOR_FLOOD = 27,
    CHORE_PLACE_STRUCTURE = 28,
    CHORE_DEMOLISH_STRUCTURE = 29,
    CHORE_UNUSED_30 = 30,
    CHORE_RECRUIT = 31,
    CHORE_UNUSED_32 = 32,
    CHORE_SET_PRODUCT = 33,
    CHORE_SET_TAX = 34,
    CHORE_SET_RATIONS = 35,
    CHORE_ORDER_TRIBE = 36,
    CHORE_SET_RAISE_STATE = 37,
    CHORE_MARKET_TRADE = 38,
    CHORE_SAVE_GAME = 39,
    CHORE_LOAD_GAME = 40,
    CHORE_DEMOLISH_TILE = 41,
    CHORE_PLACE_CHIMP = 42,
    CHORE_TOGGLE_STRUCTURE_TYPE = 43,
    CHORE_SPAWN_ANIMALS = 44,
    CHORE_SET_GATE_STATE = 45,
    CHORE_OBJECT_CHECKSUMS = 46,
    CHORE_SELECT_MAP = 47,
    CHORE_CHECK_MAP_FILE = 48,
    CHORE_MAP_FILE_STATUS = 49,
    CHORE_CHECK_SAVE_FILE = 50,
    CHORE_SAVE_FILE_STATUS = 51,
    CHORE_GAME_SETTINGS = 52,
    CHORE_LOAD_SLOT_MAP = 53,
    CHORE_SPLINTER_DETECTED = 54,
    CHORE_RESYNC_DONE = 55,
    CHORE_RESYNC_CHIMP = 56,
    CHORE_RESYNC_STRUCTURE = 57,
    CHORE_RESYNC_VEG = 58,
    CHORE_RESYNC_TRIBE = 59,
    CHORE_RESYNC_PLAYER = 60,
    CHORE_RESYNC_GAME_ELEMENT = 61,
    CHORE_RESYNC_FLY = 62,
    CHORE_RESYNC_BYTE_LAYER = 63,
    CHORE_RESYNC_WORD_LAYER = 64,
    CHORE_RESYNC_LOGIC_LAYER = 65,
    CHORE_RESYNC_ACK = 66,
    CHORE_RESYNC_END = 67,
    CHORE_REPAIR_STRUCTURE = 68,
    CHORE_PLACE_TILE_FLY = 69,
    CHORE_SET_TRIBE_STANCE = 70,
    CHORE_SET_TRIBE_WAYPOINT = 71,
    CHORE_ADD_TO_SHARED_SELECTION = 72,
    CHORE_SHARE_TRIBE_SELECTION = 73,
    CHORE_RELEASE_DOGS = 74,
    CHORE_UNDO_PLACEMENT = 75,
    CHORE_UNDO_TILES = 76,
    CHORE_PLAYER_QUIT = 77,
    CHORE_DESELECT_CHIMP = 78,
    CHORE_REPAIR_TILE_LISTS = 79,
    CHORE_RESYNC_MOAT = 80,
    CHORE_RESYNC_TELEPORT = 81,
    CHORE_RESYNC_PITCH_DITCH = 82,
    CHORE_CHANGE_TEAM = 83,
    CHORE_RESYNC_ZONE = 84,
    CHORE_KICK_PLAYER = 85,
    CHORE_RESUPPLY_SIEGE = 86,
    CHORE_RESYNC_STEP = 87,
    CHORE_RESYNC_STEP_ACK = 88,
    CHORE_END_GAME = 89,
    CHORE_RESYNC_BEGIN = 90,
    CHORE_VOTE_END = 91,
    CHORE_VOTE_END_ANSWER = 92,
    CHORE_SAVE_DONE = 93,
    CHORE_RESUME_AFTER_SAVE = 94,
    CHORE_DROP_PLAYER = 95,
    CHORE_SET_PLAYER_NAME = 96,
    CHORE_REMOVE_TILE_FLY = 97,
    CHORE_PLAYER_STALLED = 98,
    CHORE_STALL_COUNT = 99,
    CHORE_SPLINTER_TOTALS = 100,
    CHORE_SPLINTER_CATEGORIES = 101,
    CHORE_SET_PLAYER_MARKER = 102,
    CHORE_CHECK_MAP = 103,
    CHORE_MAP_STATUS = 104,
    CHORE_MAP_TRANSFER_BEGIN = 105,
    CHORE_MAP_TRANSFER_DATA = 106,
    CHORE_MAP_TRANSFER_ACK = 107,
    CHORE_UNUSED_108 = 108,
    CHORE_UNUSED_109 = 109,
    CHORE_TEAM_TABLE = 110,
    CHORE_UNUSED_111 = 111,
    CHORE_SET_COMPUTER_PLAYER = 112,
    CHORE_DIPLOMACY = 113,
    CHORE_RESYNC_AI_PLAN = 114,
    CHORE_RESYNC_AI_GRID = 115,
    CHORE_LAYOUT_SUMS = 116,
    CHORE_FACE_ROW = 117,
    CHORE_REMOVE_COMPUTER_PLAYER = 118,
    CHORE_USE_POWER = 119,
    // A Just-build map's called army and called event: the popup sends them, so the troops and
    // effects come at the chore's turn, where replays and saves see them.
    CHORE_SEND_CALLED_ARMY = 120,
    CHORE_CALL_EVENT = 121,
    // The tutorial sets the town back for its next lessons through a chore, so that the game
    // state changes at a turn like every other command.
    CHORE_SETTLE_TUTORIAL_TOWN = 122,
    CHORE_TYPE_COUNT = 123,
};

enum : uint8_t {
    CHORE_STATUS_FREE = 0,
    CHORE_STATUS_PENDING = 1,
    CHORE_STATUS_DONE = 10,
};

enum : int32_t {
    CHORE_MODE_APPLY = 0,
    CHORE_MODE_PACK = 1,
    CHORE_MODE_SIZE = 2,
};

constexpr int32_t kChoreRingSize = 200;
constexpr int32_t kChorePayloadBytes = 1260;
// The largest payload a chore carries: the object checksums with every category flagged. The
// immediate buffer and the packet buffers hold it whole on every machine.
constexpr int32_t kLargestChorePayload = 102592;
constexpr int32_t kImmediateBufferBytes = kLargestChorePayload;
constexpr int32_t kMaxDueChores = 100;
constexpr int32_t kChoreArgCount = 6;
// Due turns travel in three bytes.
constexpr int32_t kDueTurnMask = 0xFFFFFF;

inline bool chore_is_pending(uint8_t status) {
    return status >= 1 && status <= 9;
}

struct Chore {
    int32_t due_turn;  // 0 or less: an immediate chore
    int32_t player_id;
    uint8_t type;
    uint8_t status;
    std::array<uint8_t, kChorePayloadBytes> payload;
    uint16_t reserved;
    // The order in which this machine took the chore in. Chores of one issuer arrive in the
    // order they were issued, so ordering a slot's due chores by it is the same everywhere,
    // whichever ring records they happen to occupy.
    uint32_t sequence;
};

enum class ChoreClass : uint8_t {
    none,       // never travels: heartbeat bytes and unused numbers
    scheduled,  // waits in the ring for its due turn
    immediate,  // applied where it arrives, not on the sender
    here_too,   // immediate, and applied on the sender as well
};

struct ChoreTypeInfo {
    const char* name;
    ChoreClass chore_class;
    int32_t payload_size;  // -1: computed by the handler
};

extern const std::array<ChoreTypeInfo, CHORE_TYPE_COUNT> chore_type_info;

using ChoreHandler = void (*)();
extern const std::array<ChoreHandler, CHORE_TYPE_COUNT> chore_handler_table;
