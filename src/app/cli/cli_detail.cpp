// detail: the outdoor detailed calculation of a saved segment table.

#include "app_error.h"
#include "cli_common.h"
#include "detail_file.h"
#include "network_calc.h"

namespace Cli {
namespace {

int runDetail(Context& c)
{
    StormCalcSession& s = c.session;
    const Options& o = c.options;
    if (o.values.contains("--book")) {
        err() << "--book：计算书导出尚未提供，请先不带 --book 运行" << Qt::endl;
        return 2;
    }
    if (o.positional.size() != 1 || !o.values.contains("--province") || !o.values.contains("--city"))
        return usage();

    s.IsLoading = true;
    s.fillMaterialList();
    s.RadioButton1Click(4);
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
        table = DetailFile::load(o.positional.first(), table);
    } catch (const DetailFile::NotDetailFile&) {
        err() << "该文件不是室外详细计算数据文件！！" << Qt::endl;
        return 1;
    }
    if (table.isEmpty()) {
        err() << "没有管段数据" << Qt::endl;
        return 1;
    }
    c.console.failed = false;
    if (!DetailCalcNetwork(s, table, o.flags.contains("--recheck")))
        return 1;

    if (o.values.contains("--save")) {
        DetailFile::save(o.values.value("--save"), table);
    } else {
        for (const QString& line : DetailFile::buildLines(table))
            out() << line << '\n';
    }
    out().flush();
    return 0;
}

} // namespace

Command detailCommand()
{
    Command c;
    c.name = QStringLiteral("detail");
    c.valueOptions = {"--province", "--city", "--formula", "-t", "--slope", "--material", "--save", "--book"};
    c.flags = {"--main-formula-only", "--inner", "--recheck"};
    c.help = QStringLiteral(
        "detail INPUT --province 省 --city 市 [options]\n"
        "  Outdoor detailed calculation of the segment table saved in INPUT (室外详细计算文件).\n"
        "  --recheck             keep the diameters and water depths of the table (复算); default: choose them (初算)\n"
        "  --save OUT.txt        write the calculated table there (GBK, CR LF); default: its lines to standard output\n"
        "  --formula N           formula N of the city (1 = first; default: the first, or the automatic choice)\n"
        "  -t T1                 ground collection time t1, min (default 10)\n"
        "  --slope S             default slope for segments without one, ‰ (default 3.0)\n"
        "  --inner               compute pipes with the inner diameter (default: nominal)\n"
        "  --material M          material selected in the main window (default: the mode's default)\n"
        "  --main-formula-only   prefer the city's main formula (总公式优先)\n"
        "  --book OUT.xlsx       not available yet: rejected");
    c.run = runDetail;
    return c;
}

} // namespace Cli
