#include "hydraulics.h"

#include "app_error.h"
#include "hydraulics_detail.h"
#include "pipe_catalog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

using namespace hydraulics_detail;

namespace {

// Catalogue entries use the plain decimal-point conversion; anything else fails the search.
bool catalogNumber(const QString& text, double& x)
{
    bool ok = false;
    x = text.toDouble(&ok);
    return ok && std::isfinite(x);
}

bool isPlastic(const QString& pipeType)
{
    return pipeType == QStringLiteral("塑料管");
}

// A usable catalogue has as many inner as nominal diameters and at least one.
bool usableLists(const PipeParams& p)
{
    return !p.nominal.isEmpty() && p.nominal.size() == p.inner.size();
}

// Writes v and Q of one pipe evaluation; a failed evaluation clears them so that no earlier
// result survives.
bool evaluatePipe(const PipeParams& p, double S, double c, double d, double& v, double& Q)
{
    double A = 0, P = 0, R = 0, vv = 0, qq = 0;
    if (!CircularPipeFlow(p.roughness, S, c, d, A, P, R, vv, qq)) {
        v = 0;
        Q = 0;
        return false;
    }
    v = vv;
    Q = qq;
    return true;
}

bool diameterFound(const PipeParams& p, bool byInner, double flowM3s, double c, double S, double& Q, QString& prefix,
                   double& calcDiameter, double& nominalDiameter, double& v)
{
    prefix = p.prefix;
    if (!usableLists(p))
        return false;
    for (qsizetype i = 0; i < p.nominal.size(); ++i) {
        double nominal = 0, inner = 0;
        if (!catalogNumber(p.nominal[i], nominal) || !catalogNumber(p.inner[i], inner))
            return false;
        nominalDiameter = nominal;
        calcDiameter = byInner ? inner : nominal;
        if (!evaluatePipe(p, S, c, calcDiameter, v, Q))
            return false;
        if (Q >= flowM3s)
            return true;
    }
    return false;
}

bool capacityFound(const PipeCatalog& catalog, const QString& material, bool byInner, double nominal, double c,
                   double S, double& Q, QString& prefix, double& calcDiameter, double& v)
{
    const PipeParams p = catalog.LookupPipeParams(material);
    prefix = p.prefix;
    if (!usableLists(p))
        return false;
    for (qsizetype i = 0; i < p.nominal.size(); ++i) {
        double entry = 0;
        if (!catalogNumber(p.nominal[i], entry))
            return false;
        if (entry != nominal)
            continue;
        double inner = 0;
        if (!catalogNumber(p.inner[i], inner))
            return false;
        calcDiameter = byInner ? inner : entry;
        return evaluatePipe(p, S, c, calcDiameter, v, Q);
    }
    return false;
}

bool slopeFound(const PipeParams& p, bool byInner, double nominal, double flowM3s, double c, double& S,
                QString& prefix, double& calcDiameter, double& v, double& Q)
{
    prefix = p.prefix;
    if (!usableLists(p))
        return false;
    qsizetype pos = p.nominal.size() - 1; // a diameter not in the list means the largest
    double entryNominal = 0;
    for (qsizetype i = 0; i < p.nominal.size(); ++i) {
        if (!catalogNumber(p.nominal[i], entryNominal))
            return false;
        if (entryNominal == nominal) {
            pos = i;
            break;
        }
    }
    double inner = 0;
    if (!catalogNumber(p.inner[pos], inner))
        return false;
    calcDiameter = byInner ? inner : entryNominal;

    const double limit = isPlastic(p.pipeType) ? 5 : 10;
    for (int round = 0; round < 10000; ++round) {
        S = 2 + round;
        if (!evaluatePipe(p, S, c, calcDiameter, v, Q))
            return false;
        if (v > limit)
            return false; // steeper slopes only run faster
        if (Q >= flowM3s)
            return true;
    }
    return false;
}

struct DitchEval
{
    double v = 0;
    double Q = 0;
    bool ok = false;
};

DitchEval evaluateDitch(double m, double S, double n, double h, double b)
{
    DitchEval e;
    double A = 0, P = 0, R = 0;
    e.ok = ChannelFlow(m, S, n, h, b, A, P, R, e.v, e.Q);
    return e;
}

bool ditchNotFound(double& h, double& v, double& Q)
{
    h = 0;
    v = 0;
    Q = 0;
    return false;
}

// Shared by the search and its reference: a flow that is no number finds nothing; a flow of
// zero or less is carried at depth 0 before any step is taken.
bool ditchTrivial(double need, double& h, double& v, double& Q, bool& result)
{
    if (std::isnan(need) || std::isinf(need)) {
        result = ditchNotFound(h, v, Q);
        return true;
    }
    if (need <= 0) {
        h = 0;
        v = 0;
        Q = 0;
        result = true;
        return true;
    }
    return false;
}

} // namespace

bool CircularPipeFlow(double n, double S, double c, double d, double& A, double& P, double& R, double& v, double& Q)
{
    const double D = d / 1000;
    double area = 0, perimeter = 0;
    if (c == 1) {
        area = std::numbers::pi * (D / 2) * (D / 2);
        perimeter = std::numbers::pi * D;
    } else {
        const double g = 1 - 2 * c;
        if (!(g >= -1 && g <= 1))
            return false;
        const double theta = std::acos(g); // half the central angle of the wetted part
        area = D * D * (2 * theta - 2 * std::sqrt(1 - g * g) * g) / 8;
        perimeter = D * theta;
    }
    if (!std::isfinite(area))
        return false;
    A = area;
    if (!std::isfinite(perimeter))
        return false;
    P = perimeter;
    const double radius = area / perimeter;
    if (!std::isfinite(radius))
        return false;
    R = radius;
    const double velocity = std::pow(radius, 2.0 / 3.0) * std::sqrt(S / 1000) / n;
    if (!std::isfinite(velocity))
        return false;
    v = velocity;
    const double flow = area * velocity;
    if (!std::isfinite(flow))
        return false;
    Q = flow;
    return true;
}

bool ChannelFlow(double m, double S, double n, double h, double b, double& A, double& P, double& R, double& v,
                 double& Q)
{
    const double area = h * (m * h + b);
    if (!std::isfinite(area))
        return false;
    A = area;
    const double perimeter = b + 2 * std::sqrt((m * m + 1) * h * h);
    if (!std::isfinite(perimeter))
        return false;
    P = perimeter;
    const double radius = area / perimeter;
    if (!std::isfinite(radius))
        return false;
    R = radius;
    const double velocity = std::pow(radius, 2.0 / 3.0) * std::sqrt(S) / n;
    if (!std::isfinite(velocity))
        return false;
    v = velocity;
    const double flow = area * velocity;
    if (!std::isfinite(flow))
        return false;
    Q = flow;
    return true;
}

bool FindDiameterForSlope(const PipeCatalog& catalog, const QString& material, bool byInner, double flowM3s, double c,
                          double S, double& Q, QString& prefix, double& calcDiameter, double& nominalDiameter,
                          double& v)
{
    try {
        return diameterFound(catalog.LookupPipeParams(material), byInner, flowM3s, c, S, Q, prefix, calcDiameter,
                             nominalDiameter, v);
    } catch (const std::exception&) {
        return false;
    }
}

bool FindDiameterForSlope(const PipeParams& params, bool byInner, double flowM3s, double c, double S, double& Q,
                          QString& prefix, double& calcDiameter, double& nominalDiameter, double& v)
{
    try {
        return diameterFound(params, byInner, flowM3s, c, S, Q, prefix, calcDiameter, nominalDiameter, v);
    } catch (const std::exception&) {
        return false;
    }
}

bool PipeCapacity(const PipeCatalog& catalog, const QString& material, bool byInner, double nominal, double c, double S,
                  double& Q, QString& prefix, double& calcDiameter, double& v)
{
    try {
        return capacityFound(catalog, material, byInner, nominal, c, S, Q, prefix, calcDiameter, v);
    } catch (const std::exception&) {
        return false;
    }
}

bool FindSlopeForDiameter(const PipeCatalog& catalog, const QString& material, bool byInner, double nominal,
                          double flowM3s, double c, double& S, QString& prefix, double& calcDiameter, double& v,
                          double& Q)
{
    try {
        return slopeFound(catalog.LookupPipeParams(material), byInner, nominal, flowM3s, c, S, prefix, calcDiameter, v,
                          Q);
    } catch (const std::exception&) {
        return false;
    }
}

bool FindSlopeForDiameter(const PipeParams& params, bool byInner, double nominal, double flowM3s, double c, double& S,
                          QString& prefix, double& calcDiameter, double& v, double& Q)
{
    try {
        return slopeFound(params, byInner, nominal, flowM3s, c, S, prefix, calcDiameter, v, Q);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A run of steps k0 .. k0 + count whose depths are exactly h0 + (k - k0) * step.
struct StepRun
{
    long long k0;
    double h0;
    double step;
    long long count;
};

// Inside one binade every depth is a multiple of the binade's ulp u, so adding DepthStep rounds
// to the same increment each time (unless DepthStep / u is a tie) until the next binade: the
// million steps fall into a few dozen runs, found once by walking binade by binade.
std::vector<StepRun> buildStepRuns()
{
    std::vector<StepRun> runs;
    double h = DepthStep;
    long long done = 1;
    while (done <= MaxDepthSteps) {
        int e = 0;
        std::frexp(h, &e);
        const double u = std::ldexp(1.0, e - 53);
        const double s = (h + DepthStep) - h;
        const double r = DepthStep / u;
        const bool tie = r - std::floor(r) == 0.5;
        const auto units = static_cast<long long>(h / u);
        const auto stepUnits = static_cast<long long>(s / u);
        long long count = tie || stepUnits <= 0 ? 0 : ((1LL << 53) - 1 - units) / stepUnits;
        count = std::min(count, MaxDepthSteps - done);
        runs.push_back({done, h, s, count});
        h += static_cast<double>(count) * s;
        done += count;
        h += DepthStep; // the step into the next binade, taken as the walk takes it
        ++done;
    }
    return runs;
}

} // namespace

double hydraulics_detail::RepeatedStepSum(long long k)
{
    if (k <= 0)
        return 0;
    if (k > MaxDepthSteps) {
        double h = RepeatedStepSum(MaxDepthSteps);
        for (long long i = MaxDepthSteps; i < k; ++i)
            h += DepthStep;
        return h;
    }
    static const std::vector<StepRun> runs = buildStepRuns();
    const auto it =
        std::upper_bound(runs.begin(), runs.end(), k, [](long long key, const StepRun& run) { return key < run.k0; });
    const StepRun& run = *(it - 1);
    return run.h0 + static_cast<double>(k - run.k0) * run.step;
}

bool hydraulics_detail::FindDitchDepthReference(double m, double S, double n, double b, double flowLs, double& h,
                                                double& v, double& Q)
{
    const double need = flowLs / 1000;
    bool result = false;
    if (ditchTrivial(need, h, v, Q, result))
        return result;
    double depth = 0;
    DitchEval e;
    long long steps = 0;
    while (e.Q < need && steps < MaxDepthSteps) {
        depth += DepthStep;
        e = evaluateDitch(m, S, n, depth, b);
        if (!e.ok)
            return ditchNotFound(h, v, Q);
        ++steps;
    }
    if (steps >= MaxDepthSteps)
        return ditchNotFound(h, v, Q);
    h = depth;
    v = e.v;
    Q = e.Q * 1000;
    return true;
}

bool FindDitchDepth(double m, double S, double n, double b, double flowLs, double& h, double& v, double& Q)
{
    const double need = flowLs / 1000;
    bool result = false;
    if (ditchTrivial(need, h, v, Q, result))
        return result;

    // The flow grows with the depth when the side slope and the width are not negative; then
    // the first step that carries the flow (or fails) is found by bisection over step counts.
    // Anything else takes the plain walk, which stops at the first failing step.
    if (!(m >= 0 && b >= 0 && std::isfinite(m) && std::isfinite(b)))
        return FindDitchDepthReference(m, S, n, b, flowLs, h, v, Q);

    auto reached = [&](long long k) {
        const DitchEval e = evaluateDitch(m, S, n, RepeatedStepSum(k), b);
        return !e.ok || e.Q >= need;
    };
    // The walk reports success only before its last step.
    const long long last = MaxDepthSteps - 1;
    long long k = 0;
    if (n < 0) {
        // Negative roughness: the flow is negative and falls with depth.
        if (reached(1))
            k = 1;
    } else if (reached(last)) {
        // Gallop from the surface, then bisect: shallow ditches take few evaluations.
        long long lo = 1, hi = 1;
        while (hi < last && !reached(hi)) {
            lo = hi + 1;
            hi = std::min(2 * hi, last);
        }
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            if (reached(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        k = lo;
    }
    if (k == 0)
        return ditchNotFound(h, v, Q);
    const double depth = RepeatedStepSum(k);
    const DitchEval e = evaluateDitch(m, S, n, depth, b);
    if (!e.ok)
        return ditchNotFound(h, v, Q);
    h = depth;
    v = e.v;
    Q = e.Q * 1000;
    return true;
}

double ExtractNumber(const QString& text)
{
    auto isDigit = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
    qsizetype start = 0;
    while (start < text.size() && !isDigit(text[start]))
        ++start;
    if (start == text.size())
        return 0;
    qsizetype end = start;
    while (end < text.size() && (isDigit(text[end]) || text[end] == QLatin1Char('.')))
        ++end;
    const QString run = text.mid(start, end - start);
    bool ok = false;
    const double x = run.toDouble(&ok);
    if (!ok)
        throw AppError(QStringLiteral("“%1”不是有效的数值").arg(run));
    return x;
}
