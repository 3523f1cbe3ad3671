// The bands' side of the map view's words: each band draws against the words as they stood when
// the frame began, changes its own copies, and keeps the changes its own grid rows made.
#include <algorithm>
#include <array>
#include <span>

#include "engine/gfx/sprite_bank.h"
#include "structures/placement_preview.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "world/world_map.h"

namespace {

// The band's copy of row `row` of `table`, taken from the table the first time this frame.
template <class T>
T& copy_of(WordCopies<T>& copies, std::span<T> table, int32_t row, const DrawBand& band) {
    // A table of a new size drops every copy and sets all stamps to 0, which stands for "not taken
    // yet". That reading needs frame numbers other than 0, or a row would be handed out blank.
    if (copies.value.size() != table.size()) {
        copies.value.assign(table.size(), T{});
        copies.stamp.assign(table.size(), 0);
    }
    const size_t r = size_t(row);
    // Stamps spare the band from clearing its copies each frame: a row stamped 41 is taken afresh
    // in frame 42, and a second call in frame 42 returns the same copy with the band's changes in
    // it. Ownership is read at this first touch only, so a row first touched while `owns` is false
    // is not listed for keeping that frame.
    if (copies.stamp[r] != band.frame_number) {
        copies.stamp[r] = band.frame_number;
        copies.value[r] = table[r];
        if (band.owns) copies.kept.push_back(row);
    }
    return copies.value[r];
}

// Writes back only the listed rows. The stamp lets a row onto the list once per frame, and
// emptying the list stops a second call from writing old values over newer ones.
template <class T>
void keep_copies(WordCopies<T>& copies, T* table) {
    for (const int32_t row : copies.kept)
        table[size_t(row)] = copies.value[size_t(row)];
    copies.kept.clear();
}

}  // namespace

ChimpViewWords& drawn_chimp_words(int32_t row) {
    if (!map_drawing_band || map_drawing_band->words_in_place)
        return map_view.chimp_words[size_t(row)];
    return copy_of(map_drawing_band->chimp_words, std::span<ChimpViewWords>(map_view.chimp_words),
                   row, *map_drawing_band);
}

int16_t& drawn_word(std::span<int16_t> table, int32_t row) {
    if (!map_drawing_band || map_drawing_band->words_in_place) return table[size_t(row)];
    for (WordCopies<int16_t>& c : map_drawing_band->words) {
        // A slot with a null table is free, and the first table to reach it claims it. The second
        // table asked for passes over slot 0, whose pointer differs, and takes slot 1. Claims
        // outlast the frame, since `begin` empties only the kept lists.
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
    // The ends start crossed, so a row with no reads has an empty range and the first column noted
    // becomes both ends. Columns 12 and then 7 leave the range 7 to 12.
    animation_left.assign(animation.size(), INT32_MAX);
    animation_right.assign(animation.size(), INT32_MIN);
    for (int32_t l = 0; l < rows; ++l)
        clear_row(l);
}

void note_row_animation_reads(int32_t l, uint32_t reads, int32_t column) {
    if (reads == 0) return;
    // A band of a frame drawn whole notes its own rows' reads at once; the bands that walk the
    // row besides read the same.
    if (DrawBand* b = map_drawing_band; b && !b->draws_whole_frame) {
        // Queued without asking who owns the row. Several bands may report the same read, which
        // does no harm because `add_animation` merges with OR, min and max, and so gives the same
        // result for repeats in whatever order they come.
        b->animation_reads.push_back({l, reads, column});
    } else if (!b || b->owns_row(l)) {
        findings.add_animation(l, reads, column);
    }
}

void RowFindings::clear_animation(int32_t l) {
    if (l < 0 || size_t(l) >= animation.size()) return;
    animation[size_t(l)] = 0;
    animation_left[size_t(l)] = INT32_MAX;
    animation_right[size_t(l)] = INT32_MIN;
}

void RowFindings::add_animation(int32_t l, uint32_t reads, int32_t column) {
    if (l < 0 || size_t(l) >= animation.size()) return;
    // Only the low eight bits of `reads` survive the cast.
    animation[size_t(l)] |= uint8_t(reads);
    animation_left[size_t(l)] = std::min(animation_left[size_t(l)], column);
    animation_right[size_t(l)] = std::max(animation_right[size_t(l)], column);
}

// Empties the two lists of the row but leaves its animation bits and column range, which
// `clear_animation` resets on its own.
void RowFindings::clear_row(int32_t l) {
    if (l < 0 || size_t(l) >= heard.size()) return;
    heard[size_t(l)].clear();
    structures[size_t(l)].clear();
}

void RowFindings::add_heard(int32_t l, int32_t column, int32_t kind) {
    if (l >= 0 && size_t(l) < heard.size()) heard[size_t(l)].push_back({column, kind});
}

void RowFindings::add_structure(int32_t l, int32_t column, int32_t row) {
    if (l >= 0 && size_t(l) < structures.size()) structures[size_t(l)].push_back({column, row});
}

void count_ambient(int32_t kind) {
    // The kind indexes `heard_kinds` further down, so one outside the table is dropped before
    // anything is recorded.
    if (kind < 0 || kind >= kAmbientKindCount) return;
    const SpriteQueues& q = drawing_queues();
    if (!map_drawing_band) {
        findings.add_heard(q.row_now, q.column_now, kind);
        return hear_ambient_source(kind);
    }
    DrawBand& b = *map_drawing_band;
    if (!b.owns) return;
    // A band of a frame drawn whole writes its own rows' findings at once: no other band writes
    // those rows.
    if (b.draws_whole_frame) {
        findings.add_heard(q.row_now, q.column_now, kind);
        // Only a total per kind is held here, as the row's finding is already written. `keep`
        // passes the totals on later.
        ++b.heard_kinds[size_t(kind)];
    } else {
        b.heard.push_back({q.row_now, q.column_now, kind});
    }
}

void count_structure_tile(int32_t row) {
    const SpriteQueues& q = drawing_queues();
    if (!map_drawing_band) {
        findings.add_structure(q.row_now, q.column_now, row);
        ++map_view.structure_tiles_drawn[size_t(row)];
    } else if (map_drawing_band->owns) {
        // Even a band of a frame drawn whole queues these. The drawn-tile counter goes by
        // structure and not by grid row, so owning the row gives no sole claim to it.
        map_drawing_band->structure_tiles.push_back({q.row_now, q.column_now, row});
    }
}

namespace {

// A preview lasts one frame: the picture and the pending-marker bit go once it is drawn.
void clear_preview_tile(int32_t tile) {
    world_map.preview_layer[size_t(tile)] = 0;
    world_map.tile_flags16_layer[size_t(tile)] &= uint16_t(~kPreviewMarkerFlag);
}

}  // namespace

// With a band drawing, the tile is only listed and the map layers stay as they are until `keep`,
// so other bands can still read the preview during this frame. A band that does not own the row
// leaves the clearing to the owner.
void end_preview(int32_t tile) {
    if (world_map.preview_layer[size_t(tile)] == 0) return;
    if (!map_drawing_band) {
        clear_preview_tile(tile);
        note_preview_ended();
    } else if (map_drawing_band->owns) {
        map_drawing_band->previews.push_back(tile);
    }
}

// Must run before the band draws. The copied words and their stamps are left alone because the new
// frame number already outdates them. `owns` starts false, so nothing is kept until it is set for
// a row.
void DrawBand::begin(uint32_t frame, int32_t rows) {
    frame_number = frame;
    forget_row_spans();
    reached_up.assign(size_t(rows) + 1, 0);
    reached_down.assign(size_t(rows) + 1, 0);
    reached_left.assign(size_t(rows) + 1, 0);
    reached_right.assign(size_t(rows) + 1, 0);
    owns = false;
    queues.phase = 1;
    queues.counts.fill(0);
    queues.palette_player = queues.palette_gm1 = 0;
    chimp_words.kept.clear();
    for (WordCopies<int16_t>& c : words)
        c.kept.clear();
    heard.clear();
    heard_kinds.fill(0);
    structure_tiles.clear();
    animation_reads.clear();
    previews.clear();
    bare_cells_passed_over = 0;
    cell_reach.clear();
    far_cells.clear();
    unlisted_far_rows.clear();
    drawn_in_slices.clear();
}

void DrawBand::watch_from(int32_t l) {
    // Both reaches are measured from the row's own line, 8 + 8 * l, so row 10 is watched from y =
    // 88. `note_reach` and `note_cell_reach` read what has built up since this call.
    SpriteBank::watch_up_row = SpriteBank::watch_down_row = 8 + 8 * l;
    SpriteBank::watched_up = SpriteBank::watched_down = 0;
    SpriteBank::watched_left = SpriteBank::watched_right = 0;
    SpriteBank::forget_watched_sprites();
}

bool DrawBand::draws_columns(int32_t left, int32_t right) const {
    // No columns means the full width. Spans are half open: an area starting at 200 does not meet
    // a span of 100 to 200.
    if (columns.empty()) return true;
    for (const auto& [a, b] : columns)
        if (a < right && left < b) return true;
    return false;
}

// The binary search needs the slices in ascending order of `last_row`. With slices 0 to 64 and 64
// to 128, a top of 64 gives the second. When none lies below, the result is the slice count, which
// ends the callers' loops at once.
size_t DrawBand::first_slice_below(int32_t top) const {
    return size_t(std::partition_point(slices.begin(), slices.end(),
                                       [top](const Slice& s) { return s.last_row <= top; }) -
                  slices.begin());
}

// Works out a row's column spans on first request and caches them, even though the method is
// const, so one band must not be shared between threads here. Callers check beforehand that
// `allowed_up` and `allowed_down` exist and hold row `l`. The returned span points into a vector
// shared by all rows and may dangle once another row is worked out.
std::span<const std::pair<int32_t, int32_t>> DrawBand::spans_of_row(int32_t l) const {
    if (size_t(l) >= row_spans_at.size()) {
        if (row_spans_at.empty()) row_spans.clear();
        row_spans_at.resize(std::max(size_t(l) + 1, allowed_up->size()), {-1, 0});
    }
    auto& [first, count] = row_spans_at[size_t(l)];
    if (first < 0) {
        first = int32_t(row_spans.size());
        const int32_t y = 8 + 8 * l;
        // With row 10 allowed 30 up and 5 down, y is 88 and the range is 58 to 93, which takes in
        // both a slice of 0 to 64 and one of 64 to 128.
        const int32_t top = y - (*allowed_up)[size_t(l)], bottom = y + (*allowed_down)[size_t(l)];
        for (size_t k = first_slice_below(top); k < slices.size() && slices[k].first_row < bottom;
             ++k)
            row_spans.insert(row_spans.end(), slices[k].columns.begin(), slices[k].columns.end());
        // Taken after the inserts, which may move the vector's storage. Sorting and joining touch
        // only this tail, so the offsets cached for other rows stay right.
        const auto from = row_spans.begin() + first;
        std::sort(from, row_spans.end());
        auto joined = from;
        for (auto span = from; span != row_spans.end(); ++span) {
            // Spans that overlap or touch become one: 0 to 100, 100 to 200 and 300 to 400 end as 0
            // to 200 and 300 to 400. `next_cell_near` relies on this ascending order.
            if (joined != from && span->first <= (joined - 1)->second)
                (joined - 1)->second = std::max((joined - 1)->second, span->second);
            else
                *joined++ = *span;
        }
        row_spans.erase(joined, row_spans.end());
        count = int32_t(row_spans.size()) - first;
    }
    return {row_spans.data() + first, size_t(count)};
}

bool DrawBand::draws_area(int32_t top, int32_t bottom, int32_t left, int32_t right) const {
    if (slices.size() <= 1) {
        return top < last_row && bottom > first_row && draws_columns(left, right);
    }
    for (size_t k = first_slice_below(top); k < slices.size() && slices[k].first_row < bottom; ++k)
        for (const auto& [a, b] : slices[k].columns)
            if (a < right && left < b) return true;
    return false;
}

bool DrawBand::draws_cell(int32_t l, int32_t x) const {
    // Without limits to test against, the answer is yes: a cell drawn needlessly costs time, while
    // one skipped wrongly would leave a gap.
    if (columns.empty() || !allowed_left || !allowed_right || l < 0 ||
        size_t(l) >= allowed_left->size() || size_t(l) >= allowed_right->size())
        return true;
    const int32_t left = x - (*allowed_left)[size_t(l)];
    const int32_t right = x + kMapCellWidth + (*allowed_right)[size_t(l)];
    if (slices.size() <= 1 || !allowed_up || !allowed_down || size_t(l) >= allowed_up->size() ||
        size_t(l) >= allowed_down->size())
        return draws_columns(left, right);
    // What the slices the row reaches hold of the columns.
    for (const auto& [a, b] : spans_of_row(l))
        if (a < right && left < b) return true;
    return false;
}

void DrawBand::note_cell_drawn(int32_t l, int32_t x, const std::array<int16_t, 4>* reach) {
    if (slices.empty() || !allowed_up || !allowed_down || !allowed_left || !allowed_right ||
        l < 0 || size_t(l) >= allowed_up->size())
        return;
    const int32_t y = 8 + 8 * l;
    // The order is up, down, left, right. Without a measured reach the row's allowed reach stands
    // in for it.
    const std::array<int32_t, 4> r =
        reach ? std::array<int32_t, 4>{(*reach)[0], (*reach)[1], (*reach)[2], (*reach)[3]}
              : std::array<int32_t, 4>{(*allowed_up)[size_t(l)], (*allowed_down)[size_t(l)],
                                       (*allowed_left)[size_t(l)], (*allowed_right)[size_t(l)]};
    const int32_t top = y - r[0], bottom = y + r[1];
    const int32_t left = x - r[2], right = x + kMapCellWidth + r[3];
    drawn_in_slices.resize(slices.size());
    for (size_t k = first_slice_below(top); k < slices.size() && slices[k].first_row < bottom;
         ++k) {
        // The cells of a row come left to right: most join the last span.
        std::vector<std::pair<int32_t, int32_t>>& drawn = drawn_in_slices[k];
        // Only the last span is tried, so a cell apart from it starts a new one, and spans in the
        // list may still overlap one another.
        if (!drawn.empty() && left <= drawn.back().second && right >= drawn.back().first) {
            drawn.back().first = std::min(drawn.back().first, left);
            drawn.back().second = std::max(drawn.back().second, right);
        } else {
            drawn.emplace_back(left, right);
        }
    }
}

// Returns the first cell index from `i` on that is worth testing, or INT32_MAX when no span is
// left, so a walk can jump over gaps.
int32_t DrawBand::next_cell_near(int32_t l, int32_t x0, int32_t i) const {
    if (columns.empty() || !allowed_left || !allowed_right || l < 0 ||
        size_t(l) >= allowed_left->size() || size_t(l) >= allowed_right->size())
        return i;
    const int32_t reach_left = (*allowed_left)[size_t(l)];
    const int32_t reach_right = (*allowed_right)[size_t(l)];
    auto near = [&](std::span<const std::pair<int32_t, int32_t>> spans) {
        for (const auto& [a, b] : spans) {
            // A cell at x is drawn when x - reach_left < b and x + width + reach_right > a; one
            // cell more either side of that is looked at.
            const int32_t first = (a - kMapCellWidth - reach_right - x0) / kMapCellWidth - 1;
            // For example, with cells 32 wide, x0 of 0, a left reach of 10, no right reach and a
            // span of 320 to 640, first is 8 and last is 21. Index 3 jumps to 8, 15 stays, and 22
            // moves on to the next span. The spare cell also covers division rounding toward zero
            // for negative offsets.
            const int32_t last = (b + reach_left - x0) / kMapCellWidth + 1;
            if (i <= last) return std::max(i, first);
        }
        return INT32_MAX;
    };
    if (slices.size() <= 1 || !allowed_up || !allowed_down || size_t(l) >= allowed_up->size() ||
        size_t(l) >= allowed_down->size())
        return near(columns);
    // Of a stack of slices only those the row's drawing may reach have cells of the row drawn.
    return near(spans_of_row(l));
}

bool DrawBand::walks_whole_row(int32_t l) const {
    if (l < 0 || size_t(l) >= walks.size() || walks[size_t(l)] != kWalksRow) return false;
    return columns.empty();
}

void DrawBand::note_reach(int32_t l) {
    if (l < 0 || size_t(l) >= reached_up.size()) return;
    reached_up[size_t(l)] = std::max(reached_up[size_t(l)], SpriteBank::watched_up);
    reached_down[size_t(l)] = std::max(reached_down[size_t(l)], SpriteBank::watched_down);
    reached_left[size_t(l)] = std::max(reached_left[size_t(l)], SpriteBank::watched_left);
    reached_right[size_t(l)] = std::max(reached_right[size_t(l)], SpriteBank::watched_right);
}

void DrawBand::note_cell_reach(int32_t l, int32_t column, int32_t tile) {
    note_far_cell(l, column, SpriteBank::watched_up, SpriteBank::watched_down);
    if (!measures_cells || !owns_row(l)) return;
    const CellReach measured{l,
                             column,
                             SpriteBank::watched_up,
                             SpriteBank::watched_down,
                             SpriteBank::watched_left,
                             SpriteBank::watched_right,
                             SpriteBank::watched_sprites};
    // A callback, when set, takes the measurement in place of the list.
    if (measure_cell) return measure_cell(measured, tile);
    cell_reach.push_back(measured);
}

// Merges the band's results into the shared tables, so it belongs after the bands have finished
// reading them, one band at a time. Without `hand_on`, words, findings and previews are still
// merged, but sounds and structure counts are not. Apart from the kept words, the lists are not
// emptied here, so a second call before the next `begin` would add the findings twice.
void DrawBand::keep(bool hand_on) {
    keep_copies(chimp_words, map_view.chimp_words.data());
    for (WordCopies<int16_t>& c : words)
        if (c.table) keep_copies(c, c.table);
    for (const Found& f : heard) {
        findings.add_heard(f.row, f.column, f.what);
        if (hand_on) hear_ambient_source(f.what);
    }
    // These totals come from a band of a frame drawn whole, whose row findings were written while
    // drawing, so only the sounds remain to be passed on.
    for (int32_t kind = 0; kind < kAmbientKindCount && hand_on; ++kind)
        hear_ambient_source(kind, heard_kinds[size_t(kind)]);
    for (const AnimationRead& r : animation_reads)
        findings.add_animation(r.row, r.reads, r.column);
    for (const Found& f : structure_tiles) {
        findings.add_structure(f.row, f.column, f.what);
        if (hand_on) ++map_view.structure_tiles_drawn[size_t(f.what)];
    }
    for (const int32_t tile : previews) {
        clear_preview_tile(tile);
        note_preview_ended();
    }
}
