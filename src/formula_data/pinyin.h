#pragma once

#include <QString>

// Initial letters of a Chinese name, from its GB2312 codes (北京 → "BJ"). ASCII characters are kept as
// typed, characters without a letter (full-width signs, symbols, most characters outside GB2312) add
// nothing, "[" and "]" are dropped.
QString PinyinInitials(const QString& name);

// Initial of one double-byte GBK character: a capital letter, ' ' for the few second-level codes
// without one, or 0 when the code has no initial.
unsigned char GbkCharInitial(unsigned char lead, unsigned char trail);
