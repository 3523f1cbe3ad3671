/*
 * Encodes pictures as GM1, TGX and BMP files. Each format has a function that builds the whole
 * file in memory and returns its bytes, and the write functions pass that result to write_file,
 * which alone touches the disk. Numbers are appended low byte first through put_u16 and put_u32,
 * except for the GM1 header structs, which are copied as they lie in memory. Pixel buffers must
 * hold the full width times height, as the BMP encoders index them without a check.
 */
#include "tools/datagen/formats.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace datagen {
namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v);
    put_u16(out, v >> 16);
}
// Builds the 14-byte file header and the 40-byte info header, 54 bytes in all. The height is
// written positive, which in a BMP means the bottom row comes first, so both callers walk their
// rows from the last to the first.
std::vector<uint8_t> bmp_header(int32_t width, int32_t height, int32_t bits, uint32_t image_size,
                                uint32_t data_offset) {
    std::vector<uint8_t> out{'B', 'M'};
    put_u32(out, data_offset + image_size);
    put_u32(out, 0);
    put_u32(out, data_offset);
    put_u32(out, 40);
    put_u32(out, uint32_t(width));
    put_u32(out, uint32_t(height));
    put_u16(out, 1);
    put_u16(out, uint32_t(bits));
    put_u32(out, 0);
    put_u32(out, image_size);
    // Resolution and colour counts stay 0; for 8-bit pictures a zero colour count means the full
    // palette of 256.
    for (int i = 0; i < 4; ++i)
        put_u32(out, 0);
    return out;
}

}  // namespace

std::vector<uint8_t> encode_rle(const Picture& picture, bool palette) {
    return rle_encode(picture.pixels, picture.width, picture.height, kTransparent, palette ? 1 : 2);
}

// Works in two passes, because the offset and size tables stand before the data they describe. The
// first pass encodes every image and completes its header; the second adds up the offsets and
// joins the parts in file order: file header, offsets, sizes, image headers, data.
std::vector<uint8_t> gm1_bytes(const Gm1File& file) {
    std::vector<std::vector<uint8_t>> data;
    std::vector<Gm1ImageHeader> headers;
    for (const Gm1Image& image : file.images) {
        Gm1ImageHeader h = image.header;
        std::vector<uint8_t> bytes;
        if (file.type == GM1_TYPE_TILE) {
            // Sizes the caller has set are kept; only zeros are filled in.
            if (h.width == 0) h.width = 30;
            if (h.height == 0) h.height = 16;
            // The diamond takes 256 pixels, 512 bytes, in every tile: a short one is padded with
            // zeros and a longer one cut. The upper part can therefore follow at a fixed distance.
            for (int32_t i = 0; i < 256; ++i)
                put_u16(bytes, i < int32_t(image.diamond.size()) ? image.diamond[size_t(i)] : 0);
            if (image.picture.height > 0) {
                h.has_upper_part = 1;
                h.upper_width = int8_t(image.picture.width);
                // A picture 20 rows high gets an offset of 13.
                h.offset_y = int16_t(image.picture.height - 7);
                const std::vector<uint8_t> upper = encode_rle(image.picture);
                bytes.insert(bytes.end(), upper.begin(), upper.end());
            }
        } else {
            if (h.width == 0) h.width = int16_t(image.picture.width);
            if (h.height == 0) h.height = int16_t(image.picture.height);
            switch (file.type) {
                case GM1_TYPE_RAW:
                case GM1_TYPE_RAW_KEYED:
                    for (uint16_t p : image.picture.pixels)
                        put_u16(bytes, p);
                    break;
                default:
                    bytes = encode_rle(image.picture, file.type == GM1_TYPE_PALETTE);
                    break;
            }
        }
        // A shared image adds no data, but keeps its header and an empty entry so that the lists
        // stay in step by index.
        if (h.flags & GM1_IMAGE_SHARED) bytes.clear();
        headers.push_back(h);
        data.push_back(std::move(bytes));
    }

    Gm1Header header{};
    header.image_count = uint32_t(file.images.size());
    header.type = file.type;
    header.anchor_x = file.anchor_x;
    header.anchor_y = file.anchor_y;
    for (const auto& bytes : data)
        header.data_size += uint32_t(bytes.size());
    for (size_t p = 0; p < 10; ++p)
        for (size_t i = 0; i < 256; ++i)
            header.palettes[p][i] = file.palettes[p][i];

    // The struct's memory layout is the file layout, so changing its fields, their order or their
    // padding changes the format.
    std::vector<uint8_t> out(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    // Shared images point at the data of the image before them.
    uint32_t offset = 0, last_offset = 0;
    // Offsets count from the start of the data area, not of the file. If image 0 has 100 bytes and
    // image 1 shares it with relative_image -1, both get offset 0 and size 100, and image 2 starts
    // at 100.
    std::vector<uint32_t> offsets, sizes;
    for (size_t i = 0; i < data.size(); ++i) {
        if (headers[i].flags & GM1_IMAGE_SHARED) {
            offsets.push_back(last_offset);
            const int64_t lender = int64_t(i) + headers[i].relative_image;
            // Only earlier images have a size recorded yet, so a lender outside that range gives 0
            // instead of an index past the list.
            sizes.push_back(lender >= 0 && lender < int64_t(i) ? sizes[size_t(lender)] : 0);
            continue;
        }
        offsets.push_back(offset);
        sizes.push_back(uint32_t(data[i].size()));
        last_offset = offset;
        offset += uint32_t(data[i].size());
    }
    for (uint32_t v : offsets)
        put_u32(out, v);
    for (uint32_t v : sizes)
        put_u32(out, v);
    for (const Gm1ImageHeader& h : headers) {
        const auto* p = reinterpret_cast<const uint8_t*>(&h);
        out.insert(out.end(), p, p + sizeof h);
    }
    for (const auto& bytes : data)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

bool write_gm1(const std::string& path, const Gm1File& file) {
    return write_file(path, gm1_bytes(file));
}

std::vector<uint8_t> tgx_bytes(const Picture& picture) {
    std::vector<uint8_t> out;
    put_u32(out, uint32_t(picture.width));
    put_u32(out, uint32_t(picture.height));
    const std::vector<uint8_t> rle = encode_rle(picture);
    out.insert(out.end(), rle.begin(), rle.end());
    return out;
}

bool write_tgx(const std::string& path, const Picture& picture) {
    return write_file(path, tgx_bytes(picture));
}

std::vector<uint8_t> bmp24_bytes(int32_t width, int32_t height, const std::vector<uint32_t>& rgb) {
    // BMP rows fill whole groups of four bytes: 5 pixels take 15 bytes, rounded up to 16, and the
    // resize after each row adds the missing zero.
    const uint32_t row_size = (uint32_t(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = bmp_header(width, height, 24, row_size * uint32_t(height), 54);
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = rgb[size_t(y) * size_t(width) + size_t(x)];
            // BMP stores blue, green, red, so blue sits in the lowest byte of each input value.
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        out.resize(out.size() + (row_size - uint32_t(width) * 3), 0);
    }
    return out;
}

bool write_bmp24(const std::string& path, int32_t width, int32_t height,
                 const std::vector<uint32_t>& rgb) {
    return write_file(path, bmp24_bytes(width, height, rgb));
}

std::vector<uint8_t> bmp8_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& indexes,
                                const std::array<uint32_t, 256>& palette) {
    const uint32_t row_size = (uint32_t(width) + 3) & ~3u;
    // The pixels start after the 54 header bytes and a palette of 256 entries of 4 bytes each,
    // hence the 1024.
    std::vector<uint8_t> out = bmp_header(width, height, 8, row_size * uint32_t(height), 54 + 1024);
    for (uint32_t c : palette) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
        out.push_back(0);
    }
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* line = &indexes[size_t(y) * size_t(width)];
        out.insert(out.end(), line, line + width);
        out.resize(out.size() + (row_size - uint32_t(width)), 0);
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p(path);
    std::error_code ec;
    // With an error code the call does not throw. Its result is not looked at, since a folder that
    // is still absent makes fopen fail next.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write.
    return (std::fclose(f) == 0) && ok;
}

}  // namespace datagen
