#include "form_update.h"

#include "app_error.h"
#include "atomic_file.h"
#include "ui_services.h"
#include "update_install.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormUpdate::TFormUpdate(const UpdateSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormUpdate"));
    setWindowTitle(QStringLiteral("自动升级"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_updater = new Updater(settings, this);

    auto* group = new QGroupBox(QStringLiteral("更新内容"), this);
    Memo_WhatNew = new QPlainTextEdit(group);
    Memo_WhatNew->setObjectName(QStringLiteral("Memo_WhatNew"));
    Memo_WhatNew->setReadOnly(true);
    Memo_WhatNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_WhatNew->setPlainText(QStringLiteral("已经是最新版本"));
    QPalette palette = Memo_WhatNew->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    Memo_WhatNew->setPalette(palette);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Memo_WhatNew);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    Button_OK = new QPushButton(QStringLiteral("升级"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_OK->setEnabled(false);
    Button_Cancle = new QPushButton(QStringLiteral("取消"), this);
    Button_Cancle->setObjectName(QStringLiteral("Button_Cancle"));
    Button_Cancle->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setFixedSize(420, 320);

    connect(Button_OK, &QPushButton::clicked, this, &TFormUpdate::Button_OKClick);
    connect(Button_Cancle, &QPushButton::clicked, this, &TFormUpdate::Button_CancleClick);
    connect(m_updater, &Updater::progressChanged, this, [this](qint64 value, qint64 maximum) {
        ProgressBar1->setRange(0, int(qMin<qint64>(maximum, INT_MAX)));
        ProgressBar1->setValue(int(qMin<qint64>(value, INT_MAX)));
    });
    connect(m_updater, &Updater::installFinished, this, &TFormUpdate::onInstallFinished);

    endApplication = [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };
}

TFormUpdate::~TFormUpdate() = default;

bool TFormUpdate::FormCreate()
{
    Bool_UserAbort = false;
    ProgressBar1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UpdateCheck check = m_updater->checkAndWait();
    QApplication::restoreOverrideCursor();
    if (!check.ok) {
        // The window opens with its initial text and nothing to install.
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + check.error);
        Button_OK->setToolTip(QStringLiteral("检查更新失败，无法升级"));
        return true;
    }
    ini_DownZipURL = check.reply.archiveUrl;
    if (!check.newer) {
        ui().showMessage(MsgIcon::Information, QStringLiteral("提示"), QStringLiteral("已经是最新版本了"));
        return false;
    }
    Memo_WhatNew->setPlainText(check.reply.notes.join(QLatin1Char('\n')));
    Button_OK->setEnabled(!ini_DownZipURL.isEmpty());
    if (ini_DownZipURL.isEmpty())
        Button_OK->setToolTip(QStringLiteral("服务器没有给出升级包的下载地址"));
    return true;
}

void TFormUpdate::Button_OKClick()
{
    ui().showMessage(MsgIcon::Information, QStringLiteral("提示"),
                     QStringLiteral("防护软件可能影响自动升级\n如不能正常升级，请关闭防护软件或直接到网站下载"));
    Button_OK->setEnabled(false);
    Bool_UserAbort = false;
    m_updater->install(ini_DownZipURL);
}

void TFormUpdate::Button_CancleClick()
{
    reject();
}

void TFormUpdate::reject()
{
    Bool_UserAbort = true;
    m_updater->cancel();
    QDialog::reject();
}

void TFormUpdate::onInstallFinished(bool ok, const QString& error, const QStringList& started)
{
    if (!ok) {
        if (Bool_UserAbort || error.isEmpty())
            return;
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + error);
        Button_OK->setEnabled(!ini_DownZipURL.isEmpty());
        return;
    }
#ifdef Q_OS_WIN
    // A running program file cannot be deleted here: a script removes it once the program ended.
    try {
        const QString program = QCoreApplication::applicationFilePath();
        const QString script = QDir(m_updater->settings().appPath).filePath(QStringLiteral("update.bat"));
        if (!started.contains(QDir::cleanPath(program))) {
            writeFileAtomically(script, selfDeleteScript(program));
            QProcess::startDetached(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("update.bat")},
                                    m_updater->settings().appPath);
        }
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
#else
    Q_UNUSED(started);
#endif
    emit installed();
    accept();
    // Let the window close and repaint before the program ends.
    QTimer::singleShot(600, qApp, endApplication);
}

void OpenUpdateWindow(QWidget* parent, const UpdateSettings& settings)
{
    // The main window stays responsive during the check: a second click waits for the first.
    static bool open = false;
    if (open)
        return;
    open = true;
    TFormUpdate form(settings, parent);
    if (form.FormCreate())
        form.exec();
    open = false;
}
