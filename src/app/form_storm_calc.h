#pragma once

#include "storm_calc_session.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QKeyEvent;
class QWidget;
class SearchComboBox;
class DetailPanel;
class TFormAddModifyFormula;
class TFormMyHint;
class TFormRainDesign;
class TFormPipeInfo;
class TFormAbout;
class TFormAreaDefine;
class QMenu;

// Where the window takes its data from. The program uses the defaults; tests point them at
// fixtures and temporary folders.
struct StormCalcStartup
{
    QString databaseSource = QStringLiteral(":/STORM"); // bytes of the formula database
    QString settingsBase;                               // base of the settings folder ("": the system's)
    QString appPath;                                    // program folder ("": the executable's)
    QString tempDir;                                    // folder of the database copy ("": the system's)
    QString shareUrl;                                   // where shared formulas go ("": AppConfig)
    int shareTimeoutMs = 0;                             // upload time-out (0: AppConfig)
};

// The main window: formula choice in the upper half, inputs and results in the lower half.
// All state lives in the session; the window forwards events to it and shows its state.
class TFormStormCalc : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormStormCalc(const StormCalcStartup& startup = {}, QWidget* parent = nullptr);
    ~TFormStormCalc() override;

    StormCalcSession& session() { return m_session; }
    bool startupFailed() const { return m_startupFailed; }
    bool startupDone() const { return m_startupDone; }
    bool showAreaPicture() const;
    TFormMyHint* hintWindow() const { return m_hint; }
    TFormRainDesign* rainDesignWindow() const { return m_rainDesign; }
    TFormAreaDefine* areaWindow() const { return m_areaDefine; }
    TFormAbout* aboutBox() const { return m_about; }
    QMenu* formulaPopupMenu() const { return PopupMenuFormula; }

    // 工具 menu: intensity curves and the Chicago design storm of the city shown.
    void openRainDesign();
    // The segment table of mode 4 with its buttons, menu and dialogs.
    DetailPanel* detailPanel() const { return m_detail; }
    TFormAddModifyFormula* formulaDialog() const { return m_formulaDialog; }

public slots:
    // Add (tag 1) or Modify (tag 2) after the sender's "tag" property; Add without one.
    void buttonAddClick();
    void ButtonModifyClick();
    void Menu_AddNewClick();
    void menu_modifyClick();
    void LabelGoShareClick();
    void Menu_DelCurrentFormulaClick();
    void menu_DelClick();

public:
    // Shows the session's state in the widgets.
    void syncFromSession();
    // Runs the deferred start-up now (normally queued by the first show).
    void DeferredStartup();
    // Settings, database and temporary copy at the end of the run; runs once.
    void FormDestroy();

public slots:
    // Help menu "检查更新...": asks the maker's server for a newer version and offers to install it.
    void Menu_UpdateClick();
    // 工具 menu: tag 1 "雨水管优化计算" (N12), tag 2 "矩形(梯形)明沟计算" (N13). Modal; the
    // window is freed when it closes.
    void SmallToolClick(int tag);
    // 文件 menu "编辑管道参数": the editor, created at the first opening and kept.
    void menu_PipeInfoClick();

public:
    TFormPipeInfo* pipeInfoWindow() const { return m_pipeInfo; }
    // Menu commands (menu construction and their handlers live in form_storm_calc_menus.cpp).
    void Menu_AboutClick();
    void ShowAboutBox(const QString& version, const QString& count, const QString& date);
    void Menu_help1Click();
    void Menu_AddQQClick();
    void Menu_ExitClick();
    void menu_ShowAreaDefineClick();
    // Formula picture in the format of the command's tag (1 BMP, 2 JPG, 3 PNG).
    void BMP1Click(int tag);
    // Area picture of a province and city; true when one is shown.
    bool ShowAreaPicture(const QString& province, const QString& city);

signals:
    void startupFinished();
    // The database could not be opened: the program has to end now.
    void startupAborted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildMenu();
    void buildFormulaPopupMenu();
    void syncMenuStates();
    void followCityLoad();
    void buildUpperHalf(QWidget* parent);
    void buildLowerHalf(QWidget* parent);
    void buildSegmentPanel();
    QPushButton* captionButton(int tag, const QString& caption, const QString& name);
    QLineEdit* inputEdit(Field field, const QString& placeholder);

    // Copies the edits into the session, runs the handler, shows errors and the new state.
    void handle(const std::function<void()>& work);
    void copyFieldsToSession();

    void syncCombo(QComboBox* box, ComboState& state, bool editable);
    void syncFormulaPanel();
    void layoutFormulaPanel();
    void applyInputLayout();
    void FormResize();
    void placeRow(QWidget* caption, QWidget* input, int row, bool left);
    int rowTop(int row) const;
    int rowBottom(int row) const;

    void RadioButton1Click(int mode);
    void btn_RepeatYearClick(QPushButton* button);
    static bool EditFlowKKeyPress(const QKeyEvent* event); // true: the key may type
    void EditRepeatYearKeyUp();
    void chk_ShowMainFOnlyClick();
    // Pasting into a number edit lets through what typing would, then recalculates.
    void pasteFiltered(QLineEdit* edit, bool selection);
    // The session's notice as a balloon at its control, unless a rejected field has one.
    void showNotice();
    // The balloon of the start-up, once the window stands at its place on the screen.
    void showPendingBalloon(int attempts);
    void restoreWindowPlacement();
    void openFormulaDialog(int tag);

    StormCalcSession m_session;
    StormCalcStartup m_startup;
    bool m_syncing = false;
    bool m_startupScheduled = false;
    bool m_startupDone = false;
    bool m_startupFailed = false;
    bool m_databaseLoaded = false;
    bool m_destroyed = false;

    // upper half
    QGroupBox* GroupBox1 = nullptr;
    SearchComboBox* cbb_Province = nullptr;
    SearchComboBox* cbb_City = nullptr;
    QComboBox* ComboBoxFormulaInCity = nullptr;
    QLabel* Label_Notice = nullptr;
    QCheckBox* chk_ShowMainFOnly = nullptr;
    QPushButton* buttonAdd = nullptr;
    QPushButton* ButtonModify = nullptr;
    QFrame* PanelFormula = nullptr;
    QLabel* LabelFormulaLeft = nullptr;
    QWidget* PanelMiddle = nullptr;
    QLabel* LabelFormulaTop = nullptr;
    QFrame* LineFormula = nullptr;
    QWidget* PanelBottom = nullptr;
    QLabel* LabelFormulaBottom1 = nullptr;
    QLabel* LabelFormulaBottom2 = nullptr;
    QLabel* LabelFormulaRight = nullptr;
    QLabel* LabelPanelCaption = nullptr;

    // lower half
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton[4] = {};
    QPushButton* btn_RepeatYear = nullptr;
    QPushButton* btn_StormTime = nullptr;
    QPushButton* btn_FlowK = nullptr;
    QPushButton* btn_FlowArea = nullptr;
    QPushButton* btn_RunoffCoefficient = nullptr;
    QPushButton* btn_CalcAreaNum = nullptr;
    QPushButton* btn_HengGuanPoDu = nullptr;
    QPushButton* btn_XuanDiaoGuanPoDu = nullptr;
    QPushButton* btn_Pipe = nullptr;
    QPushButton* btn_GouKuan = nullptr;
    QPushButton* btn_GouCuCaoXiShu = nullptr;
    QPushButton* btn_BianPoXiShu = nullptr;
    QLineEdit* edits[int(Field::Count)] = {};
    QComboBox* cbb_Pipe = nullptr;
    QCheckBox* chk_CalcByInner = nullptr;
    QComboBox* ComboBoxRepeatYear = nullptr;
    QPlainTextEdit* Memo_Result = nullptr;
    QWidget* Panel_CalcDetail = nullptr;
    QWidget* Panel_CalcDetailTop = nullptr;
    QTableWidget* SG_DetailCalc = nullptr;
    QWidget* Panel_CalcDetailBottom = nullptr;
    QPushButton* detailButtons[6] = {};

    // columns of the input rows: caption and input of the left and the right column
    int m_lx = 0, m_lw = 0, m_lex = 0, m_lew = 0, m_rx = 0, m_rw = 0, m_rex = 0, m_rew = 0;

    QAction* menu_ShowAreaDefine = nullptr;
    QAction* menu_PipeInfo = nullptr;
    QAction* Menu_Exit = nullptr;
    QAction* BMP2 = nullptr;
    QAction* mniJPG2 = nullptr;
    QAction* mniPNG2 = nullptr;
    QAction* Menu_AddNew = nullptr;
    QAction* menu_modify = nullptr;
    QAction* menu_Del = nullptr;
    QAction* N12 = nullptr;
    QAction* N13 = nullptr;
    QAction* mni_RainCurve = nullptr;
    QAction* Menu_help1 = nullptr;
    QAction* Menu_Update = nullptr;
    QAction* Menu_AddQQ = nullptr;
    QAction* Menu_About = nullptr;
    QMenu* PopupMenuFormula = nullptr;
    QAction* BMP1 = nullptr;
    QAction* JPG1 = nullptr;
    QAction* PNG1 = nullptr;
    QAction* N5 = nullptr;
    QAction* Menu_DelCurrentFormula = nullptr;
    TFormAbout* m_about = nullptr;
    TFormAreaDefine* m_areaDefine = nullptr;
    int m_shownCityLoads = 0;
    TFormMyHint* m_hint = nullptr;
    TFormRainDesign* m_rainDesign = nullptr;
    TFormAddModifyFormula* m_formulaDialog = nullptr;
    QLabel* LabelGoShare = nullptr;
    QString m_shownResult;
    TFormPipeInfo* m_pipeInfo = nullptr;
    DetailPanel* m_detail = nullptr;
};
