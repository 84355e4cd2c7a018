#include "form_add_modify_formula.h"

#include "app_config.h"
#include "share_package.h"
#include "ui_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const int Width = 420;
const int LabelX = 12;
const int LabelW = 84;
const int InputX = 100;
const int InputW = Width - InputX - 14;
const int RowH = 24;
const int PathRole = Qt::UserRole;

QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = LabelW)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, RowH);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}
} // namespace

TFormAddModifyFormula::TFormAddModifyFormula(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAddModifyFormula"));
    setWindowTitle(QStringLiteral("添加"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    int y = 12;
    caption(this, QStringLiteral("省/直辖市："), LabelX, y);
    EditProvince = lineEdit(this, QStringLiteral("EditProvince"));
    EditProvince->setGeometry(InputX, y, InputW, RowH);
    y += RowH + 6;
    caption(this, QStringLiteral("市/地："), LabelX, y);
    EditCity = lineEdit(this, QStringLiteral("EditCity"));
    EditCity->setGeometry(InputX, y, InputW, RowH);
    y += RowH + 6;

    auto pickList = [this](const QString& name, const QStringList& items, int x, int top, int w) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->addItems(items);
        box->setGeometry(x, top, w, RowH);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ComboBoxType_YangShiChange(); });
        return box;
    };
    caption(this, QStringLiteral("公式类型："), LabelX, y);
    ComboBoxType_DanWei = pickList(QStringLiteral("ComboBoxType_DanWei"),
                                   {QStringLiteral("暴雨强度 q (L/s·ha)"), QStringLiteral("暴雨强度 i (mm/min)"),
                                    QStringLiteral("暴雨强度 i (mm/h)")},
                                   InputX, y, InputW);
    y += RowH + 6;
    caption(this, QStringLiteral("公式样式："), LabelX, y);
    ComboBoxType_YangShi = pickList(QStringLiteral("ComboBoxType_YangShi"),
                                    {QStringLiteral("样式一"), QStringLiteral("样式二")}, InputX, y, 120);
    caption(this, QStringLiteral("对数："), InputX + 130, y, 60);
    ComboBoxType_DuiShu = pickList(QStringLiteral("ComboBoxType_DuiShu"),
                                   {QStringLiteral("   lg"), QStringLiteral("   ln")}, InputX + 194, y,
                                   InputW - 194);
    y += RowH + 10;

    // The formula as a fraction: left side, numerator row, line, denominator with raised exponent.
    PanelExpression_1 = new QFrame(this);
    PanelExpression_1->setObjectName(QStringLiteral("PanelExpression_1"));
    PanelExpression_1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PanelExpression_1->setGeometry(LabelX, y, Width - 2 * LabelX, 96);
    QFont big = font();
    big.setPixelSize(15);
    auto label = [&big](QWidget* parent, const QString& name, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setFont(big);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto coefficient = [](QWidget* parent, const QString& name, int width) {
        auto* e = lineEdit(parent, name);
        e->setFixedWidth(width);
        e->setAlignment(Qt::AlignCenter);
        return e;
    };
    auto* outer = new QHBoxLayout(PanelExpression_1);
    outer->setContentsMargins(10, 6, 10, 6);
    outer->addStretch(1);
    Label_qi_1 = label(PanelExpression_1, QStringLiteral("Label_qi_1"), QStringLiteral("q= "));
    outer->addWidget(Label_qi_1);
    auto* fraction = new QVBoxLayout;
    fraction->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addStretch(1);
    Edit_a1_1 = coefficient(PanelExpression_1, QStringLiteral("Edit_a1_1"), 70);
    Label_LeftBracket_1 = label(PanelExpression_1, QStringLiteral("Label_LeftBracket_1"), QStringLiteral("(1+"));
    Edit_c_1 = coefficient(PanelExpression_1, QStringLiteral("Edit_c_1"), 70);
    Label_LGLN_1 = label(PanelExpression_1, QStringLiteral("Label_LGLN_1"), QStringLiteral("lgP"));
    Label_RightBracket_1 = label(PanelExpression_1, QStringLiteral("Label_RightBracket_1"), QStringLiteral(")"));
    for (QWidget* w : {static_cast<QWidget*>(Edit_a1_1), static_cast<QWidget*>(Label_LeftBracket_1),
                       static_cast<QWidget*>(Edit_c_1), static_cast<QWidget*>(Label_LGLN_1),
                       static_cast<QWidget*>(Label_RightBracket_1)})
        top->addWidget(w);
    top->addStretch(1);
    fraction->addLayout(top);
    auto* line = new QFrame(PanelExpression_1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    fraction->addWidget(line);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    bottom->addStretch(1);
    bottom->addWidget(label(PanelExpression_1, QStringLiteral("Label_TLeft_1"), QStringLiteral("(t+")));
    Edit_b_1 = coefficient(PanelExpression_1, QStringLiteral("Edit_b_1"), 56);
    Edit_b_1->setPlaceholderText(QStringLiteral("b"));
    bottom->addWidget(Edit_b_1);
    bottom->addWidget(label(PanelExpression_1, QStringLiteral("Label_TRight_1"), QStringLiteral(")")));
    Edit_n_1 = coefficient(PanelExpression_1, QStringLiteral("Edit_n_1"), 50);
    Edit_n_1->setPlaceholderText(QStringLiteral("n"));
    bottom->addWidget(Edit_n_1, 0, Qt::AlignTop);
    bottom->addStretch(1);
    fraction->addLayout(bottom);
    outer->addLayout(fraction);
    outer->addStretch(1);
    y += 96 + 12;

    CheckBoxShare = new QCheckBox(QStringLiteral("分享新公式"), this);
    CheckBoxShare->setObjectName(QStringLiteral("CheckBoxShare"));
    CheckBoxShare->setToolTip(QStringLiteral("分享帮助更多的网友"));
    CheckBoxShare->setGeometry(LabelX, y, 120, 28);
    connect(CheckBoxShare, &QCheckBox::clicked, this, [this] { CheckBoxShareClick(); });
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(Width - 14 - 2 * 84 - 8, y, 84, 28);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    ButtonCancle = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancle->setObjectName(QStringLiteral("ButtonCancle"));
    ButtonCancle->setGeometry(Width - 14 - 84, y, 84, 28);
    connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
    y += 28 + 10;

    GroupBox_Share = new QGroupBox(this);
    GroupBox_Share->setObjectName(QStringLiteral("GroupBox_Share"));
    const int groupH = 178;
    GroupBox_Share->setGeometry(LabelX, y, Width - 2 * LabelX, groupH);
    const int gx = 76;
    const int gw = Width - 2 * LabelX - gx - 10;
    int gy = 14;
    caption(GroupBox_Share, QStringLiteral("留言："), 4, gy, 68);
    EditMemo = lineEdit(GroupBox_Share, QStringLiteral("EditMemo"));
    EditMemo->setGeometry(gx, gy, gw, RowH);
    gy += RowH + 6;
    caption(GroupBox_Share, QStringLiteral("出处："), 4, gy, 68);
    EditFormulaSourth = lineEdit(GroupBox_Share, QStringLiteral("EditFormulaSourth"));
    EditFormulaSourth->setPlaceholderText(QStringLiteral("请提供公式出自哪里，可以添加附件"));
    EditFormulaSourth->setGeometry(gx, gy, gw, RowH);
    gy += RowH + 6;
    caption(GroupBox_Share, QStringLiteral("附件："), 4, gy, 68);
    ListBoxAboutFiles = new QListWidget(GroupBox_Share);
    ListBoxAboutFiles->setObjectName(QStringLiteral("ListBoxAboutFiles"));
    ListBoxAboutFiles->setToolTip(QStringLiteral("公式有关的图片、文件等"));
    ListBoxAboutFiles->setGeometry(gx, gy, gw - 34, groupH - gy - 10);
    ButtonAdd = new QPushButton(QStringLiteral("+"), GroupBox_Share);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonAdd->setToolTip(QStringLiteral("添加公式相关的文件，如图片、WORD、PDF等"));
    ButtonAdd->setGeometry(gx + gw - 28, gy, 28, 26);
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    ButtonDel = new QPushButton(QStringLiteral("-"), GroupBox_Share);
    ButtonDel->setObjectName(QStringLiteral("ButtonDel"));
    ButtonDel->setToolTip(QStringLiteral("删除列表中选中的文件"));
    ButtonDel->setGeometry(gx + gw - 28, gy + 32, 28, 26);
    connect(ButtonDel, &QPushButton::clicked, this, [this] { ButtonDelClick(); });

    CheckBoxShare->setChecked(true);
    CheckBoxShareClick();
    ComboBoxType_YangShiChange();
}

void TFormAddModifyFormula::prepareAdd()
{
    CheckBoxShareClick();
    setWindowTitle(QStringLiteral("添加"));
    for (QLineEdit* e : {EditProvince, EditCity}) {
        e->setEnabled(true);
        e->clear();
    }
    for (QComboBox* box : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu})
        box->setCurrentIndex(0);
    PanelExpression_1->show();
    for (QLineEdit* e : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        e->clear();
    ComboBoxType_YangShiChange();
}

void TFormAddModifyFormula::prepareModify(const TFormulaObject& formula, const QString& province,
                                          const QString& city)
{
    CheckBoxShareClick();
    setWindowTitle(QStringLiteral("修改"));
    EditProvince->setEnabled(false);
    EditCity->setEnabled(false);
    EditProvince->setText(province);
    EditCity->setText(city);
    FormulaDialogValues v = values();
    LoadFormulaIntoDialog(formula, v);
    {
        const QSignalBlocker b1(ComboBoxType_DanWei), b2(ComboBoxType_YangShi), b3(ComboBoxType_DuiShu);
        ComboBoxType_DanWei->setCurrentIndex(v.unitIndex);
        ComboBoxType_YangShi->setCurrentIndex(v.styleIndex);
        ComboBoxType_DuiShu->setCurrentIndex(v.logIndex);
    }
    ComboBoxType_YangShiChange();
    Edit_a1_1->setText(v.a1);
    Edit_c_1->setText(v.c);
    Edit_b_1->setText(v.b);
    Edit_n_1->setText(v.n);
}

FormulaDialogValues TFormAddModifyFormula::values() const
{
    FormulaDialogValues v;
    v.province = EditProvince->text();
    v.city = EditCity->text();
    v.unitIndex = ComboBoxType_DanWei->currentIndex();
    v.styleIndex = ComboBoxType_YangShi->currentIndex();
    v.logIndex = ComboBoxType_DuiShu->currentIndex();
    v.a1 = Edit_a1_1->text();
    v.c = Edit_c_1->text();
    v.b = Edit_b_1->text();
    v.n = Edit_n_1->text();
    return v;
}

bool TFormAddModifyFormula::shareChecked() const
{
    return CheckBoxShare->isChecked();
}

QString TFormAddModifyFormula::memo() const
{
    return EditMemo->text();
}

QString TFormAddModifyFormula::formulaSource() const
{
    return EditFormulaSourth->text();
}

QStringList TFormAddModifyFormula::attachments() const
{
    QStringList paths;
    for (int i = 0; i < ListBoxAboutFiles->count(); ++i)
        paths << ListBoxAboutFiles->item(i)->data(PathRole).toString();
    return paths;
}

void TFormAddModifyFormula::ComboBoxType_YangShiChange()
{
    const FormulaPreview p = PreviewFor(ComboBoxType_DanWei->currentIndex(), ComboBoxType_YangShi->currentIndex(),
                                        ComboBoxType_DuiShu->currentIndex());
    Label_qi_1->setText(p.qi);
    Label_LeftBracket_1->setText(p.leftBracket);
    Label_RightBracket_1->setText(p.rightBracket);
    Label_LGLN_1->setText(p.lgln);
    Edit_a1_1->setPlaceholderText(p.a1Placeholder);
    if (p.a1Tooltip)
        Edit_a1_1->setToolTip(p.a1Placeholder);
    Edit_c_1->setPlaceholderText(p.cPlaceholder);
    if (p.cTooltip)
        Edit_c_1->setToolTip(p.cPlaceholder);
}

void TFormAddModifyFormula::CheckBoxShareClick()
{
    const bool on = CheckBoxShare->isChecked();
    GroupBox_Share->setVisible(on);
    const int bottom = on ? GroupBox_Share->geometry().bottom() + 1 : ButtonOK->geometry().bottom() + 1;
    setFixedSize(Width, bottom + 8);
}

void TFormAddModifyFormula::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFormAddModifyFormula::FormShow()
{
    EditMemo->clear();
    EditFormulaSourth->clear();
    ListBoxAboutFiles->clear();
    CheckBoxShare->setChecked(true);
    CheckBoxShareClick();
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
}

void TFormAddModifyFormula::addAttachments(const QStringList& paths)
{
    QStringList present = attachments();
    qint64 total = FormulaShare::AttachmentsSize(present);
    QStringList refused;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile() || present.contains(info.absoluteFilePath()))
            continue;
        if (!FormulaShare::AttachmentsTooLarge(total + info.size()).isEmpty()) {
            refused << info.fileName();
            continue;
        }
        total += info.size();
        present << info.absoluteFilePath();
        auto* item = new QListWidgetItem(info.fileName(), ListBoxAboutFiles);
        item->setData(PathRole, info.absoluteFilePath());
        item->setToolTip(info.absoluteFilePath());
    }
    if (!refused.isEmpty()) {
        ui().showMessage(MsgIcon::Warning, QStringLiteral("注意"),
                         QStringLiteral("附件总大小不能超过 %1 MB，以下文件未添加：\r\n%2")
                             .arg(AppConfig::ShareAttachmentLimitBytes / (1024 * 1024))
                             .arg(refused.join(QStringLiteral("\r\n"))));
    }
}

void TFormAddModifyFormula::ButtonAddClick()
{
    addAttachments(ui().getOpenFileNames(QString(), QString(), QStringLiteral("暴雨强度公式相关文件(*)")));
}

void TFormAddModifyFormula::ButtonDelClick()
{
    QListWidgetItem* item = ListBoxAboutFiles->currentItem();
    if (!item || !item->isSelected())
        return;
    if (ui().confirm(MsgIcon::Question, QStringLiteral("确认"), QStringLiteral("确认删除\"%1\"吗？").arg(item->text()),
                     false))
        delete item;
}

QLineEdit* TFormAddModifyFormula::editOf(FormulaDialogField field) const
{
    switch (field) {
    case FormulaDialogField::Province:
        return EditProvince;
    case FormulaDialogField::City:
        return EditCity;
    case FormulaDialogField::A1:
        return Edit_a1_1;
    case FormulaDialogField::C:
        return Edit_c_1;
    case FormulaDialogField::B:
        return Edit_b_1;
    case FormulaDialogField::N:
        return Edit_n_1;
    }
    return EditProvince;
}

void TFormAddModifyFormula::ButtonOKClick()
{
    const auto problem = CheckFormulaDialog(values());
    if (problem) {
        QLineEdit* edit = editOf(problem->field);
        edit->setFocus(Qt::OtherFocusReason);
        ui().showBalloon(edit->objectName(), QString(), problem->message, 1500);
        return;
    }
    accept();
}
