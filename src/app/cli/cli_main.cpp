// stormcalc-cli: the calculation core of the main window without a window, for scripts and checks.
//
//   stormcalc-cli provinces
//   stormcalc-cli cities 省
//   stormcalc-cli formulas 省 市
//   stormcalc-cli pipes
//   stormcalc-cli calc --province 省 --city 市 [--formula N] [-P 5] [-t 5] [--mode 1|2|3] [-F 500]
//                 [--psi 0.65] [-k 1] [-n 1] [--main-formula-only] [--material NAME] [--inner]
//                 [--slope 10] [--hanging-slope 10] [--ditch-width 0.4] [--ditch-roughness 0.013]
//                 [--side-slope 2]
// Common options: --database FILE (default: the built-in database), --user-formulas FILE
// (default: 自定义暴雨强度公式.txt beside the program).
//
// Listings and the calculation text go to standard output; hints, messages and warnings to
// standard error. A rejected input or a failed calculation exits with 1, bad usage with 2.

#include "app_error.h"
#include "cli_common.h"
#include "paths.h"
#include "result_font.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>

#include <unistd.h>

using namespace Cli;

namespace {

// Every command of the program; a new command adds one line here.
QList<Command> commands()
{
    return {
        listingCommand(QStringLiteral("provinces")),
        listingCommand(QStringLiteral("cities")),
        listingCommand(QStringLiteral("formulas")),
        listingCommand(QStringLiteral("pipes")),
        calcCommand(),
        updateCommand(),
    };
}

int openDatabase(StormCalcSession& s, const Options& o)
{
    const QString dbFile = o.values.value("--database", QStringLiteral(":/STORM"));
    QFile f(dbFile);
    if (!f.open(QIODevice::ReadOnly)) {
        err() << "出错：无法读取数据库文件 " << dbFile << "：" << f.errorString() << Qt::endl;
        return 1;
    }
    s.writeDatabaseCopy(f.readAll()); // never opened in place: the connection locks its file
    return s.LoadFormulaDatabase() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Texts are measured in the result box's font, which needs a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt would pick and announce a fallback on standard error, which belongs to our messages.
        const QByteArray runtime =
            QDir::tempPath().toLocal8Bit() + "/runtime-stormcalc-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    const QList<Command> all = commands();
    const auto command = std::find_if(all.cbegin(), all.cend(), [&](const Command& c) { return c.name == name; });
    if (command == all.cend())
        return usage();
    Options o;
    if (!parseOptions(*command, args, o))
        return 2;

    ConsoleUi console;
    setUi(&console);
    StormCalcSession s;
    s.textWidth = resultTextWidth;
    s.AppPath = Paths::appPath();
    s.UserFormulaFile = o.values.value("--user-formulas", s.AppPath + QStringLiteral("自定义暴雨强度公式.txt"));

    int rc = 0;
    try {
        if (command->needsDatabase)
            rc = openDatabase(s, o);
        if (rc == 0) {
            Context context{o, console, s};
            rc = command->run(context);
        }
    } catch (const AppError& e) {
        err() << "出错：" << e.message() << Qt::endl;
        rc = 1;
    }
    out().flush();
    s.shutdown();
    setUi(nullptr);
    return rc;
}
