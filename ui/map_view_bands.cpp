// The bands' side of the map view's words: each band draws against the words as they stood when
// the frame began, changes its own copies, and keeps the changes its own grid rows made.
#include <algorithm>

#include "engine/gfx/sprite_bank.h"
#include "structures/placement_preview.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "world/world_map.h"

namespace {

// The band's copy of row `row` of `table`, taken from the table the first time this frame.
template <class T>
T& copy_of(WordCopies<T>& copies, std::span<T> table, int32_t row, const DrawBand& band) {
    if (copies.value.size() != table.size()) {
        copies.value.assign(table.size(), T{});
        copies.stamp.assign(table.size(), 0);
    }
    const size_t r = size_t(row);
    if (copies.stamp[r] != band.frame_number) {
        copies.stamp[r] = band.frame_number;
        copies.value[r] = table[r];
        if (band.owns) copies.kept.push_back(row);
    }
    return copies.value[r];
}

template <class T>
void keep_copies(WordCopies<T>& copies, T* table) {
    for (const int32_t row : copies.kept)
        table[size_t(row)] = copies.value[size_t(row)];
    copies.kept.clear();
}

}  // namespace

ChimpViewWords& drawn_chimp_words(int32_t row) {
    if (!map_drawing_band) return map_view.chimp_words[size_t(row)];
    return copy_of(map_drawing_band->chimp_words, std::span<ChimpViewWords>(map_view.chimp_words),
                   row, *map_drawing_band);
}

int16_t& drawn_word(std::span<int16_t> table, int32_t row) {
    if (!map_drawing_band) return table[size_t(row)];
    for (WordCopies<int16_t>& c : map_drawing_band->words) {
        if (c.table != nullptr && c.table != table.data()) continue;
        c.table = table.data();
        return copy_of(c, table, row, *map_drawing_band);
    }
    // More tables than the band has room for is a fault of this file; draw from the table.
    return table[size_t(row)];
}

void count_ambient(int32_t kind) {
    if (!map_drawing_band) return hear_ambient_source(kind);
    if (map_drawing_band->owns && kind >= 0 && kind < int32_t(map_drawing_band->ambient.size()))
        ++map_drawing_band->ambient[size_t(kind)];
}

void count_structure_tile(int32_t row) {
    if (!map_drawing_band) {
        ++map_view.structure_tiles_drawn[size_t(row)];
    } else if (map_drawing_band->owns) {
        map_drawing_band->structure_tiles.resize(kViewStructureRows);
        ++map_drawing_band->structure_tiles[size_t(row)];
    }
}

namespace {

// A preview lasts one frame: the picture and the pending-marker bit go once it is drawn.
void clear_preview_tile(int32_t tile) {
    world_map.preview_layer[size_t(tile)] = 0;
    world_map.tile_flags16_layer[size_t(tile)] &= uint16_t(~kPreviewMarkerFlag);
}

}  // namespace

void end_preview(int32_t tile) {
    if (world_map.preview_layer[size_t(tile)] == 0) return;
    if (!map_drawing_band) {
        clear_preview_tile(tile);
        note_preview_ended();
    } else if (map_drawing_band->owns) {
        map_drawing_band->previews.push_back(tile);
    }
}

void DrawBand::begin(uint32_t frame, int32_t rows) {
    frame_number = frame;
    reached_up.assign(size_t(rows) + 1, 0);
    reached_down.assign(size_t(rows) + 1, 0);
    owns = false;
    queues.phase = 1;
    queues.counts.fill(0);
    queues.palette_player = queues.palette_gm1 = 0;
    chimp_words.kept.clear();
    for (WordCopies<int16_t>& c : words)
        c.kept.clear();
    ambient.fill(0);
    std::fill(structure_tiles.begin(), structure_tiles.end(), int16_t(0));
    previews.clear();
}

void DrawBand::watch_from(int32_t l) {
    SpriteBank::watch_up_row = SpriteBank::watch_down_row = 8 + 8 * l;
    SpriteBank::watched_up = SpriteBank::watched_down = 0;
}

void DrawBand::note_reach(int32_t l) {
    if (l < 0 || size_t(l) >= reached_up.size()) return;
    reached_up[size_t(l)] = std::max(reached_up[size_t(l)], SpriteBank::watched_up);
    reached_down[size_t(l)] = std::max(reached_down[size_t(l)], SpriteBank::watched_down);
}

void DrawBand::keep() {
    keep_copies(chimp_words, map_view.chimp_words.data());
    for (WordCopies<int16_t>& c : words)
        if (c.table) keep_copies(c, c.table);
    for (size_t kind = 0; kind < ambient.size(); ++kind)
        for (int32_t i = 0; i < ambient[kind]; ++i)
            hear_ambient_source(int32_t(kind));
    for (size_t row = 0; row < structure_tiles.size(); ++row)
        map_view.structure_tiles_drawn[row] =
            int16_t(map_view.structure_tiles_drawn[row] + structure_tiles[row]);
    for (const int32_t tile : previews) {
        clear_preview_tile(tile);
        note_preview_ended();
    }
}
