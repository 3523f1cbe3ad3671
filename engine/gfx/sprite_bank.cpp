#include "engine/gfx/sprite_bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/worker_pool.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/button_scratch.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/rle_blit.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/gfx/tile_blit.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "platform/window.h"

SpriteBank sprite_bank;

SpriteBank::DrawingWords SpriteBank::drawing_words() {
    return {draw_target,  direct_palette_colour, half_size,   map_first_row,
            map_last_row, palette_colour,        palette_file};
}

void SpriteBank::use_drawing_words(const DrawingWords& w) {
    draw_target = w.draw_target;
    direct_palette_colour = w.direct_palette_colour;
    half_size = w.half_size;
    map_first_row = w.map_first_row;
    map_last_row = w.map_last_row;
    palette_colour = w.palette_colour;
    palette_file = w.palette_file;
}

namespace {

constexpr int32_t kTgxHeaderBytes = 8;
// Pictures larger than this in either direction are refused as damaged.
constexpr int32_t kMaxPictureSide = 8192;

// The prepared forms are kept in blocks of a few large pages: the blitters read them from all over
// every frame.
constexpr size_t kFormBlockBytes = size_t(4) << 20;

std::unique_ptr<uint8_t[]> form_block(size_t bytes) {
    // Left unwritten: the forms are copied in as they are made, and the pages come in then.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
    platform::prefer_large_pages(block.get(), bytes);
    return block;
}

uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Size of a file in bytes, -1 when it cannot be opened.
long file_size(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size;
}

bool read_file_into(const std::string& path, uint8_t* out, size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = std::fread(out, 1, bytes, f) == bytes;
    std::fclose(f);
    return ok;
}

// The path of a data file of a type, as this file system names it.
std::string data_path(int32_t type, const std::string& name) {
    file_manager.set_path(type, name.c_str());
    return platform::resolve_path(file_manager.current_path());
}

bool is_rle_type(uint32_t type) {
    return type == GM1_TYPE_RLE || type == GM1_TYPE_GLYPH || type == GM1_TYPE_RLE_OTHER;
}

}  // namespace

void SpriteBank::construct(int32_t pool_bytes, int32_t picture_area_bytes) {
    status = 0;
    draw_target = 1;
    tgx_target = 0;
    direct_palette_colour = 0;
    half_size = 0;
    panel_area_set = 0;
    glyph_extra_advance = 0;
    pool_used = 0;
    next_image = 1;
    loading_file = 1;
    map_first_row = 0;
    map_last_row = 2075;
    screen_first_row = 0;
    screen_last_row = 600;
    saved_map_first_row = 0;
    saved_map_last_row = 2075;
    palette_colour = 0;
    palette_file = 0;
    colour_palette_map = DEFAULT_COLOUR_PALETTE_MAP;
    loading_bar_ms = 0;
    files_missing = files_refused = first_refused_file = 0;
    gm1_file_count = 0;
    std::memset(gm1_headers.data(), 0, sizeof gm1_headers);
    for (auto& name : gm1_names)
        name.fill(0);
    std::memset(image_headers.data(), 0, sizeof image_headers);
    image_sizes.fill(0);
    image_offsets.fill(0);
    image_file.fill(0);
    clear_palette_spans();
    prepared_form_budget = kPreparedFormBytes;
    first_image.fill(0);
    indexed_picture.clear();

    pool_size = pool_bytes;
    pool.reset(new (std::nothrow) uint8_t[size_t(std::max(pool_bytes, 1))]);
    if (!pool) {
        status = 1;
        return;
    }
    platform::prefer_large_pages(pool.get(), size_t(std::max(pool_bytes, 1)));
    tgx_area_size = picture_area_bytes;
    tgx_area.reset(new (std::nothrow) uint8_t[size_t(std::max(picture_area_bytes, 1))]);
    if (!tgx_area) {
        status = 1;
        return;
    }
    platform::prefer_large_pages(tgx_area.get(), size_t(std::max(picture_area_bytes, 1)));
    tgx_slots.fill({});
    tgx_runs.fill({});
    tgx_count = 0;
    tgx_top = kTgxSlots - 1;
    reset_tgx_clip_rect();
    face_tiles.assign(size_t(kFaceTiles) * kFaceTileWidth * kFaceTileHeight, 0);
    face_tile_bytes.fill(0);
}

void SpriteBank::destroy() {
    pool.reset();
    tgx_area.reset();
    tgx_runs.fill({});
    face_tiles = {};
    face_tile_bytes.fill(0);
    tgx_count = 0;
    tgx_top = kTgxSlots - 1;
    next_image = 1;
}

// ---- Pictures ------------------------------------------------------------------------------

namespace {

// Why a picture's bytes cannot be drawn, or null when they can. The check runs after the last
// change to the bytes (the 565 conversion), so what passes is exactly what the decoders read.
const char* picture_fault(std::span<const uint8_t> file, int32_t& width, int32_t& height) {
    const uint32_t w = read_u32(file.data()), h = read_u32(file.data() + 4);
    if (w == 0 || h == 0) return "its size is 0";
    if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide))
        return "larger than 8192 pixels a side";
    const auto lines = file.subspan(kTgxHeaderBytes);
    const int64_t used = rle_size(lines, int32_t(w), int32_t(h), 2);
    if (used < 0) return "its lines are damaged or fewer than its height";
    if (size_t(used) != lines.size()) return "bytes follow its last line";
    width = int32_t(w);
    height = int32_t(h);
    return nullptr;
}

}  // namespace

bool SpriteBank::read_picture(const std::string& path, uint8_t* at, long size, bool convert,
                              int32_t& width, int32_t& height) {
    auto refuse = [&](const char* why) {
        std::fprintf(stderr, "pictures: %s refused: %s\n", path.c_str(), why);
        return false;
    };
    if (size < kTgxHeaderBytes) return refuse("shorter than its 8-byte header");
    if (!read_file_into(path, at, size_t(size))) return refuse("cannot be read");
    if (convert && display.pixel_format == 0x565) {
        const uint32_t w = read_u32(at), h = read_u32(at + 4);
        if (w <= uint32_t(kMaxPictureSide) && h <= uint32_t(kMaxPictureSide))
            convert_rle_to_565(at + kTgxHeaderBytes, int32_t(size) - kTgxHeaderBytes, int32_t(w),
                               int32_t(h));
    }
    if (const char* why = picture_fault({at, size_t(size)}, width, height)) return refuse(why);
    return true;
}

int32_t SpriteBank::load_picture(const std::string& path, bool convert) {
    if (!tgx_area) return -1;
    const long size = file_size(path);
    if (size < 0) return -1;
    // The next permanent slot's start is written too, so one slot stays free below the
    // temporary ones, and a permanent picture never reaches into the temporary ones.
    if (tgx_count + 1 > tgx_top) {
        std::fprintf(stderr, "pictures: no free slot for %s\n", path.c_str());
        return -1;
    }
    const int64_t start = tgx_slots[size_t(tgx_count)].start;
    const int64_t limit = int64_t(tgx_area_size) - tgx_slots[size_t(tgx_top)].top_used;
    if (start + size > limit) {
        std::fprintf(stderr, "pictures: no room for %s (%ld bytes)\n", path.c_str(), size);
        return -1;
    }
    int32_t w = 0, h = 0;
    if (!read_picture(path, tgx_area.get() + start, size, convert, w, h)) return -1;
    TgxSlot& slot = tgx_slots[size_t(tgx_count)];
    slot.width = w;
    slot.height = h;
    tgx_runs[size_t(tgx_count)].made = false;
    tgx_slots[size_t(tgx_count) + 1].start = int32_t(start + size);
    return tgx_count++;
}

int32_t SpriteBank::load_tgx(const char* name) {
    return load_picture(data_path(FILE_TYPE_GFX, name), true);
}

int32_t SpriteBank::load_tgx_gfx8(const char* name) {
    return load_picture(data_path(FILE_TYPE_GFX8, name), false);
}

int32_t SpriteBank::load_tgx_temporary(const char* name) {
    if (!tgx_area) return -1;
    const std::string path = data_path(FILE_TYPE_GFX, name);
    const long size = file_size(path);
    if (size < 0) return -1;
    const int32_t t = tgx_top;
    // Slot t must lie above every permanent slot and its start must not be the next
    // permanent start; the space must lie above the permanent pictures.
    if (t <= tgx_count || t < 1) {
        std::fprintf(stderr, "pictures: no free slot for %s\n", path.c_str());
        return -1;
    }
    const int64_t used = tgx_slots[size_t(t)].top_used;
    const int64_t start = int64_t(tgx_area_size) - used - size;
    if (start < tgx_slots[size_t(tgx_count)].start) {
        std::fprintf(stderr, "pictures: no room for %s (%ld bytes)\n", path.c_str(), size);
        return -1;
    }
    int32_t w = 0, h = 0;
    if (!read_picture(path, tgx_area.get() + start, size, true, w, h)) return -1;
    TgxSlot& slot = tgx_slots[size_t(t)];
    slot.start = int32_t(start);
    slot.width = w;
    slot.height = h;
    tgx_runs[size_t(t)].made = false;
    slot.top_used = int32_t(used + size);
    tgx_slots[size_t(t) - 1].top_used = int32_t(used + size);
    tgx_top = t - 1;
    return t;
}

bool SpriteBank::tgx_file_exists(const char* name) const {
    return file_size(data_path(FILE_TYPE_GFX, name)) > 0;
}

void SpriteBank::release_pictures() {
    tgx_count = 0;
    tgx_top = kTgxSlots - 1;
    tgx_slots[size_t(kTgxSlots) - 1].top_used = 0;
}

bool SpriteBank::tgx_slot_loaded(int32_t slot) const {
    return tgx_area && slot >= 0 && slot < kTgxSlots && (slot < tgx_count || slot > tgx_top);
}

int32_t SpriteBank::tgx_width(int32_t slot) const {
    return tgx_slot_loaded(slot) ? tgx_slots[size_t(slot)].width : 0;
}

int32_t SpriteBank::tgx_height(int32_t slot) const {
    return tgx_slot_loaded(slot) ? tgx_slots[size_t(slot)].height : 0;
}

size_t SpriteBank::tgx_data_size(int32_t slot) const {
    if (!tgx_slot_loaded(slot)) return 0;
    // A permanent picture ends where the next slot starts; a temporary one at the top of
    // the bytes its slot used.
    const TgxSlot& s = tgx_slots[size_t(slot)];
    const int32_t end = slot < tgx_count ? tgx_slots[size_t(slot) + 1].start
                        : slot == kTgxSlots - 1
                            ? tgx_area_size
                            : tgx_area_size - tgx_slots[size_t(slot) + 1].top_used;
    return size_t(std::max(end - s.start - kTgxHeaderBytes, 0));
}

const uint8_t* SpriteBank::tgx_data(int32_t slot) const {
    if (!tgx_slot_loaded(slot)) return nullptr;
    return tgx_area.get() + tgx_slots[size_t(slot)].start + kTgxHeaderBytes;
}

bool SpriteBank::tgx_starts_transparent(int32_t slot) const {
    const uint8_t* data = tgx_data(slot);
    return data && tgx_height(slot) > 0 && rle_kind(data[0]) == RLE_SKIP;
}

void SpriteBank::set_tgx_clip_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    tgx_clip_x1 = x1;
    tgx_clip_y1 = y1;
    tgx_clip_x2 = x2;
    tgx_clip_y2 = y2;
}

void SpriteBank::reset_tgx_clip_rect() {
    set_tgx_clip_rect(0, 0, display.width > 0 ? display.width : 800,
                      display.height > 0 ? display.height : 600);
}

namespace {

void make_tgx_runs(TgxRuns& r, const TgxRuns::MadeFrom& from) {
    r = {};
    r.made = true;
    r.made_from = from;
    r.line_first.push_back(0);
    RleCursor cursor({from.data, from.size}, from.width, 2);
    for (int32_t l = 0; l < from.height; ++l) {
        int32_t end = -1;  // where the last run of the line ended, while it can be continued
        r.last_line_whole =
            cursor.line([&](uint8_t kind, int32_t column, int32_t n, const uint8_t* pixels) {
                if (kind != RLE_COPY && kind != RLE_FILL) {
                    end = -1;
                    return;
                }
                if (column != end) r.runs.push_back({column, 0, uint32_t(r.pixels.size())});
                r.runs.back().length += n;
                end = column + n;
                if (kind == RLE_COPY) {
                    for (int32_t i = 0; i < n; ++i)
                        r.pixels.push_back(load_pixel16(pixels + 2 * i));
                } else {
                    r.pixels.insert(r.pixels.end(), size_t(n), load_pixel16(pixels));
                }
            });
        r.line_first.push_back(uint32_t(r.runs.size()));
        if (!r.last_line_whole) break;
    }
}

}  // namespace

void SpriteBank::draw_tgx(int32_t slot, int32_t x, int32_t y) {
    if (!tgx_slot_loaded(slot)) return;
    const TgxSlot& s = tgx_slots[size_t(slot)];
    const TgxRuns::MadeFrom from{tgx_data(slot), tgx_data_size(slot), s.width, s.height};
    TgxRuns& runs = tgx_runs[size_t(slot)];
    if (!runs.made || runs.made_from != from) make_tgx_runs(runs, from);
    draw_tgx_runs(x, y, runs);
}

SpriteBank::PictureTarget SpriteBank::picture_target() const {
    PictureTarget t;
    if (tgx_target == 1) {
        t.pixels = display.buffer_pixels;
        t.pitch_pixels = kMapBufferWidth;
        t.width = kMapBufferWidth;
        t.height = kMapBufferHeight;
    } else {
        t.pixels = display.screen_pixels;
        t.pitch_pixels = display.pitch / 2;
        t.width = display.width;
        t.height = display.height;
    }
    // The clip rectangle never reaches outside the target.
    t.clip_x1 = std::max(tgx_clip_x1, 0);
    t.clip_x2 = std::min(tgx_clip_x2, t.width);
    t.clip_y1 = std::max(tgx_clip_y1, 0);
    t.clip_y2 = std::min(tgx_clip_y2, t.height);
    return t;
}

void SpriteBank::draw_tgx_runs(int32_t x, int32_t y, const TgxRuns& image) {
    const PictureTarget t = picture_target();
    if (!t.pixels || image.made_from.height <= 0) return;
    if (tgx_target == 1)
        display.map_writes.note(x, y, x + image.made_from.width, y + image.made_from.height);
    // As decode_tgx: clipped to the clip rectangle, ending at the first damaged line (a line above
    // the clip included).
    const int32_t cx1 = t.clip_x1, cx2 = t.clip_x2, cy1 = t.clip_y1, cy2 = t.clip_y2;
    const int64_t last = std::min<int64_t>(int64_t(y) + image.made_from.height, cy2);
    for (int64_t row = y; row < last; ++row) {
        const int32_t l = int32_t(row - y);
        if (l >= image.lines()) return;
        const bool whole = l + 1 < image.lines() || image.last_line_whole;
        if (row < cy1) {
            if (!whole) return;
            continue;
        }
        uint16_t* line = t.pixels + size_t(row) * size_t(t.pitch_pixels);
        for (uint32_t k = image.line_first[size_t(l)]; k < image.line_first[size_t(l) + 1]; ++k) {
            const TgxRuns::Run& run = image.runs[k];
            const int64_t left = int64_t(x) + run.column;
            const int64_t from = std::max<int64_t>(left, cx1);
            const int64_t to = std::min<int64_t>(left + run.length, cx2);
            if (from >= to) continue;
            std::memcpy(line + from, image.pixels.data() + run.first_pixel + (from - left),
                        size_t(to - from) * 2);
        }
        if (!whole) return;
    }
}

void SpriteBank::decode_tgx(int32_t x, int32_t y, const RleSprite& image) {
    const PictureTarget t = picture_target();
    if (!t.pixels || image.height <= 0) return;
    if (tgx_target == 1) display.map_writes.note(x, y, x + image.width, y + image.height);
    const int32_t cx1 = t.clip_x1, cx2 = t.clip_x2, cy1 = t.clip_y1, cy2 = t.clip_y2;
    const int64_t last = std::min<int64_t>(int64_t(y) + image.height, cy2);
    RleCursor cursor(image.data, image.width, 2);
    for (int64_t row = y; row < last; ++row) {
        if (row < cy1) {
            if (!cursor.skip_line()) return;
            continue;
        }
        uint16_t* line = t.pixels + size_t(row) * size_t(t.pitch_pixels);
        const bool whole =
            cursor.line([&](uint8_t kind, int32_t column, int32_t n, const uint8_t* pixels) {
                const int64_t left = int64_t(x) + column;
                const int64_t from = std::max<int64_t>(left, cx1);
                const int64_t to = std::min<int64_t>(left + n, cx2);
                if (from >= to) return;
                if (kind == RLE_COPY)
                    std::memcpy(line + from, pixels + 2 * (from - left), size_t(to - from) * 2);
                else if (kind == RLE_FILL)
                    std::fill_n(line + from, size_t(to - from), load_pixel16(pixels));
            });
        if (!whole) return;
    }
}

void SpriteBank::blit_tgx(int32_t slot, int32_t x, int32_t y) {
    if (!tgx_slot_loaded(slot)) return;
    const int32_t kept = draw_target;
    draw_target = tgx_target;
    const BlitTarget t = blit_target(BlitUse::plain);
    const TgxSlot& s = tgx_slots[size_t(slot)];
    note_map_draw(BlitUse::plain, x, y, x + s.width, y + s.height);
    draw_target = kept;
    if (!t.pixels) return;
    blit_rle(t, x, y, {s.width, s.height, {tgx_data(slot), tgx_data_size(slot)}});
}

void SpriteBank::draw_tgx_shaded(int32_t slot, int32_t x, int32_t y, int32_t level) {
    if (level < 0 || level > 31 || !tgx_slot_loaded(slot)) return;
    const int32_t kept = draw_target;
    draw_target = tgx_target;
    const BlitTarget t = blit_target(BlitUse::blended);
    const TgxSlot& s = tgx_slots[size_t(slot)];
    note_map_draw(BlitUse::blended, x, y, x + s.width, y + s.height);
    draw_target = kept;
    if (!t.pixels) return;
    blit_rle_shaded(t, x, y, {s.width, s.height, {tgx_data(slot), tgx_data_size(slot)}}, level);
}

// ---- Sprite files --------------------------------------------------------------------------

// A sprite file read aside: its header, its tables and where each image's data lies in the
// staging area.
struct Gm1Staged {
    Gm1Header header{};
    std::vector<uint32_t> offsets, sizes;
    std::vector<Gm1ImageHeader> images;
    std::vector<int64_t> data_at, data_size;
    std::vector<int64_t> pool_at;  // where each image's data lies in the pool once placed
    int64_t copied = 0;            // bytes of data the images own (shared ones own none)
    // A file of a list read ahead: its path, and what became of it.
    std::string path;
    bool missing = false;
    bool in_order = false;      // left to be loaded in the list's order (see read_gm1_list_ahead)
    const char* why = nullptr;  // refused for a fault of its own
    int64_t start = 0;          // where its images begin in the pool
};

void SpriteBank::load_gm1_list() {
    load_gm1_list(gm1_list.data(), kGm1ListRows);
}

void SpriteBank::load_gm1_list(const char* const* names, int32_t rows) {
    int32_t end = std::min(rows, kMaxGm1Files);
    gm1_file_count = kMaxGm1Files + 1;
    for (int32_t i = 0; i < end; ++i) {
        if (std::strcmp(names[i], "null") == 0) {
            gm1_file_count = i + 1;
            end = i;
            break;
        }
    }
    next_image = 1;
    loading_file = 1;
    pool_used = 0;
    files_missing = files_refused = first_refused_file = 0;
    std::vector<Gm1Staged> files(size_t(std::clamp(end, 0, kMaxGm1Files - 1)));
    read_gm1_list_ahead(names, files);
    for (Gm1Staged& g : files) {
        first_image[size_t(loading_file)] = next_image;
        keep_gm1(loading_file, names[loading_file - 1], g);
        next_image += int32_t(gm1_headers[size_t(loading_file)].image_count);
        ++loading_file;
    }
    if (files_missing > 0)
        std::fprintf(stderr, "sprites: %d of %d sprite files missing from gm/\n", files_missing,
                     end);
    // The gm1 data was staged in the picture area, so every picture there is gone.
    release_pictures();
}

namespace {

bool known_gm1_type(uint32_t type) {
    return type >= GM1_TYPE_RLE && type <= GM1_TYPE_RAW_KEYED;
}

// Why an image's data cannot be drawn as its file's type says, or null. With `convert` the
// pixels are turned to 565 by the same walk that checks the lines, so that loading walks each
// image once: the conversion rewrites pixels only, never a token, so lines found whole stay whole.
const char* gm1_image_fault(uint32_t type, const Gm1ImageHeader& ih, uint8_t* data, int64_t bytes,
                            bool convert) {
    auto lines_whole = [&](uint8_t* at, int64_t n, int32_t width, int32_t height, int32_t pixel) {
        if (convert && pixel == 2) return SpriteBank::convert_rle_to_565(at, n, width, height);
        return rle_is_valid({at, size_t(n)}, width, height, pixel);
    };
    switch (type) {
        case GM1_TYPE_RLE:
        case GM1_TYPE_GLYPH:
        case GM1_TYPE_RLE_OTHER:
            return lines_whole(data, bytes, ih.width, ih.height, 2) ? nullptr
                                                                    : "damaged image lines";
        case GM1_TYPE_PALETTE:
            return lines_whole(data, bytes, ih.width, ih.height, 1) ? nullptr
                                                                    : "damaged image lines";
        case GM1_TYPE_TILE:
            if (bytes < kTileDiamondBytes) return "tile shorter than its diamond";
            if (convert) convert_span_to_565(data, kTileDiamondBytes, false);
            if (!ih.has_upper_part) return nullptr;
            if (ih.upper_width < 0 || ih.offset_y + 7 < 0) return "negative tile upper part";
            return lines_whole(data + kTileDiamondBytes, bytes - kTileDiamondBytes, ih.upper_width,
                               ih.offset_y + 7, 2)
                       ? nullptr
                       : "damaged tile upper part";
        default:
            if (bytes < int64_t(ih.width) * ih.height * 2) return "raw image shorter than its size";
            if (convert) convert_span_to_565(data, int32_t(bytes), type == GM1_TYPE_RAW_KEYED);
            return nullptr;
    }
}

}  // namespace

const char* SpriteBank::read_gm1(std::FILE* f, long size, Gm1Staged& g, int32_t first) const {
    Gm1Header& h = g.header;
    if (size < long(sizeof h) || std::fread(&h, sizeof h, 1, f) != 1) return "short header";
    if (!known_gm1_type(h.type)) return "unknown image type";
    const int64_t n = h.image_count;
    if (n > kMaxImages - first) return "too many images";
    if (h.data_size > uint32_t(tgx_area_size)) return "image data larger than the staging area";
    // The tables and the data fill the file exactly: anything else means they do not line up
    // with the image count.
    if (int64_t(sizeof h) + 24 * n + int64_t(h.data_size) != size)
        return "its tables and data do not match its image count";
    const size_t count = size_t(n);
    g.offsets.resize(count);
    g.sizes.resize(count);
    g.images.resize(count);
    if (n > 0 && (std::fread(g.offsets.data(), 4, count, f) != count ||
                  std::fread(g.sizes.data(), 4, count, f) != count ||
                  std::fread(g.images.data(), sizeof(Gm1ImageHeader), count, f) != count))
        return "short tables";
    return nullptr;
}

namespace {

// The image data, which follows the tables.
const char* read_gm1_data(std::FILE* f, const Gm1Staged& g, uint8_t* into) {
    const uint32_t bytes = g.header.data_size;
    return bytes > 0 && std::fread(into, 1, bytes, f) != bytes ? "short image data" : nullptr;
}

// Whether the images own the whole data, back to back in their order: then the data is the
// images' stretch of the pool as it stands, and is read straight into it.
bool stored_as_placed(const Gm1Staged& g) {
    int64_t next = 0;
    for (size_t i = 0; i < g.images.size(); ++i) {
        if (g.images[i].flags & GM1_IMAGE_SHARED) continue;
        if (g.data_at[i] != next) return false;
        next += g.data_size[i];
    }
    return next == int64_t(g.header.data_size);
}

long open_file_size(std::FILE* f) {
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return size;
}

}  // namespace

const char* SpriteBank::check_gm1(Gm1Staged& g) const {
    const Gm1Header& h = g.header;
    const size_t count = g.images.size();
    g.data_at.assign(count, 0);
    g.data_size.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const Gm1ImageHeader& ih = g.images[i];
        if (ih.width < 0 || ih.height < 0) return "negative image size";
        if (ih.width > kMaxPictureSide || ih.height > kMaxPictureSide)
            return "image larger than 8192 pixels a side";
        if (ih.flags & GM1_IMAGE_SHARED) {
            const int64_t lender = int64_t(i) + ih.relative_image;
            if (i == 0 || ih.relative_image >= 0 || lender < 0)
                return "shared image without an image to share";
            g.data_at[i] = g.data_at[i - 1];
            g.data_size[i] = g.data_size[size_t(lender)];
            if (g.data_size[i] > g.data_size[i - 1]) return "shared image larger than its data";
        } else {
            if (int64_t(g.offsets[i]) + g.sizes[i] > h.data_size)
                return "image data outside the file";
            g.data_at[i] = g.offsets[i];
            g.data_size[i] = g.sizes[i];
            g.copied += g.sizes[i];
        }
    }
    return nullptr;
}

const char* SpriteBank::place_gm1(Gm1Staged& g, const uint8_t* data, int64_t at) const {
    // Each image is copied to its place in the pool and checked (and converted) there, as the
    // blitters will read it. Nothing is kept until the whole file passed: the pool's used part
    // ends where it did.
    const bool convert = display.pixel_format == 0x565;
    g.pool_at.assign(g.images.size(), 0);
    for (size_t i = 0; i < g.images.size(); ++i) {
        const bool shared = (g.images[i].flags & GM1_IMAGE_SHARED) != 0;
        if (shared) {
            g.pool_at[i] = g.pool_at[i - 1];
        } else {
            uint8_t* to = pool.get() + at;
            const uint8_t* from = data + g.data_at[i];
            if (to != from) std::memcpy(to, from, size_t(g.data_size[i]));
            g.pool_at[i] = at;
            at += g.data_size[i];
        }
        // A shared image's data was converted with its lender's.
        if (const char* why = gm1_image_fault(g.header.type, g.images[i], pool.get() + g.pool_at[i],
                                              g.data_size[i], convert && !shared))
            return why;
    }
    return nullptr;
}

void SpriteBank::read_gm1_list_ahead(const char* const* names, std::vector<Gm1Staged>& files) {
    const bool room = pool && tgx_area;
    // The tables, file by file: where each file's images go in the pool, and the numbers they
    // take, hang on the files before it. They are laid out as if every file before loads; a file
    // that would then not fit (too many images, a full pool) is left to the loading in order,
    // and a file before it that turns out refused only moves the later ones down.
    int32_t next = 1;
    int64_t at = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        Gm1Staged& g = files[i];
        g.in_order = !room;
        if (!room) continue;
        g.path = data_path(FILE_TYPE_GM1, std::string(names[i]) + ".gm1");
        std::FILE* f = std::fopen(g.path.c_str(), "rb");
        if (!f) {
            g.missing = true;
            continue;
        }
        g.why = read_gm1(f, open_file_size(f), g, 1);
        std::fclose(f);
        if (!g.why) g.why = check_gm1(g);
        if (g.why) continue;
        g.in_order = int64_t(g.images.size()) > kMaxImages - next || at + g.copied > pool_size;
        g.start = at;
        at += g.copied;
        next += int32_t(g.images.size());
    }
    // The images, read, placed, checked and converted on several threads, a file at a time:
    // each file writes only its own stretch of the pool.
    WorkerPool workers(WorkerPool::threads_for_drawing());
    workers.run(int32_t(files.size()), [&](int32_t i) {
        Gm1Staged& g = files[size_t(i)];
        if (g.missing || g.why || g.in_order) return;
        std::FILE* f = std::fopen(g.path.c_str(), "rb");
        if (!f || std::fseek(f, long(sizeof(Gm1Header) + 24 * g.images.size()), SEEK_SET) != 0) {
            if (f) std::fclose(f);
            g.in_order = true;  // gone since its tables were read: the loading in order tells
            return;
        }
        std::vector<uint8_t> aside;
        uint8_t* into = pool.get() + g.start;
        if (!stored_as_placed(g)) {
            aside.resize(g.header.data_size);
            into = aside.data();
        }
        g.why = read_gm1_data(f, g, into);
        std::fclose(f);
        if (!g.why) g.why = place_gm1(g, into, g.start);
    });
}

void SpriteBank::keep_gm1(int32_t file, const char* name, Gm1Staged& g) {
    if (g.in_order) {
        load_gm1(file, name);
        return;
    }
    if (message_pump) message_pump();
    Gm1Header& header = gm1_headers[size_t(file)];
    std::memset(&header, 0, sizeof header);
    auto& name_buffer = gm1_names[size_t(file)];
    name_buffer.fill(0);
    std::strncpy(name_buffer.data(), name, name_buffer.size() - 1);
    if (g.missing) {
        ++files_missing;
    } else if (g.why) {
        refuse_gm1(file, g.path, g.why);
    } else {
        // Placed further up while an earlier file was still counted in: moved down to the end
        // of the used part.
        if (const int64_t down = g.start - pool_used; down > 0) {
            std::memmove(pool.get() + pool_used, pool.get() + g.start, size_t(g.copied));
            for (int64_t& place : g.pool_at)
                place -= down;
        }
        commit_gm1(file, g);
    }
    draw_loading_bar(file, gm1_file_count + 180);
}

void SpriteBank::refuse_gm1(int32_t file, const std::string& path, const char* why) {
    std::fprintf(stderr, "sprites: %s refused: %s\n", path.c_str(), why);
    std::memset(&gm1_headers[size_t(file)], 0, sizeof(Gm1Header));
    if (files_refused++ == 0) first_refused_file = file;
}

void SpriteBank::commit_gm1(int32_t file, const Gm1Staged& g) {
    const int32_t first = next_image;
    for (size_t i = 0; i < g.images.size(); ++i) {
        const int32_t image = first + int32_t(i);
        image_file[size_t(image)] = file;
        image_headers[size_t(image)] = g.images[i];
        image_sizes[size_t(image)] = int32_t(g.data_size[i]);
        image_offsets[size_t(image)] = int32_t(g.pool_at[i]);
        palette_span_form[size_t(image)] = nullptr;
        for (std::atomic<const uint8_t*>& form : prepared_forms[size_t(image)])
            form.store(nullptr, std::memory_order_relaxed);
    }
    gm1_headers[size_t(file)] = g.header;
    if (g.header.type == GM1_TYPE_PALETTE) convert_palette_set_to_565(file);
    pool_used += int32_t(g.copied);
    ++pictures_placed;
}

namespace {
const uint8_t no_spans = 0;
}  // namespace

void SpriteBank::clear_palette_spans() {
    for (std::atomic<const uint8_t*>& form : palette_span_form)
        form.store(nullptr, std::memory_order_relaxed);
    palette_span_blocks.clear();
    palette_span_free = nullptr;
    palette_span_room = 0;
    forget_prepared_forms();
}

void SpriteBank::forget_prepared_forms() {
    for (const int32_t g : prepared_images)
        for (std::atomic<const uint8_t*>& form : prepared_forms[size_t(g)])
            form.store(nullptr, std::memory_order_relaxed);
    prepared_images.clear();
    for (const int32_t g : cell_form_images)
        for (std::atomic<const uint8_t*>& form : cell_forms[size_t(g)])
            form.store(nullptr, std::memory_order_relaxed);
    cell_form_images.clear();
    prepared_blocks.clear();
    prepared_free = nullptr;
    prepared_room = 0;
    prepared_bytes = 0;
    prepared_full = false;
}

void SpriteBank::trim_prepared_forms() {
    if (prepared_full) forget_prepared_forms();
}

size_t SpriteBank::prepared_form_bytes() const {
    std::lock_guard lock(palette_span_lock);
    return prepared_bytes;
}

const uint8_t* SpriteBank::half_form(int32_t g, const RleSprite& sprite, int32_t parity) const {
    if (parity != 0 && parity != 1) return nullptr;
    return prepared_form(g, sprite, parity);
}

const uint8_t* SpriteBank::run_form(int32_t g, const RleSprite& sprite) const {
    if (sprite.checked_pixel_bytes != 2) return nullptr;
    return prepared_form(g, sprite, 2);
}

const uint8_t* SpriteBank::run_chunk_form(int32_t g, const RleSprite& sprite) const {
    if (g <= 0 || g >= kMaxImages || sprite.checked_pixel_bytes != 2) return nullptr;
    std::atomic<const uint8_t*>& made = prepared_forms[size_t(g)][size_t(kChunkFormKind)];
    if (const uint8_t* form = made.load(std::memory_order_acquire))
        return form == &no_spans ? nullptr : form;
    return make_prepared_form(g, kChunkFormKind, [&] {
        const std::vector<uint8_t> runs =
            rle_run_form(sprite.data, sprite.width, sprite.height, true);
        return runs.empty() ? runs : rle_run_chunks(runs.data(), sprite.height);
    });
}

void SpriteBank::add_full_size_form(int32_t g, RleSprite& sprite) const {
    if (wide_blits()) {
        sprite.chunks = run_chunk_form(g, sprite);
    } else {
        sprite.runs = run_form(g, sprite);
    }
}

template <class Make>
const uint8_t* SpriteBank::make_prepared_form(int32_t g, int32_t kind, Make make) const {
    std::atomic<const uint8_t*>& made = prepared_forms[size_t(g)][size_t(kind)];
    std::lock_guard lock(palette_span_lock);
    if (const uint8_t* form = made.load(std::memory_order_relaxed))
        return form == &no_spans ? nullptr : form;
    if (prepared_full) return nullptr;
    const std::vector<uint8_t> spans = make();
    bool first = true;
    for (const std::atomic<const uint8_t*>& f : prepared_forms[size_t(g)])
        first = first && f.load(std::memory_order_relaxed) == nullptr;
    if (spans.empty()) {
        if (first) prepared_images.push_back(g);
        made.store(&no_spans, std::memory_order_release);
        return nullptr;
    }
    const uint8_t* form = keep_prepared_bytes(spans);
    if (form == nullptr) return nullptr;
    if (first) prepared_images.push_back(g);
    made.store(form, std::memory_order_release);
    return form;
}

const uint8_t* SpriteBank::keep_prepared_bytes(const std::vector<uint8_t>& made) const {
    // Each form on a 16-byte boundary.
    const size_t bytes = (made.size() + 15) & ~size_t(15);
    if (prepared_bytes + bytes > prepared_form_budget) {
        prepared_full = true;
        return nullptr;
    }
    if (prepared_room < bytes) {
        const size_t block = std::max(kFormBlockBytes, bytes);
        prepared_blocks.push_back(form_block(block));
        prepared_free = prepared_blocks.back().get();
        prepared_room = block;
    }
    std::memcpy(prepared_free, made.data(), made.size());
    const uint8_t* form = prepared_free;
    prepared_free += bytes;
    prepared_room -= bytes;
    prepared_bytes += bytes;
    return form;
}

namespace {
// The cell form kept for a cell that has none: a head no cell's state matches (no top row has
// parity 2).
const std::array<uint8_t, 32> no_cell_form = {2};
}  // namespace

const uint8_t* SpriteBank::make_cell_half_form(int32_t diamond, int32_t strip, int32_t parity,
                                               int32_t mode, int32_t strip_rows) const {
    if (diamond <= 0 || diamond >= kMaxImages || (parity & ~1) != 0 || (mode & ~3) != 0)
        return nullptr;
    // A map cell is drawn so only from a terrain image with a diamond and no part above it, and a
    // strip whose two images are loaded: any other's form draws no cell.
    auto loaded = [&](int32_t g) { return g > 0 && g < next_image && g < kMaxImages; };
    const bool drawn = loaded(diamond) && !image_headers[size_t(diamond)].has_upper_part &&
                       image_sizes[size_t(diamond)] >= kTileDiamondBytes &&
                       (strip_rows <= 0 || (loaded(strip) && loaded(strip + 1)));
    // The forms it is made from, first: they are made under the lock too.
    const uint8_t* diamond_form = drawn ? diamond_half_form(diamond, parity) : nullptr;
    const uint8_t* strip_form =
        drawn && strip_rows > 0 ? strip_half_form(strip, parity ^ 1) : nullptr;
    if (drawn && (diamond_form == nullptr || (strip_rows > 0 && strip_form == nullptr)))
        return nullptr;
    std::atomic<const uint8_t*>& kept = cell_forms[size_t(diamond)][cell_form_slot(parity, mode)];
    std::lock_guard lock(palette_span_lock);
    if (const uint8_t* form = kept.load(std::memory_order_relaxed)) return form;
    if (prepared_full) return nullptr;
    const std::vector<uint8_t> made =
        drawn ? tile_cell_half_form(diamond_form, strip_form, mode, strip_rows, strip)
              : std::vector<uint8_t>{};
    const uint8_t* form = made.empty() ? no_cell_form.data() : keep_prepared_bytes(made);
    if (form == nullptr) return nullptr;
    bool first = true;
    for (const std::atomic<const uint8_t*>& f : cell_forms[size_t(diamond)])
        first = first && f.load(std::memory_order_relaxed) == nullptr;
    if (first) cell_form_images.push_back(diamond);
    kept.store(form, std::memory_order_release);
    return form;
}

const uint8_t* SpriteBank::prepared_form(int32_t g, const RleSprite& sprite, int32_t kind) const {
    if (g <= 0 || g >= kMaxImages) return nullptr;
    std::atomic<const uint8_t*>& made = prepared_forms[size_t(g)][size_t(kind)];
    if (const uint8_t* form = made.load(std::memory_order_acquire))
        return form == &no_spans ? nullptr : form;
    const int32_t bytes_per_pixel = sprite.checked_pixel_bytes;
    if (bytes_per_pixel != 1 && bytes_per_pixel != 2) return nullptr;
    return make_prepared_form(g, kind, [&] {
        return kind == 2 ? rle_run_form(sprite.data, sprite.width, sprite.height, true)
                         : rle_half_spans(sprite.data, sprite.width, sprite.height, bytes_per_pixel,
                                          kind, true);
    });
}

const uint8_t* SpriteBank::palette_chunk_form(int32_t g, const RleSprite& sprite) const {
    if (g <= 0 || g >= kMaxImages || sprite.checked_pixel_bytes != 1 || !sprite.spans)
        return nullptr;
    std::atomic<const uint8_t*>& made = prepared_forms[size_t(g)][size_t(kChunkFormKind)];
    if (const uint8_t* form = made.load(std::memory_order_acquire))
        return form == &no_spans ? nullptr : form;
    return make_prepared_form(g, kChunkFormKind,
                              [&] { return rle_palette_chunks(sprite.spans, sprite.height); });
}

// Neither form is ever empty, so no image is marked as having none.
const uint8_t* SpriteBank::make_row_form(int32_t g, int32_t kind) const {
    if (g <= 0 || g >= next_image || g >= kMaxImages) return nullptr;
    const std::span<const uint8_t> bytes{image_data(g), size_t(image_sizes[size_t(g)])};
    const int32_t parity = (kind - kStripHalfFormKind) & 1;
    if (kind >= kDiamondHalfFormKind) {
        if (bytes.size() < size_t(kTileDiamondBytes)) return nullptr;
        return make_prepared_form(g, kind, [&] {
            return ::diamond_half_form(TerrainDiamond(bytes.data(), kTileDiamondBytes), parity);
        });
    }
    return make_prepared_form(g, kind, [&] {
        return ::strip_half_form(StripImage{bytes, image_headers[size_t(g)].height}, parity);
    });
}

const uint8_t* SpriteBank::palette_spans(int32_t g) const {
    std::atomic<const uint8_t*>& made = palette_span_form[size_t(g)];
    if (const uint8_t* form = made.load(std::memory_order_acquire))
        return form == &no_spans ? nullptr : form;
    std::lock_guard lock(palette_span_lock);
    if (const uint8_t* form = made.load(std::memory_order_relaxed))
        return form == &no_spans ? nullptr : form;
    const Gm1ImageHeader& h = image_headers[size_t(g)];
    const std::vector<uint8_t> spans =
        rle_palette_spans({image_data(g), size_t(image_sizes[size_t(g)])}, h.width, h.height, true);
    if (spans.empty()) {
        made.store(&no_spans, std::memory_order_release);
        return nullptr;
    }
    if (palette_span_room < spans.size()) {
        const size_t bytes = std::max(kFormBlockBytes, spans.size());
        palette_span_blocks.push_back(form_block(bytes));
        palette_span_free = palette_span_blocks.back().get();
        palette_span_room = bytes;
    }
    std::memcpy(palette_span_free, spans.data(), spans.size());
    const uint8_t* form = palette_span_free;
    made.store(form, std::memory_order_release);
    palette_span_free += spans.size();
    palette_span_room -= spans.size();
    return form;
}

void SpriteBank::load_gm1(int32_t file, const char* name) {
    // Keep the window responsive: one waiting message per file.
    if (message_pump) message_pump();
    if (file < 1 || file >= kMaxGm1Files || !pool || !tgx_area) return;
    Gm1Header& header = gm1_headers[size_t(file)];
    std::memset(&header, 0, sizeof header);
    auto& name_buffer = gm1_names[size_t(file)];
    name_buffer.fill(0);
    std::strncpy(name_buffer.data(), name, name_buffer.size() - 1);

    const std::string path = data_path(FILE_TYPE_GM1, std::string(name) + ".gm1");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ++files_missing;
        draw_loading_bar(file, gm1_file_count + 180);
        return;
    }
    // Everything is checked before anything is kept; a refused file has no images.
    Gm1Staged staged;
    const char* why = read_gm1(f, open_file_size(f), staged, next_image);
    if (!why) why = read_gm1_data(f, staged, tgx_area.get());
    std::fclose(f);
    if (!why) why = check_gm1(staged);
    if (!why && pool_used + staged.copied > pool_size) why = "the sprite pool is full";
    if (!why) why = place_gm1(staged, tgx_area.get(), pool_used);
    if (!why) commit_gm1(file, staged);
    if (why) refuse_gm1(file, path, why);
    draw_loading_bar(file, gm1_file_count + 180);
}

int32_t SpriteBank::image_number(int32_t file, int32_t frame) const {
    if (file < 1 || file >= kMaxGm1Files) return 0;
    const int32_t count = int32_t(gm1_headers[size_t(file)].image_count);
    // Frame 0 names the image before the file's first, as frames count from 1; a frame past
    // the file's images names nothing (never the next file's), nor does any frame of a file
    // that has no images (missing or refused).
    if (count == 0 || frame < 0 || frame > count) return 0;
    const int32_t g = first_image[size_t(file)] + frame - 1;
    return g >= 1 && g < next_image ? g : 0;
}

BlitTarget SpriteBank::blit_target(BlitUse use) const {
    const bool half = half_size != 0 && use != BlitUse::unscaled;
    if (half || draw_target == 1 || (draw_target == 2 && use != BlitUse::plain)) {
        BlitTarget t = map_buffer_target(map_first_row, map_last_row);
        t.half_size = half;
        // The band counts full-size rows; an unscaled draw at half scale counts buffer rows.
        const int32_t scale = half_size != 0 && !half ? 2 : 1;
        t.band_first = map_band_first / scale;
        t.band_last = map_band_last / scale;
        return t;
    }
    if (draw_target == 2) return scratch_target();
    return screen_surface_target(screen_first_row, screen_last_row);
}

void SpriteBank::note_map_draw(BlitUse use, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
    MapWrites& writes = display.map_writes;
    if (!writes.noting) return;
    const bool half = half_size != 0 && use != BlitUse::unscaled;
    if (!half && draw_target != 1 && !(draw_target == 2 && use != BlitUse::plain)) return;
    // At half scale a draw lands within half its size, a pixel either way.
    if (half)
        writes.note((left >> 1) - 1, (top >> 1) - 1, (right >> 1) + 1, (bottom >> 1) + 1);
    else
        writes.note(left, top, right, bottom);
}

BlitTarget SpriteBank::scratch_target() const {
    // The scratch buffer has no row clip: every row of the frame rendered into it may be written.
    return button_scratch.target(display.pixel_format == 0x555 ? 0x555 : 0x565);
}

RleSprite SpriteBank::image_sprite(int32_t g) const {
    const Gm1ImageHeader& h = image_headers[size_t(g)];
    // Every image was checked as it stands once its file was loaded and converted, by its file's
    // type; a file that failed lost its type.
    const uint32_t type = gm1_headers[size_t(image_file[size_t(g)])].type;
    const int32_t checked = type == GM1_TYPE_PALETTE ? 1 : is_rle_type(type) ? 2 : 0;
    return {h.width,
            h.height,
            {image_data(g), size_t(image_sizes[size_t(g)])},
            checked,
            checked == 1 ? palette_spans(g) : nullptr};
}

const uint16_t* SpriteBank::chosen_palette(bool direct) const {
    if (palette_file < 1 || palette_file >= kMaxGm1Files) return nullptr;
    const int32_t slot = palette_slot(palette_colour, direct, colour_palette_map);
    if (slot < 0 || slot >= 10) return nullptr;
    return gm1_headers[size_t(palette_file)].palettes[slot];
}

void SpriteBank::draw_image(int32_t file, int32_t frame, int32_t x, int32_t y) {
    const int32_t g = image_number(file, frame);
    if (!g) return;
    watch_area(x, y, x + image_headers[size_t(g)].width, y + image_headers[size_t(g)].height);
    const uint32_t type = gm1_headers[size_t(image_file[size_t(g)])].type;
    note_map_draw(is_rle_type(type) && type != GM1_TYPE_GLYPH ? BlitUse::plain : BlitUse::blended,
                  x, y, x + image_headers[size_t(g)].width, y + image_headers[size_t(g)].height);
    if (map_draw_left_out(x, y, x + image_headers[size_t(g)].width,
                          y + image_headers[size_t(g)].height))
        return;
    if (is_rle_type(type) && type != GM1_TYPE_GLYPH) {
        if (const BlitTarget t = blit_target(BlitUse::plain); t.pixels)
            blit_rle(t, x, y, scaled_sprite(g, t, 0));
    } else if (type == GM1_TYPE_PALETTE) {
        const uint16_t* palette = chosen_palette(direct_palette_colour != 0);
        if (const BlitTarget t = blit_target(BlitUse::blended); t.pixels && palette)
            blit_rle_palette(t, x, y, scaled_sprite(g, t, x & 1), Palette(palette, 256));
    }
}

RleSprite SpriteBank::scaled_sprite(int32_t g, const BlitTarget& target, int32_t parity) const {
    RleSprite sprite = image_sprite(g);
    // Only the map view's draws: its frames let the forms go when they are full.
    if (target.half_size) {
        sprite.half = half_form(g, sprite, parity);
    } else if (draw_target == 1 && sprite.checked_pixel_bytes == 2) {
        add_full_size_form(g, sprite);
    } else if (draw_target == 1 && sprite.spans && wide_palette_blits()) {
        sprite.chunks = palette_chunk_form(g, sprite);
    }
    return sprite;
}

void SpriteBank::draw_image_shaded(int32_t file, int32_t frame, int32_t x, int32_t y,
                                   int32_t level) {
    if (level >= 32) return;
    if (level <= 0) return draw_image(file, frame, x, y);
    const int32_t g = image_number(file, frame);
    if (!g) return;
    watch_area(x, y, x + image_headers[size_t(g)].width, y + image_headers[size_t(g)].height);
    note_map_draw(BlitUse::blended, x, y, x + image_headers[size_t(g)].width,
                  y + image_headers[size_t(g)].height);
    if (map_draw_left_out(x, y, x + image_headers[size_t(g)].width,
                          y + image_headers[size_t(g)].height))
        return;
    const uint32_t type = gm1_headers[size_t(image_file[size_t(g)])].type;
    const BlitTarget t = blit_target(BlitUse::blended);
    if (!t.pixels) return;
    if (is_rle_type(type) && type != GM1_TYPE_GLYPH) {
        blit_rle_shaded(t, x, y, scaled_sprite(g, t, 0), level);
    } else if (type == GM1_TYPE_PALETTE) {
        if (const uint16_t* palette = chosen_palette(false))
            blit_rle_palette_shaded(t, x, y, scaled_sprite(g, t, x & 1), Palette(palette, 256),
                                    level);
    }
}

void SpriteBank::draw_image_highlighted(int32_t file, int32_t frame, int32_t x, int32_t y,
                                        int32_t over_file, int32_t over_frame, int32_t level,
                                        int32_t first_column, int32_t last_column) {
    const int32_t g = image_number(file, frame);
    if (!g) return;
    const uint32_t type = gm1_headers[size_t(image_file[size_t(g)])].type;
    if (!is_rle_type(type) || type == GM1_TYPE_GLYPH) return;
    // Half size has no room for the mask; a missing or mismatched overlay would blend through
    // pixels that belong to no mask: both fall back to the plain shading at the level.
    const int32_t over = image_number(over_file, over_frame);
    const Gm1ImageHeader& a = image_headers[size_t(g)];
    watch_area(x, y, x + a.width, y + a.height);
    note_map_draw(BlitUse::blended, x, y, x + a.width, y + a.height);
    if (map_draw_left_out(x, y, x + a.width, y + a.height)) return;
    const bool same_size = over && image_headers[size_t(over)].width == a.width &&
                           image_headers[size_t(over)].height == a.height;
    // The columns kept: the target seen from its first kept column, narrowed to the last.
    auto narrowed = [&](BlitTarget t, int32_t& at_x) {
        const int32_t first = std::max(first_column, 0);
        const int32_t last = std::min(last_column, t.width);
        if (!t.pixels || first >= last) return BlitTarget{};
        t.pixels += first;
        t.width = last - first;
        at_x = x - first;
        return t;
    };
    int32_t at_x = x;
    auto shaded = [&] {
        if (const BlitTarget t = narrowed(blit_target(BlitUse::blended), at_x); t.pixels)
            blit_rle_shaded(t, at_x, y, image_sprite(g), std::clamp(level, 0, 32));
    };
    if (half_size || !same_size) return shaded();
    // The mask is made in the one scratch buffer: one such draw at a time.
    static std::mutex scratch_lock;
    std::lock_guard lock(scratch_lock);
    if (!button_scratch.render(over_file, over_frame)) return shaded();
    if (const BlitTarget t = narrowed(blit_target(BlitUse::unscaled), at_x); t.pixels)
        blit_rle_overlay(t, at_x, y, image_sprite(g), button_scratch.mask(),
                         std::clamp(level, 0, 32));
}

void SpriteBank::draw_glyph(int32_t x, int32_t y, int32_t g, int32_t mode, int32_t, uint16_t colour,
                            int32_t level) {
    // The key-cap box and the underline of the text object are drawn by the text module
    // around this call.
    glyph_extra_advance = 0;
    if (level >= 32 || g < 1 || g >= next_image) return;
    const Gm1ImageHeader& h = image_headers[size_t(g)];
    const BlitTarget t = blit_target(mode == 2 ? BlitUse::plain : BlitUse::unscaled);
    if (!t.pixels) return;
    const int32_t top = y - h.offset_y;
    // Unscaled glyphs in the zoomed-out map buffer count buffer rows, the watch full-size ones.
    const int32_t scale = half_size && mode != 2 ? 2 : 1;
    watch_area(scale * x, scale * top, scale * (x + h.width), scale * (top + h.height));
    note_map_draw(mode == 2 ? BlitUse::plain : BlitUse::unscaled, x, top, x + h.width,
                  top + h.height);
    switch (mode) {
        case 0:
            blit_rle_glyph(t, x, top, image_sprite(g), colour);
            break;
        case 1:
            blit_rle_glyph_shaded(t, x, top, image_sprite(g), colour, level);
            break;
        case 2:
            blit_rle(t, x, top, image_sprite(g));
            break;
        default:
            break;
    }
}

void SpriteBank::draw_image_tgx_coded(int32_t file, int32_t frame, int32_t x, int32_t y) {
    const int32_t g = image_number(file, frame);
    if (!g) return;
    // Glyph files are coded alike but drawn only through the glyph blitters.
    const uint32_t type = gm1_headers[size_t(image_file[size_t(g)])].type;
    if (type != GM1_TYPE_RLE && type != GM1_TYPE_RLE_OTHER) return;
    decode_tgx(x, y, image_sprite(g));
}

// ---- Panel areas ---------------------------------------------------------------------------

void SpriteBank::copy_panel_areas() {
    if (panel_area_set < 1 || panel_area_set > 8) return;
    uint16_t* screen = display.screen_pixels;
    uint16_t* map = display.buffer_pixels;
    if (!screen || !map) return;
    const auto [ox, oy] = display_hooks.origin();
    const int32_t screen_pitch = display.pitch / 2;
    const ScreenPoint scroll = display_hooks.scroll();
    const uint16_t key = colour_magenta;
    for (const PanelArea& area : panel_area_sets[size_t(panel_area_set - 1)]) {
        if (area.x == -1) break;
        if (area.x == -2) {
            if (display.screen_mode == SCREEN_MODE_800X600) break;
            continue;
        }
        display.map_writes.note(scroll.x + ox + area.x, scroll.y + oy + area.y,
                                scroll.x + ox + area.x + area.width,
                                scroll.y + oy + area.y + area.height);
        // The columns inside both the screen and the map buffer, the same for every row.
        const int32_t first_sx = std::max({ox + area.x, 0, -scroll.x});
        const int32_t end_sx =
            std::min({ox + area.x + area.width, display.width, kMapBufferWidth - scroll.x});
        for (int32_t j = 0; j < area.height && first_sx < end_sx; ++j) {
            const int32_t sy = oy + area.y + j, my = scroll.y + sy;
            if (sy < 0 || sy >= display.height || my < 0 || my >= kMapBufferHeight) continue;
            const uint16_t* from = screen + size_t(sy) * size_t(screen_pitch);
            uint16_t* to = map + size_t(my) * kMapBufferWidth + size_t(scroll.x + first_sx);
            // Every pixel is written (the map's own where the key colour is) so that the row is
            // copied many pixels a step.
            for (int32_t i = 0; i < end_sx - first_sx; ++i) {
                const uint16_t pixel = from[first_sx + i];
                to[i] = pixel != key ? pixel : to[i];
            }
        }
    }
}

// ---- Row clips -----------------------------------------------------------------------------

void SpriteBank::set_map_clip_rows(int32_t first, int32_t last) {
    map_first_row = first;
    map_last_row = last;
}
void SpriteBank::reset_map_clip_rows() {
    set_map_clip_rows(0, 2075);
}
void SpriteBank::save_map_clip_rows() {
    saved_map_first_row = map_first_row;
    saved_map_last_row = map_last_row;
}
void SpriteBank::restore_map_clip_rows() {
    map_first_row = saved_map_first_row;
    map_last_row = saved_map_last_row;
}
void SpriteBank::set_screen_clip_rows(int32_t first, int32_t last) {
    screen_first_row = first;
    screen_last_row = last;
}
void SpriteBank::reset_screen_clip_rows() {
    set_screen_clip_rows(0, display.height > 0 ? display.height : 600);
}

// ---- Loading bar ---------------------------------------------------------------------------

void draw_loading_bar(int32_t done, int32_t total) {
    const uint32_t now = platform::clock_ms();
    if (now - sprite_bank.loading_bar_ms <= 30) return;
    sprite_bank.loading_bar_ms = now;
    if (total <= 0 || !display.screen_pixels) return;
    const auto [ox, oy] = display_hooks.origin();
    using namespace layout;
    draw2d.fill_rect(ox + kLoadingBarX, oy + kLoadingBarY1,
                     ox + kLoadingBarX + std::clamp(done, 0, total) * kLoadingBarLength / total,
                     oy + kLoadingBarY2, colour_dark_red);
    display.present_rect(ox + kLoadingBarShown.x1, oy + kLoadingBarShown.y1,
                         ox + kLoadingBarShown.x2, oy + kLoadingBarShown.y2);
}
