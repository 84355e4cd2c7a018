#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

#include <functional>

// Number texts never depend on the locale: "." is the decimal separator, no thousands separator.

// Rounds half up on the value as stored in a double; negative values are truncated towards zero
// (-1.26 with n = 1 gives -1.2).
double RoundHalfUp(int n, double x);
// x rounded by RoundHalfUp and written with exactly n decimals ("######0.00" for n = 2).
QString FormatFixed(int n, double x);
// "###0.#####": at most five decimals, trailing zeros and point dropped.
QString FormatShort(double x);
// Shortest general form: 15 significant digits, fixed notation from 0.00001 up to 15 integer
// digits, otherwise scientific with "E" (1E20, 1.5E-6).
QString FormatG(double x);
// Fixed with two decimals.
QString FormatF(double x);

// Fill the two zero values from the first non-zero one (L/(s·ha), mm/min, mm/h).
void ConvertIntensity(double& qLSha, double& iMmMin, double& iMmH);
// Fill the two zero values from the first non-zero one, looked at in the order L/s, m³/h, m³/s.
void ConvertFlow(double& ls, double& m3s, double& m3h);

// Appends fill until textWidth(text) reaches width; stops early if fill adds no width.
QString PadToWidth(const QString& text, int width, QChar fill, const std::function<int(const QString&)>& textWidth);

// Delphi-style Format: %s, %d, %g, %f and %%, with optional "index:", "-", width and ".precision"
// ("%.2f", "%5d", "%-10s", "%0:s"). %g is FormatG (precision = significant digits), %f has two
// decimals unless a precision is given. Throws AppError when an argument is missing or does not fit.
QString Fmt(const QString& pattern, const QVariantList& args);

// Replaces the letter (either case) by the value in FormatG form.
QString SubstituteVariable(const QString& text, QChar letter, double value);
