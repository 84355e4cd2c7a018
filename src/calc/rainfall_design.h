#pragma once

// Rainfall design from a city's intensity formula: the intensity table q(P, t), and the Chicago
// design storm (芝加哥雨型) with its exports for a hydraulic model.

#include "formula_object.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class StormCalcSession;

// The rainstorm intensity of the city and formula the main window shows, as a function of the
// return period and the duration. Automatic cities choose their formula per (P, t) exactly as the
// calculation driver does; a plain city always uses its selected formula.
class IntensityModel
{
public:
    // Copies what it needs from the session. Throws AppError when the session shows no formula.
    explicit IntensityModel(StormCalcSession& session);

    const QString& province() const { return m_province; }
    const QString& city() const { return m_city; }
    // "北京-北京" or, for a plain city, with the formula's title.
    QString label() const;

    // q in L/(s·ha). Throws AppError when no formula applies to (P, t) or the formula fails.
    double intensity(double P, double t);
    // Whether a formula applies to (P, t); false where intensity() would refuse it.
    bool applies(double P, double t);
    // Whether i = A/(t + b)^n with A, b and n constant at this P; then fills them, A in mm/min.
    bool keiferChuForm(double P, double& A, double& b, double& n);

private:
    struct Entry
    {
        TFormulaObject formula;
        bool dependsOnPT = false;   // a coefficient holds P or t
        QString builtExpression;    // calculation expression when !dependsOnPT
    };
    const TFormulaObject* choose(double P, double t, TFormulaObject& scratch);
    double evaluate(const TFormulaObject& f, const QString* built, double P, double t) const;
    bool conditionHolds(const Entry& e, double P, double t) const;

    QString m_province;
    QString m_city;
    int m_calcType = 0; // 0 plain city, 1 interpolation, 2/4 condition, 3 table then condition
    std::vector<Entry> m_entries;
    QHash<quint64, double> m_table; // table lookups by (trunc P, trunc t), L/(s·ha)
};

// The intensity table: q[d][p] for durations[d] and periods[p]; NaN where no formula applies.
struct IntensityTable
{
    QList<double> periods;
    QList<double> durations;
    std::vector<std::vector<double>> q;
};

QList<double> DefaultTablePeriods();   // 1, 2, 3, 5, 10, 20, 30, 50, 100
QList<double> DefaultTableDurations(); // 5, 10, … 180

// Builds the table. Periods for which no listed duration has a formula are an error when they were
// asked for (explicit) and are left out otherwise (the default list keeps what the formula covers).
IntensityTable BuildIntensityTable(IntensityModel& model, QList<double> periods, const QList<double>& durations,
                                   bool explicitPeriods);

// One row per duration: "t(min)" and the periods, q in L/(s·ha) with two decimals, "-" where no
// formula applies. Lines end with "\n".
QString FormatIntensityTableCsv(const IntensityTable& table);

struct DesignStormParams
{
    double P = 5;
    double durationMin = 120;
    double stepMin = 5;
    double peakRatio = 0.4;
};

struct StormStep
{
    double endMin = 0;
    double intensityMmH = 0; // mean intensity over the step
    double depthMm = 0;
    double cumulativeMm = 0;
};

struct DesignStorm
{
    DesignStormParams params;
    bool keiferChu = false; // i = A/(t + b)^n: A (mm/min), b, n below
    double A = 0, b = 0, n = 0;
    int peakIndex = 0;
    double totalDepthMm = 0;
    QList<StormStep> steps;
};

// Throws AppError with a Chinese message for inputs out of range.
void CheckDesignStormParams(const DesignStormParams& p);

// The Chicago design storm. The cumulative depth curve H(τ) = i(τ)·τ of the formula (closed form
// for i = A/(t + b)^n) is cut into blocks of one step, H(kΔ) − H((k−1)Δ), and the blocks are laid
// around the peak step at r·D in the order of k, left or right so that the share before the peak
// stays nearest to r. Every window of k steps around the peak then holds exactly H(kΔ), and the
// storm holds H(D). Throws AppError.
DesignStorm BuildChicagoStorm(IntensityModel& model, const DesignStormParams& params);

// 时刻(min),雨强(mm/h),时段雨量(mm),累计雨量(mm), then one line per step.
QString FormatStormCsv(const DesignStorm& storm);
// A SWMM [TIMESERIES] block: intensity in mm/h at each step's start, H:MM from 0:00, and 0 at the end.
QString FormatStormSwmm(const DesignStorm& storm, const QString& seriesName);
// An ASCII series name for SWMM: initials of the city, P and D ("BJ_P5_D120").
QString SwmmSeriesName(const IntensityModel& model, const DesignStormParams& params);
