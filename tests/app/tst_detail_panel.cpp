// The segment table of mode 4 as the user works with it: buttons, context menu, the segment
// dialog in its three modes, calculation, files and the maximised window.
#include "detail_panel.h"
#include "form_add_detail_data.h"
#include "form_storm_calc.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Drives the real main window with Qt Test: init() builds a fresh window over a temporary folder
// for every test, selects Beijing and switches to mode 4. m_ui is installed as the UI services for
// the whole run; tests feed it confirmAnswers and fileAnswers and then read the balloons, messages
// and opened files it recorded.
class TestDetailPanel : public QObject
{
    Q_OBJECT

private:
    // Installed through setUi in initTestCase and removed in cleanupTestCase.
    RecordingUiServices m_ui;
    // Declared before m_window, so on destruction the window goes first; cleanup() keeps the same
    // order explicitly.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormStormCalc> m_window;

    // findChild looks up by objectName and returns null when no such child of that type exists.
    template <typename T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    DetailPanel* panel() const { return m_window->detailPanel(); }
    QTableWidget* grid() const { return child<QTableWidget>(QStringLiteral("SG_DetailCalc")); }
    SegmentTable& table() const { return panel()->table(); }

    // Runs check once the next modal window is up (the add dialog and the maximised window).
    void whenModal(std::function<void(QWidget*)> check)
    {
        // Clicking a button that opens a modal dialog blocks in the dialog's own event loop; the
        // zero-delay timer runs inside that loop, polls up to 5000 ms for the modal widget, runs
        // check and closes the dialog so the click returns.
        QTimer::singleShot(0, this, [check] {
            QWidget* modal = nullptr;
            if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000))
                qWarning("no modal window came up");
            // check still runs with a null pointer, so its own QVERIFY reports the missing dialog.
            check(modal);
            if (modal && modal->isVisible())
                modal->close();
        });
    }
    static void fill(TFormAddDetailData* d, const QString& length, const QString& material)
    {
        d->edt_PipeLength->setText(length);
        d->cbb_Pipe->setCurrentIndex(d->cbb_Pipe->findText(material));
    }
    void addSegments(const QList<std::pair<QString, QString>>& segs)
    {
        // segs is captured by value because the lambda runs later, inside the dialog's loop.
        whenModal([segs](QWidget* modal) {
            auto* d = qobject_cast<TFormAddDetailData*>(modal);
            QVERIFY(d);
            for (const auto& [length, material] : segs) {
                fill(d, length, material);
                d->btn_Add->click();
            }
        });
        // Blocks until whenModal closes the adding dialog.
        child<QPushButton>(QStringLiteral("btn_XiangSuan1"))->click();
        // Giving the main window the activation back lets later key clicks reach the grid.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // Rows are 1-based as in table(); the grid is 0-based, so row 2 is grid row 1, and column 1 is
    // the length column.
    void select(int row) { grid()->setCurrentCell(row - 1, 1); }

private slots:
    void initTestCase() { setUi(&m_ui); }
    void cleanupTestCase() { setUi(nullptr); }
    void init()
    {
        m_ui.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<TFormStormCalc>(fixtureStartup(*m_dir));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The test goes on whether startup finished or failed; it only must have ended.
        QVERIFY(QTest::qWaitFor([this] { return m_window->startupDone() || m_window->startupFailed(); }));
        StormCalcSession& ss = m_window->session();
        QVERIFY(ss.selectProvinceByName(QStringLiteral("北京")));
        // Each selection is followed by its change handler, and syncFromSession then copies the
        // session into the widgets.
        ss.cbb_ProvinceChange();
        QVERIFY(ss.selectCityByName(QStringLiteral("北京")));
        ss.cbb_CityChange();
        m_window->syncFromSession();
        child<QRadioButton>(QStringLiteral("RadioButton4"))->click();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Cleared again so messages raised during startup and the mode switch are not counted by
        // the tests.
        m_ui.clear();
    }
    void cleanup()
    {
        // The window is closed and destroyed before the temporary folder it works in.
        if (m_window)
            m_window->close();
        m_window.reset();
        m_dir.reset();
    }

    void buttonBarAndMenuTexts()
    {
        const QStringList captions{"输入数据", "保存数据", "载入数据", "初  算", "复  算", "输出结果"};
        const QStringList hints{"输入原始数据", "保存数据", "载入保存的数据", "锁定坡度自动计算", "锁定管径、坡度自动计算",
                                "输入计算书到excel表格"};
        // Tags follow the bar's order, not their numbers: 复算 is button 6 and 输出结果 button 5.
        const int tags[] = {1, 2, 3, 4, 6, 5};
        for (int i = 0; i < 6; ++i) {
            auto* b = child<QPushButton>(QStringLiteral("btn_XiangSuan%1").arg(tags[i]));
            QVERIFY(b);
            QCOMPARE(b->text(), captions.at(i));
            QCOMPARE(b->toolTip(), hints.at(i));
            QVERIFY(b->isEnabled());
        }
        QStringList items;
        for (QAction* a : panel()->popupMenu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
        QCOMPARE(items, (QStringList{"添加 ...|", "修改 ...|", "插入一行|Ctrl+Ins", "删除一行|Ctrl+Del", "-",
                                     "向上移动|Ctrl+U", "向下移动|Ctrl+D", "-", "清空所有数据|", "-",
                                     "最大化计算区|F11"}));
        // An empty table still shows one grid row.
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(grid()->horizontalHeaderItem(14)->text(), QStringLiteral("管径|沟底宽(m)"));
    }

    void addingDialogAppendsSegmentsAndShowsThePipeLayout()
    {
        whenModal([](QWidget* modal) {
            auto* d = qobject_cast<TFormAddDetailData*>(modal);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("添加数据"));
            QCOMPARE(d->btn_Add->text(), QStringLiteral("添加"));
            QCOMPARE(d->edt_HengGuanPoDu->text(), QStringLiteral("3.0")); // the main window's default slope
            QCOMPARE(d->edt_RepeatYear->text(), QStringLiteral("3"));
            d->edt_PipeLength->clear();
            // keyClicks types each character; the field takes only digits and the point, so
            // "a-3x0.5" leaves "30.5".
            QTest::keyClicks(d->edt_PipeLength, QStringLiteral("a-3x0.5"));
            QCOMPARE(d->edt_PipeLength->text(), QStringLiteral("30.5")); // letters and minus never type
            d->edt_PipeLength->setText(QStringLiteral("30"));
            d->cbb_Pipe->setCurrentIndex(d->cbb_Pipe->findText(QStringLiteral("HDPE双壁波纹管")));
            QVERIFY(!d->cbb_Diameter->isVisible());
            QCOMPARE(d->lbl_Slope->text(), QStringLiteral("管道坡度:"));
            d->btn_Add->click();
            d->edt_PipeLength->setText(QStringLiteral("1.2"));
            // With unit index 1 the entered 1.2 is stored as 1200.00, a factor of 1000, as the
            // check on row 2 expects.
            d->cbb_PipeLengthUnit->setCurrentIndex(1);
            d->cbb_Pipe->setCurrentIndex(d->cbb_Pipe->findText(QStringLiteral("梯形明沟")));
            QVERIFY(d->EditBianPoXiShu->isVisible());
            QVERIFY(!d->EditGouShen->isVisible());
            QCOMPARE(d->lbl_Slope->text(), QStringLiteral("明沟坡度"));
            d->btn_Add->click();
            d->edt_PipeLength->setText(QStringLiteral("abc"));
            // The invalid length adds no row; it gives one balloon anchored at the length field,
            // checked after the dialog closed.
            d->btn_Add->click(); // refused with a hint, nothing written
        });
        child<QPushButton>(QStringLiteral("btn_XiangSuan1"))->click();
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(grid()->item(0, 0)->text(), QStringLiteral("1-2"));
        QCOMPARE(grid()->item(1, 0)->text(), QStringLiteral("2-3"));
        QCOMPARE(grid()->item(1, 1)->text(), QStringLiteral("1200.00"));
        QCOMPARE(grid()->item(1, 13)->text(), QStringLiteral("梯形明沟 n=0.013 m=2"));
        // The adding dialog is not kept after it closes.
        QCOMPARE(panel()->dialog(), nullptr); // the adding dialog is gone once closed
        QCOMPARE(m_ui.balloons.size(), 1);
        QCOMPARE(m_ui.balloons.last().text, QStringLiteral("出错：[管段长度]数值有误，请检查！"));
        QCOMPARE(m_ui.balloons.last().anchor, QStringLiteral("edt_PipeLength"));
    }

    void modifyAndInsertDialogsAreModeless()
    {
        addSegments({{"30", "HDPE双壁波纹管"}, {"40", "HDPE双壁波纹管"}});
        select(2);
        // Click then double-click on the length cell of row 2 opens the modify dialog; it is not
        // modal, so the test goes on without whenModal.
        const QPoint cell = grid()->visualItemRect(grid()->item(1, 1)).center();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell);
        TFormAddDetailData* d = panel()->dialog();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("修改数据"));
        QCOMPARE(d->btn_Add->text(), QStringLiteral("修改"));
        QVERIFY(d->cbb_Diameter->isVisibleTo(d));
        QCOMPARE(d->edt_PipeLength->text(), QStringLiteral("40.00"));
        // Screenshots are taken only when the screenshot directory variable is set; the pipe type
        // and an empty diameter are restored afterwards so the checks below see the same state
        // either way.
        if (const QString shot = QString::fromLocal8Bit(qgetenv("NIMBREL_SHOT_DIR")); !shot.isEmpty()) {
            d->grab().save(shot + QStringLiteral("/modify_pipe.png"));
            d->cbb_Pipe->setCurrentIndex(d->cbb_Pipe->findText(QStringLiteral("梯形明沟")));
            d->grab().save(shot + QStringLiteral("/modify_ditch.png"));
            d->cbb_Pipe->setCurrentIndex(d->cbb_Pipe->findText(QStringLiteral("HDPE双壁波纹管")));
            d->cbb_Diameter->setCurrentIndex(-1);
        }
        QCOMPARE(d->edt_WaterArea->text(), QStringLiteral("1000"));
        d->edt_PipeLength->setText(QStringLiteral("55"));
        d->btn_Add->click();
        QCOMPARE(table().cell(2, Col::Length), QStringLiteral("55.00"));
        // The row had no diameter: none is selected and none written.
        QVERIFY(table().cell(2, Col::Diameter).isEmpty());
        // Diameter index 1 writes DN300 with inner diameter 300.
        d->cbb_Diameter->setCurrentIndex(1);
        d->btn_Add->click();
        QCOMPARE(table().cell(2, Col::Diameter), QStringLiteral("DN300"));
        QCOMPARE(table().cell(2, Col::InnerDiameter), QStringLiteral("300"));
        d->close();

        // Ctrl+Insert on a segment opens the inserting dialog, prepared like the adding one.
        select(2);
        grid()->setFocus();
        // Ctrl+Insert on row 2 inserts before it: the new 99.00 takes row 2, and the 55.00 segment
        // moves to row 3 and is renumbered 3-4.
        QTest::keyClick(grid(), Qt::Key_Insert, Qt::ControlModifier);
        d = panel()->dialog();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("插入数据"));
        QCOMPARE(d->btn_Add->text(), QStringLiteral("插入"));
        QCOMPARE(d->edt_HengGuanPoDu->text(), QStringLiteral("3.0"));
        d->edt_PipeLength->setText(QStringLiteral("99"));
        d->btn_Add->click();
        QCOMPARE(table().rowCount(), 4);
        QCOMPARE(table().cell(2, Col::Length), QStringLiteral("99.00"));
        QCOMPARE(table().cell(3, Col::Length), QStringLiteral("55.00"));
        QCOMPARE(table().cell(3, Col::Number), QStringLiteral("3-4"));
        // A click on the main window takes the activation: the dialog closes and stays for reuse.
        QVERIFY(QTest::qWaitForWindowActive(d));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitFor([d] { return !d->isVisible(); }));
        // After closing, the panel still hands back the same dialog object.
        QCOMPARE(panel()->dialog(), d);
    }

    void rowOperationsThroughShortcutsAndConfirmations()
    {
        addSegments({{"10", "HDPE双壁波纹管"}, {"20", "HDPE双壁波纹管"}, {"30", "HDPE双壁波纹管"}});
        select(1);
        grid()->setFocus();
        // Ctrl+D moves row 1 down, so 10.00 is now in row 2 and the current grid row follows to
        // index 1; Ctrl+U moves it back.
        QTest::keyClick(grid(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(table().cell(2, Col::Length), QStringLiteral("10.00"));
        QCOMPARE(grid()->currentRow(), 1);
        QTest::keyClick(grid(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(table().cell(1, Col::Length), QStringLiteral("10.00"));

        select(2);
        // The first delete is refused: three segments plus the blank row stay four rows, and
        // exactly one warning asked about segment 2-3.
        m_ui.confirmAnswers = {false};
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(table().rowCount(), 4);
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text, QStringLiteral("确定要删除管段“2-3”吗？"));
        QCOMPARE(m_ui.messages.first().title, QStringLiteral("删除"));
        QCOMPARE(m_ui.messages.first().icon, MsgIcon::Warning);
        m_ui.confirmAnswers = {true};
        // Accepted this time: one row fewer, and the 30.00 segment moves up into row 2.
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(table().rowCount(), 3);
        QCOMPARE(table().cell(2, Col::Length), QStringLiteral("30.00"));

        m_ui.confirmAnswers = {true};
        // Clearing all data resets the totals to zero along with the table.
        panel()->mni_ClearAllData->trigger();
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(child<QLineEdit>(QStringLiteral("edt_TotalAreaNum"))->text(), QStringLiteral("0.0000"));
        QCOMPARE(child<QLineEdit>(QStringLiteral("edt_TotalPipeLength"))->text(), QStringLiteral("0.00"));
    }

    void calculationSaveAndLoad()
    {
        addSegments({{"30", "HDPE双壁波纹管"}, {"45", "矩形明沟"}});
        // Button 4 runs the initial calculation; the total length is 30 + 45 = 75.00 and the
        // message list must stay empty.
        child<QPushButton>(QStringLiteral("btn_XiangSuan4"))->click();
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.isEmpty() ? QString() : m_ui.messages.last().text));
        QCOMPARE(child<QLineEdit>(QStringLiteral("edt_TotalPipeLength"))->text(), QStringLiteral("75.00"));
        QCOMPARE(child<QLineEdit>(QStringLiteral("edt_TotalAreaNum"))->text(), QStringLiteral("0.2000"));
        QVERIFY(grid()->item(0, 14)->text().startsWith(QStringLiteral("DN")));
        // Column 15 holds the rectangular ditch's size, expected to start with 0.4×.
        QVERIFY(grid()->item(1, 15)->text().startsWith(QStringLiteral("0.4×")));
        // Button 6 recalculates and sets the session's recalculation flag.
        child<QPushButton>(QStringLiteral("btn_XiangSuan6"))->click();
        QVERIFY(m_ui.messages.isEmpty());
        QVERIFY(m_window->session().AllData.A_是复算);

        // 输出结果 writes the book of this table and opens it.
        const QString book = m_dir->filePath(QStringLiteral("计算书.xlsx"));
        // fileAnswers answers the next file dialog with this path.
        m_ui.fileAnswers = {book};
        child<QPushButton>(QStringLiteral("btn_XiangSuan5"))->click();
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.isEmpty() ? QString() : m_ui.messages.last().text));
        QVERIFY(QFileInfo::exists(book));
        QCOMPARE(m_ui.opened.value(0), book);

        const QList<QStringList> saved = table().rows();
        // Saving under abc.dat writes abc.txt instead and creates no abc.dat.
        const QString chosen = m_dir->filePath(QStringLiteral("abc.dat"));
        m_ui.fileAnswers = {chosen};
        child<QPushButton>(QStringLiteral("btn_XiangSuan2"))->click();
        const QString written = m_dir->filePath(QStringLiteral("abc.txt"));
        QVERIFY(QFileInfo::exists(written));
        QVERIFY(!QFileInfo::exists(chosen));

        // Saving again under abc.dat must ask before replacing abc.txt.
        m_ui.fileAnswers = {chosen};
        m_ui.confirmAnswers = {false};
        // The file is truncated to 0 bytes; with the replace question refused, its size staying 0
        // proves nothing was written.
        QFile::resize(written, 0);
        child<QPushButton>(QStringLiteral("btn_XiangSuan2"))->click();
        QCOMPARE(QFileInfo(written).size(), 0);

        m_ui.confirmAnswers = {true};
        panel()->mni_ClearAllData->trigger();
        m_ui.clear();
        m_ui.fileAnswers = {chosen};
        // Saving an empty table shows one message and writes nothing.
        child<QPushButton>(QStringLiteral("btn_XiangSuan2"))->click(); // empty table
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text, QStringLiteral("没有数据可以保存！"));

        // Loading a file of another program leaves the table alone; a detail file fills it.
        const QString other = m_dir->filePath(QStringLiteral("other.txt"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A sectioned text file without the detail data marker is refused and leaves the table
        // empty.
        f.write("[Section]\r\nx=1\r\n");
        f.close();
        m_ui.clear();
        m_ui.fileAnswers = {other};
        child<QPushButton>(QStringLiteral("btn_XiangSuan3"))->click();
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text, QStringLiteral("该文件不是室外详细计算数据文件！！"));
        QVERIFY(table().isEmpty());

        m_ui.clear();
        // A fixture with three segments loads without messages and shows three rows, including the
        // trapezoidal ditch in row 2.
        m_ui.fileAnswers = {QStringLiteral(NIMBREL_FIXTURES_DIR "/detail/three_segments.txt")};
        child<QPushButton>(QStringLiteral("btn_XiangSuan3"))->click();
        QVERIFY(m_ui.messages.isEmpty());
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(grid()->item(1, 13)->text(), QStringLiteral("梯形明沟 n=0.013 m=2"));
        // saved is kept but compared with nothing.
        Q_UNUSED(saved);
    }

    void maximiseMovesThePanelAndBack()
    {
        addSegments({{"30", "HDPE双壁波纹管"}});
        QWidget* panelWidget = child<QWidget>(QStringLiteral("Panel_CalcDetail"));
        QWidget* home = panelWidget->parentWidget();
        bool moved = false;
        // The maximised window is modal, so the check runs inside its loop: title, the panel now
        // inside that window, and the expected height; triggering the action again closes it.
        whenModal([&](QWidget* modal) {
            moved = modal && modal->windowTitle() == QStringLiteral("室外详算") && panelWidget->window() == modal &&
                    modal->height() == 518;
            QString shot = QString::fromLocal8Bit(qgetenv("NIMBREL_SHOT_DIR"));
            if (!shot.isEmpty() && modal)
                modal->grab().save(shot + QStringLiteral("/maximised.png"));
            panel()->mni_MaxXiangSuanArea->trigger(); // F11 again closes it
        });
        // Returns once the maximised window is closed, after which the panel must be back in its
        // old parent and the action unchecked.
        panel()->mni_MaxXiangSuanArea->trigger();
        QVERIFY(moved);
        QCOMPARE(panelWidget->parentWidget(), home);
        QVERIFY(!panel()->mni_MaxXiangSuanArea->isChecked());
        QVERIFY(panel()->maximisedWindow() == nullptr);
        const QString shot = QString::fromLocal8Bit(qgetenv("NIMBREL_SHOT_DIR"));
        if (!shot.isEmpty())
            m_window->grab().save(shot + QStringLiteral("/main.png"));
    }
};

QTEST_MAIN(TestDetailPanel)
#include "tst_detail_panel.moc"
