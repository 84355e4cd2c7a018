// stormcalc-cli: the calculation core of the main window without a window, for scripts and checks.
//
//   stormcalc-cli provinces
//   stormcalc-cli cities 省
//   stormcalc-cli formulas 省 市
//   stormcalc-cli pipes
//   stormcalc-cli calc --province 省 --city 市 [--formula N] [-P 5] [-t 5] [--mode 1|2|3] [-F 500]
//                 [--psi 1.00] [-k 1.0] [-n 1] [--main-formula-only] [--material NAME] [--no-inner]
//                 [--slope 10.0] [--hanging-slope 10.0] [--ditch-width 0.40] [--ditch-roughness 0.013]
//                 [--side-slope 2.0]
//   stormcalc-cli --help | -h | help [命令] | <命令> --help
//   stormcalc-cli detail INPUT --province 省 --city 市 [--recheck] [--save OUT.txt] [--formula N] [-t 10]
//                 [--slope 3] [--inner] [--material NAME] [--main-formula-only]
// Common options: --database FILE (default: the built-in database), --user-formulas FILE
// (default: 自定义暴雨强度公式.txt beside the program).
//
// Listings and the calculation text go to standard output; hints, messages and warnings to
// standard error. A rejected input or a failed calculation exits with 1, bad usage with 2.

#include "app_error.h"
#include "bounded_file.h"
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
        idfCommand(),
        stormCommand(),
        detailCommand(),
        updateCommand(),
    };
}

int openDatabase(StormCalcSession& s, const Options& o, const ConsoleUi& console)
{
    const QString dbFile = o.values.value("--database", QStringLiteral(":/STORM"));
    QByteArray bytes;
    try {
        bytes = readBoundedFile(dbFile, FileLimits::Database);
    } catch (const AppError& e) {
        err() << "出错：无法读取数据库文件：" << e.message() << Qt::endl;
        return 1;
    }
    s.writeDatabaseCopy(bytes); // never opened in place: the connection locks its file
    if (s.LoadFormulaDatabase())
        return 0;
    // The window may end without a word; a script needs to know why.
    if (!console.failed) {
        err() << "出错："
              << (s.LoadFailure.isEmpty() ? QStringLiteral("无法打开公式数据库 %1").arg(dbFile) : s.LoadFailure)
              << Qt::endl;
    }
    return 1;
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
    auto find = [&all](const QString& n) {
        return std::find_if(all.cbegin(), all.cend(), [&n](const Command& c) { return c.name == n; });
    };
    const bool helpWord = name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help");
    const bool helpOfOne = helpWord && !args.isEmpty() && !args.first().startsWith(QLatin1Char('-'));
    if (helpWord && !helpOfOne)
        return printHelp(all);
    const QString commandName = helpOfOne ? args.first() : name;
    const auto command = find(commandName);
    if (command == all.cend()) {
        err() << "出错：没有命令 " << commandName << Qt::endl;
        return usage();
    }
    if (helpWord || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))
        return printHelp(all, &*command);
    Options o;
    if (!parseOptions(*command, args, o) || !requiredOptionsGiven(*command, o))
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
            rc = openDatabase(s, o, console);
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
