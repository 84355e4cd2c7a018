#pragma once

#include <QDialog>

class QVBoxLayout;

// The segment table panel in a window of its own ("室外详算"), for long chains.
class TFormDetailCalc : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDetailCalc(QWidget* owner);
    // Puts the panel into the window, filling its client area.
    void holdPanel(QWidget* panel);

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    QVBoxLayout* m_layout = nullptr;
    bool m_closingSent = false;
};
