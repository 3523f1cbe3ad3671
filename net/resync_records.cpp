// The repair's records: the host sends its copy of each differing object, and every other
// machine writes it over its own. One handler serves every record chore, by a table of what each
// carries; the objects are the ones the state checksums sum.
#include <algorithm>
#include <array>
#include <cstring>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "net/splinter_chores.h"

namespace {

// A local word the host sends as 0 and each machine keeps: a chimp's selection, a tribe's
// reservation.
struct KeptWord {
    int32_t offset;
    int32_t width;
};

struct RecordKind {
    int32_t chore;
    int32_t category;
    int32_t bytes;  // the record after its number (the layers: after the layer and the chunk)
    int32_t first_layer, last_layer;  // the layer chores' layers; -1 for the others
    KeptWord kept;
};

constexpr int32_t kNoLayer = -1;

// clang-format off
constexpr std::array<RecordKind, 16> kRecordKinds = {{
    {CHORE_RESYNC_CHIMP, SPLINTER_CHI, 1168, kNoLayer, kNoLayer, {kChimpSelectionWord.offset, kChimpSelectionWord.width}},
    {CHORE_RESYNC_STRUCTURE, SPLINTER_STR, 812, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_VEG, SPLINTER_VEG, 156, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_TRIBE, SPLINTER_TRI, 1672, kNoLayer, kNoLayer, {2, 2}},
    {CHORE_RESYNC_PLAYER, SPLINTER_PLA, 14836, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_GAME_ELEMENT, SPLINTER_GAM, 29566, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_FLY, SPLINTER_FLY, 232, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_BYTE_LAYER, SPLINTER_LAY, kLayerChunkBytes, 10, 28, {}},
    {CHORE_RESYNC_WORD_LAYER, SPLINTER_LAY, kLayerChunkBytes, 1, 9, {}},
    {CHORE_RESYNC_LOGIC_LAYER, SPLINTER_LAY, kLayerChunkBytes, 0, 0, {}},
    {CHORE_RESYNC_MOAT, SPLINTER_MOAT, 1600, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_TELEPORT, SPLINTER_TELE, 516, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_PITCH_DITCH, SPLINTER_PIDI, 2000, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_ZONE, SPLINTER_ZONE, 6400, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_AI_PLAN, SPLINTER_AI_PLAN, 28056, kNoLayer, kNoLayer, {}},
    {CHORE_RESYNC_AI_GRID, SPLINTER_AI_GRID, 3840, kNoLayer, kNoLayer, {}},
}};
// clang-format on

const RecordKind* record_kind(int32_t chore) {
    for (const RecordKind& k : kRecordKinds)
        if (k.chore == chore) return &k;
    return nullptr;
}

// The stored bytes the record stands for and how many of them it covers; null when the number
// names nothing of the table.
uint8_t* record_object(const RecordKind& k, int32_t number, int32_t chunk, int32_t& bytes) {
    bytes = k.bytes;
    if (k.first_layer != kNoLayer) {
        if (number < k.first_layer || number > k.last_layer) return nullptr;
        return layer_chunk_bytes(number, chunk);
    }
    if (number < 0 || number >= splinter_categories[size_t(k.category)].object_count)
        return nullptr;
    if (k.category == SPLINTER_GAM) bytes = game_element_size(number);
    return splinter_categories[size_t(k.category)].object_bytes(number);
}

}  // namespace

void chore_resync_record() {
    NetSession& n = net_session;
    const RecordKind* k = record_kind(n.chore_record(n.current_chore).type);
    if (!k) return;
    const bool layer = k->first_layer != kNoLayer;
    n.payload_size = 4 + (layer ? 4 : 0) + k->bytes;
    n.chore_record(n.current_chore).due_turn = 0;
    if (n.chore_mode == CHORE_MODE_SIZE) return;

    // The record is built, and read back, whole in a scratch copy, so a record that arrives in
    // part never shows.
    static std::array<uint8_t, 29566> scratch;
    int32_t number = n.chore_args[0], chunk = layer ? n.chore_args[1] : 0, bytes = 0;
    const bool pack = n.chore_mode == CHORE_MODE_PACK;
    uint8_t* object = pack ? record_object(*k, number, chunk, bytes) : nullptr;
    scratch.fill(0);
    if (object) std::memcpy(scratch.data(), object, size_t(bytes));
    if (k->kept.width) std::memset(scratch.data() + k->kept.offset, 0, size_t(k->kept.width));
    n.copy_chore_bytes(&number, 4, false, !pack);
    if (layer) n.copy_chore_bytes(&chunk, 4, false, !pack);
    n.copy_chore_bytes(scratch.data(), k->bytes, false, !pack);
    if (pack) {
        // The host applies its own records too, and keeps its state as it is.
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.is_host) return;
    object = record_object(*k, number, chunk, bytes);
    if (!object) return n.refuse_chore(ChoreRefusal::bad_payload);
    if (k->kept.width)
        std::memcpy(scratch.data() + k->kept.offset, object + k->kept.offset,
                    size_t(k->kept.width));
    std::memcpy(object, scratch.data(), size_t(bytes));
    if (k->category == SPLINTER_CHI) chimp_table.rows_written();
}
