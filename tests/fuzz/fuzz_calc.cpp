// Any text: Calc returns a finite value or throws AppError.
#include "app_error.h"
#include "formula.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TFormula formula;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const double value = formula.Calc(text);
        if (!std::isfinite(value)) {
            std::fprintf(stderr, "non-finite result %g\n", value);
            std::abort();
        }
    } catch (const AppError& e) {
        if (e.message().isEmpty())
            std::abort();
    }
    return 0;
}
