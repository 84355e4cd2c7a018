#include "region_lists.h"

#include "app_config.h"
#include "app_error.h"
#include "fixture_db_test.h"
#include "formula_db.h"
#include "test_config.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RegionListsTest : public FixtureDbTest
{
protected:
    PairList pairs;
    const QString province = QStringLiteral("某省");
};

TEST_F(RegionListsTest, ProvincesFromDatabaseAndUserLines)
{
    const QStringList lines = {
        QStringLiteral("// 50009|注释省|注释市|4369|1|1||1|1"),
        QStringLiteral("   "),
        QStringLiteral("0|1|2"),
        QStringLiteral("50001|某省|新市|4369|917|0.6||8|0.65"), // also in the database: listed once
        QStringLiteral("50002| 隐省 |隐市|4369|917|0.6||8|0.65"),
        QStringLiteral("50003|新省"), // two fields are enough for the province list
    };
    BuildProvincePairs(*db, {}, pairs);
    const int fromDatabase = pairs.size();
    BuildProvincePairs(*db, lines, pairs);
    // 某省 is in the database already; 隐省 (hidden there) and 新省 come from the user lines.
    EXPECT_EQ(pairs.size(), fromDatabase + 2);
    const QStringList entries = pairs.entries();
    for (const char* entry : {"BJ=北京", "JS=甲省", "MS=某省", "XS=新省", "YS=隐省"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(entry))) << entry;
    EXPECT_FALSE(pairs.containsName(QStringLiteral("注释省")));
    QStringList sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(entries, sorted);

    // The hidden province needs a user formula to be listed.
    BuildProvincePairs(*db, {}, pairs);
    EXPECT_FALSE(pairs.containsName(QStringLiteral("隐省")));
    EXPECT_TRUE(pairs.containsName(QStringLiteral("甲省"))); // stored with blanks, listed trimmed
}

TEST_F(RegionListsTest, ProvinceListRejectsSingleFieldLine)
{
    const QStringList lines = {QStringLiteral("50001|某省|某市|4369|917|0.6||8|0.65"), QStringLiteral("50002")};
    try {
        BuildProvincePairs(*db, lines, pairs);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第2行"))) << e.what();
    }
}

TEST_F(RegionListsTest, CitiesOfProvince)
{
    BuildCityPairs(*db, {}, province, pairs);
    EXPECT_EQ(pairs.names(), (QStringList{QStringLiteral("丙市"), QStringLiteral("丁市"), QStringLiteral("某市"),
                                          QStringLiteral("乙市")}));

    const QStringList lines = {
        QStringLiteral("50001|某省| 新市 |4369|917|0.6||8|0.65"),
        QStringLiteral("50002|某省|某市|4369|917|0.6||8|0.65"), QStringLiteral("50003|别省|别市|4369|917|0.6||8|0.65"),
        QStringLiteral("50004|别省"), // other province
    };
    BuildCityPairs(*db, lines, province, pairs);
    EXPECT_EQ(pairs.size(), 5);
    EXPECT_TRUE(pairs.containsName(QStringLiteral("新市")));
    EXPECT_FALSE(pairs.containsName(QStringLiteral("别市")));
    EXPECT_EQ(pairs.namesMatching(QStringLiteral("XS")), QStringList{QStringLiteral("新市")});
}

TEST_F(RegionListsTest, CityWithEveryVisibleFormulaDeletedDisappears)
{
    // 113 of 乙市 is hidden, so deleting 111 and 112 leaves the city nothing to show.
    QStringList lines = {QStringLiteral("0|111|112")};
    BuildCityPairs(*db, lines, province, pairs);
    EXPECT_FALSE(pairs.containsName(QStringLiteral("乙市")));
    EXPECT_EQ(pairs.size(), 3);
    BuildProvincePairs(*db, lines, pairs);
    EXPECT_TRUE(pairs.containsName(province));

    // One visible formula left keeps it; so does a user formula of the city.
    BuildCityPairs(*db, {QStringLiteral("0|111")}, province, pairs);
    EXPECT_TRUE(pairs.containsName(QStringLiteral("乙市")));
    lines.append(QStringLiteral("50001|某省|乙市|4369|917|0.6||8|0.65"));
    BuildCityPairs(*db, lines, province, pairs);
    EXPECT_TRUE(pairs.containsName(QStringLiteral("乙市")));
}

TEST_F(RegionListsTest, CityListTakesFirstLineBeginningWithZeroAsDeletedIds)
{
    // A formula line whose id is written with a leading zero comes first, so the real deleted-ids
    // line is not looked at for the city list.
    const QStringList lines = {QStringLiteral("050001|别省|别市|4369|917|0.6||8|0.65"), QStringLiteral("0|111|112")};
    BuildCityPairs(*db, lines, province, pairs);
    EXPECT_TRUE(pairs.containsName(QStringLiteral("乙市")));
}

TEST_F(RegionListsTest, CityListRejectsLineOfProvinceWithoutCity)
{
    EXPECT_THROW(BuildCityPairs(*db, {QStringLiteral("50001|某省")}, province, pairs), AppError);
    EXPECT_THROW(BuildCityPairs(*db, {QStringLiteral("50001")}, province, pairs), AppError);
    EXPECT_NO_THROW(BuildCityPairs(*db, {QStringLiteral("50001|别省")}, province, pairs));
}

} // namespace
