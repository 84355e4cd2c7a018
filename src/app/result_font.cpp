#include "result_font.h"

#include <QFontMetrics>
#include <QStringList>

QFont resultBoxFont()
{
    QFont font;
    const QStringList families{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                               QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    font.setFamilies(families);
    font.setPixelSize(12);
    return font;
}

int resultTextWidth(const QString& text)
{
    static const QFontMetrics metrics(resultBoxFont());
    return metrics.horizontalAdvance(text);
}
