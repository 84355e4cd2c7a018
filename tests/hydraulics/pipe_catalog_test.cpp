#include "case_name.h"
#include "app_config.h"
#include "formula_db.h"
#include "hydraulics.h"
#include "pipe_catalog.h"
#include "test_config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

const QStringList FixtureMaterials = {
    QStringLiteral("PVC-U排水管"),    QStringLiteral("HDPE排水管"),   QStringLiteral("机制排水铸铁管"),
    QStringLiteral("镀锌钢管"),       QStringLiteral("球墨铸铁管"),   QStringLiteral("焊接钢管"),
    QStringLiteral("HDPE双壁波纹管"), QStringLiteral("钢筋混凝土管"), QStringLiteral("无糙率管")};

// The fixture database with a custom pipe file in a fresh folder.
class PipeCatalogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db.open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
    }

    QString customFile() const { return m_dir.filePath(QStringLiteral("自定义管道.ini")); }

    void writeCustom(const QString& text)
    {
        QFile f(customFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    PipeCatalog catalog() { return PipeCatalog(m_db, customFile()); }

    // Full-pipe flow of one diameter with the roughness of the fixture row.
    static double fullFlow(double roughness, double slope, double d)
    {
        double A, P, R, v, Q;
        EXPECT_TRUE(CircularPipeFlow(roughness, slope, 1, d, A, P, R, v, Q));
        return Q;
    }

    QTemporaryDir m_dir;
    FormulaDb m_db;
};

TEST_F(PipeCatalogTest, DatabaseOrderThenCustomSectionsLastToFirst)
{
    EXPECT_EQ(catalog().materialList(), FixtureMaterials); // no custom file

    writeCustom(QStringLiteral("[C管]\nDiamter=100\n[D管]\nDiamter=100\n[pvc-u排水管]\nDiamter=1\n"
                               "[镀锌钢管]\nDiamter=1\n"));
    QStringList expected = FixtureMaterials;
    expected << QStringLiteral("D管") << QStringLiteral("C管");
    EXPECT_EQ(catalog().materialList(), expected);
}

TEST_F(PipeCatalogTest, LookupPrefersExactlyNamedCustomSection)
{
    writeCustom(QStringLiteral("[镀锌钢管]\nDiamter=40|50\nInnerDiamter=41|53\nPrefix=DN\nCrudeRadio=0.014\n"
                               "PipeType=钢管\n[pvc-u排水管]\nDiamter=1\nInnerDiamter=1\nCrudeRadio=0.5\n"));
    const PipeCatalog pipes = catalog();

    const PipeParams custom = pipes.LookupPipeParams(QStringLiteral("镀锌钢管"));
    EXPECT_EQ(custom.nominal, QStringList({QStringLiteral("40"), QStringLiteral("50")}));
    EXPECT_EQ(custom.inner, QStringList({QStringLiteral("41"), QStringLiteral("53")}));
    EXPECT_DOUBLE_EQ(custom.roughness, 0.014);
    EXPECT_EQ(custom.pipeType, QStringLiteral("钢管"));

    const PipeParams db = pipes.LookupDbPipeParams(QStringLiteral("镀锌钢管"));
    EXPECT_EQ(db.nominal.size(), 10);
    EXPECT_DOUBLE_EQ(db.roughness, 0.012);

    // A section differing only in letter case does not override the database row ...
    const PipeParams pvc = pipes.LookupPipeParams(QStringLiteral("PVC-U排水管"));
    EXPECT_DOUBLE_EQ(pvc.roughness, 0.009);
    EXPECT_EQ(pvc.prefix, QStringLiteral("dn"));
    EXPECT_EQ(pvc.pipeType, QStringLiteral("塑料管"));
    EXPECT_EQ(pvc.nominal.first(), QStringLiteral("50"));
    // ... but is found under its own spelling.
    EXPECT_DOUBLE_EQ(pipes.LookupPipeParams(QStringLiteral("pvc-u排水管")).roughness, 0.5);
}

TEST_F(PipeCatalogTest, MissingValuesAndUnknownNames)
{
    writeCustom(QStringLiteral("[自定管]\nDiamter=100|150\nInnerDiamter=98|147\nCrudeRadio=abc\n"));
    const PipeCatalog pipes = catalog();
    const PipeParams p = pipes.LookupPipeParams(QStringLiteral("自定管"));
    EXPECT_EQ(p.roughness, 0);
    EXPECT_TRUE(p.prefix.isEmpty());
    EXPECT_TRUE(p.pipeType.isEmpty());

    const PipeParams unknown = pipes.LookupPipeParams(QStringLiteral("没有的管"));
    EXPECT_TRUE(unknown.nominal.isEmpty() && unknown.inner.isEmpty() && unknown.prefix.isEmpty());
    EXPECT_EQ(unknown.roughness, 0);

    // A custom-only material is unknown to the database lookup; a quote in the name is harmless.
    EXPECT_TRUE(pipes.LookupDbPipeParams(QStringLiteral("自定管")).nominal.isEmpty());
    EXPECT_TRUE(pipes.LookupDbPipeParams(QStringLiteral("x' OR '1'='1")).nominal.isEmpty());
    EXPECT_TRUE(pipes.LookupDbPipeParams(QStringLiteral("钢筋混凝土管")).pipeType.isEmpty());
}

TEST(SplitPipeList, PiecesAsTheyStand)
{
    EXPECT_TRUE(SplitPipeList(QString()).isEmpty());
    EXPECT_EQ(SplitPipeList(QStringLiteral("50| 75|")),
              QStringList({QStringLiteral("50"), QStringLiteral(" 75"), QString()}));
}

struct CopyCase
{
    const char* name;
    QStringList main;
    int mainIndex;
    QStringList copy;
    int selected;
};

class CopyForToolTable : public testing::TestWithParam<CopyCase>
{
};

TEST_P(CopyForToolTable, DropsDitchesAndCarriesSelection)
{
    int selected = -2;
    EXPECT_EQ(PipeCatalog::CopyForTool(GetParam().main, GetParam().mainIndex, &selected), GetParam().copy);
    EXPECT_EQ(selected, GetParam().selected);
}

const QString Rect = QStringLiteral("矩形明沟");
const QString Trap = QStringLiteral("梯形明沟");

INSTANTIATE_TEST_SUITE_P(Table, CopyForToolTable,
                         testing::Values(CopyCase{"PipeSelected", {"A", "B", Rect, Trap}, 1, {"A", "B"}, 1},
                                         CopyCase{"TrapezoidSelected", {"A", "B", Rect, Trap}, 3, {"A", "B"}, 0},
                                         CopyCase{"RectangleSelected", {"A", "B", Rect, Trap}, 2, {"A", "B"}, 0},
                                         CopyCase{"NoDitches", {"A", "B", "C"}, 2, {"A", "B", "C"}, 2},
                                         CopyCase{"NothingSelected", {"A", "B"}, -1, {"A", "B"}, 0},
                                         CopyCase{"Empty", {}, -1, {}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizing outputs with sentinels, so that untouched outputs show.
struct Sizing
{
    double Q = -1, calc = -1, nominal = -1, v = -1, S = -1;
    QString prefix = QStringLiteral("?");
};

TEST_F(PipeCatalogTest, FindDiameterTakesFirstThatReachesTheFlowTiesIncluded)
{
    const PipeCatalog pipes = catalog();
    const QString pvc = QStringLiteral("PVC-U排水管");
    const double q110 = fullFlow(0.009, 10, 110);
    Sizing s;
    ASSERT_TRUE(FindDiameterForSlope(pipes, pvc, false, q110, 1, 10, s.Q, s.prefix, s.calc, s.nominal, s.v));
    EXPECT_EQ(s.nominal, 110);
    EXPECT_EQ(s.calc, 110);
    EXPECT_EQ(s.Q, q110);
    EXPECT_EQ(s.prefix, QStringLiteral("dn"));

    const double above = std::nextafter(q110, 1.0);
    ASSERT_TRUE(FindDiameterForSlope(pipes, pvc, false, above, 1, 10, s.Q, s.prefix, s.calc, s.nominal, s.v));
    EXPECT_EQ(s.nominal, 160);

    // By inner diameter: the inner 103.6 carries less than the nominal 110.
    ASSERT_TRUE(FindDiameterForSlope(pipes, pvc, true, q110, 1, 10, s.Q, s.prefix, s.calc, s.nominal, s.v));
    EXPECT_EQ(s.nominal, 160);
    EXPECT_EQ(s.calc, 152);
    EXPECT_EQ(s.Q, fullFlow(0.009, 10, 152));
}

TEST_F(PipeCatalogTest, FindDiameterAboveLargestLeavesLargestInOutputs)
{
    Sizing s;
    EXPECT_FALSE(FindDiameterForSlope(catalog(), QStringLiteral("PVC-U排水管"), true, 10, 1, 10, s.Q, s.prefix, s.calc,
                                      s.nominal, s.v));
    EXPECT_EQ(s.nominal, 315);
    EXPECT_EQ(s.calc, 299.6);
    EXPECT_EQ(s.Q, fullFlow(0.009, 10, 299.6));
    EXPECT_GT(s.v, 0);
}

TEST_F(PipeCatalogTest, InvalidCatalogueDataIsNotFoundAndLeavesNoStaleResult)
{
    writeCustom(QStringLiteral("[无糙率自定]\nDiamter=100|150\nInnerDiamter=100|150\nPrefix=DN\n"
                               "[坏数据]\nDiamter=100|1x0|150\nInnerDiamter=100|100|150\nCrudeRadio=0.013\n"
                               "[长短不一]\nDiamter=100|150|200\nInnerDiamter=100|150\nCrudeRadio=0.013\n"
                               "[零管径]\nDiamter=0\nInnerDiamter=0\nCrudeRadio=0.013\n"));
    const PipeCatalog pipes = catalog();
    const double tiny = 1e-9;
    for (const char* name : {"无糙率自定", "坏数据", "长短不一", "零管径", "无糙率管", "没有的管"}) {
        SCOPED_TRACE(name);
        const QString material = QString::fromUtf8(name);
        Sizing s;
        EXPECT_FALSE(FindDiameterForSlope(pipes, material, false, 0.5, 1, 10, s.Q, s.prefix, s.calc, s.nominal, s.v));
        EXPECT_FALSE(PipeCapacity(pipes, material, false, 150, 1, 10, s.Q, s.prefix, s.calc, s.v));
        EXPECT_TRUE(std::isfinite(s.Q) && std::isfinite(s.v));
    }
    // A failed evaluation clears an earlier, much larger result instead of passing it on.
    for (const char* name : {"无糙率自定", "零管径", "无糙率管"}) {
        SCOPED_TRACE(name);
        Sizing s;
        s.Q = 1e9;
        s.v = 1;
        EXPECT_FALSE(FindDiameterForSlope(pipes, QString::fromUtf8(name), false, tiny, 1, 10, s.Q, s.prefix, s.calc,
                                          s.nominal, s.v));
        EXPECT_EQ(s.Q, 0);
        EXPECT_EQ(s.v, 0);
    }
    // Only the entries reached matter: the bad second entry is never read for a small flow.
    Sizing s;
    EXPECT_TRUE(FindDiameterForSlope(pipes, QStringLiteral("坏数据"), false, tiny, 1, 10, s.Q, s.prefix, s.calc,
                                     s.nominal, s.v));
    EXPECT_EQ(s.nominal, 100);
}

TEST_F(PipeCatalogTest, PipeCapacityOfListedDiameterOnly)
{
    const PipeCatalog pipes = catalog();
    const QString steel = QStringLiteral("镀锌钢管");
    Sizing s;
    ASSERT_TRUE(PipeCapacity(pipes, steel, true, 100, 0.8, 5, s.Q, s.prefix, s.calc, s.v));
    EXPECT_EQ(s.calc, 106);
    double A, P, R, v, Q;
    ASSERT_TRUE(CircularPipeFlow(0.012, 5, 0.8, 106, A, P, R, v, Q));
    EXPECT_EQ(s.Q, Q);
    EXPECT_EQ(s.v, v);
    EXPECT_EQ(s.prefix, QStringLiteral("DN"));

    Sizing missing;
    EXPECT_FALSE(PipeCapacity(pipes, steel, true, 110, 1, 5, missing.Q, missing.prefix, missing.calc, missing.v));
    EXPECT_EQ(missing.Q, -1);
    EXPECT_EQ(missing.calc, -1);
    EXPECT_EQ(missing.v, -1);
    EXPECT_EQ(missing.prefix, QStringLiteral("DN"));
}

TEST_F(PipeCatalogTest, FindSlopeStartsAtTwoPerMilleInWholeSteps)
{
    const PipeCatalog pipes = catalog();
    Sizing s;
    ASSERT_TRUE(FindSlopeForDiameter(pipes, QStringLiteral("机制排水铸铁管"), false, 150, 1e-6, 1, s.S, s.prefix,
                                     s.calc, s.v, s.Q));
    EXPECT_EQ(s.S, 2);

    const double need = fullFlow(0.013, 7.5, 150); // between 7 ‰ and 8 ‰
    ASSERT_TRUE(FindSlopeForDiameter(pipes, QStringLiteral("机制排水铸铁管"), false, 150, need, 1, s.S, s.prefix,
                                     s.calc, s.v, s.Q));
    EXPECT_EQ(s.S, 8);
    EXPECT_EQ(s.Q, fullFlow(0.013, 8, 150));
    EXPECT_EQ(s.calc, 150);
    EXPECT_EQ(s.prefix, QStringLiteral("DN"));

    // A diameter not in the list means the largest one.
    ASSERT_TRUE(FindSlopeForDiameter(pipes, QStringLiteral("PVC-U排水管"), true, 123, 1e-6, 1, s.S, s.prefix, s.calc,
                                     s.v, s.Q));
    EXPECT_EQ(s.calc, 299.6);
}

struct VelocityLimitCase
{
    const char* material;
    double diameter;
    double roughness;
    double limit;
};

class FindSlopeVelocityLimit : public PipeCatalogTest, public testing::WithParamInterface<VelocityLimitCase>
{
};

TEST_P(FindSlopeVelocityLimit, StopsAtFirstSlopeAboveTheLimitEvenIfItCarries)
{
    const VelocityLimitCase& c = GetParam();
    const PipeCatalog pipes = catalog();
    Sizing huge;
    EXPECT_FALSE(FindSlopeForDiameter(pipes, QString::fromUtf8(c.material), false, c.diameter, 1e6, 1, huge.S,
                                      huge.prefix, huge.calc, huge.v, huge.Q));
    EXPECT_GT(huge.v, c.limit);
    double A, P, R, v, Q;
    ASSERT_TRUE(CircularPipeFlow(c.roughness, huge.S - 1, 1, c.diameter, A, P, R, v, Q));
    EXPECT_LE(v, c.limit);

    // The flow that this first too-fast slope carries is still refused; the slope before is fine.
    Sizing s;
    EXPECT_FALSE(FindSlopeForDiameter(pipes, QString::fromUtf8(c.material), false, c.diameter, huge.Q, 1, s.S, s.prefix,
                                      s.calc, s.v, s.Q));
    EXPECT_EQ(s.S, huge.S);
    ASSERT_TRUE(FindSlopeForDiameter(pipes, QString::fromUtf8(c.material), false, c.diameter, Q, 1, s.S, s.prefix,
                                     s.calc, s.v, s.Q));
    EXPECT_EQ(s.S, huge.S - 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FindSlopeVelocityLimit,
                         testing::Values(VelocityLimitCase{"PVC-U排水管", 110, 0.009, 5},
                                         VelocityLimitCase{"HDPE双壁波纹管", 300, 0.01, 5},
                                         VelocityLimitCase{"机制排水铸铁管", 100, 0.013, 10},
                                         VelocityLimitCase{"焊接钢管", 200, 0.012, 10},
                                         VelocityLimitCase{"钢筋混凝土管", 300, 0.013, 10}),
    [](const auto& info) { return CaseName(info.index, QString::fromUtf8(info.param.material) + QString::number(info.param.diameter)); });

TEST_F(PipeCatalogTest, FindSlopeReadsCustomOverrideAndReportsExhaustionAsNotFound)
{
    // The slope search reads the same entry as the diameter list: the custom override, here
    // with twice the roughness, so four times the slope.
    writeCustom(QStringLiteral("[机制排水铸铁管]\nDiamter=150\nInnerDiamter=150\nCrudeRadio=0.026\nPipeType=铸铁管\n"));
    Sizing s;
    ASSERT_TRUE(FindSlopeForDiameter(catalog(), QStringLiteral("机制排水铸铁管"), false, 150, fullFlow(0.013, 7.4, 150),
                                     1, s.S, s.prefix, s.calc, s.v, s.Q));
    EXPECT_EQ(s.S, 30);

    // DN20 never gets faster than 10 m/s below 10001 ‰ and never carries 1 m³/s.
    EXPECT_FALSE(
        FindSlopeForDiameter(catalog(), QStringLiteral("镀锌钢管"), false, 20, 1, 1, s.S, s.prefix, s.calc, s.v, s.Q));
    EXPECT_EQ(s.S, 10001);
    EXPECT_LT(s.v, 10);

    s.Q = 1e9;
    EXPECT_FALSE(FindSlopeForDiameter(catalog(), QStringLiteral("无糙率管"), false, 100, 0.001, 1, s.S, s.prefix,
                                      s.calc, s.v, s.Q));
    EXPECT_EQ(s.Q, 0);
    EXPECT_FALSE(FindSlopeForDiameter(catalog(), QStringLiteral("自定义才有"), false, 100, 0.001, 1, s.S, s.prefix,
                                      s.calc, s.v, s.Q));
}

// Each faulty entry names its source, its material and the key that is wrong.
struct FaultCase
{
    const char* name;
    const char* section; // custom file text; empty: the fixture database row of `material`
    const char* material;
    const char* fault;   // empty: no fault
};

class PipeCatalogFault : public PipeCatalogTest, public testing::WithParamInterface<FaultCase>
{
};

TEST_P(PipeCatalogFault, NamesMaterialAndKey)
{
    writeCustom(QString::fromUtf8(GetParam().section));
    const PipeParams p = catalog().LookupPipeParams(QString::fromUtf8(GetParam().material));
    EXPECT_EQ(p.fault, QString::fromUtf8(GetParam().fault));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PipeCatalogFault,
    testing::Values(
        FaultCase{"Good", "[甲管]\nDiamter=100|150\nInnerDiamter=98|147\nCrudeRadio=0.013\n", "甲管", ""},
        FaultCase{"UnequalLists", "[甲管]\nDiamter=100|150|200\nInnerDiamter=98|147\nCrudeRadio=0.013\n", "甲管",
                  "自定义管道.ini 中管材“甲管”的公称直径（Diamter，3个）与内径（InnerDiamter，2个）个数不等"},
        FaultCase{"NoNumber", "[甲管]\nDiamter=100|1x0\nInnerDiamter=98|147\nCrudeRadio=0.013\n", "甲管",
                  "自定义管道.ini 中管材“甲管”的 Diamter 第2项“1x0”不是数值"},
        FaultCase{"ZeroInner", "[甲管]\nDiamter=100\nInnerDiamter=0\nCrudeRadio=0.013\n", "甲管",
                  "自定义管道.ini 中管材“甲管”的 InnerDiamter 第1项“0”不大于 0"},
        FaultCase{"Negative", "[甲管]\nDiamter=-100\nInnerDiamter=98\nCrudeRadio=0.013\n", "甲管",
                  "自定义管道.ini 中管材“甲管”的 Diamter 第1项“-100”不大于 0"},
        FaultCase{"NoDiameters", "[甲管]\nCrudeRadio=0.013\n", "甲管", "自定义管道.ini 中管材“甲管”没有公称直径（Diamter）"},
        FaultCase{"RoughnessNoNumber", "[甲管]\nDiamter=100\nInnerDiamter=98\nCrudeRadio=abc\n", "甲管",
                  "自定义管道.ini 中管材“甲管”的 CrudeRadio“abc”不是数值"},
        FaultCase{"RoughnessMissing", "[甲管]\nDiamter=100\nInnerDiamter=98\n", "甲管",
                  "自定义管道.ini 中管材“甲管”没有粗糙系数（CrudeRadio）"},
        FaultCase{"DatabaseRowWithoutRoughness", "", "无糙率管", "公式数据库中管材“无糙率管”没有粗糙系数（CrudeRadio）"},
        FaultCase{"DatabaseRowGood", "", "镀锌钢管", ""}, FaultCase{"Unknown", "", "没有的管", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipeCatalogTest, CustomSectionsNamedLikeDitchesAreIgnoredWithAMessage)
{
    writeCustom(QStringLiteral("[矩形明沟]\nDiamter=100\nInnerDiamter=100\nCrudeRadio=0.013\n[C管]\nDiamter=100\n"
                               "[梯形明沟]\nDiamter=100\n"));
    QStringList ignored;
    QStringList expected = FixtureMaterials;
    expected << QStringLiteral("C管");
    EXPECT_EQ(catalog().materialList(&ignored), expected);
    EXPECT_EQ(ignored, QStringList({QStringLiteral("自定义管道.ini 中的“梯形明沟”是明沟的名称，不能作为管材，已忽略"),
                                    QStringLiteral("自定义管道.ini 中的“矩形明沟”是明沟的名称，不能作为管材，已忽略")}));
    EXPECT_TRUE(catalog().LookupPipeParams(QStringLiteral("矩形明沟")).nominal.isEmpty());
}

} // namespace
