#include "widget_ui_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const int ArrowHeight = 10;
const int ArrowHalfWidth = 8;
const int Radius = 6;

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QPainterPath balloonPath(QSize size, bool arrowUp, int arrowX)
{
    const QRectF body = arrowUp ? QRectF(0.5, ArrowHeight + 0.5, size.width() - 1, size.height() - ArrowHeight - 1)
                                : QRectF(0.5, 0.5, size.width() - 1, size.height() - ArrowHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPainterPath arrow;
    if (arrowUp) {
        arrow.moveTo(arrowX - ArrowHalfWidth, body.top() + 1);
        arrow.lineTo(arrowX, 0.5);
        arrow.lineTo(arrowX + ArrowHalfWidth, body.top() + 1);
    } else {
        arrow.moveTo(arrowX - ArrowHalfWidth, body.bottom() - 1);
        arrow.lineTo(arrowX, size.height() - 0.5);
        arrow.lineTo(arrowX + ArrowHalfWidth, body.bottom() - 1);
    }
    arrow.closeSubpath();
    return path.united(arrow);
}
} // namespace

// ---------------------------------------------------------------- balloon

BalloonTip::BalloonTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BalloonHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(pal);
}

QString BalloonTip::text() const
{
    return m_text->text();
}

void BalloonTip::showAt(QWidget* anchor, const QString& title, const QString& text, int timeoutMs)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_text->setText(text);
    arrange();

    QRect target;
    if (anchor && anchor->isVisible())
        target = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    else if (anchor && anchor->window())
        target = QRect(anchor->window()->mapToGlobal(QPoint(0, 0)), anchor->window()->size());
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    // The arrow points at the lower part of the control, a little in from its left edge.
    const int tipX = target.left() + qMin(target.width() / 2, 24);
    m_arrowUp = target.bottom() + height() < area.bottom();
    int left = qBound(area.left(), tipX - 20, qMax(area.left(), area.right() - width()));
    m_arrowX = qBound(Radius + ArrowHalfWidth, tipX - left, width() - Radius - ArrowHalfWidth);
    const int top = m_arrowUp ? target.bottom() - 2 : target.top() + 2 - height();
    move(left, top);
    setMask(QRegion(balloonPath(size(), m_arrowUp, m_arrowX).toFillPolygon().toPolygon()));
    arrange();
    show();
    raise();
    update();
    if (timeoutMs > 0)
        m_timer->start(timeoutMs);
    else
        m_timer->stop();
}

void BalloonTip::arrange()
{
    const int pad = 8;
    const int top = (m_arrowUp ? ArrowHeight : 0) + pad;
    const QSize iconSize = m_icon->sizeHint();
    const QSize titleSize = m_title->isVisibleTo(this) ? m_title->sizeHint() : QSize(0, 0);
    const QSize textSize = m_text->sizeHint();
    const int textLeft = pad + iconSize.width() + 6;
    const int width = textLeft + qMax(titleSize.width(), textSize.width()) + pad + 2;
    const int contentHeight = qMax(iconSize.height(), titleSize.height() + textSize.height());
    resize(width, contentHeight + 2 * pad + ArrowHeight);
    m_icon->setGeometry(QRect(QPoint(pad, top + (contentHeight - iconSize.height()) / 2), iconSize));
    m_title->setGeometry(QRect(QPoint(textLeft, top), titleSize));
    m_text->setGeometry(
        QRect(QPoint(textLeft, top + titleSize.height() + (contentHeight - titleSize.height() - textSize.height()) / 2),
              textSize));
}

void BalloonTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1));
    p.setBrush(QColor(0xff, 0xff, 0xe1));
    p.drawPath(balloonPath(size(), m_arrowUp, m_arrowX));
}

void BalloonTip::mousePressEvent(QMouseEvent*)
{
    hide();
}

// ---------------------------------------------------------------- services

WidgetUiServices::WidgetUiServices(QWidget* mainWindow) : m_main(mainWindow) {}

WidgetUiServices::~WidgetUiServices()
{
    delete m_balloon;
}

QWidget* WidgetUiServices::parentWidget() const
{
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    if (m_main)
        return m_main;
    return QApplication::activeWindow();
}

void WidgetUiServices::showMessage(MsgIcon icon, const QString& title, const QString& text)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parentWidget());
    box.setTextFormat(Qt::PlainText); // texts from outside (a server's reply) are never markup
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool WidgetUiServices::confirm(MsgIcon icon, const QString& title, const QString& text, bool cancelIsDefault)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok | QMessageBox::Cancel, parentWidget());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

QString WidgetUiServices::getOpenFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWidget(), caption, dir, filter);
}

QStringList WidgetUiServices::getOpenFileNames(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parentWidget(), caption, dir, filter);
}

QString WidgetUiServices::getSaveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWidget(), caption, dir, filter);
}

QString WidgetUiServices::getSaveFileNameTyped(const QString& caption, const QString& fileName, const QString& filters,
                                              int& selectedType)
{
    QFileDialog dialog(parentWidget(), caption, fileName, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller settles the extension first and then asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList types = filters.split(QStringLiteral(";;"));
    if (selectedType >= 0 && selectedType < types.size())
        dialog.selectNameFilter(types.at(selectedType));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    selectedType = int(types.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().constFirst();
}

void WidgetUiServices::showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs)
{
    QWidget* target = m_main;
    if (m_main && !anchor.isEmpty()) {
        // A dialog in front may hold a control of the same name as the main window.
        QWidget* found = nullptr;
        for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
            if (!found && window && window != m_main)
                found = window->findChild<QWidget*>(anchor);
        }
        if (!found)
            found = m_main->findChild<QWidget*>(anchor);
        if (found)
            target = found;
    }
    if (!m_balloon)
        m_balloon = new BalloonTip;
    if (target && target != m_main && target->isVisible())
        target->setFocus(Qt::OtherFocusReason);
    m_balloon->showAt(target, title, text, timeoutMs);
}

void WidgetUiServices::hideBalloon()
{
    if (m_balloon)
        m_balloon->hide();
}

bool WidgetUiServices::openWithDefaultProgram(const QString& pathOrUrl)
{
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl::fromUserInput(pathOrUrl);
    return QDesktopServices::openUrl(url);
}
