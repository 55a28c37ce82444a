// Cost of one saved value (write, copy and flush to disk) and of loading a full store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/Modules.h"
#include "state/SaveEverything.h"
#include "state/SaveLoadData.h"

namespace {

using namespace zarvel;
using platform::Device;
using platform::PlayerPrefs;

// A store in a fresh directory beside the working directory (a real disk, not memory).
class BenchStore {
public:
    // Aborts if the directory or the store cannot be had, since timings without a store would mean
    // nothing. Open returns an error text, empty on success. The fixed device id, locale and clock
    // keep the runs independent of the machine and the day.
    BenchStore() {
        std::string pattern = (std::filesystem::current_path() / "bench-state-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        if (!PlayerPrefs::Open(dir_).empty()) std::abort();
        Device::SetDeviceIdOverride("BenchDevice");
        Device::SetEnvironment([](const char*) -> std::optional<std::string> { return "en_US"; });
        Device::SetClock([] { return platform::DateTime{2026, 12, 23, 12, 0, 0}; });
    }
    // Closes the store before its directory goes. The error_code overload reports a failed removal
    // without throwing, which a destructor must not do.
    ~BenchStore() {
        PlayerPrefs::Close();
        Device::ResetSources();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

void BM_SaveData(benchmark::State& state) {
    BenchStore store;
    // Counts up so that each save carries a value different from the one before.
    long i = 0;
    for (auto _ : state) SaveLoadData::SaveData("SaveCoin", std::to_string(++i), true);
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_LoadDataSaveFullStore(benchmark::State& state) {
    BenchStore store;
    // Starts from the defaults and the empty store; the fields set below are then written out by
    // SaveEverything, outside the timed loop.
    Modules::ResetToDefaults();
    Modules::LoadDataSave();
    // Every key present, with values of a long-played game.
    Modules::listHeroUnlock = {"001", "002", "003", "004", "005", "006", "007"};
    Modules::listSkisUnlock = {"001", "002", "003", "004", "005", "006", "007", "008", "009"};
    Modules::listCodeTerrain = "0,3,1,4,1,5,9,2,6,5,3,5,8,9,7,9;2,3,8,4,6,2,6,4,3";
    Modules::dataMissionsUse = Modules::dataMissionsOld = "3;50;12;1;500";
    Modules::dataChallengeUse = Modules::dataChallengeOld = "Z;A;R;V;E;L";
    Modules::namePlayOnline = "Ana";
    Modules::nameRoomOnline = "Room7";
    zarvel::test::SaveEverything();
    // The reset and ResetKey are timed along with the load, so each pass begins from the defaults
    // rather than from the values loaded before.
    for (auto _ : state) {
        Modules::ResetToDefaults();
        SaveLoadData::ResetKey();
        Modules::LoadDataSave();
        benchmark::DoNotOptimize(Modules::totalCoin);
    }
}
BENCHMARK(BM_LoadDataSaveFullStore)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
