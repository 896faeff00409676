// Questions generated per second, per type and level, drawn the way a shield's
// set-up draws them (a fresh generator each time, one shared recent-answer memory).
#include <benchmark/benchmark.h>

#include "questions/GameRandom.h"
#include "questions/SumsQuestion.h"
#include "questions/SumsTemplate.h"

using namespace Korvane::Cryptsum;

namespace {

void BM_Question(benchmark::State& state) {
    const auto type = static_cast<MonstersData::SumsType>(state.range(0));
    const auto level = static_cast<MonstersData::SumsLevel>(state.range(1) - 1);
    GameRandom::Seed(1);
    SumsTemplate::lastSolutions.clear();
    for (auto _ : state) {
        SumsTemplate shield;
        SumsQuestion q = SumsQuestion::Draw(shield, level, type);
        benchmark::DoNotOptimize(q);
    }
    state.SetItemsProcessed(state.iterations());
    static const char* names[] = {"Sum", "Subtraction", "Division", "Multiplication",
                                  "Exponential"};
    state.SetLabel(std::string(names[state.range(0)]) + "/Level" + std::to_string(state.range(1)));
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int type = 0; type < 5; ++type) {
        for (int level : {1, 5, 10}) b->Args({type, level});
    }
}

}  // namespace

BENCHMARK(BM_Question)->Apply(Cases);

BENCHMARK_MAIN();
