#pragma once
// Our reader of RIFF WAVE files and the resampler that brings a sound to the output rate.
// Everything the mixer plays passes through here. It reads mono or stereo at any rate: PCM of 8,
// 16, 24 or 32 bits, 32-bit float, A-law and mu-law, and the two ADPCM kinds (IMA and MS), plain
// or in the extensible wrapper.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Interleaved stereo 16-bit frames at their own rate.
struct PcmSound {
    uint32_t rate = 0;
    std::vector<int16_t> samples;  // left, right, left, right ...
    size_t frame_count() const { return samples.size() / 2; }
};

enum class WavError { none, not_riff, no_format, unsupported_format, no_data, bad_rate };

// Reads a whole WAV image. Mono becomes stereo, every kind becomes 16-bit; chunks it does not
// know are skipped; a data chunk that claims more than the file holds is cut to what is there,
// and so is a last ADPCM block.
WavError read_wav(std::span<const uint8_t> bytes, PcmSound& out);

// The same checks without decoding: whether the mixer can play the file.
WavError check_wav(std::span<const uint8_t> bytes);

// What a refusal means, for the line in the log.
const char* wav_error_text(WavError e);

// Headerless little-endian 16-bit stereo, the music's own format.
std::vector<int16_t> read_raw_stereo16(std::span<const uint8_t> bytes);

// Linear interpolation between neighbouring frames; a rate equal to the sound's returns it as it
// is, so sounds already at the output rate pass through unchanged.
PcmSound resample(const PcmSound& in, uint32_t to_rate);

}  // namespace platform
