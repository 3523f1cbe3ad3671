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

namespace {

RowFindings findings;

}  // namespace

RowFindings& row_findings() {
    return findings;
}

void RowFindings::begin(int32_t rows) {
    heard.resize(size_t(std::max(0, rows)));
    structures.resize(size_t(std::max(0, rows)));
    animation.assign(size_t(std::max(0, rows)), 0);
    for (int32_t l = 0; l < rows; ++l)
        clear_row(l);
}

void note_row_animation_reads(int32_t l, uint32_t reads) {
    if (reads == 0) return;
    if (map_drawing_band) {
        map_drawing_band->animation_reads.emplace_back(l, reads);
    } else if (l >= 0 && size_t(l) < findings.animation.size()) {
        findings.animation[size_t(l)] |= uint8_t(reads);
    }
}

void RowFindings::clear_row(int32_t l) {
    if (l < 0 || size_t(l) >= heard.size()) return;
    heard[size_t(l)].fill(0);
    structures[size_t(l)].clear();
}

void RowFindings::add_heard(int32_t l, int32_t kind) {
    if (l >= 0 && size_t(l) < heard.size()) ++heard[size_t(l)][size_t(kind)];
}

void RowFindings::add_structure(int32_t l, int32_t row) {
    if (l >= 0 && size_t(l) < structures.size()) structures[size_t(l)].push_back(int16_t(row));
}

void count_ambient(int32_t kind) {
    if (kind < 0 || kind >= kAmbientKindCount) return;
    const int32_t l = drawing_queues().row_now;
    if (!map_drawing_band) {
        findings.add_heard(l, kind);
        return hear_ambient_source(kind);
    }
    if (map_drawing_band->owns) map_drawing_band->heard.emplace_back(l, kind);
}

void count_structure_tile(int32_t row) {
    const int32_t l = drawing_queues().row_now;
    if (!map_drawing_band) {
        findings.add_structure(l, row);
        ++map_view.structure_tiles_drawn[size_t(row)];
    } else if (map_drawing_band->owns) {
        map_drawing_band->structure_tiles.emplace_back(l, row);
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
    heard.clear();
    structure_tiles.clear();
    animation_reads.clear();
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

void DrawBand::keep(bool hand_on) {
    keep_copies(chimp_words, map_view.chimp_words.data());
    for (WordCopies<int16_t>& c : words)
        if (c.table) keep_copies(c, c.table);
    for (const auto& [l, kind] : heard) {
        findings.add_heard(l, kind);
        if (hand_on) hear_ambient_source(kind);
    }
    for (const auto& [l, reads] : animation_reads)
        if (l >= 0 && size_t(l) < findings.animation.size())
            findings.animation[size_t(l)] |= uint8_t(reads);
    for (const auto& [l, row] : structure_tiles) {
        findings.add_structure(l, row);
        if (hand_on) ++map_view.structure_tiles_drawn[size_t(row)];
    }
    for (const int32_t tile : previews) {
        clear_preview_tile(tile);
        note_preview_ended();
    }
}
