#pragma once

#include "all_data.h"
#include "city_formula_set.h"
#include "formula_db.h"
#include "formula_object.h"
#include "formula_text.h"
#include "pair_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PipeCatalog;

// State of a drop-down box as the window shows it: the items, the selected one and the text.
struct ComboState
{
    QStringList items;
    int selected = -1; // -1: nothing selected (the user is typing, or the list is empty)
    QString text;      // the edit text of an editable box
    bool enabled = true;
    bool dropDown = false; // the list was asked to drop down (the window resets it after showing)

    QString selectedItem() const { return selected >= 0 && selected < items.size() ? items.at(selected) : QString(); }
    void select(int index);
    void setItems(const QStringList& list);
};

// The formula panel: the five captions and the states that hide parts of it.
struct FormulaPanelState
{
    bool visible = false;
    FormulaCaptions captions;
    bool leftVisible = true;
    bool unitVisible = true;
    bool middleVisible = true;
    QString caption; // the panel's own caption ("没有对应的公式", "直接查表" state)
};

// The number inputs of the lower panel, in the order of their edits.
enum class Field
{
    RepeatYear,
    StormTime,
    FlowK,
    FlowArea,
    RunoffCoefficient,
    PipeNum,
    HengGuanPoDu,
    XuanDiaoGuanPoDu,
    GouKuan,
    GouCuCaoXiShu,
    BianPoXiShu,
    Count
};
QString fieldEditName(Field field); // object name of the edit, e.g. "EditRepeatYear"

// Whether a coefficient of the formula holds P or t (never for a free-form formula, "@").
bool CoefficientsDependOnPT(const TFormulaObject& f);
// A1, b, n (and A1·C of style two) of an interpolating city at P, linear between the return
// periods of the conditions of lower and upper; writes them into out. Throws AppError.
void InterpolateCoefficients(const TFormulaObject& lower, const TFormulaObject& upper, double P, TFormulaObject& out);

inline constexpr const char* RectDitch = "矩形明沟";
inline constexpr const char* TrapezoidDitch = "梯形明沟";

// Everything the main window knows apart from its widgets: the database, region lists, the city
// formula set, the inputs, the calculation record and text. The window forwards its events here
// and shows the resulting state; the command line drives the same object without a window.
class StormCalcSession
{
public:
    StormCalcSession();
    ~StormCalcSession();

    // ---- locations and database ----
    QString AppPath;
    QString UserFormulaFile;
    QString StormDbFile;
    QString OptionsIniFile;
    QByteArray passPhrase;
    bool IsLoading = true;

    FormulaDb db;
    QString FormulaCount;
    QString DbLastUpdate;
    QStringList UserFormulaLines;

    // Writes the database bytes to a fresh "tmp" file in tempDir (empty: the system's) and
    // remembers it as StormDbFile; LoadFormulaDatabase removes its name once the connection is
    // open. Throws AppError when the file cannot be written.
    void writeDatabaseCopy(const QByteArray& data, const QString& tempDir = {});
    // Closes the connection and deletes the temporary copy.
    void shutdown();

    // Opens the database and fills the province list. False when the program must end
    // (missing file, no connection, wrong version); the message has been shown then.
    // Other failures throw AppError.
    bool LoadFormulaDatabase();
    // Why LoadFormulaDatabase ended the program without a message (another version's data);
    // empty otherwise. The command line prints it.
    QString LoadFailure;

    // ---- region lists ----
    PairList ProvincePairs;
    PairList CityPairs;
    ComboState province;
    ComboState city;

    void BuildProvinceList();
    void cbb_ProvinceChange();
    void LoadCityList(const QString& provinceName);
    void cbb_CityChange();
    void cbb_ProvinceDropDown();
    void cbb_CityDropDown();
    // The user picked an item / typed a text in a box.
    void selectProvince(int index);
    void selectCity(int index);
    void provinceTextEdited(const QString& text);
    void cityTextEdited(const QString& text);
    bool selectProvinceByName(const QString& name);
    bool selectCityByName(const QString& name);

    // ---- city formula set ----
    FormulaList CityFormulas;
    QString FormulaSetProvince;
    QString FormulaSetCity;
    struct FormulaItem
    {
        QString text;
        TFormulaObject* record = nullptr;
    };
    QList<FormulaItem> formulaItems;
    int formulaSelected = -1;
    bool formulaBoxEnabled = true;
    QString formulaBoxHint;
    QString Label_Notice = QStringLiteral("出处：");
    FormulaPanelState panel;
    bool ButtonModifyEnabled = true;
    bool chk_ShowMainFOnly = false;
    ComboState ComboBoxRepeatYear; // shown in place of EditRepeatYear while `repeatYearListShown`
    bool repeatYearListShown = false;
    bool focusMainFormulaOption = false; // the window moves the focus there and clears the flag
    int cityLoads = 0;                   // runs of LoadCityFormulaSet; the window follows each with the area picture

    void LoadCityFormulaSet();
    void ComboBoxFormulaInCityChange();
    void selectFormula(int index);
    void setShowMainFormulaOnly(bool on); // click of the check box: reloads the city
    void ComboBoxRepeatYearChange(int index);

    // ---- inputs ----
    int mode = 1;
    QString fields[int(Field::Count)];
    QString& field(Field f) { return fields[int(f)]; }
    const QString& field(Field f) const { return fields[int(f)]; }
    QString btn_StormTimeCaption = QStringLiteral("降雨历时t(分钟)：");
    QString btn_HengGuanPoDuCaption = QStringLiteral("排出管坡度(‰)：");
    ComboState material;
    bool chk_CalcByInner = false;

    // Fills the material list from the catalogue and selects the first entry.
    void fillMaterialList();
    // Mode button click: defaults of the mode, material selection and ditch entries, then
    // the material layout and two calculations.
    void RadioButton1Click(int newMode);
    // Material change or inner-diameter click: recalculates (the window lays out the inputs).
    void cbb_PipeChange();
    bool materialIsDitch() const;
    // The pipe editor saved a material: a new one joins the list at once (ahead of the ditch
    // entries). True when it is the selected material, whose results are then out of date.
    bool materialSaved(const QString& name);

    // ---- calculation ----
    TAllData AllData;
    QString CalcText;
    QString resultText; // what the result box shows
    TFormulaObject SpareFormula;
    TFormulaObject* CurrentFormula = nullptr;
    std::function<int(const QString&)> textWidth; // pixel width of a text in the result box's font
    std::unique_ptr<PipeCatalog> pipes;

    void MyCalcFuncMain();
    bool CheckInputField(Field f, double& value, bool zeroForbidden, const QString& fieldName);
    void CalcByFormula();

    // Formula choice of automatic cities.
    void SelectFormulaByCondition();
    void EvalIntervalVariables();
    QString EvalCoefficient(const QString& coefficient);
    void InterpolateFormula(const TFormulaObject& lower, const TFormulaObject& upper);
    void CalcByConditionFormula();
    void CalcByInterpolation();
    void CalcByTableLookup();

    // Report sections.
    void AppendFormulaSection();
    void ReportTableLookup(double q);

    // ---- keeping what the window shows and what is calculated together ----
    // Edit of the field whose check failed in the last calculation ("": none failed).
    QString rejectedField;
    // A hint the window shows at a control after the event that raised it (the calculations in
    // between would hide it at once); empty text: none.
    struct Notice
    {
        QString anchor; // object name of the control
        QString text;
    };
    Notice notice;
    QString CityPairsProvince; // province whose cities the city box lists
    QString lastCity;          // the city last selected from the list

    // Draws the selected formula item's formula in the panel, whatever the inputs hold (the
    // placeholder of an automatic city: empty captions until the calculation chooses).
    void showSelectedFormula();
    // A city with a return-period list: P stays when the list holds it (or else `fallback`);
    // otherwise the first entry is taken and a notice says so.
    void matchRepeatYearToList(const QString& fallback = {});
    // Enter in a region box: the item that matches is taken; none brings the last valid
    // selection back; several leave the list open to choose from.
    void provinceEnter();
    void cityEnter();

private:
    QString m_ownCopy; // the copy writeDatabaseCopy made, which the connection may unname
    void clearFormulaSet();
    // Intensities and flows of AllData that overflowed are an error, not a result.
    void requireFiniteFlows() const;
    void buildFormulaCaptions();
    void setPlaceholderCaption(const QString& caption);
    int measure(const QString& text) const;
    int calcTypeOfCity(int* autocityId = nullptr);
};
