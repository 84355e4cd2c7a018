#pragma once

#include "ui_services.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

// Balloon hint pointing at a control: a small frameless window with an arrow, shown without
// taking the focus.
class BalloonTip : public QWidget
{
    Q_OBJECT
public:
    BalloonTip();
    void showAt(QWidget* anchor, const QString& title, const QString& text, int timeoutMs);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void arrange();
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QTimer* m_timer = nullptr;
    bool m_arrowUp = true;
    int m_arrowX = 20;
};

// Message boxes, file dialogs and balloon hints as widgets.
class WidgetUiServices : public UiServices
{
public:
    explicit WidgetUiServices(QWidget* mainWindow = nullptr);
    ~WidgetUiServices() override;
    void setMainWindow(QWidget* mainWindow) { m_main = mainWindow; }
    BalloonTip* balloon() const { return m_balloon; }

    void showMessage(MsgIcon icon, const QString& title, const QString& text) override;
    bool confirm(MsgIcon icon, const QString& title, const QString& text, bool cancelIsDefault) override;
    QString getOpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString getSaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList getOpenFileNames(const QString& caption, const QString& dir, const QString& filter) override;
    QString getSaveFileNameTyped(const QString& caption, const QString& fileName, const QString& filters,
                                 int& selectedType) override;
    void showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs) override;
    void hideBalloon() override;
    bool openWithDefaultProgram(const QString& pathOrUrl) override;

private:
    QWidget* parentWidget() const;
    QPointer<QWidget> m_main;
    BalloonTip* m_balloon = nullptr;
};
