/*
 * Copies an extracted update into the program folder in stages. installUpdate reads update.ini,
 * then for each listed file makes any missing folders and writes a temporary copy beside its
 * target; if any of that throws, rollBack deletes those temporary files and the folders it made.
 * Only after that are the old files removed, afterOldFiles called and each temporary file renamed
 * over its target with replaceFile, where a failed rename is recorded rather than thrown.
 * Installed program entries are started last.
 */
#include "update_install.h"

#include "app_error.h"
#include "bounded_file.h"
#include "gbk.h"
#include "update_names.h"
#include "update_reply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString joined(const QString& folder, const QString& relative)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + relative : folder + QLatin1Char('/') + relative;
}

// Removes the empty folders of relative's path below root, deepest first.
void removeEmptyParents(const QString& root, const QString& relative)
{
    QString rel = relative;
    // For "a/b/c.txt" the loop tries root/a/b and then root/a. rmdir fails on a folder that is not
    // empty or not there, which ends the climb, and a name without '/' removes nothing.
    for (qsizetype cut = rel.lastIndexOf(QLatin1Char('/')); cut > 0; cut = rel.lastIndexOf(QLatin1Char('/'))) {
        rel.truncate(cut);
        if (!QDir().rmdir(joined(root, rel)))
            break;
    }
}

struct Staged
{
    QString name;
    QString target;
    QString temporary;
};

// Copies source into a new temporary file in target's folder, with source's permissions (plus
// the run bits for a program) and flushed to disk. Returns the temporary file's path.
QString writeTemporaryCopy(const QString& source, const QString& target, bool program)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown(source), in.errorString()));
    const QString folder = QFileInfo(target).absolutePath();
    // The temporary file sits in the target's own folder so that the final rename stays within one
    // file system. Auto-removal deletes it on any throw, until it is turned off just before
    // returning.
    QTemporaryFile out(folder + QStringLiteral("/.update-XXXXXX"));
    out.setAutoRemove(true);
    if (!out.open())
        throw AppError(QStringLiteral("无法写入文件夹 %1：%2").arg(shown(folder), out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            throw AppError(QStringLiteral("无法读取文件 %1：%2").arg(shown(source), in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(shown(target), out.errorString()));
    }
    if (!out.flush())
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(shown(target), out.errorString()));
#ifndef Q_OS_WIN
    // The copy is forced to disk before any rename can put it in place.
    if (::fsync(out.handle()) != 0)
        throw AppError(
            QStringLiteral("无法写入文件 %1：%2").arg(shown(target), QString::fromLocal8Bit(std::strerror(errno))));
#endif
    QFileDevice::Permissions permissions = in.permissions();
    if (program)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // A temporary file starts as owner-only; the installed file is readable as the source is.
    out.setPermissions(permissions | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.setAutoRemove(false);
    return out.fileName();
}

} // namespace

bool isProgramEntry(const QString& name, const QString& programName)
{
    // lastIndexOf gives -1 when there is no folder, so mid starts at 0. "bin/Tool.exe" yields
    // "TOOL.EXE" and counts as a program, while programName is matched case-sensitively.
    const QString file = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return file.toUpper().endsWith(QLatin1String(".EXE")) || (!programName.isEmpty() && file == programName);
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite to, and MOVEFILE_WRITE_THROUGH returns
    // only once the move is flushed to disk.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (error)
        *error = QStringLiteral("系统错误 %1").arg(GetLastError());
    return false;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

void removeOldFiles(const QString& appPath, const QStringList& names)
{
    for (const QString& line : names) {
        const QString name = UpdateNames::safeRelative(line.trimmed());
        if (name.isEmpty() || !UpdateNames::staysInside(appPath, name))
            continue;
        const QString path = joined(appPath, name);
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink())
            QFile::remove(path);
        removeEmptyParents(appPath, name);
    }
}

UpdateInstallResult installUpdate(const UpdateInstall& job, const std::function<void()>& afterOldFiles)
{
    const QString listPath = joined(job.updateDir, QStringLiteral("update.ini"));
    if (!QFileInfo(listPath).isFile())
        throw AppError(QStringLiteral("升级包中没有文件清单 update.ini"));
    QStringList rejected;
    // readBoundedFile caps the list at UpdateLimits::List. One unsafe line rejects the update
    // before anything is staged.
    const QStringList names = UpdateNames::parseList(readBoundedFile(listPath, UpdateLimits::List), &rejected);
    if (!rejected.isEmpty())
        throw AppError(QStringLiteral("升级包的文件清单含有不安全的文件名：%1").arg(rejected.first().left(200)));

    UpdateInstallResult result;
    QList<Staged> staged;
    QStringList createdFolders;
    auto rollBack = [&] {
        for (const Staged& s : staged)
            QFile::remove(s.temporary);
        for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
            QDir().rmdir(*it);
    };

    try {
        for (const QString& name : names) {
            const QString source = joined(job.updateDir, name);
            const QFileInfo sourceInfo(source);
            // A listed file the archive lacks is skipped, as a missing line always was.
            if (!sourceInfo.isFile() || sourceInfo.isSymLink() || !UpdateNames::staysInside(job.updateDir, name)) {
                result.skipped.append(name);
                continue;
            }
            if (!UpdateNames::staysInside(job.appPath, name))
                throw AppError(QStringLiteral("升级包的文件会写到程序文件夹之外：%1").arg(name));
            const QString target = joined(job.appPath, name);
            // Folders that are new get removed again if the installation is abandoned.
            QString folder = QFileInfo(target).absolutePath();
            QStringList missing;
            // Walking up until a folder exists, and prepending each step, lists the missing chain
            // outermost first. rollBack goes through it in reverse, so the deepest folder goes
            // first and each rmdir finds its folder empty.
            for (QString f = folder; !QFileInfo::exists(f); f = QFileInfo(f).absolutePath())
                missing.prepend(f);
            if (!QDir().mkpath(folder))
                throw AppError(QStringLiteral("无法建立文件夹：%1").arg(shown(folder)));
            createdFolders += missing;
            // This is checked again now that the folders exist, since staysInside judges only the
            // parts already present.
            if (!UpdateNames::staysInside(job.appPath, name))
                throw AppError(QStringLiteral("升级包的文件会写到程序文件夹之外：%1").arg(name));
            if (QFileInfo(target).isDir())
                throw AppError(QStringLiteral("无法替换文件夹：%1").arg(shown(target)));
            staged.append({name, target, writeTemporaryCopy(source, target, isProgramEntry(name, job.programName))});
        }
    } catch (...) {
        rollBack();
        throw;
    }

    // Past staging there is no rollback. A rename that fails removes its own temporary file and
    // lists the name as skipped, and the remaining files go on.
    removeOldFiles(job.appPath, job.oldFiles);
    if (afterOldFiles)
        afterOldFiles();

    for (const Staged& s : staged) {
        QString error;
        if (!replaceFile(s.temporary, s.target, &error)) {
            QFile::remove(s.temporary);
            result.skipped.append(s.name);
            continue;
        }
        result.installed.append(s.name);
        // Each installed file leaves updateDir along with its emptied folders. The rmdir at the
        // end removes updateDir only if nothing is left in it.
        const QString source = joined(job.updateDir, s.name);
        QFile::remove(source);
        removeEmptyParents(job.updateDir, s.name);
    }
    for (const Staged& s : staged) {
        // Programs start only after every swap, and only entries that were actually installed.
        if (result.installed.contains(s.name) && isProgramEntry(s.name, job.programName) && job.startProgram) {
            if (job.startProgram(s.target))
                result.started.append(s.target);
        }
    }
    QDir().rmdir(job.updateDir);
    return result;
}

QByteArray selfDeleteScript(const QString& programPath)
{
    QString path = programPath;
    // The script loops: it deletes the file, jumps to done once the file is gone, and otherwise
    // counts a try and waits with ping. %0 is the script's own path, so the last line removes the
    // script.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList lines{
        QStringLiteral("@echo on"),
        QStringLiteral("set n=0"),
        QStringLiteral(":try"),
        QStringLiteral("del \"%1\"").arg(path),
        QStringLiteral("if not exist \"%1\" goto done").arg(path),
        QStringLiteral("set /a n+=1"),
        // About one second a try, at most a minute: a file that can never be deleted stays.
        QStringLiteral("ping -n 2 127.0.0.1 >nul"),
        QStringLiteral("if %n% lss 60 goto try"),
        QStringLiteral(":done"),
        QStringLiteral("del %0"),
    };
    return Gbk::encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
}
