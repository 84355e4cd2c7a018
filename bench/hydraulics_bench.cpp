#include "hydraulics.h"
#include "hydraulics_detail.h"

#include <benchmark/benchmark.h>

namespace {

// Ditch cases: a flow no depth up to 1000 m carries (a million steps for the walk) and a deep
// ditch found at about 700 m.
struct DitchInput
{
    double m, S, n, b, flowLs;
};
constexpr DitchInput NotFound{0, 0.0001, 0.03, 0.01, 1e9};
constexpr DitchInput Deep{0, 0.0001, 0.03, 0.05, 1000};
constexpr DitchInput Shallow{0, 0.005, 0.013, 0.4, 50};

template <bool (*Search)(double, double, double, double, double, double&, double&, double&)>
void runDitch(benchmark::State& state, const DitchInput& in)
{
    for (auto _ : state) {
        double h, v, Q;
        benchmark::DoNotOptimize(Search(in.m, in.S, in.n, in.b, in.flowLs, h, v, Q));
        benchmark::DoNotOptimize(h);
    }
}

void BM_FindDitchDepth_NotFound(benchmark::State& s)
{
    runDitch<FindDitchDepth>(s, NotFound);
}
void BM_FindDitchDepthReference_NotFound(benchmark::State& s)
{
    runDitch<hydraulics_detail::FindDitchDepthReference>(s, NotFound);
}
void BM_FindDitchDepth_Deep(benchmark::State& s)
{
    runDitch<FindDitchDepth>(s, Deep);
}
void BM_FindDitchDepthReference_Deep(benchmark::State& s)
{
    runDitch<hydraulics_detail::FindDitchDepthReference>(s, Deep);
}
void BM_FindDitchDepth_Shallow(benchmark::State& s)
{
    runDitch<FindDitchDepth>(s, Shallow);
}
void BM_FindDitchDepthReference_Shallow(benchmark::State& s)
{
    runDitch<hydraulics_detail::FindDitchDepthReference>(s, Shallow);
}

BENCHMARK(BM_FindDitchDepth_NotFound);
BENCHMARK(BM_FindDitchDepthReference_NotFound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDitchDepth_Deep);
BENCHMARK(BM_FindDitchDepthReference_Deep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDitchDepth_Shallow);
BENCHMARK(BM_FindDitchDepthReference_Shallow);

} // namespace
