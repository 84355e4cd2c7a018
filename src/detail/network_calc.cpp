/*
 * Runs the outdoor detailed calculation over the segment table, one row after another from the
 * top. DetailCalcNetwork stores the recheck flag in the session and hands the table to
 * NetworkCalc. Its prepare fills the derived columns and totals for all rows before any driver
 * call. Each calcRow then copies its row into the session's AllData, runs the session's driver
 * under a DriverUi that holds back its message box, and sizes a pipe or a ditch from the result. A
 * row's flow time feeds the next row's concentration time, so rows must run in order.
 */
#include "network_calc.h"

#include "app_error.h"
#include "hydraulics.h"
#include "hydraulics_detail.h"
#include "numbers.h"
#include "pipe_catalog.h"
#include "segment_input.h"
#include "storm_calc_session.h"
#include "ui_services.h"

#include <cmath>
#include <limits>

namespace {

// Separates a RowStop's headline from its reason, so the message box shows them on two lines.
const QString CRLF = QStringLiteral("\r\n");

// Stands in for the window's dialogs while the driver runs for one row: its error box is held
// back so that the row's own message can name the segment; balloons pass through.
class DriverUi : public UiServices
{
public:
    // Becomes the ui() target on construction and puts the outer services back on destruction, so
    // its scope must close before run shows anything; copying is deleted so the swap and the
    // restore each happen once.
    explicit DriverUi(UiServices& outer) : m_outer(outer) { setUi(this); }
    ~DriverUi() override { setUi(&m_outer); }
    DriverUi(const DriverUi&) = delete;
    DriverUi& operator=(const DriverUi&) = delete;

    QString heldMessage;
    QString balloonText;

    // Shows nothing and keeps only the text of the last message, dropping icon and title;
    // runDriver turns that text into the row's RowStop.
    void showMessage(MsgIcon, const QString&, const QString& text) override { heldMessage = text; }
    bool confirm(MsgIcon icon, const QString& title, const QString& text, bool cancelIsDefault) override
    {
        return m_outer.confirm(icon, title, text, cancelIsDefault);
    }
    QString getOpenFileName(const QString& c, const QString& d, const QString& f) override
    {
        return m_outer.getOpenFileName(c, d, f);
    }
    QString getSaveFileName(const QString& c, const QString& d, const QString& f) override
    {
        return m_outer.getSaveFileName(c, d, f);
    }
    void showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs) override
    {
        // Recorded as a fallback reason for a failed row, while still shown through the outer
        // services.
        balloonText = text;
        m_outer.showBalloon(anchor, title, text, timeoutMs);
    }
    void hideBalloon() override { m_outer.hideBalloon(); }
    bool openWithDefaultProgram(const QString& pathOrUrl) override { return m_outer.openWithDefaultProgram(pathOrUrl); }

private:
    UiServices& m_outer;
};

// A message of the calculation itself: caption "错误", the loop stops.
struct RowStop
{
    QString text;
};

// Holds the session, the table and the recheck flag for one pass; every number it reads from a
// cell goes through num or markedNumber, so a bad cell stops with the segment's name.
class NetworkCalc
{
public:
    NetworkCalc(StormCalcSession& s, SegmentTable& t, bool recheck) : s(s), t(t), recheck(recheck) {}

    // An empty table returns false without a message. Either exception type ends the loop at the
    // failing row, and cells already written by prepare and by earlier rows stay in the table.
    bool run()
    {
        if (t.isEmpty())
            return false;
        try {
            prepare();
            for (int r = 1; r <= N(); ++r)
                calcRow(r);
            return true;
        } catch (const RowStop& stop) {
            ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), stop.text);
        } catch (const AppError& e) {
            ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        }
        return false;
    }

private:
    StormCalcSession& s;
    SegmentTable& t;
    const bool recheck;

    // Row 0 holds the titles, so segments run from 1 to lastRow.
    int N() const { return t.lastRow(); }
    QString name(int r) const { return trimCell(t.cell(r, Col::Number)); }
    const QString& cell(int r, int c) const { return t.cell(r, c); }
    void set(int r, int c, const QString& text) { t.setCell(r, c, text); }

    // Reads a cell strictly through parseNumberText; a blank or non-numeric cell throws AppError
    // naming the segment and the column title.
    double num(int r, int c) const
    {
        const std::optional<double> v = parseNumberText(cell(r, c));
        if (!v)
            throw AppError(QStringLiteral("管段“%1”的“%2”不是有效的数值：“%3”")
                               .arg(name(r), SegmentColumns::titles().at(c), cell(r, c)));
        return *v;
    }
    // Reads the number after a marker inside a cell, cut by ExtractBetween at a blank, as in the
    // material text "矩形明沟 n=0.013" written by writeSegment. A missing marker and a non-numeric
    // remainder throw different AppErrors.
    double markedNumber(int r, int c, const QString& marker) const
    {
        if (!cell(r, c).contains(marker))
            throw AppError(QStringLiteral("管段“%1”的“%2”缺少“%3”：“%4”")
                               .arg(name(r), SegmentColumns::titles().at(c), marker, cell(r, c)));
        const QString text = ExtractBetween(cell(r, c), marker, QStringLiteral(" "));
        const std::optional<double> v = parseNumberText(text);
        if (!v)
            throw AppError(QStringLiteral("管段“%1”的“%2”中“%3”后不是有效的数值：“%4”")
                               .arg(name(r), SegmentColumns::titles().at(c), marker, text));
        return *v;
    }

    void prepare()
    {
        // Total length is the plain sum of the Length cells, kept to two decimals.
        double length = 0;
        for (int r = 1; r <= N(); ++r)
            length += num(r, Col::Length);
        t.totalPipeLength = FormatFixed(2, length);

        set(1, Col::TransferArea, QStringLiteral("0.0000"));
        // Each transfer area is the row above's transfer area plus its own area, read back from
        // the rounded cells: own areas 0.5 and 0.3 ha give 0.0000, 0.5000 and 0.8000 for rows 1 to
        // 3, and the total adds the last row's own area.
        for (int r = 2; r <= N(); ++r)
            set(r, Col::TransferArea, FormatFixed(4, num(r - 1, Col::TransferArea) + num(r - 1, Col::Area)));
        t.totalArea = FormatFixed(4, num(N(), Col::TransferArea) + num(N(), Col::Area));

        QString defaultSlope;
        // Blank slope cells take the session's default slope, parsed and rounded to one decimal
        // only once and only when some slope is blank, so a bad default stops only tables that
        // need it.
        for (int r = 1; r <= N(); ++r) {
            if (!isBlankCell(cell(r, Col::Slope)))
                continue;
            if (defaultSlope.isEmpty()) {
                const std::optional<double> v = parseNumberText(s.field(Field::HengGuanPoDu));
                if (!v)
                    throw AppError(QStringLiteral("默认坡度“%1”不是有效的数值").arg(s.field(Field::HengGuanPoDu)));
                defaultSlope = FormatFixed(1, *v);
            }
            set(r, Col::Slope, defaultSlope);
        }
        // Drop in metres is the per mille slope times length over 1000: 10‰ over 30 m gives 0.300.
        for (int r = 1; r <= N(); ++r)
            set(r, Col::Drop, FormatFixed(3, num(r, Col::Slope) * num(r, Col::Length) / 1000));

        set(1, Col::AverageRunoff, FormatFixed(3, num(1, Col::Runoff)));
        // The average runoff weights the own coefficient by own area and the row above's rounded
        // average by transfer area: A 0.2, T 0.8, ψ 0.9, above 0.6 gives 0.18 + 0.48 = 0.660. Row
        // 1 has no transfer and takes its own coefficient.
        for (int r = 2; r <= N(); ++r) {
            const double A = num(r, Col::Area);
            const double T = num(r, Col::TransferArea);
            const double psi = num(r, Col::Runoff);
            const double above = num(r - 1, Col::AverageRunoff);
            if (A + T == 0)
                throw AppError(QStringLiteral("管段“%1”的本段面积与转输面积之和为0，无法计算平均径流系数").arg(name(r)));
            set(r, Col::AverageRunoff, FormatFixed(3, psi * A / (A + T) + above * T / (A + T)));
        }
        set(1, Col::ConcentrationTime, FormatFixed(3, s.AllData.A_地面集水时间t1));
    }

    // Runs the driver for row r; stops with a message naming the segment when it gives no result.
    void runDriver(int r)
    {
        // Saves the three flow values so that a failed row leaves AllData as it was before the
        // driver ran.
        TAllData& d = s.AllData;
        const double oldQ = d.A_暴雨强度_LSha;
        const double oldFlow = d.A_总雨水流量_ls;
        const double oldFlowM3s = d.A_总雨水流量_m3s;
        // Set to NaN so that a driver returning without writing a result is caught by the
        // finiteness check below.
        d.A_暴雨强度_LSha = std::numeric_limits<double>::quiet_NaN();
        d.A_总雨水流量_ls = std::numeric_limits<double>::quiet_NaN();
        QString held, balloon;
        {
            // The guard's block ends before the checks, so ui() is the window's again when the
            // RowStop is shown.
            DriverUi guard(ui());
            s.MyCalcFuncMain();
            held = guard.heldMessage;
            balloon = guard.balloonText;
        }
        // Success needs both values finite and no held message; a message alongside valid numbers
        // still stops the row.
        if (std::isfinite(d.A_暴雨强度_LSha) && std::isfinite(d.A_总雨水流量_ls) && held.isEmpty())
            return;
        // All three saved values are restored, the m3s flow included although it was not cleared.
        d.A_暴雨强度_LSha = oldQ;
        d.A_总雨水流量_ls = oldFlow;
        d.A_总雨水流量_m3s = oldFlowM3s;
        QString why;
        // The reason prefers the driver's held message, then its balloon text, then a text naming
        // the return period and duration that no formula covered.
        if (!held.isEmpty())
            why = held;
        else if (!balloon.isEmpty())
            why = balloon;
        else
            why = Fmt(QStringLiteral("没有适用于重现期P=%g年、汇流时间t=%g分钟的暴雨强度公式"), {d.A_重现期, d.A_降雨历时});
        throw RowStop{QStringLiteral("管段\"") + name(r) + QStringLiteral("\"没有得到计算结果，计算停止。") + CRLF + why};
    }

    void calcRow(int r)
    {
        TAllData& d = s.AllData;
        d.A_重现期 = num(r, Col::RepeatYear);
        d.A_降雨历时 = num(r, Col::ConcentrationTime);
        // Area goes from ha to m² by ×10000: 0.1 ha own plus 0.3 ha transfer gives 4000; one pipe
        // is always assumed.
        d.A_汇水面积 = (num(r, Col::Area) + num(r, Col::TransferArea)) * 10000;
        d.A_综合径流系数 = num(r, Col::AverageRunoff);
        d.A_横管坡度 = num(r, Col::Slope);
        d.A_管道数量 = 1;
        d.A_管道材质 = trimCell(cell(r, Col::Material));
        const QString materialCell = cell(r, Col::Material);
        const bool ditch = isDitchText(materialCell);
        // A ditch row takes roughness from "n=" in the material cell, bottom width from the
        // Diameter column and depth after "×" in the inner-diameter cell ("0.4×0.5" gives 0.5); a
        // blank depth cell gives 0, which recheck refuses. The driver gets the fixed ditch name as
        // material, with side slope from "m=" for a trapezoid and 0 otherwise.
        if (ditch) {
            d.A_明沟粗糙系数 = markedNumber(r, Col::Material, QStringLiteral("n="));
            d.A_明沟宽_m = num(r, Col::Diameter);
            d.A_明沟水深_m = isBlankCell(cell(r, Col::InnerDiameter))
                                 ? 0
                                 : markedNumber(r, Col::InnerDiameter, QString(QChar(0x00D7)));
            if (isTrapezoidText(materialCell)) {
                d.A_明沟边坡系数 = markedNumber(r, Col::Material, QStringLiteral("m="));
                d.A_管道材质 = QString::fromUtf8(TrapezoidDitch);
            } else {
                d.A_明沟边坡系数 = 0;
                d.A_管道材质 = QString::fromUtf8(RectDitch);
            }
        }

        runDriver(r);

        const double q = d.A_暴雨强度_LSha;
        set(r, Col::Intensity, FormatFixed(2, q));
        set(r, Col::UnitFlow, FormatFixed(2, num(r, Col::AverageRunoff) * q));
        // Additional flow is optional: a blank or non-numeric cell counts as 0 L/s and is added to
        // the driver's total flow.
        const double Qa = parseNumberText(cell(r, Col::ExtraFlow)).value_or(0);
        set(r, Col::DesignFlow, FormatFixed(2, d.A_总雨水流量_ls + Qa));

        double velocity = 0;
        if (!ditch)
            velocity = calcPipe(r, Qa);
        else
            velocity = calcDitch(r, Qa);

        // The negated test also stops a NaN velocity; zero would make the flow time infinite.
        if (!(velocity > 0))
            throw RowStop{QStringLiteral("管段\"") + name(r) + QStringLiteral("\"的流速为0，无法计算管内时间，") + CRLF +
                          QStringLiteral("请检查坡度、粗糙系数和流量！")};
        set(r, Col::FlowTime, FormatFixed(3, num(r, Col::Length) / velocity / 60));
        // Flow time is length over velocity in minutes (30 m at 1.5 m/s takes 20 s, written
        // 0.333); the next row's concentration time is this row's plus it, and calcRow of row r+1
        // reads that cell.
        if (r < N())
            set(r + 1, Col::ConcentrationTime,
                FormatFixed(3, num(r, Col::ConcentrationTime) + num(r, Col::FlowTime)));
    }

    RowStop beyondLimit(int r) const
    {
        return RowStop{QStringLiteral("管段\"") + name(r) + QStringLiteral("\"流量超出了所选管材的管径上限，") + CRLF +
                       QStringLiteral("请增加坡度或者更换管材！")};
    }

    double calcPipe(int r, double Qa)
    {
        TAllData& d = s.AllData;
        // The pipe catalogue must be loaded before either search.
        if (!s.pipes)
            throw AppError(QStringLiteral("管材列表尚未载入"));
        // Required flow in m³/s is the driver's total plus additional flow converted from L/s, so
        // 20 L/s adds 0.02.
        const double required = d.A_总雨水流量_m3s + Qa / 1000;
        const double slope = num(r, Col::Slope);
        double capacity = 0, velocity = 0;
        // A first calculation lets FindDiameterForSlope choose the diameter and fill prefix,
        // calculation diameter and velocity; recheck keeps the table's diameter and asks
        // PipeCapacity what it carries.
        if (!recheck) {
            d.A_横管状态 = FindDiameterForSlope(*s.pipes, d.A_管道材质, d.A_按内径计算, required, 1, slope, capacity,
                                              d.A_横管管径前缀, d.A_横管计算管径, d.A_横管管径, velocity);
        } else {
            const std::optional<double> nominal =
                isBlankCell(cell(r, Col::Diameter)) ? std::nullopt : diameterOfCell(cell(r, Col::Diameter));
            // A blank diameter cell or one without a number stops the row, so recheck needs
            // diameters from an earlier first calculation or the dialog.
            if (!nominal)
                throw RowStop{QStringLiteral("在管段\"%1\"发现错误管径数据，请检查或先初算").arg(name(r))};
            d.A_横管管径 = *nominal;
            d.A_横管状态 = PipeCapacity(*s.pipes, d.A_管道材质, d.A_按内径计算, d.A_横管管径, 1, slope, capacity,
                                      d.A_横管管径前缀, d.A_横管计算管径, velocity);
        }
        // A failed search is told apart: a material whose catalogue entry lists no nominal
        // diameters is reported as missing from the list, anything else as beyond the largest
        // diameter.
        if (!d.A_横管状态) {
            if (s.pipes->LookupPipeParams(d.A_管道材质).nominal.isEmpty())
                throw RowStop{QStringLiteral("管段\"%1\"的管材\"%2\"不在管材列表中，请更换管材！")
                                  .arg(name(r), d.A_管道材质)};
            throw beyondLimit(r);
        }
        d.A_横管流速_ms = velocity;
        d.A_横管排水能力_m3s = capacity;
        // Capacity is kept in three units: ×1000 gives L/s, ×3600 gives m³/h.
        d.A_横管排水能力_ls = capacity * 1000;
        d.A_横管排水能力_m3h = capacity * 3600;
        set(r, Col::Diameter, d.A_横管管径前缀 + FormatG(d.A_横管管径));
        set(r, Col::InnerDiameter, FormatG(d.A_横管计算管径));
        set(r, Col::Velocity, FormatFixed(2, velocity));
        set(r, Col::Capacity, FormatFixed(3, d.A_横管排水能力_ls));
        return velocity;
    }

    double calcDitch(int r, double Qa)
    {
        TAllData& d = s.AllData;
        // The per mille slope becomes a ratio: 5‰ gives 0.005.
        const double slope = num(r, Col::Slope) / 1000;
        if (recheck) {
            // A depth of 0 comes from a blank inner-diameter cell, meaning the ditch has no depth
            // to check yet.
            if (d.A_明沟水深_m == 0)
                throw RowStop{QStringLiteral("在管段\"%1\"发现错误有效水深，请检查或先初算").arg(name(r))};
            double A = 0, P = 0, R = 0, v = 0, Q = 0;
            // Evaluates the kept depth; Q is in m³/s, as the ×1000 below shows, and A, P and R are
            // not used further.
            if (!ChannelFlow(d.A_明沟边坡系数, slope, d.A_明沟粗糙系数, d.A_明沟水深_m, d.A_明沟宽_m, A, P, R, v, Q))
                throw RowStop{QStringLiteral("管段\"%1\"的明沟参数无法计算，请检查沟宽、水深、粗糙系数和坡度！")
                                  .arg(name(r))};
            d.A_明沟流速_ms = v;
            d.A_明沟最大流量_m3s = Q;
            d.A_明沟最大流量_ls = Q * 1000;
        } else {
            double h = 0, v = 0, Qls = 0;
            // A first calculation searches the depth for the design flow in L/s; on failure the
            // message gives the search's reach, MaxDepthSteps times DepthStep metres.
            if (!FindDitchDepth(d.A_明沟边坡系数, slope, d.A_明沟粗糙系数, d.A_明沟宽_m, d.A_总雨水流量_ls + Qa, h, v,
                                Qls)) {
                const QString limit =
                    FormatG(double(hydraulics_detail::MaxDepthSteps) * hydraulics_detail::DepthStep);
                throw RowStop{QStringLiteral("管段\"") + name(r) + QStringLiteral("\"有效水深大于") + limit +
                              QStringLiteral("m，") + CRLF + QStringLiteral("请增加沟宽或者更换管材！")};
            }
            d.A_明沟水深_m = h;
            d.A_明沟流速_ms = v;
            d.A_明沟最大流量_ls = Qls;
            d.A_明沟最大流量_m3s = Qls / 1000;
        }
        // The inner-diameter cell is written as width×depth, the form calcRow reads the depth from
        // on a later recheck.
        d.A_明沟最大流量_m3h = d.A_明沟最大流量_m3s * 3600;
        set(r, Col::InnerDiameter, FormatG(d.A_明沟宽_m) + QChar(0x00D7) + FormatG(d.A_明沟水深_m));
        set(r, Col::Velocity, FormatFixed(2, d.A_明沟流速_ms));
        set(r, Col::Capacity, FormatFixed(3, d.A_明沟最大流量_ls));
        return d.A_明沟流速_ms;
    }
};

} // namespace

bool DetailCalcNetwork(StormCalcSession& session, SegmentTable& table, bool recheck)
{
    // Stored before run so the driver sees the recheck flag on every row.
    session.AllData.A_是复算 = recheck;
    return NetworkCalc(session, table, recheck).run();
}
