/*
 * Tests the rainfall design code built on an open session city. IntensityModel is checked against
 * the session driver's own calculation, and intensity tables are built from the model. Chicago
 * design storms from BuildChicagoStorm and their SWMM and CSV exports are checked as well.
 * SessionTest provides the session s along with openCity, calc and lastError. Each test opens a
 * city first and then builds an IntensityModel over the session, so the model reflects that city's
 * formula. Storm checks compare step depths with the depth the formula itself gives for a
 * duration.
 */
#include "app_error.h"
#include "numbers.h"
#include "rainfall_design.h"
#include "session_fixture.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// One city to probe: its province and city names, and the return periods to try at every test
// duration.
struct CityCase
{
    const char* name;
    const char* province;
    const char* city;
    QList<double> periods;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const CityCase& c, std::ostream* os)
{
    *os << c.name;
}

class IntensityModelTest : public SessionTest, public ::testing::WithParamInterface<CityCase>
{
};

// The model must give the driver's intensity for every (P, t) where the driver has a formula, and
// refuse exactly where the driver finds none.
TEST_P(IntensityModelTest, AgreesWithTheDriver)
{
    // For each period, the durations include a fractional one (10.5) and long ones. The driver
    // counts as having a result only when its text is non-empty and it raised no error. The model
    // must then match its intensity to a relative 1e-9, and otherwise refuse with AppError.
    const CityCase& c = GetParam();
    openCity(QString::fromUtf8(c.province), QString::fromUtf8(c.city));
    IntensityModel model(s);
    for (double P : c.periods) {
        for (double t : {1.0, 5.0, 10.0, 10.5, 60.0, 120.0, 150.0}) {
            calc(FormatG(P), FormatG(t));
            const bool driverHasResult = !s.resultText.isEmpty() && lastError().isEmpty();
            SCOPED_TRACE(QStringLiteral("P=%1 t=%2").arg(P).arg(t).toStdString());
            ASSERT_EQ(model.applies(P, t), driverHasResult) << s.resultText.toStdString() << lastError().toStdString();
            if (driverHasResult)
                EXPECT_NEAR(model.intensity(P, t), s.AllData.A_暴雨强度_LSha, 1e-9 * s.AllData.A_暴雨强度_LSha);
            else
                EXPECT_THROW(model.intensity(P, t), AppError);
        }
    }
}

// Each city exercises the kind of formula named by its case, and the period lists include values
// on both sides of what the formula covers.
INSTANTIATE_TEST_SUITE_P(Cities, IntensityModelTest,
                         ::testing::Values(CityCase{"plain", "北京", "北京", {1, 3, 5, 100}},
                                           CityCase{"interpolation", "自动省", "插值市", {1, 2, 3, 5, 7, 20}},
                                           CityCase{"condition", "自动省", "条件市", {1, 2, 5, 10, 50}},
                                           CityCase{"durationCoefficient", "自动省", "区间市", {2, 5}},
                                           CityCase{"tableThenFormula", "自动省", "查表市", {1, 2, 3, 5, 5.9}},
                                           CityCase{"periodList", "自动省", "列表市", {2, 5, 10, 3}}),
                         [](const ::testing::TestParamInfo<CityCase>& info) { return std::string(info.param.name); });

// depth() turns an intensity in L/(s·ha) into mm: dividing by 10000 gives mm/s, ×60 gives mm/min,
// and ×τ gives the depth over τ minutes.
class RainfallTest : public SessionTest
{
protected:
    // Depth in mm over τ minutes, straight from the formula.
    static double depth(IntensityModel& m, double P, double tau) { return m.intensity(P, tau) / 10000 * 60 * tau; }
};

// The table row for t = 5 must equal the city formula worked by hand, q = 2001(1 + 0.811·lg P)/(t
// + 8)^0.711, printed to two decimals.
TEST_F(RainfallTest, TableRowsAreTheFormulaByHand)
{
    openCity("北京", "北京");
    IntensityModel model(s);
    const IntensityTable table = BuildIntensityTable(model, {2, 5}, {5, 60}, true);
    const QString csv = FormatIntensityTableCsv(table);
    // At P = 5 and t = 5 this gives about 506.133 L/(s·ha).
    const double q5 = 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(5.0 + 8, 0.711);
    const double q2 = 2001 * (1 + 0.811 * std::log10(2.0)) / std::pow(5.0 + 8, 0.711);
    EXPECT_NEAR(q5, 506.133, 5e-4);
    EXPECT_EQ(csv.split('\n').at(0), "t(min),2,5");
    EXPECT_EQ(csv.split('\n').at(1), QStringLiteral("5,%1,%2").arg(q2, 0, 'f', 2).arg(q5, 0, 'f', 2));
}

// With the last argument false, periods the model does not cover are dropped from the default
// list. With it true, any asked period the model does not cover makes the build throw.
TEST_F(RainfallTest, DefaultPeriodsKeepWhatTheFormulaCoversAndAskedPeriodsMustApply)
{
    openCity("自动省", "条件市"); // P≥2 only
    IntensityModel model(s);
    const IntensityTable table = BuildIntensityTable(model, DefaultTablePeriods(), DefaultTableDurations(), false);
    EXPECT_EQ(table.periods, (QList<double>{2, 3, 5, 10, 20, 30, 50, 100}));
    EXPECT_THROW(BuildIntensityTable(model, {1, 5}, {5}, true), AppError);
}

// One storm: city, return period, duration and step in minutes, peak ratio r, and whether a
// Keifer-Chu form is expected.
struct StormCase
{
    const char* name;
    const char* province;
    const char* city;
    double P, duration, step, r;
    bool keiferChu;
};

void PrintTo(const StormCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChicagoStormTest : public RainfallTest, public ::testing::WithParamInterface<StormCase>
{
};

// Total depth H(D); every window of k steps around the peak holds H(kΔ), and no window of k steps
// holds more; the peak step is the one that contains r·D.
TEST_P(ChicagoStormTest, WindowsAroundThePeakHoldTheFormulaDepth)
{
    const StormCase& c = GetParam();
    // A user's formula whose exponent grows with the duration: no closed form.
    s.UserFormulaLines << QStringLiteral("50001|用户省|渐变市|4369|2001|0.811||8|0.65+0.0001*T");
    // The user formula line is appended first, and then the province list is rebuilt so openCity
    // can find the new city.
    s.BuildProvinceList();
    openCity(QString::fromUtf8(c.province), QString::fromUtf8(c.city));
    IntensityModel model(s);
    const DesignStorm storm = BuildChicagoStorm(model, {c.P, c.duration, c.step, c.r});
    const int count = int(storm.steps.size());
    // The step count is duration/step, e.g. 120/5 = 24.
    ASSERT_EQ(count, int(std::lround(c.duration / c.step)));
    EXPECT_EQ(storm.keiferChu, c.keiferChu);

    const double total = depth(model, c.P, c.duration);
    EXPECT_NEAR(storm.totalDepthMm, total, 1e-9 * total);
    EXPECT_NEAR(storm.steps.last().cumulativeMm, total, 1e-9 * total);
    // With r = 0.4 and 24 steps the peak is step floor(9.6) = 9, which ends at 50 min and so
    // contains r·D = 48 min.
    EXPECT_EQ(storm.peakIndex, int(std::floor(c.r * count)));
    EXPECT_DOUBLE_EQ(storm.steps.at(storm.peakIndex).endMin, (storm.peakIndex + 1) * c.step);

    // For every window length k, the largest sum over all k consecutive steps must equal H(kΔ) to
    // a relative 1e-9; worst keeps the largest deviation found.
    double worst = 0;
    for (int k = 1; k <= count; ++k) {
        double best = 0;
        for (int start = 0; start + k <= count; ++start) {
            double sum = 0;
            for (int i = start; i < start + k; ++i)
                sum += storm.steps.at(i).depthMm;
            best = std::max(best, sum);
        }
        const double H = depth(model, c.P, k * c.step);
        worst = std::max(worst, std::abs(best - H) / H);
    }
    EXPECT_LT(worst, 1e-9) << "largest relative deviation of a window from H(τ)";

    // Each step's intensity in mm/h is its depth divided by the step length in minutes, times 60.
    for (const StormStep& step : storm.steps)
        EXPECT_NEAR(step.intensityMmH, step.depthMm / c.step * 60, 1e-9 * step.intensityMmH);
}

// Only the two cities whose exponent depends on the duration are expected to have no Keifer-Chu
// form.
INSTANTIATE_TEST_SUITE_P(
    Storms, ChicagoStormTest,
    ::testing::Values(StormCase{"styleOneR04", "北京", "北京", 5, 120, 5, 0.4, true},
                      StormCase{"styleOneR05", "北京", "北京", 5, 120, 5, 0.5, true},
                      StormCase{"styleOneOneMinute", "北京", "北京", 2, 180, 1, 0.35, true},
                      StormCase{"interpolatedAutomatic", "自动省", "插值市", 3, 120, 5, 0.4, true},
                      StormCase{"durationDependentExponent", "用户省", "渐变市", 5, 120, 5, 0.4, false},
                      StormCase{"durationDependentOneMinute", "用户省", "渐变市", 10, 240, 1, 0.6, false}),
    [](const ::testing::TestParamInfo<StormCase>& info) { return std::string(info.param.name); });

TEST_F(RainfallTest, TableCityStormHoldsTheTableDepth)
{
    openCity("自动省", "查表市"); // q(1, 10) = 123.45678 from the table, other durations from the formula
    IntensityModel model(s);
    // One 10-minute step, so the storm's whole depth is the tabled intensity converted with the
    // same factor as depth().
    const DesignStorm storm = BuildChicagoStorm(model, {1, 10, 10, 0.4});
    EXPECT_FALSE(storm.keiferChu);
    EXPECT_NEAR(storm.totalDepthMm, 123.45678 / 10000 * 60 * 10, 1e-9);
}

// For P = 5 the formula splits into b = 8 and n = 0.711, and A is its numerator converted to mm
// per minute.
TEST_F(RainfallTest, KeiferChuParametersOfAStyleOneFormula)
{
    openCity("北京", "北京");
    IntensityModel model(s);
    double A = 0, b = 0, n = 0;
    ASSERT_TRUE(model.keiferChuForm(5, A, b, n));
    EXPECT_DOUBLE_EQ(b, 8);
    EXPECT_DOUBLE_EQ(n, 0.711);
    EXPECT_NEAR(A, 2001 * (1 + 0.811 * std::log10(5.0)) / 10000 * 60, 1e-9);
}

struct BadStorm
{
    const char* name;
    DesignStormParams params;
};

void PrintTo(const BadStorm& c, std::ostream* os)
{
    *os << c.name;
}

class BadStormTest : public RainfallTest, public ::testing::WithParamInterface<BadStorm>
{
};

// Every bad parameter set must raise AppError on the condition city.
TEST_P(BadStormTest, IsRefused)
{
    openCity("自动省", "条件市");
    IntensityModel model(s);
    EXPECT_THROW(BuildChicagoStorm(model, GetParam().params), AppError);
}

TEST_F(RainfallTest, FormulaWhoseDepthFallsWithDurationIsRefused)
{
    openCity("自动省", "区间市"); // n = 0.8·t: the longer the rain, the less of it
    IntensityModel model(s);
    EXPECT_THROW(BuildChicagoStorm(model, {5, 60, 5, 0.4}), AppError);
}

// The refused inputs are: a period below that city's range, a duration that is not a whole number
// of steps, a peak ratio of 0 or 1, a zero step, more than 1440 minutes, and a negative period.
INSTANTIATE_TEST_SUITE_P(Inputs, BadStormTest,
                         ::testing::Values(BadStorm{"periodOutsideConditions", {1, 120, 5, 0.4}},
                                           BadStorm{"durationNotMultipleOfStep", {5, 122, 5, 0.4}},
                                           BadStorm{"peakRatioZero", {5, 120, 5, 0}},
                                           BadStorm{"peakRatioOne", {5, 120, 5, 1}},
                                           BadStorm{"stepZero", {5, 120, 0, 0.4}},
                                           BadStorm{"durationOverADay", {5, 1445, 5, 0.4}},
                                           BadStorm{"negativePeriod", {-5, 120, 5, 0.4}}),
                         [](const ::testing::TestParamInfo<BadStorm>& info) { return std::string(info.param.name); });

// Each data line holds the series name, an h:mm time and a number, and lines starting with ";;"
// are skipped. Six 5-minute steps give seven times from 0:00 to 0:30, and the last value is 0.
TEST_F(RainfallTest, SwmmBlockReadsAsATimeSeries)
{
    openCity("北京", "北京");
    IntensityModel model(s);
    const DesignStormParams p{5, 30, 5, 0.4};
    const DesignStorm storm = BuildChicagoStorm(model, p);
    const QString name = SwmmSeriesName(model, p);
    EXPECT_EQ(name, "BJ_P5_D30");
    const QStringList lines = FormatStormSwmm(storm, name).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.first(), "[TIMESERIES]");
    static const QRegularExpression data(QStringLiteral("^(\\S+) +(\\d+:\\d\\d) +(\\d+(\\.\\d+)?)$"));
    QStringList times;
    for (const QString& line : lines.mid(1)) {
        if (line.startsWith(";;"))
            continue;
        const auto m = data.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1), name);
        times << m.captured(2);
    }
    EXPECT_EQ(times, (QStringList{"0:00", "0:05", "0:10", "0:15", "0:20", "0:25", "0:30"}));
    EXPECT_TRUE(lines.last().endsWith(" 0"));
    // The intensity of a step starts at its start time.
    EXPECT_TRUE(lines.at(3).endsWith(QString::number(storm.steps.first().intensityMmH, 'f', 3)));
}

// A header plus one row per step, so 20/5 gives 4 rows. Each row starts with its end time, and the
// last one ends with the total depth to three decimals.
TEST_F(RainfallTest, CsvHasOneLinePerStepWithItsEndTime)
{
    openCity("北京", "北京");
    IntensityModel model(s);
    const DesignStorm storm = BuildChicagoStorm(model, {5, 20, 5, 0.4});
    const QStringList lines = FormatStormCsv(storm).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0), "时刻(min),雨强(mm/h),时段雨量(mm),累计雨量(mm)");
    EXPECT_TRUE(lines.at(1).startsWith("5,"));
    EXPECT_TRUE(lines.at(4).startsWith("20,"));
    EXPECT_TRUE(lines.at(4).endsWith(QString::number(storm.totalDepthMm, 'f', 3)));
}

} // namespace
