// provinces, cities 省, formulas 省 市, pipes: the lists of the main window's boxes.

#include "cli_common.h"
#include "formula_text.h"

namespace Cli {
namespace {

// Maps the calcType of the city's auto row to its description. Values outside 1 to 4 get the
// general text.
QString howItChooses(int calcType)
{
    switch (calcType) {
    case 1:
        return QStringLiteral("按P-t自动选择：按重现期选择公式，没有符合的公式时按重现期插值");
    case 2:
        return QStringLiteral("按P-t自动选择：采用第一个满足适用条件的公式");
    case 3:
        return QStringLiteral("按P-t自动选择：先查暴雨强度表，查不到时采用第一个满足适用条件的公式");
    case 4:
        return QStringLiteral("按P-t自动选择：重现期从列表中选择，采用满足适用条件的公式");
    default:
        return QStringLiteral("按P-t自动选择");
    }
}

// Items without a record are skipped. BuildFormulaText fills A_显示公式 on a local copy rather than on
// *item.record.
int listFormulas(StormCalcSession& s)
{
    for (const auto& item : s.formulaItems) {
        if (!item.record)
            continue;
        TFormulaObject copy = *item.record;
        BuildFormulaText(copy);
        out() << item.text << "\n    " << copy.A_显示公式 << "\n";
        if (!copy.A_condition.trimmed().isEmpty())
            out() << "    适用条件：" << copy.A_condition << "\n";
    }
    // The line on how formulas are chosen appears only when the city has an auto row in the
    // database.
    const AutoCityRow row = LookupAutoCity(s.db, s.FormulaSetProvince, s.FormulaSetCity);
    if (row.exists)
        out() << howItChooses(row.calcType) << "\n";
    return 0;
}

// Used only in the error message of runListing to show the expected arguments.
QString synopsis(const QString& name)
{
    if (name == QLatin1String("cities"))
        return QStringLiteral("cities 省");
    if (name == QLatin1String("formulas"))
        return QStringLiteral("formulas 省 市");
    return name;
}

QString helpOf(const QString& name)
{
    if (name == QLatin1String("provinces"))
        return QStringLiteral("provinces\n    列出省份，次序与主窗口的省份框相同 / lists the provinces in the order of the window's box\n");
    if (name == QLatin1String("cities"))
        return QStringLiteral("cities 省\n    列出一个省的城市 / lists the cities of a province\n");
    if (name == QLatin1String("formulas"))
        return QStringLiteral("formulas 省 市\n    列出一个城市的公式及其适用条件 / lists a city's formulas with their conditions\n");
    if (name == QLatin1String("pipes"))
        return QStringLiteral("pipes\n    列出管道材质，次序与主窗口的材质框相同 / lists the pipe materials in the window's order\n");
    return name;
}

// Dispatches on both the name and the number of positional arguments. Any other combination falls
// through to the error and returns 2; for example, "cities" with two names or "provinces" with one
// both fail.
int runListing(const QString& name, Context& c)
{
    StormCalcSession& s = c.session;
    const QStringList& pos = c.options.positional;
    if (name == QLatin1String("provinces") && pos.isEmpty()) {
        for (const QString& province : s.ProvincePairs.names())
            out() << province << "\n";
        return 0;
    }
    if (name == QLatin1String("cities") && pos.size() == 1) {
        // A null city name makes selectRegion select the province only, which is enough to fill
        // CityPairs.
        if (!selectRegion(s, pos.at(0), QString()))
            return 1;
        for (const QString& city : s.CityPairs.names())
            out() << city << "\n";
        return 0;
    }
    if (name == QLatin1String("formulas") && pos.size() == 2)
        return selectRegion(s, pos.at(0), pos.at(1)) ? listFormulas(s) : 1;
    if (name == QLatin1String("pipes") && pos.isEmpty()) {
        // The material list is filled first, because material.items is read from what
        // fillMaterialList puts there.
        s.fillMaterialList();
        for (const QString& material : s.material.items)
            out() << material << "\n";
        return 0;
    }
    err() << "出错：" << name << " 命令的参数不对；用法：stormcalc-cli " << synopsis(name) << Qt::endl;
    return 2;
}

} // namespace

// The name is captured by value, so the lambda can still use it after listingCommand returns. No
// option sets are given, so any option is rejected by parseOptions.
Command listingCommand(const QString& name)
{
    Command c;
    c.name = name;
    c.help = helpOf(name);
    c.run = [name](Context& context) { return runListing(name, context); };
    return c;
}

} // namespace Cli
