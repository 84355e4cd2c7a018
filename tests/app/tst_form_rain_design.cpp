// The intensity curves and design storm window, opened from the main window of the fixture data.
#include "form_rain_design.h"
#include "form_storm_calc.h"
#include "test_config.h"
#include "window_startup.h"
#include "ui_services.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Opens the main window on the fixture data, selects a city and opens the design window from it,
// recording any message it shows.
class TestFormRainDesign : public QObject
{
    Q_OBJECT

private:
    RecordingUiServices m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormStormCalc> m_window;

    // Returns null when start-up does not finish within the wait or the province or city is not
    // found; the records are cleared just before the design window opens, so they hold only its
    // messages.
    TFormRainDesign* openDesign(const QString& province, const QString& city)
    {
        m_window = std::make_unique<TFormStormCalc>(fixtureStartup(*m_dir));
        m_window->show();
        if (!QTest::qWaitFor([this] { return m_window->startupDone() || m_window->startupFailed(); }))
            return nullptr;
        StormCalcSession& session = m_window->session();
        if (!session.selectProvinceByName(province))
            return nullptr;
        // The province handler must run before the city lookup, because the session reacts to the
        // new province there.
        session.cbb_ProvinceChange();
        if (!session.selectCityByName(city))
            return nullptr;
        session.cbb_CityChange();
        m_window->syncFromSession();
        m_ui.clear();
        m_window->openRainDesign();
        return m_window->rainDesignWindow();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setUi(&m_ui);
    }
    void cleanup()
    {
        m_window.reset();
        setUi(nullptr);
    }

    void showsTableCurvesAndStormOfTheCity()
    {
        TFormRainDesign* w = openDesign(QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(w);
        QVERIFY(m_ui.messages.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("暴雨强度曲线与设计雨型"));
        QTableWidget* table = w->tableWidget();
        // Nine columns and eleven rows; column 3 is the 5-year period.
        QCOMPARE(table->columnCount(), 9);
        QCOMPARE(table->rowCount(), 11);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("P=5年"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("506.13"));
        // Nine series and a 24-step storm are drawn for Beijing, and the summary shows b = 8.
        QCOMPARE(w->curveView()->chart()->series().size(), 9);
        QCOMPARE(w->storm().steps.size(), 24);
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("lbl_StormSummary"))->text().contains(QStringLiteral("b = 8")));

        w->copyTable();
        // Copied as tab-separated rows: the header starts with t(min) and the periods 1, 2, 3, 5,
        // and the first data row starts at 5 min.
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        QVERIFY(lines.at(0).startsWith(QStringLiteral("t(min)\t1\t2\t3\t5")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("5\t")));

        // Only checks that drawing the whole window completes.
        w->grab().save(m_dir->filePath(QStringLiteral("rain_design.png")));
    }

    void exportsFilesTheUserNames()
    {
        TFormRainDesign* w = openDesign(QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(w);
        const QString csv = m_dir->filePath(QStringLiteral("storm.csv"));
        const QString swmm = m_dir->filePath(QStringLiteral("storm.inp"));
        const QString svg = m_dir->filePath(QStringLiteral("curves.svg"));
        const QString png = m_dir->filePath(QStringLiteral("storm"));
        // Each export takes the next answer, in the order of the four calls below.
        m_ui.fileAnswers = {csv, swmm, svg, png};
        w->exportStormCsv();
        w->exportStormSwmm();
        w->exportCurveImage();
        w->exportStormImage();
        // Shows the first message on failure; value(0) gives an empty text when there is none.
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.value(0).text));

        QFile c(csv);
        QVERIFY(c.open(QIODevice::ReadOnly));
        const QByteArray bytes = c.readAll();
        // The CSV starts with a UTF-8 byte order mark, and the header that follows ends in CRLF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(QString::fromUtf8(bytes.mid(3)).startsWith(QStringLiteral("时刻(min),雨强(mm/h),时段雨量(mm),累计雨量(mm)\r\n5,")));
        QFile s(swmm);
        QVERIFY(s.open(QIODevice::ReadOnly));
        QVERIFY(s.readAll().startsWith("[TIMESERIES]\r\n"));
        QFile g(svg);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QVERIFY(g.readAll().contains("<svg"));
        // The image path was given without an extension, so .png is added.
        QVERIFY(QFile::exists(png + QStringLiteral(".png")));
    }

    void badInputsSayWhy()
    {
        TFormRainDesign* w = openDesign(QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(w);
        auto* peak = w->findChild<QLineEdit*>(QStringLiteral("edt_StormPeak"));
        // 1.5 is a number outside the open range (0, 1), so the range message appears.
        peak->setText(QStringLiteral("1.5"));
        w->refresh();
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.at(0).text, QStringLiteral("出错：雨峰系数必须大于0且小于1"));

        m_ui.clear();
        // Text that is not a number gets the general invalid-value message instead.
        peak->setText(QStringLiteral("abc"));
        w->refresh();
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.at(0).text, QStringLiteral("出错：[雨峰系数]数值有误，请检查！"));
    }

    void automaticCityWithoutFormulaForAPeriodSaysSo()
    {
        TFormRainDesign* w = openDesign(QStringLiteral("自动省"), QStringLiteral("条件市"));
        QVERIFY(w);
        QCOMPARE(w->table().periods.first(), 2.0); // P=1 is outside every condition
        auto* P = w->findChild<QLineEdit*>(QStringLiteral("edt_StormP"));
        // Each refresh reports exactly one message, naming the period for which no formula
        // applies.
        P->setText(QStringLiteral("1"));
        m_ui.clear();
        w->refresh();
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(m_ui.messages.at(0).text.contains(QStringLiteral("没有适用于 P=1年")));
    }
};

QTEST_MAIN(TestFormRainDesign)
#include "tst_form_rain_design.moc"
