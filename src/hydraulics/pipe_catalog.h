#pragma once

#include <QString>
#include <QStringList>

class FormulaDb;

// One pipe material: diameter series (nominal and inner, position by position), display prefix,
// Manning roughness and pipe class ("塑料管", "铸铁管", "钢管" or empty).
struct PipeParams
{
    QString name;
    QStringList nominal, inner;
    QString prefix;
    double roughness = 0;
    QString pipeType;
    // Why the entry cannot be used for a calculation, naming the material and the key (unequal
    // lists, a diameter or roughness that is no positive number); empty when it can be used or
    // when no source knows the material.
    QString fault;
};

// The pipe materials of table `pipe` and of the user's custom pipe file ("自定义管道.ini").
// A custom section overrides the database row of the same name (exact spelling). The custom
// file is read again on every lookup, so edits made in the parameter editor apply at once.
class PipeCatalog
{
public:
    PipeCatalog(FormulaDb& db, const QString& customPipeFile);

    const QString& customPipeFile() const { return m_customPipeFile; }

    // Database rows in stored order, then custom sections from the last to the first, each
    // unless a name equal to it without regard to letter case is already in the list.
    // Custom sections named like the two ditch entries are left out, each with a message in
    // *ignored.
    QStringList materialList(QStringList* ignored = nullptr) const;
    // Custom section with exactly this name first, then the database row.
    PipeParams LookupPipeParams(const QString& name) const;
    // Database row only.
    PipeParams LookupDbPipeParams(const QString& name) const;

    // Copy of the main material list for a pipe-only tool window: the two ditch entries go
    // when the list ends with "梯形明沟"; the main selection is carried over, else the first.
    static QStringList CopyForTool(const QStringList& mainList, int mainIndex, int* selectedIndex);

private:
    FormulaDb& m_db;
    QString m_customPipeFile;
};

// Splits a "|"-joined diameter list; pieces are kept as they stand, an empty text is no piece.
QStringList SplitPipeList(const QString& text);
