#pragma once

#include <QFont>
#include <QString>

// The font of the result box. Report columns are padded by measuring texts in it, so the
// window and the command line must use this one definition.
QFont resultBoxFont();
// Pixel width of a text in the result box's font.
int resultTextWidth(const QString& text);
