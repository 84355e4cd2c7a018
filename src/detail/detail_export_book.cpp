/*
 * Handles the export of the outdoor detailed calculation. DetailExportBook checks the table, asks
 * for a file name through ui() and adds ".xlsx". If the added extension names an existing file, it
 * confirms once more. It then builds the whole book in memory, moves any existing file to the
 * trash, writes the new one atomically and opens it. AppError from building or writing becomes an
 * error message.
 */
#include "detail_export_book.h"

#include "app_error.h"
#include "atomic_file.h"
#include "ui_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ErrorCaption = QStringLiteral("错误");

void showError(const QString& text)
{
    ui().showMessage(MsgIcon::Error, ErrorCaption, text);
}

} // namespace

QString calcBookFileName(const QString& province, const QString& city)
{
    // Province "A" and city "B" give "A-B 室外详算结果.xlsx".
    return QStringLiteral("%1-%2 室外详算结果.xlsx").arg(province, city);
}

QString withXlsxExtension(const QString& path)
{
    // Appended rather than swapped, so a name with dots ("2024.05 复核") keeps all of its text.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return path;
    // "report" becomes "report.xlsx", and "a.XLSX" is returned unchanged.
    return path + QStringLiteral(".xlsx");
}

bool ShellDeleteToRecycleBin(const QString& fileName)
{
    try {
        const QFileInfo info(fileName);
        // Folders and missing paths give false; a symbolic link is moved itself.
        if (!info.isFile() && !info.isSymLink())
            return false;
        QFile file(fileName);
        return file.moveToTrash();
    } catch (...) {
        return false;
    }
}

void DetailExportBook(const QList<QStringList>& rows, const CalcBookInfo& info, const QString& startFolder)
{
    if (isSegmentTableEmpty(rows)) {
        ui().showMessage(MsgIcon::Information, QStringLiteral("提示"), QString::fromUtf8(CalcBookEmptyTableMessage));
        return;
    }
    const QString folder = startFolder.isEmpty() ? QDir::homePath() : startFolder;
    const QString proposed = QDir(folder).filePath(calcBookFileName(info.province, info.city));
    const QString chosen =
        ui().getSaveFileName(QStringLiteral("保存计算书"), proposed,
                             QStringLiteral("EXCEL表格文件（*.xlsx） (*.xlsx);;所有文件（*.*） (*)"));
    if (chosen.isEmpty())
        return;
    const QString path = withXlsxExtension(chosen);
    // The dialog confirmed the name the user typed; the added extension may name another file.
    if (path != chosen && QFileInfo::exists(path) &&
        !ui().confirm(MsgIcon::Warning, QStringLiteral("确认"),
                      QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)), true))
        return;

    try {
        // Built before the old file is touched, so a failure leaves it where it was.
        const QByteArray book = buildCalcBook(rows, info);
        // isSymLink also catches a link whose target is missing, which exists() reports as absent.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            // If the trash move fails, nothing is written and the old file stays in place.
            if (!ShellDeleteToRecycleBin(path)) {
                showError(QStringLiteral("创建文件不成功，请确定文件是否被占用！"));
                return;
            }
        }
        writeFileAtomically(path, book);
    } catch (const AppError& e) {
        showError(QStringLiteral("出错：") + e.message());
        return;
    }
    // The book is already saved at this point, so a missing program only calls for a notice.
    if (!ui().openWithDefaultProgram(path))
        ui().showMessage(MsgIcon::Information, QStringLiteral("提示"),
                         QStringLiteral("计算书已保存到“%1”，但没有找到打开 .xlsx 文件的程序。")
                             .arg(QDir::toNativeSeparators(path)));
}
