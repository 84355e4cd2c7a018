#pragma once

#include <QString>

// The ditch calculator without its window: flow and velocity of a rectangular or trapezoid
// ditch at a known water depth, or the depth for a known flow. The window copies its edits into
// the public fields, calls btn_CalcClick and shows resultLine; balloons go through ui().
class DitchCalculator
{
public:
    // Controls of the window (object names in brackets), with their design values.
    int shape = 0;                                   // cbb_MingGouStyle: 0 矩形明沟, 1 梯形明沟
    QString widthText = QStringLiteral("0.40");      // edt_GouKuan
    QString roughnessText = QStringLiteral("0.013"); // edt_CuCaoXiShu
    QString gradientText = QStringLiteral("0.005");  // edt_ShuiLiPoJiang
    QString sideSlopeText = QStringLiteral("2.00");  // edt_BianPoXiShu
    bool byFlow = false;                             // rb_ByLiuLiang (else rb_ByShuiShen)
    QString depthText = QStringLiteral("0.20");      // edt_ShuiShen
    QString flowText = QStringLiteral("10");         // edt_LiuLiang
    int flowUnit = 0;                                // cbb_LiuLiang: 0 L/s, 1 m3/s, 2 m3/h
    QString resultLine = QStringLiteral("最大流量：100.00 L/s (100.00 m3/h) 流速：100 m/s"); // lbl_Result
    QString focusField; // the edit that failed the last check ("" when none)

    void btn_CalcClick();
    bool isCalcing() const { return m_calcing; }

private:
    bool checkNumber(const QString& text, const QString& field, const QString& label, double& value);
    bool m_calcing = false;
};
