/*
 * A dialog that sizes a rectangular or trapezoid open ditch. Its edits take their starting text
 * from the DitchCalculator member, and before each calculation every widget value is copied back
 * into that model. The model then works out the result line and the field to focus. The shape list
 * shows or hides the side-slope row. The two radio buttons enable either the depth row or the flow
 * row. The constructor runs all three handlers once, so visibility, enabled state and the result
 * line match the model before the dialog first appears.
 */
#include "form_rect_ditch_calc.h"

#include "tool_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace ToolWidgets;

TFormRectDitchCalc::TFormRectDitchCalc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRectDitchCalc"));
    setWindowTitle(QStringLiteral("矩形(梯形)明沟计算"));

    SpeedButton3 = captionButton(QStringLiteral("明沟样式："), QStringLiteral("SpeedButton3"), this);
    cbb_MingGouStyle =
        pickList({QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟")}, QStringLiteral("cbb_MingGouStyle"), this);
    btn_Pipe = captionButton(QStringLiteral("沟底宽(m)："), QStringLiteral("btn_Pipe"), this);
    edt_GouKuan = numberEdit(m_model.widthText, QStringLiteral("edt_GouKuan"), this);
    SpeedButton1 = captionButton(QStringLiteral("粗糙系数："), QStringLiteral("SpeedButton1"), this);
    edt_CuCaoXiShu = numberEdit(m_model.roughnessText, QStringLiteral("edt_CuCaoXiShu"), this);
    btn_Flow = captionButton(QStringLiteral("水力坡降："), QStringLiteral("btn_Flow"), this);
    edt_ShuiLiPoJiang = numberEdit(m_model.gradientText, QStringLiteral("edt_ShuiLiPoJiang"), this);
    btn_BianPoXiShu = captionButton(QStringLiteral("边坡系数："), QStringLiteral("btn_BianPoXiShu"), this);
    edt_BianPoXiShu = numberEdit(m_model.sideSlopeText, QStringLiteral("edt_BianPoXiShu"), this);
    edt_BianPoXiShu->setToolTip(QStringLiteral("边坡系数m=B/H"));
    rb_ByShuiShen = new QRadioButton(QStringLiteral("已知水深"), this);
    rb_ByShuiShen->setObjectName(QStringLiteral("rb_ByShuiShen"));
    rb_ByShuiShen->setChecked(true);
    btn_ShuiShen = captionButton(QStringLiteral("水深："), QStringLiteral("btn_ShuiShen"), this);
    edt_ShuiShen = numberEdit(m_model.depthText, QStringLiteral("edt_ShuiShen"), this);
    lbl_ShuiShen = new QLabel(QStringLiteral("m"), this);
    lbl_ShuiShen->setObjectName(QStringLiteral("lbl_ShuiShen"));
    rb_ByLiuLiang = new QRadioButton(QStringLiteral("已知流量"), this);
    rb_ByLiuLiang->setObjectName(QStringLiteral("rb_ByLiuLiang"));
    btn_LiuLiang = captionButton(QStringLiteral("流量："), QStringLiteral("btn_LiuLiang"), this);
    edt_LiuLiang = numberEdit(m_model.flowText, QStringLiteral("edt_LiuLiang"), this);
    cbb_LiuLiang = pickList({QStringLiteral("L/s"), QStringLiteral("m3/s"), QStringLiteral("m3/h")},
                            QStringLiteral("cbb_LiuLiang"), this);
    lbl_Result = resultLabel(m_model.resultLine, QStringLiteral("lbl_Result"), this);
    btn_Calc = new QPushButton(QStringLiteral("计  算"), this);
    btn_Calc->setObjectName(QStringLiteral("btn_Calc"));
    btn_Calc->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("退  出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* grid = new QGridLayout(this);
    // With a fixed-size constraint the dialog always takes the layout's size hint, so hiding the
    // side-slope row also shrinks the window.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setVerticalSpacing(8);
    grid->addWidget(SpeedButton3, 0, 0);
    grid->addWidget(cbb_MingGouStyle, 0, 1, 1, 2);
    grid->addWidget(btn_Pipe, 1, 0);
    grid->addWidget(edt_GouKuan, 1, 1, 1, 2);
    grid->addWidget(SpeedButton1, 2, 0);
    grid->addWidget(edt_CuCaoXiShu, 2, 1, 1, 2);
    grid->addWidget(btn_Flow, 3, 0);
    grid->addWidget(edt_ShuiLiPoJiang, 3, 1, 1, 2);
    grid->addWidget(btn_BianPoXiShu, 4, 0);
    grid->addWidget(edt_BianPoXiShu, 4, 1, 1, 2);
    grid->addWidget(rb_ByShuiShen, 5, 0, 1, 3);
    grid->addWidget(btn_ShuiShen, 6, 0);
    grid->addWidget(edt_ShuiShen, 6, 1);
    grid->addWidget(lbl_ShuiShen, 6, 2);
    grid->addWidget(rb_ByLiuLiang, 7, 0, 1, 3);
    grid->addWidget(btn_LiuLiang, 8, 0);
    grid->addWidget(edt_LiuLiang, 8, 1);
    grid->addWidget(cbb_LiuLiang, 8, 2);
    grid->addWidget(lbl_Result, 9, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Calc);
    buttons->addWidget(Button1);
    buttons->addStretch();
    grid->addLayout(buttons, 10, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 150);

    // Index 1 of the shape list is the trapezoid, following the order the items were added in.
    connect(cbb_MingGouStyle, &QComboBox::currentIndexChanged, this, [this] { cbb_MingGouStyleChange(); });
    // Both buttons call one handler, which reads only rb_ByShuiShen. They share a parent and are
    // mutually exclusive, so a click on either decides the state of both.
    connect(rb_ByShuiShen, &QRadioButton::clicked, this, [this] { rb_ByShuiShenClick(); });
    connect(rb_ByLiuLiang, &QRadioButton::clicked, this, [this] { rb_ByShuiShenClick(); });
    connect(btn_Calc, &QPushButton::clicked, this, [this] { btn_CalcClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    // Order matters: shape and mode states are settled first, and then the calculation reads every
    // widget.
    cbb_MingGouStyleChange();
    rb_ByShuiShenClick();
    btn_CalcClick();
}

void TFormRectDitchCalc::cbb_MingGouStyleChange()
{
    const bool trapezoid = cbb_MingGouStyle->currentIndex() == 1;
    btn_BianPoXiShu->setVisible(trapezoid);
    edt_BianPoXiShu->setVisible(trapezoid);
}

void TFormRectDitchCalc::rb_ByShuiShenClick()
{
    // Depth mode enables the depth caption, edit and unit label and disables the whole flow row;
    // flow mode does the reverse.
    const bool byDepth = rb_ByShuiShen->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(btn_ShuiShen), static_cast<QWidget*>(edt_ShuiShen),
                       static_cast<QWidget*>(lbl_ShuiShen)})
        w->setEnabled(byDepth);
    for (QWidget* w : {static_cast<QWidget*>(btn_LiuLiang), static_cast<QWidget*>(edt_LiuLiang),
                       static_cast<QWidget*>(cbb_LiuLiang)})
        w->setEnabled(!byDepth);
}

void TFormRectDitchCalc::btn_CalcClick()
{
    // While the model reports a calculation in progress, another click returns without touching
    // the model.
    if (m_model.isCalcing())
        return;
    // Every field is copied, including ones hidden or disabled in the current state, such as the
    // side slope of a rectangular ditch. The model chooses what to use from shape and byFlow.
    m_model.shape = cbb_MingGouStyle->currentIndex();
    m_model.widthText = edt_GouKuan->text();
    m_model.roughnessText = edt_CuCaoXiShu->text();
    m_model.gradientText = edt_ShuiLiPoJiang->text();
    m_model.sideSlopeText = edt_BianPoXiShu->text();
    m_model.byFlow = rb_ByLiuLiang->isChecked();
    m_model.depthText = edt_ShuiShen->text();
    m_model.flowText = edt_LiuLiang->text();
    // The unit index follows the list order: 0 is L/s, 1 is m3/s, 2 is m3/h.
    m_model.flowUnit = cbb_LiuLiang->currentIndex();
    m_model.btn_CalcClick();
    lbl_Result->setText(m_model.resultLine);
    // The model names the field that should get focus, for example an input it could not accept.
    focusChild(this, m_model.focusField);
}
