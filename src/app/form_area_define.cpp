#include "form_area_define.h"

#include "app_error.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
const int ClientWidth = 300;
const int ClientHeight = 350;
const int Margin = 2;

bool safeName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral(".."));
}
} // namespace

QStringList AreaPictureCandidates(const QString& resFolder, const QString& province, const QString& city)
{
    QStringList files;
    if (!safeName(province))
        return files;
    const bool cityOk = safeName(city);
    QString folder = resFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const char* ext : {".jpg", ".png", ".gif", ".bmp"}) {
        files << folder + province + QLatin1String(ext);
        if (cityOk)
            files << folder + province + QLatin1Char('-') + city + QLatin1String(ext);
    }
    return files;
}

TFormAreaDefine::TFormAreaDefine(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_main(mainWindow)
{
    setObjectName(QStringLiteral("FormAreaDefine"));
    setWindowTitle(QStringLiteral("暴雨强度公式适用范围"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setToolTip(QStringLiteral("双击放大"));
    const double s = scale();
    resize(qRound(ClientWidth * s), qRound(ClientHeight * s));
    if (m_main)
        m_main->installEventFilter(this);
}

double TFormAreaDefine::scale() const
{
    const QScreen* s = screen();
    return s ? s->logicalDotsPerInchX() / 96.0 : 1.0;
}

bool TFormAreaDefine::TryAreaPicture(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("无法读取图片 %1：%2").arg(QFileInfo(path).fileName(), reader.errorString()));
    m_picture = std::move(image);
    m_file = path;
    update();
    placeAtMainWindow();
    show();
    return true;
}

void TFormAreaDefine::placeAtMainWindow()
{
    if (!m_main)
        return;
    const QRect frame = m_main->frameGeometry();
    move(frame.left() + frame.width(), frame.top());
}

void TFormAreaDefine::Image_AreaDefineDblClick()
{
    if (m_picture.isNull())
        return;
    const double s = scale();
    const int naturalWidth = qRound(m_picture.width() * s);
    if (width() == naturalWidth)
        resize(qRound(ClientWidth * s), qRound(ClientHeight * s));
    else
        resize(naturalWidth, qRound(m_picture.height() * s));
}

void TFormAreaDefine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture.isNull()) {
        const QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);
        QSize size = m_picture.size();
        size.scale(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.left() + (area.width() - size.width()) / 2,
                           area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_picture);
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFormAreaDefine::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (event->button() == Qt::LeftButton)
        Image_AreaDefineDblClick();
}

void TFormAreaDefine::mousePressEvent(QMouseEvent* event)
{
    // Pressing on the picture moves the window, as a title bar would. The window moves itself
    // (no system move), so a double-click still reaches it.
    m_dragging = event->button() == Qt::LeftButton;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TFormAreaDefine::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TFormAreaDefine::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

bool TFormAreaDefine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_main && event->type() == QEvent::Move && isVisible())
        placeAtMainWindow();
    return QWidget::eventFilter(watched, event);
}
