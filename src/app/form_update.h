#pragma once

#include "updater.h"

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The update window "自动升级": release notes, progress, 升级 and 取消. The check, download,
// verification and installation are the Updater's; the window only shows them.
class TFormUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TFormUpdate(const UpdateSettings& settings, QWidget* parent = nullptr);
    ~TFormUpdate() override;

    // Runs the check; true when the window is to be shown (a newer version, or the check failed).
    bool FormCreate();

    QString ini_DownZipURL;
    bool Bool_UserAbort = false;
    // Ends the program after a successful installation (default: closes every window and quits).
    std::function<void()> endApplication;

    Updater& updater() { return *m_updater; }

public slots:
    void Button_OKClick();
    void Button_CancleClick();
    void reject() override;

signals:
    // The new files are in place; the program is about to end.
    void installed();

private:
    void onInstallFinished(bool ok, const QString& error, const QStringList& started);

    Updater* m_updater = nullptr;
    QPlainTextEdit* Memo_WhatNew = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancle = nullptr;
};

// Creates the update window for the check address of settings, runs the check, shows the window
// modally unless the program is up to date, and destroys it afterwards.
void OpenUpdateWindow(QWidget* parent, const UpdateSettings& settings);
