// The speed of the sizing calculation, without the report file: the worked liquid example, and
// the seeded spread of a million jobs, whose digest this program also checks against the one
// stored beside the unit tests (they size only the first hundred thousand).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "calc/CALC.h"
#include "calc/worked_examples.h"
#include "record/record.h"

namespace {

constexpr short kLiquid = 2;

// Four passes. The outcome depends on the inputs alone, so every call repeats the same work.
void BM_CALC_LiquidExample(benchmark::State& state) {
  Record R;
  load_liquid_example(R);
  for (auto _ : state) {
    short result = compute_sizing(R, kLiquid);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  if (compute_sizing(R, kLiquid) != kLiquid)
    state.SkipWithError("the liquid example did not converge");
}
BENCHMARK(BM_CALC_LiquidExample);

// The stored digest of the first `jobs` jobs of the spread, from the source tree this program
// was built from; empty when there is none.
std::string stored_digest(std::uint64_t jobs) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data" /
                    "sizing_spread.digest";
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    std::uint64_t n = 0;
    std::string digest;
    if (!line.empty() && line[0] != '#' && fields >> n >> digest && n == jobs) return digest;
  }
  return {};
}

// A million jobs over many decades, most of them stopping early with a failure code: the time
// per job, and a check that every slot of every job keeps its bits.
void BM_CALC_SeededSpread(benchmark::State& state) {
  constexpr std::uint64_t kJobs = 1000000;
  const std::string expected = stored_digest(kJobs);
  std::uint64_t digest = 0;
  for (auto _ : state) {
    digest = spread::digest_of_jobs(kJobs, [](std::uint64_t, short, const Record&, Sizing) {});
    benchmark::DoNotOptimize(digest);
  }
  state.counters["ns_per_job"] =
      benchmark::Counter(static_cast<double>(kJobs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  state.SetLabel(std::string("digest ") + text);
  if (expected.empty()) {
    state.SkipWithError("no stored digest of a million jobs (tests/data/sizing_spread.digest)");
  } else if (expected != text) {
    state.SkipWithError(("digest " + std::string(text) + ", stored " + expected).c_str());
  }
}
BENCHMARK(BM_CALC_SeededSpread)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
