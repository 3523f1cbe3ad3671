/*
 * Turns Windows bitmap files into 16-bit pixels in two steps that share the loader's members.
 * read_header must succeed first: it checks the header fields against the file's length and keeps
 * the size, row lengths and palette. read_pixels then reopens the same path, loads the pixel block
 * and passes it to the 8- or 24-bit converter, which writes through the shared out pointer.
 * load_faces runs both steps and cuts the result into tiles.
 */
#include "engine/gfx/bmp_loader.h"

#include <cstdio>
#include <cstring>

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/os.h"

BmpLoader bmp_loader;

namespace {

// Sides beyond this are refused as damaged headers.
constexpr int32_t kMaxSide = 32768;
constexpr int32_t kHeaderBytes = 54;

// Assembles a little-endian value byte by byte, so alignment and host byte order do not matter. A
// set top bit gives a negative number, which the checks in read_header refuse.
int32_t read_i32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

// One pixel in the display's format. `magenta_as` replaces pure magenta on a 555 screen.
uint16_t convert_pixel(uint8_t blue, uint8_t green, uint8_t red, uint16_t magenta_as) {
    if (display.pixel_format != 0x555)
        return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
    // Bit 15 is set on each 555 pixel, so pure magenta compares as 0xFC1F, not 0x7C1F. Red and
    // blue from 248 up with green below 8 reduce to the same value and are replaced too.
    const uint16_t p = uint16_t((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3 | 0x8000);
    return p == 0xFC1F ? magenta_as : p;
}

}  // namespace

void BmpLoader::construct() {
    *this = BmpLoader{};
}

bool BmpLoader::read_header(const std::string& file_path) {
    path = file_path;
    // Cleared before the open, so a missing file also leaves size 0 and read_pixels refuses to
    // run.
    width = height = pixel_data_size = bit_count = 0;
    x_step = y_step = 1;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    auto refuse = [&](const char* why) {
        std::fprintf(stderr, "bitmap: %s refused: %s\n", path.c_str(), why);
        std::fclose(f);
        width = height = pixel_data_size = bit_count = 0;
        return false;
    };
    if (size < kHeaderBytes || std::fread(file_header.data(), 1, 14, f) != 14 ||
        std::fread(info_header.data(), 1, 40, f) != 40)
        return refuse("shorter than its headers");
    if (file_header[0] != 'B' || file_header[1] != 'M') return refuse("no 'BM' signature");
    const int32_t info_size = read_i32(&info_header[0]);
    if (info_size < 40 || info_size > size - 14) return refuse("bad info header size");
    // Only uncompressed rows are read; run-length and bit-field pictures would come out as noise.
    if (read_i32(&info_header[16]) != 0) return refuse("compressed pixels are not read");
    const int32_t data_offset = read_i32(&file_header[10]);
    const int32_t w = read_i32(&info_header[4]);
    const int32_t h = read_i32(&info_header[8]);
    bit_count = info_header[14] | info_header[15] << 8;
    // A negative height, the mark of a top-down bitmap, is refused here, so the converters can
    // take rows as stored bottom first.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return refuse("bad picture size");
    width = w;
    height = h;
    row_bytes_32 = 4 * w;
    // w % 4 equals the padding a 24-bit row needs: width 5 gives 15 + 1 = 16 bytes, width 6 gives
    // 18 + 2 = 20.
    row_bytes_24 = 3 * w + w % 4;
    row_bytes_16 = 2 * w;
    // Rows of every depth are padded to four bytes.
    row_bytes_8 = (w + 3) & ~3;
    int64_t data_size = 0;
    switch (bit_count) {
        case 8:
            data_size = int64_t(row_bytes_8) * h;
            break;
        case 16:
            data_size = int64_t(row_bytes_16) * h;
            break;
        case 24:
            data_size = int64_t(row_bytes_24) * h;
            break;
        case 32:
            data_size = int64_t(row_bytes_32) * h;
            break;
        default:
            break;
    }
    if (data_offset < kHeaderBytes || data_offset > size || data_offset + data_size > size)
        return refuse("pixel data outside the file");
    pixel_data_size = int32_t(data_size);
    // An index beyond the colours the file supplies then reads zeros and comes out black, with no
    // entry left over from an earlier picture.
    palette.fill(0);
    if (bit_count == 8) {
        // The palette follows the info header; it holds the colours the header says it uses
        // (0 meaning all 256), four bytes each.
        const int32_t colours = read_i32(&info_header[32]);
        if (colours < 0 || colours > 256) return refuse("more than 256 palette colours");
        palette_size = 4 * (colours == 0 ? 256 : colours);
        palette_offset = 14 + info_size;
        if (int64_t(palette_offset) + palette_size > data_offset)
            return refuse("palette outside the file");
        if (std::fseek(f, palette_offset, SEEK_SET) != 0 ||
            std::fread(palette.data(), 1, size_t(palette_size), f) != size_t(palette_size))
            return refuse("short palette");
    }
    std::fclose(f);
    return true;
}

// The caller must supply room for width x height pixels of the last accepted header. 16- and
// 32-bit pictures pass read_header but end here with false.
bool BmpLoader::read_pixels(uint16_t* destination) {
    if (!destination || pixel_data_size <= 0) return false;
    std::vector<uint8_t> data(static_cast<size_t>(pixel_data_size));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = std::fseek(f, read_i32(&file_header[10]), SEEK_SET) == 0 &&
                    std::fread(data.data(), 1, data.size(), f) == data.size();
    std::fclose(f);
    if (!ok) return false;
    pixels = data.data();
    out = destination;
    out_pitch = 0;
    bool converted = true;
    if (bit_count == 8) {
        // The raw palette indexes are kept in the sprite bank too, flipped like the pixels: file
        // row height - 1 becomes row 0.
        auto& indexes = sprite_bank.indexed_picture;
        indexes.resize(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&indexes[size_t(y) * size_t(width)],
                        pixels + size_t(height - 1 - y) * size_t(row_bytes_8), size_t(width));
        convert_8bit(false);
    } else if (bit_count == 24) {
        convert_24bit(false);
    } else {
        converted = false;
    }
    // The buffer behind this pointer is local and dies on return.
    pixels = nullptr;
    return converted;
}

void BmpLoader::convert_24bit(bool pad) {
    const uint16_t transparent_colour = 0x7C1F;
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* p = pixels + size_t(row) * size_t(row_bytes_24);
        for (int32_t x = 0; x < width; ++x, p += 3)
            *out++ = convert_pixel(p[0], p[1], p[2], transparent_colour);
        // With pad, out skips to the next row of a wider surface, and out_pitch counts pixels, not
        // bytes. read_pixels passes false, so its rows lie end to end.
        if (pad) out += out_pitch - width;
    }
}

void BmpLoader::convert_8bit(bool pad) {
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* p = pixels + size_t(row) * size_t(row_bytes_8);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* entry = &palette[size_t(p[x]) * 4];
            *out++ = convert_pixel(entry[0], entry[1], entry[2], kStoredColourKey);
        }
        if (pad) out += out_pitch - width;
    }
}

void BmpLoader::load_faces() {
    file_manager.set_path(FILE_TYPE_NONE, "faces.bmp");
    if (!read_header(platform::resolve_path(file_manager.current_path()))) return;
    if (width < kFacesWidth || height < kFacesHeight || (bit_count != 8 && bit_count != 24)) {
        std::fprintf(stderr,
                     "bitmap: faces.bmp must be an 8- or 24-bit picture of at least %d x %d\n",
                     kFacesWidth, kFacesHeight);
        return;
    }
    std::vector<uint16_t> picture(size_t(width) * size_t(height));
    if (!read_pixels(picture.data())) return;
    for (int32_t i = 0; i < 10; ++i) {
        // Tiles 0 to 9 come from the upper row and 10 to 19 from the lower, 71 pixels apart: the
        // last starts at x = 7 + 71 * 9 = 646.
        cut_face_tile(picture.data(), 7 + 71 * i, 7, i);
        cut_face_tile(picture.data(), 7 + 71 * i, 81, 10 + i);
    }
}

// The picture must be the one described by the last header read, because width serves as its row
// length and as the bound. A tile not wholly inside it is skipped and keeps its old pixels.
void BmpLoader::cut_face_tile(const uint16_t* picture, int32_t x, int32_t y, int32_t tile) {
    auto& tiles = sprite_bank.face_tiles;
    if (tile < 0 || tile >= kFaceTiles || tiles.empty() || x < 0 || y < 0 ||
        x + kFaceTileWidth > width || y + kFaceTileHeight > height)
        return;
    uint16_t* to = &tiles[size_t(tile) * kFaceTileWidth * kFaceTileHeight];
    for (int32_t row = 0; row < kFaceTileHeight; ++row)
        std::memcpy(to + row * kFaceTileWidth,
                    picture + size_t(y + row) * size_t(width) + size_t(x), kFaceTileWidth * 2);
    sprite_bank.face_tile_bytes[size_t(tile)] = kFaceTileBytes;
}

void BmpLoader::clear_player_face_tiles() {
    auto& tiles = sprite_bank.face_tiles;
    if (tiles.empty()) return;
    const size_t tile_pixels = size_t(kFaceTileWidth) * kFaceTileHeight;
    // Slots 20 to 27 lie past the twenty that load_faces fills, so those portraits survive. A
    // non-empty face_tiles must hold at least 28 tiles.
    std::fill(tiles.begin() + 20 * tile_pixels, tiles.begin() + 28 * tile_pixels, colour_magenta);
    // The slots' pictures are gone until their rows arrive again.
    std::fill(sprite_bank.face_tile_bytes.begin() + 20, sprite_bank.face_tile_bytes.begin() + 28,
              0);
}
