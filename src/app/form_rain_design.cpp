/*
 * A top-level window that draws rainfall-intensity curves with their table, and a Chicago design
 * storm, for the city and formula currently chosen in a StormCalcSession shared with the main
 * window. refresh is the one path that reads the six inputs, builds an IntensityModel from the
 * session, and stores the table, storm, label and series name in members. fillTable, drawCurves
 * and drawStorm draw only from those members, and the copy and export actions read them too.
 * refresh runs here when an edited input loses focus, and when the window is activated with a
 * session state that differs from m_shownKey. Exports go through the save dialog and
 * writeFileAtomically, and any failure appears as an error message.
 */
#include "form_rain_design.h"

#include "app_error.h"
#include "atomic_file.h"
#include "numbers.h"
#include "storm_calc_session.h"
#include "ui_services.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Joins the values with commas, each formatted by FormatG, to make an edit field's starting text.
QString listText(const QList<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << FormatG(v);
    return parts.join(QLatin1Char(','));
}

// Accepts comma-separated numbers, with the full-width comma treated the same. Empty pieces are
// skipped, so "1,,2，5" gives 1, 2, 5. Any piece that is not a positive finite number, such as "0",
// "-3" or "abc", fails the whole list, and so does empty text. On failure, values may hold the
// pieces read so far.
bool parseList(const QString& text, QList<double>& values)
{
    values.clear();
    const QString normalised = QString(text).replace(QStringLiteral("，"), QStringLiteral(","));
    for (const QString& part : normalised.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0)
            return false;
        values << v;
    }
    return !values.isEmpty();
}

// Only requires a finite number; zero and negative values pass this check.
bool parseNumber(const QLineEdit* edit, double& value)
{
    bool ok = false;
    value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// Creates the edit without a parent; adding it to a layout reparents it to the page.
QLineEdit* numberEdit(const QString& name, const QString& text, int width)
{
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
}

// Line feeds become CRLF before the text is encoded and prefixed.
QByteArray utf8WithMark(const QString& text)
{
    // Spreadsheet programs take a CSV file for UTF-8 only with its byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
}

} // namespace

// Qt::Window makes this its own top-level window even though it has a parent.
TFormRainDesign::TFormRainDesign(StormCalcSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session)
{
    setObjectName(QStringLiteral("TFormRainDesign"));
    setWindowTitle(QStringLiteral("暴雨强度曲线与设计雨型"));
    resize(1000, 640);

    auto* root = new QVBoxLayout(this);
    m_cityLabel = new QLabel;
    m_cityLabel->setObjectName(QStringLiteral("lbl_City"));
    root->addWidget(m_cityLabel);
    m_tabs = new QTabWidget;
    root->addWidget(m_tabs, 1);

    // ---- curves and table
    auto* curvesPage = new QWidget;
    auto* curvesLayout = new QVBoxLayout(curvesPage);
    auto* curveInputs = new QHBoxLayout;
    // The starting lists come from the defaults. refresh compares the periods with
    // DefaultTablePeriods to choose BuildIntensityTable's last argument.
    edt_Periods = new QLineEdit(listText(DefaultTablePeriods()));
    edt_Periods->setObjectName(QStringLiteral("edt_Periods"));
    edt_Durations = new QLineEdit(listText(DefaultTableDurations()));
    edt_Durations->setObjectName(QStringLiteral("edt_Durations"));
    chk_LogAxes = new QCheckBox(QStringLiteral("对数坐标"));
    chk_LogAxes->setObjectName(QStringLiteral("chk_LogAxes"));
    curveInputs->addWidget(new QLabel(QStringLiteral("重现期P(年)：")));
    curveInputs->addWidget(edt_Periods, 2);
    curveInputs->addWidget(new QLabel(QStringLiteral("降雨历时t(分钟)：")));
    curveInputs->addWidget(edt_Durations, 3);
    curveInputs->addWidget(chk_LogAxes);
    curvesLayout->addLayout(curveInputs);

    auto* splitter = new QSplitter;
    m_curveView = new QChartView;
    m_curveView->setRenderHint(QPainter::Antialiasing);
    m_curveView->setMinimumWidth(420);
    splitter->addWidget(m_curveView);
    m_tableWidget = new QTableWidget;
    m_tableWidget->setObjectName(QStringLiteral("SG_Intensity"));
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    splitter->addWidget(m_tableWidget);
    splitter->setSizes({560, 420});
    curvesLayout->addWidget(splitter, 1);

    auto* curveButtons = new QHBoxLayout;
    auto addButton = [](QHBoxLayout* row, const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    QPushButton* copy = addButton(curveButtons, QStringLiteral("复制表格"), QStringLiteral("btn_CopyTable"));
    QPushButton* tableCsv = addButton(curveButtons, QStringLiteral("导出表格CSV..."), QStringLiteral("btn_TableCsv"));
    QPushButton* curveImage =
        addButton(curveButtons, QStringLiteral("导出曲线图(PNG/SVG)..."), QStringLiteral("btn_CurveImage"));
    curveButtons->addStretch(1);
    curvesLayout->addLayout(curveButtons);
    m_tabs->addTab(curvesPage, QStringLiteral("暴雨强度曲线与表"));

    // ---- Chicago design storm
    auto* stormPage = new QWidget;
    auto* stormLayout = new QVBoxLayout(stormPage);
    auto* stormInputs = new QHBoxLayout;
    edt_StormP = numberEdit(QStringLiteral("edt_StormP"), QStringLiteral("5"), 60);
    edt_StormDuration = numberEdit(QStringLiteral("edt_StormDuration"), QStringLiteral("120"), 60);
    edt_StormStep = numberEdit(QStringLiteral("edt_StormStep"), QStringLiteral("5"), 60);
    edt_StormPeak = numberEdit(QStringLiteral("edt_StormPeak"), QStringLiteral("0.4"), 60);
    stormInputs->addWidget(new QLabel(QStringLiteral("重现期P(年)：")));
    stormInputs->addWidget(edt_StormP);
    stormInputs->addWidget(new QLabel(QStringLiteral("降雨历时(分钟)：")));
    stormInputs->addWidget(edt_StormDuration);
    stormInputs->addWidget(new QLabel(QStringLiteral("时间步长(分钟)：")));
    stormInputs->addWidget(edt_StormStep);
    stormInputs->addWidget(new QLabel(QStringLiteral("雨峰系数r：")));
    stormInputs->addWidget(edt_StormPeak);
    stormInputs->addStretch(1);
    stormLayout->addLayout(stormInputs);
    m_stormSummary = new QLabel;
    m_stormSummary->setObjectName(QStringLiteral("lbl_StormSummary"));
    m_stormSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stormLayout->addWidget(m_stormSummary);
    m_stormView = new QChartView;
    m_stormView->setRenderHint(QPainter::Antialiasing);
    stormLayout->addWidget(m_stormView, 1);
    auto* stormButtons = new QHBoxLayout;
    QPushButton* stormCsv = addButton(stormButtons, QStringLiteral("导出雨型CSV..."), QStringLiteral("btn_StormCsv"));
    QPushButton* stormSwmm =
        addButton(stormButtons, QStringLiteral("导出SWMM时间序列..."), QStringLiteral("btn_StormSwmm"));
    QPushButton* stormImage =
        addButton(stormButtons, QStringLiteral("导出雨型图(PNG/SVG)..."), QStringLiteral("btn_StormImage"));
    stormButtons->addStretch(1);
    stormLayout->addLayout(stormButtons);
    m_tabs->addTab(stormPage, QStringLiteral("芝加哥设计雨型"));

    // editingFinished also fires when focus leaves an unchanged field. isModified limits
    // recalculation to real edits, and clearing the flag stops the next focus loss from
    // recalculating again.
    for (QLineEdit* e : {edt_Periods, edt_Durations, edt_StormP, edt_StormDuration, edt_StormStep, edt_StormPeak})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (e->isModified()) {
                e->setModified(false);
                refresh();
            }
        });
    // Switching axes only redraws the stored table; nothing is recalculated.
    connect(chk_LogAxes, &QCheckBox::toggled, this, [this] { drawCurves(); });
    connect(copy, &QPushButton::clicked, this, &TFormRainDesign::copyTable);
    connect(tableCsv, &QPushButton::clicked, this, &TFormRainDesign::exportTableCsv);
    connect(curveImage, &QPushButton::clicked, this, &TFormRainDesign::exportCurveImage);
    connect(stormCsv, &QPushButton::clicked, this, &TFormRainDesign::exportStormCsv);
    connect(stormSwmm, &QPushButton::clicked, this, &TFormRainDesign::exportStormSwmm);
    connect(stormImage, &QPushButton::clicked, this, &TFormRainDesign::exportStormImage);
    // With WidgetShortcut, the copy key only copies while the table has focus.
    auto* copyShortcut = new QShortcut(QKeySequence::Copy, m_tableWidget);
    copyShortcut->setContext(Qt::WidgetShortcut);
    connect(copyShortcut, &QShortcut::activated, this, &TFormRainDesign::copyTable);
}

// Joins province, city, formula index, the main-formula-only flag and the formula count. A change
// to any of them makes the key differ from m_shownKey, for example choosing another city changes
// the second field.
QString TFormRainDesign::stateKey() const
{
    return m_session.province.selectedItem() + QLatin1Char('|') + m_session.city.selectedItem() + QLatin1Char('|') +
           QString::number(m_session.formulaSelected) + QLatin1Char('|') +
           QString::number(int(m_session.chk_ShowMainFOnly)) + QLatin1Char('|') +
           QString::number(m_session.formulaItems.size());
}

void TFormRainDesign::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Coming back from the main window with another city or formula: follow it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && stateKey() != m_shownKey)
        refresh();
}

// Checks the fields in screen order and stops at the first bad one, naming it and focusing it. The
// storm values are only checked for being finite here.
bool TFormRainDesign::readInputs(QList<double>& periods, QList<double>& durations, DesignStormParams& storm)
{
    // refuse always returns false, so each check can return it directly.
    auto refuse = [](QLineEdit* e, const QString& what) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：[%1]数值有误，请检查！").arg(what));
        e->setFocus();
        return false;
    };
    if (!parseList(edt_Periods->text(), periods))
        return refuse(edt_Periods, QStringLiteral("重现期"));
    if (!parseList(edt_Durations->text(), durations))
        return refuse(edt_Durations, QStringLiteral("降雨历时"));
    if (!parseNumber(edt_StormP, storm.P))
        return refuse(edt_StormP, QStringLiteral("设计雨型重现期"));
    if (!parseNumber(edt_StormDuration, storm.durationMin))
        return refuse(edt_StormDuration, QStringLiteral("设计雨型降雨历时"));
    if (!parseNumber(edt_StormStep, storm.stepMin))
        return refuse(edt_StormStep, QStringLiteral("时间步长"));
    if (!parseNumber(edt_StormPeak, storm.peakRatio))
        return refuse(edt_StormPeak, QStringLiteral("雨峰系数"));
    return true;
}

void TFormRainDesign::refresh()
{
    // The key is recorded before the inputs are checked, so a bad input does not cause a retry
    // with a message on every later activation.
    m_shownKey = stateKey();
    QList<double> periods, durations;
    DesignStormParams params;
    if (!readInputs(periods, durations, params))
        return;
    const bool defaultPeriods = periods == DefaultTablePeriods();
    // An AppError from the model, table or storm jumps to the catch. Parts built before the throw
    // stay on screen.
    try {
        IntensityModel model(m_session);
        m_label = model.label();
        m_cityLabel->setText(QStringLiteral("城市：") + m_label);
        m_table = BuildIntensityTable(model, periods, durations, !defaultPeriods);
        fillTable();
        drawCurves();
        // The storm is emptied before it is rebuilt. If BuildChicagoStorm throws, drawStorm then
        // draws empty axes and the storm exports find no steps.
        m_storm = {};
        m_stormSummary->clear();
        m_storm = BuildChicagoStorm(model, params);
        m_seriesName = SwmmSeriesName(model, params);
        // The peak interval in minutes comes from peakIndex and the step. For example, peakIndex 9
        // with a 5-minute step reads as the 10th interval, 45–50 minutes.
        QString summary = QStringLiteral("总雨量 H(%1) = %2 mm，雨峰在第 %3 个时段（%4–%5 分钟）")
                              .arg(FormatG(params.durationMin), FormatFixed(2, m_storm.totalDepthMm))
                              .arg(m_storm.peakIndex + 1)
                              .arg(FormatG(m_storm.peakIndex * params.stepMin),
                                   FormatG((m_storm.peakIndex + 1) * params.stepMin));
        // The parameters are shown only when the storm reports them. A is rounded half-up to 4
        // decimals.
        if (m_storm.keiferChu)
            summary += QStringLiteral("；i = A/(t+b)^n：A = %1 mm/min，b = %2，n = %3")
                           .arg(FormatShort(RoundHalfUp(4, m_storm.A)), FormatShort(m_storm.b),
                                FormatShort(m_storm.n));
        m_stormSummary->setText(summary);
        drawStorm();
    } catch (const AppError& e) {
        // Redraws whatever m_storm holds. That is empty if the storm build failed, or the previous
        // storm if the failure came earlier.
        drawStorm();
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

void TFormRainDesign::fillTable()
{
    // clear() drops all items and headers. There is one row per duration and one column per
    // period, and q is indexed [duration][period].
    const IntensityTable& t = m_table;
    m_tableWidget->clear();
    m_tableWidget->setRowCount(int(t.durations.size()));
    m_tableWidget->setColumnCount(int(t.periods.size()));
    QStringList header;
    for (double P : t.periods)
        header << QStringLiteral("P=%1年").arg(FormatG(P));
    m_tableWidget->setHorizontalHeaderLabels(header);
    QStringList rows;
    for (double d : t.durations)
        rows << QStringLiteral("t=%1").arg(FormatG(d));
    m_tableWidget->setVerticalHeaderLabels(rows);
    for (int r = 0; r < int(t.durations.size()); ++r) {
        for (int c = 0; c < int(t.periods.size()); ++c) {
            const double q = t.q[size_t(r)][size_t(c)];
            // NaN shows as "-" with no tooltip. The tooltip converts from L/(s·ha): dividing by
            // 10000 gives mm/s. For example, q = 200 gives 1.200 mm/min and 72.00 mm/h.
            auto* item = new QTableWidgetItem(std::isnan(q) ? QStringLiteral("-") : FormatFixed(2, q));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!std::isnan(q))
                item->setToolTip(QStringLiteral("%1 mm/min，%2 mm/h")
                                     .arg(FormatFixed(3, q / 10000 * 60), FormatFixed(2, q / 10000 * 3600)));
            m_tableWidget->setItem(r, c, item);
        }
    }
    m_tableWidget->resizeColumnsToContents();
}

void TFormRainDesign::drawCurves()
{
    // A fresh chart is built on each call. The old one is deleted after being replaced, because
    // setChart releases the previous chart without deleting it.
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("%1 暴雨强度曲线").arg(m_label));
    const bool log = chk_LogAxes->isChecked();
    QAbstractAxis* x = nullptr;
    QAbstractAxis* y = nullptr;
    if (log) {
        auto* lx = new QLogValueAxis;
        lx->setLabelFormat(QStringLiteral("%g"));
        lx->setMinorTickCount(-1);
        auto* ly = new QLogValueAxis;
        ly->setLabelFormat(QStringLiteral("%g"));
        ly->setMinorTickCount(-1);
        x = lx;
        y = ly;
    } else {
        auto* vx = new QValueAxis;
        vx->setLabelFormat(QStringLiteral("%g"));
        auto* vy = new QValueAxis;
        vy->setLabelFormat(QStringLiteral("%g"));
        x = vx;
        y = vy;
    }
    x->setTitleText(QStringLiteral("降雨历时 t (min)"));
    y->setTitleText(QStringLiteral("暴雨强度 q (L/(s·ha))"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Bounds cover plotted points only; first stays true until a point is seen.
    double maxQ = 0, minQ = 0, maxT = 0, minT = 0;
    bool first = true;
    for (int p = 0; p < int(m_table.periods.size()); ++p) {
        auto* series = new QLineSeries;
        series->setName(QStringLiteral("P=%1年").arg(FormatG(m_table.periods.at(p))));
        for (int d = 0; d < int(m_table.durations.size()); ++d) {
            const double q = m_table.q[size_t(d)][size_t(p)];
            const double t = m_table.durations.at(d);
            // NaN and non-positive values are skipped because log axes cannot show them. A period
            // may end up with an empty series.
            if (std::isnan(q) || q <= 0)
                continue;
            series->append(t, q);
            maxQ = first ? q : std::max(maxQ, q);
            minQ = first ? q : std::min(minQ, q);
            maxT = first ? t : std::max(maxT, t);
            minT = first ? t : std::min(minT, t);
            first = false;
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Ranges are only set when at least one point was plotted. Log axes span min to max t, with q
    // padded by 10% on both sides. Linear axes start at 0 with 5% headroom on q, rounded by
    // applyNiceNumbers.
    if (!first) {
        if (log) {
            x->setRange(minT, maxT);
            y->setRange(minQ * 0.9, maxQ * 1.1);
        } else {
            x->setRange(0, maxT);
            y->setRange(0, maxQ * 1.05);
            // The cast holds because in the linear branch y was created as a QValueAxis.
            static_cast<QValueAxis*>(y)->applyNiceNumbers();
        }
    }
    chart->legend()->setAlignment(Qt::AlignRight);
    QChart* old = m_curveView->chart();
    m_curveView->setChart(chart);
    delete old;
}

// Without steps, only empty axes and no title are drawn.
void TFormRainDesign::drawStorm()
{
    auto* chart = new QChart;
    const DesignStormParams& p = m_storm.params;
    chart->legend()->hide();
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("时间 (min)"));
    x->setLabelFormat(QStringLiteral("%g"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("雨强 i (mm/h)"));
    y->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    if (!m_storm.steps.isEmpty()) {
        chart->setTitle(QStringLiteral("%1 芝加哥雨型 P=%2年 D=%3min Δ=%4min r=%5")
                            .arg(m_label, FormatG(p.P), FormatG(p.durationMin), FormatG(p.stepMin),
                                 FormatG(p.peakRatio)));
        // Each step a bar from its start to its end: the hyetograph.
        auto* upper = new QLineSeries;
        double peak = 0;
        for (const StormStep& s : m_storm.steps) {
            // Each step adds two points at the same height, at its start (endMin minus step) and
            // its end. For example, step 5, endMin 10 and 80 mm/h give (5,80) and (10,80).
            // Neighbouring steps join with vertical jumps.
            upper->append(s.endMin - p.stepMin, s.intensityMmH);
            upper->append(s.endMin, s.intensityMmH);
            peak = std::max(peak, s.intensityMmH);
        }
        // With no lower series, the area is filled down to zero.
        auto* area = new QAreaSeries(upper);
        area->setName(QStringLiteral("雨强(mm/h)"));
        area->setColor(QColor(0x3b, 0x7d, 0xc4));
        area->setBorderColor(QColor(0x1f, 0x4e, 0x8c));
        chart->addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
        // The x axis covers the whole storm, and the y axis leaves 10% above the peak.
        x->setRange(0, p.durationMin);
        y->setRange(0, peak * 1.1);
        y->applyNiceNumbers();
    }
    QChart* old = m_stormView->chart();
    m_stormView->setChart(chart);
    delete old;
}

// Builds tab-separated text: a header row of periods, then one row per duration, with NaN shown as
// "-". Spreadsheets paste tab-separated text into separate cells.
void TFormRainDesign::copyTable()
{
    QString text = QStringLiteral("t(min)");
    for (double P : m_table.periods)
        text += QLatin1Char('\t') + FormatG(P);
    text += QLatin1Char('\n');
    for (int d = 0; d < int(m_table.durations.size()); ++d) {
        text += FormatG(m_table.durations.at(d));
        for (double q : m_table.q[size_t(d)])
            text += QLatin1Char('\t') + (std::isnan(q) ? QStringLiteral("-") : FormatFixed(2, q));
        text += QLatin1Char('\n');
    }
    QGuiApplication::clipboard()->setText(text);
}

void TFormRainDesign::saveText(const QString& caption, const QString& baseName, const QString& filter,
                               const QByteArray& data)
{
    // An empty path means the dialog was cancelled. A write failure arrives as an AppError and is
    // shown as a message.
    const QString path = ui().getSaveFileName(caption, baseName, filter);
    if (path.isEmpty())
        return;
    try {
        writeFileAtomically(path, data);
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

void TFormRainDesign::exportTableCsv()
{
    // Nothing is exported until a table has been built.
    if (m_table.periods.isEmpty())
        return;
    saveText(QStringLiteral("导出暴雨强度表"), m_label + QStringLiteral("暴雨强度表.csv"),
             QStringLiteral("CSV文件 (*.csv)"), utf8WithMark(FormatIntensityTableCsv(m_table)));
}

void TFormRainDesign::exportStormCsv()
{
    if (m_storm.steps.isEmpty())
        return;
    saveText(QStringLiteral("导出设计雨型"), m_label + QStringLiteral("芝加哥雨型.csv"), QStringLiteral("CSV文件 (*.csv)"),
             utf8WithMark(FormatStormCsv(m_storm)));
}

void TFormRainDesign::exportStormSwmm()
{
    if (m_storm.steps.isEmpty())
        return;
    // The SWMM text gets CRLF line endings but no byte-order mark, unlike the CSV exports. The
    // series name is also the file's base name.
    saveText(QStringLiteral("导出SWMM时间序列"), m_seriesName + QStringLiteral(".inp"),
             QStringLiteral("SWMM输入文件片段 (*.inp *.txt)"),
             FormatStormSwmm(m_storm, m_seriesName).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
}

void TFormRainDesign::exportCurveImage()
{
    exportImage(m_curveView, m_label + QStringLiteral("暴雨强度曲线"));
}

void TFormRainDesign::exportStormImage()
{
    exportImage(m_stormView, m_label + QStringLiteral("芝加哥雨型"));
}

void TFormRainDesign::exportImage(QChartView* view, const QString& baseName)
{
    QString path = ui().getSaveFileName(QStringLiteral("导出图片"), baseName + QStringLiteral(".png"),
                                        QStringLiteral("PNG图片 (*.png);;SVG图片 (*.svg)"));
    if (path.isEmpty())
        return;
    // Any other suffix gets ".png" appended: "curve.jpg" becomes "curve.jpg.png", and "curve"
    // becomes "curve.png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        path += QStringLiteral(".png");
    try {
        QByteArray data;
        // The painter and generator are destroyed at the end of this block, which finishes the SVG
        // in data before it is written.
        if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            QBuffer buffer(&data);
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(view->size());
            svg.setViewBox(QRect(QPoint(0, 0), view->size()));
            svg.setTitle(baseName);
            QPainter painter(&svg);
            view->render(&painter);
        } else {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            // grab renders the view at its on-screen size. A failed encode becomes an AppError,
            // which uses the same message path as a failed write.
            if (!view->grab().save(&buffer, "PNG"))
                throw AppError(QStringLiteral("无法生成PNG图片"));
        }
        writeFileAtomically(path, data);
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}
