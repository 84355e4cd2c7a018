#include "formula.h"
#include "formula_text.h"
#include "numbers.h"

#include <benchmark/benchmark.h>

namespace {

TFormulaObject workedExample()
{
    TFormulaObject f;
    f.a1 = QStringLiteral("2001");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");
    f.Formula_Type = 17 + 256 + 4096;
    return f;
}

// The expression of the worked example after the rewrite, with P = 5 and t = 5.
void BM_CalcWorkedExample(benchmark::State& state)
{
    const TFormula formula;
    const QString expression = QStringLiteral("2001*(1+0.811*(10g5))/(5+8)^(0.711)");
    for (auto _ : state)
        benchmark::DoNotOptimize(formula.Calc(expression));
}
BENCHMARK(BM_CalcWorkedExample);

// What the calculation driver does per formula: build the texts, substitute P and t, evaluate.
void BM_BuildSubstituteEvaluate(benchmark::State& state)
{
    TFormulaObject f = workedExample();
    double P = 5;
    for (auto _ : state) {
        const TFormula formula;
        BuildFormulaText(f);
        const QString expression = SubstituteVariable(SubstituteVariable(f.A_计算公式, u'P', P), u't', 5.0);
        benchmark::DoNotOptimize(formula.Calc(expression));
    }
}
BENCHMARK(BM_BuildSubstituteEvaluate);

void BM_BuildFormulaText(benchmark::State& state)
{
    TFormulaObject f = workedExample();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildFormulaText(f));
}
BENCHMARK(BM_BuildFormulaText);

void BM_FormatG(benchmark::State& state)
{
    double x = 506.2345678;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatG(x));
}
BENCHMARK(BM_FormatG);

} // namespace
