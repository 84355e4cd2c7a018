#pragma once

#include <QString>

// Whether every "|"-separated term of a formula condition (P=5, P≥2|P<10, T≤120) holds for the
// return period P and the duration t. An empty condition holds always. Throws AppError when a
// term's number (from its third character) does not read.
bool ConditionHolds(const QString& condition, double P, double t);

// Value of a coefficient that depends on P or t ("0.8*T", "0.953lgP"): upper-cased, LN and LG
// turned into the g operator, P and T replaced by their numbers, evaluated. Throws AppError.
double EvalCoefficientValue(const QString& coefficient, double P, double t);

// The number of a condition text from its third character to the end ("P=5" gives 5).
// Throws AppError when that is no number.
double ConditionNumber(const QString& condition);
