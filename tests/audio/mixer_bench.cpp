// Mixing cost per voice per second of output.
#include "audio/backend.h"
#include "audio/sound.h"
#include "manual_backend.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

namespace {

using namespace tovrak;

// Loaded sounds only: a streamed one mixed faster than real time would mostly be waiting.
void MixVoices(benchmark::State &state, int rate, float pitch = 1.0f, float pan = 0.0f) {
    test::LogCapture capture;
    audio::InitAudioWith(capture.log, std::make_unique<test::ManualBackend>());
    const int voices = static_cast<int>(state.range(0));
    Blob *blob = test::MakeBlob(test::Encode(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, rate));
    std::vector<audio::Sound *> sounds;
    for (int i = 0; i < voices; ++i) {
        auto *sound = static_cast<audio::Sound *>(audio::OpenSound(blob, false));
        sound->setRepeat(true);
        sound->setPitch(pitch);
        sound->setPan(pan);
        sound->play();
        sounds.push_back(sound);
    }
    blob->drop();
    constexpr int kBlock = 1024;
    std::vector<float> out(kBlock * 2);
    audio::Mixer &mixer = audio::GetMixer();
    for (auto _ : state) {
        mixer.mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // Voice-seconds of output mixed per second: how many voices one core keeps up with.
    state.counters["voices_in_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * voices * kBlock / 44100.0,
                           benchmark::Counter::kIsRate);
    for (audio::Sound *sound : sounds)
        sound->drop();
    audio::DeinitAudio();
}

void BM_MixLoadedSameRate(benchmark::State &state) {
    MixVoices(state, 44100);
}
void BM_MixLoadedResampled(benchmark::State &state) {
    MixVoices(state, 22050);
}

// Off the default pitch even a same-rate sound takes the interpolating path.
void BM_MixLoadedPitchedPanned(benchmark::State &state) {
    MixVoices(state, 44100, 1.5f, -0.3f);
}

BENCHMARK(BM_MixLoadedSameRate)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_MixLoadedResampled)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_MixLoadedPitchedPanned)->Arg(1)->Arg(16)->Arg(64);

} // namespace

BENCHMARK_MAIN();
