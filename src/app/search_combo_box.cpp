#include "search_combo_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStylePainter>
#include <QStyledItemDelegate>

SearchComboBox::SearchComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // the search replaces the toolkit's type-ahead
    setMaxVisibleItems(16);
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineEdit()->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    connect(lineEdit(), &QLineEdit::textEdited, this, &SearchComboBox::textTyped);
    connect(this, &QComboBox::activated, this, &SearchComboBox::itemPicked);

    // A tool-tip window: shown without activation, so the edit keeps the focus and the caret.
    m_list = new QListWidget(this);
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::Box);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    connect(m_list, &QListWidget::itemEntered, m_list, [this](QListWidgetItem* item) { m_list->setCurrentItem(item); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
}

SearchComboBox::~SearchComboBox()
{
    qApp->removeEventFilter(this);
}

void SearchComboBox::showSearchList()
{
    m_list->clear();
    for (int i = 0; i < count(); ++i)
        m_list->addItem(itemText(i));
    m_list->setFont(font());
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fontMetrics().height() + 4);
    const int rows = qBound(1, count(), maxVisibleItems());
    const int frame = 2 * m_list->frameWidth();
    int width = qMax(this->width(), m_list->sizeHintForColumn(0) + frame + 24);
    int height = rows * rowHeight + frame;
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + height > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        width = qMin(width, area.width());
    }
    m_list->setGeometry(QRect(at, QSize(width, height)));
    m_list->setCurrentRow(-1);
    if (!m_list->isVisible()) {
        m_list->show();
        qApp->installEventFilter(this);
    }
}

void SearchComboBox::hideSearchList()
{
    if (m_list->isVisible())
        m_list->hide();
    qApp->removeEventFilter(this);
}

bool SearchComboBox::searchListVisible() const
{
    return m_list->isVisible();
}

void SearchComboBox::showPopup()
{
    hideSearchList();
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

void SearchComboBox::pick(int row)
{
    hideSearchList();
    if (row < 0 || row >= count())
        return;
    emit itemPicked(row);
}

void SearchComboBox::hideEvent(QHideEvent* event)
{
    hideSearchList();
    QComboBox::hideEvent(event);
}

bool SearchComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(m_list->isVisible() && m_list->currentRow() >= 0)) {
            // The toolkit would take only an exact item text; the window decides instead.
            hideSearchList();
            emit enterPressed();
            return true;
        }
    }
    if (!m_list || !m_list->isVisible())
        return QComboBox::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == lineEdit() || watched == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int rows = m_list->count();
            switch (key->key()) {
            case Qt::Key_Down:
                if (rows > 0)
                    m_list->setCurrentRow(qMin(m_list->currentRow() + 1, rows - 1));
                return true;
            case Qt::Key_Up:
                if (rows > 0)
                    m_list->setCurrentRow(qMax(m_list->currentRow() - 1, 0));
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (m_list->currentRow() >= 0) {
                    pick(m_list->currentRow());
                    return true;
                }
                hideSearchList();
                break;
            case Qt::Key_Escape:
                hideSearchList();
                return true;
            default:
                break;
            }
        }
        break;
    case QEvent::FocusOut:
        if (watched == lineEdit())
            hideSearchList();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != m_list && !m_list->isAncestorOf(w) && w != lineEdit())
            hideSearchList();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == window())
            hideSearchList();
        break;
    case QEvent::WindowDeactivate:
        if (watched == window())
            hideSearchList();
        break;
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}

// ---------------------------------------------------------------- centred box

namespace {
class CenteredDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};
} // namespace

CenteredComboBox::CenteredComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CenteredDelegate(this));
    setMaxVisibleItems(10);
}

void CenteredComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString text = option.currentText;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(field, Qt::AlignCenter, text);
}
