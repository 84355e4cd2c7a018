// The models behind the pipe optimiser, the ditch calculator and the pipe parameter editor.
#include "app_config.h"
#include "ditch_calculator.h"
#include "file_helpers.h"
#include "formula_db.h"
#include "hydraulics.h"
#include "ini_file.h"
#include "numbers.h"
#include "pipe_catalog.h"
#include "pipe_info_editor.h"
#include "pipe_optimizer.h"
#include "test_config.h"
#include "ui_services.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace {

// The two ditch entries that follow the pipe materials in the main window's outdoor list; the
// optimiser's own list leaves them out, as the opening test checks.
const QString Rect = QStringLiteral("矩形明沟");
const QString Trapezoid = QStringLiteral("梯形明沟");

// The fixture database, a custom pipe file in a fresh folder and a recording ui().
class ToolTest : public testing::Test
{
protected:
    // Runs before each test: the folder must exist, the fixture database is opened and every tool
    // model reports through the recorder.
    void SetUp() override
    {
        // An assertion here stops the test before any file is written into a folder that does not
        // exist.
        ASSERT_TRUE(m_dir.isValid());
        m_db.open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
        // The models reach their message boxes and balloons only through the global ui(), so
        // whatever they show lands in rec.
        setUi(&rec);
    }
    // Clears the global pointer so no later test can reach this fixture's recorder after it is
    // destroyed.
    void TearDown() override { setUi(nullptr); }

    // The custom pipe file lives inside the fresh temporary folder, so no test sees another test's
    // saved series.
    QString customFile() const { return m_dir.filePath(QStringLiteral("自定义管道.ini")); }
    void writeCustom(const QString& text) { writeAll(customFile(), text.toUtf8()); }

    // Members are initialised in declaration order, so m_dir must come before pipes, whose
    // initialiser calls customFile().
    QTemporaryDir m_dir;
    FormulaDb m_db;
    // Built in the member initialisers, before SetUp opens m_db.
    PipeCatalog pipes{m_db, customFile()};
    RecordingUiServices rec;
};

// Full-pipe capacity in L/s, written as the result line writes it.
QString capacityLs(double n, double slope, double d)
{
    double A, P, R, v, Q;
    EXPECT_TRUE(CircularPipeFlow(n, slope, 1, d, A, P, R, v, Q));
    return FormatFixed(2, Q * 1000);
}

// ---------------------------------------------------------------- pipe optimiser

struct FlowTextCase
{
    const char* name;
    double flow;
    const char* text;
};

// Each FlowTextCase becomes one test, named by its name field.
class OpeningFlowTable : public testing::TestWithParam<FlowTextCase>
{
};

TEST_P(OpeningFlowTable, RoundedHalfUpWithoutTrailingZeros)
{
    // OpeningFlowText rounds to two decimals, half up, and drops trailing zeros: 16.4999 gives
    // "16.50" and then "16.5", 7 gives "7", and 2.675 gives "2.68" even though the nearest double
    // lies just below 2.675.
    EXPECT_EQ(OpeningFlowText(GetParam().flow), QString::fromUtf8(GetParam().text));
}

// The name lambda turns each case's name into the test's suffix, so the names must be unique and
// valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Table, OpeningFlowTable,
                         testing::Values(FlowTextCase{"NoFlowYet", 0, "0"}, FlowTextCase{"Whole", 7, "7"},
                                         FlowTextCase{"OneDecimal", 16.4999, "16.5"},
                                         FlowTextCase{"HalfUp", 2.675, "2.68"},
                                         FlowTextCase{"Rounded", 16.4532, "16.45"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, OpeningTakesTheMainValuesAndFindsTheDiameter)
{
    // Roof and outdoor mode share this class; only the list and the index passed to open differ.
    PipeOptimizer tool(pipes);
    // Outdoor mode with a ditch selected in the main window: the copy selects its first pipe.
    QStringList main = pipes.materialList();
    main << Rect << Trapezoid;
    // The index points at 梯形明沟, which the optimiser's list does not contain, so it falls back to
    // the first pipe; 12.3456 L/s is shown as 12.35.
    tool.open(main, int(main.size()) - 1, QStringLiteral("5"), 12.3456, false);

    EXPECT_EQ(tool.materials, pipes.materialList());
    EXPECT_EQ(tool.material(), QStringLiteral("PVC-U排水管"));
    EXPECT_EQ(tool.flowText, QStringLiteral("12.35"));
    EXPECT_EQ(tool.slopeText, QStringLiteral("5"));
    // The fixture database's diameter series for PVC-U排水管, in the order the drop-down shows it.
    const QStringList dn = {"dn50", "dn75", "dn110", "dn160", "dn200", "dn250", "dn315"};
    EXPECT_EQ(tool.diameters, dn);
    // By inner diameter at 5 ‰: dn160 (152 mm) is the first to carry 12.35 L/s.
    ASSERT_GT(capacityLs(0.009, 5, 152).toDouble(), 12.35);
    ASSERT_LT(capacityLs(0.009, 5, 103.6).toDouble(), 12.35);

    // Index 3 is dn160 in the list above.
    EXPECT_EQ(tool.diameterIndex, 3);
    double A, P, R, v, Q;
    ASSERT_TRUE(CircularPipeFlow(0.009, 5, 1, 152, A, P, R, v, Q));
    // The result names the chosen pipe and its full-pipe capacity in L/s and m³/h, both with two
    // decimals.
    EXPECT_EQ(
        tool.resultLine,
        QStringLiteral("管径：dn160；排水能力：%1L/s(%2m3/h)").arg(FormatFixed(2, Q * 1000), FormatFixed(2, Q * 3600)));
    EXPECT_EQ(tool.diameters, dn); // the list keeps its entries
    // A successful opening shows no message box and no balloon.
    EXPECT_TRUE(rec.messages.isEmpty() && rec.balloons.isEmpty());
}

TEST_F(ToolTest, NoDesignFlowYetOpensQuietlyAndBadNumbersShowTheBalloon)
{
    PipeOptimizer tool(pipes);
    // The text the constructor puts in the result line; a refused calculation must leave it as it
    // is.
    const QString design = tool.resultLine;
    // With a flow of 0 there is nothing to search, so open keeps the constructor's result line.
    tool.open(pipes.materialList(), 0, QStringLiteral("10"), 0, false);
    EXPECT_EQ(tool.flowText, QStringLiteral("0"));
    EXPECT_EQ(tool.resultLine, design);
    EXPECT_TRUE(rec.balloons.isEmpty()); // the window is not visible yet

    // Zero, empty, letters, a negative number and an overflowing exponent are all refused in the
    // same way: one balloon at edt_Flow for 5000 ms, focus moved there, and the result line
    // untouched.
    for (const char* bad : {"0", "", "abc", "-3", "1e999"}) {
        // Each bad value must produce exactly one balloon, so the recorder is emptied first.
        rec.clear();
        tool.flowText = QString::fromUtf8(bad);
        tool.btn_CalcClick(true);
        ASSERT_EQ(rec.balloons.size(), 1) << bad;
        EXPECT_EQ(rec.balloons[0].anchor, QStringLiteral("edt_Flow"));
        EXPECT_EQ(rec.balloons[0].text, QStringLiteral("出错：[雨水流量]数值有误，请检查！"));
        EXPECT_EQ(rec.balloons[0].timeoutMs, 5000);
        EXPECT_EQ(tool.focusField, QStringLiteral("edt_Flow"));
        EXPECT_EQ(tool.resultLine, design);
    }
    rec.clear();
    tool.flowText = QStringLiteral("10");
    // A valid flow with a zero slope gives the slope field's own balloon instead.
    tool.slopeText = QStringLiteral("0");
    tool.btn_CalcClick(true);
    ASSERT_EQ(rec.balloons.size(), 1);
    EXPECT_EQ(rec.balloons[0].text, QStringLiteral("出错：[管道坡度]数值有误，请检查！"));
    EXPECT_EQ(tool.resultLine, design);
}

TEST_F(ToolTest, FlowUnitsAndSearchFailures)
{
    PipeOptimizer tool(pipes);
    tool.open(pipes.materialList(), 0, QStringLiteral("10"), 10, false);
    const QString inLs = tool.resultLine;
    // 36 m³/h ÷ 3.6 = 10 L/s, so unit 2 must give exactly the result line the 10 L/s opening gave.
    tool.flowText = QStringLiteral("36"); // m³/h, the same 10 L/s
    tool.flowUnit = 2;
    // Clearing the result line first proves that this click wrote it again.
    tool.resultLine.clear();
    tool.btn_CalcClick(true);
    EXPECT_EQ(tool.resultLine, inLs);

    // More than the largest diameter carries: the message, the result line stays.
    tool.flowUnit = 1;
    // This number parses as a finite value, so it passes the input check and reaches the search;
    // no diameter of the material carries it, so the search fails.
    tool.flowText = QStringLiteral("99999999999999999999");
    tool.btn_CalcClick(true);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.messages[0].title, QStringLiteral("出错"));
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("坡度太小，没有相应的管径，请增大坡度或选择其它管道材质"));
    // After the error box the earlier result still stands.
    EXPECT_EQ(tool.resultLine, inLs);
}

TEST_F(ToolTest, KnownDiameterNeedsAChosenDiameter)
{
    PipeOptimizer tool(pipes);
    tool.open(pipes.materialList(), 2, QStringLiteral("10"), 10, false);
    const QString before = tool.resultLine;
    // In known-diameter mode the tool searches for a slope, and it needs a diameter to do that.
    tool.byDiameter = true;
    // With no diameter selected, the tool shows a balloon at the drop-down and never starts a
    // search with diameter 0.
    tool.diameterIndex = -1;
    tool.btn_CalcClick(true);
    EXPECT_TRUE(rec.messages.isEmpty()); // no search with diameter 0
    ASSERT_EQ(rec.balloons.size(), 1);
    EXPECT_EQ(rec.balloons[0].anchor, QStringLiteral("cbb_Diameter"));
    EXPECT_EQ(tool.resultLine, before);

    // 机制排水铸铁管 DN150 (n = 0.013) for 11.5 L/s.
    tool.byInner = false;
    tool.diameterIndex = 3;
    tool.flowText = QStringLiteral("11.5");
    tool.btn_CalcClick(true);
    double A, P, R, v, Q6, Q5;
    CircularPipeFlow(0.013, 6, 1, 150, A, P, R, v, Q6);
    CircularPipeFlow(0.013, 5, 1, 150, A, P, R, v, Q5);
    // 5 ‰ falls short of 11.5 L/s and 6 ‰ carries it, so the expected 6.00 is the first whole
    // per-mille slope with enough capacity.
    ASSERT_TRUE(Q5 < 0.0115 && Q6 >= 0.0115);
    // The slope found is also written back into the slope field.
    EXPECT_EQ(tool.slopeText, QStringLiteral("6.00"));
    EXPECT_EQ(tool.resultLine, QStringLiteral("坡度：6.00‰；排水能力：%1L/s(%2m3/h)")
                                   .arg(FormatFixed(2, Q6 * 1000), FormatFixed(2, Q6 * 3600)));
}

// A 100 mm pipe has A = π·0.05² ≈ 0.007854 m², so 31.4 L/s is 4.0 m/s, 55 L/s is 7.0 m/s and 94
// L/s is 11.97 m/s.
struct LimitCase
{
    const char* name;
    const char* pipeType;
    double flowLs; // through a 100 mm pipe
    bool found;
};

class VelocityLimitTool : public ToolTest, public testing::WithParamInterface<LimitCase>
{
};

// 100 mm at 4, 7 and 12 m/s: plastic stops at 5 m/s, metal at 10 m/s.
TEST_P(VelocityLimitTool, KnownDiameterStopsAtTheVelocityLimit)
{
    const LimitCase& c = GetParam();
    // A one-diameter custom material, written with the same keys the saving test expects in the
    // file, so its pipe type alone decides which velocity limit applies.
    writeCustom(QStringLiteral("[试验管]\nDiamter=100\nInnerDiamter=100\nPrefix=DN\nCrudeRadio=0.01\nPipeType=%1\n")
                    .arg(QString::fromUtf8(c.pipeType)));
    PipeOptimizer tool(pipes);
    QStringList main = pipes.materialList();
    // The material comes from the custom file, so it is looked up by name rather than by a fixed
    // index.
    tool.open(main, int(main.indexOf(QStringLiteral("试验管"))), QStringLiteral("10"), 1, false);
    // Drops anything the opening search reported, so only the known-diameter click is checked.
    rec.clear();
    tool.byDiameter = true;
    // The only diameter of the test material.
    tool.diameterIndex = 0;
    tool.flowText = QString::number(c.flowLs);
    tool.btn_CalcClick(true);
    if (c.found) {
        EXPECT_TRUE(rec.messages.isEmpty());
        EXPECT_TRUE(tool.resultLine.startsWith(QStringLiteral("坡度："))) << tool.resultLine.toStdString();
    } else {
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_EQ(rec.messages[0].title, QStringLiteral("出错"));
        EXPECT_EQ(rec.messages[0].text, QStringLiteral("管径太小，超出流速限制：金属管10m/s;非金属管5m/s"));
    }
}

// Plastic at 4 m/s passes and at 7 m/s fails; cast iron and steel count as metal and pass at 7
// m/s, while cast iron fails at 12 m/s.
INSTANTIATE_TEST_SUITE_P(Table, VelocityLimitTool,
                         testing::Values(LimitCase{"Plastic4ms", "塑料管", 31.4, true},
                                         LimitCase{"Plastic7ms", "塑料管", 55, false},
                                         LimitCase{"CastIron7ms", "铸铁管", 55, true},
                                         LimitCase{"Steel7ms", "钢管", 55, true},
                                         LimitCase{"CastIron12ms", "铸铁管", 94, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drop-down and the search must read the same series, including a custom section that
// overrides a database material.
TEST_F(ToolTest, ListedDiametersAreTheSearchedOnesAlsoForCustomMaterials)
{
    // A material of the user's own and an overridden database material with another series.
    writeCustom(QStringLiteral("[自己的管]\nDiamter=100|150|200\nInnerDiamter=96|144|192\nPrefix=de\n"
                               "CrudeRadio=0.011\nPipeType=塑料管\n"
                               "[机制排水铸铁管]\nDiamter=125|175\nInnerDiamter=125|175\nPrefix=DN\n"
                               "CrudeRadio=0.013\nPipeType=铸铁管\n"));
    const QStringList main = pipes.materialList();
    PipeOptimizer tool(pipes);
    tool.open(main, int(main.indexOf(QStringLiteral("自己的管"))), QStringLiteral("10"), 12, false);
    EXPECT_EQ(tool.diameters, QStringList({"de100", "de150", "de200"}));
    ASSERT_GE(tool.diameterIndex, 0);
    // The diameter in the result is an entry of the listed series, de100 to de200, not of any
    // database series.
    EXPECT_TRUE(tool.resultLine.startsWith(QStringLiteral("管径：") + tool.diameters[tool.diameterIndex]));

    tool.byDiameter = true;
    tool.diameterIndex = 1;
    tool.btn_CalcClick(true);
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(tool.resultLine.startsWith(QStringLiteral("坡度："))) << tool.resultLine.toStdString();

    // The overridden cast-iron material now lists only DN125 and DN175 from the custom file.
    tool.materialIndex = int(main.indexOf(QStringLiteral("机制排水铸铁管")));
    tool.byDiameter = false;
    // Changing the material reloads the diameter list and runs the diameter search again, because
    // byDiameter was switched off first.
    tool.cbb_PipeChange(true);
    EXPECT_EQ(tool.diameters, QStringList({"DN125", "DN175"}));
    ASSERT_GE(tool.diameterIndex, 0);
    EXPECT_TRUE(tool.resultLine.startsWith(QStringLiteral("管径：") + tool.diameters[tool.diameterIndex]));
}

// A message box runs its own event loop; a calculation asked for meanwhile is ignored.
class ReentrantUi : public RecordingUiServices
{
public:
    // Called from inside showMessage, where a real modal box would still be running its event
    // loop.
    std::function<void()> onMessage;
    void showMessage(MsgIcon icon, const QString& title, const QString& text) override
    {
        // The message is recorded first, so the count includes it even when onMessage clicks
        // again.
        RecordingUiServices::showMessage(icon, title, text);
        if (onMessage)
            onMessage();
    }
};

TEST_F(ToolTest, CalculationRequestedWhileOneRunsIsIgnored)
{
    ReentrantUi reentrant;
    setUi(&reentrant);
    PipeOptimizer tool(pipes);
    // A flow of 1e9 L/s makes the opening search fail, which shows that the failure path reaches
    // showMessage.
    tool.open(pipes.materialList(), 0, QStringLiteral("10"), 1e9, false);
    ASSERT_EQ(reentrant.messages.size(), 1); // no diameter carries 1e9 L/s
    // During the box the tool is still calculating, so the nested click must add no message: the
    // count goes from 1 to 2, not 3.
    reentrant.onMessage = [&] {
        EXPECT_TRUE(tool.isCalcing());
        tool.btn_CalcClick(true);
    };
    tool.btn_CalcClick(true);
    EXPECT_EQ(reentrant.messages.size(), 2);
    // The flag is cleared once the outer calculation returns, so later clicks work again.
    EXPECT_FALSE(tool.isCalcing());

    DitchCalculator ditch;
    // 1e308 × 1e308 overflows a double, and the ditch calculator reports that in a message box.
    ditch.widthText = QStringLiteral("1e308"); // overflows: the error box
    ditch.depthText = QStringLiteral("1e308");
    // The nested ditch click is ignored in the same way, leaving one new message.
    reentrant.onMessage = [&] { ditch.btn_CalcClick(); };
    ditch.btn_CalcClick();
    EXPECT_EQ(reentrant.messages.size(), 3);
    EXPECT_FALSE(ditch.isCalcing());
    // Points ui() back at the fixture's recorder before reentrant goes out of scope.
    setUi(&rec);
}

// ---------------------------------------------------------------- ditch calculator

TEST(DitchCalculator, DesignValuesGiveTheOpeningResult)
{
    RecordingUiServices rec;
    setUi(&rec);
    DitchCalculator ditch;
    // The constructor fills in the design values, so a first click computes the rectangle without
    // any input.
    ditch.btn_CalcClick();
    // b 0.40, h 0.20, S 0.005, n 0.013: A 0.08 m², R 0.1 m.
    const double v = std::pow(0.1, 2.0 / 3.0) * std::sqrt(0.005) / 0.013;
    EXPECT_NEAR(v, 1.1719, 1e-4);
    // 0.09375 m³/s is 93.75 L/s and 337.50 m³/h, and v is rounded to 1.17.
    EXPECT_EQ(ditch.resultLine, QStringLiteral("流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"));
    EXPECT_TRUE(rec.balloons.isEmpty());

    // The trapezoid reads its side slope; the rectangle never does.
    ditch.sideSlopeText = QStringLiteral("0");
    ditch.btn_CalcClick();
    EXPECT_TRUE(rec.balloons.isEmpty());
    // Shape 1 is the trapezoid, which reads the side slope and refuses 0.
    ditch.shape = 1;
    ditch.btn_CalcClick();
    ASSERT_EQ(rec.balloons.size(), 1);
    EXPECT_EQ(rec.balloons[0].anchor, QStringLiteral("edt_BianPoXiShu"));
    EXPECT_EQ(rec.balloons[0].text, QStringLiteral("出错：[边坡系数]数值有误，请检查！"));
    setUi(nullptr);
}

struct DitchFieldCase
{
    const char* name;
    // A pointer to a QString member, so one test body can put the bad text into whichever input
    // the case names.
    QString DitchCalculator::*field;
    const char* anchor;
    const char* label;
    // The mode the case runs in.
    bool byFlow;
};

class DitchBadNumber : public testing::TestWithParam<DitchFieldCase>
{
};

TEST_P(DitchBadNumber, BalloonAtTheFieldAndNoNewResult)
{
    const DitchFieldCase& c = GetParam();
    RecordingUiServices rec;
    setUi(&rec);
    // Empty, letters, zero, negative and a number with two decimal points must each be refused at
    // the field.
    for (const char* bad : {"", "abc", "0", "-1", "0.2.1"}) {
        rec.clear();
        // A fresh calculator for each value keeps one refusal from affecting the next.
        DitchCalculator ditch;
        ditch.byFlow = c.byFlow;
        ditch.*(c.field) = QString::fromUtf8(bad);
        // Taken after the bad text is set, so the check below shows the refused click did not
        // touch the result.
        const QString before = ditch.resultLine;
        ditch.btn_CalcClick();
        ASSERT_EQ(rec.balloons.size(), 1) << bad;
        EXPECT_EQ(rec.balloons[0].anchor, QString::fromUtf8(c.anchor));
        EXPECT_EQ(rec.balloons[0].text,
                  QStringLiteral("出错：") + QString::fromUtf8(c.label) + QStringLiteral("数值有误，请检查！"));
        EXPECT_EQ(ditch.focusField, QString::fromUtf8(c.anchor));
        EXPECT_EQ(ditch.resultLine, before);
    }
    setUi(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DitchBadNumber,
    testing::Values(DitchFieldCase{"Width", &DitchCalculator::widthText, "edt_GouKuan", "[沟宽]", false},
                    DitchFieldCase{"Roughness", &DitchCalculator::roughnessText, "edt_CuCaoXiShu", "[粗糙系数]", false},
                    DitchFieldCase{"Gradient", &DitchCalculator::gradientText, "edt_ShuiLiPoJiang", "[水力坡降]", true},
                    DitchFieldCase{"Depth", &DitchCalculator::depthText, "edt_ShuiShen", "[沟深]", false},
                    DitchFieldCase{"Flow", &DitchCalculator::flowText, "edt_LiuLiang", "[流量]", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase
{
    const char* name;
    // 0 is the rectangle, 1 the trapezoid.
    int shape;
    const char* depth;
    // Index into inUnit below: 0 is L/s, 1 is m³/s, 2 is m³/h.
    int unit;
};

class DitchRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

// The flow at a depth, asked for as a flow, gives that depth back (or the next millimetre).
TEST_P(DitchRoundTrip, DepthForTheFlowAtADepth)
{
    const RoundTripCase& c = GetParam();
    RecordingUiServices rec;
    setUi(&rec);
    DitchCalculator ditch;
    ditch.shape = c.shape;
    ditch.depthText = QString::fromUtf8(c.depth);
    double A, P, R, v, Q;
    // The reference flow assumes a side slope of 2 for the trapezoid and 0 for the rectangle,
    // together with the calculator's design gradient 0.005, n 0.013 and width 0.4 m.
    const double m = c.shape == 1 ? 2.0 : 0.0;
    ASSERT_TRUE(ChannelFlow(m, 0.005, 0.013, ditch.depthText.toDouble(), 0.4, A, P, R, v, Q));
    ditch.btn_CalcClick();
    EXPECT_EQ(ditch.resultLine,
              Fmt(QStringLiteral("流量：%.2f L/s (%.2f m3/h) 流速：%.2f m/s"), {Q * 1000, Q * 3600, v}));

    // The same flow expressed in each of the three units.
    const double inUnit[3] = {Q * 1000, Q, Q * 3600};
    ditch.byFlow = true;
    ditch.flowUnit = c.unit;
    // Seventeen significant digits make the decimal text parse back to exactly the same double.
    ditch.flowText = QString::number(inUnit[c.unit], 'g', 17);
    ditch.btn_CalcClick();
    // The depth is the text after 有效水深： up to the next space.
    const QString depth = ditch.resultLine.section(QStringLiteral("有效水深："), 1).section(u' ', 0, 0);
    const double expected = ditch.depthText.toDouble();
    // The search may return the given depth or one millimetre more, e.g. 1.234 to 1.235 for the
    // deep trapezoid; 1e-9 absorbs the decimal rounding of the shown value.
    EXPECT_GE(depth.toDouble(), expected - 1e-9) << ditch.resultLine.toStdString();
    EXPECT_LE(depth.toDouble(), expected + 0.001 + 1e-9) << ditch.resultLine.toStdString();
    EXPECT_TRUE(ditch.resultLine.endsWith(QStringLiteral(" m/s")));
    EXPECT_TRUE(rec.balloons.isEmpty() && rec.messages.isEmpty());
    setUi(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DitchRoundTrip,
                         testing::Values(RoundTripCase{"RectLs", 0, "0.20", 0}, RoundTripCase{"RectM3s", 0, "0.35", 1},
                                         RoundTripCase{"TrapezoidM3h", 1, "0.20", 2},
                                         RoundTripCase{"TrapezoidDeep", 1, "1.234", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DitchCalculator, FlowNoDepthCarries)
{
    RecordingUiServices rec;
    setUi(&rec);
    DitchCalculator ditch;
    ditch.byFlow = true;
    // A gradient of 1e-10 on a 0.01 m wide ditch with 1e8 m³/s cannot be carried at any depth up
    // to 1000 m.
    ditch.gradientText = QStringLiteral("0.0000000001");
    ditch.widthText = QStringLiteral("0.01");
    ditch.flowUnit = 1;
    ditch.flowText = QStringLiteral("100000000");
    ditch.btn_CalcClick();
    // That case ends the calculation with a note in the result line, not a message box.
    EXPECT_EQ(ditch.resultLine, QStringLiteral("有效水深大于1000m，取消计算"));
    setUi(nullptr);
}

// ---------------------------------------------------------------- pipe parameter editor

PipeSeries goodSeries()
{
    // Passes validation, as the acceptance test shows: two rows rising in both columns, n 0.009
    // and a plastic pipe type.
    PipeSeries s;
    s.name = QStringLiteral("PE100");
    s.prefix = QStringLiteral("dn");
    s.roughness = QStringLiteral("0.009");
    s.pipeType = QStringLiteral("塑料管");
    s.rows = {{QStringLiteral("110"), QStringLiteral("97.8")}, {QStringLiteral("160"), QStringLiteral("141.0")}};
    return s;
}

struct SeriesCase
{
    const char* name;
    // Breaks one thing in a copy of goodSeries.
    std::function<void(PipeSeries&)> change;
    // Where the problem must be reported: the editor control, plus row and column for a grid cell;
    // -1 when it is not a cell.
    const char* field;
    int row;
    int column;
};

class SeriesValidation : public testing::TestWithParam<SeriesCase>
{
};

TEST_P(SeriesValidation, RefusesWhatTheCatalogueCannotUse)
{
    const SeriesCase& c = GetParam();
    PipeSeries s = goodSeries();
    c.change(s);
    SeriesProblem problem;
    const QStringList known = {QStringLiteral("PVC-U排水管"), QStringLiteral("镀锌钢管")};
    // The name check trims spaces, so "  " is empty and " 梯形明沟 " is a ditch name. Brackets and '='
    // are refused, and a name that matches a known material only when letter case is ignored is
    // also refused.
    EXPECT_FALSE(ValidatePipeSeries(s, known, problem));
    EXPECT_EQ(problem.field, QString::fromUtf8(c.field));
    EXPECT_EQ(problem.row, c.row);
    // In the grid, a value must be a positive number with no letters or '|'. Nominal diameters
    // must rise strictly, so "110.0" after 110 is refused as a duplicate, and inner diameters must
    // rise too. After the swap, row 1 is the first row out of order.
    EXPECT_EQ(problem.column, c.column);
    EXPECT_FALSE(problem.text.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeriesValidation,
    testing::Values(
        SeriesCase{"EmptyName", [](PipeSeries& s) { s.name = QStringLiteral("  "); }, "cbb_Pipe", -1, -1},
        SeriesCase{"Bracket", [](PipeSeries& s) { s.name = QStringLiteral("PE[1]"); }, "cbb_Pipe", -1, -1},
        SeriesCase{"Equals", [](PipeSeries& s) { s.name = QStringLiteral("PE=1"); }, "cbb_Pipe", -1, -1},
        SeriesCase{"RectDitch", [](PipeSeries& s) { s.name = QStringLiteral("矩形明沟"); }, "cbb_Pipe", -1, -1},
        SeriesCase{"TrapezoidDitch", [](PipeSeries& s) { s.name = QStringLiteral(" 梯形明沟 "); }, "cbb_Pipe", -1, -1},
        SeriesCase{"OtherLetterCase", [](PipeSeries& s) { s.name = QStringLiteral("pvc-u排水管"); }, "cbb_Pipe", -1,
                   -1},
        SeriesCase{"HazenWilliams", [](PipeSeries& s) { s.roughness = QStringLiteral("130"); }, "edt_HW", -1, -1},
        SeriesCase{"TooSmoothN", [](PipeSeries& s) { s.roughness = QStringLiteral("0.004"); }, "edt_HW", -1, -1},
        SeriesCase{"TooRoughN", [](PipeSeries& s) { s.roughness = QStringLiteral("0.051"); }, "edt_HW", -1, -1},
        SeriesCase{"EmptyN", [](PipeSeries& s) { s.roughness.clear(); }, "edt_HW", -1, -1},
        SeriesCase{"NoRows", [](PipeSeries& s) { s.rows.clear(); }, "StringGrid1", -1, -1},
        SeriesCase{"EmptyCell", [](PipeSeries& s) { s.rows[1].inner.clear(); }, "StringGrid1", 1, 1},
        SeriesCase{"Letters", [](PipeSeries& s) { s.rows[0].nominal = QStringLiteral("dn110"); }, "StringGrid1", 0, 0},
        SeriesCase{"ListSeparator", [](PipeSeries& s) { s.rows[0].inner = QStringLiteral("97|98"); }, "StringGrid1", 0,
                   1},
        SeriesCase{"Negative", [](PipeSeries& s) { s.rows[0].nominal = QStringLiteral("-110"); }, "StringGrid1", 0, 0},
        SeriesCase{"Zero", [](PipeSeries& s) { s.rows[1].inner = QStringLiteral("0"); }, "StringGrid1", 1, 1},
        SeriesCase{"Descending", [](PipeSeries& s) { s.rows.swapItemsAt(0, 1); }, "StringGrid1", 1, 0},
        SeriesCase{"Duplicate", [](PipeSeries& s) { s.rows[1].nominal = QStringLiteral("110.0"); }, "StringGrid1", 1,
                   0},
        SeriesCase{"InnerDescending", [](PipeSeries& s) { s.rows[1].inner = QStringLiteral("90"); }, "StringGrid1", 1,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeriesValidation, AcceptsASoundSeriesAndAnExactOverride)
{
    SeriesProblem problem;
    const QStringList known = {QStringLiteral("PVC-U排水管")};
    EXPECT_TRUE(ValidatePipeSeries(goodSeries(), known, problem)) << problem.text.toStdString();
    PipeSeries s = goodSeries();
    s.name = QStringLiteral("PVC-U排水管");
    s.roughness = QStringLiteral(" 0.05 ");
    s.rows[0].nominal = QStringLiteral(" 110 ");
    // An exact match of a known name is accepted as an override. Spaces around the numbers are
    // trimmed, and 0.05 is still an accepted n.
    EXPECT_TRUE(ValidatePipeSeries(s, known, problem)) << problem.text.toStdString();
}

TEST_F(ToolTest, SavingWritesOneSectionAndKeepsTheRest)
{
    const QByteArray before = "; 自己的管道\n[甲管]\nDiamter=1|2\nInnerDiamter=1|2\nExtra=x\n\n[乙管]\nDiamter=5\n";
    writeAll(customFile(), before);
    PipeSeries s = goodSeries();
    // A new name is appended as a section of its own.
    WriteCustomPipeSection(customFile(), s);
    s.name = QStringLiteral("甲管");
    s.rows = {{QStringLiteral("3"), QStringLiteral("2.5")}};
    // An existing name is rewritten in place.
    WriteCustomPipeSection(customFile(), s);

    // In 甲管 the two lists are replaced, Extra is kept and the missing keys are added after the
    // existing ones; the comment and 乙管 are unchanged, and a blank line separates the appended
    // PE100 section.
    EXPECT_EQ(readAll(customFile()).toStdString(),
              std::string("; 自己的管道\n[甲管]\nDiamter=3\nInnerDiamter=2.5\nExtra=x\nPrefix=dn\nCrudeRadio=0.009\n"
                          "PipeType=塑料管\n\n[乙管]\nDiamter=5\n\n"
                          "[PE100]\nDiamter=110|160\nInnerDiamter=97.8|141.0\nPrefix=dn\nCrudeRadio=0.009\n"
                          "PipeType=塑料管\n"));
    // Every lookup sees the saved values at once.
    const PipeParams p = pipes.LookupPipeParams(QStringLiteral("PE100"));
    EXPECT_EQ(p.nominal, QStringList({"110", "160"}));
    EXPECT_DOUBLE_EQ(p.roughness, 0.009);
    EXPECT_TRUE(pipes.materialList().contains(QStringLiteral("PE100")));
}

TEST_F(ToolTest, EditorNewMaterialFromScratchIsUsedByTheSearches)
{
    PipeInfoEditor editor(pipes);
    // Index 0 is PVC-U排水管, the database material with seven rows.
    editor.open(pipes.materialList(), 0);
    EXPECT_EQ(editor.rows.size(), 7);
    // Typing a name that is not known clears the values and resets the pipe type, so the series is
    // built from scratch.
    editor.materialTextEdited(QStringLiteral("PE100"));
    EXPECT_TRUE(editor.prefix.isEmpty() && editor.roughness.isEmpty() && editor.rows.isEmpty());
    EXPECT_EQ(editor.pipeTypeIndex, 0);

    editor.prefix = QStringLiteral("dn");
    editor.roughness = QStringLiteral("0.009");
    // addRow makes the new row current, so rows[currentRow] is the row just added.
    editor.addRow();
    editor.rows[editor.currentRow] = {QStringLiteral("110"), QStringLiteral("97.8")};
    editor.addRow();
    editor.rows[editor.currentRow] = {QStringLiteral("160"), QStringLiteral("141.0")};
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0].title, QStringLiteral("确认"));
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("保存成功"));
    EXPECT_EQ(rec.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(editor.savedName(), QStringLiteral("PE100"));
    // The roof list has no ditch entries, so the saved name goes last.
    EXPECT_EQ(editor.materials.last(), QStringLiteral("PE100"));

    double Q, calc, nominal, v;
    QString prefix;
    // The search finds the editor's first row, 110 with inner 97.8, which shows that the saved
    // series is used.
    ASSERT_TRUE(FindDiameterForSlope(pipes, QStringLiteral("PE100"), true, 0.005, 1, 10, Q, prefix, calc, nominal, v));
    EXPECT_EQ(nominal, 110);
    EXPECT_EQ(calc, 97.8);
    EXPECT_EQ(prefix, QStringLiteral("dn"));
}

TEST_F(ToolTest, EditorSavingADatabaseMaterialCopiesItsValues)
{
    PipeInfoEditor editor(pipes);
    // Index 3 is 镀锌钢管, pipe type index 2 is 钢管.
    editor.open(pipes.materialList(), 3); // 镀锌钢管
    EXPECT_EQ(editor.materialText, QStringLiteral("镀锌钢管"));
    EXPECT_EQ(editor.roughness, QStringLiteral("0.012"));
    EXPECT_EQ(editor.pipeTypeIndex, 2);
    // Saving an unchanged database material copies all its values into a custom section.
    ASSERT_TRUE(editor.save());
    const IniFile written(customFile());
    EXPECT_EQ(written.value(QStringLiteral("镀锌钢管"), QStringLiteral("Diamter")),
              QStringLiteral("20|25|32|40|50|65|80|100|125|150"));
    EXPECT_EQ(written.value(QStringLiteral("镀锌钢管"), QStringLiteral("InnerDiamter")),
              QStringLiteral("21.25|27|35.75|41|53|68|80.5|106|131|156"));
    EXPECT_EQ(written.value(QStringLiteral("镀锌钢管"), QStringLiteral("Prefix")), QStringLiteral("DN"));
    EXPECT_EQ(written.value(QStringLiteral("镀锌钢管"), QStringLiteral("CrudeRadio")), QStringLiteral("0.012"));
    EXPECT_EQ(written.value(QStringLiteral("镀锌钢管"), QStringLiteral("PipeType")), QStringLiteral("钢管"));

    // From now on the custom values win.
    editor.roughness = QStringLiteral("0.02");
    ASSERT_TRUE(editor.save());
    // The second save overrides the database n, and lookups return it at once.
    EXPECT_DOUBLE_EQ(pipes.LookupPipeParams(QStringLiteral("镀锌钢管")).roughness, 0.02);
    EXPECT_EQ(editor.materials, pipes.materialList()); // no second entry
}

TEST_F(ToolTest, EditorRefusesBadSeriesAndLeavesTheFile)
{
    const QByteArray before = "[镀锌钢管]\nDiamter=20\nInnerDiamter=21\nPrefix=DN\nCrudeRadio=0.012\nPipeType=钢管\n";
    writeAll(customFile(), before);
    PipeInfoEditor editor(pipes);
    editor.open(pipes.materialList(), 3);
    editor.roughness = QStringLiteral("130"); // a Hazen-Williams value
    // n = 130 is refused: the file keeps its bytes, an error box titled 错误 appears and lastProblem
    // names the n field.
    EXPECT_FALSE(editor.save());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("出错：粗糙系数 n")))
        << rec.messages[0].text.toStdString();
    EXPECT_EQ(editor.lastProblem.field, QStringLiteral("edt_HW"));
    EXPECT_EQ(readAll(customFile()), before);

    // A write that fails (no such folder) is reported, nothing is thrown.
    rec.clear();
    // The folder does not exist, so the write cannot succeed.
    PipeCatalog elsewhere(m_db, m_dir.filePath(QStringLiteral("没有的文件夹/自定义管道.ini")));
    PipeInfoEditor lost(elsewhere);
    lost.open(elsewhere.materialList(), 0);
    EXPECT_FALSE(lost.save());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("出错：无法写入文件")))
        << rec.messages[0].text.toStdString();
}

TEST_F(ToolTest, EditorRowCommands)
{
    PipeInfoEditor editor(pipes);
    editor.open(pipes.materialList(), 2); // 机制排水铸铁管: 50 .. 300
    // For 机制排水铸铁管, rows[1] is 75, rows[2] is 100 and rows[3] is 150.
    const auto original = editor.rows;
    editor.currentRow = 0;
    editor.moveUp(); // the first row cannot pass the title row
    EXPECT_EQ(editor.rows, original);
    editor.currentRow = int(original.size()) - 1;
    // The last row cannot move further down.
    editor.moveDown();
    EXPECT_EQ(editor.rows, original);

    editor.currentRow = 1;
    editor.moveDown();
    // Row 1 (75) moves down twice and ends at index 3, and currentRow follows it; two moves up
    // restore the order.
    editor.moveDown(); // the mark moves with the row
    EXPECT_EQ(editor.currentRow, 3);
    EXPECT_EQ(editor.rows[3].nominal, QStringLiteral("75"));
    editor.moveUp();
    editor.moveUp();
    EXPECT_EQ(editor.rows, original);

    // confirmAnswers are used in order: the first question is answered no, the second yes.
    rec.confirmAnswers = {false, true};
    editor.currentRow = 2;
    editor.deleteRow();
    EXPECT_EQ(editor.rows, original);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(rec.messages[0].title, QStringLiteral("确认"));
    // The question shows the current row's nominal and inner diameter.
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("确定删除[直径-100 计算内径-100]吗？"));
    editor.deleteRow();
    EXPECT_EQ(editor.rows.size(), original.size() - 1);
    // After deleting 100 at index 2, the former row 3 (150) takes its place.
    EXPECT_EQ(editor.rows[2].nominal, QStringLiteral("150"));
}

TEST_F(ToolTest, EditorShowsUnequalHandEditedLists)
{
    // The nominal list has three entries and the inner list one, and the pipe type is not a known
    // type.
    writeCustom(QStringLiteral("[手改管]\nDiamter=100|150|200\nInnerDiamter=98\nCrudeRadio=0.01\nPipeType=不知道\n"));
    PipeInfoEditor editor(pipes);
    editor.open(pipes.materialList(), int(pipes.materialList().indexOf(QStringLiteral("手改管"))));
    // One row per nominal diameter; an inner diameter with no entry is shown empty, and an unknown
    // pipe type shows index 0.
    ASSERT_EQ(editor.rows.size(), 3);
    EXPECT_EQ(editor.rows[0], (PipeSeries::Row{QStringLiteral("100"), QStringLiteral("98")}));
    EXPECT_EQ(editor.rows[2], (PipeSeries::Row{QStringLiteral("200"), QString()}));
    EXPECT_EQ(editor.pipeTypeIndex, 0);
    EXPECT_FALSE(editor.save()); // the empty inner diameter is named
    // The first empty cell is the inner diameter of row 1 (150).
    EXPECT_EQ(editor.lastProblem.row, 1);
    EXPECT_EQ(editor.lastProblem.column, 1);
}

struct InsertCase
{
    const char* name;
    QStringList list;
    const char* material;
    QStringList expected;
    int position;
};

class InsertSavedTable : public testing::TestWithParam<InsertCase>
{
};

TEST_P(InsertSavedTable, AheadOfTheDitchEntries)
{
    QStringList list = GetParam().list;
    // InsertSavedMaterial returns the name's index. A new name goes in front of the first ditch
    // entry, or last if there is none. A name already present, even in another letter case, leaves
    // the list unchanged and returns its index.
    EXPECT_EQ(InsertSavedMaterial(list, QString::fromUtf8(GetParam().material)), GetParam().position);
    EXPECT_EQ(list, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InsertSavedTable,
    testing::Values(InsertCase{"Roof", {"A", "B"}, "C", {"A", "B", "C"}, 2},
                    InsertCase{"Outdoor", {"A", "矩形明沟", "梯形明沟"}, "C", {"A", "C", "矩形明沟", "梯形明沟"}, 1},
                    InsertCase{"Present", {"A", "B"}, "B", {"A", "B"}, 1},
                    InsertCase{"OtherCase", {"pe", "B"}, "PE", {"pe", "B"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
