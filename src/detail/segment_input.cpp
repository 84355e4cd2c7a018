/*
 * Converts between the segment dialog's texts and a segment table row, and checks those texts.
 * inputFromRow turns a row back into dialog texts, converting ha to m² and splitting ditch
 * parameters out of the material cell. checkSegmentInput validates and shortens the texts.
 * writeSegment parses every value first and only then asks the table for its target row and writes
 * the cells. parseNumberText is the strict number reader used here and by the calculation.
 */
#include "segment_input.h"

#include "app_error.h"
#include "numbers.h"


#include <cmath>

namespace {
const QString RectDitchName = QStringLiteral("矩形明沟");
const QString TrapezoidDitchName = QStringLiteral("梯形明沟");
} // namespace

std::optional<double> parseNumberText(const QString& text)
{
    // [+-]digits[.digits] or [+-].digits, then an optional exponent: what the number fields accept.
    // Scanned by hand: the calculation reads some twenty cells a segment.
    const QString t = trimCell(text);
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto digit = [&](qsizetype k) { return k < n && t.at(k) >= QLatin1Char('0') && t.at(k) <= QLatin1Char('9'); };
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed before or after the point, so "+", "." and "-." fail while "5."
    // and ".5" pass.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            ++i;
        // An exponent mark needs digits: "1e" and "1e+" fail.
        if (!digit(i))
            return std::nullopt;
        while (digit(i))
            ++i;
    }
    // Anything left over fails the whole text: "12m" or "1,5" give nullopt, not 12 or 1.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text that fits the pattern can still overflow, as "1e999" does; such a value is refused.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int materialKind(const QString& material)
{
    // Exact comparison, unlike isDitchText, which finds a ditch name anywhere in a cell such as
    // "矩形明沟 n=0.013".
    if (material == RectDitchName)
        return 1;
    if (material == TrapezoidDitchName)
        return 2;
    return 0;
}

bool isDitchText(const QString& materialCell)
{
    return materialCell.contains(RectDitchName) || isTrapezoidText(materialCell);
}

bool isTrapezoidText(const QString& materialCell)
{
    return materialCell.contains(TrapezoidDitchName);
}

std::optional<double> diameterOfCell(const QString& cell)
{
    const QString t = trimCell(cell);
    qsizetype start = 0;
    // Skips the prefix up to the first digit or point: "dn300" gives 300, "De110.5" gives 110.5.
    while (start < t.size() && !t.at(start).isDigit() && t.at(start) != QLatin1Char('.'))
        ++start;
    return parseNumberText(t.mid(start));
}

namespace {
// One field to check: text points into the SegmentInput so a passing value is rewritten in place;
// field is the dialog's object name, label the hint text.
struct Check
{
    QString* text;
    const char* field;
    const char* label;
    bool zeroAllowed;
};

// Negative values always fail and zero only where allowed; a pass rewrites the text through
// FormatG.
bool passes(QString& text, bool zeroAllowed)
{
    const std::optional<double> v = parseNumberText(text);
    if (!v || *v < 0 || (*v == 0 && !zeroAllowed))
        return false;
    text = FormatG(*v);
    return true;
}
} // namespace

std::optional<FieldProblem> checkSegmentInput(SegmentInput& in, SegmentDialogMode mode)
{
    const bool ditch = isDitchText(in.material);
    // Quantities must be positive; an own area, an additional flow and a side slope may be 0.
    QList<Check> checks{{&in.length, "edt_PipeLength", "[管段长度]", false},
                        {&in.area, "edt_WaterArea", "[汇水面积]", true},
                        {&in.runoff, "edt_JingLiuXiShu", "[径流系数]", false},
                        {&in.slope, "edt_HengGuanPoDu", "[管段坡度]", false},
                        {&in.extraFlow, "edt_ZhuanFlow", "[附加流量]", true}};
    if (ditch) {
        checks.append({&in.bottomWidth, "EditGouKuan", "[明沟底宽]", false});
        checks.append({&in.roughness, "EditGouCuCaoXiShu", "[粗糙系数]", false});
    }
    if (isTrapezoidText(in.material))
        checks.append({&in.sideSlope, "EditBianPoXiShu", "[边坡系数]", true});
    // These two were converted unchecked, after the row had been cleared.
    checks.append({&in.repeatYear, "edt_RepeatYear", "[重现期]", false});
    // The first failing field in list order is reported, and fields that passed before it have
    // already been rewritten.
    for (const Check& c : checks) {
        if (!passes(*c.text, c.zeroAllowed))
            return FieldProblem{QString::fromLatin1(c.field), QString::fromUtf8(c.label)};
    }
    // A never-calculated ditch keeps an empty depth.
    if (ditch && mode == SegmentDialogMode::Modify && !isBlankCell(in.depth) && !passes(in.depth, false))
        return FieldProblem{QStringLiteral("EditGouShen"), QStringLiteral("[有效水深]")};
    return std::nullopt;
}

int writeSegment(SegmentTable& table, SegmentDialogMode mode, int currentRow, const SegmentInput& in)
{
    auto number = [](const QString& text) {
        const std::optional<double> v = parseNumberText(text);
        if (!v)
            throw AppError(QStringLiteral("“%1”不是有效的数值").arg(text));
        return *v;
    };
    // Every conversion before the row is touched: a bad value never leaves half a row.
    const double length = number(in.length) * (in.lengthUnit == QLatin1String("km") ? 1000 : 1);
    // Length in km is scaled by 1000 and area in m² divided by 10000 to ha, so 1.2 km and 1000 m²
    // are written 1200.00 and 0.1000.
    const double area = in.areaUnit == QLatin1String("ha") ? number(in.area) : number(in.area) / 10000;
    const double repeatYear = number(in.repeatYear);
    const double runoff = number(in.runoff);
    const double extraFlow = number(in.extraFlow);
    const double slope = number(in.slope);
    const bool ditch = isDitchText(in.material);
    const bool trapezoid = isTrapezoidText(in.material);
    const double width = ditch ? number(in.bottomWidth) : 0;
    // A depth is only taken from a modify with a non-blank depth, the same case checkSegmentInput
    // checked.
    const bool hasDepth = ditch && mode == SegmentDialogMode::Modify && !isBlankCell(in.depth);
    const double depth = hasDepth ? number(in.depth) : 0;
    QString diameterCell, innerCell;
    // A pipe keeps diameter cells only in a modify with a selected item; otherwise both stay empty
    // for a first calculation to choose. The inner diameter comes from the dialog when sizing by
    // inner diameter, else it is the nominal number of the item, so "dn300" gives 300.
    if (!ditch && mode == SegmentDialogMode::Modify && !in.diameterItem.isEmpty()) {
        diameterCell = in.diameterItem;
        if (in.byInner) {
            innerCell = trimCell(in.innerDiameter);
        } else {
            const std::optional<double> d = diameterOfCell(in.diameterItem);
            innerCell = d ? FormatG(*d) : QString();
        }
    }

    // The table is changed only from here on, after every conversion above has succeeded.
    const int row = table.prepareTarget(mode, currentRow);
    if (row < 0)
        return -1;
    table.setCell(row, Col::Length, FormatFixed(2, length));
    table.setCell(row, Col::Area, FormatFixed(4, area));
    table.setCell(row, Col::RepeatYear, FormatFixed(1, repeatYear));
    table.setCell(row, Col::Runoff, FormatFixed(3, runoff));
    table.setCell(row, Col::ExtraFlow, FormatFixed(2, extraFlow));
    if (ditch) {
        // The ditch material cell carries its parameters as " n=…" and " m=…" suffixes, which
        // calcRow and inputFromRow read back.
        QString text = in.material + QStringLiteral(" n=") + in.roughness;
        if (trapezoid)
            text += QStringLiteral(" m=") + in.sideSlope;
        table.setCell(row, Col::Material, text);
        table.setCell(row, Col::Diameter, FormatG(width));
        // Without a depth this cell is not written here, and calcRow treats a blank one as depth
        // 0.
        if (hasDepth)
            table.setCell(row, Col::InnerDiameter, FormatG(width) + QChar(0x00D7) + FormatG(depth));
    } else {
        table.setCell(row, Col::Material, in.material);
        table.setCell(row, Col::Diameter, diameterCell);
        table.setCell(row, Col::InnerDiameter, innerCell);
    }
    // Slope is kept to one decimal per mille, so "10" is written 10.0.
    table.setCell(row, Col::Slope, FormatFixed(1, slope));
    return row;
}

SegmentInput inputFromRow(const SegmentTable& table, int row, const QStringList& materials,
                          const QString& fallbackMaterial)
{
    SegmentInput in;
    const auto cell = [&](int col) { return table.cell(row, col); };
    in.length = cell(Col::Length);
    in.lengthUnit = QStringLiteral("m");
    const std::optional<double> area = parseNumberText(cell(Col::Area));
    // The stored ha value is shown in m² (0.1000 ha gives 1000); an unparseable cell is passed on
    // as it stands.
    in.area = area ? FormatG(*area * 10000) : cell(Col::Area);
    in.areaUnit = QStringLiteral("m2");
    in.runoff = cell(Col::Runoff);
    const QString material = cell(Col::Material);
    // The material is reduced to the bare ditch name for the material box, and replaced by
    // fallbackMaterial when a non-empty list lacks it.
    if (isTrapezoidText(material))
        in.material = TrapezoidDitchName;
    else if (material.contains(RectDitchName))
        in.material = RectDitchName;
    else
        in.material = material;
    if (!materials.contains(in.material) && !materials.isEmpty())
        in.material = fallbackMaterial;
    const int kind = materialKind(in.material);
    if (kind != 0) {
        // Ditch parameters are cut from the original cell text, not from the reduced name.
        in.roughness = ExtractBetween(material, QStringLiteral("n="), QStringLiteral(" "));
        if (kind == 2)
            in.sideSlope = ExtractBetween(material, QStringLiteral("m="), QStringLiteral(" "));
        in.bottomWidth = cell(Col::Diameter);
        const QString size = cell(Col::InnerDiameter);
        // The depth is the part after "×" in a W×H cell; a cell without it leaves the depth empty,
        // which checkSegmentInput then skips.
        in.depth = size.contains(QChar(0x00D7)) ? ExtractBetween(size, QString(QChar(0x00D7)), QStringLiteral(" "))
                                                 : QString();
    } else {
        in.diameterItem = trimCell(cell(Col::Diameter));
    }
    in.repeatYear = cell(Col::RepeatYear);
    in.slope = cell(Col::Slope);
    in.extraFlow = cell(Col::ExtraFlow);
    return in;
}
