// The main window driven as a user would: modes, inputs, region search, settings and start-up.
#include "form_my_hint.h"
#include "form_storm_calc.h"
#include "hint_pictures.h"
#include "ini_file.h"
#include "search_combo_box.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Counts the calculations that really run: every run of the driver first hides the balloon,
// and only those outside the loading phase compute.
class CountingUi : public RecordingUiServices
{
public:
    // Null while no window exists, so nothing is counted; open sets it before show so start-up
    // runs are counted.
    const StormCalcSession* session = nullptr;
    int calculations = 0;
    // Still calls the base so the hidden balloon is recorded.
    void hideBalloon() override
    {
        if (session && !session->IsLoading)
            ++calculations;
        RecordingUiServices::hideBalloon();
    }
};

// Ditch materials that ditch modes add after the pipe catalogue.
const QString Rect = QStringLiteral("矩形明沟");
const QString Trapezoid = QStringLiteral("梯形明沟");
} // namespace

// Each test uses its own temporary folder for data, tmp and options; the counting UI stays
// installed for the whole case and is cleared per test.
class TestFormStormCalc : public QObject
{
    Q_OBJECT

private:
    CountingUi m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormStormCalc> m_window;

    StormCalcStartup startup() const { return fixtureStartup(*m_dir); }
    // Settings file inside the temporary folder; the window writes it only when it closes.
    QString optionsFile() const { return m_dir->filePath(QStringLiteral("config/larkmoor/Nimbrel/options.ini")); }
    // Writes UTF-8 and creates the folder first, so options can be set before the window opens.
    void writeOptions(const QString& text) const
    {
        QDir().mkpath(QFileInfo(optionsFile()).absolutePath());
        QFile f(optionsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // Returns the window even when start-up failed; callers check startupFailed themselves, and
    // null means only that exposure or start-up timed out.
    TFormStormCalc* open(const StormCalcStartup& s)
    {
        m_window = std::make_unique<TFormStormCalc>(s);
        m_ui.session = &m_window->session();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        if (!QTest::qWaitFor([this] { return m_window->startupDone() || m_window->startupFailed(); }))
            return nullptr;
        return m_window.get();
    }
    TFormStormCalc* open() { return open(startup()); }
    // Closing saves the settings; the session pointer is cleared before the window is destroyed so
    // the counter never reads a freed session.
    void closeWindow()
    {
        if (m_window)
            m_window->close();
        m_ui.session = nullptr;
        m_window.reset();
    }

    template <typename T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(QString::fromLatin1(name)); }
    QComboBox* pipeBox() const { return child<QComboBox>(QStringLiteral("cbb_Pipe")); }
    // Modes 1 to 4 map to RadioButton1 to RadioButton4.
    void clickMode(int mode) { child<QRadioButton>(QStringLiteral("RadioButton%1").arg(mode))->click(); }
    void pickMaterial(const QString& name)
    {
        QComboBox* box = pipeBox();
        const int i = box->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        // setCurrentIndex does not emit activated, so it is emitted by hand to run the window's
        // material handler as a user pick would.
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    QStringList materials() const
    {
        QStringList items;
        for (int i = 0; i < pipeBox()->count(); ++i)
            items << pipeBox()->itemText(i);
        return items;
    }
    bool shown(const char* name) const
    {
        // Visibility is judged relative to the window, and a missing widget counts as hidden.
        auto* w = child<QWidget>(QString::fromLatin1(name));
        return w && w->isVisibleTo(m_window.get());
    }

private slots:
    void initTestCase() { setUi(&m_ui); }
    void cleanupTestCase() { setUi(nullptr); }
    void init()
    {
        m_ui.clear();
        m_ui.calculations = 0;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        closeWindow();
        m_dir.reset();
    }

    // Start-up computes exactly twice, with no message, and fills the result memo.
    void startupCalculatesTwiceAndLeavesNoCopy()
    {
        QVERIFY(open());
        QCOMPARE(m_ui.calculations, 2);
        QVERIFY(m_ui.messages.isEmpty());
        QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("砚澜雨算(")));
        QVERIFY(m_window->windowTitle().endsWith(QStringLiteral(") Ver2.15")));
        QVERIFY(child<QComboBox>(QStringLiteral("cbb_Province"))->isEnabled());
        QVERIFY(child<QComboBox>(QStringLiteral("cbb_City"))->isEnabled());
        QVERIFY(!child<QPlainTextEdit>(QStringLiteral("Memo_Result"))->toPlainText().isEmpty());
        // The open copy has no name: a killed window would leave nothing behind.
        const QString copy = m_window->session().StormDbFile;
        QVERIFY(copy.startsWith(m_dir->filePath(QStringLiteral("tmp/tmp"))));
        // The copy path lies under tmp but no file exists there, and none appears after closing.
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("tmp"))).isEmpty());
        // Settings are written only on close, never during start-up.
        QVERIFY(!QFileInfo::exists(optionsFile()));

        closeWindow();
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("tmp"))).isEmpty());
        QVERIFY(QFileInfo::exists(optionsFile()));
    }

    void brokenDatabaseEndsWithoutTouchingSettings()
    {
        const QString broken = m_dir->filePath(QStringLiteral("broken.db"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of x make a file that cannot be read as the database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n"));
        StormCalcStartup s = startup();
        s.databaseSource = broken;
        QVERIFY(open(s));
        QVERIFY(m_window->startupFailed());
        QVERIFY(!m_ui.messages.isEmpty());
        QVERIFY(!child<QComboBox>(QStringLiteral("cbb_Province"))->isEnabled());
        closeWindow();
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("tmp"))).isEmpty());
        QFile options(optionsFile());
        QVERIFY(options.open(QIODevice::ReadOnly));
        // The failed start-up leaves the settings exactly as written.
        QCOMPARE(QString::fromUtf8(options.readAll()), QStringLiteral("[LASTDATA]\n省=某省\n"));
    }

    void modeDefaultsAndDitchEntries()
    {
        QVERIFY(open());
        // Size of the plain pipe catalogue, before ditch modes add their two entries.
        const int catalogue = materials().size();
        QVERIFY(catalogue >= 8);
        QCOMPARE(pipeBox()->currentIndex(), 3);
        edit("EditFlowArea")->setText(QStringLiteral("500"));

        // Mode 3 sets its own defaults but keeps the flow area typed in mode 1.
        clickMode(3);
        QCOMPARE(edit("EditRepeatYear")->text(), QStringLiteral("3"));
        QCOMPARE(edit("EditStormTime")->text(), QStringLiteral("20"));
        QCOMPARE(edit("EditRunoffCoefficient")->text(), QStringLiteral("0.65"));
        QCOMPARE(edit("EditHengGuanPoDu")->text(), QStringLiteral("5.0"));
        QCOMPARE(materials().size(), catalogue + 2);
        QCOMPARE(materials().mid(catalogue), (QStringList{Rect, Trapezoid}));
        QCOMPARE(pipeBox()->currentIndex(), 7);
        QCOMPARE(edit("EditFlowArea")->text(), QStringLiteral("500"));
        QVERIFY(!shown("btn_FlowK") && !shown("EditXuanDiaoGuanPoDu"));

        // Mode 4 keeps the ditch entries, relabels the time button and shows the detail panel
        // instead of the result memo.
        clickMode(4);
        QCOMPARE(materials().size(), catalogue + 2);
        QCOMPARE(edit("EditStormTime")->text(), QStringLiteral("10"));
        QCOMPARE(child<QPushButton>(QStringLiteral("btn_StormTime"))->text(), QStringLiteral("地面集水t1(分钟)："));
        QVERIFY(shown("Panel_CalcDetail"));
        QVERIFY(!shown("Memo_Result"));
        QVERIFY(!shown("EditFlowArea") && !shown("EditRunoffCoefficient") && !shown("EditPipeNum"));
        QCOMPARE(edit("EditFlowArea")->text(), QStringLiteral("500"));

        // Mode 1 drops the ditch entries, returns to material 3 and sets the runoff coefficient to
        // 1.00.
        clickMode(1);
        QCOMPARE(materials().size(), catalogue);
        QCOMPARE(pipeBox()->currentIndex(), 3);
        QCOMPARE(edit("EditRunoffCoefficient")->text(), QStringLiteral("1.00"));
        QVERIFY(!shown("EditXuanDiaoGuanPoDu"));
        QVERIFY(shown("Memo_Result"));

        clickMode(2);
        QVERIFY(shown("EditXuanDiaoGuanPoDu"));
        QCOMPARE(edit("EditFlowArea")->text(), QStringLiteral("500"));
    }

    void ditchLayouts()
    {
        QVERIFY(open());
        clickMode(3);
        // The trapezoid adds a side-slope field and ditch labels, and the pipe box takes the width
        // of the edits.
        pickMaterial(Trapezoid);
        QVERIFY(shown("EditBianPoXiShu"));
        QVERIFY(shown("EditGouKuan") && shown("EditGouCuCaoXiShu"));
        QVERIFY(!shown("chk_CalcByInner"));
        QCOMPARE(pipeBox()->width(), edit("EditRepeatYear")->width());
        QCOMPARE(child<QPushButton>(QStringLiteral("btn_HengGuanPoDu"))->text(), QStringLiteral("明沟坡度(‰)："));
        QCOMPARE(child<QPushButton>(QStringLiteral("btn_CalcAreaNum"))->text(), QStringLiteral("明沟数量n："));

        // The rectangle hides the side slope and widens the pipe box.
        pickMaterial(Rect);
        QVERIFY(!shown("EditBianPoXiShu"));
        QVERIFY(pipeBox()->width() > edit("EditRepeatYear")->width());

        // the ditch row stays above the result area when the window changes size
        for (int height : {700, 900}) {
            m_window->resize(m_window->width(), height);
            QTRY_COMPARE(m_window->height(), height);
            auto* memo = child<QPlainTextEdit>(QStringLiteral("Memo_Result"));
            QVERIFY(shown("EditGouKuan"));
            // Maps each widget into window coordinates so widgets with different parents can be
            // compared.
            auto inWindow = [this](const QWidget* w) { return QRect(w->mapTo(m_window.get(), QPoint()), w->size()); };
            QVERIFY(!inWindow(memo).intersects(inWindow(edit("EditGouKuan"))));
            QVERIFY(!inWindow(memo).intersects(inWindow(edit("EditGouCuCaoXiShu"))));
            // The memo must also end inside its parent at both heights.
            QVERIFY(memo->geometry().bottom() < memo->parentWidget()->height());
        }

        // A catalogue pipe hides the ditch fields and shows the inner-diameter option again.
        pickMaterial(materials().first());
        QVERIFY(!shown("EditGouKuan") && shown("chk_CalcByInner"));
        QCOMPARE(child<QPushButton>(QStringLiteral("btn_HengGuanPoDu"))->text(), QStringLiteral("坡度(‰)："));
    }

    // Each row types into a field that still holds its default text.
    void editsTypeOnlyNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter") << "EditRepeatYear"
                                << "a"
                                << "5";
        QTest::newRow("minus") << "EditFlowArea"
                               << "-"
                               << "500";
        QTest::newRow("comma") << "EditRunoffCoefficient"
                               << ","
                               << "1.00";
        // From x-2,.5 appended to 1, only 2, . and 5 are kept, giving 12.5.
        QTest::newRow("mixed") << "EditPipeNum"
                               << "x-2,.5"
                               << "12.5";
        QTest::newRow("second point") << "EditFlowK"
                                      << "."
                                      << "1.0.";
    }
    void editsTypeOnlyNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QVERIFY(open());
        QLineEdit* e = edit(name.toLatin1().constData());
        e->setFocus();
        // Moves the cursor to the end without selecting, so typing appends to the default text.
        e->end(false);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), expected);
    }

    void keyReleaseRecalculates()
    {
        QVERIFY(open());
        QLineEdit* p = edit("EditRepeatYear");
        // setText alone does not recalculate; any key, even Left, does.
        p->setText(QStringLiteral("10")); // no key yet: nothing recalculated
        QCOMPARE(m_window->session().AllData.A_重现期, 5.0);
        QTest::keyClick(p, Qt::Key_Left);
        QCOMPARE(m_window->session().AllData.A_重现期, 10.0);
        // Recalculating must not leave a selection in the result memo.
        QVERIFY(!child<QPlainTextEdit>(QStringLiteral("Memo_Result"))->textCursor().hasSelection());
    }

    void badReturnPeriodShowsBalloon()
    {
        QVERIFY(open());
        QLineEdit* p = edit("EditRepeatYear");
        p->setFocus();
        p->selectAll();
        // Deleting the whole return period makes it invalid: a 5000 ms balloon without a title
        // appears on the field and the result memo is cleared.
        QTest::keyClick(p, Qt::Key_Backspace);
        QVERIFY(!m_ui.balloons.isEmpty());
        const auto& b = m_ui.balloons.last();
        QCOMPARE(b.anchor, QStringLiteral("EditRepeatYear"));
        QCOMPARE(b.text, QStringLiteral("出错：[重现期P]数值有误，请检查！"));
        QCOMPARE(b.timeoutMs, 5000);
        QVERIFY(b.title.isEmpty());
        QVERIFY(m_ui.balloonVisible);
        QVERIFY(child<QPlainTextEdit>(QStringLiteral("Memo_Result"))->toPlainText().isEmpty());

        // Clicking another field hides the balloon.
        QTest::mouseClick(edit("EditFlowArea"), Qt::LeftButton);
        QVERIFY(!m_ui.balloonVisible);
    }

    void provinceSearch()
    {
        QVERIFY(open());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* box = child<SearchComboBox>(QStringLiteral("cbb_Province"));
        QLineEdit* line = box->lineEdit();
        line->setFocus();
        line->selectAll();
        // Typing bj leaves 北京 as the only item while the typed text, the cursor, the focus and the
        // search list stay as they are.
        QTest::keyClicks(line, QStringLiteral("bj"));
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->itemText(0), QStringLiteral("北京"));
        QCOMPARE(line->text(), QStringLiteral("bj"));
        QCOMPARE(line->cursorPosition(), 2);
        QVERIFY(box->searchListVisible());
        QVERIFY(line->hasFocus());

        QTest::keyClick(line, Qt::Key_Down);
        // Down then Return picks the match, closes the list and puts the full name in the line.
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(!box->searchListVisible());
        QCOMPARE(m_window->session().province.selectedItem(), QStringLiteral("北京"));
        QCOMPARE(line->text(), QStringLiteral("北京"));

        // a picked province opens its full list again
        box->showPopup();
        QVERIFY(box->count() > 1);
        box->hidePopup();
    }

    void mainFormulaOptionReloadsOnAnyKey()
    {
        // Formula 2 of 丙市 is restored at start, out of the 21 formulas of that city.
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n市=丙市\n公式编号=2\n"));
        QVERIFY(open());
        QCOMPARE(m_window->session().formulaSelected, 2);
        auto* formulas = child<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"));
        QCOMPARE(formulas->currentIndex(), 2);
        QCOMPARE(formulas->count(), 21);
        QCOMPARE(formulas->itemText(20).left(6), QStringLiteral("公式二十一 "));
        auto* option = child<QCheckBox>(QStringLiteral("chk_ShowMainFOnly"));
        QCOMPARE(option->text(), QStringLiteral("总公式优先，取消自动选择"));
        // A key press on the option reloads the formulas and selects formula 0, and the box stays
        // unchecked.
        QTest::keyClick(option, Qt::Key_A);
        QCOMPARE(m_window->session().formulaSelected, 0);
        QCOMPARE(formulas->currentIndex(), 0);
        QVERIFY(!option->isChecked());
    }

    void settingsRoundTrip()
    {
        QVERIFY(open());
        clickMode(3);
        pickMaterial(Trapezoid);
        const int position = pipeBox()->currentIndex();
        edit("EditFlowArea")->setText(QStringLiteral("1234"));
        // Closing writes the settings that are read back below.
        closeWindow();
        // Reset so only the calculations of the second start-up are counted.
        m_ui.calculations = 0;

        const IniFile ini(optionsFile());
        QCOMPARE(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("计算类型序号")), QStringLiteral("3"));
        QCOMPARE(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("管材序号")), QString::number(position));
        QCOMPARE(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("汇水面积")), QStringLiteral("1234"));
        // The saved keys must appear in exactly this order.
        QCOMPARE(ini.keys(QStringLiteral("LASTDATA")),
                 (QStringList{"只显示总公式", "按内径计算", "省", "市", "公式编号", "重现期", "降雨历时",
                              "流量校正系数", "汇水面积", "综合径流系数", "横管坡度", "悬吊管坡度", "管道数量",
                              "管材序号", "明沟宽", "明沟粗糙系数", "计算类型序号"}));
        QCOMPARE(ini.keys(QStringLiteral("OPTIONS")).first(), QStringLiteral("显示适用范围图示"));

        QVERIFY(open());
        QVERIFY(child<QRadioButton>(QStringLiteral("RadioButton3"))->isChecked());
        QCOMPARE(pipeBox()->currentText(), Trapezoid);
        QVERIFY(shown("EditBianPoXiShu"));
        QCOMPARE(edit("EditFlowArea")->text(), QStringLiteral("1234"));
        // The reopened window restores mode, material and area and again computes twice.
        QCOMPARE(m_ui.calculations, 2);
    }

    void settingsFallbacks()
    {
        // Each value is invalid or out of range except the return period 7.
        writeOptions(QStringLiteral("[OPTIONS]\n显示适用范围图示=0\n[LASTDATA]\n计算类型序号=7\n汇水面积=   \n"
                                    "重现期=7\n按内径计算=abc\n管材序号=x\n省=某省\n市=丙市\n公式编号=99\n"));
        QVERIFY(open());
        // Mode 7 falls back to mode 1, a blank area to 500, abc to checked and x to material 3.
        QVERIFY(child<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked());
        QCOMPARE(m_window->session().mode, 1);
        QCOMPARE(edit("EditFlowArea")->text(), QStringLiteral("500"));
        QCOMPARE(edit("EditRepeatYear")->text(), QStringLiteral("7"));
        QVERIFY(child<QCheckBox>(QStringLiteral("chk_CalcByInner"))->isChecked());
        QCOMPARE(pipeBox()->currentIndex(), 3);
        QCOMPARE(m_window->session().province.selectedItem(), QStringLiteral("某省"));
        QCOMPARE(m_window->session().city.selectedItem(), QStringLiteral("丙市"));
        // Formula 99 does not exist in 丙市, so no formula is selected, and the area picture option
        // 0 turns the pictures off.
        QCOMPARE(m_window->session().formulaSelected, -1);
        QVERIFY(!m_window->showAreaPicture());
    }

    void settingsUnknownRegionAndForeignKeys()
    {
        // 无此市 is not a city of 某省, and 其他 is a key the window does not use.
        writeOptions(QStringLiteral("[LASTDATA]\n其他=保留\n省=某省\n市=无此市\n公式编号=1\n"));
        QVERIFY(open());
        QCOMPARE(m_window->session().province.selectedItem(), QStringLiteral("某省"));
        // An unknown city falls back to the first city, with formula 0.
        QCOMPARE(m_window->session().city.selectedItem(), m_window->session().city.items.first());
        QCOMPARE(m_window->session().formulaSelected, 0);

        // keys of others stay; ours are overwritten in place
        closeWindow();
        const IniFile ini(optionsFile());
        QCOMPARE(ini.value(QStringLiteral("LASTDATA"), QStringLiteral("其他")), QStringLiteral("保留"));
        // The unused key stays and keeps its place before the window's own keys.
        QCOMPARE(ini.keys(QStringLiteral("LASTDATA")).mid(0, 3), (QStringList{"其他", "省", "市"}));
    }

    void missingSettingsGiveDefaults()
    {
        QVERIFY(open());
        const StormCalcSession& s = m_window->session();
        QCOMPARE(s.mode, 1);
        // Defaults with no settings file: ditch width 0.40, roughness 0.013, side slope 2.0, first
        // province, city and formula.
        QCOMPARE(edit("EditGouKuan")->text(), QStringLiteral("0.40"));
        QCOMPARE(edit("EditGouCuCaoXiShu")->text(), QStringLiteral("0.013"));
        QCOMPARE(edit("EditBianPoXiShu")->text(), QStringLiteral("2.0"));
        QCOMPARE(s.province.selected, 0);
        QCOMPARE(s.city.selected, 0);
        QCOMPARE(s.formulaSelected, 0);
        QVERIFY(child<QCheckBox>(QStringLiteral("chk_CalcByInner"))->isChecked());
        QVERIFY(!child<QCheckBox>(QStringLiteral("chk_ShowMainFOnly"))->isChecked());
        QVERIFY(m_window->showAreaPicture());
    }

    void returnPeriodListAndAutomaticCity()
    {
        // 丁市 chooses its formula by P and t, so a list of periods replaces the return period edit.
        writeOptions(QStringLiteral("[LASTDATA]\n省=某省\n市=丁市\n"));
        QVERIFY(open());
        auto* list = child<QComboBox>(QStringLiteral("ComboBoxRepeatYear"));
        QVERIFY(shown("ComboBoxRepeatYear"));
        QVERIFY(!shown("EditRepeatYear"));
        // The list takes the edit's exact place and offers three periods, the third being 10.
        QCOMPARE(list->geometry(), edit("EditRepeatYear")->geometry());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(2), QStringLiteral("10"));
        list->setCurrentIndex(2);
        // Emitted by hand because setCurrentIndex does not emit activated; the pick is copied into
        // the edit and recalculated.
        emit list->activated(2);
        QCOMPARE(edit("EditRepeatYear")->text(), QStringLiteral("10"));
        QCOMPARE(m_window->session().AllData.A_重现期, 10.0);
        auto* formulas = child<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"));
        // Formula choice and modify are disabled, and the notice ends with the automatic-selection
        // mark.
        QVERIFY(!formulas->isEnabled());
        QVERIFY(!child<QPushButton>(QStringLiteral("ButtonModify"))->isEnabled());
        QVERIFY(child<QLabel>(QStringLiteral("Label_Notice"))->text().endsWith(QStringLiteral(" [按P-t自动选择]")));

        // an ordinary city brings the edit back
        auto* cities = child<SearchComboBox>(QStringLiteral("cbb_City"));
        const int other = cities->findText(QStringLiteral("丙市"));
        QVERIFY(other >= 0);
        // Picking an ordinary city restores the edit and re-enables formula choice and modify.
        emit cities->itemPicked(other);
        QVERIFY(shown("EditRepeatYear"));
        QVERIFY(!shown("ComboBoxRepeatYear"));
        QVERIFY(formulas->isEnabled());
        QVERIFY(child<QPushButton>(QStringLiteral("ButtonModify"))->isEnabled());
    }

    void hintPictures()
    {
        QVERIFY(open());
        clickMode(3);
        pickMaterial(Trapezoid);

        QString caption;
        QSize size;
        int tag = 0;
        // Scheduled before the click because the hint is checked while the click is still running;
        // clicking the shown picture closes the hint.
        QTimer::singleShot(0, this, [&] {
            TFormMyHint* hint = m_window->hintWindow();
            QVERIFY(hint && hint->isVisible());
            caption = hint->windowTitle();
            size = hint->size();
            tag = hint->shownTag();
            QTest::mouseClick(hint->picture(tag), Qt::LeftButton);
        });
        child<QPushButton>(QStringLiteral("btn_BianPoXiShu"))->click();
        QCOMPARE(caption, QStringLiteral("边坡系数"));
        // The side slope button shows picture 9 in a 384 by 275 window.
        QCOMPARE(tag, 9);
        QCOMPARE(size, QSize(384, 275));
        QVERIFY(!m_window->hintWindow()->isVisible());

        // ditch width and roughness explain nothing further
        child<QPushButton>(QStringLiteral("btn_GouKuan"))->click();
        child<QPushButton>(QStringLiteral("btn_GouCuCaoXiShu"))->click();
        QVERIFY(!m_window->hintWindow()->isVisible());

        // Each drawn picture has the size declared for its tag.
        for (int t = 1; t <= HintPictures::Count; ++t)
            QCOMPARE(HintPictures::draw(t).size(), HintPictures::size(t));
    }
};

QTEST_MAIN(TestFormStormCalc)
#include "tst_form_storm_calc.moc"
