#include "case_name.h"
#include "city_formula_set.h"

#include "app_config.h"
#include "app_error.h"
#include "fixture_db_test.h"
#include "formula_db.h"
#include "test_config.h"

#include <gtest/gtest.h>

namespace {

class CityFormulaSetTest : public FixtureDbTest
{
protected:
    QStringList ids() const
    {
        QStringList list;
        for (const auto& f : formulas)
            list.append(f->id);
        return list;
    }

    void load(const QString& city, const QStringList& lines = {})
    {
        LoadCityFormulas(*db, lines, QStringLiteral("某省"), city, formulas);
    }

    FormulaList formulas;
};

TEST_F(CityFormulaSetTest, DatabaseFormulasInPriorOrder)
{
    load(QStringLiteral("某市"));
    ASSERT_EQ(ids(), (QStringList{QStringLiteral("102"), QStringLiteral("101")}));
    const TFormulaObject& f = *formulas[0];
    EXPECT_EQ(f.Formula_Type, 4369);
    EXPECT_EQ(f.a1, QStringLiteral("1200"));
    EXPECT_EQ(f.c, QStringLiteral("0.6"));
    EXPECT_EQ(f.a1c, QString());
    EXPECT_EQ(f.b, QStringLiteral("12"));
    EXPECT_EQ(f.n, QStringLiteral("0.72"));
    EXPECT_EQ(f.A_Area, QStringLiteral("某市城区"));
    EXPECT_EQ(f.A_source, QStringLiteral("测试数据"));
    EXPECT_EQ(f.A_title, QStringLiteral("总公式"));
    EXPECT_EQ(f.A_condition, QStringLiteral("P>10"));

    load(QStringLiteral("乙市")); // the hidden 113 is left out, the empty-text hide of 112 is not
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("111"), QStringLiteral("112")}));
    load(QStringLiteral("无此市"));
    EXPECT_TRUE(formulas.empty());
}

TEST_F(CityFormulaSetTest, UserLinesReplaceAppendAndDelete)
{
    const QStringList lines = {
        QStringLiteral("// 111|某省|乙市|1|1|1|1|1|1"),
        QStringLiteral(" 111 | 某省 | 乙市 | 8738 | 2000 |  | 300 | 9 | 0.8 "), // replaces 111
        QStringLiteral("50001|某省|乙市|4369|917|0.6||8|0.65"),                 // new formula
        QStringLiteral("50002|某省|别市|4369|917|0.6||8|0.65"),                 // other city
        QStringLiteral("50003|别省|乙市|4369|917|0.6||8|0.65"),                 // other province
        QStringLiteral("0|112|50001 "),                                         // "50001 " untrimmed: no match
        QStringLiteral("0|50001"), // only the first deleted-ids line counts
    };
    load(QStringLiteral("乙市"), lines);
    ASSERT_EQ(ids(), (QStringList{QStringLiteral("111"), QStringLiteral("50001")}));
    const TFormulaObject& f = *formulas[0];
    EXPECT_EQ(f.A_title, QStringLiteral("自定义"));
    EXPECT_EQ(f.Formula_Type, 8738);
    EXPECT_EQ(f.a1, QStringLiteral("2000"));
    EXPECT_EQ(f.c, QString());
    EXPECT_EQ(f.a1c, QStringLiteral("300"));
    EXPECT_EQ(f.b, QStringLiteral("9"));
    EXPECT_EQ(f.n, QStringLiteral("0.8"));
    EXPECT_TRUE(f.A_Area.isEmpty() && f.A_source.isEmpty() && f.A_condition.isEmpty());
    EXPECT_EQ(formulas[1]->A_title, QStringLiteral("自定义"));
}

TEST_F(CityFormulaSetTest, ReplacementKeepsCountAndComesLast)
{
    load(QStringLiteral("某市"), {QStringLiteral("102|某省|某市|4369|1|2||3|4")});
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_EQ(formulas[1]->A_title, QStringLiteral("自定义"));

    load(QStringLiteral("某市"), {QStringLiteral("50001|某省|某市|4369|1|2||3|4")});
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("102"), QStringLiteral("101"), QStringLiteral("50001")}));

    load(QStringLiteral("某市"), {QStringLiteral("0|101")});
    EXPECT_EQ(ids(), QStringList{QStringLiteral("102")});
}

struct BadLineCase
{
    const char* line;
    const char* messagePart;
};

class CityFormulaSetBadLineTest : public CityFormulaSetTest, public testing::WithParamInterface<BadLineCase>
{
};

TEST_P(CityFormulaSetBadLineTest, ThrowsAndKeepsWhatWasRead)
{
    const QStringList lines = {QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65"),
                               QString::fromUtf8(GetParam().line),
                               QStringLiteral("50002|某省|某市|4369|917|0.6||8|0.65")};
    try {
        load(QStringLiteral("某市"), lines);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第2行"))) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.what();
    }
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("102"), QStringLiteral("101"), QStringLiteral("50001")}));
}

INSTANTIATE_TEST_SUITE_P(Lines, CityFormulaSetBadLineTest,
                         testing::Values(BadLineCase{"50003|某省", "字段不足"}, BadLineCase{"50003", "字段不足"},
                                         BadLineCase{"50003|别省", "字段不足"},
                                         BadLineCase{"50003|某省|某市|4369|917|0.6||8", "9"},
                                         BadLineCase{"50003|某省|某市|q|917|0.6||8|0.65", "“q”"},
                                         BadLineCase{"50003|某省|某市||917|0.6||8|0.65", "不是整数"}),
    [](const auto& info) { return CaseName(info.index, info.param.line); });

TEST_F(CityFormulaSetTest, BadLineOfOtherCityWithEnoughFieldsIsIgnored)
{
    EXPECT_NO_THROW(load(QStringLiteral("某市"), {QStringLiteral("50003|某省|别市|x"), QStringLiteral("0")}));
    EXPECT_EQ(formulas.size(), 2u);
}

TEST_F(CityFormulaSetTest, TwentyOneFormulasAreNumbered)
{
    load(QStringLiteral("丙市"));
    ASSERT_EQ(formulas.size(), 21u);
    EXPECT_EQ(FormulaItemText(20, formulas[19]->A_title), QStringLiteral("公式二十 标题20"));
    EXPECT_EQ(FormulaItemText(21, formulas[20]->A_title), QStringLiteral("公式二十一 标题21"));
    EXPECT_EQ(FormulaItemText(1, formulas[0]->A_title), QStringLiteral("公式一 标题1"));
}

TEST(ChineseNumeral, Table)
{
    const std::pair<int, const char*> cases[] = {
        {1, "一"},         {2, "二"},           {9, "九"},         {10, "十"},          {11, "十一"},
        {15, "十五"},      {19, "十九"},        {20, "二十"},      {21, "二十一"},      {30, "三十"},
        {45, "四十五"},    {90, "九十"},        {99, "九十九"},    {100, "一百"},       {101, "一百零一"},
        {110, "一百一十"}, {115, "一百一十五"}, {120, "一百二十"}, {999, "九百九十九"}, {1000, "1000"},
        {0, "0"},
    };
    for (const auto& [k, text] : cases)
        EXPECT_EQ(ChineseNumeral(k), QString::fromUtf8(text)) << k;
}

TEST_F(CityFormulaSetTest, RepeatYearsOfOneFormulaPerReturnPeriod)
{
    load(QStringLiteral("丁市"));
    EXPECT_EQ(RepeatYearList(formulas), (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")}));

    FormulaList list;
    for (const char* condition : {"P=0.5", "p=100", "P= 3.50 "}) {
        list.push_back(std::make_unique<TFormulaObject>());
        list.back()->A_condition = QString::fromUtf8(condition);
    }
    EXPECT_EQ(RepeatYearList(list), (QStringList{QStringLiteral("0.5"), QStringLiteral("100"), QStringLiteral("3.5")}));
    EXPECT_TRUE(RepeatYearList({}).isEmpty());

    for (const char* condition : {"T", "P=", "P=abc", "P=inf", "P=1,5"}) {
        list.back()->A_condition = QString::fromUtf8(condition);
        EXPECT_THROW(RepeatYearList(list), AppError) << condition;
    }
}

TEST_F(CityFormulaSetTest, LookupAutoCity)
{
    AutoCityRow row = LookupAutoCity(*db, QStringLiteral("某省"), QStringLiteral("某市"));
    EXPECT_TRUE(row.exists);
    EXPECT_EQ(row.calcType, 1);
    EXPECT_EQ(row.autocityId, 101);

    row = LookupAutoCity(*db, QStringLiteral("某省"), QStringLiteral("丁市"));
    EXPECT_TRUE(row.exists);
    EXPECT_EQ(row.calcType, 4);
    EXPECT_EQ(row.autocityId, 102);

    for (const auto& [province, city] : {std::pair{"某省", "乙市"}, std::pair{"别省", "某市"}}) {
        row = LookupAutoCity(*db, QString::fromUtf8(province), QString::fromUtf8(city));
        EXPECT_FALSE(row.exists);
        EXPECT_EQ(row.calcType, 0);
        EXPECT_EQ(row.autocityId, 0);
    }
}

} // namespace
