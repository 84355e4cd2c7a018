#pragma once
// Names of parameterised cases, so that ctest lists a failing row by its input instead of the
// bytes of the parameter. GoogleTest accepts only ASCII letters, digits and "_" in names.

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// The row's index, then its text: ASCII letters and digits stay, other ASCII characters become
// "_", other characters "u" + their code point in hex (北京 -> u5317u4eac).
inline std::string CaseName(size_t index, const QString& text)
{
    std::string name = std::to_string(index);
    name += '_';
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += char(c);
        else if (c < 0x80)
            name += name.back() == '_' ? "" : "_";
        else
            name += 'u' + QString::number(uint(c), 16).toStdString();
    }
    return name;
}

inline std::string CaseName(size_t index, const char* text)
{
    return CaseName(index, text ? QString::fromUtf8(text) : QStringLiteral("null"));
}

inline std::string CaseName(size_t index, double value)
{
    return CaseName(index, QString::number(value, 'g', 15));
}
