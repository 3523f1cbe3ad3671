#pragma once
// The run-length coding of every sprite, picture and glyph. A sprite is `height` lines; a line is
// a sequence of one-byte tokens ended by a line-end token. The token's top three bits give the
// kind and its low five bits the run length less one, so runs are 1 to 32 pixels long. 16-bit
// images carry 16-bit little-endian pixels after copy and fill tokens, palette images one index
// byte per pixel. There is no end marker: the data holds exactly `height` lines.
//
// Only the four kinds below exist. The other four token kinds (0x60, 0xA0, 0xC0, 0xE0) are
// damage: if one reader took them for line ends and another for copy runs, a file could pass the
// check and still send a later reader past its data. So the format is walked in one place,
// `RleCursor`, which the check, the 565 conversion, the blitters and the picture decoder share.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

enum RleToken : uint8_t {
    RLE_COPY = 0x00,  // n pixels follow
    RLE_SKIP = 0x20,  // n transparent pixels, nothing follows
    RLE_FILL = 0x40,  // one pixel follows, drawn n times
    RLE_LINE_END = 0x80,
};

constexpr uint8_t RLE_KIND_MASK = 0xE0;
constexpr uint8_t RLE_LENGTH_MASK = 0x1F;
constexpr int32_t RLE_MAX_RUN = 32;

constexpr int32_t rle_run_length(uint8_t token) {
    return (token & RLE_LENGTH_MASK) + 1;
}
constexpr uint8_t rle_kind(uint8_t token) {
    return token & RLE_KIND_MASK;
}

// An image as the blitters read it: its size and its run-length data. `checked_pixel_bytes`, when
// not 0, says the data is known to hold `height` whole lines of at most `width` pixels of that
// many bytes each (it passed rle_is_valid so as it now stands), so that a blitter reading pixels
// of that size may walk it without checking each run again.
//
// A palette image may also carry its span form (`spans`, see rle_palette_spans): the same pixels
// as runs of drawn pixels, which the palette blitters then draw from instead of the run-length
// data.
struct RleSprite {
    int32_t width = 0;
    int32_t height = 0;
    std::span<const uint8_t> data;
    int32_t checked_pixel_bytes = 0;
    const uint8_t* spans = nullptr;
    // At half scale, the image's half form (rle_half_spans) for the column parity of this draw.
    const uint8_t* half = nullptr;
    // At full size, a 16-bit image's run form (rle_run_form).
    const uint8_t* runs = nullptr;
    // At full size, for the wide blitters, a palette image's chunk form (rle_palette_chunks) or
    // a 16-bit image's (rle_run_chunks): `checked_pixel_bytes` says which.
    const uint8_t* chunks = nullptr;
};

// Walks run-length data line by line. Every run is checked before it is handed over: its kind is
// one of the four, its pixels lie inside the data and it ends at or before `width`. A line that
// breaks any of these is damaged; the cursor reports it and goes no further.
class RleCursor {
public:
    RleCursor(std::span<const uint8_t> data, int32_t width, int32_t bytes_per_pixel)
        : at_(data.data()),
          begin_(data.data()),
          end_(data.data() + data.size()),
          width_(width),
          bytes_per_pixel_(size_t(bytes_per_pixel)) {}

    // Walks one line, calling run(kind, column, length, pixels) for each copy, skip and fill run
    // (`pixels` points at the run's pixel bytes; for a skip run at the next token). True when the
    // line ended with its line-end token, false when it is damaged. With `Checked` false the runs
    // are taken as whole: only for data already known to be (RleSprite::checked_pixel_bytes).
    template <bool Checked = true, class Run>
    bool line(Run&& run) {
        int32_t column = 0;
        // Each kind hands its run over with its kind as a constant, so that the caller's own
        // choice by kind folds away.
        auto hand_over = [&](uint8_t kind, int32_t n, size_t payload) {
            if constexpr (Checked) {
                if (size_t(end_ - at_) < payload || column > width_ - n) return false;
            }
            run(kind, column, n, at_);
            at_ += payload;
            column += n;
            return true;
        };
        for (;;) {
            if constexpr (Checked) {
                if (at_ == end_) return false;
            }
            const uint8_t token = *at_++;
            const int32_t n = rle_run_length(token);
            bool whole;
            switch (rle_kind(token)) {
                case RLE_LINE_END:
                    return true;
                case RLE_COPY:
                    whole = hand_over(RLE_COPY, n, size_t(n) * bytes_per_pixel_);
                    break;
                case RLE_FILL:
                    whole = hand_over(RLE_FILL, n, bytes_per_pixel_);
                    break;
                case RLE_SKIP:
                    whole = hand_over(RLE_SKIP, n, 0);
                    break;
                default:
                    return false;
            }
            if (!whole) return false;
        }
    }
    template <bool Checked = true>
    bool skip_line() {
        return line<Checked>([](uint8_t, int32_t, int32_t, const uint8_t*) {});
    }
    // Bytes walked so far.
    size_t used() const { return size_t(at_ - begin_); }

private:
    const uint8_t* at_;
    const uint8_t* begin_;
    const uint8_t* end_;
    int32_t width_;
    size_t bytes_per_pixel_;
};

// Codes raw pixels, row by row: pixels equal to `key` become transparent runs, three or more
// equal pixels a fill run, the rest copy runs. Every line codes exactly `width` pixels. With
// `bytes_per_pixel` 1 the pixels are palette indexes and only their low byte is written.
std::vector<uint8_t> rle_encode(std::span<const uint16_t> pixels, int32_t width, int32_t height,
                                uint16_t key, int32_t bytes_per_pixel = 2);

// The bytes that `height` whole lines take, each coding at most `width` pixels with every run
// inside the data; -1 when the data is damaged. `bytes_per_pixel` is 2 for 16-bit images, 1 for
// palette ones.
int64_t rle_size(std::span<const uint8_t> data, int32_t width, int32_t height,
                 int32_t bytes_per_pixel);
// True when rle_size finds whole lines (trailing bytes are allowed: sprite files may pad).
bool rle_is_valid(std::span<const uint8_t> data, int32_t width, int32_t height,
                  int32_t bytes_per_pixel);

// The span form of a palette image, made once when it is loaded. Run-length lines hold runs of at
// most 32 pixels, and a figure's lines are cut into many short copy and fill runs; the palette
// blitters spend more on the runs than on the pixels. In the span form each line is the few
// stretches of drawn pixels between its transparent ones, fill runs written out, so that a line
// is drawn in a loop or two. Layout: `height` 32-bit offsets of the lines from the start, then
// each line: a 16-bit span count, and for each span its 16-bit column and length and that many
// palette indexes. Empty when the data does not hold `height` whole lines of at most `width`
// pixels; `checked` says it is known to (it passed rle_is_valid as it stands), and skips the check.
std::vector<uint8_t> rle_palette_spans(std::span<const uint8_t> data, int32_t width, int32_t height,
                                       bool checked = false);

// The chunk form of a palette image, made from its span form (`spans`, of `height` lines) for a
// blitter that draws up to 32 pixels a step. A figure's lines hold a span or two of a few pixels
// each, and a loop over each line's spans mispredicts its end on nearly every line; here the
// spans are cut into chunks of at most 32 pixels and all of the image's chunks stand in one list
// in line order, so that the lines the clip keeps are drawn in one loop. Layout: 32 bytes of the
// palette indexes the image uses when it uses at most 32 (its pixels then hold their places in
// that list, so that a draw looks each up in one register of the 32 colours), and the 16-bit
// count of them (0: more, and the pixels hold palette indexes); for each line and one past the
// last, the 16-bit number of the line's first chunk and then that of its first pixel; then each
// chunk as its line (8 bits), its length (8 bits) and its column (16 bits); then every chunk's
// pixels one after another, and 32 bytes more. Empty when the image does not fit those fields
// (more than 255 lines, 65535 chunks or 65535 pixels).
std::vector<uint8_t> rle_palette_chunks(const uint8_t* spans, int32_t height);
// The chunks of lines first .. end - 1 of a chunk form: where the chunk words stand, the first
// chunk's pixels, the first chunk and one past the last.
struct RunChunkLines {
    const uint8_t* heads;
    const uint8_t* pixels;
    int32_t first, last;
};
constexpr int32_t kPaletteChunkColours = 32;
constexpr int32_t kPaletteChunkHead = kPaletteChunkColours + 4;
inline int32_t palette_chunk_colours(const uint8_t* form) {
    uint16_t v;
    std::memcpy(&v, form + kPaletteChunkColours, 2);
    return v;
}
inline int32_t palette_chunk_first(const uint8_t* form, int32_t line) {
    uint16_t v;
    std::memcpy(&v, form + kPaletteChunkHead + size_t(line) * 4, 2);
    return v;
}
inline int32_t palette_chunk_first_pixel(const uint8_t* form, int32_t line) {
    uint16_t v;
    std::memcpy(&v, form + kPaletteChunkHead + size_t(line) * 4 + 2, 2);
    return v;
}
// The chunks of lines first .. end - 1 of a palette chunk form, as run_chunk_lines gives those of
// a 16-bit one.
inline RunChunkLines palette_chunk_lines(const uint8_t* form, int32_t first, int32_t end,
                                         int32_t height) {
    const uint8_t* heads = form + kPaletteChunkHead + size_t(height + 1) * 4;
    return {heads,
            heads + size_t(palette_chunk_first(form, height)) * 4 +
                size_t(palette_chunk_first_pixel(form, first)),
            palette_chunk_first(form, first), palette_chunk_first(form, end)};
}
// A palette chunk's word, read: its line, its column and its length.
struct PaletteChunk {
    int32_t line, column, length;
};
inline PaletteChunk palette_chunk(const uint8_t* heads, int32_t k) {
    uint32_t head;
    std::memcpy(&head, heads + size_t(k) * 4, 4);
    return {int32_t(head & 0xFF), int32_t(head >> 16), int32_t((head >> 8) & 0xFF)};
}

// The half form of an image: what a draw at half scale writes of it when it starts from its first
// line, made once so that such a draw reads only the pixels it writes. The half-scale blitters
// write every other line from the first one drawn, and of a line the pixels whose column, counted
// from `parity` (0 or 1) up, is even, each at half that count. Layout: a 32-bit offset from the
// start for each even line (ceil(height / 2) of them), then each such line: a 16-bit span count
// and for each span of pixels written side by side its 16-bit first written column (the halved
// count), its length and that many pixels of `bytes_per_pixel` bytes. Empty when the data does
// not hold `height` whole lines of at most `width` pixels; `checked` says it is known to (it
// passed rle_is_valid as it stands), and skips the check.
std::vector<uint8_t> rle_half_spans(std::span<const uint8_t> data, int32_t width, int32_t height,
                                    int32_t bytes_per_pixel, int32_t parity, bool checked = false);

// The run form of a 16-bit image: its lines as runs of any length, the copy runs that meet joined
// into one and the fill runs of one colour that meet into one (a fill of one or two pixels joins
// the copy runs beside it), so that a line of a wide picture is drawn in a few copies and fills.
// Layout: `height` 32-bit offsets of the lines from the start, then each line: a 16-bit run
// count and for each run its 16-bit column, a 16-bit word holding its length (low 15 bits) and
// whether it is a fill (the top bit), then its pixels (one for a fill). Empty when the data does
// not hold `height` whole lines of at most `width` pixels (`checked`: it is known to).
std::vector<uint8_t> rle_run_form(std::span<const uint8_t> data, int32_t width, int32_t height,
                                  bool checked = false);

// The chunk form of a 16-bit image, made from its run form (`runs`, of `height` lines) for a
// blitter that draws up to 32 pixels a step. A building's line holds a few runs of a few to 32
// pixels, and a loop over each line's runs, a copy or fill of a length known only at the run,
// mispredicts on nearly every run; here every run is cut into chunks of at most 32 pixels and all
// of the image's chunks stand in one list in line order, so that the lines the clip keeps are
// drawn in one loop, a chunk a step. Layout: for each line and one past the last, the 32-bit
// number of the line's first chunk and then that of its first pixel; then each chunk as a 32-bit
// word: its line (the low 12 bits), its column (the next 12), its length less one (the next 5) and
// whether it is a fill (the top bit); then the chunks' pixels one after another (one for a fill,
// as many as it is long for a copy), and 32 pixels more. Empty when the image does not fit those
// fields (lines or columns past 4095).
std::vector<uint8_t> rle_run_chunks(const uint8_t* runs, int32_t height);
constexpr int32_t kRunChunkLimit = 4096;
inline int32_t run_chunk_first(const uint8_t* form, int32_t line) {
    uint32_t v;
    std::memcpy(&v, form + size_t(line) * 8, 4);
    return int32_t(v);
}
inline int32_t run_chunk_first_pixel(const uint8_t* form, int32_t line) {
    uint32_t v;
    std::memcpy(&v, form + size_t(line) * 8 + 4, 4);
    return int32_t(v);
}
inline RunChunkLines run_chunk_lines(const uint8_t* form, int32_t first, int32_t end,
                                     int32_t height) {
    const uint8_t* heads = form + size_t(height + 1) * 8;
    return {heads,
            heads + size_t(run_chunk_first(form, height)) * 4 +
                size_t(run_chunk_first_pixel(form, first)) * 2,
            run_chunk_first(form, first), run_chunk_first(form, end)};
}
// Chunk k's word, read: its line, its column, its length and whether it is a fill.
struct RunChunk {
    int32_t line, column, length;
    bool fill;
};
inline RunChunk run_chunk(const uint8_t* heads, int32_t k) {
    uint32_t head;
    std::memcpy(&head, heads + size_t(k) * 4, 4);
    return {int32_t(head & 0xFFF), int32_t((head >> 12) & 0xFFF), int32_t((head >> 24) & 0x1F) + 1,
            (head >> 31) != 0};
}
