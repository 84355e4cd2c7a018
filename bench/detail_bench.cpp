// The outdoor detailed calculation of a long chain on the built-in formula database, and saving
// and loading its detail data file.

#include "detail_file.h"
#include "network_calc.h"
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

    Session()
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
        s.RadioButton1Click(4);
        s.IsLoading = false;
        ok = s.selectProvinceByName(QStringLiteral("北京"));
        s.cbb_ProvinceChange();
        ok = ok && s.selectCityByName(QStringLiteral("北京"));
        s.cbb_CityChange();
        ok = ok && s.AllData.A_地面集水时间t1 == 10;
    }
    ~Session() { s.shutdown(); }
};

// A chain of pipes with a ditch every tenth segment, small areas so that the end still fits.
SegmentTable chain(int n)
{
    SegmentTable t;
    t.setRowCount(n + 1);
    t.renumber();
    for (int r = 1; r <= n; ++r) {
        t.setCell(r, Col::Length, QStringLiteral("30.00"));
        t.setCell(r, Col::Area, QStringLiteral("0.0100"));
        t.setCell(r, Col::RepeatYear, QStringLiteral("3.0"));
        t.setCell(r, Col::Runoff, QStringLiteral("0.650"));
        t.setCell(r, Col::ExtraFlow, QStringLiteral("0.00"));
        if (r % 10 == 0) {
            t.setCell(r, Col::Material, QStringLiteral("梯形明沟 n=0.013 m=2"));
            t.setCell(r, Col::Diameter, QStringLiteral("0.4"));
        } else {
            t.setCell(r, Col::Material, QStringLiteral("钢筋混凝土管"));
        }
        t.setCell(r, Col::Slope, QStringLiteral("3.0"));
    }
    return t;
}
} // namespace

static void BM_InitialCalculation1000(benchmark::State& state)
{
    Session session;
    if (!session.ok) {
        state.SkipWithError("session did not start");
        return;
    }
    RecordingUiServices rec;
    setUi(&rec);
    const SegmentTable start = chain(1000);
    for (auto _ : state) {
        state.PauseTiming();
        SegmentTable t = start;
        state.ResumeTiming();
        if (!DetailCalcNetwork(session.s, t, false)) {
            state.SkipWithError(rec.messages.isEmpty() ? "failed" : rec.messages.last().text.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(t.rows().size());
    }
    setUi(nullptr);
}
BENCHMARK(BM_InitialCalculation1000)->Unit(benchmark::kMillisecond);

static void BM_SaveDetailFile1000(benchmark::State& state)
{
    QTemporaryDir dir;
    const SegmentTable t = chain(1000);
    const QString path = dir.filePath(QStringLiteral("chain.txt"));
    for (auto _ : state)
        DetailFile::save(path, t);
}
BENCHMARK(BM_SaveDetailFile1000)->Unit(benchmark::kMillisecond);

static void BM_LoadDetailFile1000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.txt"));
    DetailFile::save(path, chain(1000));
    for (auto _ : state) {
        const SegmentTable t = DetailFile::load(path, SegmentTable());
        benchmark::DoNotOptimize(t.rowCount());
    }
}
BENCHMARK(BM_LoadDetailFile1000)->Unit(benchmark::kMillisecond);
