/*
 * Holds the main window's state for the storm flow calculation and drives it: the formula
 * database, the province, city, formula, repeat-year and material box states, the edit texts, and
 * the result record AllData with its report text CalcText. Selection flows from loading through
 * the province list, province change, the city list, city change and the city's formula set to the
 * formula box change, and every path ends in MyCalcFuncMain. MyCalcFuncMain validates the fields,
 * picks a formula by the city's calc type (selected, interpolated, by condition or by table), and
 * fills intensities and flows. CurrentFormula points either into CityFormulas, which the formula
 * box items also point into, or at SpareFormula for evaluated and interpolated formulas. For that
 * reason clearing the set must also null it and empty the box.
 */
#include "storm_calc_session.h"

#include "app_config.h"
#include "app_error.h"
#include "calc_drainage.h"
#include "condition.h"
#include "finite_check.h"
#include "formula.h"
#include "numbers.h"
#include "paths.h"
#include "pipe_catalog.h"
#include "pipe_info_editor.h"
#include "region_lists.h"
#include "ui_services.h"
#include "user_formula_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {
// Report lines in CalcText end with CR LF.
const QString CRLF = QStringLiteral("\r\n");

// Reads a coefficient or typed number the way the program's number fields do.
bool parseNumber(const QString& text, double& value)
{
    // Accepts an optional sign, digits with an optional point or a leading point, and an optional
    // exponent, after trimming. "5.", ".5" and "1e3" pass, while "." and "1,000" fail. An
    // overflowing exponent such as 1e400 is refused by the ok flag or the finite check.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Coefficients of interpolated formulas must be plain numbers. Anything else stops the calculation
// with AppError.
double numberOf(const QString& text)
{
    double v = 0;
    if (!parseNumber(text, v))
        throw AppError(QStringLiteral("'%1' 不是有效的数值").arg(text));
    return v;
}
} // namespace

// Any letter P or T, in either case, in a1, c, a1c, b or n counts, so "1.2+0.5lgP" depends on P.
// The model and EvalIntervalVariables use this to decide whether coefficients must be evaluated
// per (P, t).
bool CoefficientsDependOnPT(const TFormulaObject& f)
{
    // A free-form formula is one expression in P and t; its texts are no single coefficients.
    if (f.a1.trimmed() == QLatin1String("@"))
        return false;
    static const QRegularExpression pt(QStringLiteral("[PpTt]"));
    return f.a1.contains(pt) || f.c.contains(pt) || f.a1c.contains(pt) || f.b.contains(pt) || f.n.contains(pt);
}

// Linear in P between the two formulas' condition numbers, and extrapolated outside them. With
// lower P = 2, a1 = 10 and upper P = 5, a1 = 16, P = 3 gives 10 + (6/3)·1 = 12. c and the fields
// other than a1, b, n and a1c are left as out had them.
void InterpolateCoefficients(const TFormulaObject& lower, const TFormulaObject& upper, double P, TFormulaObject& out)
{
    const double x1 = ConditionNumber(lower.A_condition);
    const double x2 = ConditionNumber(upper.A_condition);
    if (x2 == x1)
        throw AppError(QStringLiteral("插值公式的重现期相同（P=%1），无法插值").arg(FormatG(x1)));
    auto interpolate = [&](const QString& a, const QString& b) {
        const double y1 = numberOf(a);
        const double y2 = numberOf(b);
        return FormatShort(y1 + (y2 - y1) / (x2 - x1) * (P - x1));
    };
    out.a1 = interpolate(lower.a1, upper.a1);
    out.b = interpolate(lower.b, upper.b);
    out.n = interpolate(lower.n, upper.n);
    // Style two carries A1·C beside A1; it has to move with A1 or the formula mixes two periods.
    if (lower.Formula_Type & 512)
        out.a1c = interpolate(lower.a1c, upper.a1c);
    else
        out.a1c = lower.a1c;
}

void ComboState::select(int index)
{
    // An out-of-range index clears the selection but leaves the old text in place.
    selected = index >= 0 && index < items.size() ? index : -1;
    if (selected >= 0)
        text = items.at(selected);
}

void ComboState::setItems(const QStringList& list)
{
    // The selection is cleared, but the typed text is kept.
    items = list;
    selected = -1;
}

QString fieldEditName(Field field)
{
    // Indexed by the Field value, so this list must keep the order of the Field enum.
    static const char* names[] = {"EditRepeatYear",    "EditStormTime",         "EditFlowK",
                                  "EditFlowArea",      "EditRunoffCoefficient", "EditPipeNum",
                                  "EditHengGuanPoDu",  "EditXuanDiaoGuanPoDu",  "EditGouKuan",
                                  "EditGouCuCaoXiShu", "EditBianPoXiShu"};
    return QString::fromLatin1(names[int(field)]);
}

StormCalcSession::StormCalcSession() : passPhrase(AppConfig::DatabasePassPhrase)
{
    // Design defaults of the edits.
    field(Field::RepeatYear) = QStringLiteral("5");
    field(Field::StormTime) = QStringLiteral("5");
    field(Field::FlowK) = QStringLiteral("1");
    field(Field::FlowArea) = QStringLiteral("500");
    field(Field::RunoffCoefficient) = QStringLiteral("0.65");
    field(Field::PipeNum) = QStringLiteral("1");
    field(Field::HengGuanPoDu) = QStringLiteral("10");
    field(Field::XuanDiaoGuanPoDu) = QStringLiteral("10");
    field(Field::GouKuan) = QStringLiteral("0.40");
    field(Field::GouCuCaoXiShu) = QStringLiteral("0.013");
    field(Field::BianPoXiShu) = QStringLiteral("2.0");
    province.enabled = false;
    city.enabled = false;
    // The default width is 12 units per character, which measure() and the report padding use.
    textWidth = [](const QString& s) { return int(s.size()) * 12; };
}

StormCalcSession::~StormCalcSession() = default;

// ---------------------------------------------------------------- locations and database

void StormCalcSession::writeDatabaseCopy(const QByteArray& data, const QString& tempDir)
{
    // The error text is read before close and before removing the partial file. A copy that was
    // written is recorded in m_ownCopy as well, so LoadFormulaDatabase can tell it apart from a
    // file the program did not write.
    const QString path = Paths::createTempFile(tempDir);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        throw AppError(QStringLiteral("无法写入临时数据库文件 %1：%2").arg(path, reason));
    }
    file.close();
    StormDbFile = path;
    m_ownCopy = path;
}

void StormCalcSession::shutdown()
{
    // The file is closed before it is removed.
    if (db.isOpen())
        db.close();
    if (!StormDbFile.isEmpty())
        QFile::remove(StormDbFile);
}

bool StormCalcSession::LoadFormulaDatabase()
{
    // A reload (after the user's formulas changed) keeps the open connection: our own copy has
    // no name any more once opened.
    const bool open = db.isOpen();
    // Presence is checked only for a closed connection, because an open own copy may no longer
    // exist by name.
    if (!open && (StormDbFile.isEmpty() || !QFileInfo::exists(StormDbFile))) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("信息"),
                         QStringLiteral("程序文件损坏，请重新下载新程序文件！"));
        return false;
    }
    try {
        // Our own copy loses its name once opened: it cannot outlive a killed program. Each
        // program has its own copy, so two programs never share one.
        if (!open)
            db.open(StormDbFile, passPhrase, !m_ownCopy.isEmpty() && StormDbFile == m_ownCopy);
        // The options table's first row must carry the program version and its second row the
        // update date.
        db.query(QStringLiteral("SELECT * FROM options"));
        if (!db.hasRows())
            throw AppError(QStringLiteral("公式数据库缺少版本信息"));
        if (db.text("value") != QLatin1String(AppConfig::ProgramVersion)) {
            LoadFailure = QStringLiteral("公式数据库的版本（%1）与程序版本（%2）不符")
                              .arg(db.text("value"), QLatin1String(AppConfig::ProgramVersion));
            db.close();
            // A version mismatch returns false with LoadFailure set and no message box. Every
            // other failure shows an error.
            return false; // another program version's data: end without a word
        }
        db.next();
        if (db.eof())
            throw AppError(QStringLiteral("公式数据库缺少数据更新日期"));
        DbLastUpdate = db.text("value");
        db.query(QStringLiteral("SELECT count(*) FROM storm"));
        FormulaCount = db.text(0);
    } catch (const AppError& e) {
        db.close();
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        return false;
    }
    // The province list is built only after the database checks pass.
    BuildProvinceList();
    return true;
}

// ---------------------------------------------------------------- region lists

void StormCalcSession::BuildProvinceList()
{
    // The user formula file is reread only when it exists. Otherwise the lines read earlier stay
    // in use.
    if (QFileInfo::exists(UserFormulaFile))
        UserFormulaLines = ReadUserFormulaFile(UserFormulaFile);
    BuildProvincePairs(db, UserFormulaLines, ProvincePairs);
    const QString previous = province.selectedItem();
    province.setItems(ProvincePairs.names());
    if (!province.items.isEmpty()) {
        // A reload keeps the previous province when it is still listed, and falls back to the
        // first. select() does not run the change handler, so it is called here.
        const int again = previous.isEmpty() ? -1 : province.items.indexOf(previous);
        province.select(again >= 0 ? again : 0);
        cbb_ProvinceChange();
    }
}

void StormCalcSession::cbb_ProvinceChange()
{
    // Both formula set names are cleared first, so a change that never gets as far as setting them
    // leaves the display empty.
    FormulaSetProvince.clear();
    FormulaSetCity.clear();
    // Unselected means the user is typing. The list narrows to the matching names and drops down,
    // and the city box and formula set are left as they are.
    if (province.selected < 0) {
        const QString typed = province.text.trimmed();
        if (!typed.isEmpty()) {
            province.items = ProvincePairs.namesMatching(SearchKey(typed));
        } else {
            province.text.clear();
            province.items = ProvincePairs.names();
        }
        province.dropDown = true;
        return;
    }
    const QString name = province.selectedItem().trimmed();
    // An unknown province leaves FormulaSetProvince empty, so the formula set that follows loads
    // nothing.
    if (ProvincePairs.containsName(name))
        FormulaSetProvince = name;
    LoadCityList(name);
    if (city.items.isEmpty())
        LoadCityFormulaSet(); // no city: the formula display is cleared
}

void StormCalcSession::LoadCityList(const QString& provinceName)
{
    if (province.items.isEmpty())
        return;
    BuildCityPairs(db, UserFormulaLines, provinceName, CityPairs);
    // provinceEnter reads CityPairsProvince to restore the province whose cities are listed.
    CityPairsProvince = provinceName;
    city.setItems(CityPairs.names());
    city.text.clear();
    if (!city.items.isEmpty()) {
        city.select(0);
        cbb_CityChange();
    }
}

void StormCalcSession::cbb_CityChange()
{
    // While typing: empty text shows the full list without reloading. Other text narrows the list
    // and reloads the set named by FormulaSetProvince and FormulaSetCity as they stand.
    if (city.selected < 0) {
        const QString typed = city.text.trimmed();
        if (typed.isEmpty()) {
            city.items = CityPairs.names();
            city.dropDown = true;
            return;
        }
        city.items = CityPairs.namesMatching(SearchKey(typed));
        city.dropDown = true;
        LoadCityFormulaSet();
        return;
    }
    FormulaSetCity = city.selectedItem().trimmed();
    FormulaSetProvince = province.selectedItem().trimmed();
    // cityEnter uses lastCity to return to this city after a search that matched nothing.
    lastCity = city.selectedItem();
    // An unknown city clears FormulaSetCity, and LoadCityFormulaSet then hides the panel.
    if (!CityPairs.containsName(FormulaSetCity))
        FormulaSetCity.clear();
    LoadCityFormulaSet();
}

// A list narrowed by an earlier search opens complete again once an item is selected.
static void restoreFullList(ComboState& box, const PairList& pairs)
{
    // The selected item is found again by its text. If the full list lacks it, the selection
    // becomes −1.
    if (box.selected >= 0) {
        const QString keep = box.selectedItem();
        box.items = pairs.names();
        box.selected = int(box.items.indexOf(keep));
    }
}

void StormCalcSession::cbb_ProvinceDropDown()
{
    restoreFullList(province, ProvincePairs);
}

void StormCalcSession::cbb_CityDropDown()
{
    restoreFullList(city, CityPairs);
}

void StormCalcSession::selectProvince(int index)
{
    province.select(index);
    cbb_ProvinceChange();
}

void StormCalcSession::selectCity(int index)
{
    city.select(index);
    cbb_CityChange();
}

void StormCalcSession::provinceTextEdited(const QString& text)
{
    province.selected = -1;
    province.text = text;
    cbb_ProvinceChange();
}

void StormCalcSession::cityTextEdited(const QString& text)
{
    city.selected = -1;
    city.text = text;
    cbb_CityChange();
}

bool StormCalcSession::selectProvinceByName(const QString& name)
{
    // Unlike selectProvince, this runs no change handler. A name not in the list clears the
    // selection.
    province.select(province.items.indexOf(name));
    return province.selected >= 0;
}

bool StormCalcSession::selectCityByName(const QString& name)
{
    // As with the province, no change handler runs here.
    city.select(city.items.indexOf(name));
    return city.selected >= 0;
}

// ---------------------------------------------------------------- city formula set

void StormCalcSession::clearFormulaSet()
{
    // CurrentFormula may point into CityFormulas, so it is nulled before the set is cleared.
    CurrentFormula = nullptr;
    // The box's items point into the set: they go with it.
    formulaItems.clear();
    formulaSelected = -1;
    CityFormulas.clear();
    panel.captions = {};
}

void StormCalcSession::LoadCityFormulaSet()
{
    // cityLoads counts every call, including those that only clear the display.
    ++cityLoads;
    clearFormulaSet();
    if (FormulaSetProvince.isEmpty() || FormulaSetCity.isEmpty()) {
        resultText.clear();
        Label_Notice.clear();
        panel.visible = false;
        return;
    }
    panel.visible = true;
    LoadCityFormulas(db, UserFormulaLines, FormulaSetProvince, FormulaSetCity, CityFormulas);

    // Item numbers start at 1, and each item points at its record in CityFormulas, so item
    // positions match CityFormulas indices until items are removed.
    for (size_t k = 0; k < CityFormulas.size(); ++k)
        formulaItems.append({FormulaItemText(int(k) + 1, CityFormulas[k]->A_title), CityFormulas[k].get()});

    repeatYearListShown = false;
    formulaBoxEnabled = true;
    ButtonModifyEnabled = true;
    Label_Notice = QStringLiteral("[%1-%2] 共包括%3个公式")
                       .arg(FormulaSetProvince, FormulaSetCity)
                       .arg(qsizetype(CityFormulas.size()));

    const AutoCityRow autoRow = LookupAutoCity(db, FormulaSetProvince, FormulaSetCity);
    if (autoRow.exists) {
        Label_Notice += QStringLiteral(" [按P-t自动选择]");
        // An automatic city gets a final placeholder item with no record. setPlaceholderCaption
        // renames this last item to show how the driver found its formula.
        formulaItems.append({QStringLiteral("临时"), nullptr});
        formulaBoxEnabled = false;
        // With the main-formula-only option on, the driver uses calc type 0. The placeholder and
        // every formula whose n holds an upper-case P are removed. If any item is a main formula
        // ("总公式"), only those remain.
        if (chk_ShowMainFOnly) {
            for (int i = int(formulaItems.size()) - 1; i >= 0; --i) {
                const FormulaItem& item = formulaItems.at(i);
                if (item.text.trimmed().contains(QStringLiteral("临时")) ||
                    (item.record && item.record->n.trimmed().contains(QLatin1Char('P'))))
                    formulaItems.removeAt(i);
            }
            const bool anyMain = std::any_of(formulaItems.cbegin(), formulaItems.cend(), [](const FormulaItem& it) {
                return it.text.trimmed().contains(QStringLiteral("总公式"));
            });
            if (anyMain) {
                for (int i = int(formulaItems.size()) - 1; i >= 0; --i) {
                    if (!formulaItems.at(i).text.contains(QStringLiteral("总公式")))
                        formulaItems.removeAt(i);
                }
            }
            formulaBoxEnabled = true;
            // If nothing remains, the notice is shown and the set ends here without a selection or
            // a calculation.
            if (formulaItems.isEmpty()) {
                ui().showMessage(MsgIcon::None, QString::fromUtf8(AppConfig::ProductTitle), Label_Notice);
                return;
            }
        }
        ButtonModifyEnabled = false;
    }

    const int calcType = autoRow.exists ? autoRow.calcType : 0;
    if (calcType == 4) {
        // Calc type 4 offers only the periods of the city's formulas, and the P field is made to
        // match one of them.
        ComboBoxRepeatYear.setItems(RepeatYearList(CityFormulas));
        matchRepeatYearToList();
        repeatYearListShown = true;
    }

    // A calc type 1 or 4 city is not compatible with the option, so the option is turned off and
    // the city is reloaded. When the nested reload returns, this call goes on to select the first
    // item of the reloaded list.
    if (chk_ShowMainFOnly && (calcType == 1 || calcType == 4)) {
        focusMainFormulaOption = true;
        chk_ShowMainFOnly = false;
        cbb_CityChange();
        ui().showMessage(MsgIcon::Warning, QStringLiteral("注意"),
                         province.selectedItem() + QStringLiteral("-") + city.selectedItem() +
                             QStringLiteral(" 不包含总公式!\r\n总公式优先选项已取消！"));
    }

    if (!formulaItems.isEmpty())
        formulaSelected = 0;
    ComboBoxFormulaInCityChange();
}

void StormCalcSession::ComboBoxFormulaInCityChange()
{
    // An empty box runs no calculation.
    if (formulaItems.isEmpty())
        return;
    if (formulaSelected >= 0 && formulaSelected < formulaItems.size())
        formulaBoxHint = formulaItems.at(formulaSelected).text;
    showSelectedFormula();
    MyCalcFuncMain();
}

void StormCalcSession::selectFormula(int index)
{
    // An invalid index selects nothing, and the driver then stops at the null record.
    formulaSelected = index >= 0 && index < formulaItems.size() ? index : -1;
    ComboBoxFormulaInCityChange();
}

void StormCalcSession::setShowMainFormulaOnly(bool on)
{
    chk_ShowMainFOnly = on;
    // The item list depends on the option, so the city's set is rebuilt.
    cbb_CityChange();
}

void StormCalcSession::ComboBoxRepeatYearChange(int index)
{
    ComboBoxRepeatYear.select(index);
    // P is copied only from a valid list item. Otherwise the typed P stays.
    if (ComboBoxRepeatYear.selected >= 0)
        field(Field::RepeatYear) = ComboBoxRepeatYear.selectedItem();
    MyCalcFuncMain();
}

// ---------------------------------------------------------------- modes and materials

void StormCalcSession::fillMaterialList()
{
    // Entries the catalog passes back as ignored are each reported in a warning, and the first
    // material is selected.
    pipes = std::make_unique<PipeCatalog>(db, AppPath + QStringLiteral("自定义管道.ini"));
    QStringList ignored;
    material.setItems(pipes->materialList(&ignored));
    for (const QString& message : ignored)
        ui().showMessage(MsgIcon::Warning, QStringLiteral("提示"), message);
    if (!material.items.isEmpty())
        material.select(0);
}

bool StormCalcSession::materialIsDitch() const
{
    const QString m = material.selectedItem();
    return m == QString::fromUtf8(RectDitch) || m == QString::fromUtf8(TrapezoidDitch);
}

void StormCalcSession::RadioButton1Click(int newMode)
{
    // Modes other than 1 to 4 are ignored.
    if (newMode < 1 || newMode > 4)
        return;
    // The P from before the reset is kept as the fallback for the repeat-year list.
    const QString previousP = field(Field::RepeatYear);
    mode = newMode;
    btn_StormTimeCaption = QStringLiteral("降雨历时t(分钟)：");
    btn_HengGuanPoDuCaption = QStringLiteral("排出管坡度(‰)：");
    auto& f = fields;
    auto set = [&f](Field which, const char* text) { f[int(which)] = QString::fromUtf8(text); };
    // Each mode resets only its own edits. For example, modes 1 and 2 leave the ditch width and
    // roughness as they were.
    switch (mode) {
    case 1:
    case 2:
        set(Field::RepeatYear, "5");
        set(Field::StormTime, "5");
        set(Field::RunoffCoefficient, "1.00");
        set(Field::HengGuanPoDu, "10.0");
        set(Field::PipeNum, "1");
        set(Field::FlowK, "1.0");
        if (mode == 2)
            set(Field::XuanDiaoGuanPoDu, "10.0");
        break;
    case 3:
        btn_HengGuanPoDuCaption = QStringLiteral("坡度(‰)：");
        set(Field::RepeatYear, "3");
        set(Field::StormTime, "20");
        set(Field::RunoffCoefficient, "0.65");
        set(Field::HengGuanPoDu, "5.0");
        set(Field::PipeNum, "1");
        set(Field::GouKuan, "0.40");
        set(Field::GouCuCaoXiShu, "0.013");
        break;
    case 4:
        btn_HengGuanPoDuCaption = QStringLiteral("默认坡度(‰)：");
        btn_StormTimeCaption = QStringLiteral("地面集水t1(分钟)：");
        set(Field::RepeatYear, "3");
        set(Field::StormTime, "10");
        set(Field::RunoffCoefficient, "0.65");
        set(Field::HengGuanPoDu, "3.0");
        set(Field::GouKuan, "0.40");
        break;
    }

    // Select by position first; the ditch entries come and go after that.
    material.select(mode <= 2 ? 3 : 7);
    if (mode <= 2) {
        // The two ditch entries are expected at the end of the list, with the trapezoid last, so
        // both are removed together. A selection beyond the shortened list is cleared.
        if (!material.items.isEmpty() && material.items.last() == QString::fromUtf8(TrapezoidDitch)) {
            material.items.removeLast();
            material.items.removeLast();
            if (material.selected >= material.items.size())
                material.selected = -1;
        }
    } else if (material.items.isEmpty() || material.items.last() != QString::fromUtf8(TrapezoidDitch)) {
        material.items << QString::fromUtf8(RectDitch) << QString::fromUtf8(TrapezoidDitch);
    }
    if (material.selected < 0)
        material.text.clear();
    // The list shows the P that is used: the mode's default when offered, else the one chosen.
    if (repeatYearListShown)
        matchRepeatYearToList(previousP);

    cbb_PipeChange();
    MyCalcFuncMain();
}

void StormCalcSession::cbb_PipeChange()
{
    // Only modes 3 and 4 rename the slope caption by material. Modes 1 and 2 keep the caption
    // RadioButton1Click set.
    const bool ditch = materialIsDitch();
    if (mode == 3)
        btn_HengGuanPoDuCaption = ditch ? QStringLiteral("明沟坡度(‰)：") : QStringLiteral("坡度(‰)：");
    else if (mode == 4)
        btn_HengGuanPoDuCaption = ditch ? QStringLiteral("明沟坡度(‰)：") : QStringLiteral("默认坡度(‰)：");
    MyCalcFuncMain();
}

// ---------------------------------------------------------------- calculation driver

int StormCalcSession::measure(const QString& text) const
{
    // Without a width function, the character count is used.
    return textWidth ? textWidth(text) : int(text.size());
}

bool StormCalcSession::CheckInputField(Field f, double& value, bool zeroForbidden, const QString& fieldName)
{
    rejectedField.clear();
    // parseNumber writes value as soon as the text is a number, so a number refused below has
    // already replaced the record's value.
    bool ok = parseNumber(field(f), value);
    if (ok && zeroForbidden && value == 0)
        ok = false;
    if (ok && fieldName == QStringLiteral("[重现期P]")) {
        // lg P and ln P must exist; two cities' formulas also raise lg P to a negative power.
        ok = value > 0;
        const QString c = city.selectedItem();
        if (ok && (c == QStringLiteral("成都") || c == QStringLiteral("广汉")))
            ok = std::log10(value) > 0;
    }
    if (!ok) {
        // rejectedField names the edit so the window can mark it, and the balloon shows for 5000
        // ms.
        rejectedField = fieldEditName(f);
        ui().showBalloon(fieldEditName(f), QString(),
                         QStringLiteral("出错：") + fieldName + QStringLiteral("数值有误，请检查！"), 5000);
        return false;
    }
    return true;
}

void StormCalcSession::MyCalcFuncMain()
{
    // Results and the panel are reset before the loading check, so nothing stale is shown while
    // loading.
    ui().hideBalloon();
    rejectedField.clear();
    resultText.clear();
    panel.leftVisible = true;
    panel.unitVisible = true;
    panel.middleVisible = true;
    panel.caption.clear();
    if (IsLoading)
        return;

    TAllData& d = AllData;
    try {
        // Pipe count and flow coefficient default to 1, because mode 4 reads neither and mode 3
        // reads no flow coefficient.
        d.A_管道数量 = 1;
        d.A_流量校正系数 = 1;
        // Drops the caption's last character (its colon) and brackets the rest: "降雨历时t(分钟)："
        // becomes "[降雨历时t(分钟)]".
        auto nameOf = [](const QString& caption) {
            return QStringLiteral("[") + caption.chopped(1) + QStringLiteral("]");
        };
        if (!CheckInputField(Field::StormTime, d.A_地面集水时间t1, true, nameOf(btn_StormTimeCaption)))
            return;
        if (!CheckInputField(Field::HengGuanPoDu, d.A_横管坡度, true, nameOf(btn_HengGuanPoDuCaption)))
            return;
        // Modes 1 to 3 read the storm time edit a second time, as the rainfall duration. Mode 4
        // uses it only as t1.
        if (mode >= 1 && mode <= 3) {
            if (!CheckInputField(Field::RepeatYear, d.A_重现期, true, QStringLiteral("[重现期P]")) ||
                !CheckInputField(Field::FlowArea, d.A_汇水面积, true, QStringLiteral("[汇水面积F]")) ||
                !CheckInputField(Field::StormTime, d.A_降雨历时, true, nameOf(btn_StormTimeCaption)) ||
                !CheckInputField(Field::RunoffCoefficient, d.A_综合径流系数, true, QStringLiteral("[综合径流系数ψ]")) ||
                !CheckInputField(Field::PipeNum, d.A_管道数量, true, QStringLiteral("[管道数量]")))
                return;
            if (mode == 2 &&
                !CheckInputField(Field::XuanDiaoGuanPoDu, d.A_悬吊管坡度, true, QStringLiteral("[悬吊管坡度]")))
                return;
            if (mode <= 2 && !CheckInputField(Field::FlowK, d.A_流量校正系数, true, QStringLiteral("[流量校正系数k]")))
                return;
            d.A_管道材质 = material.selectedItem();
            if (materialIsDitch()) {
                if (!CheckInputField(Field::GouKuan, d.A_明沟宽_m, true, QStringLiteral("[明沟宽度]")) ||
                    !CheckInputField(Field::GouCuCaoXiShu, d.A_明沟粗糙系数, true, QStringLiteral("[明沟粗糙系数]")) ||
                    !CheckInputField(Field::BianPoXiShu, d.A_明沟边坡系数, true, QStringLiteral("[边坡系数]")))
                    return;
                // A rectangular ditch has no side slope, and the water depth starts at 0.
                if (d.A_管道材质 == QString::fromUtf8(RectDitch))
                    d.A_明沟边坡系数 = 0;
                d.A_明沟水深_m = 0;
            }
        }
        d.A_按内径计算 = chk_CalcByInner;
        d.Province = province.selectedItem();
        d.City = city.selectedItem();
        CalcText = QStringLiteral("计算过程：") + CRLF;

        int autocityId = 0;
        // An unrecognised type (−1) matches no branch, so only the report heading is shown.
        const int calcType = chk_ShowMainFOnly ? 0 : calcTypeOfCity(&autocityId);
        if (calcType == 0) {
            CurrentFormula = formulaSelected >= 0 && formulaSelected < formulaItems.size()
                                 ? formulaItems.at(formulaSelected).record
                                 : nullptr;
            if (!CurrentFormula)
                return; // the placeholder item carries no formula: nothing to show
            buildFormulaCaptions();
            CalcByFormula();
        } else if (calcType == 1) {
            CalcByInterpolation();
        } else if (calcType == 2 || calcType == 4) {
            CalcByConditionFormula();
        } else if (calcType == 3) {
            CalcByTableLookup();
        }
        // Mode 4 shows no report text.
        if (mode != 4)
            resultText = CalcText;
    } catch (const AppError& e) {
        // On failure the report text built so far is shown with the message.
        resultText = CalcText;
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
    }
}

// calc_type of the calculation's city, -1 for an automatic city with an unknown type, 0 for none.
int StormCalcSession::calcTypeOfCity(int* autocityId)
{
    // Reads the city of the calculation record, which was set from the boxes just before, not the
    // formula set names.
    db.query(QStringLiteral("SELECT calc_type, autocityid FROM autocity WHERE city = ? AND province = ?"),
             {AllData.City, AllData.Province});
    if (!db.hasRows())
        return 0;
    if (autocityId)
        *autocityId = int(db.integer("autocityid"));
    const int type = int(db.integer("calc_type"));
    return type >= 1 && type <= 4 ? type : -1;
}

void StormCalcSession::buildFormulaCaptions()
{
    panel.captions = BuildFormulaText(*CurrentFormula);
}

void StormCalcSession::requireFiniteFlows() const
{
    const TAllData& d = AllData;
    RequireFinite({{d.A_暴雨强度_LSha, "暴雨强度"},
                   {d.A_暴雨强度_MmMin, "暴雨强度"},
                   {d.A_暴雨强度_MmH, "暴雨强度"},
                   {d.A_单位雨水流量_ls, "单位面积雨水流量"},
                   {d.A_总雨水流量_ls, "总雨水流量"},
                   {d.A_总雨水流量_m3s, "总雨水流量"},
                   {d.A_总雨水流量_m3h, "总雨水流量"},
                   {d.A_雨水流量_ls, "单雨水管(沟)流量"},
                   {d.A_雨水流量_m3s, "单雨水管(沟)流量"},
                   {d.A_雨水流量_m3h, "单雨水管(沟)流量"}});
}

// The substituted text overwrites the record's expression. Every caller first runs
// buildFormulaCaptions, which rebuilds the expression from the coefficients.
void StormCalcSession::CalcByFormula()
{
    TAllData& d = AllData;
    QString expr = SubstituteVariable(CurrentFormula->A_计算公式, QLatin1Char('T'), d.A_降雨历时);
    expr = SubstituteVariable(expr, QLatin1Char('P'), d.A_重现期);
    CurrentFormula->A_计算公式 = expr;
    const double v = TFormula().Calc(expr);

    const int type = CurrentFormula->Formula_Type;
    if ((type & 48) == 48) {
        d.A_暴雨强度_MmH = v;
        d.A_暴雨强度_LSha = d.A_暴雨强度_MmMin = 0;
    } else if (type & 32) {
        d.A_暴雨强度_MmMin = v;
        d.A_暴雨强度_LSha = d.A_暴雨强度_MmH = 0;
    } else if (type & 16) {
        d.A_暴雨强度_LSha = v;
        d.A_暴雨强度_MmMin = d.A_暴雨强度_MmH = 0;
    } else {
        // Without a unit the old intensity would be reported as this formula's result.
        throw AppError(QStringLiteral("公式没有指定暴雨强度的单位"));
    }
    // Only the formula's own unit is non-zero when ConvertIntensity runs.
    ConvertIntensity(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);

    // Flow is k·ψ·q, and times the area in m² over 10000. With q = 200, k = 1, ψ = 0.65 and F =
    // 500, the unit flow is 130 and the total is 6.5 L/s.
    d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha;
    d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
    d.A_总雨水流量_m3s = d.A_总雨水流量_m3h = 0;
    ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
    requireFiniteFlows();
    // Mode 4 stops after the total flow: no per-pipe flow, formula section or drainage step.
    if (mode == 4)
        return;
    d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
    d.A_雨水流量_m3s = d.A_雨水流量_m3h = 0;
    ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    requireFiniteFlows();

    AppendFormulaSection();
    // The drainage step runs only when a pipe catalog has been loaded.
    if (pipes)
        CalcDrainage(mode, d, CalcText, db, *pipes, [this](const QString& s) { return measure(s); });
}

// ---------------------------------------------------------------- automatic formula choice

void StormCalcSession::SelectFormulaByCondition()
{
    CurrentFormula = nullptr;
    for (size_t i = 0; i < CityFormulas.size(); ++i) {
        // The first formula in CityFormulas order whose condition holds wins. Its index is also
        // its box index, because this path runs only when no items were removed. If none holds,
        // CurrentFormula stays null.
        if (ConditionHolds(CityFormulas[i]->A_condition, AllData.A_重现期, AllData.A_降雨历时)) {
            formulaSelected = int(i);
            CurrentFormula = CityFormulas[i].get();
            EvalIntervalVariables();
            return;
        }
    }
}

void StormCalcSession::EvalIntervalVariables()
{
    TFormulaObject* f = CurrentFormula;
    // A formula free of P and t is used as it is. Otherwise the coefficients are evaluated into
    // SpareFormula, so the city's record keeps its expressions for the next (P, t).
    if (!CoefficientsDependOnPT(*f))
        return;
    SpareFormula.Formula_Type = f->Formula_Type;
    SpareFormula.a1 = f->a1;
    SpareFormula.c = f->c;
    SpareFormula.a1c = f->a1c;
    SpareFormula.b = f->b;
    SpareFormula.n = f->n;
    SpareFormula.A_title = f->A_title;
    SpareFormula.A_source = f->A_source;
    SpareFormula.A_Area = f->A_Area;
    SpareFormula.A_condition = f->A_condition;
    CurrentFormula = &SpareFormula;

    CalcText += QStringLiteral("区间变量计算：") + CRLF;
    struct Coef
    {
        QString* text;
        const char* label;
        bool skipZero;
    };
    const Coef coefs[] = {{&SpareFormula.a1, "      167A = ", false},
                          {&SpareFormula.c, "      c = ", true},
                          {&SpareFormula.a1c, "      Ac = ", false},
                          {&SpareFormula.b, "      b = ", false},
                          {&SpareFormula.n, "      n = ", false}};
    for (const Coef& c : coefs) {
        const QString t = c.text->trimmed();
        // A c of exactly "0" and empty coefficients are left out of both the evaluation and the
        // report.
        if (t.isEmpty() || (c.skipZero && t == QLatin1String("0")))
            continue;
        CalcText += QString::fromUtf8(c.label) + *c.text + QStringLiteral(" = ");
        *c.text = EvalCoefficient(*c.text);
    }
}

QString StormCalcSession::EvalCoefficient(const QString& coefficient)
{
    const QString value = FormatShort(EvalCoefficientValue(coefficient, AllData.A_重现期, AllData.A_降雨历时));
    // Completes the report line that the caller began with the coefficient's text.
    CalcText += value + CRLF;
    return value;
}

void StormCalcSession::InterpolateFormula(const TFormulaObject& lower, const TFormulaObject& upper)
{
    const double P = AllData.A_重现期;
    TFormulaObject& s = SpareFormula;
    s.Formula_Type = lower.Formula_Type;
    s.a1 = lower.a1;
    s.c = lower.c;
    s.b = lower.b;
    s.n = lower.n;
    s.A_source = lower.A_source;
    s.A_Area = lower.A_Area;
    // The title and condition become "P=<value>". The remaining coefficients are set by
    // InterpolateCoefficients, which also sets a1c in every case.
    s.A_title = s.A_condition = Fmt(QStringLiteral("P=%g"), {P});
    CurrentFormula = &s;
    InterpolateCoefficients(lower, upper, P, s);
}

void StormCalcSession::setPlaceholderCaption(const QString& caption)
{
    if (formulaItems.isEmpty())
        return;
    // The placeholder appended by LoadCityFormulaSet is the last item, and it becomes the
    // selection.
    formulaItems.last().text = caption;
    formulaSelected = int(formulaItems.size()) - 1;
}

void StormCalcSession::CalcByConditionFormula()
{
    SelectFormulaByCondition();
    if (CurrentFormula) {
        buildFormulaCaptions();
        CalcByFormula();
        return;
    }
    setPlaceholderCaption(QStringLiteral("没有对应的公式"));
    panel.leftVisible = panel.unitVisible = panel.middleVisible = false;
    panel.caption = QStringLiteral("没有对应的公式");
    // With no matching formula, the panel is hidden and the report is emptied.
    CalcText.clear();
}

void StormCalcSession::CalcByInterpolation()
{
    SelectFormulaByCondition();
    if (!CurrentFormula) {
        const int count = int(CityFormulas.size());
        if (count < 2)
            throw AppError(QStringLiteral("该城市的分重现期公式少于两个，无法用插值法确定公式"));
        CalcText += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + CRLF;
        const double P = AllData.A_重现期;
        setPlaceholderCaption(Fmt(QStringLiteral("插值法公式 P=%g"), {P}));
        auto v = [this](int i) { return ConditionNumber(CityFormulas[size_t(i)]->A_condition); };
        bool done = false;
        // Bracketing and extrapolation follow the same rules as IntensityModel::choose. A P equal
        // to a listed period whose condition did not hold finds no pair and ends in the throw
        // below.
        for (int i = 0; i <= count - 2 && !done; ++i) {
            if (P > v(i) && P < v(i + 1)) {
                InterpolateFormula(*CityFormulas[size_t(i)], *CityFormulas[size_t(i) + 1]);
                done = true;
            }
        }
        if (!done) {
            if (P < v(0))
                InterpolateFormula(*CityFormulas[0], *CityFormulas[1]);
            if (P > v(count - 1))
                InterpolateFormula(*CityFormulas[size_t(count) - 2], *CityFormulas[size_t(count) - 1]);
        }
        if (!CurrentFormula)
            throw AppError(QStringLiteral("没有找到可用于插值的公式，请检查公式的适用条件"));
    }
    buildFormulaCaptions();
    CalcByFormula();
}

void StormCalcSession::CalcByTableLookup()
{
    TAllData& d = AllData;
    bool found = false;
    double q = 0;
    db.query(QStringLiteral("SELECT autocityid FROM autocity WHERE city = ? AND province = ?"), {d.City, d.Province});
    if (db.hasRows()) {
        const qint64 id = db.integer("autocityid");
        db.query(QStringLiteral("SELECT type, storm FROM substorm WHERE autocityid = ? AND repeatyear = ? AND "
                                "stormtime = ?"),
                 {id, std::trunc(d.A_重现期), std::trunc(d.A_降雨历时)});
        if (db.hasRows()) {
            found = true;
            const int type = int(db.integer("type"));
            q = db.real("storm");
            // Same unit flags as the formula path: mm/min is divided by 0.006 and mm/h also by 60.
            if ((type & 48) == 48)
                q = q / 0.006 / 60;
            else if (type & 32)
                q = q / 0.006;
        }
    }
    CalcText +=
        Fmt(QStringLiteral("依据重现期P=%g年，降雨历时t=%g分钟进行数据库查询……"), {d.A_重现期, d.A_降雨历时}) + CRLF;
    if (!found) {
        CalcText +=
            Fmt(QStringLiteral("没有在数据库中查询到%s-%s对应暴雨强度,按公式计算"), {d.Province, d.City}) + CRLF;
        // A table miss falls back to the condition formulas. Unlike CalcByConditionFormula, the
        // report text is kept when none applies.
        SelectFormulaByCondition();
        if (!CurrentFormula) {
            setPlaceholderCaption(QStringLiteral("没有对应的公式"));
            panel.leftVisible = panel.unitVisible = panel.middleVisible = false;
            panel.caption = QStringLiteral("没有对应的公式");
            return;
        }
        buildFormulaCaptions();
        CalcByFormula();
        return;
    }

    CalcText += Fmt(QStringLiteral("在数据库中查询到%s-%s暴雨强度：%g (L/s.ha)"), {d.Province, d.City, q}) + CRLF;
    // The source and area lines come from the first formula item.
    CurrentFormula = formulaItems.isEmpty() ? nullptr : formulaItems.first().record;
    if (CurrentFormula) {
        if (!CurrentFormula->A_source.trimmed().isEmpty())
            CalcText += QStringLiteral("数据出处：") + CurrentFormula->A_source + CRLF;
        if (!CurrentFormula->A_Area.trimmed().isEmpty())
            CalcText += QStringLiteral("适用地区：") + CurrentFormula->A_Area + CRLF;
    }
    ReportTableLookup(q);

    // The detailed calculation reads intensity and flow from the record after every call.
    d.A_暴雨强度_LSha = q;
    d.A_暴雨强度_MmMin = d.A_暴雨强度_MmH = 0;
    ConvertIntensity(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);
    d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * q;
    d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
    d.A_总雨水流量_m3s = d.A_总雨水流量_m3h = 0;
    ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
    // The per-pipe flow is skipped in mode 4, as in CalcByFormula. No drainage step follows a
    // table lookup.
    if (mode != 4) {
        d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
        d.A_雨水流量_m3s = d.A_雨水流量_m3h = 0;
        ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    }
    requireFiniteFlows();

    setPlaceholderCaption(QStringLiteral("直接查表"));
    panel.leftVisible = panel.unitVisible = panel.middleVisible = false;
    panel.caption = Fmt(QStringLiteral("q = %g (L/s.ha)"), {q});
}

// ---------------------------------------------------------------- report sections

void StormCalcSession::AppendFormulaSection()
{
    const TFormulaObject& f = *CurrentFormula;
    CalcText += QStringLiteral("暴雨强度公式：") + CRLF;
    CalcText += QStringLiteral("      ") + f.A_显示公式 + CRLF;
    if (!f.A_source.trimmed().isEmpty())
        CalcText += QStringLiteral("      公式出处：") + f.A_source + CRLF;
    if (!f.A_Area.trimmed().isEmpty())
        CalcText += QStringLiteral("      适用地区：") + f.A_Area + CRLF;
    // The condition line is printed only when a condition exists, and it carries the title. For an
    // interpolated formula both were set to "P=…".
    if (!f.A_condition.trimmed().isEmpty())
        CalcText += QStringLiteral("      适用条件：") + f.A_title + CRLF;
}

void StormCalcSession::ReportTableLookup(double q)
{
    const TAllData& d = AllData;
    auto pad = [this](const QString& s) {
        // Pads to 220 width units. At the default 12 per character that is about 18 characters,
        // which lines the second column up.
        return PadToWidth(s, 220, QLatin1Char(' '), [this](const QString& t) { return measure(t); });
    };
    CalcText += QStringLiteral("其中：") + CRLF;
    CalcText += pad(Fmt(QStringLiteral("      重现期         P = %g年"), {d.A_重现期})) +
                Fmt(QStringLiteral("  降雨历时 t = %g分钟"), {d.A_降雨历时}) + CRLF;
    CalcText += pad(Fmt(QStringLiteral("      流量校正系数k = %g"), {d.A_流量校正系数})) +
                Fmt(QStringLiteral("汇水面积 F = %gm2 "), {d.A_汇水面积}) + CRLF;
    CalcText += Fmt(QStringLiteral("      综合径流系数ψ = %g "), {d.A_综合径流系数}) + CRLF;
    CalcText += QStringLiteral("计算 ： ") + CRLF;
    // The report rounds half up: q to three decimals, then Q from the rounded q to two. q =
    // 123.4567, k = 1, ψ = 0.65 and F = 500 give 123.457 and 4.01 L/s, so the printed Q can differ
    // from the unrounded flow in AllData.
    const double q3 = RoundHalfUp(3, q);
    CalcText += Fmt(QStringLiteral("      暴雨强度q = %g(L/S.ha)"), {q3}) + CRLF;
    const double Q = RoundHalfUp(2, d.A_流量校正系数 * d.A_综合径流系数 * q3 * d.A_汇水面积 / 10000);
    CalcText += QStringLiteral("      雨水流量Q = K*ψ*q*F/10000") + CRLF;
    CalcText +=
        Fmt(QStringLiteral("      =%g*%g*%g*%g/10000"), {d.A_流量校正系数, d.A_综合径流系数, q3, d.A_汇水面积}) + CRLF;
    CalcText += Fmt(QStringLiteral("      =%g(L/s)"), {Q}) + CRLF;
}

bool StormCalcSession::materialSaved(const QString& name)
{
    const QString selected = material.selectedItem();
    const int before = int(material.items.size());
    const int at = InsertSavedMaterial(material.items, name);
    // If the list grew at or before the selected position, the index shifts so that the same
    // material stays selected. A name already listed leaves the size unchanged.
    if (material.items.size() != before && material.selected >= at)
        ++material.selected;
    // Tells the caller whether the saved material is the one in use.
    return !selected.isEmpty() && selected == name;
}

// ---------------------------------------------------------------- what is shown is what is used

void StormCalcSession::showSelectedFormula()
{
    TFormulaObject* f =
        formulaSelected >= 0 && formulaSelected < formulaItems.size() ? formulaItems.at(formulaSelected).record : nullptr;
    // The placeholder item or no selection shows empty captions.
    panel.captions = f ? BuildFormulaText(*f) : FormulaCaptions{};
}

void StormCalcSession::matchRepeatYearToList(const QString& fallback)
{
    const QStringList& items = ComboBoxRepeatYear.items;
    if (items.isEmpty())
        return;
    // Matches by value, so a P field of "5.0" selects the item "5".
    auto indexOf = [&items](const QString& text) {
        double p = 0, v = 0;
        if (!parseNumber(text, p))
            return -1;
        for (int i = 0; i < items.size(); ++i) {
            if (parseNumber(items.at(i), v) && v == p)
                return i;
        }
        return -1;
    };
    int index = indexOf(field(Field::RepeatYear));
    if (index < 0 && !fallback.isNull())
        index = indexOf(fallback);
    // When neither the field nor the fallback is offered, the first period is used and a notice
    // for the list box says so.
    if (index < 0) {
        index = 0;
        notice = {QStringLiteral("ComboBoxRepeatYear"),
                  QStringLiteral("提示：%1-%2的公式只适用于重现期 %3 年，重现期P已改为%4年")
                      .arg(FormulaSetProvince, FormulaSetCity, items.join(QStringLiteral("、")), items.first())};
    }
    ComboBoxRepeatYear.select(index);
    field(Field::RepeatYear) = items.at(index);
}

void StormCalcSession::provinceEnter()
{
    // Enter matters only while the user is typing.
    if (province.selected >= 0)
        return;
    const QString typed = province.text.trimmed();
    const int exact = int(province.items.indexOf(typed));
    // An exact name, or a single remaining candidate, is selected and loaded.
    if (exact >= 0 || province.items.size() == 1) {
        selectProvince(qMax(exact, 0));
        return;
    }
    if (!typed.isEmpty() && !province.items.isEmpty()) {
        province.dropDown = true;
        return;
    }
    // Nothing matches: the province whose cities are listed comes back, the city box as it is.
    province.items = ProvincePairs.names();
    province.select(int(province.items.indexOf(CityPairsProvince)));
    if (province.selected < 0)
        return;
    FormulaSetProvince = CityPairsProvince;
    FormulaSetCity = city.selectedItem().trimmed();
    if (!CityPairs.containsName(FormulaSetCity))
        FormulaSetCity.clear();
}

void StormCalcSession::cityEnter()
{
    // Enter matters only while the user is typing.
    if (city.selected >= 0)
        return;
    const QString typed = city.text.trimmed();
    const int exact = int(city.items.indexOf(typed));
    if (exact >= 0 || city.items.size() == 1) {
        selectCity(qMax(exact, 0));
        return;
    }
    if (!typed.isEmpty() && !city.items.isEmpty()) {
        city.dropDown = true;
        return;
    }
    // With no match, the full list returns and the last city the user selected is loaded again
    // when it is still listed.
    city.items = CityPairs.names();
    const int last = int(city.items.indexOf(lastCity));
    if (last >= 0)
        selectCity(last);
}
