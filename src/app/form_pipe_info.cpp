/*
 * Builds the pipe-parameter dialog and keeps its widgets in step with a PipeInfoEditor model. Each
 * user action makes the same round trip: readForm copies the widgets into the model's fields, a
 * model method changes those fields, and showForm writes the model back into the widgets. The
 * material combo box and the six buttons all feed this cycle. Saving either emits materialSaved
 * with the saved name, or moves focus to the grid cell or field that the model reports in
 * lastProblem. The editor starts from the main window's material list and selected index.
 */
#include "form_pipe_info.h"

#include "tool_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ToolWidgets;

TFormPipeInfo::TFormPipeInfo(const PipeCatalog& catalog, const QStringList& mainMaterials, int mainIndex,
                             QWidget* parent)
    : QDialog(parent), m_model(catalog)
{
    setObjectName(QStringLiteral("FormPipeInfo"));
    setWindowTitle(QStringLiteral("编辑管道参数"));

    btn_Pipe = captionButton(QStringLiteral("管道材质："), QStringLiteral("btn_Pipe"), this);
    cbb_Pipe = new QComboBox(this);
    cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
    cbb_Pipe->setEditable(true);
    cbb_Pipe->setInsertPolicy(QComboBox::NoInsert);
    cbb_Pipe->setCompleter(nullptr); // a typed name stays as typed: it may be a new material
    cbb_Pipe->setMinimumWidth(200);
    cbb_Pipe->setToolTip(QStringLiteral("选择要编辑的材质，或输入新名称建立自己的管道材质"));
    btn_Pre = captionButton(QStringLiteral("管径符号："), QStringLiteral("btn_Pre"), this);
    edt_Pre = new QLineEdit(QStringLiteral("dn"), this);
    edt_Pre->setObjectName(QStringLiteral("edt_Pre"));
    btn_PipeType = captionButton(QStringLiteral("管道类别："), QStringLiteral("btn_PipeType"), this);
    cbb_PipeType = pickList(PipeInfoEditor::PipeTypes, QStringLiteral("cbb_PipeType"), this);
    cbb_PipeType->setToolTip(QStringLiteral("塑料管的流速上限为5m/s，其它管道为10m/s"));
    // The value is Manning's n of the flow formula, so it is named so.
    SpeedButton1 = captionButton(QStringLiteral("粗糙系数 n："), QStringLiteral("SpeedButton1"), this);
    edt_HW = numberEdit(QString(), QStringLiteral("edt_HW"), this);
    edt_HW->setToolTip(QStringLiteral("曼宁公式粗糙系数n，取值0.005～0.05（如塑料管0.009、铸铁管0.013）"));

    // Starts with zero rows and two columns, the nominal size and the inner diameter used in
    // calculation; showForm fills the rows from the model.
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("管径"), QStringLiteral("计算内径(mm)")});
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setMinimumSize(260, 300);

    auto* grid = new QGridLayout(this);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->addWidget(btn_Pipe, 0, 0);
    grid->addWidget(cbb_Pipe, 0, 1);
    grid->addWidget(btn_Pre, 1, 0);
    grid->addWidget(edt_Pre, 1, 1);
    grid->addWidget(btn_PipeType, 2, 0);
    grid->addWidget(cbb_PipeType, 2, 1);
    grid->addWidget(SpeedButton1, 3, 0);
    grid->addWidget(edt_HW, 3, 1);
    grid->addWidget(StringGrid1, 4, 0, 1, 2);

    struct ButtonDef
    {
        const char* name;
        int tag;
        const char* caption;
    };
    // The tag routes every button into Button1Click: tags 1–4 edit rows, 5 saves and 6 closes. The
    // stretch added before tag 5 pushes Save and Exit to the bottom of the column.
    const ButtonDef defs[6] = {{"Button2", 1, "增加"}, {"Button3", 2, "删除"}, {"Button5", 3, "上移"},
                               {"Button4", 4, "下移"}, {"Button6", 5, "保存"}, {"Button1", 6, "退出"}};
    auto* column = new QVBoxLayout;
    for (const ButtonDef& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QString::fromUtf8(d.name));
        b->setProperty("tag", d.tag);
        // The tag is captured by value, so each button keeps its own number after the loop ends.
        connect(b, &QPushButton::clicked, this, [this, tag = d.tag] { Button1Click(tag); });
        if (d.tag == 5)
            column->addStretch();
        column->addWidget(b);
    }
    // The button column sits in the third grid column and spans all five rows of fields and grid.
    grid->addLayout(column, 0, 2, 5, 1);

    // The form is read before selectMaterial runs, so the model holds what is on screen at the
    // moment it switches material.
    connect(cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        readForm();
        m_model.selectMaterial(index);
        showForm();
    });
    // Typed text goes straight to the model without reading the other fields. showForm then shows
    // whatever state the model chose for that text.
    connect(cbb_Pipe->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.materialTextEdited(text);
        showForm();
    });

    m_model.open(mainMaterials, mainIndex);
    showForm();
}

void TFormPipeInfo::readForm()
{
    m_model.materialText = cbb_Pipe->currentText();
    m_model.prefix = edt_Pre->text();
    m_model.roughness = edt_HW->text();
    m_model.pipeTypeIndex = cbb_PipeType->currentIndex();
    // Rows are rebuilt from scratch on every read. A cell that has no item reads as an empty
    // string.
    m_model.rows.clear();
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        auto cell = [this, r](int c) {
            const QTableWidgetItem* item = StringGrid1->item(r, c);
            return item ? item->text() : QString();
        };
        m_model.rows.append({cell(0), cell(1)});
    }
    // This is -1 when the grid has no current cell.
    m_model.currentRow = StringGrid1->currentRow();
}

void TFormPipeInfo::showForm()
{
    {
        // Keeps the combo box's own signals quiet while its items and text are rewritten.
        const QSignalBlocker block(cbb_Pipe);
        QStringList shown;
        for (int i = 0; i < cbb_Pipe->count(); ++i)
            shown.append(cbb_Pipe->itemText(i));
        // The list is only reloaded when it differs, so redrawing with no change does not clear
        // the combo box and lose its edit text.
        if (shown != m_model.materials) {
            cbb_Pipe->clear();
            cbb_Pipe->addItems(m_model.materials);
        }
        // A non-negative index selects a listed material. Otherwise the model's typed name is
        // shown with no item selected. It is only set when it differs, so text being typed is not
        // reset on each keystroke.
        if (m_model.materialIndex >= 0) {
            cbb_Pipe->setCurrentIndex(m_model.materialIndex);
        } else if (cbb_Pipe->currentText() != m_model.materialText) {
            cbb_Pipe->setCurrentIndex(-1);
            cbb_Pipe->setEditText(m_model.materialText);
        }
    }
    edt_Pre->setText(m_model.prefix);
    edt_HW->setText(m_model.roughness);
    cbb_PipeType->setCurrentIndex(m_model.pipeTypeIndex);
    // setRowCount trims or extends the grid, and every cell then gets a fresh centred item.
    StringGrid1->setRowCount(int(m_model.rows.size()));
    for (int r = 0; r < m_model.rows.size(); ++r) {
        const QString cells[2] = {m_model.rows.at(r).nominal, m_model.rows.at(r).inner};
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            StringGrid1->setItem(r, c, item);
        }
    }
    // The model's current row is restored. The column stays where the user had it, or becomes 0
    // when currentColumn is -1.
    if (m_model.currentRow >= 0)
        StringGrid1->setCurrentCell(m_model.currentRow, qMax(0, StringGrid1->currentColumn()));
}

void TFormPipeInfo::Button1Click(int tag)
{
    // Exit does not read the form. The dialog is only closed, so the widgets keep their contents.
    if (tag == 6) {
        close();
        return;
    }
    // Every other button acts on what is on screen now.
    readForm();
    switch (tag) {
    case 1:
        m_model.addRow();
        break;
    case 2:
        m_model.deleteRow();
        break;
    case 3:
        m_model.moveUp();
        break;
    case 4:
        m_model.moveDown();
        break;
    case 5:
        // On success the form is redrawn from the model before materialSaved carries the saved
        // name out.
        if (m_model.save()) {
            showForm();
            emit materialSaved(m_model.savedName());
            return;
        }
        // On failure, a non-negative lastProblem.row points at a grid cell. Otherwise
        // lastProblem.field names the widget that focusChild should focus.
        showForm();
        if (m_model.lastProblem.row >= 0) {
            StringGrid1->setCurrentCell(m_model.lastProblem.row, m_model.lastProblem.column);
            StringGrid1->setFocus(Qt::OtherFocusReason);
        } else {
            focusChild(this, m_model.lastProblem.field);
        }
        return;
    default:
        break;
    }
    showForm();
    // After a row is added, an editor opens on its first cell. The isVisible check keeps this from
    // happening while the dialog is hidden.
    if (tag == 1 && m_model.currentRow >= 0 && isVisible())
        StringGrid1->editItem(StringGrid1->item(m_model.currentRow, 0));
}
