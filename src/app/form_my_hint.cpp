#include "form_my_hint.h"

#include "hint_pictures.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

TFormMyHint::TFormMyHint(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormMyHint"));
    for (int tag = 1; tag <= HintPictures::Count; ++tag) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Image%1").arg(tag));
        label->setPixmap(QPixmap::fromImage(HintPictures::draw(tag)));
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        label->hide();
        m_pictures.append(label);
    }
}

QLabel* TFormMyHint::picture(int tag) const
{
    return tag >= 1 && tag <= m_pictures.size() ? m_pictures.at(tag - 1) : nullptr;
}

void TFormMyHint::showPicture(int tag, const QString& caption, QWidget* owner, bool modal)
{
    QLabel* chosen = picture(tag);
    if (!chosen)
        return;
    setWindowTitle(caption);
    for (QLabel* label : m_pictures)
        label->hide();
    m_tag = tag;
    const QSize size = HintPictures::size(tag);
    setFixedSize(size);
    if (owner) {
        const QRect frame = owner->frameGeometry();
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    chosen->setGeometry(QRect(QPoint(0, 0), size));
    chosen->show();
    chosen->raise();
    if (modal)
        exec();
    else
        show();
}

bool TFormMyHint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_pictures.contains(watched)) {
        accept();
        hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
