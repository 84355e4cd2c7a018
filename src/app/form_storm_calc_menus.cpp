// Menu bar, the formula panel's pop-up menu and the commands no other window owns: About, help,
// discussion group, exit, the area picture and the formula picture.
#include "app_config.h"
#include "app_error.h"
#include "form_about.h"
#include "form_area_define.h"
#include "form_storm_calc.h"
#include "formula_picture.h"
#include "ui_services.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {
QAction* addItem(QMenu* menu, const QString& caption, const QString& name, int tag = 0)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (tag)
        action->setData(tag);
    return action;
}

void showError(const QString& message)
{
    ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + message);
}
} // namespace

void TFormStormCalc::buildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    menu_ShowAreaDefine = addItem(file, QStringLiteral("显示适用范围图示"), QStringLiteral("menu_ShowAreaDefine"));
    menu_ShowAreaDefine->setCheckable(true);
    menu_ShowAreaDefine->setChecked(true);
    connect(menu_ShowAreaDefine, &QAction::triggered, this, &TFormStormCalc::menu_ShowAreaDefineClick);
    file->addSeparator();
    menu_PipeInfo = addItem(file, QStringLiteral("编辑管道参数"), QStringLiteral("menu_PipeInfo"));
    connect(menu_PipeInfo, &QAction::triggered, this, &TFormStormCalc::menu_PipeInfoClick);
    file->addSeparator();
    Menu_Exit = addItem(file, QStringLiteral("退出"), QStringLiteral("Menu_Exit"));
    connect(Menu_Exit, &QAction::triggered, this, &TFormStormCalc::Menu_ExitClick);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    BMP2 = addItem(edit, QStringLiteral("保存公式图片(BMP格式)"), QStringLiteral("BMP2"), 1);
    mniJPG2 = addItem(edit, QStringLiteral("保存公式图片(JPG格式)"), QStringLiteral("mniJPG2"), 2);
    mniPNG2 = addItem(edit, QStringLiteral("保存公式图片(PNG格式)"), QStringLiteral("mniPNG2"), 3);
    edit->addSeparator();
    Menu_AddNew = addItem(edit, QStringLiteral("添加新公式"), QStringLiteral("Menu_AddNew"), 1);
    menu_modify = addItem(edit, QStringLiteral("修改公式"), QStringLiteral("menu_modify"), 2);
    edit->addSeparator();
    menu_Del = addItem(edit, QStringLiteral("删除公式"), QStringLiteral("menu_Del"));
    connect(Menu_AddNew, &QAction::triggered, this, &TFormStormCalc::Menu_AddNewClick);
    connect(menu_modify, &QAction::triggered, this, &TFormStormCalc::menu_modifyClick);
    connect(menu_Del, &QAction::triggered, this, &TFormStormCalc::menu_DelClick);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    N12 = addItem(tools, QStringLiteral("雨水管优化计算"), QStringLiteral("N12"), 1);
    N13 = addItem(tools, QStringLiteral("矩形(梯形)明沟计算"), QStringLiteral("N13"), 2);
    mni_RainCurve = addItem(tools, QStringLiteral("暴雨强度曲线与设计雨型"), QStringLiteral("mni_RainCurve"), 3);
    for (QAction* a : {N12, N13})
        connect(a, &QAction::triggered, this, [this, a] { SmallToolClick(a->data().toInt()); });
    connect(mni_RainCurve, &QAction::triggered, this, &TFormStormCalc::openRainDesign);

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    Menu_help1 = addItem(help, QStringLiteral("帮助"), QStringLiteral("Menu_help1"));
    connect(Menu_help1, &QAction::triggered, this, &TFormStormCalc::Menu_help1Click);
    Menu_Update = addItem(help, QStringLiteral("检查更新..."), QStringLiteral("Menu_Update"));
    connect(Menu_Update, &QAction::triggered, this, &TFormStormCalc::Menu_UpdateClick);
    help->addSeparator();
    Menu_AddQQ = addItem(help, QStringLiteral("加QQ讨论群"), QStringLiteral("Menu_AddQQ"));
    connect(Menu_AddQQ, &QAction::triggered, this, &TFormStormCalc::Menu_AddQQClick);
    help->addSeparator();
    Menu_About = addItem(help, QStringLiteral("关于"), QStringLiteral("Menu_About"));
    connect(Menu_About, &QAction::triggered, this, &TFormStormCalc::Menu_AboutClick);

    for (QMenu* m : {file, edit, tools, help})
        m->setToolTipsVisible(true);
    for (QAction* a : {BMP2, mniJPG2, mniPNG2})
        connect(a, &QAction::triggered, this, [this, a] { BMP1Click(a->data().toInt()); });
}

void TFormStormCalc::buildFormulaPopupMenu()
{
    PopupMenuFormula = new QMenu(this);
    PopupMenuFormula->setObjectName(QStringLiteral("PopupMenuFormula"));
    PopupMenuFormula->setToolTipsVisible(true);
    BMP1 = addItem(PopupMenuFormula, QStringLiteral("保存公式图片(BMP格式)"), QStringLiteral("BMP1"), 1);
    JPG1 = addItem(PopupMenuFormula, QStringLiteral("保存公式图片(JPG格式)"), QStringLiteral("JPG1"), 2);
    PNG1 = addItem(PopupMenuFormula, QStringLiteral("保存公式图片(PNG格式)"), QStringLiteral("PNG1"), 3);
    PopupMenuFormula->addSeparator();
    // 编辑公式 opens the Modify dialog where the city allows it.
    N5 = addItem(PopupMenuFormula, QStringLiteral("编辑公式"), QStringLiteral("N5"));
    Menu_DelCurrentFormula =
        addItem(PopupMenuFormula, QStringLiteral("删除公式"), QStringLiteral("Menu_DelCurrentFormula"));
    connect(N5, &QAction::triggered, this, &TFormStormCalc::menu_modifyClick);
    connect(Menu_DelCurrentFormula, &QAction::triggered, this, &TFormStormCalc::Menu_DelCurrentFormulaClick);
    for (QAction* a : {BMP1, JPG1, PNG1})
        connect(a, &QAction::triggered, this, [this, a] { BMP1Click(a->data().toInt()); });

    for (QLabel* label :
         {LabelFormulaLeft, LabelFormulaTop, LabelFormulaBottom1, LabelFormulaBottom2, LabelFormulaRight}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& at) { PopupMenuFormula->popup(label->mapToGlobal(at)); });
    }
}

void TFormStormCalc::syncMenuStates()
{
    for (QAction* a : {menu_modify, menu_Del, N5, Menu_DelCurrentFormula})
        a->setEnabled(m_session.ButtonModifyEnabled);
}

// ---------------------------------------------------------------- commands

void TFormStormCalc::Menu_ExitClick()
{
    close();
}

void TFormStormCalc::Menu_AboutClick()
{
    ShowAboutBox(QString::fromUtf8(AppConfig::ProgramVersion), m_session.FormulaCount, m_session.DbLastUpdate);
}

void TFormStormCalc::ShowAboutBox(const QString& version, const QString& count, const QString& date)
{
    if (!m_about)
        m_about = new TFormAbout(this);
    m_about->setInfo(version, count, date);
    m_about->adjustSize();
    m_about->move(frameGeometry().center() - m_about->rect().center());
    m_about->exec();
}

void TFormStormCalc::Menu_help1Click()
{
    const QDir folder(m_session.AppPath);
    const QStringList manuals =
        folder.entryList({QStringLiteral("软件说明书*.pdf")}, QDir::Files | QDir::Readable, QDir::Name);
    if (!manuals.isEmpty())
        ui().openWithDefaultProgram(folder.filePath(manuals.constFirst()));
}

void TFormStormCalc::Menu_AddQQClick()
{
    ui().openWithDefaultProgram(QString::fromUtf8(AppConfig::GroupPage));
}

// ---------------------------------------------------------------- area picture

bool TFormStormCalc::ShowAreaPicture(const QString& province, const QString& city)
{
    if (!m_areaDefine)
        m_areaDefine = new TFormAreaDefine(this);
    try {
        for (const QString& file : AreaPictureCandidates(m_session.AppPath + QStringLiteral("res"), province, city)) {
            if (m_areaDefine->TryAreaPicture(file))
                return true;
        }
    } catch (const AppError& e) {
        // A damaged picture: the window keeps what it showed.
        showError(e.message());
        return false;
    }
    m_areaDefine->hide();
    return false;
}

void TFormStormCalc::menu_ShowAreaDefineClick()
{
    if (!isVisible())
        return;
    if (menu_ShowAreaDefine->isChecked()) {
        ShowAreaPicture(m_session.province.selectedItem(), m_session.city.selectedItem());
    } else if (m_areaDefine) {
        delete m_areaDefine;
        m_areaDefine = nullptr;
    }
}

void TFormStormCalc::followCityLoad()
{
    if (m_session.cityLoads == m_shownCityLoads)
        return;
    m_shownCityLoads = m_session.cityLoads;
    if (menu_ShowAreaDefine->isChecked())
        ShowAreaPicture(m_session.FormulaSetProvince, m_session.FormulaSetCity);
}

// ---------------------------------------------------------------- formula picture

void TFormStormCalc::BMP1Click(int tag)
{
    const FormulaPanelState& panel = m_session.panel;
    // "没有对应的公式" and "直接查表" keep the last formula's captions in hidden labels: that
    // formula does not apply here, so there is nothing to save.
    if (!panel.visible || !panel.middleVisible || panel.captions.top.isEmpty()) {
        ui().showMessage(MsgIcon::Information, QStringLiteral("提示"), QStringLiteral("当前没有可保存为图片的公式。"));
        return;
    }
    const QString proposed = FormulaPicture::proposedFileName(m_session.AllData.Province, m_session.AllData.City,
                                                              ComboBoxFormulaInCity->currentText(), tag);
    int type = tag - 1;
    const QString chosen =
        ui().getSaveFileNameTyped(QStringLiteral("保存公式图片"), proposed, FormulaPicture::dialogFilters(), type);
    if (chosen.trimmed().isEmpty())
        return;
    if (FormulaPicture::mask(type).isEmpty())
        type = tag - 1;
    // The extension is settled first, so the file the user confirms is the one written.
    const QString file = FormulaPicture::withTypeExtension(chosen.trimmed(), type);
    if (QFileInfo::exists(file) &&
        !ui().confirm(MsgIcon::Question, QStringLiteral("确认"),
                      QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(file)), true))
        return;
    try {
        if (FormulaPicture::save(file, panel.captions))
            ui().openWithDefaultProgram(file);
    } catch (const AppError& e) {
        showError(e.message());
    }
}
