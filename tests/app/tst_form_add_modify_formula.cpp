// The add/modify formula dialog driven through the main window: saving, validation, the share
// group and the upload to a local test server.
#include "form_add_modify_formula.h"
#include "form_storm_calc.h"
#include "gbk.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"
#include "upload_test_server.h"
#include "widget_ui_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Each test builds a fresh main window over the fixture data in its own temporary folder.
// RecordingUiServices is installed as the UI, so messages, balloons and file prompts are recorded
// instead of shown, and queued answers such as fileAnswers and confirmAnswers are handed back when
// the window asks for them.
class TestFormAddModifyFormula : public QObject
{
    Q_OBJECT

private:
    // Installed with setUi in init and removed in cleanup; cleared per test so the records start
    // empty.
    RecordingUiServices m_ui;
    // Recreated for every test; it holds the app folder with the user formula file, the tmp folder
    // and any attachment a test writes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormStormCalc> m_window;
    // Local server that records one upload and replies with replyBody; cleanup resets it after the
    // window is gone.
    std::unique_ptr<UploadTestServer> m_server;

    QString appFolder() const { return m_dir->filePath(QStringLiteral("app")); }
    // User formula file inside the app folder; the tests write and compare it as GBK bytes.
    QString userFile() const { return appFolder() + QStringLiteral("/自定义暴雨强度公式.txt"); }
    QByteArray userBytes() const
    {
        // A file that cannot be opened gives an empty array, so tests that need the file to be
        // absent use QFile::exists instead.
        QFile f(userFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeUserFile(const QString& text) const
    {
        // The app folder must exist first, so callers run mkpath before this; a failed QVERIFY
        // here leaves only this helper.
        QFile f(userFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Gbk::encode(text));
    }

    // Returns true only if the window is exposed, start-up ends within the default wait of
    // qWaitFor, and it ends in startupDone rather than startupFailed; the share URL and a 2000 ms
    // share timeout replace the fixture values.
    bool open(const QString& shareUrl)
    {
        StormCalcStartup s = fixtureStartup(*m_dir);
        s.shareUrl = shareUrl;
        s.shareTimeoutMs = 2000;
        m_window = std::make_unique<TFormStormCalc>(s);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) &&
               QTest::qWaitFor([this] { return m_window->startupDone() || m_window->startupFailed(); }) &&
               m_window->startupDone();
    }
    template <typename T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    // Null while no dialog exists, which the free-form test relies on.
    TFormAddModifyFormula* dialog() const { return m_window->formulaDialog(); }
    QLineEdit* dialogEdit(const char* name) const
    {
        return dialog()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    // Runs work as soon as the dialog is shown (it runs modally inside the click).
    void whenShown(std::function<void()> work)
    {
        // Parented to the test object and polled every 10 ms, because the click that opens the
        // dialog only returns once the modal dialog closes, so the work must be scheduled before
        // that click.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [this, timer, work] {
            // Ticks that come before the dialog exists or while it is hidden change nothing, and
            // the timer keeps polling.
            if (!dialog() || !dialog()->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            work();
            if (dialog()->isVisible() && QTest::currentTestFailed())
                dialog()->reject(); // a failed check inside must not leave the modal dialog open
        });
        timer->start();
    }
    // Coefficients go in the order a1, c, b, n; QStringList::value gives an empty string for a
    // missing index, so a shorter list leaves the later fields empty.
    void fill(const QString& province, const QString& city, const QStringList& coefficients)
    {
        dialogEdit("EditProvince")->setText(province);
        dialogEdit("EditCity")->setText(city);
        const char* names[] = {"Edit_a1_1", "Edit_c_1", "Edit_b_1", "Edit_n_1"};
        for (int i = 0; i < 4; ++i)
            dialogEdit(names[i])->setText(coefficients.value(i));
    }
    void clickOk() { dialog()->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click(); }
    // Empty when the session has no current formula.
    QString selectedFormulaId() const
    {
        const TFormulaObject* f = m_window->session().CurrentFormula;
        return f ? f->id : QString();
    }
    // The province handler runs before the city lookup because the session reacts to the new
    // province there, and syncFromSession then copies the session state into the widgets.
    void selectCity(const QString& province, const QString& city)
    {
        StormCalcSession& s = m_window->session();
        QVERIFY(s.selectProvinceByName(province));
        s.cbb_ProvinceChange();
        QVERIFY(s.selectCityByName(city));
        s.cbb_CityChange();
        m_window->syncFromSession();
    }

private slots:
    // A fresh folder and server for each test keep files and uploads from leaking between tests.
    void init()
    {
        setUi(&m_ui);
        m_ui.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<UploadTestServer>();
    }
    void cleanup()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
        m_server.reset();
        setUi(nullptr);
    }

    void addSavesSharesAndSelectsTheNewFormula()
    {
        // The reply contains markup, and the information message must repeat it exactly.
        m_server->replyBody = QStringLiteral("<b>已收到</b>").toUtf8();
        QVERIFY(open(m_server->url()));
        const QString attachment = m_dir->filePath(QStringLiteral("通知.pdf"));
        {
            QFile f(attachment);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4");
        }
        // Consumed by the file prompt of ButtonAddClick, which turns it into the only attachment.
        m_ui.fileAnswers << attachment;
        whenShown([&] {
            QCOMPARE(dialog()->windowTitle(), QStringLiteral("添加"));
            // In add mode sharing starts checked, so OK both saves and uploads.
            QVERIFY(dialog()->findChild<QCheckBox*>(QStringLiteral("CheckBoxShare"))->isChecked());
            fill(QStringLiteral("新省"), QStringLiteral("新市"), {QStringLiteral("917"), QStringLiteral("0.6"),
                                                                  QStringLiteral("8"), QStringLiteral("0.65")});
            dialogEdit("EditMemo")->setText(QStringLiteral("新公式"));
            dialog()->ButtonAddClick();
            QCOMPARE(dialog()->attachments(), QStringList{attachment});
            clickOk();
        });
        // Blocks until the scheduled work presses OK and the dialog closes.
        child<QPushButton>(QStringLiteral("buttonAdd"))->click();

        // The saved line has the coefficients as a1, c, an empty field, b, n, ending in CRLF, with
        // the new id 50001.
        QCOMPARE(userBytes(), Gbk::encode(QStringLiteral("50001|新省|新市|4369|917|0.6||8|0.65\r\n")));
        QVERIFY(m_server->received());
        QByteArray headers, zip;
        // Takes the file part of the multipart upload; the zip must hold exactly the info text and
        // the attachment.
        QVERIFY(m_server->filePart(headers, zip));
        const auto entries = UnpackZip(zip);
        QCOMPARE(entries.keys(), (QStringList{QStringLiteral("信息.txt"), QStringLiteral("通知.pdf")}));
        // Phone and source are empty, the memo becomes the message line, and the saved record line
        // is repeated last.
        QCOMPARE(entries.value(QStringLiteral("信息.txt")),
                 Gbk::encode(QStringLiteral("手机=\r\n留言=新公式\r\n出处=\r\n50001|新省|新市|4369|917|0.6||8|0.65\r\n")));
        QCOMPARE(entries.value(QStringLiteral("通知.pdf")), QByteArray("%PDF-1.4"));
        QVERIFY(!m_ui.messages.isEmpty());
        QCOMPARE(m_ui.messages.last().title, QStringLiteral("信息"));
        QCOMPARE(m_ui.messages.last().text, QStringLiteral("<b>已收到</b>"));

        // After sharing, the window switches to the new province and city and selects the new
        // formula.
        QCOMPARE(child<QComboBox>(QStringLiteral("cbb_Province"))->currentText(), QStringLiteral("新省"));
        QCOMPARE(child<QComboBox>(QStringLiteral("cbb_City"))->currentText(), QStringLiteral("新市"));
        QCOMPARE(selectedFormulaId(), QStringLiteral("50001"));
        QCOMPARE(child<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->currentText(),
                 QStringLiteral("公式一 自定义"));
        // The temporary share files are removed after the upload.
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("tmp"))).entryList({QStringLiteral("nimbrel-share*")}).isEmpty());
        if (qEnvironmentVariableIsSet("NIMBREL_SCREENSHOTS"))
            m_window->grab().save(qEnvironmentVariable("NIMBREL_SCREENSHOTS") + QStringLiteral("/main_after_add.png"));
    }

    void failedUploadKeepsTheSavedFormulaSelected()
    {
        // Port 0 gets a free port, and closing the probe leaves nothing listening there, so the
        // upload cannot connect.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString down = QStringLiteral("http://127.0.0.1:%1/upload.php").arg(probe.serverPort());
        probe.close();
        QVERIFY(open(down));
        selectCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        // LabelGoShareClick opens the dialog, and this work fills and confirms it while that call
        // is still running.
        whenShown([&] {
            fill(QStringLiteral("某省"), QStringLiteral("乙市"),
                 {QStringLiteral("1500"), QStringLiteral("0.7"), QStringLiteral("9"), QStringLiteral("0.7")});
            clickOk();
        });
        m_window->LabelGoShareClick();
        QVERIFY(!m_ui.messages.isEmpty());
        // The failure is reported as an error message, but the formula is still saved and stays
        // selected.
        QCOMPARE(m_ui.messages.last().title, QStringLiteral("错误"));
        QVERIFY(m_ui.messages.last().text.startsWith(QStringLiteral("出错：无法连接服务器")));
        QCOMPARE(userBytes(), Gbk::encode(QStringLiteral("50001|某省|乙市|4369|1500|0.7||9|0.7\r\n")));
        QCOMPARE(selectedFormulaId(), QStringLiteral("50001"));
        QCOMPARE(child<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->currentText(),
                 QStringLiteral("公式三 自定义"));
    }

    // An empty n fails validation on OK: a balloon without a title appears on Edit_n_1 for 1500 ms
    // and the dialog stays open, so nothing is written or uploaded.
    void emptyExponentGivesTheBalloonAndKeepsTheDialogOpen()
    {
        QVERIFY(open(m_server->url()));
        bool stillOpen = false;
        whenShown([&] {
            fill(QStringLiteral("某省"), QStringLiteral("乙市"),
                 {QStringLiteral("917"), QStringLiteral("0.6"), QStringLiteral("8"), QString()});
            clickOk();
            // Read before reject, which hides the dialog and lets the add click return.
            stillOpen = dialog()->isVisible();
            dialog()->reject();
        });
        child<QPushButton>(QStringLiteral("buttonAdd"))->click();
        QVERIFY(stillOpen);
        QVERIFY(!m_ui.balloons.isEmpty());
        QCOMPARE(m_ui.balloons.last().anchor, QStringLiteral("Edit_n_1"));
        QCOMPARE(m_ui.balloons.last().title, QString());
        QCOMPARE(m_ui.balloons.last().text, QStringLiteral("出错：[n]数值有误，请检查！"));
        QCOMPARE(m_ui.balloons.last().timeoutMs, 1500);
        QVERIFY(!QFile::exists(userFile()));
        QVERIFY(!m_server->received());
    }

    void modifyInMmPerHourKeepsTheTypeAndTheComment()
    {
        // A comment line and a record with 4402 in the fourth field; after the dialog closes the
        // file must come back byte for byte, comment and CRLF included.
        const QString before = QStringLiteral("// 注释\r\n50001|某省|乙市|4402|20|0.8||10|0.7\r\n");
        QDir().mkpath(appFolder());
        writeUserFile(before);
        QVERIFY(open(m_server->url()));
        selectCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        StormCalcSession& s = m_window->session();
        // Index 2 is the user formula with id 50001, which the next check confirms.
        s.selectFormula(2);
        QCOMPARE(selectedFormulaId(), QStringLiteral("50001"));
        whenShown([&] {
            // Modify mode: the province cannot change, and the unit combo, the i= label and the A1
            // placeholder follow the stored record.
            QCOMPARE(dialog()->windowTitle(), QStringLiteral("修改"));
            QVERIFY(!dialogEdit("EditProvince")->isEnabled());
            QCOMPARE(dialogEdit("EditCity")->text(), QStringLiteral("乙市"));
            QCOMPARE(dialog()->findChild<QComboBox*>(QStringLiteral("ComboBoxType_DanWei"))->currentText(),
                     QStringLiteral("暴雨强度 i (mm/h)"));
            QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("Label_qi_1"))->text(), QStringLiteral("i="));
            QCOMPARE(dialogEdit("Edit_a1_1")->placeholderText(), QStringLiteral("A1"));
            // After this toggle of the share box, OK sends nothing to the server.
            dialog()->findChild<QCheckBox*>(QStringLiteral("CheckBoxShare"))->click();
            clickOk();
        });
        child<QPushButton>(QStringLiteral("ButtonModify"))->click();
        QCOMPARE(userBytes(), Gbk::encode(before));
        QVERIFY(!m_server->received());
    }

    void freeFormFormulaIsNotModifiedInTheDialog()
    {
        // A record with @ in the fifth field; the dialog does not edit it.
        const QString before = QStringLiteral("50001|某省|乙市|4369|@|1600*(1+0.8*lgP)|(t+10)^0.8||\r\n");
        QDir().mkpath(appFolder());
        writeUserFile(before);
        QVERIFY(open(m_server->url()));
        selectCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        m_window->session().selectFormula(2);
        QCOMPARE(selectedFormulaId(), QStringLiteral("50001"));
        // Cleared so the one expected message is the only one recorded.
        m_ui.clear();
        m_window->menu_modifyClick();
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().title, QStringLiteral("提示"));
        QVERIFY(m_ui.messages.first().text.contains(QStringLiteral("自由格式")));
        QVERIFY(!dialog());
        QCOMPARE(userBytes(), Gbk::encode(before));
    }

    void deleteAsksAndHidesTheDatabaseFormula()
    {
        QVERIFY(open(m_server->url()));
        selectCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        m_ui.clear();
        // The first question is declined and the second accepted.
        m_ui.confirmAnswers << false << true;
        // Declined, so the user file is still not created.
        m_window->Menu_DelCurrentFormulaClick();
        QVERIFY(!QFile::exists(userFile()));
        m_window->menu_DelClick();
        QCOMPARE(m_ui.messages.size(), 2); // the two questions, no error
        for (const auto& m : m_ui.messages)
            QCOMPARE(m.title, QStringLiteral("确认"));
        // Both calls ask first; the first question names the province, city and formula being
        // deleted.
        QVERIFY(m_ui.messages.first().text.startsWith(QStringLiteral("即将删除\"某省-乙市 公式一 甲\"\r\n")));
        // The accepted delete writes only this line, and after the city is reloaded one formula
        // remains, with id 112.
        QCOMPARE(userBytes(), QByteArray("0|111\r\n"));
        selectCity(QStringLiteral("某省"), QStringLiteral("乙市"));
        QCOMPARE(m_window->session().formulaItems.size(), 1);
        QCOMPARE(selectedFormulaId(), QStringLiteral("112"));
    }

    void shareGroupSetsTheHeightAndPreviewFollowsTheLists()
    {
        QVERIFY(open(m_server->url()));
        whenShown([&] {
            auto* box = dialog()->findChild<QCheckBox*>(QStringLiteral("CheckBoxShare"));
            auto* group = dialog()->findChild<QGroupBox*>(QStringLiteral("GroupBox_Share"));
            auto* ok = dialog()->findChild<QPushButton*>(QStringLiteral("ButtonOK"));
            // QRect::bottom is top + height - 1, so the dialog ends 8 px below the lower edge of
            // the share group; a group bottom of 399 gives a height of 408.
            QCOMPARE(dialog()->height(), group->geometry().bottom() + 1 + 8);
            box->click();
            QVERIFY(!group->isVisibleTo(dialog()));
            // With sharing off the group is hidden and the dialog shrinks to 8 px below the OK
            // button.
            QCOMPARE(dialog()->height(), ok->geometry().bottom() + 1 + 8);
            box->click();
            QVERIFY(group->isVisibleTo(dialog()));

            // Index 1 of the two type combos changes the bracket and logarithm labels and the c
            // placeholder.
            dialog()->findChild<QComboBox*>(QStringLiteral("ComboBoxType_YangShi"))->setCurrentIndex(1);
            dialog()->findChild<QComboBox*>(QStringLiteral("ComboBoxType_DuiShu"))->setCurrentIndex(1);
            QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("Label_LeftBracket_1"))->text(), QStringLiteral(" + "));
            QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("Label_RightBracket_1"))->text(), QString());
            QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("Label_LGLN_1"))->text(), QStringLiteral("lnP"));
            QCOMPARE(dialogEdit("Edit_c_1")->placeholderText(), QStringLiteral("167A1C"));
            if (qEnvironmentVariableIsSet("NIMBREL_SCREENSHOTS"))
                dialog()->grab().save(qEnvironmentVariable("NIMBREL_SCREENSHOTS") + QStringLiteral("/add_formula.png"));
            // Rejecting saves nothing, which the file check below confirms.
            dialog()->reject();
        });
        child<QPushButton>(QStringLiteral("buttonAdd"))->click();
        QVERIFY(!QFile::exists(userFile()));
    }

    // Uses the real widget UI: the zero timer runs inside the message box's modal loop, reads its
    // text format and accepts it, so showMessage returns.
    void replyBoxShowsMarkupAsPlainText()
    {
        WidgetUiServices widgets;
        setUi(&widgets);
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) {
                format = box->textFormat();
                box->accept();
            }
        });
        ui().showMessage(MsgIcon::Information, QStringLiteral("信息"), QStringLiteral("<h1>OK</h1>"));
        // The recording UI is restored before the compare, so a failed compare does not leave the
        // widget UI installed.
        setUi(&m_ui);
        // Plain text shows a server reply's markup literally; if no box was found the format stays
        // AutoText and the compare fails.
        QCOMPARE(format, Qt::PlainText);
    }
};

QTEST_MAIN(TestFormAddModifyFormula)
#include "tst_form_add_modify_formula.moc"
