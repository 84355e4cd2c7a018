#include "user_formula_lines.h"

#include "gbk.h"

#include <QFileInfo>

bool IsSkippedLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//"));
}

QStringList SplitFields(const QString& line)
{
    return line.split(QLatin1Char('|'));
}

bool FieldAt(QStringView line, qsizetype index, QStringView& field)
{
    qsizetype start = 0;
    for (qsizetype k = 0; k < index; ++k) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'), start);
        if (bar < 0)
            return false;
        start = bar + 1;
    }
    const qsizetype bar = line.indexOf(QLatin1Char('|'), start);
    field = line.sliced(start, (bar < 0 ? line.size() : bar) - start);
    return true;
}

bool IsDeletedIdsLine(const QString& line)
{
    return !IsSkippedLine(line) && SplitFields(line).constFirst().trimmed() == QLatin1String("0");
}

QStringList DeletedIds(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (IsDeletedIdsLine(line))
            return SplitFields(line).mid(1);
    }
    return {};
}

QStringList DeletedIdsForCityList(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(QLatin1Char('0')))
            return SplitFields(line).mid(1);
    }
    return {};
}

QStringList ReadUserFormulaFile(const QString& path)
{
    QStringList lines;
    ReloadUserFormulaLines(path, lines);
    return lines;
}

bool ReloadUserFormulaLines(const QString& path, QStringList& lines)
{
    if (!QFileInfo::exists(path))
        return false;
    lines = Gbk::readLines(path);
    return true;
}

AppError BadUserLine(qsizetype index, const QString& reason)
{
    return AppError(QStringLiteral("自定义暴雨强度公式文件第%1行格式有误：%2").arg(index + 1).arg(reason));
}
