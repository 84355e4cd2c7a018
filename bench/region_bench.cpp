// One keystroke of the initials search in a region box: the search key of the typed text and the
// names of the pair list whose initials begin with it.
#include "pair_list.h"

#include <benchmark/benchmark.h>

namespace {

const char* const kProvinces[] = {"北京",   "天津", "上海", "重庆", "河北", "山西", "辽宁", "吉林", "黑龙江",
                                  "江苏",   "浙江", "安徽", "福建", "江西", "山东", "河南", "湖北", "湖南",
                                  "广东",   "海南", "四川", "贵州", "云南", "陕西", "甘肃", "青海", "台湾",
                                  "内蒙古", "广西", "西藏", "宁夏", "新疆", "香港", "澳门"};

PairList Provinces()
{
    PairList list;
    for (const char* name : kProvinces)
        list.addName(QString::fromUtf8(name));
    return list;
}

// 200 distinct city-like names made of two syllables and "市" (25 × 8 combinations).
PairList Cities()
{
    const QString first = QStringLiteral("安白长大东鄂佛广桂汉黄济嘉金开兰临柳洛马南宁平青泉");
    const QString second = QStringLiteral("山阳州城江宁平原");
    PairList list;
    for (int i = 0; i < 200; ++i)
        list.addName(QString(first.at(i % first.size())) + second.at(i / first.size() % second.size()) +
                     QStringLiteral("市"));
    return list;
}

void BM_ProvinceKeystroke(benchmark::State& state)
{
    const PairList list = Provinces();
    const QString typed = state.range(0) ? QStringLiteral("广") : QStringLiteral("h");
    for (auto _ : state) {
        QStringList names = list.namesMatching(SearchKey(typed));
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_ProvinceKeystroke)->Arg(0)->Arg(1)->ArgName("chinese");

void BM_CityKeystroke(benchmark::State& state)
{
    const PairList list = Cities();
    const QString typed = state.range(0) ? QStringLiteral("广州") : QStringLiteral("gz");
    state.counters["names"] = list.size();
    for (auto _ : state) {
        QStringList names = list.namesMatching(SearchKey(typed));
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_CityKeystroke)->Arg(0)->Arg(1)->ArgName("chinese");

void BM_CityKeystrokeFirstLetter(benchmark::State& state)
{
    const PairList list = Cities();
    for (auto _ : state) {
        QStringList names = list.namesMatching(SearchKey(QStringLiteral("n")));
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_CityKeystrokeFirstLetter);

} // namespace
