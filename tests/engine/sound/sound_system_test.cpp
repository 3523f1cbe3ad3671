/*
 * Checks the sound system through what the backend's voices report: their volume, position, length
 * and state. A test writes small files, starts them on channels or as effects, renders an exact
 * number of frames and then compares the voices with the system's own channel words. Since time
 * passes only by rendering, frame counts decide exactly when a sound has ended. Two tests shut the
 * fixture's system down and start a fresh one, first without a driver and then with a real timer
 * and a second thread.
 */
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "tests/engine/sound/sound_fixture.h"

namespace sound_system_test {

namespace {

using platform::VoiceKind;

// Music is a single voice of its own kind, while the other channels are found through the stream
// handle they hold.
platform::VoiceView voice_of_channel(int32_t channel) {
    if (channel == SOUND_CHANNEL_MUSIC) return platform::audio_inspect(VoiceKind::music, 0);
    return platform::audio_inspect(VoiceKind::stream, sound_system.stream[size_t(channel)]);
}

int32_t effect_voice_volume(int32_t file) {
    return platform::audio_inspect(VoiceKind::sample, sound_system.file_sample[size_t(file)])
        .volume;
}

// The order matters: the file needs its number before a sample can be assigned, and the sample
// must be there before volume and start can reach a voice. The file must load, because its number
// is used as an index by the callers.
int32_t start_effect_file(const char* name, int32_t percent) {
    const int32_t f = sound_system.load_sample_file(name);
    sound_system.assign_effect_sample(f);
    sound_system.set_effect_volume_pan(f, percent, 64);
    sound_system.start_effect(f);
    return f;
}

}  // namespace

// Ending and closing are separate here: a protected stream ignores a stop while it plays, stays in
// use after its last frame, and is closed by the next stop.
TEST_F(SoundTest, ProtectedStreamSurvivesStopWhilePlayingAndClosesOnceEnded) {
    write_sound("fx/loop.wav", 1000);
    sound_system.play_ambient_stream("fx\\loop.wav");
    ASSERT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT));
    sound_system.stop_channel(SOUND_CHANNEL_AMBIENT);
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT));
    play_frames(1000);
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_AMBIENT));
    EXPECT_EQ(sound_system.in_use[SOUND_CHANNEL_AMBIENT], 1);  // ended, not yet closed
    sound_system.stop_channel(SOUND_CHANNEL_AMBIENT);
    EXPECT_EQ(sound_system.in_use[SOUND_CHANNEL_AMBIENT], 0);
}

TEST_F(SoundTest, SpeechStreamsTakeChannelsThreeAndFourInTurn) {
    // Each file has a length of its own, so the length on a channel tells which file plays there.
    for (auto [name, frames] : {std::pair{"a", 5000}, {"b", 6000}, {"c", 7000}, {"d", 8000}})
        write_sound(std::string("fx/speech/") + name + ".wav", size_t(frames));
    sound_system.play_speech_stream("fx\\speech\\a.wav");
    sound_system.play_speech_stream("fx\\speech\\b.wav");
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH), 5000);
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH2), 6000);
    sound_system.play_speech_stream("fx\\speech\\c.wav");
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH), 7000);  // channel 3 again, stopped first
    // The alternating speech keeps a turn of its own, starting on channel 3 too.
    sound_system.play_speech_alternating("fx\\speech\\d.wav");
    // Had both calls shared one turn, d would have gone to channel 4, since c had just taken
    // channel 3.
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH), 8000);
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH2), 6000);
}

TEST_F(SoundTest, SpeechStreamsWaitForAProtectedSpeechAndKeepOutOfTheTutorial) {
    write_sound("fx/speech/held.wav", 5000);
    write_sound("fx/speech/b.wav", 6000);
    // Takes channel 3, the first in the turn, and holds it against the two requests below.
    sound_system.play_speech("fx\\speech\\held.wav", PLAY_PROTECT | 1);
    sound_system.play_speech_stream("fx\\speech\\b.wav");
    // Asked twice, because a first refusal that passed the turn on would let this one start on
    // channel 4.
    sound_system.play_speech_stream("fx\\speech\\b.wav");
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH), 5000);
    EXPECT_EQ(stream_frames_of(SOUND_CHANNEL_SPEECH2), -1);
    // Plays the held speech to its end, so that only the tutorial mode can be what refuses the
    // next request.
    play_frames(5000);
    world.game_mode = 4;  // the tutorial speaks through its own call only
    sound_system.play_speech_stream("fx\\speech\\b.wav");
    EXPECT_FALSE(sound_system.is_speech_playing());
}

TEST_F(SoundTest, DuckedMusicPlaysAtHalfAndIsRestoredTheFrameAfterTheSpeechEnds) {
    // 300,000 bytes are 75,000 frames at 22,050 Hz, or 150,000 at the output rate, so the music
    // far outlasts the speech.
    write_music("fx/music/m.raw", 300000);
    write_sound("fx/speech/t.wav", 1000);
    sound_system.play_music_named("fx\\music\\m.raw");
    ASSERT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_MUSIC).volume, 100);
    sound_system.play_tutorial_speech("fx\\speech\\t.wav");
    EXPECT_EQ(sound_system.current_volume[0], 50);
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_MUSIC).volume, 50);
    fx_manager.update_frame();
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_MUSIC).volume, 50);  // the speech still plays
    play_frames(1000);
    // The volume comes back in this per-frame pass, which has to run once more after the speech
    // has ended.
    fx_manager.update_frame();
    EXPECT_EQ(sound_system.current_volume[0], 100);
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_MUSIC).volume, 100);
}

TEST_F(SoundTest, ChannelVolumesScaleTheirOwnVoicesOnly) {
    write_sound("fx/e1.wav", 5000);
    write_sound("fx/e2.wav", 5000);
    write_sound("fx/speech/s.wav", 5000);
    const int32_t e1 = start_effect_file("fx\\e1.wav", 80);
    const int32_t e2 = start_effect_file("fx\\e2.wav", 100);
    sound_system.play_speech_stream("fx\\speech\\s.wav");
    // Channel -1 stands for the effects together. Their own percentages are scaled, not replaced:
    // 80 at 50 percent gives 40, and 100 gives 50.
    sound_system.set_channel_volume(-1, 50);
    EXPECT_EQ(effect_voice_volume(e1), 40);
    EXPECT_EQ(effect_voice_volume(e2), 50);
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_SPEECH).volume, 100);
    sound_system.set_channel_volume(SOUND_CHANNEL_SPEECH, 30);
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_SPEECH).volume, 30);
    // The other direction: a speech volume leaves the effects where they were.
    EXPECT_EQ(effect_voice_volume(e1), 40);
}

TEST_F(SoundTest, PauseAndResumeContinueExactlyWhatPlayedWhereItStopped) {
    write_music("fx/music/m.raw", 300000);
    write_sound("fx/speech/s.wav", 20000);
    write_sound("fx/e1.wav", 20000);
    write_sound("fx/e2.wav", 20000);
    write_sound("fx/speech/ended.wav", 10);
    sound_system.play_music_named("fx\\music\\m.raw");
    // Takes channel 3 and is over after 10 of the 300 frames played below, so the longer speech
    // lands on channel 4 and the pause finds one ended and one running speech.
    sound_system.play_speech_stream("fx\\speech\\ended.wav");  // ends before the pause
    sound_system.play_speech_stream("fx\\speech\\s.wav");
    const int32_t e1 = start_effect_file("fx\\e1.wav", 100);
    const int32_t e2 = start_effect_file("fx\\e2.wav", 100);
    play_frames(300);
    sound_system.pause_all();
    const auto speech = voice_of_channel(SOUND_CHANNEL_SPEECH2);
    EXPECT_EQ(speech.frame, 300u);
    // Far more frames than the pause needs: any voice still running would move on from frame 300.
    play_frames(5000);
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH2));
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_SPEECH2).frame, 300u);
    fx_manager.update_frame();  // the idle pass still flushes; paused effects stay bound
    fx_manager.update_frame();
    sound_system.resume_all();
    EXPECT_EQ(sound_system.paused[SOUND_CHANNEL_SPEECH], 0);
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_SPEECH));  // it had ended
    play_frames(100);
    // 300 frames before the pause and 100 after it; the 5,000 rendered in between must not count.
    EXPECT_EQ(voice_of_channel(SOUND_CHANNEL_SPEECH2).frame, 400u);
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    // Both effects have to keep their samples through the pause, or a resumed voice would not
    // stand at frame 400.
    for (int32_t f : {e1, e2}) {
        const auto v =
            platform::audio_inspect(VoiceKind::sample, sound_system.file_sample[size_t(f)]);
        EXPECT_EQ(v.state, platform::VoiceState::playing);
        EXPECT_EQ(v.frame, 400u);
    }
}

// While sound is off, new streams and effects are refused, but the name of the music is kept, and
// sound_on starts that file again.
TEST_F(SoundTest, SoundOffStartsNothingAndSoundOnRestartsTheRememberedMusic) {
    write_music("fx/music/m.raw", 300000);
    write_sound("fx/speech/s.wav", 5000);
    write_sound("fx/e1.wav", 5000);
    sound_system.play_music_named("fx\\music\\m.raw");
    sound_system.sound_off();
    EXPECT_FALSE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    sound_system.play_on_channel(SOUND_CHANNEL_SPEECH, "fx\\speech\\s.wav", 1);
    EXPECT_EQ(sound_system.in_use[SOUND_CHANNEL_SPEECH], 0);
    // Loading still works with sound off; it is the start that does nothing.
    const int32_t f = start_effect_file("fx\\e1.wav", 100);
    EXPECT_FALSE(sound_system.is_effect_playing(f));
    sound_system.sound_on();
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    EXPECT_STREQ(sound_system.music_file_name.data(), "fx\\music\\m.raw");
    EXPECT_EQ(sound_system.play_flags[0], 0u);
}

TEST_F(SoundTest, WithoutADriverEveryCallReturnsAndEveryQueryAnswersFalse) {
    // The system is closed under the old backend before the switch, and assigning a fresh object
    // clears the state left from the open driver. Startup then finds no driver to open.
    sound_system.shutdown();
    platform::set_audio_backend(platform::AudioBackend::none);
    sound_system = {};
    sound_system.startup();
    ASSERT_EQ(sound_system.driver_open, 0);
    write_sound("fx/e1.wav", 100);
    write_sound("fx/speech/s.wav", 100);
    write_music("fx/music/m.raw", 100000);
    EXPECT_EQ(sound_system.load_sample_file("fx\\e1.wav"), -1);
    // These calls have no result to compare; the test passes them by returning, and the queries
    // below show that nothing was started.
    sound_system.play_speech_stream("fx\\speech\\s.wav");
    sound_system.play_music_named("fx\\music\\m.raw");
    sound_system.play_music(3);
    sound_system.music_director();
    sound_timer_callback();
    sound_system.pause_all();
    sound_system.resume_all();
    for (int32_t n = 0; n < kSoundChannelCount; ++n)
        EXPECT_FALSE(sound_system.is_channel_playing(n)) << n;
    EXPECT_FALSE(sound_system.is_speech_playing());
    EXPECT_FALSE(sound_system.is_effect_playing(1));
}

// The end is bracketed: the music still plays after 4,900 of its 5,000 output frames, and after
// 5,100 the timer has freed the channel and closed the file.
TEST_F(SoundTest, TheTimerStreamsAOnceOnlyFileToItsLastByteAndThenStops) {
    sound_system.music_buffer_size = 4000;  // 1,000 music frames: 2,000 output frames
    write_music("fx/music/once.raw", 10000);
    sound_system.play_music_named_scaled_once("fx\\music\\once.raw", 100);
    ASSERT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    // 10,000 bytes are 2,500 frames at 22,050 Hz, 5,000 at the output rate.
    stream_frames(4900, 100);
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
    stream_frames(200, 100);
    EXPECT_EQ(sound_system.in_use[SOUND_CHANNEL_MUSIC], 0);
    EXPECT_EQ(sound_system.music_file, nullptr);
}

TEST_F(SoundTest, ALoopingFileRewindsWithoutAGap) {
    sound_system.music_buffer_size = 4000;
    // One and a half buffers long, so a refill has to run over the end of the file. It lasts 3,000
    // output frames, and the 20,000 streamed below take it round more than six times.
    write_music("fx/music/loop.raw", 6000);
    sound_system.play_music_named("fx\\music\\loop.raw");
    stream_frames(20000, 100);
    EXPECT_TRUE(sound_system.is_channel_playing(SOUND_CHANNEL_MUSIC));
}

// The timer thread and the main thread share the music: with a real timer running, the main
// thread starts and stops music over and over while the callback streams and stops it.
TEST_F(SoundTest, TheRealTimerAndTheMainThreadNeverDeadlockOverTheMusic) {
    // The fixture started this system on fake timers. It must be shut down, and the fake timers
    // switched off, before the new startup, so that the callback runs on a real timer.
    sound_system.shutdown();
    platform::fake_timers_disable();
    sound_system = {};
    sound_system.startup();
    // Set after startup, and small: a buffer is 100 music frames and the file below 125, so the
    // music keeps reaching its end while the main thread is starting it.
    sound_system.music_buffer_size = 400;
    write_music("fx/music/short.raw", 500);
    // Stands in for the audio device, rendering 40,000 frames in small pieces while the main
    // thread and the timer work.
    std::thread device([] {
        for (int i = 0; i < 400; ++i)
            platform::audio_advance_frames(100);
    });
    for (int i = 0; i < 200; ++i) {
        sound_system.play_music_named_scaled_once("fx\\music\\short.raw", 100);
        // Called from the main thread as well, so that a refill is sure to happen in each round,
        // whenever the real timer fires.
        sound_timer_callback();
        // Stops in rounds 0, 3, 6 and so on; in the others the next start meets whatever the last
        // one left.
        if (i % 3 == 0) sound_system.stop_music();
    }
    // The thread must be joined before it goes out of scope, and here also before shutdown, so
    // that nothing renders while the driver closes.
    device.join();
    sound_system.shutdown();
    EXPECT_EQ(sound_system.driver_open, 0);
}

// A player's own data folder may hold compressed sounds: the kinds the mixer decodes play, and
// a kind it cannot is refused once, with a line naming the file, instead of playing as silence.
TEST_F(SoundTest, CompressedEffectsPlayAndAnUnplayableOneIsRefusedWithALine) {
    // Overwrites header fields at the places wav_of puts them, low byte first: the format tag at
    // byte 20, the block size at 32 and the bits per sample at 34. The data and its size stay as
    // they were.
    auto with_format = [](std::vector<uint8_t> wav, uint16_t tag, uint16_t block, uint16_t bits) {
        wav[20] = uint8_t(tag), wav[21] = uint8_t(tag >> 8);
        wav[32] = uint8_t(block), wav[33] = uint8_t(block >> 8);
        wav[34] = uint8_t(bits), wav[35] = 0;
        return wav;
    };
    // One IMA ADPCM block of 260 bytes: its header word and 512 samples in nibbles.
    write_file("fx/ima.wav",
               with_format(wav_of(std::vector<int16_t>(130, 0x0101), platform::kOutputRate), 0x11,
                           260, 4));
    const int32_t f = start_effect_file("fx\\ima.wav", 100);
    ASSERT_GT(f, 0);
    const platform::VoiceView v =
        platform::audio_inspect(VoiceKind::sample, sound_system.file_sample[size_t(f)]);
    // The four-byte block header carries one sample itself, and the other 256 bytes hold two each:
    // 1 + 512 = 513.
    EXPECT_EQ(v.frames, 513u);
    EXPECT_EQ(v.state, platform::VoiceState::playing);

    // Format tag 0x55 marks MP3 data. The content does not matter, since the file is refused for
    // its encoding.
    write_file("fx/mp3.wav", with_format(wav_of(std::vector<int16_t>(64, 7)), 0x55, 1, 0));
    // Capture has to begin before the load, because the line is written during that call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound_system.load_sample_file("fx\\mp3.wav"), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cannot play the sound fx\\mp3.wav: an encoding the mixer cannot play"),
              std::string::npos)
        << log;
}

}  // namespace sound_system_test
