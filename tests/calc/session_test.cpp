#include "case_name.h"
#include "session_fixture.h"

#include "app_config.h"
#include "db_builder.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

// ---------------------------------------------------------------- database start-up

TEST(SessionStartup, MissingFileWrongKeyAndVersion)
{
    RecordingUiServices rec;
    setUi(&rec);
    QTemporaryDir dir;
    const QString options = QStringLiteral("value\n%1\n2026/01/01\n");
    const QString good = buildTestDatabase(dir.path() + "/good", {{"options", options.arg("2.15")}});
    const QString old = buildTestDatabase(dir.path() + "/old", {{"options", options.arg("2.14")}});
    const QString short_ = buildTestDatabase(dir.path() + "/short", {{"options", "value\n2.15\n"}});
    ASSERT_FALSE(good.isEmpty());

    struct Case
    {
        QString file;
        QByteArray key;
        bool loads;
        QString title;
        QString message; // prefix; empty: no message at all
    } cases[] = {
        {good, AppConfig::DatabasePassPhrase, true, {}, {}},
        {dir.path() + "/none.db", AppConfig::DatabasePassPhrase, false, "信息", "程序文件损坏，请重新下载新程序文件！"},
        {good, "not the key", false, "错误", "出错："},
        {old, AppConfig::DatabasePassPhrase, false, {}, {}},
        {short_, AppConfig::DatabasePassPhrase, false, "错误", "出错：公式数据库缺少数据更新日期"},
    };
    for (const Case& c : cases) {
        rec.clear();
        StormCalcSession s;
        s.StormDbFile = c.file;
        s.passPhrase = c.key;
        EXPECT_EQ(s.LoadFormulaDatabase(), c.loads) << c.file.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.messages.isEmpty()) << c.file.toStdString();
        } else {
            ASSERT_EQ(rec.messages.size(), 1) << c.file.toStdString();
            EXPECT_EQ(rec.messages[0].title, c.title);
            EXPECT_TRUE(rec.messages[0].text.startsWith(c.message)) << rec.messages[0].text.toStdString();
        }
    }
    setUi(nullptr);
}

TEST(SessionStartup, EachRunHasItsOwnCopyAndRemovesIt)
{
    QTemporaryDir dir;
    StormCalcSession a, b;
    a.writeDatabaseCopy("one", dir.path());
    b.writeDatabaseCopy("two", dir.path());
    EXPECT_NE(a.StormDbFile, b.StormDbFile);
    EXPECT_TRUE(QFileInfo(a.StormDbFile).fileName().startsWith("tmp"));
    a.shutdown();
    b.shutdown();
    EXPECT_FALSE(QFileInfo::exists(a.StormDbFile));
    EXPECT_FALSE(QFileInfo::exists(b.StormDbFile));
}

TEST_F(SessionTest, CountsHiddenFormulasAndKeepsTheDataDate)
{
    EXPECT_EQ(s.DbLastUpdate, "2026/12/15");
    s.db.query("SELECT count(*) FROM storm");
    EXPECT_EQ(s.FormulaCount, s.db.text(0));
    EXPECT_FALSE(s.province.items.isEmpty());
    EXPECT_EQ(s.province.selected, 0);
}

// ---------------------------------------------------------------- driver

TEST_F(SessionTest, WorkedExampleOfTheOutdoorEstimate)
{
    s.RadioButton1Click(3);
    openCity("北京", "北京");
    calc("5", "5");
    const TAllData& d = s.AllData;
    EXPECT_NEAR(d.A_暴雨强度_LSha, 506.1, 0.1);
    EXPECT_NEAR(d.A_暴雨强度_MmMin, 3.04, 0.01);
    EXPECT_NEAR(d.A_暴雨强度_MmH, 182.2, 0.1);
    EXPECT_NEAR(d.A_单位雨水流量_ls, 329.0, 0.1);
    EXPECT_NEAR(d.A_总雨水流量_ls, 16.45, 0.01);
    EXPECT_NEAR(d.A_总雨水流量_m3h, 59.2, 0.05);
    EXPECT_DOUBLE_EQ(d.A_雨水流量_ls, d.A_总雨水流量_ls);
    EXPECT_TRUE(
        s.resultText.startsWith("计算过程：\r\n暴雨强度公式：\r\n      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                                "      公式出处："))
        << s.resultText.toStdString();
    EXPECT_EQ(s.panel.captions.top, "2001(1+0.811lgP)");
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(SessionTest, FlowCorrectionIsReadInRoofModesOnly)
{
    openCity("北京", "北京");
    s.field(Field::FlowK) = "1.2";
    calc("5", "5");
    const double roof = s.AllData.A_总雨水流量_ls;
    s.RadioButton1Click(3);
    s.field(Field::FlowK) = "1.2";
    s.field(Field::RunoffCoefficient) = "1.00";
    calc("5", "5");
    EXPECT_NEAR(roof / s.AllData.A_总雨水流量_ls, 1.2, 1e-12);
    EXPECT_EQ(s.AllData.A_流量校正系数, 1.0);
}

struct Rejection
{
    const char* city;
    Field field;
    const char* text;
    const char* name; // empty: accepted
};

class DriverRejects : public SessionTest, public ::testing::WithParamInterface<Rejection>
{
};

TEST_P(DriverRejects, BadInputShowsTheBalloonAndNoResult)
{
    const Rejection r = GetParam();
    openCity(QString::fromUtf8(r.city) == "成都" ? "四川" : "北京", QString::fromUtf8(r.city));
    s.field(r.field) = QString::fromUtf8(r.text);
    rec.clear();
    s.MyCalcFuncMain();
    if (*r.name == 0) {
        EXPECT_TRUE(rec.balloons.isEmpty());
        EXPECT_FALSE(s.resultText.isEmpty());
        return;
    }
    ASSERT_EQ(rec.balloons.size(), 1);
    EXPECT_EQ(rec.balloons[0].text,
              QStringLiteral("出错：") + QString::fromUtf8(r.name) + QStringLiteral("数值有误，请检查！"));
    EXPECT_EQ(rec.balloons[0].anchor, fieldEditName(r.field));
    EXPECT_EQ(rec.balloons[0].timeoutMs, 5000);
    EXPECT_TRUE(s.resultText.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DriverRejects,
    ::testing::Values(
        Rejection{"北京", Field::RepeatYear, "", "[重现期P]"}, Rejection{"北京", Field::RepeatYear, "-", "[重现期P]"},
        Rejection{"北京", Field::RepeatYear, "0", "[重现期P]"}, Rejection{"北京", Field::RepeatYear, "-2", "[重现期P]"},
        Rejection{"北京", Field::RepeatYear, "1.2.3", "[重现期P]"}, Rejection{"北京", Field::RepeatYear, "0.5", ""},
        Rejection{"成都", Field::RepeatYear, "0.5", "[重现期P]"},
        Rejection{"成都", Field::RepeatYear, "1", "[重现期P]"}, Rejection{"成都", Field::RepeatYear, "1.5", ""},
        Rejection{"北京", Field::StormTime, "0", "[降雨历时t(分钟)]"},
        Rejection{"北京", Field::HengGuanPoDu, "", "[排出管坡度(‰)]"}, Rejection{"北京", Field::FlowArea, "-500", ""},
        Rejection{"北京", Field::FlowArea, "1,5", "[汇水面积F]"}, Rejection{"北京", Field::PipeNum, "0", "[管道数量]"},
        Rejection{"北京", Field::FlowK, ".", "[流量校正系数k]"}),
    [](const auto& info) { return CaseName(info.index, QString::fromUtf8(info.param.city) + QLatin1Char('_') + fieldEditName(info.param.field) + QLatin1Char('_') + QString::fromUtf8(info.param.text)); });

TEST_F(SessionTest, FieldNamesFollowTheModeCaptions)
{
    s.RadioButton1Click(3);
    openCity("北京", "北京");
    s.field(Field::HengGuanPoDu) = "0";
    rec.clear();
    s.MyCalcFuncMain();
    ASSERT_EQ(rec.balloons.size(), 1);
    EXPECT_EQ(rec.balloons[0].text, "出错：[坡度(‰)]数值有误，请检查！");
}

TEST_F(SessionTest, LoadingComputesNothing)
{
    openCity("北京", "北京");
    s.IsLoading = true;
    s.MyCalcFuncMain();
    EXPECT_TRUE(s.resultText.isEmpty());
}

// ---------------------------------------------------------------- automatic cities

TEST_F(SessionTest, AutomaticCityNoticeAndPlaceholder)
{
    openCity("自动省", "条件市");
    EXPECT_EQ(s.Label_Notice, "[自动省-条件市] 共包括2个公式 [按P-t自动选择]");
    ASSERT_EQ(s.formulaItems.size(), 3);
    EXPECT_EQ(s.formulaItems[0].text, "公式一 P小于10年");
    EXPECT_EQ(s.formulaItems[2].record, nullptr);
    EXPECT_FALSE(s.formulaBoxEnabled);
    EXPECT_FALSE(s.ButtonModifyEnabled);
}

TEST_F(SessionTest, ConditionsChooseTheFirstMatchingFormula)
{
    openCity("自动省", "条件市");
    calc("10", "5");
    EXPECT_EQ(s.formulaSelected, 1);
    calc("9.99", "5");
    EXPECT_EQ(s.formulaSelected, 0);
    EXPECT_TRUE(s.resultText.contains("q=1500(1+0.8lgP)/(t+6)^0.7"));

    calc("1", "5"); // no formula holds
    EXPECT_TRUE(s.resultText.isEmpty());
    EXPECT_EQ(s.formulaItems.last().text, "没有对应的公式");
    EXPECT_EQ(s.formulaSelected, 2);
    EXPECT_EQ(s.panel.caption, "没有对应的公式");
    EXPECT_FALSE(s.panel.middleVisible);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(SessionTest, CoefficientsInTAreEvaluatedPerDuration)
{
    openCity("自动省", "区间市");
    calc("5", "10");
    EXPECT_TRUE(s.resultText.contains("区间变量计算：\r\n      167A = 2001 = 2001\r\n      c = 0.811 = 0.811\r\n"
                                      "      b = 8 = 8\r\n      n = 0.8*T = 8\r\n"))
        << s.resultText.toStdString();
    EXPECT_EQ(s.CurrentFormula, &s.SpareFormula);
    EXPECT_EQ(s.CityFormulas[0]->n, "0.8*T") << "the stored formula keeps its text";
}

TEST_F(SessionTest, InterpolatesAndExtrapolatesInP)
{
    openCity("自动省", "插值市");
    calc("5", "5");
    EXPECT_EQ(s.formulaSelected, 1);
    EXPECT_FALSE(s.resultText.contains("插值法"));

    calc("3", "5");
    EXPECT_EQ(s.formulaItems.last().text, "插值法公式 P=3");
    EXPECT_EQ(s.formulaSelected, 3);
    EXPECT_EQ(s.SpareFormula.a1, "1900");
    EXPECT_EQ(s.SpareFormula.b, "8.33333");
    EXPECT_EQ(s.SpareFormula.n, "0.70667");
    EXPECT_TRUE(s.resultText.contains("公式重现期没有符合要求的，用插值法确定公式\r\n"));
    EXPECT_TRUE(s.resultText.contains("      q=1900/(t+8.33333)^0.70667 (L/s.ha)\r\n"));
    EXPECT_TRUE(s.resultText.contains("      适用条件：P=3\r\n"));

    calc("1", "5");
    EXPECT_EQ(s.SpareFormula.a1, "1700");
    calc("20", "5");
    EXPECT_EQ(s.SpareFormula.a1, "3000");
    EXPECT_EQ(s.formulaItems.last().text, "插值法公式 P=20");
}

TEST_F(SessionTest, InterpolationNeedsTwoFormulas)
{
    openCity("自动省", "单式市");
    calc("3", "5");
    EXPECT_EQ(lastError(), "出错：该城市的分重现期公式少于两个，无法用插值法确定公式");
    EXPECT_EQ(rec.messages.last().title, "错误");
    EXPECT_TRUE(s.resultText.startsWith("计算过程："));
}

TEST_F(SessionTest, TableLookupReportsTheTabulatedIntensity)
{
    s.RadioButton1Click(3);
    openCity("自动省", "查表市");
    calc("5", "10");
    auto pad = [](const QString& text) { return text.leftJustified(37); }; // 6 px a character, 220 px
    const QString expected = "计算过程：\r\n"
                             "依据重现期P=5年，降雨历时t=10分钟进行数据库查询……\r\n"
                             "在数据库中查询到自动省-查表市暴雨强度：200 (L/s.ha)\r\n"
                             "数据出处：查表出处\r\n"
                             "适用地区：查表市区\r\n"
                             "其中：\r\n" +
                             pad("      重现期         P = 5年") + "  降雨历时 t = 10分钟\r\n" +
                             pad("      流量校正系数k = 1") +
                             "汇水面积 F = 500m2 \r\n"
                             "      综合径流系数ψ = 0.65 \r\n"
                             "计算 ： \r\n"
                             "      暴雨强度q = 200(L/S.ha)\r\n"
                             "      雨水流量Q = K*ψ*q*F/10000\r\n"
                             "      =1*0.65*200*500/10000\r\n"
                             "      =6.5(L/s)\r\n";
    EXPECT_EQ(s.resultText, expected);
    EXPECT_EQ(s.formulaItems.last().text, "直接查表");
    EXPECT_EQ(s.panel.caption, "q = 200 (L/s.ha)");
    EXPECT_DOUBLE_EQ(s.AllData.A_暴雨强度_LSha, 200);
    EXPECT_DOUBLE_EQ(s.AllData.A_总雨水流量_ls, 6.5);
}

TEST_F(SessionTest, TableLookupTruncatesPAndTAndConvertsUnits)
{
    openCity("自动省", "查表市");
    struct
    {
        const char* P;
        const char* t;
        double q;
    } cases[] = {{"5.9", "10.5", 200}, {"2", "10", 200}, {"3", "10", 200}, {"1", "10", 123.45678}};
    for (const auto& c : cases) {
        calc(c.P, c.t);
        EXPECT_NEAR(s.AllData.A_暴雨强度_LSha, c.q, 1e-9) << c.P;
    }
    EXPECT_TRUE(s.resultText.contains("      暴雨强度q = 123.457(L/S.ha)\r\n"));

    calc("7", "10"); // not in the table: the formula whose conditions hold
    EXPECT_TRUE(s.resultText.contains("没有在数据库中查询到自动省-查表市对应暴雨强度,按公式计算\r\n"));
    EXPECT_TRUE(s.resultText.contains("q=2001(1+0.811lgP)/(t+8)^0.711"));
}

TEST_F(SessionTest, ReturnPeriodListForOneFormulaPerPeriod)
{
    openCity("自动省", "列表市");
    EXPECT_TRUE(s.repeatYearListShown);
    EXPECT_EQ(s.ComboBoxRepeatYear.items, QStringList({"2", "5", "10"}));
    // the design P of 5 is offered, so it stays
    EXPECT_EQ(s.ComboBoxRepeatYear.selected, 1);
    EXPECT_EQ(s.field(Field::RepeatYear), "5");
    EXPECT_TRUE(s.notice.text.isEmpty());
    s.ComboBoxRepeatYearChange(2);
    EXPECT_EQ(s.field(Field::RepeatYear), "10");
    EXPECT_EQ(s.formulaSelected, 2);

    openCity("北京", "北京");
    EXPECT_FALSE(s.repeatYearListShown);
}

TEST_F(SessionTest, MainFormulaOptionKeepsOnlyMainFormulas)
{
    openCity("自动省", "总公式市");
    rec.clear();
    s.setShowMainFormulaOnly(true);
    ASSERT_EQ(s.formulaItems.size(), 1);
    EXPECT_EQ(s.formulaItems[0].text, "公式一 总公式");
    EXPECT_TRUE(s.formulaBoxEnabled);
    EXPECT_FALSE(s.ButtonModifyEnabled);
    EXPECT_TRUE(s.resultText.contains("q=2001(1+0.811lgP)"));
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(SessionTest, MainFormulaOptionIsCancelledForPeriodCities)
{
    openCity("自动省", "插值市");
    rec.clear();
    s.setShowMainFormulaOnly(true);
    EXPECT_FALSE(s.chk_ShowMainFOnly);
    EXPECT_TRUE(s.focusMainFormulaOption);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(rec.messages.last().title, "注意");
    EXPECT_EQ(rec.messages.last().text, "自动省-插值市 不包含总公式!\r\n总公式优先选项已取消！");
    EXPECT_EQ(s.formulaItems.last().record, nullptr) << "reloaded without the option";
}

TEST_F(SessionTest, UnknownCalcTypeShowsOnlyTheFirstLine)
{
    openCity("自动省", "无型市");
    calc("5", "5");
    EXPECT_EQ(s.resultText, "计算过程：\r\n");
}

// ---------------------------------------------------------------- typing in the boxes

TEST_F(SessionTest, TypingInitialsFiltersTheProvinces)
{
    s.provinceTextEdited("bj");
    EXPECT_EQ(s.province.items, QStringList({"北京"}));
    EXPECT_TRUE(s.province.dropDown);
    EXPECT_TRUE(s.FormulaSetProvince.isEmpty());
    s.provinceTextEdited("北");
    EXPECT_EQ(s.province.items, QStringList({"北京"}));
    s.provinceTextEdited("");
    EXPECT_EQ(s.province.items, s.ProvincePairs.names());
    s.provinceTextEdited("qqq");
    EXPECT_TRUE(s.province.items.isEmpty());

    // Typing in the city box after typing in the province box clears the formula display.
    s.cityTextEdited("b");
    EXPECT_FALSE(s.panel.visible);
    EXPECT_TRUE(s.formulaItems.isEmpty());
}

// A flow that overflows is reported like the evaluator's overflow, never shown as INF.
TEST_F(SessionTest, OverflowingFlowIsAnError)
{
    for (const Field f : {Field::FlowArea, Field::RunoffCoefficient}) {
        s.RadioButton1Click(3);
        openCity(QStringLiteral("北京"), QStringLiteral("北京"));
        s.field(f) = QStringLiteral("1e308");
        calc(QStringLiteral("5"), QStringLiteral("5"));
        EXPECT_TRUE(lastError().startsWith(QStringLiteral("出错：浮点运算溢出："))) << lastError().toStdString();
        EXPECT_FALSE(s.resultText.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << s.resultText.toStdString();
        s.field(f) = QStringLiteral("1");
    }
}

TEST(SessionMaterials, CustomSectionNamedLikeADitchIsIgnoredWithAWarning)
{
    RecordingUiServices rec;
    setUi(&rec);
    QTemporaryDir dir;
    StormCalcSession s;
    s.AppPath = dir.path() + QLatin1Char('/');
    QFile custom(s.AppPath + QStringLiteral("自定义管道.ini"));
    ASSERT_TRUE(custom.open(QIODevice::WriteOnly));
    custom.write(QStringLiteral("[梯形明沟]\nDiamter=100\nInnerDiamter=100\nCrudeRadio=0.013\n").toUtf8());
    custom.close();
    QFile f(QStringLiteral(NIMBREL_FIXTURE_DB));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    s.writeDatabaseCopy(f.readAll(), dir.path());
    ASSERT_TRUE(s.LoadFormulaDatabase());
    s.fillMaterialList();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("自定义管道.ini 中的“梯形明沟”是明沟的名称，不能作为管材，已忽略"));
    s.RadioButton1Click(1);
    EXPECT_FALSE(s.material.items.contains(QStringLiteral("梯形明沟")));
    s.shutdown();
    setUi(nullptr);
}

// The copy loses its name once the connection holds it: a killed program leaves nothing, and
// two sessions at once still work on their own copies.
TEST(SessionStartup, OpenCopyHasNoNameAndTwoSessionsWork)
{
    RecordingUiServices rec;
    setUi(&rec);
    QTemporaryDir dir;
    QFile f(QStringLiteral(NIMBREL_FIXTURE_DB));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    StormCalcSession a, b;
    for (StormCalcSession* s : {&a, &b}) {
        s->AppPath = dir.path() + QLatin1Char('/');
        s->UserFormulaFile = s->AppPath + QStringLiteral("none.txt");
        s->writeDatabaseCopy(bytes, dir.path());
        ASSERT_TRUE(s->LoadFormulaDatabase());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    for (StormCalcSession* s : {&a, &b}) {
        s->fillMaterialList();
        s->RadioButton1Click(3);
        s->IsLoading = false;
        s->MyCalcFuncMain();
        EXPECT_TRUE(s->resultText.startsWith(QStringLiteral("计算过程："))) << s->resultText.toStdString();
    }
    EXPECT_TRUE(rec.messages.isEmpty());

    // Killed with the connection open: nothing stays behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StormCalcSession c;
        c.writeDatabaseCopy(bytes, dir.path());
        c.LoadFormulaDatabase();
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    a.shutdown();
    b.shutdown();
    setUi(nullptr);
}
