#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Installation of an extracted update: the files named by <updateDir>/update.ini are copied from
// the update folder into the program folder. Every copy is first written to a temporary file in
// its target folder; only when all of them are written are the old files removed and the
// temporary files renamed over the targets, so a failure leaves the program as it was and a
// crash leaves each file old or new, never half.
struct UpdateInstall
{
    QString appPath;      // program folder
    QString updateDir;    // folder the archive was extracted into
    QString programName;  // file name of the program on this system ("stormcalc"); gets its run bit
    QStringList oldFiles; // names of earlier installations to remove (backslash or "/" separators)
    // Starts an installed program file; false when it could not be started.
    std::function<bool(const QString& path)> startProgram;
};

struct UpdateInstallResult
{
    QStringList installed; // relative names now in the program folder
    QStringList skipped;   // listed but missing from the archive, or failed to be swapped in
    QStringList started;   // full paths handed to startProgram
};

// Reads and checks the list, writes the temporary files, removes the old files, swaps the new
// ones in and starts the program entries. afterOldFiles runs once the old files are gone.
// Throws AppError (with the program folder unchanged) when the list is missing or names a file
// outside the program folder, or a temporary file cannot be written.
UpdateInstallResult installUpdate(const UpdateInstall& job, const std::function<void()>& afterOldFiles = {});

// Deletes the listed files of earlier installations in appPath; for a name with a folder, the
// folder is removed too when it is now empty. Unsafe names and failures are skipped.
void removeOldFiles(const QString& appPath, const QStringList& names);

// A list entry is a program to start when its extension is ".EXE" in any case, or when it is the
// program file of this system.
bool isProgramEntry(const QString& name, const QString& programName);

// The built-in list of files of earlier installations (resource "UpdateINI", GBK, CR LF).
QStringList builtInOldFiles();

// Replaces to by from with one rename; false (and the reason in error) when that fails.
bool replaceFile(const QString& from, const QString& to, QString* error);

// Batch script that deletes the old program file once it has ended and then itself (GBK, CR LF).
// Needed only where a running program file cannot be replaced; it gives up after about a minute.
QByteArray selfDeleteScript(const QString& programPath);
