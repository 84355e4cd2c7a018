#include "calc_drainage.h"

#include "app_error.h"
#include "finite_check.h"
#include "formula_db.h"
#include "hydraulics.h"
#include "numbers.h"
#include "pipe_catalog.h"

namespace {

using TextWidth = std::function<int(const QString&)>;

const QString CRLF = QStringLiteral("\r\n");
const QString RectDitch = QStringLiteral("矩形明沟");
const QString TrapDitch = QStringLiteral("梯形明沟");
const QString AdviceLine = QStringLiteral("  × 请增加管道数量或减少汇水面积");
constexpr int ColumnWidth = 145;
constexpr double DitchFirstStep = 0.001; // m, the first depth the ditch search tries

double R2(double x)
{
    return RoundHalfUp(2, x);
}

double R3(double x)
{
    return RoundHalfUp(3, x);
}

QString pad(const QString& text, const TextWidth& textWidth)
{
    return PadToWidth(text, ColumnWidth, QLatin1Char(' '), textWidth);
}

QString exceedLines(const QString& first)
{
    return first + CRLF + AdviceLine + CRLF + CRLF;
}

// The smallest riser of the material's pipe class whose capacity is not below the flow rounded
// to two decimals.
void sizeRiser(TAllData& d, FormulaDb& db)
{
    db.query(QStringLiteral("SELECT PipeType FROM pipe WHERE PipeName = ?"), {d.A_管道材质});
    const QString pipeType = db.eof() ? QString() : db.text(QStringLiteral("PipeType"));
    db.query(QStringLiteral("SELECT * FROM Table_G WHERE pipename = ? AND flow >= ? ORDER BY flow"),
             {pipeType, R2(d.A_雨水流量_ls)});
    if (!db.eof()) {
        d.A_立管管径 = db.text(QStringLiteral("pre")) + db.text(QStringLiteral("diameter"));
        d.A_立管排水能力_ls = db.real(QStringLiteral("flow"));
    } else {
        d.A_立管管径.clear();
        d.A_立管排水能力_ls = 0;
    }
}

QString parameterBlock(int mode, const TAllData& d, bool isDitch)
{
    QString block;
    if (!isDitch) {
        block = Fmt(QStringLiteral("其中：\r\n"
                                   "        重现期 P = %g年            降雨历时 t = %g分钟\r\n"
                                   "        汇水面积 F = %gm2    综合径流系数ψ = %g \r\n"
                                   "        坡度 = %g‰          管道数量 n = %g\r\n"
                                   "        按内径计算 = %s\r\n"
                                   "        管道材质 = %s\r\n"
                                   "        流量校正系数 k = %g\r\n"),
                    {d.A_重现期, d.A_降雨历时, d.A_汇水面积, d.A_综合径流系数, d.A_横管坡度, d.A_管道数量,
                     d.A_按内径计算 ? QStringLiteral("是") : QStringLiteral("否"), d.A_管道材质, d.A_流量校正系数});
        if (mode == 2)
            block += Fmt(QStringLiteral("      悬吊管坡度 = %g‰"), {d.A_悬吊管坡度}) + CRLF;
        return block;
    }
    block = Fmt(QStringLiteral("其中：\r\n"
                               "        重现期 P = %g年                  降雨历时 t = %g分钟\r\n"
                               "        汇水面积 F = %gm2          综合径流系数ψ = %g \r\n"
                               "        明沟坡度 = %g‰                明沟数量 n = %g\r\n"
                               "        管道材质 = %s          明沟宽度 = %gm\r\n"),
                {d.A_重现期, d.A_降雨历时, d.A_汇水面积, d.A_综合径流系数, d.A_横管坡度, d.A_管道数量, d.A_管道材质,
                 d.A_明沟宽_m});
    if (d.A_管道材质 == RectDitch)
        block += Fmt(QStringLiteral("        粗糙系数 = %g"), {d.A_明沟粗糙系数});
    else
        block += Fmt(QStringLiteral("        粗糙系数 = %g              边坡系数 = %g"),
                     {d.A_明沟粗糙系数, d.A_明沟边坡系数});
    return block + CRLF;
}

QString flowLines(const TAllData& d)
{
    QString t;
    t += Fmt(QStringLiteral("        暴雨强度 q = %g(L/S.ha) = %g(mm/H)"),
             {R3(d.A_暴雨强度_LSha), RoundHalfUp(0, d.A_暴雨强度_MmH)}) +
         CRLF;
    t += QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000") + CRLF;
    t += Fmt(QStringLiteral("      = %g*%g*%g*%g/10000"),
             {d.A_流量校正系数, d.A_综合径流系数, R3(d.A_暴雨强度_LSha), d.A_汇水面积}) +
         Fmt(QStringLiteral(" = %g(L/s)"), {R2(d.A_总雨水流量_ls)}) + CRLF;
    t += QStringLiteral("      单雨水管(沟)流量 = Q/n") +
         Fmt(QStringLiteral(" = %g/%g"), {R2(d.A_总雨水流量_ls), d.A_管道数量}) +
         Fmt(QStringLiteral(" = %g(L/s)"), {R2(d.A_雨水流量_ls)}) + CRLF + CRLF;
    return t;
}

QString pipeLine(const QString& prefix, double nominal, double capacityLs, double velocity, const TextWidth& textWidth)
{
    return pad(Fmt(QStringLiteral("  最小管径 = %s%g"), {prefix, nominal}), textWidth) +
           pad(Fmt(QStringLiteral("排水能力 = %g(L/s)"), {R2(capacityLs)}), textWidth) +
           Fmt(QStringLiteral("流速 = %g(m/s)"), {R2(velocity)}) + CRLF + CRLF;
}

// The searches report an overflowing evaluation like a pipe that is too small; tell the two
// apart, so that no infinite value passes for "flow too large".
void requirePipeArithmetic(const PipeCatalog& pipes, const TAllData& d, double c, double S, const char* what)
{
    const PipeParams p = pipes.LookupPipeParams(d.A_管道材质);
    if (!p.fault.isEmpty())
        return;
    for (const QString& text : d.A_按内径计算 ? p.inner : p.nominal) {
        double A = 0, P = 0, R = 0, v = 0, Q = 0;
        if (!CircularPipeFlow(p.roughness, S, c, text.toDouble(), A, P, R, v, Q))
            ThrowNotFinite(QString::fromUtf8(what));
    }
}

void requireDitchArithmetic(const TAllData& d)
{
    double A = 0, P = 0, R = 0, v = 0, Q = 0;
    if (!ChannelFlow(d.A_明沟边坡系数, d.A_横管坡度 / 1000, d.A_明沟粗糙系数, DitchFirstStep, d.A_明沟宽_m, A, P, R, v,
                     Q))
        ThrowNotFinite(QStringLiteral("明沟排水能力"));
}

} // namespace

void CalcDrainage(int mode, TAllData& d, QString& calcText, FormulaDb& db, const PipeCatalog& pipes,
                  const TextWidth& textWidth)
{
    if (mode < 1 || mode > 3)
        return;
    const bool isDitch = d.A_管道材质 == TrapDitch || d.A_管道材质 == RectDitch;

    // A faulty catalogue entry is no reason to report the flow as too large.
    if (!isDitch) {
        const QString fault = pipes.LookupPipeParams(d.A_管道材质).fault;
        if (!fault.isEmpty())
            throw AppError(fault);
    }

    if (mode == 1 || mode == 2)
        sizeRiser(d, db);

    if (!isDitch) {
        d.A_横管状态 = FindDiameterForSlope(pipes, d.A_管道材质, d.A_按内径计算, d.A_雨水流量_m3s, 1.0, d.A_横管坡度,
                                            d.A_横管排水能力_m3s, d.A_横管管径前缀, d.A_横管计算管径, d.A_横管管径,
                                            d.A_横管流速_ms);
        if (d.A_横管状态) {
            d.A_横管排水能力_ls = 0;
            d.A_横管排水能力_m3h = 0;
            ConvertFlow(d.A_横管排水能力_ls, d.A_横管排水能力_m3s, d.A_横管排水能力_m3h);
            RequireFinite({{d.A_横管排水能力_ls, "管道排水能力"}, {d.A_横管排水能力_m3h, "管道排水能力"}});
        } else {
            requirePipeArithmetic(pipes, d, 1.0, d.A_横管坡度, "管道排水能力");
        }
    } else {
        d.A_横管状态 = FindDitchDepth(d.A_明沟边坡系数, d.A_横管坡度 / 1000, d.A_明沟粗糙系数, d.A_明沟宽_m,
                                      d.A_雨水流量_ls, d.A_明沟水深_m, d.A_明沟流速_ms, d.A_明沟最大流量_ls);
        if (!d.A_横管状态)
            requireDitchArithmetic(d);
    }

    if (mode == 2) {
        d.A_悬吊管状态 = FindDiameterForSlope(pipes, d.A_管道材质, d.A_按内径计算, d.A_雨水流量_m3s, 0.8,
                                              d.A_悬吊管坡度, d.A_悬吊管排水能力_m3s, d.A_悬吊管管径前缀,
                                              d.A_悬吊管计算管径, d.A_悬吊管管径, d.A_悬吊管流速_ms);
        if (!d.A_悬吊管状态)
            requirePipeArithmetic(pipes, d, 0.8, d.A_悬吊管坡度, "悬吊管排水能力");
    }
    // Also outside mode 2: the fields of an earlier mode-2 calculation are converted again.
    if (d.A_悬吊管状态) {
        d.A_悬吊管排水能力_ls = 0;
        d.A_悬吊管排水能力_m3h = 0;
        ConvertFlow(d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3s, d.A_悬吊管排水能力_m3h);
        RequireFinite({{d.A_悬吊管排水能力_ls, "悬吊管排水能力"}, {d.A_悬吊管排水能力_m3h, "悬吊管排水能力"}});
    }

    QString t = parameterBlock(mode, d, isDitch) + CRLF + QStringLiteral("[流量计算]") + CRLF + flowLines(d);

    if (mode == 2) {
        t += QStringLiteral("[悬吊管计算(充满度0.8)]") + CRLF;
        if (d.A_悬吊管状态)
            t += pipeLine(d.A_悬吊管管径前缀, d.A_悬吊管管径, d.A_悬吊管排水能力_ls, d.A_悬吊管流速_ms, textWidth);
        else
            t += exceedLines(QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！"));
    }

    if (mode == 1 || mode == 2) {
        t += QStringLiteral("[立管计算]") + CRLF;
        if (!d.A_立管管径.trimmed().isEmpty())
            t += pad(Fmt(QStringLiteral("  最小管径 = %s"), {d.A_立管管径}), textWidth) +
                 Fmt(QStringLiteral("排水能力 = %g(L/s)"), {R2(d.A_立管排水能力_ls)}) + CRLF + CRLF;
        else
            t += exceedLines(QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！"));
    }

    if (mode == 3)
        t += (isDitch ? QStringLiteral("[明沟计算]") : QStringLiteral("[管道计算(充满度1.0)]")) + CRLF;
    else
        t += QStringLiteral("[排出管计算(充满度1.0)]") + CRLF;

    if (!d.A_横管状态) {
        t += exceedLines(QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！"));
    } else if (!isDitch) {
        t += pipeLine(d.A_横管管径前缀, d.A_横管管径, d.A_横管排水能力_ls, d.A_横管流速_ms, textWidth);
    } else {
        t += pad(Fmt(QStringLiteral("    明沟水深 = %g(m)"), {R3(d.A_明沟水深_m)}), textWidth) +
             pad(Fmt(QStringLiteral("    排水能力 = %g(L/s)"), {R2(d.A_明沟最大流量_ls)}), textWidth) + CRLF +
             Fmt(QStringLiteral("    流速 = %g(m/s)"), {R2(d.A_明沟流速_ms)}) + CRLF + CRLF;
    }
    calcText += t;
}
