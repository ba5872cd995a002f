// The speed of the sizing calculation: the worked liquid example, iteration and the values
// after it, without the report file.
#include <benchmark/benchmark.h>

#include <cstring>

#include "calc/CALC.h"
#include "record/record.h"
#include "tests/liquid_example.h"

namespace {

// Four passes. The outcome depends on the inputs alone, so every call repeats the same work.
void BM_CALC_LiquidExample(benchmark::State& state) {
  load_liquid_example();
  for (auto _ : state) {
    short result = compute_sizing(2);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  if (compute_sizing(2) != 2) state.SkipWithError("the liquid example did not converge");
}
BENCHMARK(BM_CALC_LiquidExample);

}  // namespace

BENCHMARK_MAIN();
