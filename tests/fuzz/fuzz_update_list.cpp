// Input: an update list (update.ini). Every name it accepts is a clean relative path that stays
// inside the program folder; every non-blank line is either accepted or rejected. The same lines
// used as a list of old files delete nothing outside the program folder.
#include "update_install.h"
#include "update_names.h"

#include "gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char* what, const QString& name)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(name));
    std::abort();
}

const QTemporaryDir& sandbox()
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/fuzz_update_list-XXXXXX")
                                       : QDir::tempPath() + "/fuzz_update_list-XXXXXX");
    return dir;
}

void touch(const QString& path)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    (void)f.open(QIODevice::WriteOnly); // a name below a file name cannot exist: fine
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList rejected;
    const QStringList names = UpdateNames::parseList(bytes, &rejected);

    qsizetype lines = 0;
    for (const QString& line : Gbk::splitLines(UpdateNames::decodeList(bytes)))
        lines += line.trimmed().isEmpty() ? 0 : 1;
    if (names.size() + rejected.size() != lines)
        fail("lines lost", QString::number(lines));

    const QString root = sandbox().filePath(QStringLiteral("app"));
    const QString outside = sandbox().filePath(QStringLiteral("outside/victim"));
    QDir().mkpath(root);
    touch(outside);
    for (const QString& name : names) {
        if (UpdateNames::safeRelative(name) != name)
            fail("not clean", name);
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QLatin1String("//")) || name.split(QLatin1Char('/')).contains(QLatin1String("..")))
            fail("unsafe name accepted", name);
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!path.startsWith(root + QLatin1Char('/')))
            fail("leads outside", name);
        if (!UpdateNames::staysInside(root, name))
            fail("refused inside an empty folder", name);
        if (name.size() < 200 && !name.contains(QLatin1Char(':')))
            touch(path);
    }

    QStringList old = names + rejected;
    old.append(QStringLiteral("../outside/victim"));
    removeOldFiles(root, old);
    if (!QFile::exists(outside))
        fail("deleted outside the folder", outside);
    QDir(root).removeRecursively();
    return 0;
}
