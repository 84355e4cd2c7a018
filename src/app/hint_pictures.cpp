#include "hint_pictures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace {

const QColor Ink(0x22, 0x22, 0x22);
const QColor TitleInk(0x1f, 0x4e, 0x79);
const QColor GridInk(0x8a, 0x9b, 0xb0);
const QColor HeaderFill(0xe6, 0xee, 0xf7);
const QColor NoteInk(0x70, 0x70, 0x70);
const int Margin = 10;

QFont fontOf(int pixelSize, bool bold = false)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// One cell of a table drawn on a grid of rows and columns.
struct Cell
{
    int row;
    int col;
    QString text;
    int rowSpan = 1;
    int colSpan = 1;
    bool header = false;
    Qt::Alignment align = Qt::AlignCenter;
};

class Canvas
{
public:
    explicit Canvas(QSize size) : image(size, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
    }

    QImage finish()
    {
        p.setPen(QColor(0xb8, 0xc4, 0xd2));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawRect(image.rect().adjusted(0, 0, -1, -1));
        p.end();
        return image;
    }

    int width() const { return image.width(); }
    int height() const { return image.height(); }

    // Title with a rule under it; returns the y below it.
    int title(const QString& text, int y = Margin - 2)
    {
        p.setFont(fontOf(15, true));
        p.setPen(TitleInk);
        const int h = QFontMetrics(p.font()).height();
        p.drawText(QRect(Margin, y, width() - 2 * Margin, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.setPen(QPen(TitleInk, 1));
        p.drawLine(Margin, y + h + 2, width() - Margin, y + h + 2);
        return y + h + 8;
    }

    // Wrapped text in the given width, shrunk when it would pass maxBottom; returns its bottom.
    int text(const QString& text, int x, int y, int w, int pixelSize = 12, const QColor& ink = Ink, int maxBottom = -1,
             Qt::Alignment align = Qt::AlignLeft, bool bold = false)
    {
        QFont f = fontOf(pixelSize, bold);
        QRect bound = QFontMetrics(f).boundingRect(QRect(x, y, w, 10000), int(align) | Qt::TextWordWrap, text);
        while (maxBottom > 0 && bound.bottom() > maxBottom && f.pixelSize() > 9) {
            f.setPixelSize(f.pixelSize() - 1);
            bound = QFontMetrics(f).boundingRect(QRect(x, y, w, 10000), int(align) | Qt::TextWordWrap, text);
        }
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRect(x, y, w, bound.height() + 2), int(align) | Qt::TextWordWrap, text);
        return y + bound.height();
    }

    // Paragraphs with a hanging indent for their leading mark ("1 ", "式中：").
    int hanging(const QString& mark, const QString& body, int y, int pixelSize = 12, int indent = 0)
    {
        QFont f = fontOf(pixelSize);
        const int markWidth = indent > 0 ? indent : QFontMetrics(f).horizontalAdvance(mark);
        p.setFont(f);
        p.setPen(Ink);
        p.drawText(QPoint(Margin, y + QFontMetrics(f).ascent()), mark);
        return text(body, Margin + markWidth, y, width() - 2 * Margin - markWidth, pixelSize);
    }

    void source(const QString& text)
    {
        QFont f = fontOf(11);
        p.setFont(f);
        p.setPen(NoteInk);
        const int h = QFontMetrics(f).height();
        p.drawText(QRect(Margin, height() - h - 5, width() - 2 * Margin, h), Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // Grid table; widths of the columns, heights of the rows. Returns the bottom.
    int table(int x, int y, const QList<int>& widths, const QList<int>& heights, const QList<Cell>& cells,
              int pixelSize = 12)
    {
        QList<int> xs{x};
        for (int w : widths)
            xs.append(xs.last() + w);
        QList<int> ys{y};
        for (int h : heights)
            ys.append(ys.last() + h);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const Cell& c : cells) {
            const QRect r(QPoint(xs[c.col], ys[c.row]), QPoint(xs[c.col + c.colSpan] - 1, ys[c.row + c.rowSpan] - 1));
            if (c.header)
                p.fillRect(r, HeaderFill);
            p.setPen(GridInk);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, 0, 0));
            QFont f = fontOf(pixelSize, c.header);
            p.setFont(f);
            p.setPen(Ink);
            const QRect inner = r.adjusted(4, 1, -4, -1);
            p.drawText(inner, int(c.align) | Qt::AlignVCenter | Qt::TextWordWrap, c.text);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        return ys.last();
    }

    QImage image;
    QPainter p;
};

const QString Gb50015 = QStringLiteral("摘自 GB 50015-2019《建筑给水排水设计标准》，以标准原文为准");

QImage returnPeriod()
{
    Canvas c(HintPictures::size(1));
    int y = c.title(QStringLiteral("设计重现期P（年）"));
    const QList<int> widths{70, 230, 106};
    QList<Cell> cells{
        {0, 0, QStringLiteral("汇水区域名称"), 1, 2, true},
        {0, 2, QStringLiteral("设计重现期（年）"), 1, 1, true},
        {1, 0, QStringLiteral("屋面"), 2, 1},
        {1, 1, QStringLiteral("一般性建筑物屋面"), 1, 1, false, Qt::AlignLeft},
        {1, 2, QStringLiteral("2～5")},
        {2, 1, QStringLiteral("重要公共建筑屋面"), 1, 1, false, Qt::AlignLeft},
        {2, 2, QStringLiteral("≥10")},
        {3, 0, QStringLiteral("室外场地"), 3, 1},
        {3, 1, QStringLiteral("小区"), 1, 1, false, Qt::AlignLeft},
        {3, 2, QStringLiteral("3～5")},
        {4, 1, QStringLiteral("车站、码头、机场的基地"), 1, 1, false, Qt::AlignLeft},
        {4, 2, QStringLiteral("5～10")},
        {5, 1, QStringLiteral("下沉式广场、地下车库坡道出入口"), 1, 1, false, Qt::AlignLeft},
        {5, 2, QStringLiteral("10～50")},
    };
    y = c.table(Margin, y, widths, {24, 22, 22, 22, 22, 22}, cells) + 6;
    y = c.hanging(QStringLiteral("注："),
                  QStringLiteral("1 工业厂房屋面的设计重现期应根据生产工艺、重要程度等因素确定。"), y) +
        2;
    y = c.hanging(QString(),
                  QStringLiteral("2 "
                                 "屋面雨水排水工程与溢流设施的总排水能力：一般建筑不应小于10年重现期的雨水量，重要公共"
                                 "建筑不应小于50年。"),
                  y, 12, QFontMetrics(fontOf(12)).horizontalAdvance(QStringLiteral("注："))) +
        2;
    c.hanging(QString(), QStringLiteral("3 城镇雨水管渠的设计重现期按 GB 50014-2021 的规定取值。"), y, 12,
              QFontMetrics(fontOf(12)).horizontalAdvance(QStringLiteral("注：")));
    c.source(Gb50015);
    return c.finish();
}

QImage duration()
{
    Canvas c(HintPictures::size(2));
    int y = c.title(QStringLiteral("设计降雨历时t（分钟）"));
    y = c.hanging(QStringLiteral("1 "), QStringLiteral("屋面雨水排水管道的设计降雨历时按 5 min 计算。"), y) + 4;
    y = c.hanging(QStringLiteral("2 "), QStringLiteral("小区（室外场地）雨水管道的设计降雨历时按下式计算："), y) + 2;
    y = c.text(QStringLiteral("t = t₁ + t₂"), Margin, y, c.width() - 2 * Margin, 15, Ink, -1, Qt::AlignHCenter, true) +
        2;
    const int indent = QFontMetrics(fontOf(12)).horizontalAdvance(QStringLiteral("式中：t₁ —— "));
    y = c.hanging(QStringLiteral("式中：t₁ —— "),
                  QStringLiteral("地面集水时间（min），视距离长短、地形坡度和地面铺盖情况而定，可选用 5～10 min；"), y,
                  12, indent) +
        2;
    const int lead = QFontMetrics(fontOf(12)).horizontalAdvance(QStringLiteral("式中："));
    QFont f = fontOf(12);
    c.p.setFont(f);
    c.p.setPen(Ink);
    c.p.drawText(QPoint(Margin + lead, y + QFontMetrics(f).ascent()), QStringLiteral("t₂ —— "));
    y = c.text(QStringLiteral("管渠内雨水流行时间（min）。"), Margin + indent, y, c.width() - 2 * Margin - indent) + 4;
    c.text(QStringLiteral("室外详算时本栏输入地面集水时间 t₁，t₂ 由各管段逐段累加。"), Margin, y,
           c.width() - 2 * Margin, 12, NoteInk);
    c.source(QStringLiteral("摘自 GB 50015-2019，以标准原文为准"));
    return c.finish();
}

QImage flowCorrection()
{
    Canvas c(HintPictures::size(3));
    QFont bold = fontOf(12, true);
    const int w = QFontMetrics(bold).horizontalAdvance(QStringLiteral("k = 1.5："));
    int y = 8;
    for (const auto& [k, text] :
         {std::pair{QStringLiteral("k = 1.5："), QStringLiteral("屋面坡度大于 2.5% 的斜屋面，或采用内檐沟集水时；")},
          std::pair{QStringLiteral("k = 1.0："), QStringLiteral("其他情况。")}}) {
        c.p.setFont(bold);
        c.p.setPen(TitleInk);
        c.p.drawText(QPoint(Margin, y + QFontMetrics(bold).ascent()), k);
        y = c.text(text, Margin + w, y, c.width() - 2 * Margin - w) + 3;
    }
    return c.finish();
}

QImage catchmentArea()
{
    Canvas c(HintPictures::size(4));
    int y = c.title(QStringLiteral("汇水面积F（m²）"));
    y = c.hanging(QStringLiteral("1 "), QStringLiteral("屋面的汇水面积按屋面的水平投影面积计算。"), y) + 3;
    c.hanging(QStringLiteral("2 "),
              QStringLiteral("高出屋面的侧墙，应附加其最大受雨面正投影的一半作为有效汇水面积计算。"), y);
    c.source(QStringLiteral("摘自 GB 50015-2019，以标准原文为准"));
    return c.finish();
}

QImage runoffCoefficient()
{
    Canvas c(HintPictures::size(5));
    int y = c.title(QStringLiteral("径流系数ψ"));
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("硬屋面、未铺石子的平屋面、沥青屋面"), QStringLiteral("1.00")},
        {QStringLiteral("铺石子的平屋面"), QStringLiteral("0.80")},
        {QStringLiteral("绿化屋面"), QStringLiteral("0.40")},
        {QStringLiteral("混凝土和沥青路面"), QStringLiteral("0.90")},
        {QStringLiteral("块石等铺砌路面"), QStringLiteral("0.70")},
        {QStringLiteral("干砌砖石和碎石路面"), QStringLiteral("0.40")},
        {QStringLiteral("非铺砌的土路面"), QStringLiteral("0.30")},
        {QStringLiteral("绿地"), QStringLiteral("0.15")},
        {QStringLiteral("水面"), QStringLiteral("1.00")},
    };
    QList<Cell> cells{{0, 0, QStringLiteral("地面种类"), 1, 1, true}, {0, 1, QStringLiteral("ψ"), 1, 1, true}};
    QList<int> heights{20};
    for (int i = 0; i < rows.size(); ++i) {
        cells.append({i + 1, 0, rows[i].first, 1, 1, false, Qt::AlignLeft});
        cells.append({i + 1, 1, rows[i].second});
        heights.append(18);
    }
    y = c.table(Margin, y, {c.width() - 2 * Margin - 90, 90}, heights, cells) + 5;
    c.text(QStringLiteral("各种汇水面积的综合径流系数按面积加权平均：ψ = Σψᵢ·Fᵢ / ΣFᵢ"), Margin, y,
           c.width() - 2 * Margin);
    c.source(QStringLiteral("摘自 GB 50015-2019，以标准原文为准"));
    return c.finish();
}

QImage pipeCount()
{
    Canvas c(HintPictures::size(6));
    c.text(QStringLiteral("管道数量n：平均分担本汇水面积雨水的管道（雨水斗、明沟）数量，单根管道时 n = 1。"), Margin, 3,
           c.width() - 2 * Margin, 12, Ink, c.height() - 3);
    return c.finish();
}

QImage slopes()
{
    Canvas c(HintPictures::size(7));
    int y = c.title(QStringLiteral("雨水管道的最小管径和横管的最小设计坡度"));
    y = c.text(QStringLiteral("建筑与小区（GB 50015-2019）"), Margin, y, c.width() - 2 * Margin, 12, TitleInk, -1,
               Qt::AlignLeft, true) +
        4;
    const QString dash = QStringLiteral("—");
    QList<Cell> cells{
        {0, 0, QStringLiteral("管别"), 2, 1, true},
        {0, 1, QStringLiteral("最小管径（mm）"), 2, 1, true},
        {0, 2, QStringLiteral("横管最小设计坡度"), 1, 2, true},
        {1, 2, QStringLiteral("铸铁管、钢管"), 1, 1, true},
        {1, 3, QStringLiteral("塑料管"), 1, 1, true},
    };
    const QList<QStringList> rows{
        {QStringLiteral("建筑外墙雨落水管"), QStringLiteral("75（75）"), dash, dash},
        {QStringLiteral("雨水排水立管"), QStringLiteral("100（110）"), dash, dash},
        {QStringLiteral("重力流排水悬吊管、埋地管"), QStringLiteral("100（110）"), QStringLiteral("0.01"),
         QStringLiteral("0.0050")},
        {QStringLiteral("满管压力流屋面排水悬吊管"), QStringLiteral("50"), QStringLiteral("0.00"),
         QStringLiteral("0.0000")},
        {QStringLiteral("小区建筑物周围雨水接户管"), QStringLiteral("200（225）"), dash, QStringLiteral("0.0030")},
        {QStringLiteral("小区道路下干管、支管"), QStringLiteral("300（315）"), dash, QStringLiteral("0.0015")},
        {QStringLiteral("雨水口连接管"), QStringLiteral("200（225）"), dash, QStringLiteral("0.0100")},
    };
    QList<int> heights{22, 22};
    for (int i = 0; i < rows.size(); ++i) {
        cells.append({i + 2, 0, rows[i][0], 1, 1, false, Qt::AlignLeft});
        for (int k = 1; k < 4; ++k)
            cells.append({i + 2, k, rows[i][k]});
        heights.append(22);
    }
    const QList<int> widths{176, 88, 86, 76};
    y = c.table(Margin, y, widths, heights, cells) + 4;
    y = c.text(QStringLiteral("注：表中括号内数值为塑料管外径。"), Margin, y, c.width() - 2 * Margin, 12, NoteInk) + 10;

    y = c.text(QStringLiteral("室外排水（GB 50014-2021）"), Margin, y, c.width() - 2 * Margin, 12, TitleInk, -1,
               Qt::AlignLeft, true) +
        4;
    QList<Cell> outdoor{
        {0, 0, QStringLiteral("管道类别"), 1, 1, true},
        {0, 1, QStringLiteral("最小管径（mm）"), 1, 1, true},
        {0, 2, QStringLiteral("相应最小设计坡度"), 1, 1, true},
        {1, 0, QStringLiteral("雨水管和合流管"), 1, 1, false, Qt::AlignLeft},
        {1, 1, QStringLiteral("300")},
        {1, 2, QStringLiteral("塑料管0.002，其他0.003")},
        {2, 0, QStringLiteral("雨水口连接管"), 1, 1, false, Qt::AlignLeft},
        {2, 1, QStringLiteral("200")},
        {2, 2, QStringLiteral("0.01")},
    };
    y = c.table(Margin, y, {176, 88, 162}, {36, 22, 22}, outdoor) + 6;
    y = c.hanging(QStringLiteral("1 "), QStringLiteral("雨水管道满流时最小设计流速为 0.75 m/s，明渠为 0.4 m/s。"), y) +
        2;
    y = c.hanging(QStringLiteral("2 "), QStringLiteral("管道最大设计流速：金属管 10 m/s，非金属管 5 m/s。"), y) + 2;
    c.hanging(QStringLiteral("3 "), QStringLiteral("坡度输入以千分数（‰）计，例如 0.005 输入 5。"), y);
    c.source(QStringLiteral("摘自 GB 50015-2019、GB 50014-2021，以标准原文为准"));
    return c.finish();
}

QImage pipeMaterial()
{
    Canvas c(HintPictures::size(8));
    int y = c.title(QStringLiteral("雨水排水管材选用"));
    const int bottom = c.height() - 20;
    const QString all =
        QStringLiteral("1 重力流排水系统：多层建筑宜采用建筑排水塑料管，高层建筑宜采用耐腐蚀的金属管、承压塑料管；\n"
                       "2 满管压力流排水系统：宜采用内壁较光滑的带内衬的承压排水铸铁管、承压塑料管和钢塑复合管等；\n"
                       "3 小区雨水排水系统：可选用埋地塑料管、混凝土管或钢筋混凝土管、铸铁管等。\n"
                       "勾选“按内径计算”时按管材的计算内径进行水力计算。");
    c.text(all, Margin, y, c.width() - 2 * Margin, 12, Ink, bottom);
    c.source(QStringLiteral("摘自 GB 50015-2019，以标准原文为准"));
    return c.finish();
}

void arrowHead(QPainter& p, QPointF tip, QPointF from)
{
    const QLineF line(tip, from);
    QLineF a = line;
    a.setLength(7);
    a.setAngle(line.angle() + 22);
    QLineF b = line;
    b.setLength(7);
    b.setAngle(line.angle() - 22);
    QPolygonF head{tip, a.p2(), b.p2()};
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
}

void dimension(QPainter& p, QPointF a, QPointF b)
{
    p.drawLine(a, b);
    arrowHead(p, a, b);
    arrowHead(p, b, a);
}

QImage sideSlope()
{
    Canvas c(HintPictures::size(9));
    int y = c.title(QStringLiteral("梯形明沟边坡系数m"));
    QPainter& p = c.p;

    const qreal top = y + 30, bottom = y + 130;
    const qreal l0 = 24, l1 = 80, l2 = 160, l3 = 250, l4 = 330, l5 = 362;
    // ground and ditch section
    QPainterPath water;
    const qreal level = top + 22;
    const qreal run = (l2 - l1) * (bottom - level) / (bottom - top);
    water.moveTo(l2 - run, level);
    water.lineTo(l2, bottom);
    water.lineTo(l3, bottom);
    water.lineTo(l3 + run, level);
    water.closeSubpath();
    p.fillPath(water, QColor(0xcf, 0xe6, 0xf7));
    p.setPen(QPen(QColor(0x4a, 0x90, 0xc8), 1, Qt::DashLine));
    p.drawLine(QPointF(l2 - run, level), QPointF(l3 + run, level));

    QPainterPath soil;
    soil.moveTo(l0, top);
    soil.lineTo(l1, top);
    soil.lineTo(l2, bottom);
    soil.lineTo(l3, bottom);
    soil.lineTo(l4, top);
    soil.lineTo(l5, top);
    p.setPen(QPen(Ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(soil);
    // hatching under the ground line
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    for (qreal x = l0; x < l1 - 4; x += 9)
        p.drawLine(QPointF(x + 6, top + 1), QPointF(x, top + 7));
    for (qreal x = l4 + 4; x < l5; x += 9)
        p.drawLine(QPointF(x + 6, top + 1), QPointF(x, top + 7));
    for (qreal x = l2 + 2; x < l3; x += 9)
        p.drawLine(QPointF(x + 6, bottom + 1), QPointF(x, bottom + 7));

    // dimensions: H at the right slope, B under it, bottom width b
    p.setPen(QPen(TitleInk, 1));
    p.setBrush(TitleInk);
    p.setPen(QPen(TitleInk, 1, Qt::DotLine));
    p.drawLine(QPointF(l3, bottom), QPointF(l4 + 18, bottom));
    p.drawLine(QPointF(l4, top), QPointF(l4, bottom + 26));
    p.drawLine(QPointF(l3, bottom), QPointF(l3, bottom + 26));
    p.drawLine(QPointF(l4, top), QPointF(l4 + 18, top));
    p.setPen(QPen(TitleInk, 1));
    dimension(p, QPointF(l4 + 12, top), QPointF(l4 + 12, bottom));
    dimension(p, QPointF(l3, bottom + 20), QPointF(l4, bottom + 20));
    dimension(p, QPointF(l2, bottom + 20), QPointF(l3, bottom + 20));
    p.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1, Qt::DotLine));
    p.drawLine(QPointF(l2, bottom), QPointF(l2, bottom + 26));

    QFont label = fontOf(14, true);
    label.setItalic(true);
    p.setFont(label);
    p.setPen(TitleInk);
    p.drawText(QRectF(l4 + 14, (top + bottom) / 2 - 10, 30, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("H"));
    p.drawText(QRectF(l3, bottom + 21, l4 - l3, 20), Qt::AlignCenter, QStringLiteral("B"));
    p.drawText(QRectF(l2, bottom + 21, l3 - l2, 20), Qt::AlignCenter, QStringLiteral("b"));
    // slope mark 1 : m on the left side
    p.setFont(fontOf(12));
    p.setPen(Ink);
    p.drawText(QRectF(l1 - 52, (top + bottom) / 2 - 8, 70, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("1 : m"));

    y = int(bottom) + 46;
    y = c.text(QStringLiteral("m = B / H"), Margin, y, c.width() - 2 * Margin, 15, Ink, -1, Qt::AlignHCenter, true) + 4;
    y = c.text(QStringLiteral("m = 1 / k，k 为边坡坡度（H : B）；矩形明沟 m = 0。"), Margin, y, c.width() - 2 * Margin,
               12, Ink, -1, Qt::AlignHCenter);
    Q_UNUSED(y);
    return c.finish();
}

} // namespace

namespace HintPictures {

QSize size(int tag)
{
    static const QSize sizes[Count] = {{426, 309}, {385, 231}, {409, 55},  {370, 141}, {395, 272},
                                       {362, 39},  {446, 517}, {409, 192}, {384, 275}};
    return tag >= 1 && tag <= Count ? sizes[tag - 1] : QSize();
}

QImage draw(int tag)
{
    switch (tag) {
    case 1:
        return returnPeriod();
    case 2:
        return duration();
    case 3:
        return flowCorrection();
    case 4:
        return catchmentArea();
    case 5:
        return runoffCoefficient();
    case 6:
        return pipeCount();
    case 7:
        return slopes();
    case 8:
        return pipeMaterial();
    case 9:
        return sideSlope();
    default:
        return {};
    }
}

} // namespace HintPictures
