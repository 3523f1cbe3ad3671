// The sprite bank's face tiles and terrain tiles: the bank picks the target from its drawing
// state and finds the pictures in its own stores, then hands them to the tile blitters.
#include <span>

#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/tile_blit.h"

static_assert(kFaceTileWidth == FACE_TILE_WIDTH && kFaceTileHeight == FACE_TILE_HEIGHT &&
              kFaceTiles == FACE_TILE_COUNT && kTileDiamondBytes == TERRAIN_DIAMOND_BYTES);

namespace {

// Face tile n of the bank, or an empty span when there is no such tile.
std::span<const uint16_t> face_tile(const SpriteBank& bank, int32_t n) {
    if (n < 0 || n >= kFaceTiles || bank.face_tiles.size() < size_t(kFaceTiles) * FACE_TILE_PIXELS)
        return {};
    return std::span(bank.face_tiles).subspan(size_t(n) * FACE_TILE_PIXELS, FACE_TILE_PIXELS);
}

// A global image's bytes in the pool, empty when the number names no image.
std::span<const uint8_t> image_bytes(const SpriteBank& bank, int32_t image) {
    const uint8_t* data = bank.image_data(image);
    if (!data) return {};
    return {data, size_t(bank.image_sizes[size_t(image)])};
}

StripImage strip_image(const SpriteBank& bank, int32_t image) {
    const std::span<const uint8_t> bytes = image_bytes(bank, image);
    if (bytes.empty()) return {};
    return {bytes, bank.image_headers[size_t(image)].height};
}

}  // namespace

BlitTarget SpriteBank::face_tile_target() const {
    // Face tiles are never clipped and never drawn at half size on their own: the caller picks
    // the half-size form.
    if (draw_target == 1) {
        // Wherever the tile lands: the target is asked for before its place is known.
        display.map_writes.note_everything();
        return map_buffer_target();
    }
    if (draw_target == 2) return scratch_target();
    return screen_surface_target();
}

void SpriteBank::blit_face_tile(int32_t n, int32_t x, int32_t y) {
    const auto tile = face_tile(*this, n);
    if (const BlitTarget t = face_tile_target(); t.pixels && !tile.empty())
        ::blit_face_tile(t, FaceTile(tile), x, y);
}

void SpriteBank::blit_face_tile_half(int32_t n, int32_t x, int32_t y) {
    const auto tile = face_tile(*this, n);
    if (const BlitTarget t = face_tile_target(); t.pixels && !tile.empty())
        ::blit_face_tile_half(t, FaceTile(tile), x, y);
}

void SpriteBank::blit_face_tile_shaded(int32_t n, int32_t x, int32_t y, int32_t level) {
    const auto tile = face_tile(*this, n);
    if (const BlitTarget t = face_tile_target(); t.pixels && !tile.empty())
        ::blit_face_tile_shaded(t, FaceTile(tile), x, y, level);
}

BlitTarget SpriteBank::terrain_target() const {
    display.map_writes.note_everything();
    BlitTarget t = map_buffer_target(map_first_row, map_last_row);
    t.half_size = half_size != 0;
    return t;
}

void SpriteBank::blit_tile_diamond() {
    const auto bytes = image_bytes(*this, tile_draw_state.tile_image);
    const BlitTarget t = terrain_target();
    if (!t.pixels || bytes.size() < size_t(kTileDiamondBytes)) return;
    ::blit_tile_diamond(t, tile_draw_state, TerrainDiamond(bytes.first<TERRAIN_DIAMOND_BYTES>()));
}

void SpriteBank::blit_tile_diamond_blended(int32_t level) {
    const auto bytes = image_bytes(*this, tile_draw_state.tile_image);
    const BlitTarget t = terrain_target();
    if (!t.pixels || bytes.size() < size_t(kTileDiamondBytes)) return;
    ::blit_tile_diamond_blended(t, tile_draw_state,
                                TerrainDiamond(bytes.first<TERRAIN_DIAMOND_BYTES>()), level);
}

void SpriteBank::blit_tile_strip_a() {
    const BlitTarget t = terrain_target();
    if (!t.pixels) return;
    ::blit_tile_strip_a(t, tile_draw_state, strip_image(*this, tile_draw_state.tile_image),
                        strip_image(*this, tile_draw_state.strip_fill_image));
}

void SpriteBank::blit_tile_strip_b() {
    const BlitTarget t = terrain_target();
    if (!t.pixels) return;
    ::blit_tile_strip_b(t, tile_draw_state, strip_image(*this, tile_draw_state.tile_image),
                        strip_image(*this, tile_draw_state.strip_fill_image));
}
