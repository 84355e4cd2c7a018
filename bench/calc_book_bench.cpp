#include "calc_book.h"
#include "segment_columns.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A calculated chain of n segments, pipes and every fifth one a ditch.
QList<QStringList> chainOf(int n)
{
    QList<QStringList> rows{SegmentColumns::titles()};
    for (int r = 1; r <= n; ++r) {
        const bool ditch = r % 5 == 0;
        rows.append({QStringLiteral("%1-%2").arg(r).arg(r + 1),
                     QStringLiteral("50.00"),
                     QStringLiteral("0.2500"),
                     QString::number(0.25 * (r - 1), 'f', 4),
                     QStringLiteral("3.0"),
                     QStringLiteral("12.345"),
                     QStringLiteral("0.899"),
                     QStringLiteral("334.47"),
                     QStringLiteral("0.650"),
                     QStringLiteral("0.650"),
                     QStringLiteral("217.41"),
                     QStringLiteral("0.00"),
                     QStringLiteral("%1.70").arg(100 + r),
                     ditch ? QStringLiteral("矩形明沟 n=0.013") : QStringLiteral("HDPE双壁波纹管"),
                     ditch ? QStringLiteral("0.8") : QStringLiteral("dn600"),
                     ditch ? QStringLiteral("0.8×0.65") : QStringLiteral("600"),
                     QStringLiteral("3.0"),
                     QStringLiteral("1.23"),
                     QStringLiteral("456.789"),
                     QStringLiteral("0.150")});
    }
    return rows;
}

CalcBookInfo beijing()
{
    CalcBookInfo info;
    info.province = info.city = QStringLiteral("北京");
    info.material = QStringLiteral("HDPE双壁波纹管");
    info.returnPeriod = 3;
    info.formulaText = QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711");
    return info;
}

// The book in memory: template, working folder, filling, packing.
void BM_BuildCalcBook(benchmark::State& state)
{
    const QList<QStringList> rows = chainOf(int(state.range(0)));
    const CalcBookInfo info = beijing();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildCalcBook(rows, info));
}
BENCHMARK(BM_BuildCalcBook)->Arg(1000)->Unit(benchmark::kMillisecond);

// What the user waits for: the book written to its file (with the file system's sync).
void BM_WriteCalcBook(benchmark::State& state)
{
    const QList<QStringList> rows = chainOf(int(state.range(0)));
    const CalcBookInfo info = beijing();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    for (auto _ : state)
        writeCalcBook(path, rows, info);
}
BENCHMARK(BM_WriteCalcBook)->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
