/*
 * Runs the main window's outdoor detailed-calculation area. It keeps a SegmentTable m_table whose
 * rows from 1 upward are shown in the grid one row earlier (table row r is grid row r-1). Every
 * change goes to m_table first and is then shown by refresh(); this holds for the segment dialog,
 * the menu's row operations, loading a file and the network calculation. Dialogs and the
 * calculation run through the m_run callback, which by default simply calls the work. The maximise
 * command moves the panel into a separate window and restores its parent, geometry and grid font
 * when that window closes.
 */
#include "detail_panel.h"

#include "detail_export_book.h"

#include "app_error.h"
#include "detail_file.h"
#include "form_add_detail_data.h"
#include "form_detail_calc.h"
#include "network_calc.h"
#include "pipe_catalog.h"
#include "storm_calc_session.h"
#include "ui_services.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {
// The file dialogs' filters ("文本文件（*.txt）|*.txt|..." in the old notation).
const QString SaveFilter = QStringLiteral("文本文件（*.txt） (*.txt);;文本文件（*.*） (*)");
// Qt filter notation: "caption (pattern)" entries separated by ";;".
const QString OpenFilter = QStringLiteral("文本文件（*.txt） (*.txt);;  所有文件（*.*） (*)");
} // namespace

DetailPanel::DetailPanel(const Widgets& widgets, StormCalcSession& session,
                         std::function<void(const std::function<void()>&)> run, QObject* parent)
    : QObject(parent), m_w(widgets), m_session(session), m_run(std::move(run))
{
    if (!m_run)
        m_run = [](const std::function<void()>& work) { work(); };
    m_w.grid->setColumnCount(SegmentColumns::Count);
    m_w.grid->setHorizontalHeaderLabels(SegmentColumns::titles());
    m_w.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < 6; ++i) {
        QPushButton* b = m_w.buttons[i];
        const int tag = b->property("tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { btn_XiangSuan1Click(tag); });
    }
    connect(m_w.grid, &QTableWidget::cellDoubleClicked, this, [this] { DetailModifySegment(); });
    buildMenu();
    refresh();
}

DetailPanel::~DetailPanel()
{
    // m_dialog may already be gone, because newDialog and DetailAddSegment delete it; delete on a
    // null pointer does nothing.
    delete m_dialog;
}

void DetailPanel::buildMenu()
{
    PopupMenu_StringGrid = new QMenu(m_w.grid);
    PopupMenu_StringGrid->setObjectName(QStringLiteral("PopupMenu_StringGrid"));
    // Actions with a shortcut are also added to the grid with WidgetWithChildrenShortcut, so their
    // keys work while focus is inside the grid; actions without a key live only in the popup. The
    // grid is the parent of every action.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key, auto slot) {
        auto* a = new QAction(caption, m_w.grid);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_w.grid->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        PopupMenu_StringGrid->addAction(a);
        return a;
    };
    mni_Add = item("mni_Add", QStringLiteral("添加 ..."), {}, [this] { DetailAddSegment(); });
    mni_Modify = item("mni_Modify", QStringLiteral("修改 ..."), {}, [this] { DetailModifySegment(); });
    mni_InsertRow = item("mni_InsertRow", QStringLiteral("插入一行"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                         [this] { insertOrAdd(); });
    mni_DeleteRow = item("mni_DeleteRow", QStringLiteral("删除一行"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                         [this] { DetailDeleteSegment(); });
    PopupMenu_StringGrid->addSeparator();
    mni_moveUp = item("mni_moveUp", QStringLiteral("向上移动"), QKeySequence(Qt::CTRL | Qt::Key_U),
                      [this] { DetailMoveUp(); });
    mni_MoveDown = item("mni_MoveDown", QStringLiteral("向下移动"), QKeySequence(Qt::CTRL | Qt::Key_D),
                        [this] { DetailMoveDown(); });
    PopupMenu_StringGrid->addSeparator();
    mni_ClearAllData = item("mni_ClearAllData", QStringLiteral("清空所有数据"), {}, [this] { DetailClearAll(); });
    PopupMenu_StringGrid->addSeparator();
    // Checkable: DetailMaximise reads the checked state to decide between opening and closing the
    // window.
    mni_MaxXiangSuanArea = item("mni_MaxXiangSuanArea", QStringLiteral("最大化计算区"), QKeySequence(Qt::Key_F11),
                                [this] { DetailMaximise(); });
    mni_MaxXiangSuanArea->setCheckable(true);

    m_w.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates and is mapped to global coordinates for
    // popup().
    connect(m_w.grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu_StringGrid->popup(m_w.grid->viewport()->mapToGlobal(pos));
    });
}

int DetailPanel::currentRow() const
{
    const int row = m_w.grid->currentRow();
    // Converts the grid row to a table row. For example, with rowCount 3, grid row 0 gives 1 and
    // grid row 2 gives -1. No selection (-1) also gives -1.
    return row >= 0 && row + 1 < m_table.rowCount() ? row + 1 : -1;
}

void DetailPanel::setCurrentRow(int row)
{
    // Rows that are not segment rows are ignored. The current column is kept, or column 0 when
    // there is none.
    if (m_table.isSegmentRow(row))
        m_w.grid->setCurrentCell(row - 1, qMax(0, m_w.grid->currentColumn()));
}

void DetailPanel::refresh()
{
    QTableWidget* g = m_w.grid;
    g->setUpdatesEnabled(false);
    // The grid gets rowCount-1 rows, so surplus rows are dropped when the table shrinks. Each
    // table row must hold SegmentColumns::Count cells.
    const int rows = m_table.rowCount() - 1;
    g->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const QStringList& cells = m_table.rows().at(r + 1);
        for (int c = 0; c < SegmentColumns::Count; ++c) {
            QTableWidgetItem* it = g->item(r, c);
            // Items are created only where missing, and a text is set only when it differs, so
            // cells that did not change keep their item untouched.
            if (!it) {
                it = new QTableWidgetItem(cells.at(c));
                it->setTextAlignment(Qt::AlignCenter);
                if (c == 0)
                    it->setBackground(g->palette().color(QPalette::Button));
                g->setItem(r, c, it);
            } else if (it->text() != cells.at(c)) {
                it->setText(cells.at(c));
            }
        }
    }
    g->setUpdatesEnabled(true);
    // Either total label may be absent; each is filled only when it exists.
    if (m_w.totalLength)
        m_w.totalLength->setText(m_table.totalPipeLength);
    if (m_w.totalArea)
        m_w.totalArea->setText(m_table.totalArea);
}

void DetailPanel::btn_XiangSuan1Click(int tag)
{
    switch (tag) {
    case 1:
        DetailAddSegment();
        break;
    case 2:
        DetailSaveData();
        break;
    case 3:
        DetailLoadData();
        break;
    case 4:
        DetailCalcNetwork(false);
        break;
    // Tag 5 builds the book's heading from the session's current selections. A null CurrentFormula
    // gives an empty formula text.
    case 5: {
        const TFormulaObject* used = m_session.CurrentFormula;
        const CalcBookInfo info{m_session.province.selectedItem(), m_session.city.selectedItem(),
                                m_session.material.selectedItem(), m_session.AllData.A_重现期,
                                used ? used->A_显示公式 : QString()};
        DetailExportBook(rows(), info);
        break;
    }
    case 6:
        DetailCalcNetwork(true);
        break;
    // Tags outside 1 to 6 do nothing.
    default:
        break;
    }
}

// ---------------------------------------------------------------- segment dialog

TFormAddDetailData* DetailPanel::newDialog()
{
    // Every call deletes the previous dialog and builds a new one. Its write hook goes to
    // writeFromDialog, and byInner reads the session's flag each time it is called. When the
    // session has no pipes, loadDiameters leaves both lists unchanged; otherwise each nominal size
    // gets the material's prefix.
    delete m_dialog;
    TFormAddDetailData::Hooks hooks;
    hooks.write = [this](SegmentDialogMode mode, const SegmentInput& in) { writeFromDialog(mode, in); };
    hooks.loadDiameters = [this](const QString& material, QStringList& items, QStringList& inner) {
        if (!m_session.pipes)
            return;
        const PipeParams p = m_session.pipes->LookupPipeParams(material);
        for (const QString& d : p.nominal)
            items << p.prefix + d;
        inner = p.inner;
    };
    hooks.byInner = [this] { return m_session.chk_CalcByInner; };
    m_dialog = new TFormAddDetailData(m_w.mainWindow, hooks);
    return m_dialog;
}

void DetailPanel::prepareAdding(TFormAddDetailData* dialog)
{
    const StormCalcSession& s = m_session;
    // The new segment starts from the main window's material, slope, return period, ditch width
    // and ditch roughness.
    dialog->prepareForAdd(s.material.items, s.material.selected, s.field(Field::HengGuanPoDu),
                          s.field(Field::RepeatYear), s.field(Field::GouKuan), s.field(Field::GouCuCaoXiShu));
}

void DetailPanel::writeFromDialog(SegmentDialogMode mode, const SegmentInput& input)
{
    const int before = currentRow();
    // A negative target means nothing was written, so the grid and the selection stay as they are.
    // After Add with a row already selected, the selection stays on that row; every other case
    // moves it to the written row.
    const int target = writeSegment(m_table, mode, before, input);
    if (target < 0)
        return;
    refresh();
    if (mode != SegmentDialogMode::Add || before < 0)
        setCurrentRow(target);
}

void DetailPanel::DetailAddSegment()
{
    // The adding dialog is modal and is deleted inside the same run, once exec() returns.
    m_run([this] {
        TFormAddDetailData* dialog = newDialog();
        dialog->setMode(SegmentDialogMode::Add);
        prepareAdding(dialog);
        dialog->exec();
        delete m_dialog;
    });
}

void DetailPanel::DetailInsertSegment()
{
    m_run([this] {
        // An open dialog is reused, so whatever mode it was in is replaced by Insert.
        TFormAddDetailData* dialog = m_dialog ? m_dialog.data() : newDialog();
        dialog->setMode(SegmentDialogMode::Insert);
        // Prepared like the adding dialog, so it starts from the main window's values.
        prepareAdding(dialog);
        dialog->adjustSize();
        const QWidget* main = m_w.mainWindow;
        const int tableOffset = m_w.grid->geometry().top();
        const int groupTop = m_w.inputGroup->mapToGlobal(QPoint(0, 0)).y();
        const QRect frame = dialog->frameGeometry();
        // The dialog is centred horizontally on the main window. For example, a frame at left 100
        // with width 1000 and a dialog 400 wide gives x = 400. Its bottom edge is placed at the
        // input group's global top plus the grid's offset within its parent.
        const int x = main->frameGeometry().left() + (main->frameGeometry().width() - frame.width()) / 2;
        dialog->placeAt(QPoint(x, groupTop + tableOffset - frame.height()));
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

void DetailPanel::insertOrAdd()
{
    const int row = currentRow();
    // rowCount 2 means a single segment row. When that row's number is blank, or nothing is
    // selected, the command adds instead of inserting.
    if (row < 0 || (m_table.rowCount() == 2 && isBlankCell(m_table.cell(1, Col::Number))))
        DetailAddSegment();
    else
        DetailInsertSegment();
}

void DetailPanel::DetailModifySegment()
{
    const int row = currentRow();
    if (row < 0 || m_table.isEmpty())
        return;
    // The row is fixed before m_run. The dialog is modeless and stays open until the next
    // newDialog call or the destructor deletes it.
    m_run([this, row] {
        TFormAddDetailData* dialog = newDialog();
        dialog->setMode(SegmentDialogMode::Modify);
        const StormCalcSession& s = m_session;
        const SegmentInput in = inputFromRow(m_table, row, s.material.items, s.material.selectedItem());
        dialog->prepareForModify(s.material.items, s.material.selected, in);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

// ---------------------------------------------------------------- row operations

void DetailPanel::DetailDeleteSegment()
{
    const int row = currentRow();
    if (row < 0 || m_table.isEmpty())
        return;
    const QString name = trimCell(m_table.cell(row, Col::Number));
    // Cancel is the default answer, so confirming takes an explicit choice.
    if (!ui().confirm(MsgIcon::Warning, QStringLiteral("删除"), QStringLiteral("确定要删除管段“%1”吗？").arg(name),
                      true))
        return;
    m_table.deleteRow(row);
    refresh();
    // Keeps the selection at the same position, or at the new last row. For example, deleting row
    // 5 of 5 selects row 4.
    setCurrentRow(qMin(row, m_table.lastRow()));
}

void DetailPanel::DetailMoveUp()
{
    const int row = currentRow();
    // moveUp returns false for rows that cannot move, such as -1; nothing is refreshed then.
    if (m_table.moveUp(row)) {
        refresh();
        setCurrentRow(row - 1);
    }
}

void DetailPanel::DetailMoveDown()
{
    const int row = currentRow();
    if (m_table.moveDown(row)) {
        refresh();
        setCurrentRow(row + 1);
    }
}

void DetailPanel::DetailClearAll()
{
    if (!ui().confirm(MsgIcon::Warning, QStringLiteral("确认"), QStringLiteral("确定要清空所有的数据吗？"), true))
        return;
    m_table.clearAll();
    refresh();
}

// ---------------------------------------------------------------- maximised window

TFormAddDetailData* DetailPanel::dialog() const
{
    return m_dialog;
}

QDialog* DetailPanel::maximisedWindow() const
{
    return m_maximised;
}

void DetailPanel::DetailMaximise()
{
    // Unchecking closes the open window. Checking again while a window exists does nothing.
    if (!mni_MaxXiangSuanArea->isChecked()) {
        closeMaximised();
        return;
    }
    if (m_maximised)
        return;
    auto* window = new TFormDetailCalc(m_w.mainWindow);
    m_maximised = window;
    // The width is 10 plus each column's width + 4, capped to the screen's available width. For
    // example, three columns of 80 give 262. The height is fixed at 518.
    int width = 10;
    for (int c = 0; c < m_w.grid->columnCount(); ++c)
        width += m_w.grid->columnWidth(c) + 4;
    const QRect desktop = m_w.mainWindow->screen() ? m_w.mainWindow->screen()->availableGeometry() : QRect();
    window->resize(desktop.isValid() ? qMin(width, desktop.width()) : width, 518);
    if (desktop.isValid())
        window->move(desktop.center() - window->rect().center());

    // The panel's parent, geometry and the grid font are saved before holdPanel takes the panel,
    // because the closing handler puts all three back.
    m_panelParent = m_w.panel->parentWidget();
    m_panelGeometry = m_w.panel->geometry();
    m_gridFont = m_w.grid->font();
    window->holdPanel(m_w.panel);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(9);
    m_w.grid->setFont(f);
    connect(window, &TFormDetailCalc::closing, this, [this] {
        m_w.panel->setParent(m_panelParent);
        m_w.panel->setGeometry(m_panelGeometry);
        m_w.panel->show();
        m_w.grid->setFont(m_gridFont);
        mni_MaxXiangSuanArea->setChecked(false);
    });
    // Runs modally. m_maximised is cleared only if it still points to this window, and the window
    // is deleted later rather than at once.
    window->exec();
    if (m_maximised == window)
        m_maximised.clear();
    window->deleteLater();
}

void DetailPanel::closeMaximised()
{
    // close() emits closing, and that handler returns the panel to the main window and unchecks
    // the menu item.
    if (m_maximised)
        m_maximised->close();
}

// ---------------------------------------------------------------- file and calculation

void DetailPanel::DetailSaveData()
{
    if (m_table.isEmpty()) {
        ui().showMessage(MsgIcon::Information, QStringLiteral("提示"), QStringLiteral("没有数据可以保存！"));
        return;
    }
    // A blank or cancelled name stops the save without a message.
    const QString chosen = ui().getSaveFileName(QStringLiteral("保存数据"), QStringLiteral("室外详算数据.txt"), SaveFilter)
                               .trimmed();
    if (chosen.isEmpty())
        return;
    const QString path = DetailFile::withTxtExtension(chosen);
    // The dialog confirmed the name it showed; a different file that the new extension names
    // must be confirmed as well.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath() && QFileInfo::exists(path) &&
        !ui().confirm(MsgIcon::Warning, QStringLiteral("确认另存为"),
                      QStringLiteral("%1 已存在。\r\n要替换它吗？").arg(QFileInfo(path).fileName()), true))
        return;
    try {
        DetailFile::save(path, m_table);
    } catch (const AppError& e) {
        // Save errors are shown in a message box; they do not reach the caller.
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

void DetailPanel::DetailLoadData()
{
    // Confirmation is asked only when the table has a first segment row with a non-blank number.
    if (m_table.rowCount() > 1 && !isBlankCell(m_table.cell(1, Col::Number)) &&
        !ui().confirm(MsgIcon::Question, QStringLiteral("询问"), QStringLiteral("载入数据会使现有的数据丢失，继续吗？"),
                      true))
        return;
    const QString path = ui().getOpenFileName(QStringLiteral("载入数据"), QString(), OpenFilter).trimmed();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // NotDetailFile is caught first so it gets its own message. m_table is replaced only when load
    // succeeds, so a failed load keeps the current data.
    try {
        m_table = DetailFile::load(path, m_table);
    } catch (const DetailFile::NotDetailFile&) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("该文件不是室外详细计算数据文件！！"));
        return;
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        return;
    }
    refresh();
    setCurrentRow(1);
}

void DetailPanel::DetailCalcNetwork(bool recheck)
{
    if (m_session.mode != 4)
        return;
    // The :: prefix calls the free network calculation, not this member of the same name. Nothing
    // happens unless the session is in mode 4.
    m_run([this, recheck] { ::DetailCalcNetwork(m_session, m_table, recheck); });
    refresh();
}
