#pragma once

#include "rainfall_design.h"

#include <QWidget>

class QCheckBox;
class QChartView;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class StormCalcSession;

// "暴雨强度曲线与设计雨型": the intensity curves and table of the city the main window shows, and
// its Chicago design storm, with exports for drawings, spreadsheets and SWMM.
class TFormRainDesign : public QWidget
{
    Q_OBJECT
public:
    explicit TFormRainDesign(StormCalcSession& session, QWidget* parent = nullptr);

    // Reads the city and formula of the main window again and redraws; errors go to a message box.
    void refresh();

    const IntensityTable& table() const { return m_table; }
    const DesignStorm& storm() const { return m_storm; }
    QTableWidget* tableWidget() const { return m_tableWidget; }
    QChartView* curveView() const { return m_curveView; }
    QChartView* stormView() const { return m_stormView; }

    // Exports; each asks for a file through the UI services.
    void exportCurveImage();
    void exportStormImage();
    void exportTableCsv();
    void exportStormCsv();
    void exportStormSwmm();
    void copyTable();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool readInputs(QList<double>& periods, QList<double>& durations, DesignStormParams& storm);
    void drawCurves();
    void fillTable();
    void drawStorm();
    void exportImage(QChartView* view, const QString& baseName);
    void saveText(const QString& caption, const QString& baseName, const QString& filter, const QByteArray& data);
    QString stateKey() const;

    StormCalcSession& m_session;
    QString m_shownKey;
    QString m_label;
    QString m_seriesName;
    IntensityTable m_table;
    DesignStorm m_storm;

    QLabel* m_cityLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* edt_Periods = nullptr;
    QLineEdit* edt_Durations = nullptr;
    QCheckBox* chk_LogAxes = nullptr;
    QChartView* m_curveView = nullptr;
    QTableWidget* m_tableWidget = nullptr;
    QLineEdit* edt_StormP = nullptr;
    QLineEdit* edt_StormDuration = nullptr;
    QLineEdit* edt_StormStep = nullptr;
    QLineEdit* edt_StormPeak = nullptr;
    QLabel* m_stormSummary = nullptr;
    QChartView* m_stormView = nullptr;
};
