// Start-up work up to the opened database: write the built-in database out to a fresh temporary
// file, key and open it, read the version and count the formulas.

#include "app_config.h"
#include "formula_db.h"
#include "paths.h"
#include "test_config.h"

#include <QFile>

#include <benchmark/benchmark.h>

static void BM_OpenBuiltInDatabase(benchmark::State& state)
{
    QFile f(QStringLiteral(NIMBREL_STORM_DB));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("built-in database not built");
        return;
    }
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        const QString path = Paths::createTempFile();
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        FormulaDb db;
        db.open(path, QByteArray(AppConfig::DatabasePassPhrase));
        db.query(QStringLiteral("SELECT * FROM options"));
        benchmark::DoNotOptimize(db.text("value"));
        db.query(QStringLiteral("SELECT count(*) FROM storm"));
        benchmark::DoNotOptimize(db.text(0));
        db.close();
        QFile::remove(path);
    }
}
BENCHMARK(BM_OpenBuiltInDatabase)->Unit(benchmark::kMillisecond);
