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
    err() << "用法：stormcalc-cli <命令> [选项]；stormcalc-cli --help 列出全部命令和选项" << Qt::endl;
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
                err() << "出错：选项 " << a << " 缺少取值" << Qt::endl;
                return false;
            }
            o.values.insert(a, args.at(++i));
        } else if (command.flags.contains(a)) {
            o.flags.insert(a);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1 && !a.at(1).isDigit()) {
            err() << "出错：" << command.name << " 命令没有选项 " << a << "（stormcalc-cli " << command.name
                  << " --help 列出它的选项）" << Qt::endl;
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

bool selectFormulaAndMaterial(StormCalcSession& s, const Options& o)
{
    if (o.values.contains("--formula")) {
        const int n = o.values.value("--formula").toInt();
        if (n < 1 || n > s.formulaItems.size()) {
            err() << "没有第 " << o.values.value("--formula") << " 个公式" << Qt::endl;
            return false;
        }
        s.formulaSelected = n - 1;
    }
    if (o.values.contains("--material")) {
        const QString name = o.values.value("--material");
        s.material.select(s.material.items.indexOf(name));
        if (s.material.selected < 0) {
            err() << "没有找到管道材质：" << name << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace Cli
