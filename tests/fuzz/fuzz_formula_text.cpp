// Input: lines "type", "a1", "c", "a1c", "b", "n", "P", "t", "condition". The formula texts are
// built, P and t substituted and the expression evaluated; coefficients and the condition go
// through the formula-choice helpers; results are formatted. Every value is finite or the
// operation throws AppError.
#include "app_error.h"
#include "condition.h"
#include "formula.h"
#include "formula_text.h"
#include "numbers.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void requireFinite(double value, const char* what)
{
    if (!std::isfinite(value)) {
        std::fprintf(stderr, "%s: non-finite %g\n", what, value);
        std::abort();
    }
}

// The formatted text reads back as (nearly) the value.
void checkFormats(double value)
{
    bool ok = false;
    const double g = FormatG(value).toDouble(&ok);
    if (!ok || std::fabs(g - value) > 1e-13 * std::fabs(value)) {
        std::fprintf(stderr, "FormatG(%.17g) = %s\n", value, qPrintable(FormatG(value)));
        std::abort();
    }
    const double s = FormatShort(value).toDouble(&ok);
    if (!ok || std::fabs(s - value) > 0.5e-5 + 1e-15 * std::fabs(value)) {
        std::fprintf(stderr, "FormatShort(%.17g) = %s\n", value, qPrintable(FormatShort(value)));
        std::abort();
    }
    for (int n = 0; n <= 4; ++n) {
        const double r = RoundHalfUp(n, value);
        requireFinite(r, "RoundHalfUp");
        (void)FormatFixed(n, value);
    }
    (void)Fmt(QStringLiteral("%g|%f|%.3f|%s"), {value, value, value, QStringLiteral("x")});
}

double number(const QStringList& fields, int index, double fallback)
{
    if (fields.size() <= index)
        return fallback;
    bool ok = false;
    const double v = fields.at(index).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList fields = text.split(u'\n');
    auto field = [&](int i) { return i < fields.size() ? fields.at(i) : QString(); };

    TFormulaObject f;
    f.Formula_Type = field(0).toInt();
    f.a1 = field(1);
    f.c = field(2);
    f.a1c = field(3);
    f.b = field(4);
    f.n = field(5);
    const double P = number(fields, 6, 5);
    const double t = number(fields, 7, 10);

    const FormulaCaptions cap = BuildFormulaText(f);
    if (!f.A_显示公式.startsWith(cap.left) || !f.A_显示公式.endsWith(cap.unit))
        std::abort();

    const TFormula formula;
    try {
        const QString expression = SubstituteVariable(SubstituteVariable(f.A_计算公式, u'P', P), u't', t);
        const double q = formula.Calc(expression);
        requireFinite(q, "Calc");
        checkFormats(q);
        double iMin = 0, iH = 0, q2 = q;
        ConvertIntensity(q2, iMin, iH);
    } catch (const AppError&) {
    }

    for (const QString& coefficient : {f.a1, f.c, f.a1c, f.b, f.n}) {
        try {
            requireFinite(EvalCoefficientValue(coefficient, P, t), "EvalCoefficientValue");
        } catch (const AppError&) {
        }
    }
    try {
        (void)ConditionHolds(field(8), P, t);
    } catch (const AppError&) {
    }
    try {
        requireFinite(ConditionNumber(field(8)), "ConditionNumber");
    } catch (const AppError&) {
    }
    return 0;
}
