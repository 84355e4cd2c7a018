/*
 * The main rainstorm window. The upper group picks province, city and formula and draws the
 * formula as a fraction. The lower group holds four mode buttons, input rows placed at fixed pixel
 * positions, the material box, the result text and, in mode 4, a segment table. Every user action
 * goes through handle(), which copies the edit texts into the StormCalcSession, runs the session
 * call, shows any error in a message box, and then redraws all widgets from the session through
 * syncFromSession. Start-up has two steps. FormCreate copies the database, and DeferredStartup
 * runs after the first show to load it, restore settings and calculate. FormDestroy runs once and
 * saves settings only if the database was loaded.
 */
#include "form_storm_calc.h"

#include "app_config.h"
#include "app_error.h"
#include "bounded_file.h"
#include "detail_panel.h"
#include "form_add_modify_formula.h"
#include "form_my_hint.h"
#include "form_pipe_calc.h"
#include "form_pipe_info.h"
#include "form_rain_design.h"
#include "form_rect_ditch_calc.h"
#include "formula_share_runner.h"
#include "form_update.h"
#include "number_key_filter.h"
#include "paths.h"
#include "result_font.h"
#include "search_combo_box.h"
#include "segment_columns.h"
#include "settings_store.h"
#include "ui_services.h"
#include "user_formula_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {
const int RowHeight = 24; // height of btn_RepeatYear
const int RowGap = 6;
// Row n starts at 50 + n*30: row 0 at 50 and row 3 at 140. The first 50 pixels leave room for the
// mode buttons placed at y 14.
const int FirstRowTop = 50;
const int EditHeight = 22;
const int FormulaPixels = 14;
const int ExponentPixels = 11;

QString withSeparator(const QString& path)
{
    // Adds a '/' unless the path already ends in either kind of separator: "C:/app" becomes
    // "C:/app/", while "C:\app\" stays as it is.
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('/');
}
} // namespace

TFormStormCalc::TFormStormCalc(const StormCalcStartup& startup, QWidget* parent)
    : QMainWindow(parent), m_startup(startup)
{
    setObjectName(QStringLiteral("FormStormCalc"));
    setWindowTitle(QString::fromUtf8(AppConfig::ProductTitle));

    // Formula choice and inputs on the left; the result box beside them, as high as the window,
    // so that a whole calculation text fits on a 1366x768 screen without scrolling.
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(6, 4, 6, 6);
    columns->setSpacing(6);
    auto* left = new QWidget(central);
    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // buildLowerHalf creates Memo_Result inside GroupBox2. The constructor then moves it into the
    // central widget, so it stands beside the left column and not inside the input group.
    buildMenu();
    buildUpperHalf(left);
    buildFormulaPopupMenu();
    buildLowerHalf(left);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);
    columns->addWidget(left, 0);
    Memo_Result->setParent(central);
    Memo_Result->setMinimumWidth(420);
    columns->addWidget(Memo_Result, 1);
    setCentralWidget(central);

    m_session.textWidth = resultTextWidth;
    FormCreate();

    // The input rows have fixed places: the lower half never gets narrower than they are.
    GroupBox2->setMinimumSize(m_rex + m_rew + 12, 430);
    // 1200x700 leaves room for a title bar and a task bar on a 1366x768 screen; the result box
    // then shows the whole text of the roof modes without scrolling.
    resize(qMax(1200, minimumSizeHint().width()), 700);
    // Placement comes from OptionsIniFile, whose path FormCreate has just set, so this call must
    // follow FormCreate.
    restoreWindowPlacement();
    syncFromSession();
}

TFormStormCalc::~TFormStormCalc()
{
    // FormDestroy guards itself with m_destroyed. After a closeEvent has already saved, this call
    // does nothing.
    FormDestroy();
}

// ---------------------------------------------------------------- building the window

void TFormStormCalc::buildUpperHalf(QWidget* parent)
{
    // The upper group: region search boxes, the formula list with its add and modify buttons, a
    // notice line, and the formula panel.
    GroupBox1 = new QGroupBox(parent);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    auto makeRegionBox = [this](const QString& name) {
        auto* box = new SearchComboBox(GroupBox1);
        box->setObjectName(name);
        box->lineEdit()->setPlaceholderText(QStringLiteral("输入首字母搜索"));
        box->setToolTip(QStringLiteral("输入首字母搜索"));
        box->setMinimumWidth(130);
        // The boxes stay disabled until DeferredStartup sets the session's province and city
        // states to enabled and syncFromSession applies them.
        box->setEnabled(false);
        return box;
    };
    cbb_Province = makeRegionBox(QStringLiteral("cbb_Province"));
    cbb_City = makeRegionBox(QStringLiteral("cbb_City"));

    // Typing, picking, opening the list and Enter in either search box are each passed to the
    // session through handle, so the widgets are redrawn from the session afterwards.
    connect(cbb_Province, &SearchComboBox::textTyped, this,
            [this](const QString& text) { handle([this, text] { m_session.provinceTextEdited(text); }); });
    connect(cbb_Province, &SearchComboBox::itemPicked, this,
            [this](int index) { handle([this, index] { m_session.selectProvince(index); }); });
    connect(cbb_Province, &SearchComboBox::aboutToShowPopup, this,
            [this] { handle([this] { m_session.cbb_ProvinceDropDown(); }); });
    connect(cbb_City, &SearchComboBox::textTyped, this,
            [this](const QString& text) { handle([this, text] { m_session.cityTextEdited(text); }); });
    connect(cbb_City, &SearchComboBox::itemPicked, this,
            [this](int index) { handle([this, index] { m_session.selectCity(index); }); });
    connect(cbb_City, &SearchComboBox::aboutToShowPopup, this,
            [this] { handle([this] { m_session.cbb_CityDropDown(); }); });
    connect(cbb_Province, &SearchComboBox::enterPressed, this,
            [this] { handle([this] { m_session.provinceEnter(); }); });
    connect(cbb_City, &SearchComboBox::enterPressed, this, [this] { handle([this] { m_session.cityEnter(); }); });

    chk_ShowMainFOnly = new QCheckBox(QStringLiteral("总公式优先，取消自动选择"), GroupBox1);
    chk_ShowMainFOnly->setObjectName(QStringLiteral("chk_ShowMainFOnly"));
    chk_ShowMainFOnly->setToolTip(QStringLiteral("优先显示主公式，取消根据P-t自动选择"));
    // The filter catches key presses on the check box; eventFilter reloads the formula set on any
    // key.
    chk_ShowMainFOnly->installEventFilter(this);
    connect(chk_ShowMainFOnly, &QCheckBox::clicked, this, [this] { chk_ShowMainFOnlyClick(); });

    ComboBoxFormulaInCity = new QComboBox(GroupBox1);
    ComboBoxFormulaInCity->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
    ComboBoxFormulaInCity->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxFormulaInCity->setMinimumContentsLength(20);
    connect(ComboBoxFormulaInCity, &QComboBox::activated, this,
            [this](int index) { handle([this, index] { m_session.selectFormula(index); }); });

    buttonAdd = new QPushButton(QStringLiteral("添加"), GroupBox1);
    buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
    // buttonAddClick reads this tag: 1 opens the dialog to add a formula, 2 to modify one.
    buttonAdd->setProperty("tag", 1);
    ButtonModify = new QPushButton(QStringLiteral("修改"), GroupBox1);
    ButtonModify->setObjectName(QStringLiteral("ButtonModify"));
    ButtonModify->setProperty("tag", 2);
    for (QPushButton* b : {buttonAdd, ButtonModify}) {
        b->setFixedWidth(64);
        connect(b, &QPushButton::clicked, this, &TFormStormCalc::buttonAddClick);
    }

    Label_Notice = new QLabel(GroupBox1);
    Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
    Label_Notice->setTextFormat(Qt::PlainText);
    Label_Notice->setMinimumHeight(24);
    Label_Notice->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #a9b4c2; background: #fafbfc; padding: 0 4px; }"));
    // An ignored horizontal policy keeps a long notice from widening the window; the text is cut
    // at the cell edge instead.
    Label_Notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    LabelGoShare = new QLabel(QStringLiteral(" 我有新公式 "), GroupBox1);
    LabelGoShare->setObjectName(QStringLiteral("LabelGoShare"));
    LabelGoShare->setTextFormat(Qt::PlainText);
    LabelGoShare->setCursor(Qt::PointingHandCursor);
    LabelGoShare->setStyleSheet(QStringLiteral("QLabel { color: palette(highlight); text-decoration: underline; }"));
    // Clicks on the share label are caught in eventFilter and open the add dialog.
    LabelGoShare->installEventFilter(this);

    // The formula drawn as a fraction: left side, numerator over a line, base and exponent, unit.
    PanelFormula = new QFrame(GroupBox1);
    PanelFormula->setObjectName(QStringLiteral("PanelFormula"));
    PanelFormula->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PanelFormula->setAutoFillBackground(true);
    QPalette white = PanelFormula->palette();
    white.setColor(QPalette::Window, Qt::white);
    PanelFormula->setPalette(white);
    PanelFormula->setFixedHeight(72);
    // On each resize of the panel, layoutFormulaPanel places the formula labels again; they are
    // children without a layout.
    PanelFormula->installEventFilter(this);
    QFont formulaFont = font();
    formulaFont.setPixelSize(FormulaPixels);
    QFont exponentFont = font();
    exponentFont.setPixelSize(ExponentPixels);
    auto makeLabel = [](QWidget* owner, const QString& name, const QFont& f, Qt::Alignment align) {
        auto* label = new QLabel(owner);
        label->setObjectName(name);
        label->setFont(f);
        label->setAlignment(align);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    LabelFormulaLeft =
        makeLabel(PanelFormula, QStringLiteral("LabelFormulaLeft"), formulaFont, Qt::AlignRight | Qt::AlignVCenter);
    LabelFormulaRight =
        makeLabel(PanelFormula, QStringLiteral("LabelFormulaRight"), formulaFont, Qt::AlignLeft | Qt::AlignVCenter);
    PanelMiddle = new QWidget(PanelFormula);
    PanelMiddle->setObjectName(QStringLiteral("PanelMiddle"));
    LabelFormulaTop =
        makeLabel(PanelMiddle, QStringLiteral("LabelFormulaTop"), formulaFont, Qt::AlignHCenter | Qt::AlignBottom);
    LineFormula = new QFrame(PanelMiddle);
    LineFormula->setFrameShape(QFrame::HLine);
    LineFormula->setFrameShadow(QFrame::Plain);
    LineFormula->setLineWidth(1);
    PanelBottom = new QWidget(PanelMiddle);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    LabelFormulaBottom1 =
        makeLabel(PanelBottom, QStringLiteral("LabelFormulaBottom1"), formulaFont, Qt::AlignRight | Qt::AlignTop);
    LabelFormulaBottom2 =
        makeLabel(PanelBottom, QStringLiteral("LabelFormulaBottom2"), exponentFont, Qt::AlignLeft | Qt::AlignTop);
    LabelPanelCaption = makeLabel(PanelFormula, QStringLiteral("LabelPanelCaption"), formulaFont, Qt::AlignCenter);
    // The caption covers the whole panel. It stays hidden until syncFormulaPanel gives it text.
    LabelPanelCaption->hide();

    grid->addWidget(new QLabel(QStringLiteral("省份："), GroupBox1), 0, 0);
    grid->addWidget(cbb_Province, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("城市："), GroupBox1), 0, 2);
    grid->addWidget(cbb_City, 0, 3);
    grid->addWidget(chk_ShowMainFOnly, 0, 4, 1, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("公式："), GroupBox1), 1, 0);
    grid->addWidget(ComboBoxFormulaInCity, 1, 1, 1, 4);
    grid->addWidget(buttonAdd, 1, 5);
    grid->addWidget(ButtonModify, 1, 6);
    grid->addWidget(Label_Notice, 2, 0, 1, 7);
    // The share label sits in the same grid cell as the notice, aligned right, so it lies over the
    // notice's right end.
    grid->addWidget(LabelGoShare, 2, 0, 1, 7, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(PanelFormula, 3, 0, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
}

// Makes a flat, right-aligned caption in the input group. It takes no focus, so Tab moves only
// between the inputs. The tag chooses the picture btn_RepeatYearClick shows.
QPushButton* TFormStormCalc::captionButton(int tag, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, GroupBox2);
    button->setObjectName(name);
    button->setProperty("tag", tag);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: right; border: none; padding: 0 2px; }"
                                         "QPushButton:hover { color: #0a58b0; text-decoration: underline; }"
                                         "QPushButton:pressed { color: #06407f; }"));
    return button;
}

// Makes the edit for one Field and stores it in edits at that field's index. copyFieldsToSession
// and syncFromSession read edits[i] for every index below Field::Count.
QLineEdit* TFormStormCalc::inputEdit(Field field, const QString& placeholder)
{
    auto* edit = new QLineEdit(GroupBox2);
    edit->setObjectName(fieldEditName(field));
    edit->setAlignment(Qt::AlignCenter);
    edit->setPlaceholderText(placeholder);
    // With the input method off, text reaches the edit only as key presses or pastes, and
    // eventFilter screens both.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    edit->setAcceptDrops(false); // dropped text would bypass the key filter
    edit->installEventFilter(this);
    edits[int(field)] = edit;
    return edit;
}

void TFormStormCalc::buildLowerHalf(QWidget* parent)
{
    GroupBox2 = new QGroupBox(parent);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->installEventFilter(this);

    // Radio i gets tag i+1, so the modes are numbered 1 to 4 in this order.
    const char* modes[4] = {"屋面单斗重力流", "屋面多斗重力流", "室外估算", "室外详算"};
    int x = 10;
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(modes[i]), GroupBox2);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        radio->setProperty("tag", i + 1);
        const QSize hint = radio->sizeHint();
        // The buttons are placed by hand in one line: each starts 18 pixels after the previous
        // button's hinted width.
        radio->setGeometry(x, 14, hint.width(), qMax(hint.height(), 22));
        x += hint.width() + 18;
        connect(radio, &QRadioButton::clicked, this, [this, i] { RadioButton1Click(i + 1); });
        RadioButton[i] = radio;
    }
    RadioButton[0]->setChecked(true);

    // Tags repeat where captions share a picture: both slope captions use 7, and the three ditch
    // captions use 9.
    btn_RepeatYear = captionButton(1, QStringLiteral("重现期P(年)："), QStringLiteral("btn_RepeatYear"));
    btn_StormTime = captionButton(2, QStringLiteral("降雨历时t(分钟)："), QStringLiteral("btn_StormTime"));
    btn_FlowK = captionButton(3, QStringLiteral("流量校正系数k："), QStringLiteral("btn_FlowK"));
    btn_FlowArea = captionButton(4, QStringLiteral("汇水面积F(m²)："), QStringLiteral("btn_FlowArea"));
    btn_RunoffCoefficient =
        captionButton(5, QStringLiteral("综合径流系数ψ："), QStringLiteral("btn_RunoffCoefficient"));
    btn_CalcAreaNum = captionButton(6, QStringLiteral("管道数量n："), QStringLiteral("btn_CalcAreaNum"));
    btn_HengGuanPoDu = captionButton(7, QStringLiteral("排出管坡度(‰)："), QStringLiteral("btn_HengGuanPoDu"));
    btn_XuanDiaoGuanPoDu = captionButton(7, QStringLiteral("悬吊管坡度(‰)："), QStringLiteral("btn_XuanDiaoGuanPoDu"));
    btn_Pipe = captionButton(8, QStringLiteral("管道材质："), QStringLiteral("btn_Pipe"));
    btn_GouKuan = captionButton(9, QStringLiteral("明沟底宽(m)："), QStringLiteral("btn_GouKuan"));
    btn_GouCuCaoXiShu = captionButton(9, QStringLiteral("明沟粗糙系数："), QStringLiteral("btn_GouCuCaoXiShu"));
    btn_BianPoXiShu = captionButton(9, QStringLiteral("边坡系数："), QStringLiteral("btn_BianPoXiShu"));
    for (QPushButton* b : {btn_RepeatYear, btn_StormTime, btn_FlowK, btn_FlowArea, btn_RunoffCoefficient,
                           btn_CalcAreaNum, btn_HengGuanPoDu, btn_XuanDiaoGuanPoDu, btn_Pipe, btn_BianPoXiShu})
        connect(b, &QPushButton::clicked, this, [this, b] { btn_RepeatYearClick(b); });
    // The ditch width and roughness captions explain nothing further.

    inputEdit(Field::RepeatYear, QStringLiteral("重现期P"));
    // Each edit gets its object name from fieldEditName and is stored in edits by inputEdit; the
    // empty placeholders leave those rows without a hint.
    inputEdit(Field::StormTime, QStringLiteral("输入暴雨历时t"));
    inputEdit(Field::FlowK, QStringLiteral("流量矫正系数k"));
    inputEdit(Field::FlowArea, QStringLiteral("汇水面积F"));
    inputEdit(Field::RunoffCoefficient, QStringLiteral("综合径流系数ψ"));
    inputEdit(Field::PipeNum, QString());
    inputEdit(Field::HengGuanPoDu, QString());
    inputEdit(Field::XuanDiaoGuanPoDu, QString());
    inputEdit(Field::GouKuan, QString());
    inputEdit(Field::GouCuCaoXiShu, QString());
    inputEdit(Field::BianPoXiShu, QString());

    cbb_Pipe = new QComboBox(GroupBox2);
    cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
    cbb_Pipe->setMaxVisibleItems(16);
    // The material is selected in the session before cbb_PipeChange runs, so that call sees the
    // new choice.
    connect(cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        handle([this, index] {
            m_session.material.select(index);
            m_session.cbb_PipeChange();
        });
    });
    chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), GroupBox2);
    chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));
    connect(chk_CalcByInner, &QCheckBox::clicked, this, [this](bool checked) {
        handle([this, checked] {
            m_session.chk_CalcByInner = checked;
            m_session.cbb_PipeChange();
        });
    });

    // The list stays hidden. applyInputLayout gives it the repeat-period edit's geometry and shows
    // either the list or the edit, depending on repeatYearListShown.
    ComboBoxRepeatYear = new CenteredComboBox(GroupBox2);
    ComboBoxRepeatYear->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
    ComboBoxRepeatYear->hide();
    connect(ComboBoxRepeatYear, &QComboBox::activated, this,
            [this](int index) { handle([this, index] { m_session.ComboBoxRepeatYearChange(index); }); });

    Memo_Result = new QPlainTextEdit(GroupBox2);
    Memo_Result->setObjectName(QStringLiteral("Memo_Result"));
    Memo_Result->setReadOnly(true);
    Memo_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Result->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Result->setFont(resultBoxFont());

    // Columns: captions as wide as their longest text in any mode, edits of one width.
    const QFontMetrics fm(btn_RepeatYear->font());
    // Returns the widest of the given captions in the caption font, plus 8 pixels.
    auto widest = [&fm](std::initializer_list<const char*> texts) {
        int w = 0;
        for (const char* t : texts)
            w = qMax(w, fm.horizontalAdvance(QString::fromUtf8(t)));
        return w + 8;
    };
    m_lx = 8;
    // The lists include captions set elsewhere for other modes or materials, so the columns never
    // move when a caption changes.
    m_lw = widest({"重现期P(年)：", "汇水面积F(m²)：", "排出管坡度(‰)：", "默认坡度(‰)：", "明沟坡度(‰)：",
                   "管道材质：", "默认管道材质：", "流量校正系数k：", "明沟底宽(m)："});
    // Column arithmetic: left caption at 8, left edit 2 pixels after it, right caption 14 pixels
    // after the left edit, right edit 2 pixels after that. For example, m_lw 110 and m_lew 100
    // give m_lex 120 and m_rx 234.
    m_lex = m_lx + m_lw + 2;
    m_lew = qMax(100, fm.horizontalAdvance(QStringLiteral("综合径流系数ψ")) + 16);
    m_rx = m_lex + m_lew + 14;
    m_rw = widest({"降雨历时t(分钟)：", "地面集水t1(分钟)：", "综合径流系数ψ：", "管道数量n：", "明沟数量n：",
                   "边坡系数：", "悬吊管坡度(‰)：", "明沟粗糙系数："});
    m_rex = m_rx + m_rw + 2;
    // The right edit column is at least as wide as the left one and wide enough for the
    // inner-diameter check box placed in it.
    m_rew = qMax(m_lew, chk_CalcByInner->sizeHint().width() + 4);

    buildSegmentPanel();
}

// Builds the mode-4 panel: six action buttons, the segment table and two read-only totals. All of
// it is handed to DetailPanel.
void TFormStormCalc::buildSegmentPanel()
{
    Panel_CalcDetail = new QWidget(GroupBox2);
    Panel_CalcDetail->setObjectName(QStringLiteral("Panel_CalcDetail"));
    auto* v = new QVBoxLayout(Panel_CalcDetail);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    Panel_CalcDetailTop = new QWidget(Panel_CalcDetail);
    Panel_CalcDetailTop->setObjectName(QStringLiteral("Panel_CalcDetailTop"));
    Panel_CalcDetailTop->setFixedHeight(25);
    auto* top = new QHBoxLayout(Panel_CalcDetailTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(4);
    struct ButtonDef
    {
        int tag;
        const char* caption;
        const char* hint;
    };
    // The tags are not in display order: 复算 (tag 6) comes before 输出结果 (tag 5). Object names use
    // the tag, while detailButtons is filled by position.
    const ButtonDef defs[6] = {{1, "输入数据", "输入原始数据"},         {2, "保存数据", "保存数据"},
                               {3, "载入数据", "载入保存的数据"},       {4, "初  算", "锁定坡度自动计算"},
                               {6, "复  算", "锁定管径、坡度自动计算"}, {5, "输出结果", "输入计算书到excel表格"}};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(defs[i].caption), Panel_CalcDetailTop);
        b->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(defs[i].tag));
        b->setProperty("tag", defs[i].tag);
        b->setToolTip(QString::fromUtf8(defs[i].hint));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #b7c3d0; background: #f4f7fa; }"
                                        "QPushButton:hover { background: #e3ecf6; }"));
        // With an ignored horizontal policy and stretch 1, the six buttons share the row width
        // equally.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setFixedHeight(25);
        top->addWidget(b, 1);
        detailButtons[i] = b;
    }
    v->addWidget(Panel_CalcDetailTop);

    SG_DetailCalc = new QTableWidget(Panel_CalcDetail);
    SG_DetailCalc->setObjectName(QStringLiteral("SG_DetailCalc"));
    SG_DetailCalc->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_DetailCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_DetailCalc->verticalHeader()->hide();
    SG_DetailCalc->verticalHeader()->setDefaultSectionSize(22);
    SG_DetailCalc->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    v->addWidget(SG_DetailCalc, 1);

    Panel_CalcDetailBottom = new QWidget(Panel_CalcDetail);
    Panel_CalcDetailBottom->setObjectName(QStringLiteral("Panel_CalcDetailBottom"));
    Panel_CalcDetailBottom->setFixedHeight(35);
    auto* bottom = new QHBoxLayout(Panel_CalcDetailBottom);
    bottom->setContentsMargins(2, 0, 2, 0);
    // Adds a caption, a grey read-only total starting at "0.00", a unit, and 16 pixels of space.
    auto total = [this, bottom](const QString& caption, const QString& name, const QString& unit) {
        bottom->addWidget(new QLabel(caption, Panel_CalcDetailBottom));
        auto* edit = new QLineEdit(QStringLiteral("0.00"), Panel_CalcDetailBottom);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(90);
        QPalette grey = edit->palette();
        grey.setColor(QPalette::Base, QColor(0xec, 0xec, 0xec));
        edit->setPalette(grey);
        bottom->addWidget(edit);
        bottom->addWidget(new QLabel(unit, Panel_CalcDetailBottom));
        bottom->addSpacing(16);
    };
    total(QStringLiteral("管(沟)总长度："), QStringLiteral("edt_TotalPipeLength"), QStringLiteral("m"));
    total(QStringLiteral("区域总面积："), QStringLiteral("edt_TotalAreaNum"), QStringLiteral("ha"));
    bottom->addStretch(1);
    v->addWidget(Panel_CalcDetailBottom);
    // The panel stays hidden until applyInputLayout shows it for mode 4.
    Panel_CalcDetail->hide();

    DetailPanel::Widgets w;
    w.mainWindow = this;
    w.inputGroup = GroupBox2;
    w.panel = Panel_CalcDetail;
    w.grid = SG_DetailCalc;
    w.buttons = detailButtons;
    // The totals are found again by the object names total() gave them, so those names must match.
    w.totalLength = Panel_CalcDetailBottom->findChild<QLineEdit*>(QStringLiteral("edt_TotalPipeLength"));
    w.totalArea = Panel_CalcDetailBottom->findChild<QLineEdit*>(QStringLiteral("edt_TotalAreaNum"));
    // DetailPanel gets handle() as its runner, so its actions copy fields, report errors and
    // redraw the same way as the window's own.
    m_detail = new DetailPanel(w, m_session, [this](const std::function<void()>& work) { handle(work); }, this);
}

// ---------------------------------------------------------------- start and end

void TFormStormCalc::FormCreate()
{
    // Sets the session paths and copies the formula database before the window is shown. It also
    // labels the segment table.
    StormCalcSession& s = m_session;
    s.IsLoading = true;
    s.OptionsIniFile = Paths::settingsFolder(m_startup.settingsBase) + QStringLiteral("options.ini");
    // A start-up path is used with a separator added; without one, the program's own path is
    // taken.
    s.AppPath = m_startup.appPath.isEmpty() ? Paths::appPath() : withSeparator(m_startup.appPath);
    s.UserFormulaFile = s.AppPath + QStringLiteral("自定义暴雨强度公式.txt");
    Paths::refreshPictureFolder(s.AppPath);

    try {
        QByteArray bytes;
        try {
            // Read errors get a prefix naming the formula database. Errors from writing the copy
            // keep their own message.
            bytes = readBoundedFile(m_startup.databaseSource, FileLimits::Database);
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("出错：无法读取公式数据库：") + e.message());
        }
        s.writeDatabaseCopy(bytes, m_startup.tempDir);
    } catch (const AppError& e) {
        // Without the copy nothing can be shown: report the system's reason and go no further.
        m_startupFailed = true;
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), e.message());
    }

    // Segment table: one title per column, widths after the titles.
    SG_DetailCalc->setColumnCount(20);
    SG_DetailCalc->setRowCount(1);
    // titles.at(c) is read for each of the 20 columns, so the title list must hold at least 20
    // entries.
    const QStringList& titles = SegmentColumns::titles();
    SG_DetailCalc->setHorizontalHeaderLabels(titles);
    const QFontMetrics fm(font());
    for (int c = 0; c < 20; ++c)
        SG_DetailCalc->setColumnWidth(c, fm.horizontalAdvance(titles.at(c)) + 10);
    // Column 13 gets a fixed 120 pixels in place of its title width.
    SG_DetailCalc->setColumnWidth(13, 120);
}

void TFormStormCalc::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A single-shot timer with zero delay runs after this event returns, so the window is on
    // screen before the slow load. The flag keeps later shows from scheduling it again.
    if (!m_startupScheduled && !m_startupFailed) {
        m_startupScheduled = true;
        QTimer::singleShot(0, this, &TFormStormCalc::DeferredStartup);
    }
}

// Second start step: load the database, fill materials, select mode 1 and calculate. Then restore
// saved settings and calculate again, show any pending notice and emit startupFinished.
void TFormStormCalc::DeferredStartup()
{
    if (m_startupDone || m_startupFailed)
        return;
    m_startupScheduled = true;
    StormCalcSession& s = m_session;
    // The session takes its fields from the edits before the first load and calculation.
    copyFieldsToSession();
    try {
        if (!s.LoadFormulaDatabase()) {
            // The message, where there is one, has been shown: the program ends here.
            m_startupFailed = true;
            // On this path m_databaseLoaded stays false, so FormDestroy will not overwrite the
            // settings file.
            emit startupAborted();
            return;
        }
        m_databaseLoaded = true;
        // Materials come first, because the mode switch and the calculation that follow use the
        // material list.
        s.fillMaterialList();
        s.RadioButton1Click(1);
        s.IsLoading = false;
        s.MyCalcFuncMain();
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }

    setWindowTitle(QStringLiteral("%1(%2) Ver%3")
                       .arg(QString::fromUtf8(AppConfig::ProductTitle), QString::fromUtf8(AppConfig::MakerWebAddress),
                            QString::fromUtf8(AppConfig::ProgramVersion)));

    // IsLoading stays true while SettingsStore::load writes into the session, and it is cleared
    // whether or not the load succeeds.
    s.IsLoading = true;
    s.province.enabled = true;
    s.city.enabled = true;
    bool loaded = false;
    try {
        // The area-picture menu state goes into the load and comes back out, changed by the stored
        // setting.
        bool showArea = menu_ShowAreaDefine->isChecked();
        SettingsStore::load(s.OptionsIniFile, s, showArea);
        menu_ShowAreaDefine->setChecked(showArea);
        loaded = true;
    } catch (const AppError& e) {
        s.IsLoading = false;
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
    s.IsLoading = false;

    if (loaded) {
        try {
            s.MyCalcFuncMain();
        } catch (...) {
            // the next user action calculates again
        }
    }
    // The done flag is set before the redraw, so a later show or timer call returns at once.
    m_startupDone = true;
    syncFromSession();
    if (!s.rejectedField.isEmpty() || !s.notice.text.isEmpty()) {
        // Shown now, the balloon would point at a window that has no place on the screen yet.
        ui().hideBalloon();
        // Tries every 50 ms, up to 100 times (about 5 seconds), for the window to be exposed.
        showPendingBalloon(100);
    }
    emit startupFinished();
}

void TFormStormCalc::closeEvent(QCloseEvent* event)
{
    // Saving happens here, while the widgets still exist; the destructor's call then returns
    // early.
    FormDestroy();
    QMainWindow::closeEvent(event);
}

// Runs once per window: hides the balloon, closes the database, saves settings and placement if
// the database was loaded, and shuts the session down in every case.
void TFormStormCalc::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    ui().hideBalloon();
    if (m_session.db.isOpen())
        m_session.db.close();
    // A start that never reached the database has nothing worth keeping: the file stays as it was.
    if (m_databaseLoaded) {
        // The saved settings then hold what the edits show, including text typed after the last
        // calculation.
        copyFieldsToSession();
        try {
            SettingsStore::save(m_session.OptionsIniFile, m_session, menu_ShowAreaDefine->isChecked());
            // When maximized, the normal geometry is stored, so restoring reopens at the
            // unmaximized size with the maximized flag.
            SettingsStore::saveWindowPlacement(m_session.OptionsIniFile, isMaximized() ? normalGeometry() : geometry(),
                                               isMaximized());
        } catch (const AppError& e) {
            ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        }
    }
    m_session.shutdown();
}

bool TFormStormCalc::showAreaPicture() const
{
    return menu_ShowAreaDefine->isChecked();
}

// ---------------------------------------------------------------- events

void TFormStormCalc::copyFieldsToSession()
{
    // Copies every edit's text into the session field at the same index.
    for (int i = 0; i < int(Field::Count); ++i)
        m_session.fields[i] = edits[i]->text();
}

// Runs one session action the standard way. The fields are copied in, AppError and std::exception
// become message boxes, and the widgets are redrawn even after an error. Any notice is then shown.
void TFormStormCalc::handle(const std::function<void()>& work)
{
    // Calls arriving while syncFromSession writes to the widgets are dropped, so the session is
    // not changed by its own redraw.
    if (m_syncing)
        return;
    copyFieldsToSession();
    try {
        work();
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    } catch (const std::exception& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"),
                         QStringLiteral("出错：") + QString::fromUtf8(e.what()));
    }
    syncFromSession();
    showNotice();
}

void TFormStormCalc::RadioButton1Click(int mode)
{
    handle([this, mode] { m_session.RadioButton1Click(mode); });
}

void TFormStormCalc::chk_ShowMainFOnlyClick()
{
    const bool on = chk_ShowMainFOnly->isChecked();
    handle([this, on] { m_session.setShowMainFormulaOnly(on); });
}

// Recalculates on the release of any key in an input edit, so results follow typing.
void TFormStormCalc::EditRepeatYearKeyUp()
{
    handle([this] { m_session.MyCalcFuncMain(); });
}

// Returns true when the key may reach the edit; eventFilter swallows the key otherwise.
bool TFormStormCalc::EditFlowKKeyPress(const QKeyEvent* event)
{
    // Paste is filtered before this; shortcuts pass.
    return NumberKeyFilter::keyMayType(event);
}

// The hint window is made on first use and reused. chop(1) removes the trailing full-width colon,
// so "管道材质：" becomes "管道材质".
void TFormStormCalc::btn_RepeatYearClick(QPushButton* button)
{
    if (!m_hint)
        m_hint = new TFormMyHint(this);
    QString caption = button->text();
    caption.chop(1);
    m_hint->showPicture(button->property("tag").toInt(), caption, this);
}

bool TFormStormCalc::eventFilter(QObject* watched, QEvent* event)
{
    // Only edits whose parent is the input group match: the field edits. Line edits inside combo
    // boxes and the read-only totals have other parents.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->parent() == GroupBox2) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
                pasteFiltered(edit, false);
                return true;
            }
            if (!EditFlowKKeyPress(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::ContextMenu: {
            // The toolkit's menu, with its paste going through the filter.
            std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            for (QAction* action : menu->actions()) {
                // The action is found by its text before the tab (its shortcut part), compared
                // with the toolkit's own translated "&Paste". Its link to the edit is replaced
                // with the filtered paste.
                if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
                    action->disconnect(edit);
                    connect(action, &QAction::triggered, this, [this, edit] { pasteFiltered(edit, false); });
                }
            }
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A middle click pastes the selection buffer where the platform has one. The click is
            // consumed either way, so the edit never inserts unfiltered text.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
                if (QGuiApplication::clipboard()->supportsSelection())
                    pasteFiltered(edit, true);
                return true;
            }
            break;
        case QEvent::KeyRelease:
            // Auto-repeat releases are skipped, so holding a key recalculates once, on the real
            // release.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                EditRepeatYearKeyUp();
            break;
        case QEvent::MouseButtonPress:
            // Clicking into an edit hides any balloon still pointing at a field.
            ui().hideBalloon();
            break;
        default:
            break;
        }
    } else if (watched == chk_ShowMainFOnly && event->type() == QEvent::KeyPress) {
        // Any key reloads the set, also one that does not change the check mark.
        const bool on = chk_ShowMainFOnly->isChecked();
        handle([this, on] { m_session.setShowMainFormulaOnly(on); });
    } else if (watched == GroupBox2 && event->type() == QEvent::Resize) {
        FormResize();
    } else if (watched == PanelFormula && event->type() == QEvent::Resize) {
        layoutFormulaPanel();
    } else if (watched == LabelGoShare && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LabelGoShareClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing the session

void TFormStormCalc::syncCombo(QComboBox* box, ComboState& state, bool editable)
{
    // Shows a session combo state. Signals are blocked, so nothing here reaches the session. Items
    // are replaced only when they differ, and an out-of-range selection shows as none. For an
    // editable box with no selection, the session's typed text is shown: text "广" with selection
    // -1 shows "广" with the cursor after it and nothing selected, so typing continues.
    const QSignalBlocker blocker(box);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != state.items) {
        box->clear();
        box->addItems(state.items);
    }
    const int selected = state.selected >= 0 && state.selected < state.items.size() ? state.selected : -1;
    if (box->currentIndex() != selected)
        box->setCurrentIndex(selected);
    if (editable) {
        const QString text = selected >= 0 ? state.items.at(selected) : state.text;
        QLineEdit* edit = box->lineEdit();
        if (edit->text() != text)
            edit->setText(text);
        if (selected < 0 && edit->hasFocus()) {
            edit->deselect();
            edit->setCursorPosition(int(text.size()));
        }
    }
    box->setEnabled(state.enabled);
}

// Writes the entire session state into the widgets under a guard flag. Unchanged values are left
// alone, and one-shot requests such as focus or opening a list are carried out and cleared.
void TFormStormCalc::syncFromSession()
{
    if (m_syncing)
        return;
    m_syncing = true;
    StormCalcSession& s = m_session;

    syncCombo(cbb_Province, s.province, true);
    syncCombo(cbb_City, s.city, true);

    {
        const QSignalBlocker blocker(ComboBoxFormulaInCity);
        QStringList texts;
        for (const auto& item : s.formulaItems)
            texts << item.text;
        QStringList shown;
        for (int i = 0; i < ComboBoxFormulaInCity->count(); ++i)
            shown << ComboBoxFormulaInCity->itemText(i);
        if (shown != texts) {
            ComboBoxFormulaInCity->clear();
            ComboBoxFormulaInCity->addItems(texts);
        }
        // A selection outside the list shows as no selection.
        ComboBoxFormulaInCity->setCurrentIndex(
            s.formulaSelected >= 0 && s.formulaSelected < texts.size() ? s.formulaSelected : -1);
        ComboBoxFormulaInCity->setEnabled(s.formulaBoxEnabled);
        ComboBoxFormulaInCity->setToolTip(s.formulaBoxHint);
    }
    Label_Notice->setText(s.Label_Notice);
    {
        const QSignalBlocker blocker(chk_ShowMainFOnly);
        chk_ShowMainFOnly->setChecked(s.chk_ShowMainFOnly);
    }
    ButtonModify->setEnabled(s.ButtonModifyEnabled);
    syncFormulaPanel();

    // Only modes 1 to 4 have a button; any other value leaves the buttons as they are.
    if (s.mode >= 1 && s.mode <= 4 && !RadioButton[s.mode - 1]->isChecked()) {
        const QSignalBlocker blocker(RadioButton[s.mode - 1]);
        RadioButton[s.mode - 1]->setChecked(true);
    }
    // Only changed texts are set, so the edit being typed in keeps its cursor.
    for (int i = 0; i < int(Field::Count); ++i) {
        if (edits[i]->text() != s.fields[i])
            edits[i]->setText(s.fields[i]);
    }
    btn_StormTime->setText(s.btn_StormTimeCaption);
    btn_HengGuanPoDu->setText(s.btn_HengGuanPoDuCaption);
    syncCombo(cbb_Pipe, s.material, false);
    {
        const QSignalBlocker blocker(chk_CalcByInner);
        chk_CalcByInner->setChecked(s.chk_CalcByInner);
    }
    syncCombo(ComboBoxRepeatYear, s.ComboBoxRepeatYear, false);

    // The result is reloaded and scrolled to the top only when its text has changed.
    if (s.resultText != m_shownResult) {
        m_shownResult = s.resultText;
        QString shown = s.resultText;
        // The session text uses CRLF line ends, and they become plain newlines for the text box.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Memo_Result->setPlainText(shown);
        // Unselected and from its first line: a selected text reads as something to act on.
        Memo_Result->moveCursor(QTextCursor::Start);
        Memo_Result->verticalScrollBar()->setValue(0);
    }

    // applyInputLayout places the slope row that FormResize then reads, so it must run first.
    applyInputLayout();
    FormResize();

    if (s.focusMainFormulaOption) {
        s.focusMainFormulaOption = false;
        chk_ShowMainFOnly->setFocus(Qt::OtherFocusReason);
    }
    if (s.province.dropDown) {
        s.province.dropDown = false;
        if (cbb_Province->isVisible())
            cbb_Province->showSearchList();
    }
    if (s.city.dropDown) {
        s.city.dropDown = false;
        if (cbb_City->isVisible())
            cbb_City->showSearchList();
    }
    syncMenuStates();
    // The flag is cleared before followCityLoad, so handle calls made from there are not dropped
    // by the guard.
    m_syncing = false;
    followCityLoad();
}

void TFormStormCalc::syncFormulaPanel()
{
    const FormulaPanelState& p = m_session.panel;
    PanelFormula->setVisible(p.visible);
    LabelFormulaLeft->setText(p.captions.left);
    LabelFormulaTop->setText(p.captions.top);
    LabelFormulaBottom1->setText(p.captions.base);
    LabelFormulaBottom2->setText(p.captions.exponent);
    LabelFormulaRight->setText(p.captions.unit);
    LabelFormulaLeft->setVisible(p.leftVisible);
    LabelFormulaRight->setVisible(p.unitVisible);
    PanelMiddle->setVisible(p.middleVisible);
    LabelPanelCaption->setText(p.caption);
    LabelPanelCaption->setVisible(!p.caption.isEmpty());
    // Label widths depend on the texts just set, so the panel is laid out again.
    layoutFormulaPanel();
}

// Centres left side, fraction and unit in the panel. For left width 20, top 60, base 40, exponent
// 15 and unit 30, the fraction is max(60, 55) + 16 = 76 wide and the total is 24 + 4 + 76 + 8 + 34
// = 146. In a 400-pixel area it starts 127 pixels in, never less than 4.
void TFormStormCalc::layoutFormulaPanel()
{
    const QRect area = PanelFormula->contentsRect();
    auto width = [](const QLabel* label) {
        return label->text().isEmpty() ? 0 : label->fontMetrics().horizontalAdvance(label->text());
    };
    const int baseWidth = width(LabelFormulaBottom1);
    const int expWidth = width(LabelFormulaBottom2);
    const int leftWidth = width(LabelFormulaLeft) + 4;
    const int unitWidth = width(LabelFormulaRight) + 4;
    const int middleWidth = qMax(width(LabelFormulaTop), baseWidth + expWidth) + 16;
    const int total = leftWidth + 4 + middleWidth + 8 + unitWidth;
    const int x0 = area.left() + qMax(4, (area.width() - total) / 2);
    const int middleHeight = area.height() - 8;
    const int half = middleHeight / 2;
    const int midY = area.top() + 4;

    LabelFormulaLeft->setGeometry(x0, midY, leftWidth, middleHeight);
    PanelMiddle->setGeometry(x0 + leftWidth + 4, midY, middleWidth, middleHeight);
    LabelFormulaRight->setGeometry(x0 + leftWidth + 4 + middleWidth + 8, midY, unitWidth, middleHeight);

    // numerator over the whole fraction, then base and exponent centred together under the line
    LabelFormulaTop->setGeometry(0, 0, middleWidth, half - 1);
    LineFormula->setGeometry(0, half - 1, middleWidth, 2);
    PanelBottom->setGeometry(0, half + 1, middleWidth, middleHeight - half - 1);
    // The base ends where base and exponent, centred together, meet: with middle 76, base 40 and
    // exponent 15, bottom1 = (76 - 55) / 2 + 40 = 50.
    const int bottom1 = (LabelFormulaTop->width() - baseWidth - expWidth) / 2 + baseWidth;
    LabelFormulaBottom1->setGeometry(0, 0, bottom1, PanelBottom->height());
    LabelFormulaBottom2->setGeometry(bottom1, 0, qMax(expWidth + 2, middleWidth - bottom1), PanelBottom->height());
    LabelPanelCaption->setGeometry(area);
    // The caption is raised so it covers the formula labels whenever it is shown.
    LabelPanelCaption->raise();
}

// Row top in group-box pixels: row 2 starts at 50 + 2*30 = 110 and ends at rowBottom 134.
int TFormStormCalc::rowTop(int row) const
{
    return FirstRowTop + row * (RowHeight + RowGap);
}

int TFormStormCalc::rowBottom(int row) const
{
    return rowTop(row) + RowHeight;
}

// Places a caption and its input in the left or right column; a null widget is skipped. The input
// is centred in the row: 24-pixel rows and 22-pixel edits give a 1-pixel offset.
void TFormStormCalc::placeRow(QWidget* caption, QWidget* input, int row, bool left)
{
    const int top = rowTop(row);
    if (caption)
        caption->setGeometry(left ? m_lx : m_rx, top, left ? m_lw : m_rw, RowHeight);
    if (input)
        input->setGeometry(left ? m_lex : m_rex, top + (RowHeight - EditHeight) / 2, left ? m_lew : m_rew, EditHeight);
}

// First puts every row in its standard place and resets the captions, then moves and renames by
// mode and material. Several widgets share a place (row 4, and the right side of row 3), and the
// visibility flags at the end choose which one shows.
void TFormStormCalc::applyInputLayout()
{
    const StormCalcSession& s = m_session;
    const QString material = s.material.selectedItem();
    const bool ditch = material == QString::fromUtf8(RectDitch) || material == QString::fromUtf8(TrapezoidDitch);
    const bool trapezoid = material == QString::fromUtf8(TrapezoidDitch);
    auto edit = [this](Field f) { return edits[int(f)]; };

    // the standard arrangement
    placeRow(btn_RepeatYear, edit(Field::RepeatYear), 0, true);
    ComboBoxRepeatYear->setGeometry(edit(Field::RepeatYear)->geometry());
    placeRow(btn_StormTime, edit(Field::StormTime), 0, false);
    placeRow(btn_FlowArea, edit(Field::FlowArea), 1, true);
    placeRow(btn_RunoffCoefficient, edit(Field::RunoffCoefficient), 1, false);
    placeRow(btn_HengGuanPoDu, edit(Field::HengGuanPoDu), 2, true);
    placeRow(btn_CalcAreaNum, edit(Field::PipeNum), 2, false);
    placeRow(btn_Pipe, cbb_Pipe, 3, true);
    const int wideEnd = m_rx + m_rw;
    // The material box spans from the left edit column to the end of the right caption, leaving
    // the right edit column free for the check box or side slope.
    cbb_Pipe->setGeometry(m_lex, cbb_Pipe->y(), wideEnd - m_lex, EditHeight);
    placeRow(btn_BianPoXiShu, edit(Field::BianPoXiShu), 3, false);
    placeRow(nullptr, chk_CalcByInner, 3, false);
    placeRow(btn_FlowK, edit(Field::FlowK), 4, true);
    placeRow(btn_GouKuan, edit(Field::GouKuan), 4, true);
    placeRow(btn_XuanDiaoGuanPoDu, edit(Field::XuanDiaoGuanPoDu), 4, false);
    placeRow(btn_GouCuCaoXiShu, edit(Field::GouCuCaoXiShu), 4, false);
    btn_Pipe->setText(QStringLiteral("管道材质："));
    btn_CalcAreaNum->setText(QStringLiteral("管道数量n："));

    bool flowK = true, suspended = true, areaRow = true, pipeCount = true, calcByInner = true;
    bool ditchRow = false, sideSlope = false;
    switch (s.mode) {
    case 1:
        suspended = false;
        break;
    case 2:
        break;
    case 3:
        suspended = false;
        flowK = false;
        if (ditch) {
            ditchRow = true;
            calcByInner = false;
            btn_CalcAreaNum->setText(QStringLiteral("明沟数量n："));
            if (trapezoid) {
                sideSlope = true;
                // A trapezoid ditch narrows the material box to one edit width so the side-slope
                // caption fits beside it.
                cbb_Pipe->resize(m_lew, EditHeight);
            }
        }
        break;
    case 4:
        // Mode 4 keeps only the period, duration, material and slope rows, plus the ditch rows for
        // ditch materials. The material moves up to row 1.
        suspended = flowK = areaRow = pipeCount = false;
        btn_Pipe->setText(QStringLiteral("默认管道材质："));
        placeRow(btn_Pipe, cbb_Pipe, 1, true);
        cbb_Pipe->setGeometry(m_lex, cbb_Pipe->y(), wideEnd - m_lex, EditHeight);
        placeRow(nullptr, chk_CalcByInner, 1, false);
        if (ditch) {
            calcByInner = false;
            ditchRow = true;
            placeRow(btn_GouKuan, edit(Field::GouKuan), 2, true);
            placeRow(btn_HengGuanPoDu, edit(Field::HengGuanPoDu), 3, true);
            placeRow(btn_GouCuCaoXiShu, edit(Field::GouCuCaoXiShu), 2, false);
            if (trapezoid) {
                sideSlope = true;
                placeRow(btn_BianPoXiShu, edit(Field::BianPoXiShu), 3, false);
            }
        } else {
            // the slope row follows 6 pixels below the material box
            const int top = cbb_Pipe->geometry().bottom() + 1 + RowGap - (RowHeight - EditHeight) / 2;
            btn_HengGuanPoDu->move(m_lx, top);
            edit(Field::HengGuanPoDu)->move(m_lex, top + (RowHeight - EditHeight) / 2);
        }
        break;
    default:
        break;
    }

    const bool repeatList = s.repeatYearListShown;
    edit(Field::RepeatYear)->setVisible(!repeatList);
    ComboBoxRepeatYear->setVisible(repeatList);
    btn_FlowK->setVisible(flowK);
    edit(Field::FlowK)->setVisible(flowK);
    btn_XuanDiaoGuanPoDu->setVisible(suspended);
    edit(Field::XuanDiaoGuanPoDu)->setVisible(suspended);
    btn_FlowArea->setVisible(areaRow);
    edit(Field::FlowArea)->setVisible(areaRow);
    btn_RunoffCoefficient->setVisible(areaRow);
    edit(Field::RunoffCoefficient)->setVisible(areaRow);
    btn_CalcAreaNum->setVisible(pipeCount);
    edit(Field::PipeNum)->setVisible(pipeCount);
    chk_CalcByInner->setVisible(calcByInner);
    btn_GouKuan->setVisible(ditchRow);
    edit(Field::GouKuan)->setVisible(ditchRow);
    btn_GouCuCaoXiShu->setVisible(ditchRow);
    edit(Field::GouCuCaoXiShu)->setVisible(ditchRow);
    btn_BianPoXiShu->setVisible(sideSlope);
    edit(Field::BianPoXiShu)->setVisible(sideSlope);
    // Mode 4 swaps the result text for the segment panel.
    Memo_Result->setVisible(s.mode != 4);
    Panel_CalcDetail->setVisible(s.mode == 4);
}

// In mode 4 the segment panel fills the group below the slope row. With a group 430 high and the
// slope caption ending at 132, panelHeight is 290 and the panel sits at y 138, 286 pixels high.
void TFormStormCalc::FormResize()
{
    const StormCalcSession& s = m_session;
    const QString material = s.material.selectedItem();
    const bool ditch = material == QString::fromUtf8(RectDitch) || material == QString::fromUtf8(TrapezoidDitch);
    const int height = GroupBox2->height();
    const int width = GroupBox2->width();
    if (s.mode == 4) {
        const int slopeBottom = btn_HengGuanPoDu->geometry().bottom() + 1;
        const int panelHeight = qMax(0, height - slopeBottom - 8);
        Panel_CalcDetail->setGeometry(6, height - panelHeight - 2, width - 12, panelHeight - 4);
        return;
    }
    // Modes 1 to 3: the result box stands beside the inputs (central layout).
    Q_UNUSED(ditch);
}

// ---------------------------------------------------------------- paste, notices, placement

void TFormStormCalc::pasteFiltered(QLineEdit* edit, bool selection)
{
    // Keeps only digits and '.', so "12.5 mm" pastes as "12.5" and "-3" as "3". Nothing is
    // inserted when nothing is left. An insert replaces the selection, and the paste then
    // recalculates as a key release does.
    const QString text =
        QGuiApplication::clipboard()->text(selection ? QClipboard::Selection : QClipboard::Clipboard);
    QString kept;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept += c;
    }
    if (kept.isEmpty())
        return;
    edit->insert(kept);
    EditRepeatYearKeyUp();
}

void TFormStormCalc::showNotice()
{
    // The notice is taken out of the session, so each one is shown at most once. It is dropped
    // while a field is rejected.
    StormCalcSession::Notice notice = m_session.notice;
    m_session.notice = {};
    if (notice.text.isEmpty() || !m_session.rejectedField.isEmpty())
        return;
    ui().showBalloon(notice.anchor, QString(), notice.text, 5000);
}

void TFormStormCalc::showPendingBalloon(int attempts)
{
    // Retries every 50 ms until the window is exposed or the attempts run out, then waits another
    // 100 ms before showing anything.
    const bool placed = isVisible() && windowHandle() && windowHandle()->isExposed();
    if (!placed && attempts > 0) {
        QTimer::singleShot(50, this, [this, attempts] { showPendingBalloon(attempts - 1); });
        return;
    }
    if (!placed || m_destroyed)
        return;
    // One more turn of the event loop lets the window manager's move arrive.
    QTimer::singleShot(100, this, [this] {
        if (m_destroyed)
            return;
        if (!m_session.rejectedField.isEmpty())
            handle([this] { m_session.MyCalcFuncMain(); }); // the same check, now at its field
        else
            showNotice();
    });
}

// Restores the saved geometry only if at least 100 by 50 pixels of it lie on some screen, and
// never smaller than the minimum size hint. A stored maximized flag is applied even when the
// rectangle was not used.
void TFormStormCalc::restoreWindowPlacement()
{
    QRect rect;
    bool maximized = false;
    if (!SettingsStore::loadWindowPlacement(m_session.OptionsIniFile, rect, maximized))
        return;
    // A place on a screen that is no longer there keeps the default.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(rect);
        if (seen.width() >= 100 && seen.height() >= 50) {
            setGeometry(QRect(rect.topLeft(), rect.size().expandedTo(minimumSizeHint())));
            break;
        }
    }
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormStormCalc::openRainDesign()
{
    // The design window is made once, owned by this window, and refreshed from the session at
    // every opening.
    if (!m_rainDesign)
        m_rainDesign = new TFormRainDesign(m_session, this);
    m_rainDesign->show();
    m_rainDesign->raise();
    m_rainDesign->activateWindow();
    m_rainDesign->refresh();
}

// ---------------------------------------------------------------- tool windows

void TFormStormCalc::SmallToolClick(int tag)
{
    // Tag 1 opens the pipe calculator with the catalogue, the material list and selection, the
    // slope text and the rain flow. Tag 2 opens a new ditch dialog each time, starting from its
    // defaults. Other tags do nothing.
    if (tag == 1) {
        if (!m_session.pipes)
            return; // the catalogue comes with the database at start-up
        TFormPipeCalc form(*m_session.pipes, m_session.material.items, m_session.material.selected,
                           edits[int(Field::HengGuanPoDu)]->text(), m_session.AllData.A_雨水流量_ls, this);
        form.exec();
    } else if (tag == 2) {
        TFormRectDitchCalc form(this);
        form.exec();
    }
}

void TFormStormCalc::menu_PipeInfoClick()
{
    if (!m_session.pipes)
        return;
    // The info dialog is made once. When a material is saved, a recalculation runs if the session
    // reports the material as shown; otherwise the widgets are only redrawn.
    if (!m_pipeInfo) {
        m_pipeInfo = new TFormPipeInfo(*m_session.pipes, m_session.material.items, m_session.material.selected, this);
        connect(m_pipeInfo, &TFormPipeInfo::materialSaved, this, [this](const QString& name) {
            // The material list shows a new material at once, and a result of the saved
            // material is worked out again with its new values.
            const bool shown = m_session.materialSaved(name);
            if (shown)
                handle([this] { m_session.MyCalcFuncMain(); });
            else
                syncFromSession();
        });
    }
    m_pipeInfo->exec();
}

// ---------------------------------------------------------------- user formulas

void TFormStormCalc::buttonAddClick()
{
    // Without a sender, or with any tag other than 2, the dialog opens to add a formula.
    const QObject* from = sender();
    const int tag = from ? from->property("tag").toInt() : 1;
    openFormulaDialog(tag == 2 ? 2 : 1);
}

void TFormStormCalc::ButtonModifyClick()
{
    openFormulaDialog(2);
}

void TFormStormCalc::Menu_AddNewClick()
{
    openFormulaDialog(1);
}

void TFormStormCalc::menu_modifyClick()
{
    openFormulaDialog(2);
}

void TFormStormCalc::LabelGoShareClick()
{
    openFormulaDialog(1);
}

// Tag 2 modifies the current formula and any other tag adds one. The formula is saved, optionally
// shared, and then shown through handle.
void TFormStormCalc::openFormulaDialog(int tag)
{
    StormCalcSession& s = m_session;
    const auto mode = tag == 2 ? FormulaEditMode::Modify : FormulaEditMode::Add;
    if (mode == FormulaEditMode::Modify) {
        if (!s.ButtonModifyEnabled)
            return; // an automatic city: its formula is chosen by P and t, not by the user
        if (!s.CurrentFormula) {
            ui().showMessage(MsgIcon::Information, QStringLiteral("提示"), QStringLiteral("没有可修改的公式。"));
            return;
        }
        // The dialog has no place for a numerator and a denominator written as whole expressions.
        if (IsFreeFormFormula(*s.CurrentFormula)) {
            ui().showMessage(MsgIcon::Information, QStringLiteral("提示"),
                             QStringLiteral("该公式为自由格式公式（分子、分母为完整表达式），不能在此修改。\r\n"
                                            "如需改动，请删除该公式后用“添加”输入新公式。"));
            return;
        }
    }
    // The dialog is made once; prepareAdd or prepareModify resets it before each use.
    if (!m_formulaDialog)
        m_formulaDialog = new TFormAddModifyFormula(this);
    TFormAddModifyFormula* dialog = m_formulaDialog;
    if (mode == FormulaEditMode::Add)
        dialog->prepareAdd();
    else
        dialog->prepareModify(*s.CurrentFormula, s.AllData.Province, s.AllData.City);
    if (dialog->exec() != QDialog::Accepted)
        return;

    const FormulaDialogValues values = dialog->values();
    qint64 id = 0;
    try {
        copyFieldsToSession();
        id = SaveUserFormula(s, mode, values);
    } catch (const AppError& e) {
        // After a failed save the widgets are redrawn, and nothing is shared.
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        syncFromSession();
        return;
    }
    if (dialog->shareChecked()) {
        ShareRequest request;
        request.memo = dialog->memo();
        request.source = dialog->formulaSource();
        request.userLines = s.UserFormulaLines;
        request.attachments = dialog->attachments();
        request.url = QUrl(m_startup.shareUrl.isEmpty() ? QString::fromUtf8(AppConfig::ShareUploadUrl)
                                                        : m_startup.shareUrl);
        // The URL and timeout from start-up are used when given; otherwise the AppConfig defaults
        // are taken.
        request.timeoutMs = m_startup.shareTimeoutMs > 0 ? m_startup.shareTimeoutMs : AppConfig::ShareUploadTimeoutMs;
        ShareNewFormula(this, request);
    }
    handle([&] { ShowSavedFormula(s, values.province, values.city, id); });
}

void TFormStormCalc::Menu_DelCurrentFormulaClick()
{
    // An empty question means there is nothing to delete, and no confirmation is asked.
    const QString question = DeleteQuestion(m_session);
    if (question.isEmpty())
        return;
    if (!ui().confirm(MsgIcon::Question, QStringLiteral("确认"), question, false))
        return;
    handle([this] { DeleteCurrentFormula(m_session); });
}

void TFormStormCalc::menu_DelClick()
{
    Menu_DelCurrentFormulaClick();
}

void TFormStormCalc::Menu_UpdateClick()
{
    // The settings start from defaults for the program folder and take the running executable's
    // file name.
    UpdateSettings settings = UpdateSettings::defaults(m_session.AppPath);
    settings.programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    OpenUpdateWindow(this, settings);
}
