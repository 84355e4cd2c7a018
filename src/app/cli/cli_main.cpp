// stormcalc-cli: the calculation core of the main window without a window, for scripts and checks.
//
//   stormcalc-cli provinces
//   stormcalc-cli cities 省
//   stormcalc-cli formulas 省 市
//   stormcalc-cli pipes
//   stormcalc-cli calc --province 省 --city 市 [--formula N] [-P 5] [-t 5] [--mode 1|2|3] [-F 500]
//                 [--psi 0.65] [-k 1] [-n 1] [--main-formula-only] [--material NAME] [--inner]
//                 [--slope 10] [--hanging-slope 10] [--ditch-width 0.4] [--ditch-roughness 0.013]
//                 [--side-slope 2]
// Common options: --database FILE (default: the built-in database), --user-formulas FILE
// (default: 自定义暴雨强度公式.txt beside the program).
//
// Listings and the calculation text go to standard output; hints, messages and warnings to
// standard error. A rejected input or a failed calculation exits with 1, bad usage with 2.

#include "app_error.h"
#include "formula_text.h"
#include "paths.h"
#include "result_font.h"
#include "storm_calc_session.h"
#include "ui_services.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

namespace {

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

// Shows every message on standard error and remembers that something went wrong.
class ConsoleUi : public UiServices
{
public:
    bool failed = false;
    void showMessage(MsgIcon icon, const QString& title, const QString& text) override
    {
        if (icon == MsgIcon::Error)
            failed = true;
        err() << lf(text) << Qt::endl;
    }
    bool confirm(MsgIcon, const QString&, const QString& text, bool) override
    {
        err() << lf(text) << Qt::endl;
        return true;
    }
    QString getOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString getSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showBalloon(const QString&, const QString&, const QString& text, int) override
    {
        failed = true;
        err() << text << Qt::endl;
    }
    void hideBalloon() override {}
    bool openWithDefaultProgram(const QString&) override { return false; }
};

int usage()
{
    err() << "usage: stormcalc-cli provinces | cities 省 | formulas 省 市 | pipes | calc --province 省 --city 市 "
             "[options]  (see the README)"
          << Qt::endl;
    return 2;
}

struct Options
{
    QStringList positional;
    QMap<QString, QString> values;
    QSet<QString> flags;
};

bool parseOptions(const QStringList& args, Options& o)
{
    static const QSet<QString> withValue{"--database",
                                         "--user-formulas",
                                         "--province",
                                         "--city",
                                         "--formula",
                                         "-P",
                                         "-t",
                                         "--mode",
                                         "-F",
                                         "--psi",
                                         "-k",
                                         "-n",
                                         "--material",
                                         "--slope",
                                         "--hanging-slope",
                                         "--ditch-width",
                                         "--ditch-roughness",
                                         "--side-slope"};
    static const QSet<QString> flags{"--main-formula-only", "--inner"};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (withValue.contains(a)) {
            if (i + 1 >= args.size()) {
                err() << a << " needs a value" << Qt::endl;
                return false;
            }
            o.values.insert(a, args.at(++i));
        } else if (flags.contains(a)) {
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
    const AutoCityRow row = LookupAutoCity(s.db, s.FormulaSetProvince, s.FormulaSetCity);
    if (row.exists)
        out() << howItChooses(row.calcType) << "\n";
    return 0;
}

int runCalc(StormCalcSession& s, const Options& o, ConsoleUi& console)
{
    if (!o.values.contains("--province") || !o.values.contains("--city"))
        return usage();
    const int mode = o.values.value("--mode", "1").toInt();
    if (mode < 1 || mode > 3) {
        err() << "--mode takes 1, 2 or 3" << Qt::endl;
        return 2;
    }
    s.IsLoading = true;
    s.fillMaterialList();
    s.RadioButton1Click(mode);
    if (o.flags.contains("--main-formula-only"))
        s.chk_ShowMainFOnly = true;
    if (!selectRegion(s, o.values.value("--province"), o.values.value("--city")))
        return 1;
    if (o.values.contains("--formula")) {
        const int n = o.values.value("--formula").toInt();
        if (n < 1 || n > s.formulaItems.size()) {
            err() << "没有第 " << o.values.value("--formula") << " 个公式" << Qt::endl;
            return 1;
        }
        s.formulaSelected = n - 1;
    }
    if (o.values.contains("--material")) {
        const QString name = o.values.value("--material");
        s.material.select(s.material.items.indexOf(name));
        if (s.material.selected < 0) {
            err() << "没有找到管道材质：" << name << Qt::endl;
            return 1;
        }
    }
    s.chk_CalcByInner = o.flags.contains("--inner");
    const QMap<QString, Field> fieldOptions{{"-P", Field::RepeatYear},
                                            {"-t", Field::StormTime},
                                            {"-F", Field::FlowArea},
                                            {"--psi", Field::RunoffCoefficient},
                                            {"-k", Field::FlowK},
                                            {"-n", Field::PipeNum},
                                            {"--slope", Field::HengGuanPoDu},
                                            {"--hanging-slope", Field::XuanDiaoGuanPoDu},
                                            {"--ditch-width", Field::GouKuan},
                                            {"--ditch-roughness", Field::GouCuCaoXiShu},
                                            {"--side-slope", Field::BianPoXiShu}};
    for (auto it = fieldOptions.cbegin(); it != fieldOptions.cend(); ++it) {
        if (o.values.contains(it.key()))
            s.field(it.value()) = o.values.value(it.key());
    }
    s.IsLoading = false;
    s.cbb_PipeChange(); // captions of the material, then the calculation

    if (!s.resultText.isEmpty())
        out() << lf(s.resultText);
    out().flush();
    if (!s.panel.caption.isEmpty() && s.resultText.isEmpty()) {
        err() << s.panel.caption << Qt::endl;
        return 1;
    }
    if (s.resultText.isEmpty() && !console.failed) {
        err() << "没有计算结果" << Qt::endl;
        return 1;
    }
    return console.failed ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Texts are measured in the result box's font, which needs a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt would pick and announce a fallback on standard error, which belongs to our messages.
        const QByteArray runtime =
            QDir::tempPath().toLocal8Bit() + "/runtime-stormcalc-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    Options o;
    if (!parseOptions(args, o))
        return 2;

    ConsoleUi console;
    setUi(&console);
    StormCalcSession s;
    s.textWidth = resultTextWidth;
    s.AppPath = Paths::appPath();
    s.UserFormulaFile = o.values.value("--user-formulas", s.AppPath + QStringLiteral("自定义暴雨强度公式.txt"));

    int rc = 0;
    try {
        QByteArray data;
        const QString dbFile = o.values.value("--database", QStringLiteral(":/STORM"));
        QFile f(dbFile);
        if (!f.open(QIODevice::ReadOnly)) {
            err() << "出错：无法读取数据库文件 " << dbFile << "：" << f.errorString() << Qt::endl;
            return 1;
        }
        data = f.readAll();
        s.writeDatabaseCopy(data); // never opened in place: the connection locks its file
        if (!s.LoadFormulaDatabase()) {
            s.shutdown();
            return 1;
        }
        if (command == QLatin1String("provinces")) {
            for (const QString& name : s.ProvincePairs.names())
                out() << name << "\n";
        } else if (command == QLatin1String("cities") && o.positional.size() == 1) {
            if (selectRegion(s, o.positional.at(0), QString())) {
                for (const QString& name : s.CityPairs.names())
                    out() << name << "\n";
            } else {
                rc = 1;
            }
        } else if (command == QLatin1String("formulas") && o.positional.size() == 2) {
            rc = selectRegion(s, o.positional.at(0), o.positional.at(1)) ? listFormulas(s) : 1;
        } else if (command == QLatin1String("pipes")) {
            s.fillMaterialList();
            for (const QString& name : s.material.items)
                out() << name << "\n";
        } else if (command == QLatin1String("calc")) {
            rc = runCalc(s, o, console);
        } else {
            rc = usage();
        }
    } catch (const AppError& e) {
        err() << "出错：" << e.message() << Qt::endl;
        rc = 1;
    }
    out().flush();
    s.shutdown();
    setUi(nullptr);
    return rc;
}
