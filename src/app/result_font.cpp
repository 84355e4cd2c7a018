#include "result_font.h"

#include <QFontMetrics>

QFont resultBoxFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans CJK"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    return font;
}

int resultTextWidth(const QString& text)
{
    static const QFontMetrics metrics(resultBoxFont());
    return metrics.horizontalAdvance(text);
}
