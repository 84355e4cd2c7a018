// calc: one calculation of modes 1 to 3, the text of the main window's result box.

#include "cli_common.h"

namespace Cli {
namespace {

int runCalc(Context& c)
{
    StormCalcSession& s = c.session;
    const Options& o = c.options;
    const int mode = o.values.value("--mode", "1").toInt();
    if (mode < 1 || mode > 3) {
        err() << "出错：--mode 只能是 1、2 或 3（室外详算不在命令行中）" << Qt::endl;
        return 2;
    }
    s.IsLoading = true;
    s.fillMaterialList();
    s.RadioButton1Click(mode);
    if (o.flags.contains("--main-formula-only"))
        s.chk_ShowMainFOnly = true;
    if (!selectRegion(s, o.values.value("--province"), o.values.value("--city")))
        return 1;
    if (!selectFormulaAndMaterial(s, o))
        return 1;
    // As the window starts: "按内径计算" ticked unless switched off.
    s.chk_CalcByInner = !o.flags.contains("--no-inner");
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
    // A city with a return-period list changed P: say so, unless -P sets it anyway.
    if (!s.notice.text.isEmpty() && !o.values.contains("-P"))
        err() << s.notice.text << Qt::endl;
    s.notice = {};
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
    c.flags = {"--main-formula-only", "--inner", "--no-inner"};
    c.required = {"--province", "--city"};
    c.help = QStringLiteral(
        "calc --province 省 --city 市 [选项]\n"
        "    计算一个城市的暴雨强度、雨水流量和管道（明沟），与主窗口的计算相同；没给的选项取主窗口\n"
        "    在该计算类型下的默认值。\n"
        "    Intensity, design flow and pipe or ditch sizing of one city, as the main window computes\n"
        "    them; an option left out takes the window's default of the mode.\n"
        "    --province 省            省份，必需 / province, required\n"
        "    --city 市                城市，必需 / city, required\n"
        "    --formula N              公式序号，从 1 起；默认 1 / formula number from 1; default 1\n"
        "    --mode 1|2|3             1 屋面单斗重力流，2 屋面多斗重力流，3 室外估算；默认 1\n"
        "                             1 roof, one bucket; 2 roof, several buckets; 3 outdoor estimate; default 1\n"
        "    -P 年                    重现期 P，单位：年；默认：模式 1、2 为 5，模式 3 为 3\n"
        "                             return period, years; default 5 (modes 1, 2), 3 (mode 3)\n"
        "    -t 分钟                  降雨历时 t，单位：分钟；默认：模式 1、2 为 5，模式 3 为 20\n"
        "                             rainfall duration, minutes; default 5 (modes 1, 2), 20 (mode 3)\n"
        "    -F 平方米                汇水面积 F，单位：m²；默认 500 / catchment area, m²; default 500\n"
        "    --psi 系数               综合径流系数 ψ；默认：模式 1、2 为 1.00，模式 3 为 0.65\n"
        "                             runoff coefficient; default 1.00 (modes 1, 2), 0.65 (mode 3)\n"
        "    -k 系数                  流量校正系数 k，模式 1、2；默认 1.0 / flow correction factor, modes 1, 2; default 1.0\n"
        "    -n 数量                  管道（明沟）数量 n；默认 1 / number of pipes or ditches; default 1\n"
        "    --material 名称          管道材质或“矩形明沟”“梯形明沟”（模式 3），见 pipes 命令；默认：模式 1、2 为\n"
        "                             第 4 种，模式 3 为第 8 种 / pipe material, or a ditch in mode 3 (see pipes);\n"
        "                             default: the 4th (modes 1, 2), the 8th (mode 3)\n"
        "    --no-inner               不按内径计算；默认按内径计算 / nominal instead of inner diameters; default inner\n"
        "    --inner                  按内径计算（默认）/ inner diameters (the default)\n"
        "    --slope ‰                排出管坡度，模式 3 为管道或明沟坡度，单位：‰；默认：模式 1、2 为 10.0，\n"
        "                             模式 3 为 5.0 / slope of the discharge pipe, pipe or ditch, per mille;\n"
        "                             default 10.0 (modes 1, 2), 5.0 (mode 3)\n"
        "    --hanging-slope ‰        悬吊管坡度，模式 2，单位：‰；默认 10.0 / suspended pipe slope, mode 2, per mille;\n"
        "                             default 10.0\n"
        "    --ditch-width 米         明沟底宽，单位：m；默认 0.40 / ditch bottom width, m; default 0.40\n"
        "    --ditch-roughness 系数   明沟粗糙系数 n；默认 0.013 / ditch roughness; default 0.013\n"
        "    --side-slope 系数        梯形明沟边坡系数 m；默认 2.0 / side slope of a trapezoid ditch; default 2.0\n"
        "    --main-formula-only      总公式优先，取消自动选择；默认不选 / prefer the main formula; default off\n");
    c.run = runCalc;
    return c;
}

} // namespace Cli
