#pragma once

#include <QHash>
#include <QString>

// Evaluator of the formula expression language: numbers, the constants "∏" and "e", the operators
// + - * / ^ and g (a g b = logarithm of b to base a), parentheses. Blanks are ignored.
// Every failure, floating-point faults included, is thrown as AppError; the value is always finite.
class TFormula
{
public:
    TFormula();
    virtual ~TFormula();

    double Calc(const QString& AFormulaStr) const;

private:
    QHash<QString, double> ConstValue;
};
