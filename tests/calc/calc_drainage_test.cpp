/*
 * Tests CalcDrainage, the drainage sizing routine, by building a record the way the driver leaves
 * it before sizing. Each test runs one of modes 1 to 4 against the fixture formula database and a
 * custom-pipe ini kept in a temporary directory. It then checks both the process text appended
 * after a fixed header and the sizes and states written back into the record. One table compares
 * the whole text of roof, outdoor-pipe, ditch and overflowing cases. Further tests cover riser
 * choice per pipe class, values kept between runs, custom and faulty catalogue entries, numeric
 * overflow and the mode that writes nothing.
 */
#include "app_config.h"
#include "app_error.h"
#include "calc_drainage.h"
#include "formula_db.h"
#include "numbers.h"
#include "pipe_catalog.h"
#include "test_config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Inputs for one sizing run, with defaults that the case builders below override; recordFor copies
// each field into the matching record field.
struct Inputs
{
    double P = 5, t = 5, F = 500, psi = 1, n = 1, k = 1;
    QString material;
    bool byInner = false;
    double slope = 10, hangingSlope = 10;
    double q = 0; // intensity in L/(s·ha)
    double ditchWidth = 0.4, ditchRoughness = 0.013, sideSlope = 0;
};

// The record as the driver leaves it before the sizing.
TAllData recordFor(const Inputs& in)
{
    // Only the inputs and the flow figures are set here, so every result field of the record
    // starts at its TAllData default before CalcDrainage runs.
    TAllData d;
    d.A_重现期 = in.P;
    d.A_降雨历时 = in.t;
    d.A_汇水面积 = in.F;
    d.A_综合径流系数 = in.psi;
    d.A_管道数量 = in.n;
    d.A_流量校正系数 = in.k;
    d.A_管道材质 = in.material;
    d.A_按内径计算 = in.byInner;
    d.A_横管坡度 = in.slope;
    d.A_悬吊管坡度 = in.hangingSlope;
    d.A_明沟宽_m = in.ditchWidth;
    d.A_明沟粗糙系数 = in.ditchRoughness;
    d.A_明沟边坡系数 = in.sideSlope;
    d.A_暴雨强度_LSha = in.q;
    // Fills the mm/min and mm/h fields from the L/(s·ha) value; for q = 506.178 the text later
    // shows 182 mm/H.
    ConvertIntensity(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);
    // Unit flow is k·ψ·q; for roofSteel that is 1·1·506.178 = 506.178.
    d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha;
    // q is per hectare and F is in m², hence the division by 10000: 506.178·300/10000 = 15.185,
    // printed as 15.19 L/s.
    d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
    ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
    // Per-pipe flow is the total shared over n pipes, e.g. 151.85/4 = 37.96 L/s for four buckets;
    // every case keeps n at least 1.
    d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
    ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    return d;
}

// Text-width callback handed to CalcDrainage for column padding; it counts UTF-16 code units, so a
// Chinese character and an ASCII one both count 6 px, which the expected texts rely on.
int sixPixelsEach(const QString& text)
{
    return int(text.size()) * 6;
}

// Fixture shared by every test: a temporary directory for the custom-pipe ini and the fixture
// formula database, with run() as the single way to call CalcDrainage.
class CalcDrainageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue path is built inside this directory, so a test cannot go on without it.
        ASSERT_TRUE(m_dir.isValid());
        m_db.open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
    }

    QString run(int mode, TAllData& d)
    {
        // A fresh PipeCatalog is built on each run, so an ini a test writes before calling run()
        // is read; when no ini was written, the directory holds none.
        const PipeCatalog pipes(m_db, m_dir.filePath(QStringLiteral("自定义管道.ini")));
        // The header is 5 characters plus CR LF, 7 in all, which is what mid(7) strips, leaving
        // only what CalcDrainage appended.
        QString text = QStringLiteral("计算过程：\r\n");
        CalcDrainage(mode, d, text, m_db, pipes, sixPixelsEach);
        return text.mid(7);
    }

    // Owns the directory for the whole test, so the ini file lives until teardown.
    QTemporaryDir m_dir;
    FormulaDb m_db;
};

// One row of the whole-text table: the mode, the inputs, and the expected lines of text.
struct TextCase
{
    const char* name;
    int mode;
    Inputs in;
    QStringList lines; // joined with CRLF, each line ended by one
};

// Mode-1 roof case: steel pipe, F = 300 m², q = 506.178, one pipe, all other inputs at their
// defaults.
Inputs roofSteel()
{
    Inputs in;
    in.material = QStringLiteral("镀锌钢管");
    in.F = 300;
    in.q = 506.178;
    return in;
}

// Four-bucket roof case sized by inner diameter with k = 1.5 and a hanging slope of 8; F is a
// parameter so the same set serves the normal and the exceeded runs.
Inputs roofPlasticFourBuckets(double F)
{
    Inputs in;
    in.material = QStringLiteral("PVC-U排水管");
    in.byInner = true;
    in.k = 1.5;
    in.F = F;
    in.n = 4;
    in.q = 506.178;
    in.hangingSlope = 8;
    return in;
}

// Outdoor mode-3 case: P = 3, t = 20, ψ = 0.65, slope 5‰ and q = 250.5; sideSlope only shows in
// the trapezoid ditch text.
Inputs outdoor(const char* material, double F = 5000, double sideSlope = 0)
{
    Inputs in;
    in.material = QString::fromUtf8(material);
    in.P = 3;
    in.t = 20;
    in.F = F;
    in.psi = 0.65;
    in.slope = 5;
    in.q = 250.5;
    in.sideSlope = sideSlope;
    return in;
}

// Texts as the result box shows them (columns padded to 145 px at 6 px a character).
// clang-format off
std::vector<TextCase> textCases()
{
    // Modes 1 and 2 list the pipe-size inputs, and only mode 2 adds the hanging-slope line and a
    // hanging-pipe section. Mode 3 with a pipe material gives one pipe section, while ditch
    // materials switch to the ditch layout. When no size carries the flow, each section shows two
    // × lines instead of sizes, and the later sections still appear.
    return {
        {"Mode1SteelPipe", 1, roofSteel(), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 5年            降雨历时 t = 5分钟"),
            QStringLiteral("        汇水面积 F = 300m2    综合径流系数ψ = 1 "),
            QStringLiteral("        坡度 = 10‰          管道数量 n = 1"),
            QStringLiteral("        按内径计算 = 否"),
            QStringLiteral("        管道材质 = 镀锌钢管"),
            QStringLiteral("        流量校正系数 k = 1"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 506.178(L/S.ha) = 182(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1*1*506.178*300/10000 = 15.19(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 15.19/1 = 15.19(L/s)"),
            QString(),
            QStringLiteral("[立管计算]"),
            QStringLiteral("  最小管径 = D133×4          排水能力 = 17.1(L/s)"),
            QString(),
            QStringLiteral("[排出管计算(充满度1.0)]"),
            QStringLiteral("  最小管径 = DN150           排水能力 = 16.5(L/s)         流速 = 0.93(m/s)"),
            QString(),
        }},
        {"Mode2FourBuckets", 2, roofPlasticFourBuckets(2000), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 5年            降雨历时 t = 5分钟"),
            QStringLiteral("        汇水面积 F = 2000m2    综合径流系数ψ = 1 "),
            QStringLiteral("        坡度 = 10‰          管道数量 n = 4"),
            QStringLiteral("        按内径计算 = 是"),
            QStringLiteral("        管道材质 = PVC-U排水管"),
            QStringLiteral("        流量校正系数 k = 1.5"),
            QStringLiteral("      悬吊管坡度 = 8‰"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 506.178(L/S.ha) = 182(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1.5*1*506.178*2000/10000 = 151.85(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 151.85/4 = 37.96(L/s)"),
            QString(),
            QStringLiteral("[悬吊管计算(充满度0.8)]"),
            QStringLiteral("  最小管径 = dn250           排水能力 = 65.57(L/s)        流速 = 1.72(m/s)"),
            QString(),
            QStringLiteral("[立管计算]"),
            QStringLiteral("  最小管径 = dn200           排水能力 = 64.6(L/s)"),
            QString(),
            QStringLiteral("[排出管计算(充满度1.0)]"),
            QStringLiteral("  最小管径 = dn200           排水能力 = 41.44(L/s)        流速 = 1.46(m/s)"),
            QString(),
        }},
        {"Mode2Exceeded", 2, roofPlasticFourBuckets(1e6), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 5年            降雨历时 t = 5分钟"),
            QStringLiteral("        汇水面积 F = 1000000m2    综合径流系数ψ = 1 "),
            QStringLiteral("        坡度 = 10‰          管道数量 n = 4"),
            QStringLiteral("        按内径计算 = 是"),
            QStringLiteral("        管道材质 = PVC-U排水管"),
            QStringLiteral("        流量校正系数 k = 1.5"),
            QStringLiteral("      悬吊管坡度 = 8‰"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 506.178(L/S.ha) = 182(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1.5*1*506.178*1000000/10000 = 75926.7(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 75926.7/4 = 18981.68(L/s)"),
            QString(),
            QStringLiteral("[悬吊管计算(充满度0.8)]"),
            QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！"),
            QStringLiteral("  × 请增加管道数量或减少汇水面积"),
            QString(),
            QStringLiteral("[立管计算]"),
            QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！"),
            QStringLiteral("  × 请增加管道数量或减少汇水面积"),
            QString(),
            QStringLiteral("[排出管计算(充满度1.0)]"),
            QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！"),
            QStringLiteral("  × 请增加管道数量或减少汇水面积"),
            QString(),
        }},
        {"Mode3Pipe", 3, outdoor("钢筋混凝土管"), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 3年            降雨历时 t = 20分钟"),
            QStringLiteral("        汇水面积 F = 5000m2    综合径流系数ψ = 0.65 "),
            QStringLiteral("        坡度 = 5‰          管道数量 n = 1"),
            QStringLiteral("        按内径计算 = 否"),
            QStringLiteral("        管道材质 = 钢筋混凝土管"),
            QStringLiteral("        流量校正系数 k = 1"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 250.5(L/S.ha) = 90(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1*0.65*250.5*5000/10000 = 81.41(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 81.41/1 = 81.41(L/s)"),
            QString(),
            QStringLiteral("[管道计算(充满度1.0)]"),
            QStringLiteral("  最小管径 = d400            排水能力 = 147.26(L/s)       流速 = 1.17(m/s)"),
            QString(),
        }},
        {"Mode3Rectangular", 3, outdoor("矩形明沟"), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 3年                  降雨历时 t = 20分钟"),
            QStringLiteral("        汇水面积 F = 5000m2          综合径流系数ψ = 0.65 "),
            QStringLiteral("        明沟坡度 = 5‰                明沟数量 n = 1"),
            QStringLiteral("        管道材质 = 矩形明沟          明沟宽度 = 0.4m"),
            QStringLiteral("        粗糙系数 = 0.013"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 250.5(L/S.ha) = 90(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1*0.65*250.5*5000/10000 = 81.41(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 81.41/1 = 81.41(L/s)"),
            QString(),
            QStringLiteral("[明沟计算]"),
            QStringLiteral("    明沟水深 = 0.181(m)          排水能力 = 82(L/s)       "),
            QStringLiteral("    流速 = 1.13(m/s)"),
            QString(),
        }},
        {"Mode3Trapezoid", 3, outdoor("梯形明沟", 5000, 2), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 3年                  降雨历时 t = 20分钟"),
            QStringLiteral("        汇水面积 F = 5000m2          综合径流系数ψ = 0.65 "),
            QStringLiteral("        明沟坡度 = 5‰                明沟数量 n = 1"),
            QStringLiteral("        管道材质 = 梯形明沟          明沟宽度 = 0.4m"),
            QStringLiteral("        粗糙系数 = 0.013              边坡系数 = 2"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 250.5(L/S.ha) = 90(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1*0.65*250.5*5000/10000 = 81.41(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 81.41/1 = 81.41(L/s)"),
            QString(),
            QStringLiteral("[明沟计算]"),
            QStringLiteral("    明沟水深 = 0.123(m)          排水能力 = 82.65(L/s)    "),
            QStringLiteral("    流速 = 1.04(m/s)"),
            QString(),
        }},
        {"Mode3DitchExceeded", 3, outdoor("矩形明沟", 1e9), {
            QStringLiteral("其中："),
            QStringLiteral("        重现期 P = 3年                  降雨历时 t = 20分钟"),
            QStringLiteral("        汇水面积 F = 1000000000m2          综合径流系数ψ = 0.65 "),
            QStringLiteral("        明沟坡度 = 5‰                明沟数量 n = 1"),
            QStringLiteral("        管道材质 = 矩形明沟          明沟宽度 = 0.4m"),
            QStringLiteral("        粗糙系数 = 0.013"),
            QString(),
            QStringLiteral("[流量计算]"),
            QStringLiteral("        暴雨强度 q = 250.5(L/S.ha) = 90(mm/H)"),
            QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000"),
            QStringLiteral("      = 1*0.65*250.5*1000000000/10000 = 16282500(L/s)"),
            QStringLiteral("      单雨水管(沟)流量 = Q/n = 16282500/1 = 16282500(L/s)"),
            QString(),
            QStringLiteral("[明沟计算]"),
            QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！"),
            QStringLiteral("  × 请增加管道数量或减少汇水面积"),
            QString(),
        }},
    };
}
// clang-format on

class CalcDrainageText : public CalcDrainageTest, public testing::WithParamInterface<TextCase>
{
};

// The lines are joined with CRLF and one more CRLF is appended, so every line, the blank ones
// included, ends with exactly one line break.
TEST_P(CalcDrainageText, WholeText)
{
    TAllData d = recordFor(GetParam().in);
    const QString expected = GetParam().lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Comparing as std::string makes gtest print both texts when they differ.
    EXPECT_EQ(run(GetParam().mode, d).toStdString(), expected.toStdString());
}

// Each case is named by its name field, so those names must stay unique and usable as gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, CalcDrainageText, testing::ValuesIn(textCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// With four buckets, mode 2 sizes the hanging pipe, the riser and the horizontal pipe for the
// per-pipe quarter of the flow, and writes every capacity in all three units.
TEST_F(CalcDrainageTest, FourBucketsSizeEveryElementForAQuarter)
{
    TAllData d = recordFor(roofPlasticFourBuckets(2000));
    run(2, d);
    EXPECT_DOUBLE_EQ(d.A_雨水流量_ls, d.A_总雨水流量_ls / 4);
    EXPECT_TRUE(d.A_悬吊管状态);
    EXPECT_EQ(d.A_悬吊管管径, 250);
    // The computed diameter 237.6 differs from the nominal 250 because this case sizes by inner
    // diameter.
    EXPECT_EQ(d.A_悬吊管计算管径, 237.6);
    EXPECT_EQ(d.A_悬吊管管径前缀, QStringLiteral("dn"));
    // The L/s and m³/h capacities must follow from the m³/s one (×1000 and ×3600), which the later
    // single-bucket test relies on.
    EXPECT_DOUBLE_EQ(d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3s * 1000);
    EXPECT_DOUBLE_EQ(d.A_悬吊管排水能力_m3h, d.A_悬吊管排水能力_m3s * 3600);
    EXPECT_EQ(d.A_立管管径, QStringLiteral("dn200"));
    EXPECT_DOUBLE_EQ(d.A_立管排水能力_ls, 64.6);
    EXPECT_TRUE(d.A_横管状态);
    EXPECT_EQ(d.A_横管管径, 200);
    EXPECT_EQ(d.A_横管计算管径, 190.2);
    EXPECT_DOUBLE_EQ(d.A_横管排水能力_ls, d.A_横管排水能力_m3s * 1000);
    EXPECT_DOUBLE_EQ(d.A_横管排水能力_m3h, d.A_横管排水能力_m3s * 3600);
    // The chosen horizontal pipe carries at least the per-pipe flow.
    EXPECT_GE(d.A_横管排水能力_m3s, d.A_雨水流量_m3s);
}

// One riser lookup: material, per-pipe flow in L/s, and the expected riser name and capacity.
struct RiserCase
{
    const char* name;
    const char* material;
    double flowLs;
    const char* riser; // empty: no riser carries the flow
    double capacity;
};

class CalcDrainageRiser : public CalcDrainageTest, public testing::WithParamInterface<RiserCase>
{
};

// Only the material, slope and flow are set, so the riser is chosen from the flow alone.
TEST_P(CalcDrainageRiser, SmallestRiserOfThePipeClass)
{
    const RiserCase& c = GetParam();
    TAllData d;
    d.A_管道材质 = QString::fromUtf8(c.material);
    d.A_横管坡度 = 10;
    d.A_雨水流量_ls = c.flowLs;
    ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    // Placing a stale value first shows that a failed lookup empties the riser field instead of
    // keeping the old value.
    d.A_立管管径 = QStringLiteral("旧值");
    const QString text = run(1, d);
    EXPECT_EQ(d.A_立管管径, QString::fromUtf8(c.riser));
    EXPECT_DOUBLE_EQ(d.A_立管排水能力_ls, c.capacity);
    // The two × lines must appear exactly when no riser is expected.
    EXPECT_EQ(text.contains(
                  QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！\r\n  × 请增加管道数量或减少汇水面积\r\n")),
              c.riser[0] == 0);
}

// ExactCapacity shows that a capacity equal to the flow is enough. The two HDPE cases show that
// the flow is rounded before it is compared: 12.804 stays with the 12.8 L/s dn110 and 12.805 moves
// on to dn125. The last four cases give an empty riser with capacity 0, as does a material name
// containing a quote.
INSTANTIATE_TEST_SUITE_P(Table, CalcDrainageRiser,
                         testing::Values(RiserCase{"Smallest", "PVC-U排水管", 1, "dn75", 4.5},
                                         RiserCase{"ExactCapacity", "机制排水铸铁管", 4.3, "DN75", 4.3},
                                         RiserCase{"RoundedDownToCapacity", "HDPE排水管", 12.804, "dn110", 12.8},
                                         RiserCase{"RoundedUpPastCapacity", "HDPE排水管", 12.805, "dn125", 18.3},
                                         RiserCase{"SteelClass", "焊接钢管", 9.41, "D133×4", 17.1},
                                         RiserCase{"AboveLargest", "球墨铸铁管", 60.01, "", 0},
                                         RiserCase{"NoPipeClass", "钢筋混凝土管", 1, "", 0},
                                         RiserCase{"NotInDatabase", "自定义管", 1, "", 0},
                                         RiserCase{"QuoteInName", "x' OR pipename <> '", 1, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mode 2 sizes a hanging pipe, and then its L/s and m³/h copies are spoiled on purpose. A mode-1
// run with a single bucket must print no hanging-pipe section. It must still keep the nominal size
// and m³/s capacity, and it recomputes the two spoiled units from m³/s.
TEST_F(CalcDrainageTest, SingleBucketAfterSeveralKeepsAndReconvertsSuspendedPipe)
{
    TAllData d = recordFor(roofPlasticFourBuckets(2000));
    run(2, d);
    const double m3s = d.A_悬吊管排水能力_m3s;
    const double nominal = d.A_悬吊管管径;
    d.A_悬吊管排水能力_ls = 1;
    d.A_悬吊管排水能力_m3h = 2;

    // F = 20000 with one bucket gives 1.5·506.178·20000/10000 ≈ 1518.5 L/s for the mode-1 run.
    Inputs single = roofPlasticFourBuckets(20000);
    single.n = 1;
    const TAllData fresh = recordFor(single);
    // Only the flow fields are copied over, so the hanging-pipe results of the mode-2 run stay in
    // the record.
    d.A_雨水流量_ls = fresh.A_雨水流量_ls;
    d.A_雨水流量_m3s = fresh.A_雨水流量_m3s;
    const QString text = run(1, d);
    EXPECT_FALSE(text.contains(QStringLiteral("悬吊管")));
    EXPECT_EQ(d.A_悬吊管管径, nominal);
    EXPECT_EQ(d.A_悬吊管排水能力_m3s, m3s);
    EXPECT_DOUBLE_EQ(d.A_悬吊管排水能力_ls, m3s * 1000);
    EXPECT_DOUBLE_EQ(d.A_悬吊管排水能力_m3h, m3s * 3600);
}

// A custom entry with nominal 80 and 100 and inner 76 and 96 is sized for the horizontal pipe,
// with its prefix taken from the ini. No riser is found for it.
TEST_F(CalcDrainageTest, CustomMaterialIsSizedButHasNoRiser)
{
    QFile f(m_dir.filePath(QStringLiteral("自定义管道.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The keys are spelled as the catalogue reads them, so they must not be corrected here.
    f.write(QStringLiteral("[不锈钢管]\nDiamter=80|100\nInnerDiamter=76|96\nPrefix=DN\nCrudeRadio=0.011\n"
                           "PipeType=钢管\n")
                .toUtf8());
    f.close();
    Inputs in = roofSteel();
    in.material = QStringLiteral("不锈钢管");
    // F = 100 gives 506.178·100/10000 ≈ 5.06 L/s, more than the smaller size carries.
    in.F = 100;
    TAllData d = recordFor(in);
    const QString text = run(1, d);
    EXPECT_TRUE(d.A_立管管径.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("[立管计算]\r\n  × 雨水流量超出立管最大管径排水能力！！\r\n")));
    EXPECT_TRUE(d.A_横管状态);
    EXPECT_EQ(d.A_横管管径前缀, QStringLiteral("DN"));
    EXPECT_EQ(d.A_横管管径, 100); // DN80 carries about 3.4 L/s of the 5.06 L/s
}

// Two nominal diameters against one inner diameter must raise AppError naming the file, the
// material and both counts in every mode 1 to 3, rather than letting the text claim the flow is
// too large.
TEST_F(CalcDrainageTest, FaultyCatalogueEntryIsNamedNotReportedAsTooSmall)
{
    QFile f(m_dir.filePath(QStringLiteral("自定义管道.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[不锈钢管]\nDiamter=80|100\nInnerDiamter=76\nCrudeRadio=0.011\n").toUtf8());
    f.close();
    for (int mode : {1, 2, 3}) {
        Inputs in = roofSteel();
        in.material = QStringLiteral("不锈钢管");
        TAllData d = recordFor(in);
        try {
            run(mode, d);
            // Reached only if run() returned normally, which counts as a failure for that mode.
            ADD_FAILURE() << "mode " << mode;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("自定义管道.ini 中管材“不锈钢管”的公称直径（Diamter，2个）与内径（InnerDiamter，1个）个数不等"));
        }
    }
}

// Results that overflow are errors; results that are only absurdly large stay as computed.
TEST_F(CalcDrainageTest, OverflowIsAnErrorButLargeResultsStay)
{
    // A slope of 1e308 gives a huge but finite capacity, so the run succeeds and the pipe is
    // marked sized.
    Inputs steep = outdoor("钢筋混凝土管");
    steep.slope = 1e308;
    TAllData d = recordFor(steep);
    EXPECT_NO_THROW(run(3, d));
    EXPECT_TRUE(d.A_横管状态);
    EXPECT_GT(d.A_横管排水能力_ls, 1e150);

    Inputs smooth = outdoor("矩形明沟");
    smooth.ditchRoughness = 1e-320; // the velocity overflows at the first depth
    d = recordFor(smooth);
    EXPECT_THROW(run(3, d), AppError);

    Inputs wide = outdoor("梯形明沟", 5000, 1e200); // side slope squared overflows
    d = recordFor(wide);
    EXPECT_THROW(run(3, d), AppError);
}

// Mode 4 appends no text and leaves the horizontal-pipe state and size at their record defaults.
TEST_F(CalcDrainageTest, NothingInTheDetailedMode)
{
    TAllData d = recordFor(outdoor("钢筋混凝土管"));
    EXPECT_TRUE(run(4, d).isEmpty());
    EXPECT_FALSE(d.A_横管状态);
    EXPECT_EQ(d.A_横管管径, 0);
}

} // namespace
