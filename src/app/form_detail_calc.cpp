#include "form_detail_calc.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TFormDetailCalc::TFormDetailCalc(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDetailCalc"));
    setWindowTitle(QStringLiteral("室外详算"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
}

void TFormDetailCalc::holdPanel(QWidget* panel)
{
    panel->setParent(this);
    m_layout->addWidget(panel);
    panel->show();
}

void TFormDetailCalc::closeEvent(QCloseEvent* event)
{
    if (!m_closingSent) {
        m_closingSent = true;
        emit closing();
    }
    QDialog::closeEvent(event);
}

void TFormDetailCalc::done(int result)
{
    // Escape and F11 end the window the same way as its close box.
    if (!m_closingSent) {
        m_closingSent = true;
        emit closing();
    }
    QDialog::done(result);
}
