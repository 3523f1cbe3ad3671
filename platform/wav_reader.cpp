#include "platform/wav_reader.h"

#include <cstring>

namespace platform {
namespace {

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

struct Format {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

int16_t sample_at(std::span<const uint8_t> data, size_t index, uint16_t bits) {
    if (bits == 8) return int16_t((int(data[index]) - 128) << 8);
    return int16_t(u16_at(data, index * 2));
}

}  // namespace

WavError read_wav(std::span<const uint8_t> bytes, PcmSound& out) {
    out = {};
    if (bytes.size() < 12 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) {
        return WavError::not_riff;
    }
    Format format;
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t claimed = u32_at(bytes, at + 4);
        const size_t body = at + 8;
        const size_t size = std::min<size_t>(claimed, bytes.size() - body);
        if (tag_at(bytes, at, "fmt ")) {
            if (size < 16) return WavError::no_format;
            if (u16_at(bytes, body) != 1) return WavError::unsupported_format;  // PCM only
            format.channels = u16_at(bytes, body + 2);
            format.rate = u32_at(bytes, body + 4);
            format.bits = u16_at(bytes, body + 14);
            if ((format.channels != 1 && format.channels != 2) ||
                (format.bits != 8 && format.bits != 16)) {
                return WavError::unsupported_format;
            }
            if (format.rate == 0 || format.rate > 384000) return WavError::bad_rate;
            have_format = true;
        } else if (tag_at(bytes, at, "data")) {
            if (!have_format) return WavError::no_format;
            const size_t frame_bytes = size_t(format.channels) * format.bits / 8;
            const size_t frames = size / frame_bytes;
            const auto data = bytes.subspan(body, frames * frame_bytes);
            out.rate = format.rate;
            out.samples.resize(frames * 2);
            for (size_t f = 0; f < frames; ++f) {
                const size_t first = f * format.channels;
                out.samples[2 * f] = sample_at(data, first, format.bits);
                out.samples[2 * f + 1] = sample_at(data, first + format.channels - 1, format.bits);
            }
            return WavError::none;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return have_format ? WavError::no_data : WavError::no_format;
}

std::vector<int16_t> read_raw_stereo16(std::span<const uint8_t> bytes) {
    std::vector<int16_t> samples(bytes.size() / 4 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(u16_at(bytes, i * 2));
    return samples;
}

PcmSound resample(const PcmSound& in, uint32_t to_rate) {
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
        const size_t j = i + 1 < frames_in ? i + 1 : i;
        for (size_t c = 0; c < 2; ++c) {
            const int64_t a = in.samples[2 * i + c], b = in.samples[2 * j + c];
            out.samples[2 * f + c] = int16_t(a + (b - a) * frac / 65536);
        }
    }
    return out;
}

}  // namespace platform
