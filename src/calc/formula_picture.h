#pragma once

#include "formula_text.h"

#include <QImage>
#include <QRect>
#include <QString>

// The formula of the formula panel as a picture for design documents: left caption, numerator over
// a fraction line, base with exponent, unit. Needs a QGuiApplication (fonts).
namespace FormulaPicture {

// File types of the save dialog, in this order: BMP, JPG, PNG. A command's tag 1-3 selects type tag-1.
QString dialogFilters();
// "*.bmp", "*.jpg", "*.png" for type 0-2; empty for any other.
QString mask(int type);

// "暴雨强度公式(province-city-formula)" with the extension of the tag. Characters that cannot stand
// in a file name (the formula titles contain "mm/min") become "_".
QString proposedFileName(const QString& province, const QString& city, const QString& formula, int tag);

// fileName with the extension of the dialog's type (the mask without "*"), replacing any other.
QString withTypeExtension(const QString& fileName, int type);

// Where the parts landed, for callers that check the drawing.
struct Layout
{
    QRect left, numerator, base, exponent, unit;
    int lineY = 0;    // the fraction line lies on the rows lineY - 1 and lineY
    int lineLeft = 0; // first and last column of the line
    int lineRight = 0;
};

// Draws the five captions on a white 24-bit picture in 微软雅黑 (or the nearest CJK sans font).
QImage draw(const FormulaCaptions& captions, Layout* layout = nullptr);

// Draws and writes the picture in the format of the file's extension (.bmp, .jpg, .png, any case).
// Any other extension writes nothing and returns false. Throws AppError when the file cannot be written.
bool save(const QString& fileName, const FormulaCaptions& captions);

} // namespace FormulaPicture
