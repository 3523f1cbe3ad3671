#include "net/state_checksums.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ai/ai_saved_state.h"
#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

std::array<SplinterCategory, SPLINTER_CATEGORY_COUNT> splinter_categories;
std::array<ChecksumLayer, kChecksumLayerCount> checksum_layers;
ObjectChecksums object_checksums;

namespace {

constexpr int32_t kChimpBytes = 1168;
constexpr int32_t kStructureBytes = 812;
constexpr int32_t kVegBytes = 156;
constexpr int32_t kTribeBytes = 1672;
static_assert(sizeof(Tribe) == kTribeBytes);
constexpr int32_t kPlayerBytes = 14836;
static_assert(sizeof(PlayerRecord) == kPlayerBytes);
constexpr int32_t kGameChunkBytes = 29566;
constexpr int32_t kGameChunks = 18;
constexpr int32_t kGameTailBytes = 16;
constexpr int32_t kFlyBytes = 232;
constexpr int32_t kFirstSummedFly = 25;
constexpr int32_t kMoatChunkBytes = 1600;
constexpr int32_t kRegionLinkBytes = 516;
constexpr int32_t kPitchChunkBytes = 2000;
constexpr int32_t kAiPlanBytes = 28056;
constexpr int32_t kAiGridRowBytes = 3840;
constexpr uint32_t kOwnerBitsMask = 0x07070707u;

// The words of each record that are local to one machine or only drawn.
// A chimp's view words (drawn facing, frames, screen positions, map-view words) differ between
// machines that look at the game differently, and so does its selection mark.
constexpr std::array<ZeroedField, kChimpViewWords.size() + 1> chimp_local_words() {
    std::array<ZeroedField, kChimpViewWords.size() + 1> words{};
    for (size_t i = 0; i < kChimpViewWords.size(); ++i)
        words[i] = {kChimpViewWords[i].offset, kChimpViewWords[i].width};
    words.back() = {kChimpSelectionWord.offset, kChimpSelectionWord.width};
    return words;
}
constexpr auto kChimpLocalWords = chimp_local_words();
static_assert(sizeof(Chimp) == kChimpBytes);
// A structure's highlight byte is the order overlay's mark of this machine's view.
constexpr std::array<ZeroedField, 2> kStructureLocalWords = {{{603, 1}, {764, 2}}};
// The game state's tallies of the local player's losses and kills count for whoever plays at
// each machine, so every machine keeps its own; they sit in the first game element.
constexpr std::array<ZeroedField, 1> kGameLocalWords = {
    {{int32_t(offsetof(GameStateArea, unit_loss_counters)),
      int32_t(sizeof(GameStateArea::unit_loss_counters) +
              sizeof(GameStateArea::unit_kill_counters))}}};
static_assert(offsetof(GameStateArea, unit_kill_counters) ==
              offsetof(GameStateArea, unit_loss_counters) +
                  sizeof(GameStateArea::unit_loss_counters));
static_assert(offsetof(GameStateArea, unit_kill_counters) +
                  sizeof(GameStateArea::unit_kill_counters) <=
              size_t(kGameChunkBytes));
constexpr std::array<ZeroedField, 5> kPlayerLocalWords = {
    {{14500, 4}, {14504, 4}, {14508, 4}, {14512, 4}, {14800, 4}}};
constexpr std::array<ZeroedField, 14> kFlyViewWords = {{{0, 4},
                                                        {12, 2},
                                                        {14, 2},
                                                        {24, 2},
                                                        {26, 2},
                                                        {28, 2},
                                                        {32, 2},
                                                        {190, 2},
                                                        {192, 2},
                                                        {196, 4},
                                                        {200, 2},
                                                        {202, 2},
                                                        {204, 2},
                                                        {206, 2}}};

int32_t read_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int16_t read_i16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

template <typename T, size_t N>
uint8_t* row_of(std::array<T, N>& rows, int32_t row_bytes, int32_t object) {
    return reinterpret_cast<uint8_t*>(rows.data()) + size_t(object) * size_t(row_bytes);
}

constexpr int32_t kLanes = int32_t(MathHelper::kChecksumLanes);
using Blocks = std::array<const uint8_t*, MathHelper::kChecksumLanes>;
using Sums = std::array<uint32_t, MathHelper::kChecksumLanes>;

// The words a category adds whole to its record's sum.
// Chimps: the animation clock words that the routines time their steps by.
uint32_t chimp_extra(const uint8_t* r) {
    return uint32_t(read_i32(r + 60)) + uint32_t(read_i32(r + 64)) + uint32_t(read_i32(r + 68));
}

uint32_t structure_extra(const uint8_t* r) {
    uint32_t sum = 0;
    for (int32_t at : {16, 72, 76, 80, 84})
        sum += uint32_t(read_i32(r + at));
    return sum + uint32_t(int32_t(read_i16(r + 32)));
}

uint32_t no_extra(const uint8_t*) {
    return 0;
}

// A record category's sum: its bytes [from, to) with the local words as 0, plus the words it
// adds whole; objects below the first summed one count 0. Only the first `sized` objects (all
// when 0) have this size; the others, and those below `first_laned`, are summed one by one.
struct RecordSum {
    int32_t category;
    int32_t from, to;
    std::span<const ZeroedField> zeroed;
    uint32_t (*extra)(const uint8_t*);
    int32_t first_summed;
    int32_t sized = 0;
    int32_t first_laned = 0;
};

// Chimps from the status on; the tribe's first word is a reservation local to each machine.
// The tables summed whole (the game state's chunks, moat sites, region links, pitch ditches, the
// computer lords' plans and grid) are listed too, so that their objects are summed side by side.
constexpr std::array<RecordSum, 12> kRecordSums = {{
    {SPLINTER_CHI, 140, kChimpBytes, kChimpLocalWords, chimp_extra, 0},
    {SPLINTER_STR, 208, kStructureBytes, kStructureLocalWords, structure_extra, 0},
    {SPLINTER_VEG, 68, kVegBytes, {}, no_extra, 0},
    {SPLINTER_TRI, 4, kTribeBytes, {}, no_extra, 0},
    {SPLINTER_PLA, 88, kPlayerBytes, kPlayerLocalWords, no_extra, 0},
    {SPLINTER_FLY, 0, kFlyBytes, kFlyViewWords, no_extra, kFirstSummedFly},
    // The first game element, with its local tallies, is summed alone.
    {SPLINTER_GAM, 0, kGameChunkBytes, {}, no_extra, 0, kGameChunks, 1},
    {SPLINTER_MOAT, 0, kMoatChunkBytes, {}, no_extra, 0},
    {SPLINTER_TELE, 0, kRegionLinkBytes, {}, no_extra, 0},
    {SPLINTER_PIDI, 0, kPitchChunkBytes, {}, no_extra, 0},
    {SPLINTER_AI_PLAN, 0, kAiPlanBytes, {}, no_extra, 0},
    {SPLINTER_AI_GRID, 0, kAiGridRowBytes, {}, no_extra, 0},
}};

const RecordSum* record_sum_of(int32_t category) {
    for (const RecordSum& k : kRecordSums)
        if (k.category == category) return &k;
    return nullptr;
}

uint32_t record_checksum(const RecordSum& k, int32_t object) {
    if (object < k.first_summed) return 0;
    const uint8_t* r = splinter_categories[size_t(k.category)].object_bytes(object);
    return r ? sum_stored_bytes(r, k.from, k.to, k.zeroed) + k.extra(r) : 0;
}

template <int32_t Category>
uint32_t record_checksum(int32_t object) {
    return record_checksum(*record_sum_of(Category), object);
}

// The same sums with the local words masked in place of the copy: one mask per summed word, the
// last bytes of a record that is not a whole number of words making a word of their own.
std::vector<uint32_t> record_word_masks(const RecordSum& k) {
    std::vector<uint32_t> masks(size_t(k.to - k.from + 3) / 4, 0xFFFFFFFFu);
    for (const ZeroedField& f : k.zeroed)
        for (int32_t b = f.offset; b < f.offset + f.width; ++b)
            if (b >= k.from && b < k.to)
                masks[size_t(b - k.from) / 4] &= ~(0xFFu << (8 * ((b - k.from) % 4)));
    return masks;
}

// A record's last bytes beyond its whole words, as one word padded with zeros.
uint32_t padded_last_word(const uint8_t* bytes, int32_t count) {
    uint32_t word = 0;
    for (int32_t b = count / 4 * 4; b < count; ++b)
        word |= uint32_t(bytes[b]) << (8 * (b % 4));
    return word;
}

// Every object of a record category, several at a time. A last group short of a full set of
// lanes fills the spare lanes with its first object and keeps only its own sums.
void record_checksums(const RecordSum& k, int32_t* row) {
    static std::array<std::vector<uint32_t>, kRecordSums.size()> masks_by_sum;
    std::vector<uint32_t>& masks = masks_by_sum[size_t(&k - kRecordSums.data())];
    if (masks.empty()) masks = record_word_masks(k);
    const SplinterCategory& c = splinter_categories[size_t(k.category)];
    const int32_t count = k.to - k.from;
    const int32_t sized = k.sized > 0 ? std::min(k.sized, c.object_count) : c.object_count;
    int32_t o = 0;
    for (; o < k.first_summed && o < c.object_count; ++o)
        row[o] = 0;
    for (; o < k.first_laned && o < sized; ++o)
        row[o] = int32_t(c.object_checksum(o));
    for (int32_t lanes = 0; o < sized; o += lanes) {
        lanes = std::min(kLanes, sized - o);
        Blocks records{};
        for (int32_t i = 0; i < lanes; ++i)
            records[size_t(i)] = c.object_bytes(o + i);
        if (std::find(records.begin(), records.begin() + lanes, nullptr) !=
            records.begin() + lanes) {
            for (int32_t i = 0; i < lanes; ++i)
                row[o + i] = int32_t(c.object_checksum(o + i));
            continue;
        }
        std::fill(records.begin() + lanes, records.end(), records[0]);
        Blocks blocks{};
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = records[i] + k.from;
        Sums sums{};
        MathHelper::checksum_lanes(count, blocks, masks.data(), sums);
        for (int32_t i = 0; i < lanes; ++i) {
            uint32_t sum = sums[size_t(i)];
            if (count % 4 != 0) {
                sum += padded_last_word(blocks[size_t(i)], count) & masks.back();
                sum = sum << 1 | sum >> 31;
            }
            row[o + i] = int32_t(sum + k.extra(records[size_t(i)]));
        }
    }
    for (; o < c.object_count; ++o)
        row[o] = int32_t(c.object_checksum(o));
}

uint32_t game_element_checksum(int32_t object) {
    const uint8_t* r = splinter_categories[SPLINTER_GAM].object_bytes(object);
    const std::span<const ZeroedField> local = object == 0
                                                   ? std::span<const ZeroedField>(kGameLocalWords)
                                                   : std::span<const ZeroedField>();
    return r ? sum_stored_bytes(r, 0, game_element_size(object), local) : 0;
}

int32_t layer_chunks(int32_t layer) {
    if (layer == 0) return 128;
    return layer < 10 ? 64 : 32;
}

uint32_t layer_checksum(int32_t object) {
    const int32_t layer = object / 128, chunk = object % 128;
    const uint8_t* bytes = layer_chunk_bytes(layer, chunk);
    const LayerSum sum = checksum_layers[size_t(layer)].sum;
    if (!bytes || sum == LayerSum::none) return 0;
    const uint32_t mask = sum == LayerSum::owner_bits ? kOwnerBitsMask : 0xFFFFFFFFu;
    return MathHelper::checksum_masked(kLayerChunkBytes, bytes, mask);
}

// Every chunk of every layer, several chunks of a layer at a time.
void layer_checksums(int32_t* row) {
    constexpr size_t kWords = kLayerChunkBytes / 4;
    static const std::vector<uint32_t> plain(kWords, 0xFFFFFFFFu), owner(kWords, kOwnerBitsMask);
    for (int32_t layer = 0; layer < kChecksumLayerCount; ++layer) {
        int32_t* out = row + layer * 128;
        const ChecksumLayer& l = checksum_layers[size_t(layer)];
        const std::vector<uint32_t>& masks = l.sum == LayerSum::owner_bits ? owner : plain;
        int32_t chunk = 0;
        for (; l.sum != LayerSum::none && chunk + kLanes <= layer_chunks(layer); chunk += kLanes) {
            Blocks blocks{};
            for (int32_t i = 0; i < kLanes; ++i)
                blocks[size_t(i)] = layer_chunk_bytes(layer, chunk + i);
            if (std::find(blocks.begin(), blocks.end(), nullptr) != blocks.end()) break;
            Sums sums{};
            MathHelper::checksum_lanes(kLayerChunkBytes, blocks, masks.data(), sums);
            for (int32_t i = 0; i < kLanes; ++i)
                out[chunk + i] = int32_t(sums[size_t(i)]);
        }
        for (; chunk < 128; ++chunk)
            out[chunk] = int32_t(layer_checksum(layer * 128 + chunk));
    }
}

template <int32_t Category, int32_t Bytes>
uint32_t whole_record_checksum(int32_t object) {
    const uint8_t* r = splinter_categories[size_t(Category)].object_bytes(object);
    return r ? MathHelper::checksum(Bytes, r) : 0;
}

uint32_t zone_checksum(int32_t) {
    return 0;
}
uint8_t* no_bytes(int32_t) {
    return nullptr;
}

}  // namespace

uint32_t sum_stored_bytes(const uint8_t* record, int32_t from, int32_t to,
                          std::span<const ZeroedField> zeroed) {
    // The largest record summed is a game element; the scratch copy keeps the stored bytes as
    // they are while the local words are blanked.
    static std::array<uint8_t, kGameChunkBytes + 3> scratch;
    const int32_t count = std::clamp(to - from, 0, kGameChunkBytes);
    std::memcpy(scratch.data(), record + from, size_t(count));
    // A record whose size is not a whole number of words (the game elements) has its last bytes
    // summed as one word padded with zeros, so no stored byte escapes the check.
    const int32_t padded = (count + 3) / 4 * 4;
    std::memset(scratch.data() + count, 0, size_t(padded - count));
    for (const ZeroedField& f : zeroed) {
        const int32_t at = f.offset - from;
        if (at >= 0 && at + f.width <= count) std::memset(scratch.data() + at, 0, size_t(f.width));
    }
    return MathHelper::checksum(padded, scratch.data());
}

void install_checksum_sources() {
    splinter_categories = {{
        {"CHI", 10000,
         [](int32_t o) { return reinterpret_cast<uint8_t*>(&chimp_table.rows[size_t(o)]); },
         record_checksum<SPLINTER_CHI>},
        {"STR", 2000,
         [](int32_t o) {
             return reinterpret_cast<uint8_t*>(structure_table.rows.data()) +
                    size_t(o) * kStructureBytes;
         },
         record_checksum<SPLINTER_STR>},
        {"VEG", 2000,
         [](int32_t o) { return reinterpret_cast<uint8_t*>(&veg_table.rows[size_t(o)]); },
         record_checksum<SPLINTER_VEG>},
        {"TRI", 1250,
         [](int32_t o) { return reinterpret_cast<uint8_t*>(&tribe_table.rows[size_t(o)]); },
         record_checksum<SPLINTER_TRI>},
        {"PLA", 9,
         [](int32_t o) { return reinterpret_cast<uint8_t*>(&players.records[size_t(o)]); },
         record_checksum<SPLINTER_PLA>},
        {"GAM", 20,
         [](int32_t o) -> uint8_t* {
             if (o <= kGameChunks)
                 return reinterpret_cast<uint8_t*>(&players.game_state) +
                        size_t(o) * kGameChunkBytes;
             return reinterpret_cast<uint8_t*>(&ai_saved_state.castle_block);
         },
         game_element_checksum},
        {"LAY", 30 * 128, no_bytes, layer_checksum},
        {"FLY", 6000,
         [](int32_t o) { return reinterpret_cast<uint8_t*>(&fly_table.rows[size_t(o)]); },
         record_checksum<SPLINTER_FLY>},
        {"MOAT", 160,
         [](int32_t o) {
             return reinterpret_cast<uint8_t*>(world_map.moat_sites.data()) +
                    size_t(o) * kMoatChunkBytes;
         },
         whole_record_checksum<SPLINTER_MOAT, kMoatChunkBytes>},
        {"TELE", 200,
         [](int32_t o) {
             return reinterpret_cast<uint8_t*>(map_search.links.data()) +
                    size_t(o) * kRegionLinkBytes;
         },
         whole_record_checksum<SPLINTER_TELE, kRegionLinkBytes>},
        {"PIDI", 40,
         [](int32_t o) {
             return reinterpret_cast<uint8_t*>(world_map.pitch_ditches.data()) +
                    size_t(o) * kPitchChunkBytes;
         },
         whole_record_checksum<SPLINTER_PIDI, kPitchChunkBytes>},
        {"ZONE", 40, no_bytes, zone_checksum},
        {"AI_PLAN", 9,
         [](int32_t o) { return row_of(ai_saved_state.castle_plans, kAiPlanBytes, o); },
         whole_record_checksum<SPLINTER_AI_PLAN, kAiPlanBytes>},
        {"AI_GRID", 80,
         [](int32_t o) { return row_of(ai_saved_state.castle_grid, kAiGridRowBytes, o); },
         whole_record_checksum<SPLINTER_AI_GRID, kAiGridRowBytes>},
    }};

    auto layer = [](auto& tiles, LayerSum sum) {
        return ChecksumLayer{reinterpret_cast<uint8_t*>(tiles.data()), int32_t(sizeof(tiles)), sum};
    };
    WorldMap& w = world_map;
    checksum_layers = {};
    checksum_layers[0] = layer(w.logic_layer, LayerSum::plain);
    checksum_layers[3] = layer(w.veg_layer, LayerSum::plain);
    checksum_layers[4] = layer(w.structure_layer, LayerSum::plain);
    checksum_layers[5] = layer(w.chimp_head_layer, LayerSum::plain);
    checksum_layers[6] = layer(w.fly_head_layer, LayerSum::plain);
    checksum_layers[8] = layer(w.region_layer, LayerSum::plain);
    checksum_layers[10] = layer(w.damage_layer, LayerSum::plain);
    checksum_layers[12] = layer(w.owner_layer, LayerSum::owner_bits);
    checksum_layers[13] = layer(w.move_flags_layer, LayerSum::plain);
    checksum_layers[14] = layer(w.fire_layer, LayerSum::plain);
    checksum_layers[15] = layer(w.height_layer, LayerSum::plain);
    checksum_layers[16] = layer(w.attack_point_map, LayerSum::plain);
    checksum_layers[17] = layer(w.castle_area_map, LayerSum::plain);
    checksum_layers[18] = layer(w.danger_layer, LayerSum::plain);
    checksum_layers[19] = layer(w.death_mark_map, LayerSum::plain);
    for (size_t p = 0; p < 9; ++p)
        checksum_layers[20 + p] = layer(w.player_tile_maps[p], LayerSum::plain);
}

int32_t game_element_size(int32_t element) {
    if (element < kGameChunks) return kGameChunkBytes;
    return element == kGameChunks ? kGameTailBytes : int32_t(sizeof ai_saved_state.castle_block);
}

uint8_t* layer_chunk_bytes(int32_t layer, int32_t chunk) {
    if (layer < 0 || layer >= kChecksumLayerCount || chunk < 0 || chunk >= layer_chunks(layer))
        return nullptr;
    const ChecksumLayer& l = checksum_layers[size_t(layer)];
    const size_t at = size_t(chunk) * kLayerChunkBytes;
    if (!l.bytes || at + kLayerChunkBytes > size_t(l.byte_count)) return nullptr;
    return l.bytes + at;
}

uint32_t object_checksum(int32_t category, int32_t object) {
    if (category < 0 || category >= SPLINTER_CATEGORY_COUNT) return 0;
    const SplinterCategory& c = splinter_categories[size_t(category)];
    if (object < 0 || object >= c.object_count || !c.object_checksum) return 0;
    return c.object_checksum(object);
}

void category_object_checksums(int32_t category, int32_t* row) {
    if (const RecordSum* k = record_sum_of(category)) return record_checksums(*k, row);
    if (category == SPLINTER_LAY) return layer_checksums(row);
    for (int32_t o = 0; o < splinter_categories[size_t(category)].object_count; ++o)
        row[o] = int32_t(object_checksum(category, o));
}

void ObjectChecksums::allocate() {
    for (size_t c = 0; c < tables.size(); ++c)
        tables[c].assign(size_t(splinter_categories[c].object_count) * 9, 0);
}

int32_t* ObjectChecksums::row(int32_t category, int32_t slot) {
    auto& t = tables[size_t(category)];
    return t.data() + size_t(slot) * size_t(splinter_categories[size_t(category)].object_count);
}
