/*
 * Decodes an animated cursor into pictures plus a list of timed steps. read_ani_file loads the
 * bytes and hands them to read_ani, which walks the RIFF chunks and collects header, rates,
 * sequence and frames; a frame goes through read_cursor_image to read_bitmap. build_steps runs
 * last, because the rate and sequence chunks may stand before or after the frame list. Errors
 * travel back as AniError values, and read_ani fills its output only after the last step has
 * succeeded.
 */
#include "engine/input/ani_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/os.h"

namespace {

// Every read goes through one bounds-checked cursor over the bytes.
class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> b) : b_(b) {}
    // The position is tested first because seek() may put it past the end, where the subtraction
    // would wrap to a huge count. The u and take() calls do not check for themselves, so a caller
    // asks has() for the bytes it is about to read.
    bool has(size_t n) const { return pos_ <= b_.size() && n <= b_.size() - pos_; }
    size_t left() const { return b_.size() - pos_; }
    void seek(size_t p) { pos_ = p; }
    uint32_t u8() { return b_[pos_++]; }
    // Little-endian: bytes 34 12 (hex) give 0x1234.
    uint32_t u16() {
        const uint32_t v = uint32_t(b_[pos_]) | uint32_t(b_[pos_ + 1]) << 8;
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        // The low half needs its own statement: C++ does not fix the order in which the two
        // operands of | are evaluated, so u16() | u16() << 16 could swap the halves.
        const uint32_t v = u16();
        return v | u16() << 16;
    }
    // Looks without moving the position; the caller still has to take the four bytes.
    bool tag(const char* t) const { return has(4) && std::memcmp(&b_[pos_], t, 4) == 0; }
    // The result is a view into the caller's bytes, not a copy, and lasts only as long as they do.
    std::span<const uint8_t> take(size_t n) {
        auto s = b_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

constexpr uint32_t kAnihBytes = 36;
constexpr uint32_t kFramesAreIcons = 1;
constexpr uint32_t kHasSequence = 2;
constexpr uint32_t kBitmapInfoBytes = 40;
constexpr uint32_t kIconDirectoryBytes = 6;
constexpr uint32_t kIconEntryBytes = 16;
constexpr uint32_t kOpaque = 0xFF000000;

// Rows are padded to whole 32-bit words. A width of 33 at 1 bit gives (33 + 31) / 32 = 2 words, so
// 8 bytes; a width of 5 at 24 bits gives 151 / 32 = 4 words, so 16 bytes.
size_t row_bytes(int32_t width, uint32_t bits) {
    return (size_t(width) * bits + 31) / 32 * 4;
}

// The pixel of a colour row at x, as 0x00RRGGBB.
uint32_t colour_at(std::span<const uint8_t> row, int32_t x, uint32_t bits,
                   const std::vector<uint32_t>& palette) {
    switch (bits) {
        // The fourth byte is kept in the top eight bits here, since read_bitmap tests it as alpha.
        case 32: {
            const uint8_t* p = &row[size_t(x) * 4];
            return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        case 24: {
            const uint8_t* p = &row[size_t(x) * 3];
            return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        default: {
            // For 1, 4 and 8 bits the leftmost pixel sits in the highest bits of its byte. At 4
            // bits, x = 1 starts at bit 4, so the shift is 8 - 4 - 4 = 0 and the low half of the
            // byte is the index. An index past a short palette reads as black.
            const size_t bit = size_t(x) * bits;
            const uint32_t shift = 8 - bits - uint32_t(bit % 8);
            const uint32_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
            return index < palette.size() ? palette[index] : 0;
        }
    }
}

// Decodes one uncompressed bitmap laid out as header, palette, colour rows, then 1-bit mask rows.
// Everything that can fail is checked before the first write to `out`.
AniError read_bitmap(std::span<const uint8_t> bytes, int32_t hot_x, int32_t hot_y,
                     platform::CursorFrame& out) {
    static constexpr uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPng, 4) == 0) return AniError::unsupported;
    Bytes in(bytes);
    if (!in.has(kBitmapInfoBytes)) return AniError::bad_frame;
    const uint32_t header = in.u32();
    // A value of 0x80000000 or more turns negative in the cast and is refused by the <= 0 tests
    // below.
    const int32_t width = int32_t(in.u32());
    const int32_t both_height = int32_t(in.u32());  // the colour rows and the mask rows
    in.u16();                                       // planes
    const uint32_t bits = in.u16();
    const uint32_t compression = in.u32();
    in.u32();  // image size
    in.u32();  // pixels per metre, twice
    in.u32();
    const uint32_t colours_used = in.u32();
    // Bounding the sides here also keeps the byte counts computed from them small.
    if (header < kBitmapInfoBytes || width <= 0 || width > kAniMaxSide || both_height <= 0 ||
        both_height % 2 != 0 || both_height / 2 > kAniMaxSide)
        return AniError::bad_frame;
    if (compression != 0) return AniError::unsupported;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return AniError::unsupported;
    const int32_t height = both_height / 2;
    // The header states its own length and may be longer than the 40 bytes read, so its length is
    // measured from the start again; the palette begins right after it.
    in.seek(0);
    if (!in.has(header)) return AniError::bad_frame;
    in.seek(header);

    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // Zero colours used means the full palette for the depth: 16 entries at 4 bits.
        const uint32_t count = colours_used ? colours_used : 1u << bits;
        if (count > 256u || !in.has(size_t(count) * 4)) return AniError::bad_frame;
        for (uint32_t i = 0; i < count; ++i)
            palette.push_back(in.u32() & 0xFFFFFF);
    }
    const size_t colour_row = row_bytes(width, bits), mask_row = row_bytes(width, 1);
    // One check covers both take() calls below.
    if (!in.has(colour_row * size_t(height) + mask_row * size_t(height)))
        return AniError::bad_frame;
    const auto colours = in.take(colour_row * size_t(height));
    const auto mask = in.take(mask_row * size_t(height));

    out.width = width;
    out.height = height;
    // A hot spot outside the picture is pulled to its edge: 40 in a picture 32 wide becomes 31.
    out.hot_x = hot_x < width ? hot_x : width - 1;
    out.hot_y = hot_y < height ? hot_y : height - 1;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    bool any_alpha = false;
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom first.
        const auto row = colours.subspan(size_t(height - 1 - y) * colour_row, colour_row);
        const auto mrow = mask.subspan(size_t(height - 1 - y) * mask_row, mask_row);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t c = colour_at(row, x, bits, palette);
            if (bits == 32) {
                // The alpha pixels are stored as they come; whether they mean anything is known
                // only once the whole picture has been seen.
                any_alpha = any_alpha || (c >> 24) != 0;
            } else {
                // The mask's set bits are the see-through pixels. Where the colour is not black
                // there the cursor would invert the screen, which a colour cursor cannot do:
                // such pixels are left out too.
                const bool clear = (mrow[size_t(x) / 8] >> (7 - x % 8)) & 1;
                c = clear ? 0 : c | kOpaque;
            }
            out.pixels[size_t(y) * size_t(width) + size_t(x)] = c;
        }
    }
    if (bits == 32 && !any_alpha) {
        // A 32-bit picture without alpha takes its see-through pixels from the mask.
        for (int32_t y = 0; y < height; ++y) {
            // Same bottom-first row order and high-bit-first columns as in the loop above.
            const auto mrow = mask.subspan(size_t(height - 1 - y) * mask_row, mask_row);
            for (int32_t x = 0; x < width; ++x) {
                uint32_t& p = out.pixels[size_t(y) * size_t(width) + size_t(x)];
                p = (mrow[size_t(x) / 8] >> (7 - x % 8)) & 1 ? 0 : p | kOpaque;
            }
        }
    }
    return AniError::none;
}

// Reads the chunk list of `body` (already past the "ACON" or "fram" tag) in order, calling
// visit(tag, payload) for each chunk; chunks are padded to even lengths.
template <typename Visit>
AniError walk_chunks(std::span<const uint8_t> body, Visit&& visit) {
    Bytes in(body);
    while (in.left() > 0) {
        // Leftover bytes too few for a tag and a size count as truncation, too.
        if (!in.has(8)) return AniError::truncated;
        // The fifth byte stays zero, so visitors can compare the tag with strcmp.
        char tag[5] = {};
        std::memcpy(tag, in.take(4).data(), 4);
        const uint32_t size = in.u32();
        if (!in.has(size)) return AniError::truncated;
        const auto payload = in.take(size);
        // The size leaves out the padding byte: a payload of 5 occupies 6. A missing pad after the
        // last chunk is tolerated.
        if (size % 2 != 0 && in.left() > 0) in.take(1);
        // The first error a visitor returns ends the walk and becomes its result, which carries a
        // bad frame out of the nested walk in read_ani.
        if (AniError e = visit(tag, payload); e != AniError::none) return e;
    }
    return AniError::none;
}

// `seen` tells a file without an "anih" chunk from one whose chunk was read.
struct AniHeader {
    uint32_t frames = 0, steps = 0, rate = 0, flags = 0;
    bool seen = false;
};

AniError read_header(std::span<const uint8_t> payload, AniHeader& h) {
    Bytes in(payload);
    // The payload must hold 36 bytes and its own leading size field must claim at least as many;
    // the reads below use exactly those 36.
    if (!in.has(kAnihBytes) || in.u32() < kAnihBytes) return AniError::bad_header;
    h.frames = in.u32();
    h.steps = in.u32();
    in.take(16);  // width, height, bit count, planes: the frames carry their own
    h.rate = in.u32();
    h.flags = in.u32();
    h.seen = true;
    if (h.frames == 0 || h.frames > uint32_t(kAniMaxFrames) || h.steps == 0 ||
        h.steps > uint32_t(kAniMaxSteps) || !(h.flags & kFramesAreIcons))
        return AniError::bad_header;
    return AniError::none;
}

// One to three bytes left at the end are dropped: 10 bytes give two words.
std::vector<uint32_t> read_words(std::span<const uint8_t> payload) {
    Bytes in(payload);
    std::vector<uint32_t> words;
    while (in.has(4))
        words.push_back(in.u32());
    return words;
}

uint32_t jiffies_to_ms(uint32_t jiffies) {
    // A zero time would spin the animation; the shortest the file can mean is one jiffy.
    if (jiffies == 0) jiffies = 1;
    // The product is formed in 64 bits because in 32 it would wrap above 4294967 jiffies. The
    // division rounds down: 1 jiffy gives 16 ms, 10 give 166.
    return uint32_t(uint64_t(jiffies) * kAniJiffyMs / kAniJiffiesPerSecond);
}

// Appends one entry per step to `out`, whose frames must already be loaded since step numbers are
// checked against them. A sequence 0, 1, 2, 1 turns three frames into four steps.
AniError build_steps(const AniHeader& h, const std::vector<uint32_t>& rates,
                     const std::vector<uint32_t>& sequence, bool has_rates, bool has_sequence,
                     AniCursor& out) {
    // Lists longer than the step count are accepted and their extra entries ignored.
    if ((has_rates && rates.size() < h.steps) || (has_sequence && sequence.size() < h.steps))
        return AniError::bad_sequence;
    // Without a sequence the steps are the frames in order.
    if (!has_sequence && h.steps != h.frames) return AniError::bad_sequence;
    for (uint32_t s = 0; s < h.steps; ++s) {
        const uint32_t frame = has_sequence ? sequence[s] : s;
        if (frame >= out.frames.size()) return AniError::bad_sequence;
        out.steps.push_back({int32_t(frame), jiffies_to_ms(has_rates ? rates[s] : h.rate)});
    }
    return AniError::none;
}

}  // namespace

const char* ani_error_text(AniError e) {
    switch (e) {
        case AniError::none:
            return "no error";
        case AniError::cannot_open:
            return "cannot be read";
        case AniError::not_animated:
            return "not an animated cursor";
        case AniError::truncated:
            return "a chunk runs past the end of the file";
        case AniError::bad_header:
            return "damaged animation header";
        case AniError::bad_sequence:
            return "damaged step list";
        case AniError::bad_frame:
            return "damaged cursor frame";
        case AniError::unsupported:
            return "cursor frame in an unsupported form";
        case AniError::frame_count:
            return "fewer frames than the header says";
    }
    // Reached only by a value that matches none of the cases, such as one made by a cast.
    return "unknown error";
}

AniError read_cursor_image(std::span<const uint8_t> bytes, platform::CursorFrame& out) {
    Bytes in(bytes);
    if (!in.has(kIconDirectoryBytes)) return AniError::bad_frame;
    const uint32_t reserved = in.u16(), type = in.u16(), count = in.u16();
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return AniError::bad_frame;
    if (!in.has(kIconEntryBytes)) return AniError::bad_frame;
    // The first image is the one shown; the others are other sizes of it.
    in.take(4);  // width, height, colours, reserved: the bitmap carries its own
    const int32_t hot_x = int32_t(in.u16()), hot_y = int32_t(in.u16());
    const uint32_t size = in.u32(), offset = in.u32();
    // The offset is tested first so that the subtraction cannot wrap; size is then compared with
    // the room left rather than added to the offset.
    if (offset > bytes.size() || size > bytes.size() - offset) return AniError::bad_frame;
    // An icon (type 1) holds planes and bit count where a cursor holds its hot spot; an icon
    // shown as a cursor points with its centre.
    const bool is_cursor = type == 2;
    AniError e =
        read_bitmap(bytes.subspan(offset, size), is_cursor ? hot_x : 0, is_cursor ? hot_y : 0, out);
    if (e == AniError::none && !is_cursor) {
        out.hot_x = out.width / 2;
        out.hot_y = out.height / 2;
    }
    if (e != AniError::none) out = {};
    return e;
}

AniError read_ani(std::span<const uint8_t> bytes, AniCursor& out) {
    out = {};
    Bytes in(bytes);
    if (!in.tag("RIFF")) return AniError::not_animated;
    in.take(4);
    const uint32_t size = in.has(4) ? in.u32() : 0;
    if (!in.tag("ACON")) return AniError::not_animated;
    // The RIFF size counts the "ACON" tag just taken, hence the 4 subtracted below: a size of 104
    // leaves 100 bytes of chunks. A size below 4 falls back to the rest of the file as well.
    in.take(4);
    // A RIFF size that overstates the file is taken as far as the file goes.
    const size_t body_size = size >= 4 && size - 4 <= in.left() ? size - 4 : in.left();
    AniHeader h;
    std::vector<uint32_t> rates, sequence;
    bool has_rates = false, has_sequence = false, has_frames = false;
    AniCursor result;
    AniError e = walk_chunks(in.take(body_size), [&](const char* tag, std::span<const uint8_t> p) {
        if (std::strcmp(tag, "anih") == 0) return read_header(p, h);
        if (std::strcmp(tag, "rate") == 0) {
            rates = read_words(p);
            has_rates = true;
        } else if (std::strcmp(tag, "seq ") == 0) {
            sequence = read_words(p);
            has_sequence = true;
        } else if (std::strcmp(tag, "LIST") == 0 && p.size() >= 4 &&
                   std::memcmp(p.data(), "fram", 4) == 0) {
            // The frame count from the header limits how many icons are decoded, so "anih" has to
            // come before the list.
            if (!h.seen) return AniError::bad_header;
            has_frames = true;
            return walk_chunks(p.subspan(4), [&](const char* t, std::span<const uint8_t> icon) {
                if (std::strcmp(t, "icon") != 0) return AniError::none;
                // Icons beyond the header's count are passed over undecoded, so damage inside them
                // does not fail the file.
                if (result.frames.size() >= h.frames) return AniError::none;
                platform::CursorFrame frame;
                const AniError fe = read_cursor_image(icon, frame);
                if (fe == AniError::none) result.frames.push_back(std::move(frame));
                return fe;
            });
        }
        return AniError::none;
    });
    if (e != AniError::none) return e;
    if (!h.seen) return AniError::bad_header;
    if (!has_frames || result.frames.size() < h.frames) return AniError::frame_count;
    // The header flag decides: a "seq " chunk without it is ignored. With the flag but no chunk,
    // the steps are the frames in order.
    if (!(h.flags & kHasSequence)) has_sequence = false;
    e = build_steps(h, rates, sequence, has_rates, has_sequence, result);
    if (e != AniError::none) return e;
    out = std::move(result);
    return AniError::none;
}

AniError read_ani_file(const std::string& path, AniCursor& out) {
    out = {};
    const std::string resolved = platform::resolve_path(path);
    // The deleter closes the file on each return below; unique_ptr does not call it for a null
    // pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(resolved.c_str(), "rb"),
                                                      std::fclose);
    if (!f) return AniError::cannot_open;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Nothing near this size is a cursor; stop before reading a huge file whole.
        if (bytes.size() > size_t(kAniMaxFrames) * 300000) return AniError::bad_frame;
    }
    // fread returns 0 both at the end of the file and on a read error; only ferror tells them
    // apart.
    if (std::ferror(f.get())) return AniError::cannot_open;
    return read_ani(bytes, out);
}
