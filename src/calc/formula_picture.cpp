#include "formula_picture.h"

#include "app_error.h"
#include "atomic_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace FormulaPicture {
namespace {
// 96 dots per inch, so point sizes give the same pixels on every machine.
const int DotsPerMeter = 3780;

QFont pictureFont(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(pointSize);
    return font;
}

QImage canvas(int width, int height)
{
    QImage image(qMax(1, width), qMax(1, height), QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMeter);
    image.setDotsPerMeterY(DotsPerMeter);
    return image;
}

const char* const Masks[3] = {"*.bmp", "*.jpg", "*.png"};
} // namespace

QString dialogFilters()
{
    return QStringLiteral("位图文件 (*.bmp);;JPG文件 (*.jpg);;PNG文件 (*.png)");
}

QString mask(int type)
{
    return type >= 0 && type < 3 ? QString::fromLatin1(Masks[type]) : QString();
}

QString proposedFileName(const QString& province, const QString& city, const QString& formula, int tag)
{
    QString name = QStringLiteral("暴雨强度公式(%1-%2-%3)").arg(province, city, formula);
    for (QChar& c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return name + mask(tag - 1).mid(1);
}

QString withTypeExtension(const QString& fileName, int type)
{
    const QString extension = mask(type).mid(1);
    const int slash = int(qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + extension;
}

QImage draw(const FormulaCaptions& c, Layout* layout)
{
    const QString L = c.left + QLatin1Char(' ');
    const QString R = QLatin1Char(' ') + c.unit;
    const QString& N = c.top;
    const QString& B = c.base;
    const QString& E = c.exponent;

    const QImage scratch = canvas(1, 1);
    const QFont big = pictureFont(20);
    const QFont small = pictureFont(16);
    const QFontMetrics fm20(big, &scratch);
    const QFontMetrics fm16(small, &scratch);

    const int wN = fm20.horizontalAdvance(N);
    const int wB = fm20.horizontalAdvance(B);
    const int wE = fm16.horizontalAdvance(E);
    const int wD = wB + wE;
    const int W = qMax(wN, wD);
    const int wL = fm20.horizontalAdvance(L);
    const int wR = fm20.horizontalAdvance(R);
    const int h20 = fm20.height();
    const int H = h20 + h20 + 8;

    QImage image = canvas(wL + W + wR + 8, H);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    // Text is placed by its top edge, as the measurements are.
    auto text = [&p](const QFont& font, int x, int y, const QString& s) -> QRect {
        p.setFont(font);
        const QFontMetrics fm(font, p.device());
        p.drawText(x, y + fm.ascent(), s);
        return QRect(x, y, fm.horizontalAdvance(s), fm.height());
    };
    Layout l;
    l.left = text(big, 4, (H - h20) / 2, L);
    l.numerator = text(big, wL + (W - wN) / 2 + 4, (H / 2 - h20) / 2, N);
    const int x0 = wL + (W - wD) / 2 + 4;
    const int y0 = (H / 2 + h20) / 2 + 2;
    l.base = text(big, x0, y0, B);
    l.exponent = text(small, x0 + wB, y0, E);
    l.unit = text(big, wL + W + 4, (H - h20) / 2, R);

    // 2 pixels wide: the rows H div 2 - 1 and H div 2.
    l.lineY = H / 2;
    l.lineLeft = wL + 4;
    l.lineRight = wL + W + 4;
    p.fillRect(QRect(QPoint(l.lineLeft, l.lineY - 1), QPoint(l.lineRight, l.lineY)), Qt::black);
    p.end();
    if (layout)
        *layout = l;
    return image;
}

bool save(const QString& fileName, const FormulaCaptions& captions)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    const char* format = extension == QLatin1String("BMP")   ? "BMP"
                         : extension == QLatin1String("JPG") ? "JPG"
                         : extension == QLatin1String("PNG") ? "PNG"
                                                             : nullptr;
    if (!format)
        return false;
    QImage image = draw(captions);
    if (qstrcmp(format, "BMP") == 0)
        image = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw AppError(QStringLiteral("无法生成%1图片").arg(QString::fromLatin1(format)));
    writeFileAtomically(fileName, bytes);
    return true;
}

} // namespace FormulaPicture
