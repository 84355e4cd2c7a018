#pragma once

#include "pipe_catalog.h"

#include <QList>
#include <QString>
#include <QStringList>

// One material as the parameter editor shows it: every value as text.
struct PipeSeries
{
    struct Row
    {
        QString nominal; // 管径
        QString inner;   // 计算内径(mm)
        bool operator==(const Row&) const = default;
    };
    QString name;
    QString prefix;
    QString roughness; // Manning's n as typed
    QString pipeType;
    QList<Row> rows;
};

// Why a series cannot be saved: the message and the control (and grid cell) to point at.
struct SeriesProblem
{
    QString text;
    QString field;   // object name: "cbb_Pipe", "edt_HW" or "StringGrid1"
    int row = -1;    // data row (0 = first diameter) for the grid
    int column = -1; // 0 nominal, 1 inner
};

inline constexpr double MinManningN = 0.005;
inline constexpr double MaxManningN = 0.05;

// The values of a material as LookupPipeParams finds them (custom section first, then the
// database row), as texts; a name neither source knows gives empty values.
PipeSeries LookupPipeSeries(const PipeCatalog& catalog, const QString& name);

// Checks a series before it is written, so the catalogue can use what is saved: a name that
// is a valid section name and no ditch entry, not an existing material spelled in another letter
// case, Manning's n within MinManningN..MaxManningN, at least one diameter, every diameter a
// positive number, both columns ascending. False with the first problem found.
bool ValidatePipeSeries(const PipeSeries& series, const QStringList& knownMaterials, SeriesProblem& problem);

// Writes the five keys of one section of the custom pipe file through the INI writer: other
// sections and the order of the file stay as they are, the file is replaced atomically (a failed
// write leaves the old file). Throws AppError when the file cannot be read or written.
void WriteCustomPipeSection(const QString& customPipeFile, const PipeSeries& series);

// Puts a newly saved material into a material list the way the start-up fill would (unless a
// name equal to it without regard to letter case is there), ahead of the ditch entries that the
// outdoor modes append. Returns the material's position in the list.
int InsertSavedMaterial(QStringList& list, const QString& name);

// The parameter editor without its window: the material box, the prefix, Manning's n, the pipe
// type and the diameter grid, the row commands and the save. Confirmations and messages go
// through ui().
class PipeInfoEditor
{
public:
    explicit PipeInfoEditor(const PipeCatalog& catalog);

    static const QStringList PipeTypes; // "塑料管", "铸铁管", "钢管"

    QStringList materials; // cbb_Pipe
    int materialIndex = -1;
    QString materialText;                  // the box's edit text
    QString prefix = QStringLiteral("dn"); // edt_Pre
    QString roughness;                     // edt_HW
    int pipeTypeIndex = 0;                 // cbb_PipeType
    QList<PipeSeries::Row> rows;           // StringGrid1 below its title row
    int currentRow = -1;                   // data row with the current-row mark
    SeriesProblem lastProblem;             // why the last save was refused

    // First opening: the copy of the main list, then the form for the selected material.
    void open(const QStringList& mainMaterials, int mainIndex);
    // A material was picked from the list.
    void selectMaterial(int index);
    // The user typed in the material box: a new material from scratch under the typed name.
    void materialTextEdited(const QString& text);
    // Fills the form for a material name (empty: all empty).
    void cbb_PipeChange(const QString& name);

    void addRow();
    void deleteRow(); // asks first
    void moveUp();
    void moveDown();
    // Checks and writes the section; true when saved ("保存成功" shown). The name saved is
    // savedName(); it is added to the editor's own list when new.
    bool save();
    QString savedName() const { return m_savedName; }

    PipeSeries series() const; // the form as a series, name trimmed

private:
    const PipeCatalog& m_catalog;
    QString m_savedName;
};
