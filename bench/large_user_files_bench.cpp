// Start-up with very large user files: a user formula file whose lines name many provinces
// (read, province list, the first province's cities and the first city's formulas) and a custom
// pipe file with many sections (material list and one lookup). Both must grow about linearly;
// goal: 160 000 formula lines in under 0.5 s.
#include "app_config.h"
#include "city_formula_set.h"
#include "formula_db.h"
#include "gbk.h"
#include "pipe_catalog.h"
#include "region_lists.h"
#include "test_config.h"
#include "user_formula_lines.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A distinct four-character name for every i below 40^4.
QString regionName(int i, const QString& suffix)
{
    static const QString chars = QStringLiteral("安白长大东鄂佛广桂汉黄济嘉金开兰临柳洛马南宁平青泉山阳州城江原武西湖海天石云通明新");
    QString name;
    for (int k = 0; k < 4; ++k) {
        name += chars.at(i % chars.size());
        i /= int(chars.size());
    }
    return name + suffix;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void BM_UserFormulaFileWithManyProvinces(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    QStringList lines{QStringLiteral("// 自定义公式"), QStringLiteral("0|")};
    for (int i = 0; i < state.range(0); ++i)
        lines << QStringLiteral("%1|%2|%3|16|2001|0.811|0|8|0.711")
                     .arg(90000 + i)
                     .arg(regionName(i, QStringLiteral("省")), regionName(i / 2, QStringLiteral("市")));
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Gbk::encode(line) + "\r\n";
    if (!writeFile(path, bytes)) {
        state.SkipWithError("cannot write the user formula file");
        return;
    }
    FormulaDb db;
    db.open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
    for (auto _ : state) {
        const QStringList userLines = ReadUserFormulaFile(path);
        PairList provinces;
        BuildProvincePairs(db, userLines, provinces);
        const QString first = provinces.names().constFirst();
        PairList cities;
        BuildCityPairs(db, userLines, first, cities);
        FormulaList formulas;
        if (cities.size() > 0)
            LoadCityFormulas(db, userLines, first, cities.names().constFirst(), formulas);
        benchmark::DoNotOptimize(formulas);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_UserFormulaFileWithManyProvinces)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

void BM_CustomPipeFileWithManySections(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义管道.ini"));
    QByteArray bytes;
    for (int i = 0; i < state.range(0); ++i)
        bytes += (QStringLiteral("[%1]\r\nDiamter=100|150\r\nInnerDiamter=98|147\r\nCrudeRadio=0.013\r\n")
                      .arg(regionName(i, QStringLiteral("管"))))
                     .toUtf8();
    if (!writeFile(path, bytes)) {
        state.SkipWithError("cannot write the custom pipe file");
        return;
    }
    FormulaDb db;
    db.open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
    const PipeCatalog catalog(db, path);
    for (auto _ : state) {
        const QStringList materials = catalog.materialList();
        const PipeParams p = catalog.LookupPipeParams(materials.constLast());
        benchmark::DoNotOptimize(p);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_CustomPipeFileWithManySections)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace
