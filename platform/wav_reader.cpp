/*
 * Decodes WAV files of several encodings into 16-bit stereo samples, and changes the rate of such
 * samples. walk_wav goes through the chunks: read_format checks the format chunk and works out the
 * block layout, and the data chunk then goes to the plain, IMA or MS ADPCM reader. The readers
 * rely on the limits read_format enforces, such as a nonzero block size, so a format chunk has to
 * come before the data. Mono is written to both sides.
 */
#include "platform/wav_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

// None of these three helpers checks bounds; the caller must know that the bytes are there. The
// casts come before the shifts so that a high top byte does not shift into a sign bit.
uint32_t u32_at(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint16_t u16_at(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
bool tag_at(std::span<const uint8_t> b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

enum : uint16_t {
    kPcm = 1,
    kMsAdpcm = 2,
    kFloat = 3,
    kALaw = 6,
    kMuLaw = 7,
    kImaAdpcm = 0x11,
    kExtensible = 0xFFFE,
};

// The format chunk's fields, with tag already replaced by the plain kind for an extensible file.
// samples_per_block and coefs are filled for the block encodings that use them.
struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t block_align = 0;
    uint16_t bits = 0;
    uint16_t samples_per_block = 0;             // the ADPCM kinds
    std::vector<std::array<int16_t, 2>> coefs;  // MS ADPCM predictor pairs
};

constexpr std::array<std::array<int16_t, 2>, 7> kMsStandardCoefs = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};

int16_t clamp16(int32_t v) {
    return int16_t(std::clamp(v, -32768, 32767));
}

// The samples a block holds by the encoder's word, where it gives one the block can hold.
void take_samples_per_block(std::span<const uint8_t> ext, Format& f) {
    if (ext.size() < 2) return;
    // A smaller stated count drops padding at a block's end; zero or a count beyond the block's
    // capacity is ignored.
    const uint16_t stated = u16_at(ext, 0);
    if (stated > 0 && stated <= f.samples_per_block) f.samples_per_block = stated;
}

// The format chunk; kinds the mixer cannot play are refused here, before any data is read.
WavError read_format(std::span<const uint8_t> b, Format& f) {
    if (b.size() < 16) return WavError::no_format;
    f.tag = u16_at(b, 0);
    f.channels = u16_at(b, 2);
    f.rate = u32_at(b, 4);
    f.block_align = u16_at(b, 12);
    f.bits = u16_at(b, 14);
    const uint16_t extra =
        b.size() >= 18 ? std::min<uint16_t>(u16_at(b, 16), uint16_t(b.size() - 18)) : 0;
    const auto ext = b.subspan(18, extra);
    if (f.tag == kExtensible) {
        // The sub-format's first two bytes are the plain kind's tag.
        if (ext.size() < 22) return WavError::unsupported_format;
        f.tag = u16_at(ext, 6);
        if (f.tag != kPcm && f.tag != kFloat) return WavError::unsupported_format;
    }
    if (f.channels != 1 && f.channels != 2) return WavError::unsupported_format;
    if (f.rate == 0 || f.rate > 384000) return WavError::bad_rate;
    switch (f.tag) {
        case kPcm:
            if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
                return WavError::unsupported_format;
            return WavError::none;
        case kFloat:
            return f.bits == 32 ? WavError::none : WavError::unsupported_format;
        case kALaw:
        case kMuLaw:
            return f.bits == 8 ? WavError::none : WavError::unsupported_format;
        case kImaAdpcm: {
            // A block must have room for more than its headers. This also keeps block_align above
            // zero, without which read_ima would never advance.
            if (f.bits != 4 || f.block_align <= 4 * f.channels) return WavError::unsupported_format;
            // Every channel's header word, then four bytes of eight samples per channel in turn.
            if (f.channels == 2 && (f.block_align - 8) % 8 != 0)
                return WavError::unsupported_format;
            // Each byte after the headers holds two samples, and each header holds one more. A
            // mono block of 256 bytes gives (256 - 4) * 2 + 1 = 505.
            f.samples_per_block = uint16_t((f.block_align - 4 * f.channels) * 2 / f.channels + 1);
            take_samples_per_block(ext, f);
            return WavError::none;
        }
        case kMsAdpcm: {
            if (f.bits != 4 || f.block_align < 7 * f.channels) return WavError::unsupported_format;
            // Each channel's 7-byte header carries two whole samples, hence the 2. A mono block of
            // 256 bytes gives (256 - 7) * 2 + 2 = 500.
            f.samples_per_block = uint16_t((f.block_align - 7 * f.channels) * 2 / f.channels + 2);
            take_samples_per_block(ext, f);
            f.coefs.assign(kMsStandardCoefs.begin(), kMsStandardCoefs.end());
            if (ext.size() >= 4) {
                // The pairs follow two 16-bit words, and the count is cut to the pairs that fit:
                // an extension of 32 bytes holds (32 - 4) / 4 = 7.
                const size_t count = std::min<size_t>(u16_at(ext, 2), (ext.size() - 4) / 4);
                // The file's own pairs replace the standard ones; a count of zero leaves the
                // standard ones in place.
                if (count > 0) f.coefs.clear();
                for (size_t c = 0; c < count; ++c)
                    f.coefs.push_back(
                        {int16_t(u16_at(ext, 4 + 4 * c)), int16_t(u16_at(ext, 6 + 4 * c))});
            }
            return WavError::none;
        }
        default:
            return WavError::unsupported_format;
    }
}

// Undoes the inversion of alternate bits, then expands the exponent and mantissa to a magnitude.
// Here a set top bit means positive: 0xD5 becomes 0x80 and gives 8, and 0xAA becomes 0xFF and
// gives 504 << 6 = 32256.
int16_t a_law(uint8_t v) {
    v ^= 0x55;
    const int32_t exponent = (v >> 4) & 7, mantissa = v & 0x0F;
    int32_t magnitude =
        exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return int16_t((v & 0x80) ? magnitude : -magnitude);
}

// The byte is stored inverted, and after inversion a set top bit means negative, the opposite of
// A-law. 0xFF gives 0, and 0x80 gives (252 << 7) - 132 = 32124.
int16_t mu_law(uint8_t v) {
    v = uint8_t(~v);
    const int32_t exponent = (v >> 4) & 7, mantissa = v & 0x0F;
    const int32_t magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return int16_t((v & 0x80) ? -magnitude : magnitude);
}

// One sample of the plain kinds, as 16 bits.
int16_t plain_sample(std::span<const uint8_t> data, size_t index, const Format& f) {
    switch (f.tag) {
        case kALaw:
            return a_law(data[index]);
        case kMuLaw:
            return mu_law(data[index]);
        case kFloat: {
            const uint32_t word = u32_at(data, index * 4);
            float v;
            std::memcpy(&v, &word, sizeof v);
            // Only a NaN differs from itself. It becomes silence, because converting it to an
            // integer is undefined.
            if (!(v == v)) return 0;
            // Limited before scaling, so that infinities and huge values also fit the integer.
            return clamp16(int32_t(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
        default:
            break;
    }
    // Eight-bit samples are unsigned with silence at 128: 0 gives -32768 and 255 gives 32512.
    if (f.bits == 8) return int16_t((int(data[index]) - 128) << 8);
    // The most significant two bytes of a wider sample.
    const size_t width = f.bits / 8;
    // For 24 bits the width is 3, so sample 1 is taken from bytes 4 and 5 and its low byte 3 is
    // dropped.
    return int16_t(u16_at(data, index * width + width - 2));
}

void read_plain(std::span<const uint8_t> data, const Format& f, PcmSound& out) {
    const size_t frame_bytes = size_t(f.channels) * f.bits / 8;
    // Rounds down, so an incomplete frame at the end is left out.
    const size_t frames = data.size() / frame_bytes;
    out.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const size_t first = i * f.channels;
        out.samples[2 * i] = plain_sample(data, first, f);
        // With one channel this is the same index as the left sample; with two it is the one after
        // it.
        out.samples[2 * i + 1] = plain_sample(data, first + f.channels - 1, f);
    }
}

// Stereo frames from per-channel runs of one block (mono fills both sides), no more than the
// format says a block holds.
void put_frames(const std::array<std::vector<int16_t>, 2>& channel, const Format& f,
                PcmSound& out) {
    const uint16_t channels = f.channels;
    const size_t frames = std::min<size_t>(channel[0].size(), f.samples_per_block);
    for (size_t i = 0; i < frames; ++i) {
        out.samples.push_back(channel[0][i]);
        out.samples.push_back(channel[channels - 1][i]);
    }
}

constexpr std::array<int16_t, 89> kImaSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int8_t, 8> kImaIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8};

// One channel's decoder state. index must stay within 0 to 88, the range of kImaSteps, both here
// and where a block header sets it.
struct ImaChannel {
    int32_t predictor = 0, index = 0;
    int16_t next(uint8_t nibble) {
        const int32_t step = kImaSteps[size_t(index)];
        // The low three bits add the whole step, half and a quarter of it to a fixed eighth, and
        // bit 3 is the sign. From predictor 0 and index 0, where the step is 7, nibble 7 gives 0 +
        // 1 + 3 + 7 = 11 and moves the index to 8.
        int32_t diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor = std::clamp(predictor + ((nibble & 8) ? -diff : diff), -32768, 32767);
        index = std::clamp(index + kImaIndexSteps[nibble & 7], 0, 88);
        return int16_t(predictor);
    }
};

// Blocks of block_align bytes; a last block cut short gives the samples it holds.
void read_ima(std::span<const uint8_t> data, const Format& f, PcmSound& out) {
    const size_t channels = f.channels;
    // The comparison is strict, so trailing bytes that hold no more than headers give no samples.
    for (size_t at = 0; at + 4 * channels < data.size(); at += f.block_align) {
        const auto block = data.subspan(at, std::min<size_t>(f.block_align, data.size() - at));
        std::array<ImaChannel, 2> state;
        std::array<std::vector<int16_t>, 2> channel;
        for (size_t c = 0; c < channels; ++c) {
            // The header's predictor is itself the block's first sample. State starts afresh from
            // each header, so damage in one block does not carry into the next.
            state[c].predictor = int16_t(u16_at(block, 4 * c));
            state[c].index = std::min<int32_t>(block[4 * c + 2], 88);
            channel[c].push_back(int16_t(state[c].predictor));
        }
        // Each channel in turn gives four bytes: eight samples, the low nibble first.
        const size_t body = 4 * channels, group = 4 * channels;
        // In stereo a group is four left bytes and then four right bytes. An incomplete group in a
        // block cut short is dropped, which keeps both channels equally long.
        for (size_t g = body; g + group <= block.size(); g += group)
            for (size_t c = 0; c < channels; ++c)
                for (size_t k = 0; k < 4; ++k) {
                    const uint8_t byte = block[g + 4 * c + k];
                    channel[c].push_back(state[c].next(byte & 0x0F));
                    channel[c].push_back(state[c].next(byte >> 4));
                }
        if (channels == 1) {
            // Mono blocks need not end on a whole group.
            for (size_t g = body + (block.size() - body) / 4 * 4; g < block.size(); ++g) {
                channel[0].push_back(state[0].next(block[g] & 0x0F));
                channel[0].push_back(state[0].next(block[g] >> 4));
            }
        }
        put_frames(channel, f, out);
    }
}

constexpr std::array<int32_t, 16> kMsAdapt = {230, 230, 230, 230, 307, 409, 512, 614,
                                              768, 614, 512, 409, 307, 230, 230, 230};

// The step size stays where a damaged file cannot make the sums overflow.
constexpr int32_t kMsMostDelta = 1 << 20;

// One channel's decoder state: the predictor pair, the step size, and the last two samples, with
// s1 the newer.
struct MsChannel {
    int32_t c1 = 0, c2 = 0, delta = 16, s1 = 0, s2 = 0;
    int16_t next(uint8_t nibble) {
        const int32_t signed_nibble = nibble >= 8 ? nibble - 16 : nibble;
        // Coefficients are in 1/256, so the pair 256, 0 simply repeats the last sample. The sum is
        // 64-bit because the file's coefficients can be any 16-bit values.
        const int64_t predicted = (int64_t(s1) * c1 + int64_t(s2) * c2) / 256;
        const int32_t v =
            int32_t(std::clamp<int64_t>(predicted + signed_nibble * delta, -32768, 32767));
        s2 = s1;
        s1 = v;
        // The step changes after the sample has used it: with step 16, nibble 7 adds 112 and then
        // makes the step 614 * 16 / 256 = 38. The floor of 16 keeps it from shrinking to nothing,
        // and at the upper limit 768 * 2^20 still fits 32 bits.
        delta = std::clamp(kMsAdapt[nibble] * delta / 256, 16, kMsMostDelta);
        return int16_t(v);
    }
};

// A block whose predictor is not in the file's list ends the sound there.
void read_ms_adpcm(std::span<const uint8_t> data, const Format& f, PcmSound& out) {
    const size_t channels = f.channels, header = 7 * channels;
    // Unlike IMA, a block of headers alone counts, since they hold two samples per channel.
    for (size_t at = 0; at + header <= data.size(); at += f.block_align) {
        const auto block = data.subspan(at, std::min<size_t>(f.block_align, data.size() - at));
        std::array<MsChannel, 2> state;
        for (size_t c = 0; c < channels; ++c) {
            const size_t predictor = block[c];
            // Blocks already decoded stay in the output, and the file still counts as read.
            if (predictor >= f.coefs.size()) return;
            state[c].c1 = f.coefs[predictor][0];
            state[c].c2 = f.coefs[predictor][1];
            // The header groups each field by channel. In stereo the predictors are bytes 0 and 1,
            // the steps start at 2, the newer samples at 6 and the older at 10.
            state[c].delta =
                std::clamp<int32_t>(int16_t(u16_at(block, channels + 2 * c)), 16, kMsMostDelta);
            state[c].s1 = int16_t(u16_at(block, 3 * channels + 2 * c));
            state[c].s2 = int16_t(u16_at(block, 5 * channels + 2 * c));
        }
        std::array<std::vector<int16_t>, 2> channel;
        for (size_t c = 0; c < channels; ++c)
            channel[c] = {int16_t(state[c].s2), int16_t(state[c].s1)};
        // The high nibble first; in stereo it is the left channel's and the low the right's.
        for (size_t i = header; i < block.size(); ++i) {
            // In mono both lines feed the same channel, so their order is the playing order.
            channel[0].push_back(state[0].next(block[i] >> 4));
            channel[channels - 1].push_back(state[channels - 1].next(block[i] & 0x0F));
        }
        put_frames(channel, f, out);
    }
}

}  // namespace

const char* wav_error_text(WavError e) {
    switch (e) {
        case WavError::none:
            return "no error";
        case WavError::not_riff:
            return "not a RIFF WAVE file";
        case WavError::no_format:
            return "no usable format chunk before the data";
        case WavError::unsupported_format:
            return "an encoding the mixer cannot play (it plays PCM of 8 to 32 bits, 32-bit "
                   "float, A-law, mu-law, IMA and MS ADPCM, mono or stereo)";
        case WavError::no_data:
            return "no data chunk";
        case WavError::bad_rate:
            return "a sample rate of 0 or above 384000";
    }
    return "unreadable";
}

namespace {

// Walks the chunks up to the data; `out` null only checks that the mixer can play the file.
WavError walk_wav(std::span<const uint8_t> bytes, PcmSound* out) {
    if (bytes.size() < 12 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) {
        return WavError::not_riff;
    }
    Format format;
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t claimed = u32_at(bytes, at + 4);
        const size_t body = at + 8;
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // file still plays as far as it goes.
        const size_t size = std::min<size_t>(claimed, bytes.size() - body);
        if (tag_at(bytes, at, "fmt ")) {
            if (WavError e = read_format(bytes.subspan(body, size), format); e != WavError::none)
                return e;
            have_format = true;
        } else if (tag_at(bytes, at, "data")) {
            if (!have_format) return WavError::no_format;
            // When only checking, an empty or damaged data chunk also passes, as its contents are
            // not looked at.
            if (!out) return WavError::none;
            const auto data = bytes.subspan(body, size);
            if (format.tag == kImaAdpcm)
                read_ima(data, format, *out);
            else if (format.tag == kMsAdpcm)
                read_ms_adpcm(data, format, *out);
            else
                read_plain(data, format, *out);
            out->rate = format.rate;
            return WavError::none;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return have_format ? WavError::no_data : WavError::no_format;
}

}  // namespace

WavError read_wav(std::span<const uint8_t> bytes, PcmSound& out) {
    // The block readers append, so samples left from an earlier call would end up in front of the
    // new ones.
    out = {};
    return walk_wav(bytes, &out);
}

WavError check_wav(std::span<const uint8_t> bytes) {
    return walk_wav(bytes, nullptr);
}

std::vector<int16_t> read_raw_stereo16(std::span<const uint8_t> bytes) {
    // Whole stereo frames only: 10 bytes give 4 samples, and the last 2 bytes are dropped.
    std::vector<int16_t> samples(bytes.size() / 4 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(u16_at(bytes, i * 2));
    return samples;
}

// Interpolates linearly between neighbouring source frames. Going from 22050 to 44100, 100 frames
// become 200, and output frame 3 lies at 1.5, halfway between source frames 1 and 2.
PcmSound resample(const PcmSound& in, uint32_t to_rate) {
    // Sound without frames comes back unchanged, so it keeps its own rate and not to_rate.
    if (in.rate == to_rate || in.frame_count() == 0) return in;
    PcmSound out;
    out.rate = to_rate;
    const size_t frames_in = in.frame_count();
    const size_t frames_out = size_t(uint64_t(frames_in) * to_rate / in.rate);
    out.samples.resize(frames_out * 2);
    for (size_t f = 0; f < frames_out; ++f) {
        // Position in the source in 1/65536 frames.
        const uint64_t pos = uint64_t(f) * in.rate * 65536 / to_rate;
        const size_t i = size_t(pos >> 16);
        const int64_t frac = int64_t(pos & 0xFFFF);
        // The last source frame has no successor, so it is held instead of reading past the end.
        const size_t j = i + 1 < frames_in ? i + 1 : i;
        for (size_t c = 0; c < 2; ++c) {
            const int64_t a = in.samples[2 * i + c], b = in.samples[2 * j + c];
            out.samples[2 * f + c] = int16_t(a + (b - a) * frac / 65536);
        }
    }
    return out;
}

}  // namespace platform
