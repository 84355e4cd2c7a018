// idf: the intensity table of a city; storm: its Chicago design storm as CSV or a SWMM block.

#include "app_error.h"
#include "cli_common.h"
#include "numbers.h"
#include "rainfall_design.h"

#include <cmath>

namespace Cli {
namespace {

// Selects the region and the formula the window would show.
bool prepare(Context& c)
{
    // Checks --province and --city itself, because command.required is empty for idf and storm; a
    // missing one returns false, and the caller exits with 1 rather than 2.
    StormCalcSession& s = c.session;
    const Options& o = c.options;
    for (const char* required : {"--province", "--city"}) {
        if (!o.values.contains(QLatin1String(required))) {
            err() << "缺少选项 " << required << Qt::endl;
            return false;
        }
    }
    // IsLoading is set but not cleared here, and the command ends with it still set.
    s.IsLoading = true; // only the formula set is needed, not a calculation
    if (!selectRegion(s, o.values.value("--province"), o.values.value("--city")))
        return false;
    if (o.values.contains("--formula")) {
        // --formula is 1-based. A value that toInt cannot read becomes 0 and is rejected. For
        // example, --formula 3 with two items fails, while --formula 2 whose item has a record
        // sets formulaSelected to 1.
        const int n = o.values.value("--formula").toInt();
        if (n < 1 || n > s.formulaItems.size() || !s.formulaItems.at(n - 1).record) {
            err() << "没有第 " << o.values.value("--formula") << " 个公式" << Qt::endl;
            return false;
        }
        s.formulaSelected = n - 1;
    }
    return true;
}

// An absent option leaves value as it was, so the default already in the parameters stays. A
// present one must be a finite number after trimming; for example, "abc" or "inf" is reported and
// gives false.
bool readNumber(const Options& o, const QString& name, double& value)
{
    if (!o.values.contains(name))
        return true;
    bool ok = false;
    value = o.values.value(name).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        err() << "出错：" << name << " 的数值有误：" << o.values.value(name) << Qt::endl;
        return false;
    }
    return true;
}

// The defaults are replaced only when the option is given. Each comma-separated part must be a
// finite number, so "1,,5" fails on its empty part. On failure the list may be partly filled, and
// the caller stops with 1.
bool readList(const Options& o, const QString& name, QList<double>& values)
{
    if (!o.values.contains(name))
        return true;
    values.clear();
    for (const QString& part : o.values.value(name).split(QLatin1Char(','))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            err() << "出错：" << name << " 的数值有误：" << part << Qt::endl;
            return false;
        }
        values << v;
    }
    return true;
}

// The last argument of BuildIntensityTable is true only when --periods was given, so the builder
// can tell user-chosen periods from the defaults.
int runIdf(Context& c)
{
    if (!prepare(c))
        return 1;
    QList<double> periods = DefaultTablePeriods();
    QList<double> durations = DefaultTableDurations();
    if (!readList(c.options, "--periods", periods) || !readList(c.options, "--durations", durations))
        return 1;
    IntensityModel model(c.session);
    const IntensityTable table =
        BuildIntensityTable(model, periods, durations, c.options.values.contains("--periods"));
    out() << FormatIntensityTableCsv(table);
    return 0;
}

int runStorm(Context& c)
{
    if (!prepare(c))
        return 1;
    const Options& o = c.options;
    // -P is the only storm value without a default in the command; --duration, --step and --peak
    // keep the defaults of DesignStormParams when they are absent.
    if (!o.values.contains("-P")) {
        err() << "缺少选项 -P" << Qt::endl;
        return 1;
    }
    DesignStormParams p;
    if (!readNumber(o, "-P", p.P) || !readNumber(o, "--duration", p.durationMin) ||
        !readNumber(o, "--step", p.stepMin) || !readNumber(o, "--peak", p.peakRatio))
        return 1;
    // The format is checked after the numbers, so a bad number is reported first. swmm output also
    // needs the series name that SwmmSeriesName builds from the model and parameters.
    const QString format = o.values.value("--format", QStringLiteral("csv"));
    if (format != QLatin1String("csv") && format != QLatin1String("swmm")) {
        err() << "出错：--format 只能是 csv 或 swmm" << Qt::endl;
        return 1;
    }
    IntensityModel model(c.session);
    const DesignStorm storm = BuildChicagoStorm(model, p);
    out() << (format == QLatin1String("swmm") ? FormatStormSwmm(storm, SwmmSeriesName(model, p))
                                              : FormatStormCsv(storm));
    return 0;
}

} // namespace

// needsDatabase stays true, and the run function relies on prepare for its own required options.
Command idfCommand()
{
    Command c;
    c.name = QStringLiteral("idf");
    c.valueOptions = {"--province", "--city", "--formula", "--periods", "--durations"};
    c.run = runIdf;
    c.help = QStringLiteral(
        "idf --province 省 --city 市 [--formula N] [--periods 1,2,5] [--durations 5,10,60]\n"
        "    暴雨强度表 q(L/(s·ha))，每行一个降雨历时，每列一个重现期 / intensity table, one row per duration\n"
        "    --periods    重现期(年)，默认 1,2,3,5,10,20,30,50,100 中公式适用的 / return periods in years\n"
        "    --durations  降雨历时(分钟)，默认 5,10,15,20,30,45,60,90,120,150,180 / durations in minutes\n");
    return c;
}

// The help documents --duration up to 1440 and 0<r<1 for --peak; the run function itself checks
// only that these values are finite numbers.
Command stormCommand()
{
    Command c;
    c.name = QStringLiteral("storm");
    c.valueOptions = {"--province", "--city", "--formula", "-P", "--duration", "--step", "--peak", "--format"};
    c.run = runStorm;
    c.help = QStringLiteral(
        "storm --province 省 --city 市 [--formula N] -P 5 [--duration 120] [--step 5] [--peak 0.4] "
        "[--format csv|swmm]\n"
        "    芝加哥设计雨型 / Chicago design storm\n"
        "    -P           重现期(年) / return period in years\n"
        "    --duration   降雨历时(分钟)，默认 120，最多 1440 / storm duration in minutes\n"
        "    --step       时间步长(分钟)，默认 5 / time step in minutes\n"
        "    --peak       雨峰系数 r，0<r<1，默认 0.4 / peak ratio\n"
        "    --format     csv(默认) 或 swmm([TIMESERIES]，雨强 mm/h) / output format\n");
    return c;
}

} // namespace Cli
