/*
 * Builds rainfall design results (the intensity table q(P, t) and the Chicago design storm) from
 * the city's storm formulas, and renders them as CSV text and a SWMM time series. IntensityModel
 * copies the formulas, the calc type and, for calc type 3, the substorm table out of the session
 * when it is constructed, so later calls do not read the session again. intensity() and applies()
 * both go through choose(), which picks a formula per (P, t) by the same rules as the session's
 * driver; evaluate() then computes it in L/(s·ha). BuildIntensityTable and BuildChicagoStorm call
 * only these public methods, and BuildChicagoStorm validates its parameters first with
 * CheckDesignStormParams.
 */
#include "rainfall_design.h"

#include "app_error.h"
#include "condition.h"
#include "formula.h"
#include "formula_text.h"
#include "numbers.h"
#include "pinyin.h"
#include "storm_calc_session.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The coefficients at (P, t), rounded to their shortest form as the driver reports them.
TFormulaObject evaluatedCoefficients(const TFormulaObject& f, double P, double t)
{
    TFormulaObject s = f;
    QString* texts[] = {&s.a1, &s.c, &s.a1c, &s.b, &s.n};
    for (QString* text : texts) {
        const QString trimmed = text->trimmed();
        // Each non-empty coefficient is replaced by its value at (P, t). A c of exactly "0" is
        // skipped, as EvalIntervalVariables skips it, so the built formula text matches the
        // driver's.
        if (trimmed.isEmpty() || (text == &s.c && trimmed == QLatin1String("0")))
            continue;
        *text = FormatShort(EvalCoefficientValue(*text, P, t));
    }
    return s;
}

// The interpolated formula of an interpolating city at P, as the driver builds it.
TFormulaObject interpolated(const TFormulaObject& lower, const TFormulaObject& upper, double P)
{
    // Starting from a copy of lower means c, the type, the title and the condition all come from
    // the lower formula. InterpolateCoefficients then overwrites only a1, b, n and a1c.
    TFormulaObject s = lower;
    InterpolateCoefficients(lower, upper, P, s);
    return s;
}

quint64 tableKey(double P, double t)
{
    return (quint64(quint32(qint32(std::trunc(P)))) << 32) | quint32(qint32(std::trunc(t)));
}

// Unit flags: both bits of 48 mean the value is in mm/h, bit 32 alone means mm/min, and bit 16
// means L/(s·ha). The mm/h test has to come first because 48 also contains 32.
double toLSha(double value, int type)
{
    double q = 0, mmMin = 0, mmH = 0;
    if ((type & 48) == 48)
        mmH = value;
    else if (type & 32)
        mmMin = value;
    else if (type & 16)
        q = value;
    else
        throw AppError(QStringLiteral("公式没有指定暴雨强度的单位"));
    // As in the driver's CalcByFormula, only the formula's own unit is non-zero when
    // ConvertIntensity runs, and the L/(s·ha) value is the one returned.
    ConvertIntensity(q, mmMin, mmH);
    return q;
}

QString number(double v, int decimals)
{
    return FormatFixed(decimals, v);
}

} // namespace

// The model throws AppError for no selection, an unknown calc type, no formulas, or a plain city
// whose selected box item has no record. Once constructed it keeps no reference to the session.
IntensityModel::IntensityModel(StormCalcSession& s)
{
    m_province = s.province.selectedItem();
    m_city = s.city.selectedItem();
    if (m_province.isEmpty() || m_city.isEmpty())
        throw AppError(QStringLiteral("请先选择省份和城市"));

    // With the main-formula-only option on, the autocity row is not read, so m_calcType stays 0
    // and the selected formula is used, just as the driver then uses calc type 0.
    int autocityId = 0;
    if (!s.chk_ShowMainFOnly) {
        s.db.query(QStringLiteral("SELECT calc_type, autocityid FROM autocity WHERE city = ? AND province = ?"),
                   {m_city, m_province});
        if (s.db.hasRows()) {
            m_calcType = int(s.db.integer("calc_type"));
            autocityId = int(s.db.integer("autocityid"));
            // Unlike the driver, which shows only its heading for an unrecognised type, the model
            // refuses to be built.
            if (m_calcType < 1 || m_calcType > 4)
                throw AppError(QStringLiteral("%1-%2 的自动选择方式无法识别").arg(m_province, m_city));
        }
    }

    // A formula whose coefficients are free of P and t has one fixed expression, so it is built
    // once here. Formulas that depend on P or t are rebuilt on every evaluation from coefficients
    // evaluated at that (P, t).
    auto add = [this](const TFormulaObject& f) {
        Entry e;
        e.formula = f;
        e.dependsOnPT = CoefficientsDependOnPT(f);
        if (!e.dependsOnPT) {
            TFormulaObject copy = f;
            BuildFormulaText(copy);
            e.builtExpression = copy.A_计算公式;
        }
        m_entries.push_back(std::move(e));
    };
    // Calc type 0 uses the formula selected in the box. The automatic placeholder item has a null
    // record and ends up in the throw below.
    if (m_calcType == 0) {
        const TFormulaObject* selected = s.formulaSelected >= 0 && s.formulaSelected < s.formulaItems.size()
                                             ? s.formulaItems.at(s.formulaSelected).record
                                             : nullptr;
        if (!selected)
            throw AppError(QStringLiteral("%1-%2 没有选中的公式").arg(m_province, m_city));
        add(*selected);
        return;
    }
    // Entries keep the order of CityFormulas. choose() takes the first entry whose condition
    // holds, and interpolation assumes this order runs by ascending condition number.
    for (const auto& f : s.CityFormulas)
        add(*f);
    if (m_entries.empty())
        throw AppError(QStringLiteral("%1-%2 没有暴雨强度公式").arg(m_province, m_city));

    // The substorm type column uses the same unit flags as toLSha.
    if (m_calcType == 3) {
        // One query for the whole table: the storm is evaluated at every minute.
        s.db.query(QStringLiteral("SELECT repeatyear, stormtime, type, storm FROM substorm WHERE autocityid = ?"),
                   {autocityId});
        for (; !s.db.eof(); s.db.next()) {
            const int type = int(s.db.integer("type"));
            double q = s.db.real("storm");
            // mm/min is converted to L/(s·ha) by dividing by 0.006, and mm/h by also dividing by
            // 60. For example, 1 mm/min gives about 166.67.
            if ((type & 48) == 48)
                q = q / 0.006 / 60;
            else if (type & 32)
                q = q / 0.006;
            // A later row with the same truncated (P, t) key replaces an earlier one in the hash.
            m_table.insert(tableKey(s.db.real("repeatyear"), s.db.real("stormtime")), q);
        }
    }
}

QString IntensityModel::label() const
{
    QString text = m_province + QLatin1Char('-') + m_city;
    // Only a plain city adds the title, because an automatic city has no single formula to name.
    if (m_calcType == 0 && !m_entries.empty() && !m_entries.front().formula.A_title.trimmed().isEmpty())
        text += QStringLiteral(" ") + m_entries.front().formula.A_title.trimmed();
    return text;
}

bool IntensityModel::conditionHolds(const Entry& e, double P, double t) const
{
    // For automatic cities an unreadable condition propagates as AppError, as in the driver's
    // SelectFormulaByCondition.
    if (m_calcType != 0)
        return ConditionHolds(e.formula.A_condition, P, t);
    // The user's own choice: its condition is a limit of validity only when it can be read.
    try {
        return ConditionHolds(e.formula.A_condition, P, t);
    } catch (const AppError&) {
        return true;
    }
}

// Returns a pointer either into m_entries, which is not changed after construction, or to scratch.
// The caller's scratch must therefore outlive any use of the result. Returns null when no formula
// applies.
const TFormulaObject* IntensityModel::choose(double P, double t, TFormulaObject& scratch)
{
    for (const Entry& e : m_entries) {
        if (!conditionHolds(e, P, t))
            continue;
        if (!e.dependsOnPT)
            return &e.formula;
        // The stored entry keeps its P and t letters, so the next (P, t) can evaluate it again.
        scratch = evaluatedCoefficients(e.formula, P, t);
        return &scratch;
    }
    // Only calc type 1 falls back to interpolation between neighbouring per-period formulas, the
    // same way the driver's CalcByInterpolation does.
    if (m_calcType != 1)
        return nullptr;
    const int count = int(m_entries.size());
    if (count < 2)
        throw AppError(QStringLiteral("该城市的分重现期公式少于两个，无法用插值法确定公式"));
    auto v = [this](int i) { return ConditionNumber(m_entries[size_t(i)].formula.A_condition); };
    for (int i = 0; i <= count - 2; ++i) {
        // P must lie strictly between two neighbours. A P equal to a listed condition number whose
        // condition did not hold matches none of the three cases and yields null.
        if (P > v(i) && P < v(i + 1)) {
            scratch = interpolated(m_entries[size_t(i)].formula, m_entries[size_t(i) + 1].formula, P);
            return &scratch;
        }
    }
    // Below the first or above the last period, the outermost pair is extrapolated linearly.
    if (P < v(0)) {
        scratch = interpolated(m_entries[0].formula, m_entries[1].formula, P);
        return &scratch;
    }
    if (P > v(count - 1)) {
        scratch = interpolated(m_entries[size_t(count) - 2].formula, m_entries[size_t(count) - 1].formula, P);
        return &scratch;
    }
    return nullptr;
}

double IntensityModel::evaluate(const TFormulaObject& f, const QString* built, double P, double t) const
{
    // When built is null, the expression is rebuilt from f, which may be a scratch formula with
    // evaluated coefficients.
    QString expression;
    if (built) {
        expression = *built;
    } else {
        TFormulaObject copy = f;
        BuildFormulaText(copy);
        expression = copy.A_计算公式;
    }
    // T is substituted before P, in the same order as the driver's CalcByFormula.
    expression = SubstituteVariable(expression, QLatin1Char('T'), t);
    expression = SubstituteVariable(expression, QLatin1Char('P'), P);
    const double q = toLSha(TFormula().Calc(expression), f.Formula_Type);
    // Infinity or NaN, for example from a zero divisor at that (P, t), is reported instead of
    // being returned.
    if (!std::isfinite(q))
        throw AppError(QStringLiteral("暴雨强度不是有限的数值（P=%1，t=%2）").arg(FormatG(P), FormatG(t)));
    return q;
}

double IntensityModel::intensity(double P, double t)
{
    // For calc type 3 a table hit wins. Any other (P, t) falls through to the condition formulas,
    // as in the driver's CalcByTableLookup.
    if (m_calcType == 3) {
        const auto hit = m_table.constFind(tableKey(P, t));
        if (hit != m_table.cend())
            return hit.value();
    }
    TFormulaObject scratch;
    const TFormulaObject* f = choose(P, t, scratch);
    if (!f)
        throw AppError(QStringLiteral("%1-%2 没有适用于 P=%3年、t=%4分钟的公式")
                           .arg(m_province, m_city, FormatG(P), FormatG(t)));
    // The cached expression is used only when f is the stored entry itself. Scratch results never
    // match by address, so they are rebuilt.
    const QString* built = nullptr;
    for (const Entry& e : m_entries) {
        if (&e.formula == f && !e.dependsOnPT)
            built = &e.builtExpression;
    }
    return evaluate(*f, built, P, t);
}

// Checks only that a value is in the table or that choose() finds a formula, without evaluating
// it. intensity() can still throw for a non-finite result, and choose() can throw here for an
// unreadable condition or too few interpolation formulas.
bool IntensityModel::applies(double P, double t)
{
    if (m_calcType == 3 && m_table.contains(tableKey(P, t)))
        return true;
    TFormulaObject scratch;
    return choose(P, t, scratch) != nullptr;
}

bool IntensityModel::keiferChuForm(double P, double& A, double& b, double& n)
{
    // One formula for every duration, no table, coefficients free of t: i = A/(t + b)^n.
    if (m_calcType == 3)
        return false;
    // A t in any entry's condition or coefficient could make the formula or its coefficients
    // change with duration, so such a city is refused before choosing at t = 1.
    static const QRegularExpression t(QStringLiteral("[Tt]"));
    for (const Entry& e : m_entries) {
        const TFormulaObject& f = e.formula;
        if (f.A_condition.contains(t) || f.a1.contains(t) || f.c.contains(t) || f.a1c.contains(t) ||
            f.b.contains(t) || f.n.contains(t))
            return false;
    }
    TFormulaObject scratch;
    const TFormulaObject* f = choose(P, 1, scratch);
    // A free-form "@" formula, and types with neither bit 256 nor bit 512, have no b and n to
    // read.
    if (!f || f->a1.trimmed() == QLatin1String("@") || !(f->Formula_Type & (256 | 512)))
        return false;
    bool okB = true, okN = false;
    // An empty b reads as 0 and counts as valid, but n must parse.
    b = f->b.trimmed().isEmpty() ? 0 : f->b.trimmed().toDouble(&okB);
    n = f->n.trimmed().toDouble(&okN);
    if (!okB || !okN)
        return false;
    // A from the intensity itself, in mm/min: i(1)·(1 + b)^n.
    A = intensity(P, 1) / 10000 * 60 * std::pow(1 + b, n);
    // Worked number: dividing by 10000 and multiplying by 60 equals multiplying by 0.006, so
    // 166.67 L/(s·ha) becomes 1 mm/min. With b = 9 and n = 0.5, A = 1 × 10^0.5 ≈ 3.16.
    return std::isfinite(A) && A > 0;
}

QList<double> DefaultTablePeriods()
{
    return {1, 2, 3, 5, 10, 20, 30, 50, 100};
}

QList<double> DefaultTableDurations()
{
    return {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
}

// Periods are validated up front. Each period gets one column over all durations, with NaN where
// no formula applies. The columns are then turned into rows per duration. intensity() may still
// throw for a pair that applies() accepted.
IntensityTable BuildIntensityTable(IntensityModel& model, QList<double> periods, const QList<double>& durations,
                                   bool explicitPeriods)
{
    if (periods.isEmpty() || durations.isEmpty())
        throw AppError(QStringLiteral("重现期和降雨历时都至少要有一个"));
    for (double P : periods) {
        // Writing the test as !(P > 0) also rejects NaN, because every comparison with NaN is
        // false.
        if (!(P > 0) || !std::isfinite(P))
            throw AppError(QStringLiteral("重现期 %1 无效，必须大于0").arg(FormatG(P)));
    }
    for (double t : durations) {
        if (!(t > 0) || !std::isfinite(t))
            throw AppError(QStringLiteral("降雨历时 %1 无效，必须大于0").arg(FormatG(t)));
    }
    IntensityTable table;
    table.durations = durations;
    std::vector<std::vector<double>> columns;
    for (double P : periods) {
        std::vector<double> column;
        bool any = false;
        for (double t : durations) {
            if (model.applies(P, t)) {
                column.push_back(model.intensity(P, t));
                any = true;
            } else {
                column.push_back(std::numeric_limits<double>::quiet_NaN());
            }
        }
        // A period with no applicable duration is an error if the caller listed it explicitly.
        // With the default list it is dropped, together with its column, so periods and columns
        // stay aligned.
        if (!any) {
            if (explicitPeriods)
                throw AppError(QStringLiteral("重现期 P=%1年 不在公式的适用范围内").arg(FormatG(P)));
            continue;
        }
        table.periods << P;
        columns.push_back(std::move(column));
    }
    if (table.periods.isEmpty())
        throw AppError(QStringLiteral("没有一个重现期在公式的适用范围内"));
    // Transposes the columns: for periods {1, 2} and durations {5, 10}, columns[0] = {q(1,5),
    // q(1,10)} becomes q[0][0] and q[1][0].
    table.q.assign(size_t(durations.size()), std::vector<double>(columns.size()));
    for (size_t p = 0; p < columns.size(); ++p) {
        for (size_t d = 0; d < size_t(durations.size()); ++d)
            table.q[d][p] = columns[p][d];
    }
    return table;
}

QString FormatIntensityTableCsv(const IntensityTable& table)
{
    QString out = QStringLiteral("t(min)");
    for (double P : table.periods)
        out += QLatin1Char(',') + FormatG(P);
    out += QLatin1Char('\n');
    for (qsizetype d = 0; d < table.durations.size(); ++d) {
        out += FormatG(table.durations.at(d));
        for (double q : table.q[size_t(d)])
            out += QLatin1Char(',') + (std::isnan(q) ? QStringLiteral("-") : number(q, 2));
        out += QLatin1Char('\n');
    }
    return out;
}

void CheckDesignStormParams(const DesignStormParams& p)
{
    if (!(p.P > 0) || !std::isfinite(p.P))
        throw AppError(QStringLiteral("重现期必须大于0"));
    if (!(p.stepMin > 0) || !std::isfinite(p.stepMin))
        throw AppError(QStringLiteral("时间步长必须大于0"));
    if (!(p.durationMin > 0) || !std::isfinite(p.durationMin))
        throw AppError(QStringLiteral("降雨历时必须大于0"));
    if (p.durationMin > 1440)
        throw AppError(QStringLiteral("降雨历时不能超过1440分钟"));
    const double steps = p.durationMin / p.stepMin;
    // The tolerance is relative to the step count: 120/5 = 24 passes, while 120/7 ≈ 17.14 throws.
    // The round(steps) < 1 test also refuses a duration that rounds to zero steps.
    if (std::abs(steps - std::round(steps)) > 1e-9 * steps || std::round(steps) < 1)
        throw AppError(QStringLiteral("降雨历时必须是时间步长的整数倍"));
    if (!(p.peakRatio > 0 && p.peakRatio < 1))
        throw AppError(QStringLiteral("雨峰系数必须大于0且小于1"));
}

DesignStorm BuildChicagoStorm(IntensityModel& model, const DesignStormParams& params)
{
    CheckDesignStormParams(params);
    DesignStorm storm;
    storm.params = params;
    // lround removes the tiny fraction that CheckDesignStormParams tolerates.
    const int count = int(std::lround(params.durationMin / params.stepMin));
    const double step = params.stepMin;

    // In closed form the depth needs no formula evaluation per step. Otherwise each depth is one
    // intensity() call at τ minutes.
    storm.keiferChu = model.keiferChuForm(params.P, storm.A, storm.b, storm.n);
    // Depth in mm over the first τ minutes of the most intense part of a storm.
    auto depth = [&](double tau) {
        if (storm.keiferChu)
            return storm.A * tau / std::pow(tau + storm.b, storm.n);
        return model.intensity(params.P, tau) / 10000 * 60 * tau;
    };
    std::vector<double> blocks(static_cast<size_t>(count));
    double previous = 0;
    for (int k = 1; k <= count; ++k) {
        const double h = depth(k * step);
        if (!std::isfinite(h))
            throw AppError(QStringLiteral("降雨量不是有限的数值（t=%1分钟）").arg(FormatG(k * step)));
        // The blocks are differences of cumulative depth, so a formula whose depth falls with
        // duration would give a negative block and is refused.
        if (h < previous)
            throw AppError(QStringLiteral("按该公式，%1分钟的累计雨量小于%2分钟的，无法生成设计雨型")
                               .arg(FormatG(k * step), FormatG((k - 1) * step)));
        blocks[size_t(k) - 1] = h - previous;
        previous = h;
    }
    storm.totalDepthMm = previous;

    // Blocks in order of k around the step that holds r·D.
    const int peak = std::clamp(int(std::floor(params.peakRatio * count)), 0, count - 1);
    std::vector<double> placed(size_t(count), 0.0);
    placed[size_t(peak)] = blocks[0];
    int before = 0, after = 0;
    // Each larger block goes to the side that keeps the share of placed non-peak blocks before the
    // peak closest to r, or to the only side with room. With r = 0.4: k = 1 goes after (1 vs 0
    // before, |1−0.4| > |0−0.4|), k = 2 goes before (1/2 is nearer 0.4 than 0/2), and k = 3 goes
    // after (1/3 is nearer than 2/3).
    for (int k = 1; k < count; ++k) {
        const bool roomBefore = peak - before - 1 >= 0;
        const bool roomAfter = peak + after + 1 < count;
        bool goBefore = roomBefore;
        if (roomBefore && roomAfter) {
            const double shareIfBefore = double(before + 1) / k;
            const double shareIfAfter = double(before) / k;
            goBefore = std::abs(shareIfBefore - params.peakRatio) < std::abs(shareIfAfter - params.peakRatio);
        }
        if (goBefore)
            placed[size_t(peak - ++before)] = blocks[size_t(k)];
        else
            placed[size_t(peak + ++after)] = blocks[size_t(k)];
    }
    storm.peakIndex = peak;

    double cumulative = 0;
    // Step i runs from i·Δ to (i+1)·Δ minutes, and its intensity is the mean over the step: 2 mm
    // in a 5-minute step gives 24 mm/h.
    for (int i = 0; i < count; ++i) {
        cumulative += placed[size_t(i)];
        StormStep s;
        s.endMin = (i + 1) * step;
        s.depthMm = placed[size_t(i)];
        s.intensityMmH = placed[size_t(i)] / step * 60;
        s.cumulativeMm = cumulative;
        storm.steps << s;
    }
    return storm;
}

QString FormatStormCsv(const DesignStorm& storm)
{
    QString out = QStringLiteral("时刻(min),雨强(mm/h),时段雨量(mm),累计雨量(mm)\n");
    // Times print as FormatG gives them, and every value prints with three decimals.
    for (const StormStep& s : storm.steps) {
        out += FormatG(s.endMin) + QLatin1Char(',') + number(s.intensityMmH, 3) + QLatin1Char(',') +
               number(s.depthMm, 3) + QLatin1Char(',') + number(s.cumulativeMm, 3) + QLatin1Char('\n');
    }
    return out;
}

namespace {
QString clock(double minutes)
{
    // Minutes are rounded to whole minutes and hours are not wrapped: 125 gives "2:05" and 1440
    // gives "24:00".
    const qint64 m = std::llround(minutes);
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

QString FormatStormSwmm(const DesignStorm& storm, const QString& seriesName)
{
    const DesignStormParams& p = storm.params;
    QString out = QStringLiteral("[TIMESERIES]\n");
    out += QStringLiteral(";;Chicago design storm P=%1 D=%2 min step=%3 min r=%4, intensity mm/h\n")
               .arg(FormatG(p.P), FormatG(p.durationMin), FormatG(p.stepMin), FormatG(p.peakRatio));
    out += QStringLiteral(";;Name           Time       Value\n");
    const QString name = seriesName.leftJustified(16, QLatin1Char(' '));
    // Each value is stamped at its step's start, so the first line is at 0:00 and the step ending
    // at D is stamped at D−Δ.
    for (const StormStep& s : storm.steps)
        out += name + QLatin1Char(' ') + clock(s.endMin - p.stepMin).leftJustified(10, QLatin1Char(' ')) +
               QLatin1Char(' ') + number(s.intensityMmH, 3) + QLatin1Char('\n');
    // The closing zero at D ends the last step.
    out += name + QLatin1Char(' ') + clock(p.durationMin).leftJustified(10, QLatin1Char(' ')) + QStringLiteral(" 0\n");
    return out;
}

QString SwmmSeriesName(const IntensityModel& model, const DesignStormParams& params)
{
    QString initials;
    // Only ASCII letters and digits from the pinyin initials are kept, upper-cased. If none are
    // left, the name is "STORM".
    for (QChar c : PinyinInitials(model.city())) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            initials += c.toUpper();
    }
    if (initials.isEmpty())
        initials = QStringLiteral("STORM");
    // A dot becomes 'p' so that the name stays one token: P = 0.5 gives "P0p5".
    auto token = [](double v) { return FormatG(v).replace(QLatin1Char('.'), QLatin1Char('p')); };
    return QStringLiteral("%1_P%2_D%3").arg(initials, token(params.P), token(params.durationMin));
}
