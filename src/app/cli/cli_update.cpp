// update --check | --install: the update of the Help menu without a window.

#include "app_config.h"
#include "cli_common.h"
#include "paths.h"
#include "updater.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace Cli {
namespace {

// install == --check is true when both flags or neither are given, and that case, like any
// positional argument, goes to usage(). Exactly one of the two flags is accepted.
int runUpdate(Context& c)
{
    const Options& o = c.options;
    const bool install = o.flags.contains(QStringLiteral("--install"));
    if (install == o.flags.contains(QStringLiteral("--check")) || !o.positional.isEmpty())
        return usage();

    // The folder defaults to the program's path and must be an existing directory. Its absolute
    // path seeds the default settings.
    QString folder = o.values.value(QStringLiteral("--folder"), Paths::appPath());
    if (!QFileInfo(folder).isDir()) {
        err() << "出错：文件夹不存在：" << QDir::toNativeSeparators(folder) << Qt::endl;
        return 1;
    }
    UpdateSettings settings = UpdateSettings::defaults(QFileInfo(folder).absoluteFilePath());
    if (o.values.contains(QStringLiteral("--url")))
        settings.checkUrl = o.values.value(QStringLiteral("--url"));
    // Scripts install; the user starts the new program.
    settings.startProgram = nullptr;

    Updater updater(settings);
    // checkAndWait returns only after the check has finished. A failed check exits with 1.
    // "Already up to date" exits with 0 for both --check and --install.
    const UpdateCheck check = updater.checkAndWait();
    if (!check.ok) {
        err() << "出错：" << check.error << Qt::endl;
        return 1;
    }
    if (!check.newer) {
        out() << "已经是最新版本了" << Qt::endl;
        return 0;
    }
    // --check only prints the version and its notes, then returns before anything is downloaded.
    if (!install) {
        out() << "发现新版本：" << check.reply.version << "\n";
        for (const QString& line : check.reply.notes)
            out() << line << "\n";
        return 0;
    }

    // A local event loop waits for installFinished. The connection is made before install() is
    // called, so the lambda receives the result and ends the loop.
    bool ok = false;
    QString error;
    QEventLoop loop;
    QObject::connect(&updater, &Updater::installFinished, &loop, [&](bool done, const QString& e, const QStringList&) {
        ok = done;
        error = e;
        loop.quit();
    });
    updater.install(check.reply.archiveUrl);
    loop.exec();
    if (!ok) {
        err() << "出错：" << error << Qt::endl;
        return 1;
    }
    out() << "已升级到版本 " << check.reply.version << Qt::endl;
    return 0;
}

} // namespace

// needsDatabase is false, so main skips openDatabase for this command. The help pastes in
// NIMBREL_UPDATE_CHECK_URL by adjacent string literals, which requires the macro to expand to a
// string literal.
Command updateCommand()
{
    Command c;
    c.name = QStringLiteral("update");
    c.valueOptions = {QStringLiteral("--url"), QStringLiteral("--folder")};
    c.flags = {QStringLiteral("--check"), QStringLiteral("--install")};
    c.needsDatabase = false;
    c.help = QStringLiteral(
        "update --check [--url CHECK_URL]\n"
        "    asks the update server for a newer version; prints \"已经是最新版本了\" or the new version\n"
        "    and its notes\n"
        "update --install [--url CHECK_URL] [--folder DIR]\n"
        "    checks, downloads the archive and its signature, verifies and installs into the program\n"
        "    folder (DIR, default: the folder of stormcalc-cli); exit 0 when installed or up to date\n"
        "--url: default " NIMBREL_UPDATE_CHECK_URL "; errors: \"出错：…\" on standard error, exit 1");
    c.run = runUpdate;
    return c;
}

} // namespace Cli
