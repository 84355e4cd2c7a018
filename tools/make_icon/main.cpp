// Draws the product icon: rain drops over a water line on a blue tile. The same shapes are written
// as SVG (scalable icon) and painted into PNGs of the usual sizes, so both always agree.
//
//   make_icon --out DIR     writes DIR/nimbrel.svg and DIR/<size>/nimbrel.png
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {
// Shapes on a 256 x 256 grid.
struct Drop
{
    // Both dropPath and dropSvg build every point of a drop from these three numbers, so the pixel
    // and vector drops share one shape.
    double cx, cy, r; // centre and radius of the round part; the tip is 1.9 r above the centre
};
// For example, the first drop has its tip at y = 112 - 1.9 * 30 = 55 and its round part reaches
// down to y = 142.
const std::vector<Drop> Drops = {{92, 112, 30}, {160, 84, 22}, {170, 150, 18}};
// This radius rounds the tile in both outputs: addRoundedRect in tilePath and rx/ry in the SVG
// rect and clip.
const double Corner = 44;
const char* const TileTop = "#2f8fdb";
const char* const TileBottom = "#17589a";
const char* const Water = "#bfe3ff";

// The path is traced clockwise on screen: a cubic runs from the tip down to the circle's rightmost
// point (cx + r, cy), an arc goes under the bottom, and a mirrored cubic returns to the tip.
QPainterPath dropPath(const Drop& d)
{
    QPainterPath p;
    const double top = d.cy - 1.9 * d.r;
    p.moveTo(d.cx, top);
    p.cubicTo(d.cx + 0.25 * d.r, top + 0.7 * d.r, d.cx + d.r, d.cy - 0.55 * d.r, d.cx + d.r, d.cy);
    // A sweep of -180 from angle 0 turns clockwise on screen, so the arc passes through the bottom
    // of the circle and ends at (cx - r, cy).
    p.arcTo(QRectF(d.cx - d.r, d.cy - d.r, 2 * d.r, 2 * d.r), 0, -180);
    p.cubicTo(d.cx - d.r, d.cy - 0.55 * d.r, d.cx - 0.25 * d.r, top + 0.7 * d.r, d.cx, top);
    p.closeSubpath();
    return p;
}

// This writes the same points as dropPath as SVG text. The A command with sweep flag 1 is the
// lower half circle, and %9 is used for both radii. For the drop {160, 84, 22}, the tip is at 84 -
// 41.8 = 42.2.
QString dropSvg(const Drop& d)
{
    const double top = d.cy - 1.9 * d.r;
    return QStringLiteral(
               "<path d=\"M%1 %2 C%3 %4 %5 %6 %7 %8 A%9 %9 0 0 1 %10 %8 C%10 %6 %11 %4 %1 %2 Z\" fill=\"#ffffff\"/>\n")
        .arg(d.cx)
        .arg(top)
        .arg(d.cx + 0.25 * d.r)
        .arg(top + 0.7 * d.r)
        .arg(d.cx + d.r)
        .arg(d.cy - 0.55 * d.r)
        .arg(d.cx + d.r)
        .arg(d.cy)
        .arg(d.r)
        .arg(d.cx - d.r)
        .arg(d.cx - 0.25 * d.r);
}

// The water line: a wave from x=24 to x=232 at y=196, filled down to the tile's bottom edge.
QPainterPath waterPath()
{
    // The wave spans the full width from 0 to 256, and the tile clip trims it at the rounded
    // corners. Each cubic rises to control y 178 and dips to 214, crossing y = 196 at x 0, 128 and
    // 256.
    QPainterPath p;
    p.moveTo(0, 196);
    p.cubicTo(42, 178, 86, 214, 128, 196);
    p.cubicTo(170, 178, 214, 214, 256, 196);
    p.lineTo(256, 256);
    p.lineTo(0, 256);
    p.closeSubpath();
    return p;
}

// The tile is used twice in png: once filled with the gradient and once as the clip for the water
// and drops.
QPainterPath tilePath()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(0, 0, 256, 256), Corner, Corner);
    return p;
}

// The water path text must match waterPath point for point. The first arg call fills %1 and %2,
// the next fills every %3 with Corner, and the last fills %4.
QString svg()
{
    QString s =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
            "<defs><linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
            "<stop offset=\"0\" stop-color=\"%1\"/><stop offset=\"1\" stop-color=\"%2\"/></linearGradient>\n"
            "<clipPath id=\"round\"><rect width=\"256\" height=\"256\" rx=\"%3\" ry=\"%3\"/></clipPath></defs>\n"
            "<rect width=\"256\" height=\"256\" rx=\"%3\" ry=\"%3\" fill=\"url(#tile)\"/>\n"
            "<path clip-path=\"url(#round)\" d=\"M0 196 C42 178 86 214 128 196 C170 178 214 214 256 196 L256 256 L0 "
            "256 Z\" "
            "fill=\"%4\"/>\n")
            .arg(QLatin1String(TileTop), QLatin1String(TileBottom))
            .arg(Corner)
            .arg(QLatin1String(Water));
    for (const Drop& d : Drops)
        s += dropSvg(d);
    return s + QStringLiteral("</svg>\n");
}

// The image is filled transparent so that the area outside the rounded corners stays see-through.
// The tile is filled before the clip is set, then the water and the drops are painted inside it.
QImage png(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling lets the 256 grid be drawn at any size; for size 16 the factor is 0.0625.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(QLatin1String(TileTop)));
    tile.setColorAt(1, QColor(QLatin1String(TileBottom)));
    p.fillPath(tilePath(), tile);
    p.setClipPath(tilePath());
    p.fillPath(waterPath(), QColor(QLatin1String(Water)));
    for (const Drop& d : Drops)
        p.fillPath(dropPath(d), Qt::white);
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform lets the tool run without a display unless the caller has chosen a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // indexOf returns -1 when --out is absent, and out + 1 >= size catches --out given as the last
    // argument.
    const int out = int(args.indexOf(QStringLiteral("--out")));
    if (out < 0 || out + 1 >= args.size()) {
        std::fprintf(stderr, "usage: make_icon --out DIR\n");
        return 2;
    }
    const QDir dir(args.at(out + 1));
    QDir().mkpath(dir.path());
    QFile file(dir.filePath(QStringLiteral("nimbrel.svg")));
    // QFile::write returns -1 on failure, which is caught by the < 0 test.
    if (!file.open(QIODevice::WriteOnly) || file.write(svg().toUtf8()) < 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // One arg fills both %1, so 48 gives "48x48/nimbrel.png".
        const QString name = QStringLiteral("%1x%1/nimbrel.png").arg(size);
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        if (!png(size).save(dir.filePath(name), "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
