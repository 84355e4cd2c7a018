// The main window against what a new user notices first: the formula panel follows the city, the
// return period shown is the one used, paste is filtered, the balloon points at its field, the
// result reads from the top, Enter in a region box never leaves a city other than the one shown,
// and the command line computes what the window shows.
#include "form_storm_calc.h"
#include "ini_file.h"
#include "qt_translations.h"
#include "search_combo_box.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"
#include "widget_ui_services.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class TestWindowCorrections : public QObject
{
    Q_OBJECT

private:
    // Installed for the whole run. startupBalloonPointsAtItsField swaps it out for real widgets
    // and puts it back at its end.
    RecordingUiServices m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormStormCalc> m_window;

    // Built anew on every open(), so a window reopened within the same test reads the options the
    // previous window wrote.
    StormCalcStartup startup() const { return fixtureStartup(*m_dir); }
    // The options file inside the temporary directory. Tests write its LASTDATA section before
    // opening and read its OPTIONS section after closing.
    QString optionsFile() const { return m_dir->filePath(QStringLiteral("config/larkmoor/Nimbrel/options.ini")); }
    void writeOptions(const QString& text) const
    {
        // A fresh QTemporaryDir is empty, so the config path must be created before the file can
        // be opened.
        QDir().mkpath(QFileInfo(optionsFile()).absolutePath());
        QFile f(optionsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written as UTF-8 because the section values, and most keys, are Chinese. It must run
        // before open(), since the window reads the file at startup.
        f.write(text.toUtf8());
    }
    // Unlike the tool-window tests, this waits only for startupDone(). A failed start shows up as
    // qWaitFor timing out, after its default of 5 seconds, and returning false.
    bool open()
    {
        m_window = std::make_unique<TFormStormCalc>(startup());
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) && QTest::qWaitFor([this] { return m_window->startupDone(); });
    }
    void closeWindow()
    {
        // Works when no window exists. The close comes before the reset so the window's close
        // handling, which saves the options, runs before it is destroyed.
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    StormCalcSession& session() const { return m_window->session(); }
    template <typename T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(QString::fromLatin1(name)); }
    QComboBox* repeatYearList() const { return child<QComboBox>(QStringLiteral("ComboBoxRepeatYear")); }
    QPlainTextEdit* memo() const { return child<QPlainTextEdit>(QStringLiteral("Memo_Result")); }
    QString numerator() const { return child<QLabel>(QStringLiteral("LabelFormulaTop"))->text(); }
    // The mode radio buttons are named RadioButton1 to RadioButton3.
    void clickMode(int mode) { child<QRadioButton>(QStringLiteral("RadioButton%1").arg(mode))->click(); }
    void pick(const char* box, const QString& item)
    {
        auto* b = child<SearchComboBox>(QString::fromLatin1(box));
        // Without this signal, findText would search a list that may still be filtered by earlier
        // typing, and the index passed to itemPicked would point elsewhere.
        emit b->aboutToShowPopup(); // the whole list, as when it opens
        const int i = b->findText(item);
        QVERIFY2(i >= 0, qPrintable(item));
        emit b->itemPicked(i);
    }
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand to run the
    // window's choice handling.
    void chooseRepeatYear(const QString& p)
    {
        const int i = repeatYearList()->findText(p);
        QVERIFY2(i >= 0, qPrintable(p));
        repeatYearList()->setCurrentIndex(i);
        emit repeatYearList()->activated(i);
    }
    void typeInto(QLineEdit* line, const QString& text)
    {
        line->setFocus();
        line->selectAll();
        // keyClicks with an empty string types nothing, so an empty value is entered as one
        // Backspace over the selection.
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, text);
    }
    // The return period in the list, in the hidden edit and in the calculation agree.
    void verifyShownPIsUsed(const QString& p)
    {
        QCOMPARE(repeatYearList()->currentText(), p);
        QCOMPARE(edit("EditRepeatYear")->text(), p);
        // The text is compared numerically, for example "10" against 10.0.
        QCOMPARE(session().AllData.A_重现期, p.toDouble());
    }

private slots:
    void initTestCase() { setUi(&m_ui); }
    void cleanupTestCase() { setUi(nullptr); }
    // The window is not opened here, because several tests must write the options file first.
    void init()
    {
        m_ui.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        closeWindow();
        m_dir.reset();
    }

    void formulaPanelFollowsTheCityWhateverTheInputs()
    {
        // a saved return period that fails its check: the restored city's formula is drawn
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n市=丙市\n公式编号=1\n重现期=abc\n"));
        QVERIFY(open());
        QVERIFY(session().rejectedField == QStringLiteral("EditRepeatYear"));
        QCOMPARE(numerator(), QStringLiteral("1002(1+0.5lgP)"));

        // an empty P, then another city and another formula
        typeInto(edit("EditRepeatYear"), QString());
        pick("cbb_Province", QStringLiteral("北京"));
        QCOMPARE(numerator(), QStringLiteral("2001(1+0.811lgP)"));
        pick("cbb_Province", QStringLiteral("某省"));
        pick("cbb_City", QStringLiteral("丙市"));
        QCOMPARE(numerator(), QStringLiteral("1001(1+0.5lgP)"));
        auto* formulas = child<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"));
        // activated(2) is emitted without setCurrentIndex, so the window has to use the index it
        // is given.
        emit formulas->activated(2);
        QCOMPARE(numerator(), QStringLiteral("1003(1+0.5lgP)"));
        // With P still empty, the formula changed three times but no result text was produced.
        QVERIFY(memo()->toPlainText().isEmpty());
    }

    void modeSwitchKeepsListAndCalculationTogether()
    {
        // This city offers a fixed list of return periods, so the list is shown instead of the
        // free edit.
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n市=丁市\n"));
        QVERIFY(open());
        QVERIFY(repeatYearList()->isVisible());
        chooseRepeatYear(QStringLiteral("10"));
        verifyShownPIsUsed(QStringLiteral("10"));

        clickMode(3); // its default 3 is not offered: the chosen 10 stays
        verifyShownPIsUsed(QStringLiteral("10"));
        clickMode(1); // its default 5 is offered
        verifyShownPIsUsed(QStringLiteral("5"));
        QVERIFY(m_ui.balloons.isEmpty());
    }

    void cityWithListKeepsPOrSaysWhy()
    {
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n市=丁市\n"));
        QVERIFY(open());
        chooseRepeatYear(QStringLiteral("10"));

        // typing in the city box reloads the set: P stays
        QLineEdit* cityLine = child<SearchComboBox>(QStringLiteral("cbb_City"))->lineEdit();
        // Typing in the city box reloads the formula set, and the chosen 10 must survive that
        // reload.
        typeInto(cityLine, QStringLiteral("d"));
        verifyShownPIsUsed(QStringLiteral("10"));
        QTest::keyClick(cityLine, Qt::Key_Return); // the one match
        verifyShownPIsUsed(QStringLiteral("10"));
        QVERIFY(m_ui.balloons.isEmpty());

        // from another city with a P the list holds, and with one it does not
        pick("cbb_City", QStringLiteral("丙市"));
        // Typed in the other city's free edit. 5 is one of 2, 5 and 10, so it carries over
        // unchanged.
        typeInto(edit("EditRepeatYear"), QStringLiteral("5"));
        pick("cbb_City", QStringLiteral("丁市"));
        verifyShownPIsUsed(QStringLiteral("5"));
        QVERIFY(m_ui.balloons.isEmpty());

        pick("cbb_City", QStringLiteral("丙市"));
        typeInto(edit("EditRepeatYear"), QStringLiteral("7"));
        pick("cbb_City", QStringLiteral("丁市"));
        // 7 is not offered, so the first listed value, 2, is used. Exactly one balloon, anchored
        // at the list, tells the user why.
        verifyShownPIsUsed(QStringLiteral("2"));
        QCOMPARE(m_ui.balloons.size(), 1);
        QCOMPARE(m_ui.balloons.last().anchor, QStringLiteral("ComboBoxRepeatYear"));
        QCOMPARE(m_ui.balloons.last().text,
                 QStringLiteral("提示：某省-丁市的公式只适用于重现期 2、5、10 年，重现期P已改为2年"));
        QVERIFY(m_ui.balloonVisible);
    }

    void pasteIsFilteredLikeTyping()
    {
        QVERIFY(open());
        QLineEdit* area = edit("EditFlowArea");
        area->setFocus();
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        // The field starts with the default 500, which Ctrl+A selects so the paste replaces it.
        QCOMPARE(area->selectedText(), QStringLiteral("500"));

        QGuiApplication::clipboard()->setText(QStringLiteral(" 1,2a-3.5平方米\n"));
        QTest::keySequence(area, QKeySequence::Paste);
        // Everything except the digits and the decimal point is dropped: the spaces, the comma,
        // the letter, the minus sign, the unit characters and the newline, leaving 123.5.
        QCOMPARE(area->text(), QStringLiteral("123.5"));
        // The session value changes at the paste itself, with no further key press.
        QCOMPARE(session().AllData.A_汇水面积, 123.5);

        // the context menu's paste, without a key that would recalculate afterwards
        QGuiApplication::clipboard()->setText(QStringLiteral("x8"));
        area->selectAll();
        // in Chinese, as the program loads the toolkit's translations
        QVERIFY(loadQtTranslations(*QCoreApplication::instance()));
        bool pasted = false;
        QString caption;
        // sendEvent below runs the context menu's own loop, so this zero-delay timer fires while
        // the menu is visible among the top-level widgets.
        QTimer::singleShot(0, this, [&] {
            QMenu* menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    menu = m;
            }
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                // The text after the tab, the shortcut, is cut off. What remains is compared with
                // the same QLineEdit translation of "&Paste" that the menu item uses.
                if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
                    caption = action->text();
                    action->trigger();
                    pasted = true;
                }
            }
            menu->close();
        });
        // A mouse-reason context event at local (4, 4), with its global position computed from the
        // field.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), area->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(area, &menuEvent);
        QVERIFY(pasted);
        QVERIFY2(caption.startsWith(QStringLiteral("粘贴")), qPrintable(caption));
        QCOMPARE(area->text(), QStringLiteral("8"));
        QCOMPARE(session().AllData.A_汇水面积, 8.0);
        // The session's stored field text follows the paste as well as the number.
        QCOMPARE(session().field(Field::FlowArea), QStringLiteral("8"));
    }

    void startupBalloonPointsAtItsField()
    {
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n市=丙市\n重现期=abc\n"));
        // Real balloon widgets replace the recording services so that on-screen geometry can be
        // measured. m_ui is reinstalled at the end.
        WidgetUiServices widgets;
        setUi(&widgets);
        m_window = std::make_unique<TFormStormCalc>(startup());
        widgets.setMainWindow(m_window.get());
        // A fixed position puts both the field and the balloon at known screen coordinates.
        m_window->move(260, 140);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(QTest::qWaitFor([this] { return m_window->startupDone(); }));
        // QTRY_VERIFY polls because the balloon may appear after startup reports done.
        QTRY_VERIFY(widgets.balloon() && widgets.balloon()->isVisible());
        QCOMPARE(widgets.balloon()->text(), QStringLiteral("出错：[重现期P]数值有误，请检查！"));
        QLineEdit* p = edit("EditRepeatYear");
        const QRect field(p->mapToGlobal(QPoint(0, 0)), p->size());
        const QRect balloon = widgets.balloon()->geometry();
        // The balloon must sit within 4 px either below the field (top near the field's bottom) or
        // above it (bottom near the field's top).
        QVERIFY2(qAbs(balloon.top() - field.bottom()) <= 4 || qAbs(balloon.bottom() - field.top()) <= 4,
                 qPrintable(QStringLiteral("balloon %1,%2 field %3,%4")
                                .arg(balloon.left())
                                .arg(balloon.top())
                                .arg(field.left())
                                .arg(field.top())));
        // Horizontally, its left edge may be at most 24 px right of the field's left edge, and its
        // right edge must reach past that edge.
        QVERIFY(balloon.left() <= field.left() + 24 && balloon.right() >= field.left());
        // The window is closed and detached before `widgets` goes out of scope at the end of this
        // function.
        closeWindow();
        widgets.setMainWindow(nullptr);
        setUi(&m_ui);
    }

    void resultReadsFromTheTopAndWindowPlaceIsKept()
    {
        QVERIFY(open());
        QVERIFY(!memo()->toPlainText().isEmpty());
        QVERIFY(!memo()->textCursor().hasSelection());
        // The result is shown from its first line, with nothing selected.
        QCOMPARE(memo()->verticalScrollBar()->value(), 0);
        // the default size shows the whole text of mode 1, sizing lines included
        QVERIFY(memo()->toPlainText().contains(QStringLiteral("[排出管计算")));
        // A scroll maximum of 0 means the whole mode-1 text fits without scrolling.
        QCOMPARE(memo()->verticalScrollBar()->maximum(), 0);
        QVERIFY(m_window->height() <= 700 && m_window->width() <= 1300);

        // Per its existing comment, this key press in the P edit triggers a recalculation, and the
        // new text must arrive unselected too.
        QTest::keyClick(edit("EditRepeatYear"), Qt::Key_Left); // a recalculation
        QVERIFY(!memo()->textCursor().hasSelection());

        // The new geometry differs from the default: 40 px wider and 20 px shorter, at (120, 80).
        const QRect placed(120, 80, m_window->width() + 40, m_window->height() - 20);
        m_window->setGeometry(placed);
        // Polled, because the platform may apply the new geometry asynchronously.
        QTRY_COMPARE(m_window->geometry(), placed);
        closeWindow();
        // Closing wrote the OPTIONS section. The key list is compared in order and must match
        // exactly.
        const IniFile ini(optionsFile());
        QCOMPARE(ini.keys(QStringLiteral("OPTIONS")),
                 (QStringList{"显示适用范围图示", "窗口左", "窗口上", "窗口宽", "窗口高", "窗口最大化"}));
        QCOMPARE(ini.value(QStringLiteral("OPTIONS"), QStringLiteral("窗口宽")), QString::number(placed.width()));

        // The reopened window reads the same options file and must restore the exact rectangle.
        QVERIFY(open());
        QCOMPARE(m_window->geometry(), placed);
    }

    void enterInARegionBoxLeavesTheCityShown()
    {
        QVERIFY(open());
        // The window must be active for the key events below to reach the focused line edits.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        pick("cbb_Province", QStringLiteral("某省"));
        auto* province = child<SearchComboBox>(QStringLiteral("cbb_Province"));
        auto* city = child<SearchComboBox>(QStringLiteral("cbb_City"));

        // one match: taken
        typeInto(province->lineEdit(), QStringLiteral("bj"));
        QTest::keyClick(province->lineEdit(), Qt::Key_Return);
        QCOMPARE(session().province.selectedItem(), QStringLiteral("北京"));
        QCOMPARE(session().city.selectedItem(), QStringLiteral("北京"));
        QCOMPARE(city->lineEdit()->text(), QStringLiteral("北京"));
        QVERIFY(!province->searchListVisible());

        // none: the last city comes back, and it is the one calculated
        typeInto(city->lineEdit(), QStringLiteral("zz"));
        QCOMPARE(city->count(), 0);
        QTest::keyClick(city->lineEdit(), Qt::Key_Return);
        QCOMPARE(city->lineEdit()->text(), QStringLiteral("北京"));
        QCOMPARE(session().city.selectedItem(), QStringLiteral("北京"));
        // The city the calculation uses is the restored one, not the unmatched text.
        QCOMPARE(session().AllData.City, QStringLiteral("北京"));
        QVERIFY(!city->searchListVisible());

        typeInto(province->lineEdit(), QStringLiteral("qq"));
        QTest::keyClick(province->lineEdit(), Qt::Key_Return);
        QCOMPARE(province->lineEdit()->text(), QStringLiteral("北京"));
        // A province with no match leaves the formula set on the province and city shown.
        QCOMPARE(session().FormulaSetProvince, QStringLiteral("北京"));
        QCOMPARE(session().FormulaSetCity, QStringLiteral("北京"));
    }

    void commandLineComputesWhatTheWindowShows_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("material");
        // Mode 1 and mode 2 run with the default material. Mode 3 runs once with a pipe and once
        // with each ditch material.
        QTest::newRow("mode 1") << 1 << QString();
        QTest::newRow("mode 2") << 2 << QString();
        QTest::newRow("mode 3 pipe") << 3 << QString();
        QTest::newRow("mode 3 rectangular ditch") << 3 << QStringLiteral("矩形明沟");
        QTest::newRow("mode 3 trapezoid ditch") << 3 << QStringLiteral("梯形明沟");
    }
    void commandLineComputesWhatTheWindowShows()
    {
        QFETCH(int, mode);
        QFETCH(QString, material);
        writeOptions(QStringLiteral("[LASTDATA]\n省=北京\n市=北京\n"));
        QVERIFY(open());
        // The window opens in mode 1, so only the other modes need a click.
        if (mode != 1)
            clickMode(mode);
        QStringList args{"calc", "--province", "北京", "--city", "北京", "--mode", QString::number(mode)};
        if (!material.isEmpty()) {
            auto* pipes = child<QComboBox>(QStringLiteral("cbb_Pipe"));
            const int i = pipes->findText(material);
            QVERIFY(i >= 0);
            // Emitted without setCurrentIndex; the window's handler works from the index it
            // receives.
            emit pipes->activated(i);
            args << "--material" << material;
        }
        // Captured after every change, so it is the exact text the command line must reproduce.
        const QString shown = memo()->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("计算过程：")));

        // The command line gets the same fixture database and the session's user-formula file, so
        // both sides compute from the same data.
        args << "--database" << NIMBREL_FIXTURE_DB << "--user-formulas" << session().UserFormulaFile;
        QProcess cli;
        cli.start(QStringLiteral(NIMBREL_CLI), args);
        // waitForFinished returns false on a 60-second timeout, which fails the row.
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // The UTF-8 standard output must equal the memo text character for character.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), shown);
        // Ditch rows must not contain the inner-diameter line, and pipe rows must show it set to
        // yes.
        QVERIFY(mode == 3 && !material.isEmpty() ? !shown.contains(QStringLiteral("按内径计算"))
                                                 : shown.contains(QStringLiteral("按内径计算 = 是")));
    }
};

QTEST_MAIN(TestWindowCorrections)
#include "tst_window_corrections.moc"
