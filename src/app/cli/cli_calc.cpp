// calc: one calculation of modes 1 to 3, the text of the main window's result box.

#include "cli_common.h"

namespace Cli {
namespace {

int runCalc(Context& c)
{
    StormCalcSession& s = c.session;
    const Options& o = c.options;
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
    if (s.resultText.isEmpty() && !c.console.failed) {
        err() << "没有计算结果" << Qt::endl;
        return 1;
    }
    return c.console.failed ? 1 : 0;
}

} // namespace

Command calcCommand()
{
    Command c;
    c.name = QStringLiteral("calc");
    c.valueOptions = {"--province", "--city", "--formula", "-P",    "-t",         "--mode",        "-F",
                      "--psi",      "-k",     "-n",        "--material", "--slope", "--hanging-slope",
                      "--ditch-width", "--ditch-roughness", "--side-slope"};
    c.flags = {"--main-formula-only", "--inner"};
    c.run = runCalc;
    return c;
}

} // namespace Cli
