#include "segment_table.h"

#include <utility>

namespace {
bool blankOrControl(QChar c)
{
    return c.unicode() <= 32;
}
} // namespace

QString ExtractBetween(const QString& text, const QString& marker, const QString& terminator)
{
    const qsizetype at = text.indexOf(marker);
    // Missing marker: the old code searched on from the marker's length as a 1-based position.
    const qsizetype from = at >= 0 ? at + marker.size() : qMax<qsizetype>(0, marker.size() - 1);
    if (from >= text.size())
        return {};
    const qsizetype end = text.indexOf(terminator, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

QString trimCell(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && blankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isBlankCell(const QString& text)
{
    for (const QChar c : text) {
        if (!blankOrControl(c))
            return false;
    }
    return true;
}

QStringList SegmentTable::emptyRow()
{
    QStringList row;
    row.reserve(SegmentColumns::Count);
    for (int c = 0; c < SegmentColumns::Count; ++c)
        row.append(QString());
    return row;
}

SegmentTable::SegmentTable()
{
    m_rows.append(SegmentColumns::titles());
    m_rows.append(emptyRow());
}

void SegmentTable::setRowCount(int count)
{
    count = qMax(1, count);
    if (count < rowCount()) {
        m_rows.resize(count);
        return;
    }
    m_rows.reserve(count);
    while (rowCount() < count)
        m_rows.append(emptyRow());
}

bool SegmentTable::isEmpty() const
{
    return rowCount() < 2 || (rowCount() == 2 && isBlankCell(cell(1, Col::Number)));
}

void SegmentTable::renumber()
{
    for (int r = 1; r < rowCount(); ++r)
        m_rows[r][Col::Number] = QString::number(r) + QLatin1Char('-') + QString::number(r + 1);
}

int SegmentTable::prepareTarget(SegmentDialogMode mode, int currentRow)
{
    int target = -1;
    if (mode == SegmentDialogMode::Insert && !isSegmentRow(currentRow))
        mode = SegmentDialogMode::Add; // the row it was opened on is gone: append instead
    switch (mode) {
    case SegmentDialogMode::Add:
        if (!isBlankCell(cell(lastRow(), Col::Number)))
            setRowCount(rowCount() + 1);
        target = lastRow();
        break;
    case SegmentDialogMode::Modify:
        if (!isSegmentRow(currentRow) || isEmpty())
            return -1;
        target = currentRow;
        break;
    case SegmentDialogMode::Insert:
        setRowCount(rowCount() + 1);
        for (int r = lastRow(); r > currentRow; --r)
            swapData(r, r - 1);
        target = currentRow;
        break;
    }
    m_rows[target] = emptyRow();
    renumber();
    return target;
}

void SegmentTable::swapData(int a, int b)
{
    for (int c = 1; c < SegmentColumns::Count; ++c)
        std::swap(m_rows[a][c], m_rows[b][c]);
}

void SegmentTable::deleteRow(int row)
{
    if (!isSegmentRow(row) || isEmpty())
        return;
    for (int r = row; r < lastRow(); ++r)
        swapData(r, r + 1);
    m_rows.removeLast();
}

bool SegmentTable::moveUp(int row)
{
    if (row < 2 || row > lastRow() || isEmpty())
        return false;
    swapData(row, row - 1);
    return true;
}

bool SegmentTable::moveDown(int row)
{
    if (row < 1 || row >= lastRow() || isEmpty())
        return false;
    swapData(row, row + 1);
    return true;
}

void SegmentTable::clearAll()
{
    m_rows.resize(1);
    m_rows.append(emptyRow());
    totalArea = QStringLiteral("0.0000");
    totalPipeLength = QStringLiteral("0.00");
}
