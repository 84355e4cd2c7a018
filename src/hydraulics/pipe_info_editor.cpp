/*
 * Edits one custom pipe material as text. LookupPipeSeries loads a material into a PipeSeries,
 * PipeInfoEditor holds those values as form state, ValidatePipeSeries checks them, and
 * WriteCustomPipeSection writes them as one section of the custom INI file. A save runs series(),
 * then ValidatePipeSeries against the catalogue's current material list, then the write. Only
 * after a successful write does it update the editor's own list and the saved name. Row commands
 * change only rows and currentRow; nothing reaches the file until save.
 */
#include "pipe_info_editor.h"

#include "app_error.h"
#include "ini_file.h"
#include "numbers.h"
#include "ui_services.h"

#include <cmath>

namespace {

const QString KeyDiameter = QStringLiteral("Diamter");
const QString KeyInner = QStringLiteral("InnerDiamter");
const QString KeyPrefix = QStringLiteral("Prefix");
const QString KeyRoughness = QStringLiteral("CrudeRadio");
const QString KeyPipeType = QStringLiteral("PipeType");

const QString RectDitchName = QStringLiteral("矩形明沟");
const QString TrapezoidDitchName = QStringLiteral("梯形明沟");

// Rejects characters below 0x20, such as tab and line breaks, and DEL; a line break in a name or
// value would split its INI line.
bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

SeriesProblem problemAt(const QString& text, const QString& field, int row = -1, int column = -1)
{
    return {text, field, row, column};
}

// A positive finite number, as the searches convert catalogue entries.
bool positiveNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0;
}

} // namespace

PipeSeries LookupPipeSeries(const PipeCatalog& catalog, const QString& name)
{
    PipeSeries s;
    s.name = name;
    if (name.isEmpty())
        return s;
    QStringList nominal, inner;
    // Follows the custom-first order of LookupPipeParams but keeps raw texts, so a section the
    // catalogue would reject still shows its values for correction; unlike LookupPipeParams, a
    // custom section with a ditch name is read here too.
    const IniFile custom(catalog.customPipeFile());
    if (custom.hasSection(name)) {
        nominal = SplitPipeList(custom.value(name, KeyDiameter));
        inner = SplitPipeList(custom.value(name, KeyInner));
        s.prefix = custom.value(name, KeyPrefix);
        // Kept as typed in the file, possibly empty or not a number.
        s.roughness = custom.value(name, KeyRoughness);
        s.pipeType = custom.value(name, KeyPipeType);
    } else {
        const PipeParams p = catalog.LookupDbPipeParams(name);
        nominal = p.nominal;
        inner = p.inner;
        s.prefix = p.prefix;
        // An unknown name gives empty lists and roughness 0, shown as an empty box rather than
        // "0"; a database row with diameters and roughness 0 shows "0".
        s.roughness = nominal.isEmpty() && p.roughness == 0 ? QString() : FormatG(p.roughness);
        s.pipeType = p.pipeType;
    }
    // A hand-edited file may have lists of unequal length: show every entry, the missing ones empty.
    for (qsizetype i = 0; i < qMax(nominal.size(), inner.size()); ++i)
        s.rows.append({nominal.value(i), inner.value(i)});
    return s;
}

bool ValidatePipeSeries(const PipeSeries& series, const QStringList& knownMaterials, SeriesProblem& problem)
{
    const QString name = series.name.trimmed();
    const QString nameField = QStringLiteral("cbb_Pipe");
    if (name.isEmpty()) {
        problem = problemAt(QStringLiteral("请输入管道材质的名称。"), nameField);
        return false;
    }
    // These characters would break INI section headers or key=value lines; control characters are
    // refused under the same message.
    if (name.contains(u'[') || name.contains(u']') || name.contains(u'=') || hasControlCharacter(name)) {
        problem = problemAt(QStringLiteral("管道材质名称“%1”不能包含“[”、“]”或“=”。").arg(name), nameField);
        return false;
    }
    if (name == RectDitchName || name == TrapezoidDitchName) {
        problem = problemAt(QStringLiteral("“%1”是明沟，不是管道材质，请换一个名称。").arg(name), nameField);
        return false;
    }
    // An exact match is allowed, so re-saving an existing material overwrites its section; only
    // another letter-case spelling is refused, since materialList lists one spelling per
    // case-folded name.
    if (!knownMaterials.contains(name)) {
        for (const QString& known : knownMaterials) {
            if (known.compare(name, Qt::CaseInsensitive) == 0) {
                problem = problemAt(
                    QStringLiteral("已有管道材质“%1”，与“%2”只有字母大小写不同，请使用原有写法。").arg(known, name),
                    nameField);
                return false;
            }
        }
    }
    if (hasControlCharacter(series.prefix)) {
        problem = problemAt(QStringLiteral("管径符号不能包含控制字符。"), QStringLiteral("edt_Pre"));
        return false;
    }

    double n = 0;
    // "0.013" passes; "0.13" fails as above MaxManningN; "0" or "abc" fails positiveNumber.
    if (!positiveNumber(series.roughness.trimmed(), n) || n < MinManningN || n > MaxManningN) {
        problem = problemAt(QStringLiteral("粗糙系数 n“%1”有误：应为曼宁公式的粗糙系数，取值 %2～%3"
                                           "（如塑料管 0.009、铸铁管 0.013）。")
                                .arg(series.roughness.trimmed(), FormatG(MinManningN), FormatG(MaxManningN)),
                            QStringLiteral("edt_HW"));
        return false;
    }

    const QString grid = QStringLiteral("StringGrid1");
    if (series.rows.isEmpty()) {
        problem = problemAt(QStringLiteral("管径列表为空，请至少增加一行管径。"), grid);
        return false;
    }
    const QString titles[2] = {QStringLiteral("管径"), QStringLiteral("计算内径(mm)")};
    // previous holds the last accepted value of each column; row 0 skips the comparison, so any
    // positive value may start the series.
    double previous[2] = {0, 0};
    for (int r = 0; r < series.rows.size(); ++r) {
        const QString cells[2] = {series.rows.at(r).nominal.trimmed(), series.rows.at(r).inner.trimmed()};
        for (int c = 0; c < 2; ++c) {
            double value = 0;
            if (!positiveNumber(cells[c], value)) {
                problem = problemAt(
                    QStringLiteral("第%1行的%2“%3”不是大于0的数值。").arg(r + 1).arg(titles[c], cells[c]), grid, r, c);
                return false;
            }
            // The searches take the first diameter that suffices as the smallest.
            if (r > 0 && value <= previous[c]) {
                problem = problemAt(QStringLiteral("第%1行的%2%3不大于上一行的%4，请按从小到大的顺序排列。")
                                        .arg(r + 1)
                                        .arg(titles[c], cells[c], FormatG(previous[c])),
                                    grid, r, c);
                return false;
            }
            previous[c] = value;
        }
    }
    return true;
}

void WriteCustomPipeSection(const QString& customPipeFile, const PipeSeries& series)
{
    QStringList nominal, inner;
    // Cells are trimmed as validation saw them; rows (50,46),(75,70) are written as Diamter=50|75
    // and InnerDiamter=46|70.
    for (const PipeSeries::Row& row : series.rows) {
        nominal.append(row.nominal.trimmed());
        inner.append(row.inner.trimmed());
    }
    const QString name = series.name.trimmed();
    IniFile file(customPipeFile);
    file.setValue(name, KeyDiameter, nominal.join(u'|'));
    file.setValue(name, KeyInner, inner.join(u'|'));
    file.setValue(name, KeyPrefix, series.prefix.trimmed());
    file.setValue(name, KeyRoughness, series.roughness.trimmed());
    // series() always supplies one of PipeTypes here.
    file.setValue(name, KeyPipeType, series.pipeType);
    file.save();
}

int InsertSavedMaterial(QStringList& list, const QString& name)
{
    // A case-insensitive match returns the existing position, in the same way materialList skips a
    // case-folded duplicate.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    qsizetype at = list.size();
    // Example: {"PVC","矩形明沟","梯形明沟"} with "HDPE" inserts at 1; a list not ending in both ditch
    // entries in this order gets the name last.
    if (at >= 2 && list.at(at - 1) == TrapezoidDitchName && list.at(at - 2) == RectDitchName)
        at -= 2;
    list.insert(at, name);
    return int(at);
}

// ---------------------------------------------------------------- editor

const QStringList PipeInfoEditor::PipeTypes = {QStringLiteral("塑料管"), QStringLiteral("铸铁管"),
                                               QStringLiteral("钢管")};

PipeInfoEditor::PipeInfoEditor(const PipeCatalog& catalog) : m_catalog(catalog) {}

void PipeInfoEditor::open(const QStringList& mainMaterials, int mainIndex)
{
    // CopyForTool drops the ditch entries and sets materialIndex, which selectMaterial checks
    // again.
    materials = PipeCatalog::CopyForTool(mainMaterials, mainIndex, &materialIndex);
    selectMaterial(materialIndex);
}

void PipeInfoEditor::selectMaterial(int index)
{
    // An out-of-range index clears the selection and empties the form through cbb_PipeChange with
    // an empty name.
    materialIndex = index >= 0 && index < materials.size() ? index : -1;
    materialText = materialIndex >= 0 ? materials.at(materialIndex) : QString();
    cbb_PipeChange(materialText);
}

void PipeInfoEditor::materialTextEdited(const QString& text)
{
    materialIndex = -1;
    materialText = text;
    // The form is emptied, prefix included, instead of being loaded for the typed name; the name
    // is held in materialText for save.
    cbb_PipeChange(QString());
}

void PipeInfoEditor::cbb_PipeChange(const QString& name)
{
    PipeSeries s;
    // After an AppError, s keeps its defaults, so the form is cleared once the message has been
    // shown.
    try {
        s = LookupPipeSeries(m_catalog, name);
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
    prefix = s.prefix;
    roughness = s.roughness;
    // A pipe type not in PipeTypes, including an empty one, selects index 0.
    pipeTypeIndex = qMax(0, PipeTypes.indexOf(s.pipeType));
    rows = s.rows;
    currentRow = rows.isEmpty() ? -1 : 0;
}

void PipeInfoEditor::addRow()
{
    rows.append(PipeSeries::Row{});
    currentRow = int(rows.size()) - 1;
}

void PipeInfoEditor::deleteRow()
{
    // Does nothing without a current row; the question shows the raw cell texts.
    if (currentRow < 0 || currentRow >= rows.size())
        return;
    const PipeSeries::Row& row = rows.at(currentRow);
    if (!ui().confirm(MsgIcon::Question, QStringLiteral("确认"),
                      QStringLiteral("确定删除[直径-%1 计算内径-%2]吗？").arg(row.nominal, row.inner), false))
        return;
    rows.removeAt(currentRow);
    // Removing the last row moves the mark to the new last row; removing the only row leaves -1.
    if (currentRow >= rows.size())
        currentRow = int(rows.size()) - 1;
}

void PipeInfoEditor::moveUp()
{
    // The mark moves with the row, so repeated moves keep shifting the same row.
    if (currentRow >= 1 && currentRow < rows.size()) {
        rows.swapItemsAt(currentRow, currentRow - 1);
        --currentRow;
    }
}

void PipeInfoEditor::moveDown()
{
    if (currentRow >= 0 && currentRow + 1 < rows.size()) {
        rows.swapItemsAt(currentRow, currentRow + 1);
        ++currentRow;
    }
}

PipeSeries PipeInfoEditor::series() const
{
    PipeSeries s;
    s.name = materialText.trimmed();
    s.prefix = prefix;
    s.roughness = roughness;
    // An out-of-range pipeTypeIndex falls back to the first type.
    s.pipeType = PipeTypes.value(pipeTypeIndex, PipeTypes.first());
    s.rows = rows;
    return s;
}

bool PipeInfoEditor::save()
{
    // Cleared first, so a refused or failed save leaves savedName() empty and lastProblem reflects
    // only this attempt.
    m_savedName.clear();
    lastProblem = {};
    const PipeSeries s = series();
    try {
        // The list read and the write both sit inside the try, so an AppError from either becomes
        // a message and false.
        if (!ValidatePipeSeries(s, m_catalog.materialList(), lastProblem)) {
            ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + lastProblem.text);
            return false;
        }
        WriteCustomPipeSection(m_catalog.customPipeFile(), s);
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        return false;
    }
    m_savedName = s.name;
    // Exact-name search; a new name is appended at the end, as the editor's copy holds no ditch
    // entries.
    materialIndex = int(materials.indexOf(s.name));
    if (materialIndex < 0) {
        materials.append(s.name);
        materialIndex = int(materials.size()) - 1;
    }
    materialText = s.name;
    ui().showMessage(MsgIcon::Information, QStringLiteral("确认"), QStringLiteral("保存成功"));
    return true;
}
