#pragma once
// The BMP loader: reads 8- and 24-bit Windows bitmaps into 16-bit pixels of the display's
// format, and cuts the twenty player portraits of "faces.bmp" into the sprite bank's face tiles.
// A bitmap is outside input: header values that do not fit the file are refused.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/byte_order.h"

constexpr int32_t kFacesWidth = 710;   // the faces picture must be at least this wide
constexpr int32_t kFacesHeight = 147;  // and this high

struct BmpLoader {
    int32_t width;
    int32_t height;
    int32_t pixel_data_size;
    int32_t bit_count;
    std::array<uint8_t, 1024> palette;  // blue, green, red, reserved
    int32_t palette_size;
    int32_t palette_offset;
    int32_t x_step;
    int32_t y_step;
    int32_t row_bytes_32;
    int32_t row_bytes_24;
    int32_t row_bytes_16;
    int32_t row_bytes_8;
    std::array<uint8_t, 14> file_header;
    std::array<uint8_t, 40> info_header;
    const uint8_t* pixels;
    uint16_t* out;
    int32_t out_pitch;
    std::string path;  // the file whose header was read last

    void construct();
    // Reads the headers (and an 8-bit picture's palette). False, with a line on stderr, when
    // the file cannot be read or its header does not fit the file; width and height are 0 then.
    bool read_header(const std::string& file_path);
    // Converts the picture into width x height pixels, top row first. False when nothing was
    // converted.
    bool read_pixels(uint16_t* destination);
    void convert_24bit(bool pad);
    void convert_8bit(bool pad);
    void load_faces();
    void cut_face_tile(const uint16_t* picture, int32_t x, int32_t y, int32_t tile);
    void clear_player_face_tiles();
};

extern BmpLoader bmp_loader;
