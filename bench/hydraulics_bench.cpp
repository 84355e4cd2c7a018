#include "app_config.h"
#include "calc_drainage.h"
#include "formula_db.h"
#include "hydraulics.h"
#include "hydraulics_detail.h"
#include "numbers.h"
#include "pipe_catalog.h"
#include "test_config.h"

#include <benchmark/benchmark.h>

#include <QDir>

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

// One sizing on the test database, text included: the outdoor trapezoid ditch (no database
// work) and the multi-bucket roof (riser query and two catalogue searches).
void runDrainage(benchmark::State& state, int mode, const QString& material)
{
    FormulaDb db;
    db.open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
    const PipeCatalog pipes(db, QDir::temp().filePath(QStringLiteral("nimbrel-bench-no-such-file.ini")));
    const auto sixPixelsEach = [](const QString& text) { return int(text.size()) * 6; };
    TAllData d;
    d.A_重现期 = 3;
    d.A_降雨历时 = 20;
    d.A_汇水面积 = 5000;
    d.A_综合径流系数 = 0.65;
    d.A_管道数量 = 1;
    d.A_流量校正系数 = 1;
    d.A_管道材质 = material;
    d.A_悬吊管坡度 = 10;
    d.A_横管坡度 = 5;
    d.A_明沟宽_m = 0.4;
    d.A_明沟粗糙系数 = 0.013;
    d.A_明沟边坡系数 = 2;
    d.A_暴雨强度_LSha = 250.5;
    ConvertIntensity(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);
    d.A_总雨水流量_ls = d.A_暴雨强度_LSha * 0.65 * 5000 / 10000;
    ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
    d.A_雨水流量_ls = d.A_总雨水流量_ls;
    ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    for (auto _ : state) {
        QString text = QStringLiteral("计算过程：\r\n");
        CalcDrainage(mode, d, text, db, pipes, sixPixelsEach);
        benchmark::DoNotOptimize(text);
    }
}
void BM_CalcDrainage_Mode3Ditch(benchmark::State& state)
{
    runDrainage(state, 3, QStringLiteral("梯形明沟"));
}
void BM_CalcDrainage_Mode2Pipe(benchmark::State& state)
{
    runDrainage(state, 2, QStringLiteral("PVC-U排水管"));
}
BENCHMARK(BM_CalcDrainage_Mode2Pipe)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CalcDrainage_Mode3Ditch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
