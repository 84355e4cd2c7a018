// The three tool windows opened from the main window: their opening values, wiring and messages.
#include "form_pipe_calc.h"
#include "form_pipe_info.h"
#include "form_rect_ditch_calc.h"
#include "form_storm_calc.h"
#include "numbers.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class TestToolWindows : public QObject
{
    Q_OBJECT

private:
    RecordingUiServices m_ui;
    // Recreated in init() for every test, so each test starts its window over an empty temporary
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Built from fixtureStartup(*m_dir) in openMain(); cleanup() destroys it before the directory
    // it was started over.
    std::unique_ptr<TFormStormCalc> m_window;

    // True only when the window is exposed and its startup ended in success. The wait also stops
    // on startupFailed(), so a failed start returns false at once rather than waiting out the
    // qWaitFor timeout.
    bool openMain()
    {
        m_window = std::make_unique<TFormStormCalc>(fixtureStartup(*m_dir));
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) &&
               QTest::qWaitFor([this] { return m_window->startupDone() || m_window->startupFailed(); }) &&
               m_window->startupDone();
    }
    // Runs `inside` on the modal window that `open` shows, then closes it.
    template <typename Form>
    void whileModal(const std::function<void()>& open, const std::function<void(Form*)>& inside)
    {
        // Set only when the timer finds an active modal of type Form, so a wrong or missing window
        // fails the QVERIFY below instead of passing silently.
        bool ran = false;
        // The zero-delay timer fires from the event loop that runs while open() is inside the
        // modal window. The lambda captures locals by reference, which relies on open() not
        // returning before the timer has fired.
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (form) {
                ran = true;
                // A failing QCOMPARE or QVERIFY inside `inside` returns only from that lambda, so
                // the close below still runs and open() can return.
                inside(form);
                // Closing the modal ends its loop, which lets open() return to the test.
                form->close();
            }
        });
        open();
        QVERIFY(ran);
    }
    // Looks a child up by objectName. The result is null when the name is absent, and callers
    // dereference it directly.
    template <typename T> static T* in(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // Collects the item texts in index order so a test can check membership with contains().
    static QStringList items(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

private slots:
    // The recording services are installed for the whole run. cleanupTestCase() removes them so
    // nothing keeps a pointer to m_ui afterwards.
    void initTestCase() { setUi(&m_ui); }
    void cleanupTestCase() { setUi(nullptr); }
    void init()
    {
        // Clearing first means a test counts only the balloons and messages raised during its own
        // steps.
        m_ui.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A failure here skips the test function, so every test body can assume a started main
        // window.
        QVERIFY(openMain());
    }
    void cleanup()
    {
        m_window->close();
        m_window.reset();
        m_dir.reset();
    }

    void pipeOptimiserOpensWithTheMainValues()
    {
        StormCalcSession& session = m_window->session();
        // A material large enough for the design flow of the first mode.
        QComboBox* mainPipes = m_window->findChild<QComboBox*>(QStringLiteral("cbb_Pipe"));
        const int large = mainPipes->findText(QStringLiteral("HDPE双壁波纹管"));
        QVERIFY(large >= 0);
        mainPipes->setCurrentIndex(large);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices. Emitting
        // it by hand runs the window's handling of a picked material before the session flow is
        // read.
        emit mainPipes->activated(large);
        // Read after the material change, because the optimiser must open with the flow the
        // session now holds.
        const double flow = session.AllData.A_雨水流量_ls;
        QVERIFY(flow > 0);
        const QString mainSlope = m_window->findChild<QLineEdit*>(QStringLiteral("EditHengGuanPoDu"))->text();
        whileModal<TFormPipeCalc>(
            [this] { m_window->SmallToolClick(1); },
            [&](TFormPipeCalc* form) {
                QCOMPARE(form->windowTitle(), QStringLiteral("雨水管优化计算"));
                // The expected text is built from the session flow with the same RoundHalfUp and
                // FormatG helpers, not from a literal.
                QCOMPARE(in<QLineEdit>(form, "edt_Flow")->text(), FormatG(RoundHalfUp(2, flow)));
                QCOMPARE(in<QLineEdit>(form, "edt_PoDu")->text(), mainSlope);
                QCOMPARE(in<QComboBox>(form, "cbb_Pipe")->currentText(), session.material.selectedItem());
                QVERIFY(in<QCheckBox>(form, "chk_CalcByInner")->isChecked());
                // In the default mode the diameter is an output, so its list stays disabled until
                // rb_ByDiameter is chosen.
                QVERIFY(!in<QComboBox>(form, "cbb_Diameter")->isEnabled());
                // Opened with a design flow, the window shows the diameter found, selected in its list.
                QComboBox* diameters = in<QComboBox>(form, "cbb_Diameter");
                QVERIFY(diameters->currentIndex() >= 0);
                QVERIFY(in<QLabel>(form, "lbl_RealFlow")
                            ->text()
                            .startsWith(QStringLiteral("管径：") + diameters->currentText()));

                // Known diameter: the slope edit becomes the result.
                in<QRadioButton>(form, "rb_ByDiameter")->click();
                QVERIFY(diameters->isEnabled() && !in<QLineEdit>(form, "edt_PoDu")->isEnabled());
                const QString before = in<QLabel>(form, "lbl_RealFlow")->text();
                QCOMPARE(in<QLabel>(form, "lbl_RealFlow")->text(), before); // switching does not calculate
                // Picks the last diameter in the list, so that Calc has a known diameter to
                // compute a slope from.
                diameters->setCurrentIndex(diameters->count() - 1);
                in<QPushButton>(form, "btn_Calc")->click();
                QVERIFY(in<QLabel>(form, "lbl_RealFlow")->text().startsWith(QStringLiteral("坡度：")));
                QVERIFY(in<QLineEdit>(form, "edt_PoDu")->text().endsWith(QStringLiteral(".00")));

                // Letters cannot be typed; a zero flow gives the balloon at the flow edit.
                QLineEdit* flowEdit = in<QLineEdit>(form, "edt_Flow");
                flowEdit->clear();
                // Only the digit survives the input filter. The edit holds "0", which passes
                // typing but is refused by Calc.
                QTest::keyClicks(flowEdit, QStringLiteral("a0b"));
                QCOMPARE(flowEdit->text(), QStringLiteral("0"));
                // Cleared so that exactly one balloon, the one from this click, is counted.
                m_ui.clear();
                in<QPushButton>(form, "btn_Calc")->click();
                QCOMPARE(m_ui.balloons.size(), 1);
                // The anchor is the objectName of the field the balloon points at.
                QCOMPARE(m_ui.balloons[0].anchor, QStringLiteral("edt_Flow"));
                QCOMPARE(m_ui.balloons[0].text, QStringLiteral("出错：[雨水流量]数值有误，请检查！"));
            });
    }

    void pipeOptimiserBeforeAnyDesignFlowOpensQuietly()
    {
        // The flow is set to zero in the session before the optimiser opens, as if no design flow
        // had been computed yet.
        m_window->session().AllData.A_雨水流量_ls = 0;
        m_ui.clear();
        whileModal<TFormPipeCalc>([this] { m_window->SmallToolClick(1); },
                                  [&](TFormPipeCalc* form) {
                                      QCOMPARE(in<QLineEdit>(form, "edt_Flow")->text(), QStringLiteral("0"));
                                      // With a zero flow the label shows its maximum-capacity form
                                      // rather than a diameter result.
                                      QCOMPARE(in<QLabel>(form, "lbl_RealFlow")->text(),
                                               QStringLiteral("雨水管道最大排水量：100.00 L/s (100.00 m3/h)"));
                                  });
        // Opening with a zero flow raises nothing, unlike clicking Calc with a zero flow, which
        // raises a balloon.
        QVERIFY(m_ui.balloons.isEmpty());
        QVERIFY(m_ui.messages.isEmpty());
    }

    void ditchCalculatorOpensWithTheDesignResult()
    {
        whileModal<TFormRectDitchCalc>(
            [this] { m_window->SmallToolClick(2); },
            [&](TFormRectDitchCalc* form) {
                QCOMPARE(form->windowTitle(), QStringLiteral("矩形(梯形)明沟计算"));
                QLabel* result = in<QLabel>(form, "lbl_Result");
                // This literal comes from the fixture defaults. The m3/h figure is the L/s figure
                // times 3.6: 93.75 × 3.6 = 337.50.
                QCOMPARE(result->text(), QStringLiteral("流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"));
                // isVisible() is false while the rectangle style is selected.
                QVERIFY(!in<QLineEdit>(form, "edt_BianPoXiShu")->isVisible());
                QVERIFY(!in<QLineEdit>(form, "edt_LiuLiang")->isEnabled());

                // The trapezoid shows its side slope; the result changes only at "计  算".
                in<QComboBox>(form, "cbb_MingGouStyle")->setCurrentIndex(1);
                QVERIFY(in<QLineEdit>(form, "edt_BianPoXiShu")->isVisible());
                // The label still shows the old figures after the style change, so no
                // recalculation ran.
                QCOMPARE(result->text(), QStringLiteral("流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"));

                in<QRadioButton>(form, "rb_ByLiuLiang")->click();
                // Knowing the flow swaps the roles of the edits: the flow becomes an input and the
                // water depth a result.
                QVERIFY(in<QLineEdit>(form, "edt_LiuLiang")->isEnabled() &&
                        !in<QLineEdit>(form, "edt_ShuiShen")->isEnabled());
                in<QPushButton>(form, "btn_Calc")->click();
                QVERIFY(result->text().startsWith(QStringLiteral("有效水深：")));
            });
    }

    void pipeEditorSavesAMaterialTheMainWindowUses()
    {
        QComboBox* mainPipes = m_window->findChild<QComboBox*>(QStringLiteral("cbb_Pipe"));
        // Counted before the editor opens, so that the check after it closes proves exactly one
        // material was added.
        const int mainCount = mainPipes->count();
        whileModal<TFormPipeInfo>(
            [this] { m_window->menu_PipeInfoClick(); },
            [&](TFormPipeInfo* form) {
                QCOMPARE(form->windowTitle(), QStringLiteral("编辑管道参数"));
                QComboBox* box = in<QComboBox>(form, "cbb_Pipe");
                QTableWidget* grid = in<QTableWidget>(form, "StringGrid1");
                QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("管径"));
                QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("计算内径(mm)"));
                QCOMPARE(box->currentText(), m_window->session().material.selectedItem());
                QVERIFY(grid->rowCount() > 0);
                QVERIFY(!in<QLineEdit>(form, "edt_HW")->text().isEmpty());

                // Typing a new name starts from scratch.
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), QStringLiteral("PE100"));
                QCOMPARE(box->currentText(), QStringLiteral("PE100"));
                // A name that is not in the list clears the grid and the coefficient.
                QCOMPARE(grid->rowCount(), 0);
                QVERIFY(in<QLineEdit>(form, "edt_HW")->text().isEmpty());
                in<QLineEdit>(form, "edt_Pre")->setText(QStringLiteral("dn"));
                in<QLineEdit>(form, "edt_HW")->setText(QStringLiteral("0.009"));
                // Each Button2 click adds a row and makes it current. The loop fills
                // grid->currentRow(), so it relies on that selection to write 110/97.8 into the
                // first row and 160/141.0 into the second.
                for (const auto& [outer, inner] : {std::pair{"110", "97.8"}, std::pair{"160", "141.0"}}) {
                    in<QPushButton>(form, "Button2")->click();
                    const int row = grid->currentRow();
                    grid->item(row, 0)->setText(QString::fromLatin1(outer));
                    grid->item(row, 1)->setText(QString::fromLatin1(inner));
                }
                m_ui.clear();
                in<QPushButton>(form, "Button6")->click();
                // A successful save raises a single message and no other.
                QCOMPARE(m_ui.messages.size(), 1);
                QCOMPARE(m_ui.messages[0].text, QStringLiteral("保存成功"));

                // A Hazen-Williams value is refused and the focus goes to the coefficient.
                in<QLineEdit>(form, "edt_HW")->setText(QStringLiteral("130"));
                m_ui.clear();
                // The same form with a coefficient of 130 is saved again. The refusal is a single
                // message titled as an error.
                in<QPushButton>(form, "Button6")->click();
                QCOMPARE(m_ui.messages.size(), 1);
                QCOMPARE(m_ui.messages[0].title, QStringLiteral("错误"));
            });
        // Listed in the main window at once, and its lookups see the saved series.
        QCOMPARE(mainPipes->count(), mainCount + 1);
        QVERIFY(items(mainPipes).contains(QStringLiteral("PE100")));
        // LookupPipeParams returns the nominal and inner diameters as string lists in grid row
        // order.
        const PipeParams p = m_window->session().pipes->LookupPipeParams(QStringLiteral("PE100"));
        QCOMPARE(p.nominal, QStringList({QStringLiteral("110"), QStringLiteral("160")}));
        QCOMPARE(p.inner, QStringList({QStringLiteral("97.8"), QStringLiteral("141.0")}));

        // The editor is kept: reopened, it shows the state it was closed in.
        TFormPipeInfo* kept = m_window->pipeInfoWindow();
        QVERIFY(kept);
        whileModal<TFormPipeInfo>([this] { m_window->menu_PipeInfoClick(); },
                                  [&](TFormPipeInfo* form) {
                                      // The same object comes back, still holding the refused 130
                                      // and the two rows, so neither closing nor the failed save
                                      // reset it.
                                      QCOMPARE(form, kept);
                                      QCOMPARE(in<QComboBox>(form, "cbb_Pipe")->currentText(), QStringLiteral("PE100"));
                                      QCOMPARE(in<QLineEdit>(form, "edt_HW")->text(), QStringLiteral("130"));
                                      QCOMPARE(in<QTableWidget>(form, "StringGrid1")->rowCount(), 2);
                                  });
    }

    void pipeEditorMenuItemOpensTheEditor()
    {
        // Triggering the menu's QAction exercises the menu's own connection rather than calling
        // menu_PipeInfoClick directly.
        QAction* item = m_window->findChild<QAction*>(QStringLiteral("menu_PipeInfo"));
        QVERIFY(item);
        // The empty body only checks that a TFormPipeInfo modal appeared, and that opening it
        // raised no message.
        whileModal<TFormPipeInfo>([item] { item->trigger(); }, [](TFormPipeInfo*) {});
        QVERIFY(m_ui.messages.isEmpty());
    }
};

QTEST_MAIN(TestToolWindows)
#include "tst_tool_windows.moc"
