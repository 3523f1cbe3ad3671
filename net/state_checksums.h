#pragma once
// The state checksums: the game state in fourteen categories of objects, each object summed by
// its category's routine over its stored bytes. Words that only the local machine writes (what
// the map view draws, the local selection, local reservations) are taken as 0, so machines that
// differ only in what they show agree.
//
// Each category reads its objects through `object_bytes`, which points at the stored rows (plain
// structs with their reserved bytes spelled out and zeroed, so that the bytes summed are the
// bytes stored); the castle planner's plans, grid and block are its saved-state record's.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

enum : int32_t {
    SPLINTER_CHI = 0,
    SPLINTER_STR = 1,
    SPLINTER_VEG = 2,
    SPLINTER_TRI = 3,
    SPLINTER_PLA = 4,
    SPLINTER_GAM = 5,
    SPLINTER_LAY = 6,
    SPLINTER_FLY = 7,
    SPLINTER_MOAT = 8,
    SPLINTER_TELE = 9,
    SPLINTER_PIDI = 10,
    SPLINTER_ZONE = 11,
    SPLINTER_AI_PLAN = 12,
    SPLINTER_AI_GRID = 13,
    SPLINTER_CATEGORY_COUNT = 14,
};

// A stored field taken as 0 by a category's sum.
struct ZeroedField {
    int32_t offset;
    int32_t width;
};

// One map layer as the layer category sees it.
enum class LayerSum : uint8_t { none, plain, owner_bits };
struct ChecksumLayer {
    uint8_t* bytes;  // null: not stored yet, its chunks stay 0
    int32_t byte_count;
    LayerSum sum;
};
constexpr int32_t kChecksumLayerCount = 30;
constexpr int32_t kLayerChunkBytes = 2512;

struct SplinterCategory {
    const char* name;
    int32_t object_count;
    // The stored bytes of one object, null when it has none (those objects sum to 0).
    uint8_t* (*object_bytes)(int32_t object);
    // The object's checksum from those bytes.
    uint32_t (*object_checksum)(int32_t object);
};

extern std::array<SplinterCategory, SPLINTER_CATEGORY_COUNT> splinter_categories;
extern std::array<ChecksumLayer, kChecksumLayerCount> checksum_layers;

// Points every category and layer at its stored rows; the owners' tables override afterwards.
void install_checksum_sources();

// Sums the words of bytes [from, to) of a record with the given fields taken as 0: the
// rotate-add checksum of the engine, so every machine and every category sums alike.
uint32_t sum_stored_bytes(const uint8_t* record, int32_t from, int32_t to,
                          std::span<const ZeroedField> zeroed);

uint32_t object_checksum(int32_t category, int32_t object);
// Every object's checksum of the category into row, as object_checksum gives them, several
// objects at a time where their layout allows.
void category_object_checksums(int32_t category, int32_t* row);

// The stored bytes of one chunk of a layer, null when the layer is not stored or the chunk lies
// outside it; what the layer entries sum and a repair overwrites.
uint8_t* layer_chunk_bytes(int32_t layer, int32_t chunk);
// The bytes of a game element: a chunk of the players' game state, its tail, or the castle block.
int32_t game_element_size(int32_t element);

// The per-object checksums of every slot, by category (slot-major rows of object_count).
struct ObjectChecksums {
    std::array<std::vector<int32_t>, SPLINTER_CATEGORY_COUNT> tables;
    void allocate();
    int32_t* row(int32_t category, int32_t slot);
};
extern ObjectChecksums object_checksums;
