#include "tool_widgets.h"

#include "number_key_filter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ToolWidgets {

QPushButton* captionButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: right; padding: 2px 4px; }"));
    return b;
}

QLineEdit* numberEdit(const QString& text, const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignCenter);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->installEventFilter(new NumberKeyFilter(e));
    return e;
}

QComboBox* pickList(const QStringList& items, const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

QLabel* resultLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(36);
    label->setStyleSheet(QStringLiteral("QLabel { color: #1f4e79; font-weight: bold; }"));
    return label;
}

void focusChild(QWidget* window, const QString& name)
{
    if (name.isEmpty() || !window->isVisible())
        return;
    if (auto* w = window->findChild<QWidget*>(name))
        w->setFocus(Qt::OtherFocusReason);
}

} // namespace ToolWidgets
