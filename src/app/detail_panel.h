#pragma once

#include "segment_input.h"
#include "segment_table.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QAction;
class QDialog;
class TFormDetailCalc;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;
class StormCalcSession;
class TFormAddDetailData;

// The window around the segment table of the outdoor detailed calculation: button bar, table,
// totals, context menu, the segment dialog and the maximised window. The table's content is a
// SegmentTable; the grid only shows it.
class DetailPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget* mainWindow = nullptr;
        QWidget* inputGroup = nullptr; // the group box that holds the panel
        QWidget* panel = nullptr;      // Panel_CalcDetail
        QTableWidget* grid = nullptr;  // SG_DetailCalc
        QPushButton* const* buttons = nullptr; // the six buttons of the bar
        QLineEdit* totalLength = nullptr;
        QLineEdit* totalArea = nullptr;
    };
    // run: runs a piece of work the way the main window runs its event handlers (inputs copied
    // into the session first, errors shown, the window updated after).
    DetailPanel(const Widgets& widgets, StormCalcSession& session,
                std::function<void(const std::function<void()>&)> run, QObject* parent = nullptr);
    ~DetailPanel() override;

    SegmentTable& table() { return m_table; }
    // Rows as texts, row 0 the titles: what the calculation book takes.
    const QList<QStringList>& rows() const { return m_table.rows(); }
    // The selected segment row (1 the first), -1 for none.
    int currentRow() const;
    void setCurrentRow(int row);
    // Shows the table and the totals in the widgets.
    void refresh();

    TFormAddDetailData* dialog() const;
    QDialog* maximisedWindow() const;
    QMenu* popupMenu() const { return PopupMenu_StringGrid; }

    // Operations of the buttons and the menu.
    void btn_XiangSuan1Click(int tag);
    void DetailAddSegment();
    void DetailInsertSegment();
    void insertOrAdd();
    void DetailModifySegment();
    void DetailDeleteSegment();
    void DetailMoveUp();
    void DetailMoveDown();
    void DetailClearAll();
    void DetailMaximise();
    void DetailSaveData();
    void DetailLoadData();
    void DetailCalcNetwork(bool recheck);

    QAction* mni_Add = nullptr;
    QAction* mni_Modify = nullptr;
    QAction* mni_InsertRow = nullptr;
    QAction* mni_DeleteRow = nullptr;
    QAction* mni_moveUp = nullptr;
    QAction* mni_MoveDown = nullptr;
    QAction* mni_ClearAllData = nullptr;
    QAction* mni_MaxXiangSuanArea = nullptr;

private:
    void buildMenu();
    TFormAddDetailData* newDialog();
    void prepareAdding(TFormAddDetailData* dialog);
    void writeFromDialog(SegmentDialogMode mode, const SegmentInput& input);
    void closeMaximised();

    Widgets m_w;
    StormCalcSession& m_session;
    std::function<void(const std::function<void()>&)> m_run;
    SegmentTable m_table;
    QPointer<TFormAddDetailData> m_dialog;
    QMenu* PopupMenu_StringGrid = nullptr;
    QPointer<TFormDetailCalc> m_maximised;
    QRect m_panelGeometry;
    QWidget* m_panelParent = nullptr;
    QFont m_gridFont;
};
