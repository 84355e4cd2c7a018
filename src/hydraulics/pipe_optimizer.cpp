/*
 * Backs the pipe optimiser window: for a flow and a material's catalogue data, it picks the
 * diameter for a slope or the slope for a chosen diameter. open copies the main window's values
 * and calls cbb_PipeChange, which rebuilds the diameter list and calls calculate. calculate checks
 * the flow, converts it to m³/s and hands it to bySlope or byKnownDiameter, which set resultLine
 * and diameterIndex or slopeText. m_calcing keeps calculate from running inside itself, and
 * visible decides whether bad input raises balloons.
 */
#include "pipe_optimizer.h"

#include "app_error.h"
#include "hydraulics.h"
#include "numbers.h"
#include "ui_services.h"

#include <QScopedValueRollback>

#include <cmath>

namespace {

const QString ErrorCaption = QStringLiteral("出错");

// Flow in L/s, m³/s and m³/h from the value in the chosen unit.
void flowInAllUnits(double value, int unit, double& ls, double& m3s, double& m3h)
{
    // Only the slot of the chosen unit gets the value; ConvertFlow fills the other two from it.
    ls = unit == 0 ? value : 0;
    m3s = unit == 1 ? value : 0;
    m3h = unit == 2 ? value : 0;
    ConvertFlow(ls, m3s, m3h);
}

QString capacityTexts(double flowM3s, QString& m3hText)
{
    // The capacity arrives in m³/s; the L/s text is returned and the m³/h text goes to m3hText,
    // both with two decimals.
    double ls = 0, m3s = flowM3s, m3h = 0;
    ConvertFlow(ls, m3s, m3h);
    m3hText = FormatFixed(2, m3h);
    return FormatFixed(2, ls);
}

} // namespace

QString OpeningFlowText(double flowLs)
{
    // Example: 12.346 L/s becomes "12.35" and 10.004 becomes "10".
    return FormatG(RoundHalfUp(2, flowLs));
}

PipeOptimizer::PipeOptimizer(const PipeCatalog& catalog) : m_catalog(catalog) {}

QString PipeOptimizer::material() const
{
    return materialIndex >= 0 && materialIndex < materials.size() ? materials.at(materialIndex) : QString();
}

void PipeOptimizer::open(const QStringList& mainMaterials, int mainIndex, const QString& mainSlope, double mainFlowLs,
                         bool visible)
{
    materials = PipeCatalog::CopyForTool(mainMaterials, mainIndex, &materialIndex);
    slopeText = mainSlope;
    // Reset to L/s because mainFlowLs is in L/s.
    flowUnit = 0;
    flowText = OpeningFlowText(mainFlowLs);
    cbb_PipeChange(visible);
}

void PipeOptimizer::cbb_PipeChange(bool visible)
{
    // The list comes from the same lookup the searches use (custom pipe file first), so a
    // material of the user's own has its diameters here too and what is listed is searched.
    diameters.clear();
    // Cleared so that the known-diameter mode asks for a diameter again after each material
    // change.
    diameterIndex = -1;
    try {
        const PipeParams params = m_catalog.LookupPipeParams(material());
        // Each entry is the prefix plus the catalogue text, e.g. "dn" and "110" give "dn110", in
        // catalogue order so positions match params.nominal.
        for (const QString& nominal : params.nominal)
            diameters.append(params.prefix + nominal);
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        // On error the list stays empty and no calculation runs.
        return;
    }
    calculate(visible);
}

void PipeOptimizer::btn_CalcClick(bool visible)
{
    calculate(visible);
}

bool PipeOptimizer::checkNumber(const QString& text, const QString& field, const QString& label, bool visible,
                                double& value)
{
    bool ok = false;
    // The trimmed text must be finite and above zero; otherwise, when visible, focusField is set
    // and a 5-second balloon points at the control.
    value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value) && value > 0)
        return true;
    if (visible) {
        focusField = field;
        ui().showBalloon(field, QString(), QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！"),
                         5000);
    }
    return false;
}

void PipeOptimizer::calculate(bool visible)
{
    // A call made while a calculation runs returns at once.
    if (m_calcing)
        return;
    const QScopedValueRollback<bool> guard(m_calcing, true); // cleared however the calculation ends
    focusField.clear();
    // The previous balloon and focus mark are cleared before new checks can set them.
    ui().hideBalloon();

    double flow = 0;
    if (!checkNumber(flowText, QStringLiteral("edt_Flow"), QStringLiteral("[雨水流量]"), visible, flow))
        return;
    double ls = 0, m3s = 0, m3h = 0;
    flowInAllUnits(flow, flowUnit, ls, m3s, m3h);

    try {
        const PipeParams params = m_catalog.LookupPipeParams(material());
        if (byDiameter)
            byKnownDiameter(params, m3s, visible);
        else
            bySlope(params, m3s, visible);
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

void PipeOptimizer::bySlope(const PipeParams& params, double flowM3s, bool visible)
{
    double slope = 0;
    if (!checkNumber(slopeText, QStringLiteral("edt_PoDu"), QStringLiteral("[管道坡度]"), visible, slope))
        return;
    double Q = 0, calcDiameter = 0, nominal = 0, v = 0;
    QString prefix;
    // On failure resultLine, diameterIndex and the slope stay as they were.
    if (!FindDiameterForSlope(params, byInner, flowM3s, 1, slope, Q, prefix, calcDiameter, nominal, v)) {
        ui().showMessage(MsgIcon::Error, ErrorCaption,
                         QStringLiteral("坡度太小，没有相应的管径，请增大坡度或选择其它管道材质"));
        return;
    }
    const QString diameter = prefix + FormatG(nominal);
    // Select the entry of that catalogue position, also when its text is written as "110.0".
    diameterIndex = diameters.indexOf(diameter);
    for (qsizetype i = 0; diameterIndex < 0 && i < params.nominal.size() && i < diameters.size(); ++i) {
        bool ok = false;
        if (params.nominal.at(i).toDouble(&ok) == nominal && ok)
            diameterIndex = int(i);
    }
    QString m3h;
    const QString ls = capacityTexts(Q, m3h);
    resultLine = QStringLiteral("管径：%1；排水能力：%2L/s(%3m3/h)").arg(diameter, ls, m3h);
}

void PipeOptimizer::byKnownDiameter(const PipeParams& params, double flowM3s, bool visible)
{
    // Without a chosen diameter the search would quietly work with the largest one.
    if (diameterIndex < 0 || diameterIndex >= diameters.size()) {
        if (visible) {
            focusField = QStringLiteral("cbb_Diameter");
            ui().showBalloon(focusField, QString(), QStringLiteral("出错：请选择[雨水管径]！"), 5000);
        }
        return;
    }
    // The catalogue entry behind the listed text, so that a prefix with a digit in it cannot
    // change the number searched for.
    bool ok = false;
    // With lists of equal length the catalogue text at that position is parsed; otherwise, or if
    // it does not parse, the number is taken from the listed text.
    double nominal = params.nominal.size() == diameters.size() ? params.nominal.at(diameterIndex).toDouble(&ok) : 0;
    if (!ok)
        nominal = ExtractNumber(diameters.at(diameterIndex));
    double S = 0, calcDiameter = 0, v = 0, Q = 0;
    QString prefix;
    if (!FindSlopeForDiameter(params, byInner, nominal, flowM3s, 1, S, prefix, calcDiameter, v, Q)) {
        ui().showMessage(MsgIcon::Error, ErrorCaption,
                         QStringLiteral("管径太小，超出流速限制：金属管10m/s;非金属管5m/s"));
        return;
    }
    // The slope found is written back into the slope edit with two decimals and shown in ‰.
    slopeText = FormatFixed(2, S);
    QString m3h;
    const QString ls = capacityTexts(Q, m3h);
    resultLine = QStringLiteral("坡度：%1‰；排水能力：%2L/s(%3m3/h)").arg(slopeText, ls, m3h);
}
