#pragma once

#include "test_config.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>

// Builds a small encrypted formula database in `dir` from CSV texts keyed by table name, with
// the same tool and schema as the product's. Returns the file path, or "" on failure.
inline QString buildTestDatabase(const QString& dir, const QMap<QString, QString>& tables, const QString& key = {})
{
    const QString src = dir + QStringLiteral("/src");
    QDir().mkpath(src);
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QFile f(src + QLatin1Char('/') + it.key() + QStringLiteral(".csv"));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(it.value().toUtf8());
    }
    const QString out = dir + QStringLiteral("/test.db");
    QStringList args{QStringLiteral("--out"), out, QStringLiteral("--schema"), QStringLiteral(NIMBREL_DB_SCHEMA)};
    if (!key.isEmpty())
        args << QStringLiteral("--key") << key;
    args << src;
    QProcess p;
    p.start(QStringLiteral(NIMBREL_BUILD_FORMULA_DB), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return out;
}
