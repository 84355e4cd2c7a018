#include "number_key_filter.h"

#include <QEvent>
#include <QKeyEvent>

bool NumberKeyFilter::keyMayType(const QKeyEvent* event)
{
    // Shortcuts (select all, copy, cut, undo) type nothing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return true; // arrows, Home, End
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !keyMayType(static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
