#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// A computed value that is infinite or no number is an error like the evaluator's floating-point
// faults, never a result: these throw AppError naming the quantity.
void RequireFinite(double value, const QString& what);
void RequireFinite(std::initializer_list<std::pair<double, const char*>> values);
// For a calculation that failed on such a value without telling which.
[[noreturn]] void ThrowNotFinite(const QString& what);
