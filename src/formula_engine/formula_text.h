#pragma once

#include "formula_object.h"

#include <QString>

// Captions of the five labels that draw a formula as a fraction. The window measures and centres
// the denominator itself.
struct FormulaCaptions
{
    QString left;     // "q=" or "i="
    QString top;      // numerator
    QString base;     // denominator base
    QString exponent; // denominator exponent
    QString unit;     // "(L/s.ha)", "(mm/min)" or "(mm/h)"
};

// Writes the display text and the evaluator expression of f (the letters P and t still in it) and
// returns the label captions. Reads only the coefficients and Formula_Type.
FormulaCaptions BuildFormulaText(TFormulaObject& f);

// The evaluator rewrite of a calculation expression: "*" between a digit and "(", lg/ln of P
// turned into the g operator ("10gP", "egP").
QString RewriteForEvaluator(const QString& expression);

// True when a digit or point stands directly before P or t ("1P", "0.8t"): the letter is later
// replaced by a number and the two run together.
bool HasNumberGluedToVariable(const QString& coefficient);

// Text without leading and trailing blanks and control characters.
QString TrimBlanks(const QString& text);
