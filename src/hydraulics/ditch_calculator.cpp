#include "ditch_calculator.h"

#include "hydraulics.h"
#include "numbers.h"
#include "ui_services.h"

#include <QScopedValueRollback>

#include <cmath>

bool DitchCalculator::checkNumber(const QString& text, const QString& field, const QString& label, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value) && value > 0)
        return true;
    focusField = field;
    ui().showBalloon(field, QString(), QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！"), 5000);
    return false;
}

void DitchCalculator::btn_CalcClick()
{
    if (m_calcing)
        return;
    const QScopedValueRollback<bool> guard(m_calcing, true); // cleared however the calculation ends
    focusField.clear();
    ui().hideBalloon();

    double b = 0, n = 0, S = 0, m = 0;
    if (!checkNumber(widthText, QStringLiteral("edt_GouKuan"), QStringLiteral("[沟宽]"), b) ||
        !checkNumber(roughnessText, QStringLiteral("edt_CuCaoXiShu"), QStringLiteral("[粗糙系数]"), n) ||
        !checkNumber(gradientText, QStringLiteral("edt_ShuiLiPoJiang"), QStringLiteral("[水力坡降]"), S))
        return;
    if (shape == 1 && !checkNumber(sideSlopeText, QStringLiteral("edt_BianPoXiShu"), QStringLiteral("[边坡系数]"), m))
        return;

    if (!byFlow) {
        double h = 0;
        if (!checkNumber(depthText, QStringLiteral("edt_ShuiShen"), QStringLiteral("[沟深]"), h))
            return;
        double A = 0, P = 0, R = 0, v = 0, Q = 0;
        if (!ChannelFlow(m, S, n, h, b, A, P, R, v, Q)) {
            // Only numbers far beyond any ditch get here (the products overflow).
            ui().showMessage(MsgIcon::Error, QStringLiteral("错误"),
                             QStringLiteral("出错：数值超出计算范围，请检查输入！"));
            return;
        }
        double ls = 0, m3s = Q, m3h = 0;
        ConvertFlow(ls, m3s, m3h);
        resultLine = Fmt(QStringLiteral("流量：%.2f L/s (%.2f m3/h) 流速：%.2f m/s"), {ls, m3h, v});
        return;
    }

    double flow = 0;
    if (!checkNumber(flowText, QStringLiteral("edt_LiuLiang"), QStringLiteral("[流量]"), flow))
        return;
    double ls = flowUnit == 0 ? flow : 0, m3s = flowUnit == 1 ? flow : 0, m3h = flowUnit == 2 ? flow : 0;
    ConvertFlow(ls, m3s, m3h);
    double h = 0, v = 0, Q = 0;
    if (FindDitchDepth(m, S, n, b, ls, h, v, Q))
        resultLine = Fmt(QStringLiteral("有效水深：%.3f m  流速：%.2f m/s"), {h, v});
    else
        resultLine = QStringLiteral("有效水深大于1000m，取消计算");
}
