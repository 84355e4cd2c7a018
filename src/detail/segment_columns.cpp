/*
 * Provides the twenty column titles of the segment table in column order, as one static list built
 * on first call and returned by reference.
 */
#include "segment_columns.h"

namespace SegmentColumns {

const QStringList& titles()
{
    // Position carries meaning: network_calc looks titles up by column index for its messages, so
    // the order must match the column constants.
    static const QStringList names{
        QStringLiteral("管段编号"),       QStringLiteral("管段长度m"),       QStringLiteral("本段面积ha"),
        QStringLiteral("转输面积ha"),     QStringLiteral("重现期Y"),         QStringLiteral("汇流时间min"),
        QStringLiteral("管内时间min"),    QStringLiteral("暴雨强度L/s.ha"),  QStringLiteral("径流系数"),
        QStringLiteral("平均径流系数"),   QStringLiteral("单位流量L/s.ha"),  QStringLiteral("附加流量L/s"),
        QStringLiteral("设计流量L/s"),    QStringLiteral("管(沟)材质"),      QStringLiteral("管径|沟底宽(m)"),
        QStringLiteral("内径mm|沟W×H(m)"), QStringLiteral("坡度‰"),           QStringLiteral("流速m/s"),
        QStringLiteral("排水能力L/s"),    QStringLiteral("管道坡降m")};
    return names;
}

} // namespace SegmentColumns
