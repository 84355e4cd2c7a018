#pragma once

#include "pipe_catalog.h"

#include <QString>
#include <QStringList>

// The pipe optimiser without its window: which catalogue diameter carries a flow at a known
// slope, or which slope a known diameter needs. The window copies its controls into the public
// fields, calls the handlers and shows the fields again; messages and balloons go through ui().
class PipeOptimizer
{
public:
    explicit PipeOptimizer(const PipeCatalog& catalog);

    // Controls of the window (object names in brackets).
    QStringList materials; // cbb_Pipe
    int materialIndex = -1;
    QString flowText = QStringLiteral("10");  // edt_Flow
    int flowUnit = 0;                         // cbb_Flow: 0 L/s, 1 m3/s, 2 m3/h
    bool byInner = true;                      // chk_CalcByInner
    bool byDiameter = false;                  // rb_ByDiameter (else rb_ByPoDu)
    QString slopeText = QStringLiteral("10"); // edt_PoDu
    QStringList diameters;                    // cbb_Diameter
    int diameterIndex = -1;
    QString resultLine = QStringLiteral("雨水管道最大排水量：100.00 L/s (100.00 m3/h)"); // lbl_RealFlow
    QString focusField; // the control that failed the last check ("" when none)

    // Values taken over from the main window at every opening: the material list with its
    // selection, the slope edit and the last design flow of one pipe in L/s.
    void open(const QStringList& mainMaterials, int mainIndex, const QString& mainSlope, double mainFlowLs,
              bool visible);
    // A material was chosen: fills the diameter list, then calculates.
    void cbb_PipeChange(bool visible);
    // "计  算". Balloons only while the window is visible.
    void btn_CalcClick(bool visible);

    bool isCalcing() const { return m_calcing; }
    QString material() const;

private:
    void calculate(bool visible);
    bool checkNumber(const QString& text, const QString& field, const QString& label, bool visible, double& value);
    void bySlope(const PipeParams& params, double flowM3s, bool visible);
    void byKnownDiameter(const PipeParams& params, double flowM3s, bool visible);

    const PipeCatalog& m_catalog;
    bool m_calcing = false;
};

// Flow text taken over from the main window: rounded half up to two decimals, no trailing zeros.
QString OpeningFlowText(double flowLs);
