// One recalculation of the main window through the driver, with its database look-ups, on the
// built-in formula database: what every key release in a number field costs.

#include "storm_calc_session.h"
#include "test_config.h"
#include "ui_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
struct Session
{
    QTemporaryDir dir;
    StormCalcSession s;
    bool ok = false;

    explicit Session(int mode, const QString& material = {})
    {
        QFile f(QStringLiteral(NIMBREL_STORM_DB));
        if (!f.open(QIODevice::ReadOnly))
            return;
        s.AppPath = dir.path() + QLatin1Char('/');
        s.UserFormulaFile = s.AppPath + QStringLiteral("none.txt");
        s.textWidth = [](const QString& t) { return int(t.size()) * 7; };
        s.writeDatabaseCopy(f.readAll(), dir.path());
        if (!s.LoadFormulaDatabase())
            return;
        s.fillMaterialList();
        s.RadioButton1Click(mode);
        if (!material.isEmpty())
            s.material.select(s.material.items.indexOf(material));
        s.IsLoading = false;
        ok = s.selectProvinceByName(QStringLiteral("北京"));
        s.cbb_ProvinceChange();
        ok = ok && s.selectCityByName(QStringLiteral("北京"));
        s.cbb_CityChange();
        ok = ok && !s.resultText.isEmpty();
    }
    ~Session() { s.shutdown(); }
};

void run(benchmark::State& state, int mode, const QString& material)
{
    Session session(mode, material);
    if (!session.ok) {
        state.SkipWithError("session did not start");
        return;
    }
    for (auto _ : state) {
        session.s.MyCalcFuncMain();
        benchmark::DoNotOptimize(session.s.resultText.size());
    }
}
} // namespace

static void BM_RecalculateRoofSingleBucket(benchmark::State& state)
{
    run(state, 1, {});
}
BENCHMARK(BM_RecalculateRoofSingleBucket)->Unit(benchmark::kMicrosecond);

static void BM_RecalculateOutdoorPipe(benchmark::State& state)
{
    run(state, 3, {});
}
BENCHMARK(BM_RecalculateOutdoorPipe)->Unit(benchmark::kMicrosecond);

static void BM_RecalculateOutdoorTrapezoidDitch(benchmark::State& state)
{
    run(state, 3, QStringLiteral("梯形明沟"));
}
BENCHMARK(BM_RecalculateOutdoorTrapezoidDitch)->Unit(benchmark::kMicrosecond);
