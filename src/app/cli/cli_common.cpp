#include "cli_common.h"

namespace Cli {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

QString lf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void ConsoleUi::showMessage(MsgIcon icon, const QString&, const QString& text)
{
    if (icon == MsgIcon::Error)
        failed = true;
    err() << lf(text) << Qt::endl;
}

bool ConsoleUi::confirm(MsgIcon, const QString&, const QString& text, bool)
{
    err() << lf(text) << Qt::endl;
    return true;
}

void ConsoleUi::showBalloon(const QString&, const QString&, const QString& text, int)
{
    failed = true;
    err() << text << Qt::endl;
}

int usage()
{
    err() << "usage: stormcalc-cli provinces | cities 省 | formulas 省 市 | pipes | calc --province 省 --city 市 "
             "[options] | detail INPUT --province 省 --city 市 [options]  (see the README)"
          << Qt::endl;
    return 2;
}

bool parseOptions(const Command& command, const QStringList& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool takesValue = command.valueOptions.contains(a)
                                || (command.needsDatabase && commonValueOptions().contains(a));
        if (takesValue) {
            if (i + 1 >= args.size()) {
                err() << a << " needs a value" << Qt::endl;
                return false;
            }
            o.values.insert(a, args.at(++i));
        } else if (command.flags.contains(a)) {
            o.flags.insert(a);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1 && !a.at(1).isDigit()) {
            err() << "unknown option " << a << Qt::endl;
            return false;
        } else {
            o.positional << a;
        }
    }
    return true;
}

bool selectRegion(StormCalcSession& s, const QString& provinceName, const QString& cityName)
{
    if (!s.selectProvinceByName(provinceName)) {
        err() << "没有找到省份：" << provinceName << Qt::endl;
        return false;
    }
    s.cbb_ProvinceChange();
    if (cityName.isNull())
        return true;
    if (!s.selectCityByName(cityName)) {
        err() << "没有找到城市：" << provinceName << "-" << cityName << Qt::endl;
        return false;
    }
    s.cbb_CityChange();
    return true;
}

} // namespace Cli
