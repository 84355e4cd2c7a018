// Checks the built formula database the way the program uses it:
//   check_formula_db [--key PASSPHRASE] STORM_DB
// Every visible formula is built with BuildFormulaText and evaluated like the calculation driver
// does (coefficients of automatic cities evaluated first), on a grid of return periods and
// durations inside its conditions. Pipe catalogue, riser table and options rows are checked too.
// Prints the problems and a summary; the exit code is the number of problems (capped at 100).

#include "app_config.h"
#include "app_error.h"
#include "condition.h"
#include "formula.h"
#include "formula_db.h"
#include "formula_object.h"
#include "formula_text.h"
#include "numbers.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

const std::vector<double> kReturnPeriods = {0.5, 1, 2, 3, 5, 10, 20, 50, 100};
const std::vector<double> kDurations = {5, 10, 20, 30, 60, 120};

// q at P = 1, t = 5 min of any real formula lies in this band. Arid north-western cities come
// close to the lower end (乌鲁木齐 about 39 L/(s·ha)).
constexpr double kMinQ1x5 = 30.0;
constexpr double kMaxQ1x5 = 1500.0;

struct Formula
{
    TFormulaObject obj;
    QString province, city;
    int prior = 0;
};

struct AutoCity
{
    int calcType = 0;
    qint64 autoCityId = 0;
};

QStringList problems;

void problem(const QString& text)
{
    problems << text;
}

QString label(const Formula& f)
{
    return QStringLiteral("[%1-%2] 公式 %3（%4）").arg(f.province, f.city, f.obj.id, f.obj.A_title);
}

// A condition term: P or T, a relation sign, a number; nothing else.
bool termWellFormed(const QString& term)
{
    static const QRegularExpression re(QStringLiteral("^[PpTt](=|>|≥|<|≤)[0-9]+(\\.[0-9]+)?$"));
    return re.match(term).hasMatch();
}

bool conditionWellFormed(const QString& condition)
{
    if (condition.isEmpty())
        return true;
    const QStringList terms = condition.split(u'|');
    return std::all_of(terms.begin(), terms.end(), termWellFormed);
}

// "P=5" gives 5; anything else gives nothing.
std::optional<double> singleReturnPeriod(const QString& condition)
{
    static const QRegularExpression re(QStringLiteral("^[Pp]=[0-9]+(\\.[0-9]+)?$"));
    if (!re.match(condition).hasMatch())
        return std::nullopt;
    return ConditionNumber(condition);
}

bool containsVariable(const QString& text)
{
    for (const QChar c : text)
        if (c == u'P' || c == u'p' || c == u'T' || c == u't')
            return true;
    return false;
}

// Intensity in L/(s·ha) as the calculation driver computes it; throws AppError.
double intensity(const Formula& f, bool automatic, double P, double t)
{
    TFormulaObject obj = f.obj;
    if (automatic) {
        QString* coefficients[] = {&obj.a1, &obj.c, &obj.a1c, &obj.b, &obj.n};
        if (std::any_of(std::begin(coefficients), std::end(coefficients),
                        [](const QString* c) { return containsVariable(*c); })) {
            for (QString* c : coefficients) {
                const QString trimmed = TrimBlanks(*c);
                if (trimmed.isEmpty() || (c == &obj.c && trimmed == QLatin1String("0")))
                    continue;
                *c = FormatShort(EvalCoefficientValue(*c, P, t));
            }
        }
    }
    BuildFormulaText(obj);
    if (obj.A_计算公式.isEmpty())
        throw AppError(QStringLiteral("类型位不能生成计算式"));
    const QString expression = SubstituteVariable(SubstituteVariable(obj.A_计算公式, u'T', t), u'P', P);
    const double v = TFormula().Calc(expression);
    double q = 0, iMin = 0, iHour = 0;
    const int type = obj.Formula_Type;
    if ((type & 48) == 48)
        iHour = v;
    else if ((type & 32) == 32)
        iMin = v;
    else if ((type & 16) == 16)
        q = v;
    else
        throw AppError(QStringLiteral("类型位没有单位"));
    if (!std::isfinite(v) || v <= 0)
        return v;
    ConvertIntensity(q, iMin, iHour);
    return q;
}

void checkFormula(const Formula& f, const std::optional<AutoCity>& autoCity)
{
    const QString& cond = f.obj.A_condition;
    if (!conditionWellFormed(cond)) {
        problem(label(f) + QStringLiteral("：条件“%1”不符合格式").arg(cond));
        return;
    }
    // "1P" or "0.8t" turns into one number when P or t is replaced: "1P" with P = 5 reads 15.
    const std::pair<const char*, const QString*> coefficients[] = {
        {"a1", &f.obj.a1}, {"c", &f.obj.c}, {"a1c", &f.obj.a1c}, {"b", &f.obj.b}, {"n", &f.obj.n}};
    for (const auto& [name, text] : coefficients) {
        if (HasNumberGluedToVariable(*text))
            problem(label(f) + QStringLiteral("：%1“%2”中数字紧接变量 P 或 t，请用乘号或括号分开")
                                   .arg(QLatin1String(name), *text));
    }
    const int type = f.obj.Formula_Type;
    const int unit = type & 0x30;
    if (unit == 0 || (type & 0x03) == 0 || (TrimBlanks(f.obj.a1) != QLatin1String("@") && (type & 0x300) == 0) ||
        (type & 0x3000) == 0)
        problem(label(f) + QStringLiteral("：类型位 %1 不完整").arg(type));

    std::vector<double> periods = kReturnPeriods;
    for (const QString& term : cond.split(u'|', Qt::SkipEmptyParts))
        if (auto v = singleReturnPeriod(term))
            periods.push_back(*v);
    std::sort(periods.begin(), periods.end());
    periods.erase(std::unique(periods.begin(), periods.end()), periods.end());

    std::map<std::pair<double, double>, double> grid;
    for (double P : periods)
        for (double t : kDurations) {
            if (!ConditionHolds(cond, P, t))
                continue;
            double q = 0;
            try {
                q = intensity(f, autoCity.has_value(), P, t);
            } catch (const AppError& e) {
                problem(label(f) + QStringLiteral("：P=%1 t=%2 不能计算：%3").arg(P).arg(t).arg(e.message()));
                return;
            }
            if (!std::isfinite(q) || q <= 0) {
                problem(label(f) + QStringLiteral("：P=%1 t=%2 暴雨强度 %3 不是正数").arg(P).arg(t).arg(q));
                return;
            }
            grid[{P, t}] = q;
        }
    if (grid.empty()) {
        problem(label(f) + QStringLiteral("：条件“%1”下没有可检查的 P、t").arg(cond));
        return;
    }
    // One report per direction is enough to point at the formula.
    [&] {
        for (double t : kDurations) {
            std::optional<double> prevP;
            for (double P : periods) {
                auto it = grid.find({P, t});
                if (it == grid.end())
                    continue;
                if (prevP && it->second <= grid[{*prevP, t}]) {
                    problem(label(f) +
                            QStringLiteral("：t=%1 时暴雨强度不随 P 增大（P=%2 → %3）").arg(t).arg(*prevP).arg(P));
                    return;
                }
                prevP = P;
            }
        }
    }();
    [&] {
        for (double P : periods) {
            std::optional<double> prevT;
            for (double t : kDurations) {
                auto it = grid.find({P, t});
                if (it == grid.end())
                    continue;
                if (prevT && it->second >= grid[{P, *prevT}]) {
                    problem(label(f) +
                            QStringLiteral("：P=%1 时暴雨强度不随 t 减小（t=%2 → %3）").arg(P).arg(*prevT).arg(t));
                    return;
                }
                prevT = t;
            }
        }
    }();
    auto q15 = grid.find({1.0, 5.0});
    if (q15 != grid.end() && (q15->second < kMinQ1x5 || q15->second > kMaxQ1x5))
        problem(label(f) + QStringLiteral("：P=1、t=5 时 q=%1 L/(s·ha)，不在 %2～%3 之间")
                               .arg(q15->second)
                               .arg(kMinQ1x5)
                               .arg(kMaxQ1x5));
}

void checkAutoCity(const QString& key, const AutoCity& a, const std::vector<const Formula*>& formulas, FormulaDb& db)
{
    if (formulas.empty()) {
        problem(QStringLiteral("[%1] 自动城市没有公式").arg(key));
        return;
    }
    switch (a.calcType) {
    case 1: {
        if (formulas.size() < 2)
            problem(QStringLiteral("[%1] calc_type 1 至少要两个公式").arg(key));
        std::optional<double> prev;
        for (const Formula* f : formulas) {
            auto v = singleReturnPeriod(f->obj.A_condition);
            if (!v) {
                problem(label(*f) + QStringLiteral("：calc_type 1 的条件必须是“P=数值”"));
                continue;
            }
            if (prev && *v <= *prev)
                problem(label(*f) + QStringLiteral("：calc_type 1 的重现期必须从小到大排列"));
            prev = v;
        }
        break;
    }
    case 2:
        break;
    case 3: {
        db.query(
            QStringLiteral(
                "SELECT count(*) AS n, min(storm) AS lo, min(type & 48) AS unit FROM substorm WHERE autocityid = ?"),
            {a.autoCityId});
        if (db.integer(QStringLiteral("n")) == 0)
            problem(QStringLiteral("[%1] calc_type 3 在 substorm 中没有数据").arg(key));
        else if (db.real(QStringLiteral("lo")) <= 0 || db.integer(QStringLiteral("unit")) == 0)
            problem(QStringLiteral("[%1] substorm 中有非正的强度或缺单位位").arg(key));
        break;
    }
    case 4:
        for (const Formula* f : formulas)
            if (!singleReturnPeriod(f->obj.A_condition))
                problem(label(*f) + QStringLiteral("：calc_type 4 的条件必须是“P=数值”"));
        break;
    default:
        problem(QStringLiteral("[%1] calc_type %2 无效").arg(key).arg(a.calcType));
    }
}

bool toNumbers(const QString& list, std::vector<double>& out)
{
    out.clear();
    if (list.isEmpty())
        return false;
    for (const QString& piece : list.split(u'|')) {
        bool ok = false;
        const double v = piece.toDouble(&ok);
        if (!ok || !(v > 0))
            return false;
        out.push_back(v);
    }
    return true;
}

// Outer-diameter prefixes: the inner diameter is below the nominal one. DN sizes of steel and
// cast iron are nominal bores whose real bore may be a little larger.
bool outerDiameterPrefix(const QString& prefix)
{
    return prefix == QLatin1String("dn") || prefix == QLatin1String("De") || prefix == QLatin1String("de") ||
           prefix == QLatin1String("d") || prefix == QLatin1String("D") || prefix == QLatin1String("Φ");
}

QSet<QString> checkPipes(FormulaDb& db, int& materials)
{
    static const QSet<QString> types = {QStringLiteral("塑料管"), QStringLiteral("钢管"), QStringLiteral("铸铁管")};
    QSet<QString> used;
    QSet<QString> names;
    materials = 0;
    db.query(QStringLiteral("SELECT * FROM pipe"));
    for (; !db.eof(); db.next()) {
        ++materials;
        const QString name = db.text(QStringLiteral("PipeName"));
        const QString type = db.text(QStringLiteral("PipeType"));
        const QString prefix = db.text(QStringLiteral("Prefix"));
        const double n = db.real(QStringLiteral("CrudeRadio"));
        const QString tag = QStringLiteral("[管材 %1] ").arg(name);
        if (name.isEmpty() || names.contains(name))
            problem(tag + QStringLiteral("名称为空或重复"));
        names.insert(name);
        if (!types.contains(type))
            problem(tag + QStringLiteral("PipeType“%1”不是 塑料管/钢管/铸铁管").arg(type));
        used.insert(type);
        if (!(n >= 0.008 && n <= 0.02))
            problem(tag + QStringLiteral("粗糙系数 %1 不合理").arg(n));
        std::vector<double> nominal, inner;
        if (!toNumbers(db.text(QStringLiteral("Diamter")), nominal) ||
            !toNumbers(db.text(QStringLiteral("InnerDiamter")), inner)) {
            problem(tag + QStringLiteral("管径列表为空或有非正数"));
            continue;
        }
        if (nominal.size() != inner.size()) {
            problem(tag + QStringLiteral("公称直径 %1 个，内径 %2 个").arg(nominal.size()).arg(inner.size()));
            continue;
        }
        for (size_t i = 0; i < nominal.size(); ++i) {
            if (i > 0 && (nominal[i] <= nominal[i - 1] || inner[i] <= inner[i - 1]))
                problem(tag + QStringLiteral("管径未从小到大排列（第 %1 项）").arg(i + 1));
            if (outerDiameterPrefix(prefix) ? inner[i] >= nominal[i] : inner[i] > nominal[i] * 1.1)
                problem(tag + QStringLiteral("%1%2 的内径 %3 与标称不符").arg(prefix).arg(nominal[i]).arg(inner[i]));
        }
    }
    if (materials < 8)
        problem(QStringLiteral("管材少于 8 种：第 4、第 8 项是各计算模式的默认管材"));
    return used;
}

void checkRiserTable(FormulaDb& db, const QSet<QString>& pipeTypes)
{
    QSet<QString> classes;
    db.query(QStringLiteral("SELECT * FROM Table_G"));
    for (; !db.eof(); db.next()) {
        const QString cls = db.text(QStringLiteral("pipename"));
        classes.insert(cls);
        if (!pipeTypes.contains(cls))
            problem(QStringLiteral("[Table_G] 分类“%1”没有管材使用").arg(cls));
        if (!(db.real(QStringLiteral("flow")) > 0) || db.text(QStringLiteral("diameter")).isEmpty())
            problem(QStringLiteral("[Table_G] 分类“%1”有空管径或非正流量").arg(cls));
    }
    for (const QString& type : pipeTypes)
        if (!classes.contains(type))
            problem(QStringLiteral("[Table_G] 缺少管材分类“%1”的立管数据").arg(type));
}

void checkOptions(FormulaDb& db)
{
    db.query(QStringLiteral("SELECT * FROM options"));
    QStringList values;
    for (; !db.eof(); db.next())
        values << db.text(QStringLiteral("value"));
    if (values.size() < 2 || values[0] != QLatin1String(AppConfig::ProgramVersion))
        problem(QStringLiteral("[options] 第一行必须是 %1").arg(QLatin1String(AppConfig::ProgramVersion)));
    static const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    if (values.size() < 2 || !date.match(values[1]).hasMatch())
        problem(QStringLiteral("[options] 第二行必须是 yyyy/MM/dd 格式的日期"));
}

int run(const QString& path, const QByteArray& key)
{
    FormulaDb db;
    db.open(path, key);

    std::map<QString, AutoCity> autoCities; // "province-city"
    db.query(QStringLiteral("SELECT * FROM autocity"));
    for (; !db.eof(); db.next()) {
        const QString k =
            db.text(QStringLiteral("province")).trimmed() + u'-' + db.text(QStringLiteral("city")).trimmed();
        if (!autoCities.count(k))
            autoCities[k] = {int(db.integer(QStringLiteral("calc_type"))), db.integer(QStringLiteral("autocityid"))};
    }

    std::vector<Formula> formulas;
    std::set<qint64> ids;
    db.query(QStringLiteral("SELECT * FROM storm WHERE hide IS NULL OR hide = '' ORDER BY province, city, prior"));
    for (; !db.eof(); db.next()) {
        Formula f;
        f.province = db.text(QStringLiteral("province")).trimmed();
        f.city = db.text(QStringLiteral("city")).trimmed();
        f.prior = int(db.integer(QStringLiteral("prior")));
        f.obj.id = db.text(QStringLiteral("id"));
        f.obj.a1 = db.text(QStringLiteral("a1"));
        f.obj.c = db.text(QStringLiteral("c"));
        f.obj.a1c = db.text(QStringLiteral("a1c"));
        f.obj.b = db.text(QStringLiteral("b"));
        f.obj.n = db.text(QStringLiteral("n"));
        f.obj.Formula_Type = qint32(db.integer(QStringLiteral("type")));
        f.obj.A_Area = db.text(QStringLiteral("area"));
        f.obj.A_source = db.text(QStringLiteral("source"));
        f.obj.A_title = db.text(QStringLiteral("title"));
        f.obj.A_condition = db.text(QStringLiteral("condition"));
        const qint64 id = db.integer(QStringLiteral("id"));
        if (id <= 0 || id >= 50000 || !ids.insert(id).second)
            problem(label(f) + QStringLiteral("：id 必须唯一且在 1～49999 之间"));
        if (f.obj.A_source.trimmed().isEmpty() || f.province.isEmpty() || f.city.isEmpty())
            problem(label(f) + QStringLiteral("：省、市或出处为空"));
        formulas.push_back(f);
    }

    std::map<QString, std::vector<const Formula*>> byCity;
    QSet<QString> provinces;
    for (const Formula& f : formulas) {
        byCity[f.province + u'-' + f.city].push_back(&f);
        provinces.insert(f.province);
    }
    for (const Formula& f : formulas) {
        auto it = autoCities.find(f.province + u'-' + f.city);
        checkFormula(f, it == autoCities.end() ? std::nullopt : std::optional<AutoCity>(it->second));
    }
    std::map<int, int> byCalcType;
    for (const auto& [k, a] : autoCities) {
        ++byCalcType[a.calcType];
        auto it = byCity.find(k);
        checkAutoCity(k, a, it == byCity.end() ? std::vector<const Formula*>{} : it->second, db);
    }
    int materials = 0;
    const QSet<QString> pipeTypes = checkPipes(db, materials);
    checkRiserTable(db, pipeTypes);
    checkOptions(db);

    for (const QString& p : problems)
        std::printf("问题：%s\n", qPrintable(p));
    std::printf("省份 %d，城市 %d，公式 %d，管材 %d\n", int(provinces.size()), int(byCity.size()), int(formulas.size()),
                materials);
    std::printf("自动城市 %d：", int(autoCities.size()));
    for (const auto& [type, count] : byCalcType)
        std::printf(" calc_type %d × %d", type, count);
    std::printf("\n%s：%d 个问题\n", problems.isEmpty() ? "通过" : "未通过", int(problems.size()));
    return int(std::min<qsizetype>(problems.size(), 100));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QByteArray key = AppConfig::DatabasePassPhrase;
    if (args.size() >= 2 && args[0] == QLatin1String("--key")) {
        key = args[1].toUtf8();
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: check_formula_db [--key PASSPHRASE] STORM_DB\n");
        return 2;
    }
    try {
        return run(args[0], key);
    } catch (const AppError& e) {
        std::fprintf(stderr, "出错：%s\n", e.what());
        return 2;
    }
}
