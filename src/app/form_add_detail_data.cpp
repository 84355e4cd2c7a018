/*
 * Builds and drives the dialog for one segment's inputs, placing every widget by absolute pixel
 * positions inside a group box. The rows for length, area, repeat year and runoff are fixed, and
 * the material combo follows them. Below it, the rows for diameter, depth, bottom width, side
 * slope and roughness are shown or hidden for each material kind, with the slope and extra-flow
 * rows last. Rows are created once by addRow and repositioned later by Row::show, so
 * SetDetailDialogLayout recomputes all positions and the dialog size after every change. The mode
 * lives only in the add button's caption; a prepare call fills the fields, and btn_AddClick checks
 * them and hands them to the write hook.
 */
#include "form_add_detail_data.h"

#include "app_error.h"
#include "numbers.h"
#include "ui_services.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Pixel grid for the layout: rows are RowPitch apart, and labels, fields and units start at
// LabelX, FieldX and UnitX. GroupW is the width of the group box.
const int RowPitch = 31;
const int LabelX = 12;
const int LabelW = 72;
const int FieldX = 88;
const int FieldW = 130;
const int UnitX = 224;
const int FieldH = 22;
const int GroupW = 300;
} // namespace

// The unit label shifts right by as much as the field is wider than FieldW. For example, a field
// 130 wide puts its unit at 224, and one 190 wide puts it at 284. Labels and units drop 3 px so
// they line up with the 22 px field.
void TFormAddDetailData::Row::show(int y)
{
    label->setGeometry(LabelX, y + 3, LabelW, 18);
    field->move(FieldX, y);
    if (unit)
        unit->setGeometry(UnitX + (field->width() - FieldW), y + 3, 70, 18);
    label->show();
    field->show();
    if (unit)
        unit->show();
}

void TFormAddDetailData::Row::hide()
{
    label->hide();
    field->hide();
    if (unit)
        unit->hide();
}

// A field that is already FieldH tall and at least FieldW wide keeps its width, as the wider
// cbb_Pipe does; any other field becomes FieldW by FieldH. A null unit string creates no unit
// label. The row is shown at y immediately.
TFormAddDetailData::Row TFormAddDetailData::addRow(const QString& label, QWidget* field, const QString& unit, int y)
{
    Row row;
    row.label = new QLabel(label, m_group);
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.field = field;
    field->setParent(m_group);
    if (field->width() < FieldW || field->height() != FieldH)
        field->resize(FieldW, FieldH);
    if (!unit.isNull())
        row.unit = new QLabel(unit, m_group);
    row.show(y);
    return row;
}

QLineEdit* TFormAddDetailData::lineEdit(const QString& name, const QString& placeholder, const QString& text)
{
    auto* edit = new QLineEdit(text, m_group);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->resize(FieldW, FieldH);
    return edit;
}

TFormAddDetailData::TFormAddDetailData(QWidget* owner, Hooks hooks) : QDialog(owner), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FormAddDetailData"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(9);
    setFont(f);

    m_group = new QGroupBox(this);
    m_group->move(8, 4);

    edt_PipeLength = lineEdit(QStringLiteral("edt_PipeLength"), QStringLiteral("请输入管道长度"), QStringLiteral("30"));
    cbb_PipeLengthUnit = new QComboBox(m_group);
    cbb_PipeLengthUnit->setObjectName(QStringLiteral("cbb_PipeLengthUnit"));
    cbb_PipeLengthUnit->addItems({QStringLiteral("m"), QStringLiteral("km")});
    edt_WaterArea = lineEdit(QStringLiteral("edt_WaterArea"), QStringLiteral("请输入汇水面积"), QStringLiteral("1000"));
    cbb_WaterAreaUnit = new QComboBox(m_group);
    cbb_WaterAreaUnit->setObjectName(QStringLiteral("cbb_WaterAreaUnit"));
    cbb_WaterAreaUnit->addItems({QStringLiteral("ha"), QStringLiteral("m2")});
    // Selects the second area unit, m2, to match the default text 1000.
    cbb_WaterAreaUnit->setCurrentIndex(1);
    edt_RepeatYear = lineEdit(QStringLiteral("edt_RepeatYear"), QStringLiteral("请输入重现期"), QStringLiteral("3"));
    edt_JingLiuXiShu =
        lineEdit(QStringLiteral("edt_JingLiuXiShu"), QStringLiteral("请输入径流系数"), QStringLiteral("0.65"));

    // y advances one RowPitch per fixed row: 18, 49, 80 and 111. The separator line then sits at
    // 142 and the material row at 152.
    int y = 18;
    addRow(QStringLiteral("管段长度："), edt_PipeLength, QString(), y);
    // The unit combos are placed by hand because addRow was given a null unit for these rows.
    cbb_PipeLengthUnit->setGeometry(UnitX, y, 56, FieldH);
    y += RowPitch;
    addRow(QStringLiteral("汇水面积："), edt_WaterArea, QString(), y);
    cbb_WaterAreaUnit->setGeometry(UnitX, y, 56, FieldH);
    y += RowPitch;
    addRow(QStringLiteral("   重现期："), edt_RepeatYear, QStringLiteral("年"), y);
    y += RowPitch;
    addRow(QStringLiteral("径流系数："), edt_JingLiuXiShu, QString(), y);
    y += RowPitch;
    m_line = new QFrame(m_group);
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setGeometry(LabelX, y, GroupW - 2 * LabelX, 4);
    y += 10;

    // m_materialTop is the base from which SetDetailDialogLayout stacks the optional rows.
    m_materialTop = y;
    cbb_Pipe = new QComboBox(m_group);
    cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
    cbb_Pipe->resize(FieldW + 60, FieldH);
    addRow(QStringLiteral("管道材质："), cbb_Pipe, QString(), y);
    cbb_Diameter = new QComboBox(m_group);
    cbb_Diameter->setObjectName(QStringLiteral("cbb_Diameter"));
    // All optional rows are first created at the material's y, on top of one another.
    // SetDetailDialogLayout, called at the end of the constructor, hides them and moves only the
    // needed ones into place.
    m_diameterRow = addRow(QStringLiteral("管径："), cbb_Diameter, QString(), y);
    EditGouShen = lineEdit(QStringLiteral("EditGouShen"), QStringLiteral("请输入明沟深度"), QStringLiteral("0.50"));
    EditGouShen->setToolTip(QStringLiteral("有效水深，导出excel后可以加上超高作为沟深"));
    m_depthRow = addRow(QStringLiteral("有效水深："), EditGouShen, QStringLiteral("m"), y);
    EditGouKuan = lineEdit(QStringLiteral("EditGouKuan"), QStringLiteral("明沟底部的宽度"), QStringLiteral("0.40"));
    m_widthRow = addRow(QStringLiteral("明沟底宽："), EditGouKuan, QStringLiteral("m"), y);
    EditBianPoXiShu =
        lineEdit(QStringLiteral("EditBianPoXiShu"), QStringLiteral("边坡系数m=B/H"), QStringLiteral("2.00"));
    m_sideSlopeRow = addRow(QStringLiteral("边坡系数："), EditBianPoXiShu, QString(), y);
    EditGouCuCaoXiShu =
        lineEdit(QStringLiteral("EditGouCuCaoXiShu"), QStringLiteral("请输入粗糙系数"), QStringLiteral("0.013"));
    m_roughnessRow = addRow(QStringLiteral("粗糙系数："), EditGouCuCaoXiShu, QString(), y);
    edt_HengGuanPoDu =
        lineEdit(QStringLiteral("edt_HengGuanPoDu"), QStringLiteral("请输入管段坡度"), QStringLiteral("10"));
    m_slopeRow = addRow(QStringLiteral("管道坡度:"), edt_HengGuanPoDu, QStringLiteral("‰(千分)"), y);
    // The slope label is kept so its caption can switch between the pipe wording and the ditch
    // wording.
    lbl_Slope = m_slopeRow.label;
    lbl_Slope->setObjectName(QStringLiteral("lbl_Slope"));
    edt_ZhuanFlow = lineEdit(QStringLiteral("edt_ZhuanFlow"), QStringLiteral("请输入附加流量"), QStringLiteral("0"));
    edt_ZhuanFlow->setToolTip(QStringLiteral("计算管段外的转输流量"));
    m_flowRow = addRow(QStringLiteral("附加流量："), edt_ZhuanFlow, QStringLiteral("L/s"), y);

    // Only these four top fields get the key filter; the other fields accept any typed character.
    for (QLineEdit* e : {edt_PipeLength, edt_WaterArea, edt_RepeatYear, edt_JingLiuXiShu})
        e->installEventFilter(this);

    btn_Close = new QPushButton(QStringLiteral("关闭"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    btn_Add = new QPushButton(QStringLiteral("添加"), this);
    btn_Add->setObjectName(QStringLiteral("btn_Add"));
    btn_Add->setDefault(true);
    connect(btn_Close, &QPushButton::clicked, this, &QDialog::close);
    connect(btn_Add, &QPushButton::clicked, this, &TFormAddDetailData::btn_AddClick);
    // A material change re-lays out the dialog. The prepare calls block this signal while they
    // refill the combo.
    connect(cbb_Pipe, &QComboBox::currentIndexChanged, this, [this] { cbb_PipeChange(); });

    // The dialog starts in adding mode with the pipe layout until a prepare call sets the real
    // material.
    setMode(SegmentDialogMode::Add);
    SetDetailDialogLayout(true, 0);
}

void TFormAddDetailData::setMode(SegmentDialogMode mode)
{
    switch (mode) {
    case SegmentDialogMode::Add:
        setWindowTitle(QStringLiteral("添加数据"));
        btn_Add->setText(QStringLiteral("添加"));
        break;
    case SegmentDialogMode::Modify:
        setWindowTitle(QStringLiteral("修改数据"));
        btn_Add->setText(QStringLiteral("修改"));
        break;
    case SegmentDialogMode::Insert:
        setWindowTitle(QStringLiteral("插入数据"));
        btn_Add->setText(QStringLiteral("插入"));
        break;
    }
}

// Reads the mode back from the caption that setMode wrote. A caption containing neither word
// counts as adding.
SegmentDialogMode TFormAddDetailData::mode() const
{
    const QString t = btn_Add->text();
    if (t.contains(QStringLiteral("修改")))
        return SegmentDialogMode::Modify;
    if (t.contains(QStringLiteral("插入")))
        return SegmentDialogMode::Insert;
    return SegmentDialogMode::Add;
}

// Stacks the visible optional rows one RowPitch apart, starting one row below the material, then
// places slope and extra flow. Any kind other than 0 counts as a ditch, and only kind 2 adds the
// side-slope row. For example, kind 2 while modifying, with m_materialTop at 152, puts depth at
// 183, width at 214, side slope at 245, roughness at 276, slope at 307 and flow at 338.
void TFormAddDetailData::SetDetailDialogLayout(bool adding, int kind)
{
    int y = m_materialTop + RowPitch;
    for (Row* r : {&m_diameterRow, &m_depthRow, &m_widthRow, &m_sideSlopeRow, &m_roughnessRow})
        r->hide();
    if (kind == 0) {
        if (!adding) {
            m_diameterRow.show(y);
            y += RowPitch;
        }
        lbl_Slope->setText(QStringLiteral("管道坡度:"));
    } else {
        if (!adding) {
            m_depthRow.show(y);
            y += RowPitch;
        }
        m_widthRow.show(y);
        y += RowPitch;
        if (kind == 2) {
            m_sideSlopeRow.show(y);
            y += RowPitch;
        }
        m_roughnessRow.show(y);
        y += RowPitch;
        lbl_Slope->setText(QStringLiteral("明沟坡度"));
    }
    m_slopeRow.show(y);
    y += RowPitch;
    m_flowRow.show(y);
    // Continuing the example: the group is 338 + 22 + 8 = 368 tall and ends at 4 + 368 = 372. The
    // buttons go at 378, and the dialog becomes 316 by 413.
    const int groupHeight = y + FieldH + 8;
    m_group->resize(GroupW, groupHeight);
    const int groupBottom = m_group->y() + groupHeight;
    btn_Close->setGeometry(m_group->x(), groupBottom + 6, 80, 27);
    btn_Add->setGeometry(m_group->x() + GroupW - 80, groupBottom + 6, 80, 27);
    setFixedSize(GroupW + 16, groupBottom + 41);
}

void TFormAddDetailData::cbb_PipeChange()
{
    const QString text = cbb_Pipe->currentText();
    cbb_Pipe->setToolTip(text);
    const int kind = materialKind(text);
    // Adding and inserting never use a diameter or a depth: those rows only show when modifying.
    SetDetailDialogLayout(mode() != SegmentDialogMode::Modify, kind);
    if (kind != 0)
        return;
    // Only pipes reload the diameter list. The hook fills the items and m_inner together, so their
    // indices match; without a hook both stay empty and no diameter is selected.
    QStringList items;
    m_inner.clear();
    if (m_hooks.loadDiameters)
        m_hooks.loadDiameters(text, items, m_inner);
    cbb_Diameter->clear();
    cbb_Diameter->addItems(items);
    cbb_Diameter->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void TFormAddDetailData::setFieldText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
}

// The blocker stops cbb_PipeChange from running while the list is rebuilt, so the layout is set
// once, at the end, for adding. The diameter list is not reloaded here because adding never shows
// it. Length, area and runoff keep whatever text they already held.
void TFormAddDetailData::prepareForAdd(const QStringList& materials, int selected, const QString& slope,
                                      const QString& repeatYear, const QString& ditchWidth, const QString& roughness)
{
    {
        const QSignalBlocker block(cbb_Pipe);
        cbb_Pipe->clear();
        cbb_Pipe->addItems(materials);
        cbb_Pipe->setCurrentIndex(selected);
    }
    cbb_Pipe->setToolTip(cbb_Pipe->currentText());
    setFieldText(edt_HengGuanPoDu, slope);
    setFieldText(edt_RepeatYear, repeatYear);
    setFieldText(EditGouKuan, ditchWidth);
    setFieldText(EditGouCuCaoXiShu, roughness);
    setFieldText(edt_ZhuanFlow, QStringLiteral("0"));
    SetDetailDialogLayout(true, materialKind(cbb_Pipe->currentText()));
}

// Selects the row's material. When that material is not listed and the list is not empty, it falls
// back to mainSelected instead.
void TFormAddDetailData::prepareForModify(const QStringList& materials, int mainSelected, const SegmentInput& row)
{
    {
        const QSignalBlocker block(cbb_Pipe);
        cbb_Pipe->clear();
        cbb_Pipe->addItems(materials);
        int index = int(materials.indexOf(row.material));
        if (index < 0 && !materials.isEmpty())
            index = mainSelected;
        cbb_Pipe->setCurrentIndex(index);
    }
    setFieldText(edt_PipeLength, row.length);
    // The unit combos are reset to m and m2, so the stored length and area are shown as given in
    // those units.
    cbb_PipeLengthUnit->setCurrentIndex(0);
    setFieldText(edt_WaterArea, row.area);
    cbb_WaterAreaUnit->setCurrentIndex(1);
    setFieldText(edt_JingLiuXiShu, row.runoff);
    // Called directly because the signal was blocked. It lays out the modifying rows and loads the
    // diameters before the stored diameter item is looked up below.
    cbb_PipeChange();
    const int kind = materialKind(cbb_Pipe->currentText());
    // Ditch fields are written only for ditch kinds, and the side slope only for kind 2, so a
    // rectangular ditch leaves that field unchanged.
    if (kind != 0) {
        setFieldText(EditGouCuCaoXiShu, row.roughness);
        if (kind == 2)
            setFieldText(EditBianPoXiShu, row.sideSlope);
        setFieldText(EditGouKuan, row.bottomWidth);
        setFieldText(EditGouShen, row.depth);
    } else {
        // findText returns -1 for a diameter item that is not in the list, which leaves no
        // diameter selected.
        cbb_Diameter->setCurrentIndex(cbb_Diameter->findText(row.diameterItem, Qt::MatchExactly));
    }
    setFieldText(edt_RepeatYear, row.repeatYear);
    setFieldText(edt_HengGuanPoDu, row.slope);
    setFieldText(edt_ZhuanFlow, row.extraFlow);
}

// Copies every field whether or not its row is visible, so hidden ditch fields still carry their
// last text. The inner diameter is taken from m_inner at the combo's index and stays empty when
// that list is shorter. byInner is false when no hook is set.
SegmentInput TFormAddDetailData::input() const
{
    SegmentInput in;
    in.length = edt_PipeLength->text();
    in.lengthUnit = cbb_PipeLengthUnit->currentText();
    in.area = edt_WaterArea->text();
    in.areaUnit = cbb_WaterAreaUnit->currentText();
    in.repeatYear = edt_RepeatYear->text();
    in.runoff = edt_JingLiuXiShu->text();
    in.material = cbb_Pipe->currentText();
    in.depth = EditGouShen->text();
    in.bottomWidth = EditGouKuan->text();
    in.sideSlope = EditBianPoXiShu->text();
    in.roughness = EditGouCuCaoXiShu->text();
    in.slope = edt_HengGuanPoDu->text();
    in.extraFlow = edt_ZhuanFlow->text();
    const int index = cbb_Diameter->currentIndex();
    if (index >= 0) {
        in.diameterItem = cbb_Diameter->currentText();
        in.innerDiameter = index < m_inner.size() ? m_inner.at(index) : QString();
    }
    in.byInner = m_hooks.byInner && m_hooks.byInner();
    return in;
}

// A failed check shows a balloon at the offending field and writes nothing. Otherwise, the checked
// texts are written back into the fields, and the write hook is called in the current mode.
void TFormAddDetailData::btn_AddClick()
{
    SegmentInput in = input();
    const SegmentDialogMode m = mode();
    if (const std::optional<FieldProblem> problem = checkSegmentInput(in, m)) {
        ui().showBalloon(problem->field, QString(),
                         QStringLiteral("出错：") + problem->label + QStringLiteral("数值有误，请检查！"), 5000);
        return;
    }
    // The checked fields show their shortest form.
    const QList<std::pair<QLineEdit*, QString>> shown{
        {edt_PipeLength, in.length},      {edt_WaterArea, in.area},          {edt_JingLiuXiShu, in.runoff},
        {edt_HengGuanPoDu, in.slope},     {edt_ZhuanFlow, in.extraFlow},     {edt_RepeatYear, in.repeatYear},
        {EditGouKuan, in.bottomWidth},    {EditGouCuCaoXiShu, in.roughness}, {EditBianPoXiShu, in.sideSlope},
        {EditGouShen, in.depth}};
    const bool ditch = isDitchText(in.material);
    for (const auto& [edit, text] : shown) {
        const bool ditchField = edit == EditGouKuan || edit == EditGouCuCaoXiShu || edit == EditBianPoXiShu ||
                                edit == EditGouShen;
        // Ditch-only fields are written back only when the material is a ditch, so with a pipe
        // they keep what was typed.
        if (!ditchField || ditch)
            edit->setText(text);
    }
    try {
        if (m_hooks.write)
            m_hooks.write(m, in);
    } catch (const AppError& e) {
        // An AppError from the write hook is reported in a message box instead of propagating out
        // of the click handler.
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

bool TFormAddDetailData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only digits, the point and backspace type; control keys (copy, paste, arrows) pass.
        if (!text.isEmpty() && text.at(0).unicode() >= 32 && !text.at(0).isDigit() && text.at(0) != QLatin1Char('.'))
            return true;
        // Digits outside ASCII, such as full-width digits, pass isDigit and so are rejected
        // separately here.
        if (!text.isEmpty() && text.at(0).isDigit() && text.at(0).unicode() > 127)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAddDetailData::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The dialog closes when it loses activation, for example by a click on the main window.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

void TFormAddDetailData::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the owner's top-level window only on the first show. After that, or
    // after placeAt, it reappears where it was last put.
    if (!m_centred && parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    m_centred = true;
}

void TFormAddDetailData::placeAt(const QPoint& topLeft)
{
    // Setting m_centred first keeps the next showEvent from overriding this position.
    m_centred = true;
    move(topLeft);
}
