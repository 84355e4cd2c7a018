#include "settings_store.h"

#include "ini_file.h"
#include "storm_calc_session.h"

namespace {
const QString LastData = QStringLiteral("LASTDATA");
const QString Options = QStringLiteral("OPTIONS");
const QString KeyShowArea = QStringLiteral("显示适用范围图示");
const QString KeyMode = QStringLiteral("计算类型序号");
const QString KeyMainOnly = QStringLiteral("只显示总公式");
const QString KeyByInner = QStringLiteral("按内径计算");
const QString KeyProvince = QStringLiteral("省");
const QString KeyCity = QStringLiteral("市");
const QString KeyFormula = QStringLiteral("公式编号");
const QString KeyMaterial = QStringLiteral("管材序号");
const QString KeyDitchWidth = QStringLiteral("明沟宽");
const QString KeyDitchRoughness = QStringLiteral("明沟粗糙系数");
const QString KeyWindow[4] = {QStringLiteral("窗口左"), QStringLiteral("窗口上"), QStringLiteral("窗口宽"),
                              QStringLiteral("窗口高")};
const QString KeyMaximized = QStringLiteral("窗口最大化");

struct TextKey
{
    const char* key;
    Field field;
};
// The eight texts restored only when not blank, in their load order.
const TextKey Texts[] = {
    {"重现期", Field::RepeatYear},
    {"降雨历时", Field::StormTime},
    {"流量校正系数", Field::FlowK},
    {"汇水面积", Field::FlowArea},
    {"综合径流系数", Field::RunoffCoefficient},
    {"横管坡度", Field::HengGuanPoDu},
    {"悬吊管坡度", Field::XuanDiaoGuanPoDu},
    {"管道数量", Field::PipeNum},
};

QString textKey(Field f)
{
    for (const TextKey& t : Texts) {
        if (t.field == f)
            return QString::fromUtf8(t.key);
    }
    return {};
}
} // namespace

namespace SettingsStore {

void save(const QString& path, const StormCalcSession& s, bool showAreaPicture)
{
    IniFile ini(path);
    ini.setBool(LastData, KeyMainOnly, s.chk_ShowMainFOnly);
    ini.setBool(LastData, KeyByInner, s.chk_CalcByInner);
    ini.setValue(LastData, KeyProvince, s.province.selectedItem());
    ini.setValue(LastData, KeyCity, s.city.selectedItem());
    ini.setInt(LastData, KeyFormula, s.formulaSelected);
    for (Field f : {Field::RepeatYear, Field::StormTime, Field::FlowK, Field::FlowArea, Field::RunoffCoefficient})
        ini.setValue(LastData, textKey(f), s.field(f));
    ini.setBool(Options, KeyShowArea, showAreaPicture);
    for (Field f : {Field::HengGuanPoDu, Field::XuanDiaoGuanPoDu, Field::PipeNum})
        ini.setValue(LastData, textKey(f), s.field(f));
    ini.setInt(LastData, KeyMaterial, s.material.selected);
    ini.setValue(LastData, KeyDitchWidth, s.field(Field::GouKuan));
    ini.setValue(LastData, KeyDitchRoughness, s.field(Field::GouCuCaoXiShu));
    if (s.mode >= 1 && s.mode <= 4)
        ini.setInt(LastData, KeyMode, s.mode);
    ini.save();
}

void load(const QString& path, StormCalcSession& s, bool& showAreaPicture)
{
    const IniFile ini(path);
    // Blank and non-numeric values read as the defaults.
    auto flag = [&ini](const QString& section, const QString& key, bool fallback) {
        return ini.boolValue(section, key, fallback);
    };
    auto number = [&ini](const QString& key, int fallback) { return ini.intValue(LastData, key, fallback); };

    showAreaPicture = flag(Options, KeyShowArea, true);

    const int mode = number(KeyMode, 1);
    if (mode >= 1 && mode <= 4)
        s.RadioButton1Click(mode);

    const bool mainOnly = flag(LastData, KeyMainOnly, false);
    if (mainOnly != s.chk_ShowMainFOnly)
        s.setShowMainFormulaOnly(mainOnly);
    const bool byInner = flag(LastData, KeyByInner, true);
    if (byInner != s.chk_CalcByInner) {
        s.chk_CalcByInner = byInner;
        s.cbb_PipeChange();
    }

    for (const TextKey& t : Texts) {
        const QString value = ini.value(LastData, QString::fromUtf8(t.key));
        if (value.trimmed().isEmpty())
            continue;
        s.field(t.field) = value;
        if (t.field == Field::RepeatYear)
            s.ComboBoxRepeatYear.select(int(s.ComboBoxRepeatYear.items.indexOf(value)));
    }

    const QString width = ini.value(LastData, KeyDitchWidth);
    s.field(Field::GouKuan) = width.trimmed().isEmpty() ? QStringLiteral("0.40") : width;
    const QString roughness = ini.value(LastData, KeyDitchRoughness);
    s.field(Field::GouCuCaoXiShu) = roughness.trimmed().isEmpty() ? QStringLiteral("0.013") : roughness;

    const int materialIndex = number(KeyMaterial, -1);
    if (materialIndex != -1) {
        s.material.select(materialIndex);
        if (s.material.selected < 0)
            s.material.text.clear();
        s.cbb_PipeChange();
    }

    const QString provinceName = ini.value(LastData, KeyProvince).trimmed();
    if (!provinceName.isEmpty())
        s.selectProvinceByName(provinceName);
    if (s.province.selected < 0) {
        if (!s.province.items.isEmpty())
            s.selectProvince(0);
        return;
    }
    s.cbb_ProvinceChange();

    const QString cityName = ini.value(LastData, KeyCity).trimmed();
    if (!cityName.isEmpty())
        s.selectCityByName(cityName);
    if (s.city.selected < 0) {
        if (!s.city.items.isEmpty())
            s.selectCity(0);
        return;
    }
    s.cbb_CityChange();

    const int formula = number(KeyFormula, 0);
    s.formulaSelected = formula >= 0 && formula < s.formulaItems.size() ? formula : -1;
    s.showSelectedFormula();
}

void saveWindowPlacement(const QString& path, const QRect& normalGeometry, bool maximized)
{
    IniFile ini(path);
    const int values[4] = {normalGeometry.x(), normalGeometry.y(), normalGeometry.width(), normalGeometry.height()};
    for (int i = 0; i < 4; ++i)
        ini.setInt(Options, KeyWindow[i], values[i]);
    ini.setBool(Options, KeyMaximized, maximized);
    ini.save();
}

bool loadWindowPlacement(const QString& path, QRect& normalGeometry, bool& maximized)
{
    const IniFile ini(path);
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = ini.value(Options, KeyWindow[i]).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return false;
    normalGeometry = QRect(values[0], values[1], values[2], values[3]);
    maximized = ini.boolValue(Options, KeyMaximized, false);
    return true;
}

} // namespace SettingsStore
