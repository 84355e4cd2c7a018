#include "case_name.h"
#include "pair_list.h"

#include <gtest/gtest.h>

namespace {

PairList MakeList(std::initializer_list<const char*> names)
{
    PairList list;
    for (const char* name : names)
        list.addName(QString::fromUtf8(name));
    return list;
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

TEST(PairList, SortsByInitialsThenNameAndDropsDuplicates)
{
    PairList list = MakeList({"广东", "北京", "重庆", "广西", "北京", "A区", "a区"});
    // "AQ=A区" and "aQ=a区" are equal without regard to case: the first one stays.
    EXPECT_EQ(list.names(), Names({"A区", "北京", "重庆", "广东", "广西"}));
    EXPECT_EQ(list.entries(), Names({"AQ=A区", "BJ=北京", "CQ=重庆", "GD=广东", "GX=广西"}));
    EXPECT_EQ(list.size(), 5);
    EXPECT_TRUE(list.containsName(QStringLiteral("广西")));
    EXPECT_FALSE(list.containsName(QStringLiteral("广")));
    EXPECT_FALSE(list.containsName(QStringLiteral("GX")));

    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(list.names().isEmpty());
}

TEST(PairList, NamesAddedAfterAReadKeepOrderAndFirstSpelling)
{
    PairList list = MakeList({"a区", "广东"});
    EXPECT_EQ(list.names(), Names({"a区", "广东"}));
    list.addName(QStringLiteral("A区"));
    list.addName(QStringLiteral("北京"));
    list.addName(QStringLiteral("广东"));
    EXPECT_EQ(list.names(), Names({"a区", "北京", "广东"}));
    EXPECT_EQ(list.namesMatching(QStringLiteral("B")), Names({"北京"}));
    EXPECT_FALSE(list.containsName(QStringLiteral("A区")));
    const PairList copy = list;
    EXPECT_EQ(copy.size(), 3);
}

TEST(PairList, SameInitialsFollowInNameOrder)
{
    const PairList list = MakeList({"山西", "陕西", "山西"});
    ASSERT_EQ(list.size(), 2);
    const QStringList names = list.names();
    EXPECT_LT(QString::compare(names[0], names[1]), 0);
}

struct SearchCase
{
    const char* typed;
    QStringList expected;
};

class PairListSearchTest : public testing::TestWithParam<SearchCase>
{
};

TEST_P(PairListSearchTest, FiltersByInitials)
{
    const PairList list = MakeList({"北京", "重庆", "广东", "广西", "贵州", "A区"});
    EXPECT_EQ(list.namesMatching(SearchKey(QString::fromUtf8(GetParam().typed))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, PairListSearchTest,
                         testing::Values(SearchCase{"bj", Names({"北京"})}, SearchCase{" BJ ", Names({"北京"})},
                                         SearchCase{"北", Names({"北京"})}, SearchCase{"北京", Names({"北京"})},
                                         SearchCase{"g", Names({"广东", "广西", "贵州"})},
                                         SearchCase{"广", Names({"广东", "广西", "贵州"})},
                                         SearchCase{"cq", Names({"重庆"})}, SearchCase{"重", {}}, // 重 gives Z
                                         SearchCase{"a", Names({"A区"})}, SearchCase{"bjx", {}}, // longer than initials
                                         SearchCase{"x", {}},
                                         SearchCase{"", Names({"A区", "北京", "重庆", "广东", "广西", "贵州"})}),
    [](const auto& info) { return CaseName(info.index, info.param.typed); });

TEST(SearchKey, UpperCasesOnlyLatinLetters)
{
    EXPECT_EQ(SearchKey(QStringLiteral("  gd  ")), QStringLiteral("GD"));
    EXPECT_EQ(SearchKey(QStringLiteral("重庆")), QStringLiteral("CQ"));
    EXPECT_EQ(SearchKey(QStringLiteral("a区")), QStringLiteral("AQ"));
    EXPECT_EQ(SearchKey(QStringLiteral("ｇ")), QString()); // full-width letter: no initial
}

} // namespace
