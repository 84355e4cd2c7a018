#pragma once

#include "form_storm_calc.h"
#include "test_config.h"

#include <QDir>
#include <QTemporaryDir>

// Start-up of the main window on the fixture database, with its settings, program and temporary
// folders made inside dir.
inline StormCalcStartup fixtureStartup(const QTemporaryDir& dir)
{
    StormCalcStartup s;
    s.databaseSource = QStringLiteral(NIMBREL_FIXTURE_DB);
    s.settingsBase = dir.filePath(QStringLiteral("config"));
    s.appPath = dir.filePath(QStringLiteral("app"));
    s.tempDir = dir.filePath(QStringLiteral("tmp"));
    for (const QString& folder : {s.settingsBase, s.appPath, s.tempDir})
        QDir().mkpath(folder);
    return s;
}
