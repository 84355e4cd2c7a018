// A day-long Chicago design storm at a one-minute step on automatic cities of the built-in
// database: 1440 formula choices and evaluations, what the storm window costs on every change.

#include "rainfall_design.h"
#include "storm_calc_session.h"
#include "test_config.h"
#include "ui_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void run(benchmark::State& state, const QString& province, const QString& city, double P)
{
    QTemporaryDir dir;
    StormCalcSession s;
    QFile f(QStringLiteral(NIMBREL_STORM_DB));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no database");
        return;
    }
    s.AppPath = dir.path() + QLatin1Char('/');
    s.UserFormulaFile = s.AppPath + QStringLiteral("none.txt");
    s.textWidth = [](const QString& t) { return int(t.size()) * 7; };
    s.writeDatabaseCopy(f.readAll(), dir.path());
    if (!s.LoadFormulaDatabase() || !s.selectProvinceByName(province)) {
        state.SkipWithError("database did not open");
        return;
    }
    s.cbb_ProvinceChange();
    if (!s.selectCityByName(city)) {
        state.SkipWithError("no such city");
        return;
    }
    s.cbb_CityChange();
    const DesignStormParams params{P, 1440, 1, 0.4};
    for (auto _ : state) {
        IntensityModel model(s);
        const DesignStorm storm = BuildChicagoStorm(model, params);
        benchmark::DoNotOptimize(storm.totalDepthMm);
    }
    s.shutdown();
}
} // namespace

static void BM_DayStormOneMinuteConditionCity(benchmark::State& state)
{
    run(state, QStringLiteral("广东"), QStringLiteral("广州中心城区"), 5);
}
BENCHMARK(BM_DayStormOneMinuteConditionCity)->Unit(benchmark::kMillisecond);

static void BM_DayStormOneMinuteTableCity(benchmark::State& state)
{
    run(state, QStringLiteral("广东"), QStringLiteral("深圳中部流域"), 5);
}
BENCHMARK(BM_DayStormOneMinuteTableCity)->Unit(benchmark::kMillisecond);

static void BM_DayStormOneMinuteListCity(benchmark::State& state)
{
    run(state, QStringLiteral("广东"), QStringLiteral("深圳西部流域"), 5);
}
BENCHMARK(BM_DayStormOneMinuteListCity)->Unit(benchmark::kMillisecond);
