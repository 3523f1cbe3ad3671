// Fuzz target: the sound's outside input. The bytes are read as a WAV file (and, read, brought
// to the output rate and mixed) and as the per-file volume list; neither may crash, read out of
// bounds or give a volume outside 0..127.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/sound/fx_manager.h"
#include "platform/audio_mixer.h"
#include "platform/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::PcmSound pcm;
    if (platform::read_wav(std::span<const uint8_t>(data, size), pcm) == platform::WavError::none) {
        if (pcm.samples.size() % 2 != 0 || pcm.rate == 0) std::abort();
        if (pcm.frame_count() <= 20000) {
            static platform::Mixer mixer;
            mixer.sample(1).load(platform::resample(pcm, platform::kOutputRate).samples);
            mixer.sample(1).state = platform::VoiceState::playing;
            std::vector<int16_t> out(512);
            mixer.render(out);
        }
    }
    static FxManager fx;
    fx.parse_volume_text(std::string(reinterpret_cast<const char*>(data), size));
    if (fx.volume_count > kVolumeEntryMax) std::abort();
    for (int32_t v : fx.volume_values)
        if (v < 0 || v > 127) std::abort();
    return 0;
}
