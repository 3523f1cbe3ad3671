// The machinery around the map renderer: the delayed sprite queues that draw a sprite a few grid
// rows later (over the terrain and walls of the rows in front of its own), the per-frame tile
// overlays other code hangs on tiles, the animation timers and the sea's sparkles.
#include <algorithm>

#include "engine/gfx/sprite_bank.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "world/logic_bits.h"

void MapView::reset_queue_state() {
    SpriteQueues& q = drawing_queues();
    q.phase = 1;
    q.counts.fill(0);
}

void MapView::queue_sprite(int32_t kind, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                           int32_t delay) {
    SpriteQueues& s = drawing_queues();
    int32_t q = s.phase + (delay == 1 ? 4 : delay == 2 ? 3 : 0);
    if (q > kSpriteQueues) q -= kSpriteQueues;
    int32_t& n = s.counts[size_t(q)];
    if (n >= kSpriteQueueEntries) return;
    s.rows[size_t(q)][size_t(n)] = int16_t(s.row_now);
    s.columns[size_t(q)][size_t(n)] = int16_t(s.column_now);
    s.entries[size_t(q)][size_t(n++)] = {kind, s.palette_player, s.palette_gm1, x, y, a, b, c};
}

void MapView::flush_sprite_queue() {
    SpriteQueues& s = drawing_queues();
    s.phase = s.phase >= kSpriteQueues ? 1 : s.phase + 1;
    const size_t q = size_t(s.phase);
    // An entry drawn here may queue again (a chimp's marks); those land in later queues.
    const int32_t n = s.counts[q];
    s.counts[q] = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A band measures each entry's reach from the row that queued it.
        // ... and what it drew, the counters read, from that row too.
        const int32_t from = s.rows[q][size_t(i)];
        const uint32_t reads_before = animation_words_read;
        animation_words_read = 0;
        // What the entry finds is the finding of the cell that queued it, of that cell's row.
        const int32_t column = s.columns[q][size_t(i)], walked_column = s.column_now;
        const int32_t walked_row = s.row_now;
        s.column_now = column;
        s.row_now = from;
        DrawBand* band = drawing_band();
        const bool owned = band && band->owns;
        if (band)
            band->watch_from(from), band->watch_cell(column), band->owns = band->owns_row(from);
        // The plain images queued are the flies, animals and trees over the cell.
        SpriteBank::watching_sprites = s.entries[q][size_t(i)].kind == QUEUE_IMAGE;
        draw_queued_sprite(s.entries[q][size_t(i)]);
        SpriteBank::watching_sprites = false;
        s.column_now = walked_column;
        s.row_now = walked_row;
        if (band) band->owns = owned;
        if (band) {
            band->note_reach(from);
            band->note_cell_reach(from, column);
        }
        note_row_animation_reads(from, animation_words_read, column);
        animation_words_read |= reads_before;
    }
}

void MapView::add_tile_overlay(int32_t gm1, int32_t frame, int32_t x, int32_t y, int32_t tile,
                               int32_t flags) {
    // The overlays are asked for anew every frame, between the ticks: each is a write of what the
    // next frame draws.
    ++world_writes;
    if (tile < 0 || tile >= kTileCount || overlay_count >= kTileOverlays) return;
    const int32_t head = overlay_heads[size_t(tile)];
    if (head >= kTileOverlays) return;
    for (int32_t h = head; h > 0; h = overlays[size_t(h)].next)
        if (overlays[size_t(h)].frame == frame && overlays[size_t(h)].gm1 == gm1) return;
    int32_t ax = 0, ay = 0;
    if (gm1 > 0 && gm1 < kMaxGm1Files) {
        ax = sprite_bank.gm1_headers[size_t(gm1)].anchor_x;
        ay = sprite_bank.gm1_headers[size_t(gm1)].anchor_y;
    }
    overlays[size_t(overlay_count)] = {frame, gm1, x - ax, y - ay, tile, flags, head};
    overlay_heads[size_t(tile)] = int16_t(overlay_count);
    ++overlay_count;
}

void MapView::clear_tile_overlays() {
    for (int32_t i = 1; i < overlay_count; ++i) {
        TileOverlay& o = overlays[size_t(i)];
        if (o.tile >= 0 && o.tile < kTileCount) overlay_heads[size_t(o.tile)] = 0;
        o.next = 0;
    }
    overlay_count = 1;
}

namespace {

// Where each kind of order mark starts among the marks' places.
constexpr int32_t kChimpMarksAt = kViewStructureRows;
constexpr int32_t kDitchMarksAt = kChimpMarksAt + kViewChimpRows;

void set_order_mark(MapView& v, uint8_t& mark, int32_t place) {
    if (mark != 0) return;
    mark = 1;
    if (v.order_marks_set < kOrderMarksListed)
        v.order_mark_places[size_t(v.order_marks_set)] = place;
    ++v.order_marks_set;
}

}  // namespace

void MapView::mark_ordered_structure(int32_t row) {
    if (row > 0 && row < kViewStructureRows)
        set_order_mark(*this, order_structure_marks[size_t(row)], row);
}

void MapView::mark_ordered_chimp(int32_t row) {
    if (row > 0 && row < kViewChimpRows)
        set_order_mark(*this, order_chimp_marks[size_t(row)], kChimpMarksAt + row);
}

void MapView::mark_ordered_ditch(int32_t tile) {
    if (tile >= 0 && tile < kTileCount)
        set_order_mark(*this, order_ditch_marks[size_t(tile)], kDitchMarksAt + tile);
}

void MapView::clear_order_marks() {
    if (order_marks_set > kOrderMarksListed) {
        order_structure_marks.fill(0);
        order_chimp_marks.fill(0);
        order_ditch_marks.fill(0);
    } else {
        for (int32_t i = 0; i < order_marks_set; ++i) {
            const int32_t place = order_mark_places[size_t(i)];
            if (place >= kDitchMarksAt)
                order_ditch_marks[size_t(place - kDitchMarksAt)] = 0;
            else if (place >= kChimpMarksAt)
                order_chimp_marks[size_t(place - kChimpMarksAt)] = 0;
            else
                order_structure_marks[size_t(place)] = 0;
        }
    }
    order_marks_set = 0;
}

void MapView::draw_tile_overlays(int32_t tile, int32_t pass_flag, int32_t x, int32_t row_y,
                                 int32_t h, bool queue_them, int32_t standing_h) {
    if (overlay_heads[size_t(tile)] == 0) return;
    for (int32_t i = overlay_heads[size_t(tile)]; i > 0 && i < kTileOverlays;
         i = overlays[size_t(i)].next) {
        const TileOverlay& o = overlays[size_t(i)];
        if (!(o.flags & pass_flag)) continue;
        const int32_t at = (o.flags & OVERLAY_STANDING_HEIGHT) && standing_h >= 0 ? standing_h : h;
        const int32_t ox = x + o.dx, oy = row_y + o.dy - at;
        if (queue_them) {
            queue_sprite(QUEUE_FLAGGED_IMAGE, ox, oy, o.frame, o.flags, o.gm1, 0);
        } else {
            const SpriteQueues& s = drawing_queues();
            draw_queued_sprite({QUEUE_FLAGGED_IMAGE, s.palette_player, s.palette_gm1, ox, oy,
                                o.frame, o.flags, o.gm1});
        }
    }
}

void MapView::tick_animation_timers(uint32_t now) {
    sparkle_step = 0;
    if (now - last_180 >= 180) {
        last_180 = now;
        sparkle_step = 1;
        ++decoration_step;
        for (int32_t& age : sparkle_ages)
            ++age;
    }
    if (now - last_80 >= 80) last_80 = now, anim_16 = (anim_16 + 1) % 16;
    if (now - last_100 >= 100) last_100 = now, anim_32 = (anim_32 + 1) % 32;
    if (now - last_160 >= 160) {
        last_160 = now;
        anim_36 = (anim_36 + 1) % 36;
        anim_512 = (anim_512 + 1) % 512;
    }
}

void MapView::place_ambient_sparkles(const uint32_t* logic, const uint16_t* flags16,
                                     const uint8_t* logic2) {
    auto next = [this] {
        // The view's own generator: sparkles differ between machines and must not draw the
        // game's random table.
        sparkle_seed = sparkle_seed * 1103515245u + 12345u;
        return int32_t((sparkle_seed >> 16) & 0x7FFF);
    };
    for (int32_t i = 0; i < kSparkleSlots; ++i) {
        int32_t& tile = sparkle_tiles[size_t(i)];
        if (tile == 0) {
            const int32_t t = ((next() << 15) | next()) % kTileCount;
            if ((logic[t] & LOGIC_SEA) && (flags16[t] & 0x3c0) == 0 && !(logic2[t] & 0x8)) {
                tile = t;
                sparkle_ages[size_t(i)] = 0;
            }
        } else if (sparkle_ages[size_t(i)] >= 8) {
            tile = 0;
        }
    }
}
