#include "form_pipe_calc.h"

#include "tool_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace ToolWidgets;

TFormPipeCalc::TFormPipeCalc(const PipeCatalog& catalog, const QStringList& mainMaterials, int mainIndex,
                             const QString& mainSlope, double mainFlowLs, QWidget* parent)
    : QDialog(parent), m_model(catalog)
{
    setObjectName(QStringLiteral("FormPipeCalc"));
    setWindowTitle(QStringLiteral("雨水管优化计算"));

    btn_Pipe = captionButton(QStringLiteral("管道材质："), QStringLiteral("btn_Pipe"), this);
    cbb_Pipe = pickList({}, QStringLiteral("cbb_Pipe"), this);
    cbb_Pipe->setMinimumWidth(200);
    btn_Flow = captionButton(QStringLiteral("雨水流量："), QStringLiteral("btn_Flow"), this);
    edt_Flow = numberEdit(QStringLiteral("10"), QStringLiteral("edt_Flow"), this);
    edt_Flow->setPlaceholderText(QStringLiteral("雨水流量"));
    cbb_Flow = pickList({QStringLiteral("L/s"), QStringLiteral("m3/s"), QStringLiteral("m3/h")},
                        QStringLiteral("cbb_Flow"), this);
    chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), this);
    chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));
    chk_CalcByInner->setChecked(true);
    rb_ByPoDu = new QRadioButton(QStringLiteral("已知管道坡度"), this);
    rb_ByPoDu->setObjectName(QStringLiteral("rb_ByPoDu"));
    rb_ByPoDu->setChecked(true);
    btn_PoDu = captionButton(QStringLiteral("管道坡度："), QStringLiteral("btn_PoDu"), this);
    edt_PoDu = numberEdit(QStringLiteral("10"), QStringLiteral("edt_PoDu"), this);
    edt_PoDu->setPlaceholderText(QStringLiteral("管道坡度"));
    auto* permille = new QLabel(QStringLiteral("‰"), this);
    rb_ByDiameter = new QRadioButton(QStringLiteral("已知雨水管径"), this);
    rb_ByDiameter->setObjectName(QStringLiteral("rb_ByDiameter"));
    btn_Diameter = captionButton(QStringLiteral("雨水管径："), QStringLiteral("btn_Diameter"), this);
    cbb_Diameter = pickList({}, QStringLiteral("cbb_Diameter"), this);
    lbl_RealFlow = resultLabel(m_model.resultLine, QStringLiteral("lbl_RealFlow"), this);
    btn_Calc = new QPushButton(QStringLiteral("计  算"), this);
    btn_Calc->setObjectName(QStringLiteral("btn_Calc"));
    btn_Calc->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("退  出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setVerticalSpacing(8);
    grid->addWidget(btn_Pipe, 0, 0);
    grid->addWidget(cbb_Pipe, 0, 1, 1, 2);
    grid->addWidget(btn_Flow, 1, 0);
    grid->addWidget(edt_Flow, 1, 1);
    grid->addWidget(cbb_Flow, 1, 2);
    grid->addWidget(chk_CalcByInner, 2, 1, 1, 2);
    grid->addWidget(rb_ByPoDu, 3, 0, 1, 3);
    grid->addWidget(btn_PoDu, 4, 0);
    grid->addWidget(edt_PoDu, 4, 1);
    grid->addWidget(permille, 4, 2);
    grid->addWidget(rb_ByDiameter, 5, 0, 1, 3);
    grid->addWidget(btn_Diameter, 6, 0);
    grid->addWidget(cbb_Diameter, 6, 1, 1, 2);
    grid->addWidget(lbl_RealFlow, 7, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Calc);
    buttons->addWidget(Button1);
    buttons->addStretch();
    grid->addLayout(buttons, 8, 0, 1, 3);

    connect(rb_ByPoDu, &QRadioButton::clicked, this, [this] { rb_ByPoDuClick(); });
    connect(rb_ByDiameter, &QRadioButton::clicked, this, [this] { rb_ByPoDuClick(); });
    connect(cbb_Pipe, &QComboBox::activated, this, [this](int index) { cbb_PipeChange(index); });
    connect(btn_Calc, &QPushButton::clicked, this, [this] { btn_CalcClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    rb_ByPoDuClick();
    m_model.open(mainMaterials, mainIndex, mainSlope, mainFlowLs, isVisible());
    showModel();
}

void TFormPipeCalc::rb_ByPoDuClick()
{
    const bool bySlope = rb_ByPoDu->isChecked();
    btn_PoDu->setEnabled(bySlope);
    edt_PoDu->setEnabled(bySlope);
    btn_Diameter->setEnabled(!bySlope);
    cbb_Diameter->setEnabled(!bySlope);
}

void TFormPipeCalc::readInputs()
{
    m_model.materialIndex = cbb_Pipe->currentIndex();
    m_model.flowText = edt_Flow->text();
    m_model.flowUnit = cbb_Flow->currentIndex();
    m_model.byInner = chk_CalcByInner->isChecked();
    m_model.byDiameter = rb_ByDiameter->isChecked();
    m_model.slopeText = edt_PoDu->text();
    m_model.diameterIndex = cbb_Diameter->currentIndex();
}

void TFormPipeCalc::showModel()
{
    const QSignalBlocker b1(cbb_Pipe), b2(cbb_Diameter), b3(cbb_Flow);
    if (cbb_Pipe->count() != m_model.materials.size()) {
        cbb_Pipe->clear();
        cbb_Pipe->addItems(m_model.materials);
    }
    cbb_Pipe->setCurrentIndex(m_model.materialIndex);
    edt_Flow->setText(m_model.flowText);
    cbb_Flow->setCurrentIndex(m_model.flowUnit);
    edt_PoDu->setText(m_model.slopeText);
    QStringList shown;
    for (int i = 0; i < cbb_Diameter->count(); ++i)
        shown.append(cbb_Diameter->itemText(i));
    if (shown != m_model.diameters) {
        cbb_Diameter->clear();
        cbb_Diameter->addItems(m_model.diameters);
    }
    cbb_Diameter->setCurrentIndex(m_model.diameterIndex);
    lbl_RealFlow->setText(m_model.resultLine);
    focusChild(this, m_model.focusField);
}

void TFormPipeCalc::cbb_PipeChange(int index)
{
    readInputs();
    m_model.materialIndex = index;
    m_model.cbb_PipeChange(isVisible());
    showModel();
}

void TFormPipeCalc::btn_CalcClick()
{
    if (m_model.isCalcing())
        return;
    readInputs();
    m_model.btn_CalcClick(isVisible());
    showModel();
}
