// Hot paths of a game: a whole frame of the game scene, and the number text every hit rewrites.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "blocks/big_number.h"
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

}  // namespace

BENCHMARK_MAIN();
