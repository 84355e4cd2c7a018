#include "finite_check.h"

#include "app_error.h"

#include <cmath>

void RequireFinite(double value, const QString& what)
{
    if (std::isinf(value))
        throw AppError(QStringLiteral("浮点运算溢出：%1的计算结果超出数值范围").arg(what));
    if (std::isnan(value))
        throw AppError(QStringLiteral("浮点运算无效：%1的计算结果不是数值").arg(what));
}

void RequireFinite(std::initializer_list<std::pair<double, const char*>> values)
{
    for (const auto& [value, what] : values)
        RequireFinite(value, QString::fromUtf8(what));
}

void ThrowNotFinite(const QString& what)
{
    throw AppError(QStringLiteral("浮点运算无效：%1的计算结果不是有限的数值").arg(what));
}
