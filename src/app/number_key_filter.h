#pragma once

#include <QObject>

class QKeyEvent;

// Lets only the digits, "." and the editing keys (Backspace, Delete, Tab, arrows) type into the
// edits it is installed on, as every number edit of the tool windows does.
class NumberKeyFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static bool keyMayType(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
