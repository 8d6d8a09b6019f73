// Hot paths of a game: a whole frame of the game scene, the number text every hit rewrites, and the
// reading of the hall of fame's list, which happens in the frame its answer arrives.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "blocks/big_number.h"
#include "online/score.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/storage.h"
#include "platform/time.h"
#include "scene/game_scene.h"

namespace {

// One frame of a running game (rows, blocks, guns, bullets, pickups, contacts). Each game is warmed
// for 5 seconds and timed over the next 20, while the ship still lives, then the scene is loaded anew.
void BM_GameFrame(benchmark::State& state) {
    platform::Log::SetSink({});
    auto folder = std::filesystem::temp_directory_path() / "blockfall-bench";
    std::filesystem::remove_all(folder);
    platform::Storage::SetDataDir(folder.string());
    platform::Time::Reset();
    platform::Random::Seed(1);
    platform::Screen::SetSize(1080, 1920);
    platform::Scene scene;
    int frame = 0;
    for (auto _ : state) {
        if (frame == 0) {
            state.PauseTiming();
            scene.Load(BuildGameScene);
            platform::Input::SetPrimary(false, {540, 300});
            scene.Tick(1.0f / 60);
            platform::Input::SetPrimary(true, {540, 300});  // a press starts the game; the ship fires
            for (int i = 0; i < 300; ++i) scene.Tick(1.0f / 60);
            state.ResumeTiming();
        }
        scene.Tick(1.0f / 60);
        frame = (frame + 1) % 1200;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GameFrame);

void BM_BigNumberText(benchmark::State& state) {
    double values[] = {7, 999, 1234, 56789.5, 2500000, 7.5e9};
    size_t i = 0;
    for (auto _ : state) {
        std::string text = BigNumber(values[i++ % 6]).ToString("", "");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_BigNumberText);

// The server's answer read as the hall of fame shows it: a full list of the server's (100 entries,
// about 8 KB) and the largest answer the client takes (256 KiB, about 3 500 entries, cut to 1000 shown).
void BM_ReadScoreList(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(state.range(0));
    std::string text = R"({"scores":[)";
    for (int i = 0; text.size() + 80 < bytes; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":"0f8fad5b-d9cb-469f-a165-)" + std::to_string(100000000000 + i) +
                R"(","name":"Player )" + std::to_string(i) + R"(","value":)" + std::to_string(1e6 - i) + "}";
    }
    text += "]}";
    for (auto _ : state) {
        auto list = ReadScoreList(text);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadScoreList)->Arg(8 << 10)->Arg(256 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
