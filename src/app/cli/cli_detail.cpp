// detail: the outdoor detailed calculation of a saved segment table.

#include "app_error.h"
#include "calc_book.h"
#include "cli_common.h"
#include "detail_file.h"
#include "network_calc.h"

namespace Cli {
namespace {

// Requires exactly one positional argument (the input file) plus --province and --city; otherwise
// returns usage()'s exit code. The session is set up the way the window would be (material list,
// mode 4, region, formula and material, fields) before the table is loaded. Any rejected input
// returns 1, and a finished calculation returns 0.
int runDetail(Context& c)
{
    StormCalcSession& s = c.session;
    const Options& o = c.options;
    if (o.positional.size() != 1 || !o.values.contains("--province") || !o.values.contains("--city"))
        return usage();

    // Stays true while the selections and fields are set, and is cleared only after P and t have
    // been copied into AllData, just before cbb_PipeChange.
    s.IsLoading = true;
    s.fillMaterialList();
    // Mode 4 is chosen before the region and formula are selected, so those selections are made
    // while the session is already in that mode.
    s.RadioButton1Click(4);
    // Set before selectRegion, so the flag is already in place when the city's formulas are
    // selected.
    if (o.flags.contains("--main-formula-only"))
        s.chk_ShowMainFOnly = true;
    if (!selectRegion(s, o.values.value("--province"), o.values.value("--city")))
        return 1;
    if (!selectFormulaAndMaterial(s, o))
        return 1;
    s.chk_CalcByInner = !o.flags.contains("--no-inner"); // ticked in the window, as in the other modes
    // -t and --slope overwrite the session's fields only when given; otherwise the field keeps
    // what the session already holds (the help lists 10 min and 3.0 ‰).
    if (o.values.contains("-t"))
        s.field(Field::StormTime) = o.values.value("-t");
    if (o.values.contains("--slope"))
        s.field(Field::HengGuanPoDu) = o.values.value("--slope");
    // In mode 4 the driver reads P and t from the record; the window has them from its earlier
    // modes, a fresh session from the mode's inputs.
    s.AllData.A_重现期 = s.field(Field::RepeatYear).toDouble();
    s.AllData.A_降雨历时 = s.field(Field::StormTime).toDouble();
    s.IsLoading = false;
    s.cbb_PipeChange(); // the driver takes t1 and the default slope, as the window does

    SegmentTable table;
    try {
        // Only NotDetailFile is caught here; any AppError thrown by load reaches the handler in
        // main, which prints "出错：…" and exits with 1.
        table = DetailFile::load(o.positional.first(), table);
    } catch (const DetailFile::NotDetailFile&) {
        err() << "该文件不是室外详细计算数据文件！！" << Qt::endl;
        return 1;
    }
    // A file that loads but holds no segments is also rejected with exit code 1.
    if (table.isEmpty()) {
        err() << "没有管段数据" << Qt::endl;
        return 1;
    }
    // Clears any earlier failure mark on the console before the calculation. The exit code here
    // follows only the return value of DetailCalcNetwork.
    c.console.failed = false;
    if (!DetailCalcNetwork(s, table, o.flags.contains("--recheck")))
        return 1;

    // The book is filled from the session after the calculation. A null CurrentFormula gives an
    // empty formula text.
    if (o.values.contains("--book")) {
        const TFormulaObject* used = s.CurrentFormula;
        const CalcBookInfo info{s.province.selectedItem(), s.city.selectedItem(), s.material.selectedItem(),
                                s.AllData.A_重现期, used ? used->A_显示公式 : QString()};
        writeCalcBook(o.values.value("--book"), table.rows(), info);
    }
    // --save writes the table to a file. With neither --save nor --book the lines go to standard
    // output. With --book alone nothing is printed.
    if (o.values.contains("--save")) {
        DetailFile::save(o.values.value("--save"), table);
    } else if (!o.values.contains("--book")) {
        for (const QString& line : DetailFile::buildLines(table))
            out() << line << '\n';
    }
    out().flush();
    return 0;
}

} // namespace

// needsDatabase keeps its default of true, so main opens the database before runDetail. required
// stays empty because runDetail checks --province and --city itself.
Command detailCommand()
{
    Command c;
    c.name = QStringLiteral("detail");
    c.valueOptions = {"--province", "--city", "--formula", "-t", "--slope", "--material", "--save", "--book"};
    c.flags = {"--main-formula-only", "--inner", "--no-inner", "--recheck"};
    c.help = QStringLiteral(
        "detail INPUT --province 省 --city 市 [选项]\n"
        "    室外详算：计算 INPUT 中保存的管段表（主窗口“保存数据”的文件）。\n"
        "    Outdoor detailed calculation of the segment table saved in INPUT by the window's 保存数据.\n"
        "    --recheck                复算，保留表中的管径和水深；默认初算 / recheck the table's diameters; default: initial\n"
        "    --save OUT.txt           计算后的表写入文件(GBK, CR LF)；默认输出到标准输出\n"
        "                             write the calculated table there; default: its lines to standard output\n"
        "    --book OUT.xlsx          同时输出计算书 / also write the calculation book\n"
        "    --formula N              公式序号，从 1 起；默认 1 / formula number from 1; default 1\n"
        "    -t 分钟                  地面集水时间 t1，单位：min；默认 10 / ground collection time, min; default 10\n"
        "    --slope ‰                管段没有坡度时的默认坡度，单位：‰；默认 3.0 / default slope, per mille; default 3.0\n"
        "    --no-inner               不按内径计算；默认按内径计算 / nominal instead of inner diameters; default inner\n"
        "    --material 名称          主窗口选中的管材；默认该模式的默认管材 / material; default: the mode's\n"
        "    --main-formula-only      总公式优先，取消自动选择；默认不选 / prefer the main formula; default off\n");
    c.run = runDetail;
    return c;
}

} // namespace Cli
