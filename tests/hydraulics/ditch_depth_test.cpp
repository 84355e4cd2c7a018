#include "hydraulics.h"
#include "hydraulics_detail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace hydraulics_detail;

constexpr double Inf = std::numeric_limits<double>::infinity();

namespace {

TEST(RepeatedStepSum, MatchesTheRepeatedAdditionBitForBit)
{
    double h = 0;
    EXPECT_EQ(RepeatedStepSum(0), 0.0);
    for (long long k = 1; k <= MaxDepthSteps; ++k) {
        h += DepthStep;
        if (RepeatedStepSum(k) != h) {
            ADD_FAILURE() << "step " << k;
            break;
        }
    }
    EXPECT_NE(h, 1000.0); // the repeated sum really differs from k * 0.001
}

struct DitchCase
{
    const char* name;
    double m, S, n, b, flowLs;
};

class DitchDepthTable : public testing::TestWithParam<DitchCase>
{
};

TEST_P(DitchDepthTable, SameAsTheMillimetreWalk)
{
    const DitchCase& c = GetParam();
    double h = -1, v = -1, Q = -1, hr = -2, vr = -2, Qr = -2;
    const bool found = FindDitchDepth(c.m, c.S, c.n, c.b, c.flowLs, h, v, Q);
    const bool foundRef = FindDitchDepthReference(c.m, c.S, c.n, c.b, c.flowLs, hr, vr, Qr);
    EXPECT_EQ(found, foundRef);
    EXPECT_EQ(h, hr);
    EXPECT_EQ(v, vr);
    EXPECT_EQ(Q, Qr);
    if (found) {
        EXPECT_GE(Q, c.flowLs * (1 - 1e-15));
        EXPECT_NEAR(h * 1000, std::round(h * 1000), 1e-4); // the repeated addition drifts
    } else {
        EXPECT_EQ(h, 0);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(Q, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DitchDepthTable,
    testing::Values(
        DitchCase{"Rectangular", 0, 0.005, 0.013, 0.4, 50}, DitchCase{"Trapezoid", 2, 0.005, 0.013, 0.4, 500},
        DitchCase{"FirstMillimetre", 0, 0.003, 0.013, 0.4, 0.01}, DitchCase{"VShaped", 1, 0.002, 0.02, 0, 80},
        DitchCase{"DeepNarrow", 0, 0.0001, 0.03, 0.05, 1000}, DitchCase{"Deeper", 0.5, 0.0001, 0.03, 0.01, 3e7},
        DitchCase{"NoDepthCarriesIt", 0, 0.0001, 0.03, 0.01, 1e9}, DitchCase{"NoSlope", 0, 0, 0.013, 0.4, 10},
        DitchCase{"NoWidthNoSide", 0, 0.005, 0.013, 0, 10}, DitchCase{"ZeroRoughness", 0, 0.005, 0, 0.4, 10},
        DitchCase{"NegativeRoughness", 0, 0.005, -0.013, 0.4, 10},
        DitchCase{"NegativeGradient", 0, -0.005, 0.013, 0.4, 10},
        DitchCase{"NegativeSideSlope", -0.5, 0.005, 0.013, 0.4, 50},
        DitchCase{"NegativeSideSlopeTooMuch", -0.5, 0.005, 0.013, 0.4, 5e4},
        DitchCase{"NegativeWidth", 0, 0.005, 0.013, -0.4, 10}, DitchCase{"ZeroFlow", 0, 0.005, 0.013, 0.4, 0},
        DitchCase{"NegativeFlow", 0, 0.005, 0.013, 0.4, -5},
        DitchCase{"FlowNoNumber", 0, 0.005, 0.013, 0.4, std::numeric_limits<double>::quiet_NaN()}),
    [](const auto& info) { return std::string(info.param.name); });

// A required flow equal to the capacity of step k stops at step k; the next larger flow at k+1.
TEST(FindDitchDepth, ExactTiesCountAsReached)
{
    struct Tie
    {
        double m, S, n, b;
        long long k;
    };
    const Tie ties[] = {{0, 0.005, 0.013, 0.4, 1},     {0, 0.005, 0.013, 0.4, 237},    {2, 0.002, 0.015, 0.6, 1000},
                        {1, 0.001, 0.02, 0, 4097},     {0, 0.0005, 0.025, 1.2, 65536}, {0.5, 0.0001, 0.03, 0.3, 999998},
                        {0, 0.003, 0.013, 0.4, 500000}};
    int exact = 0;
    for (const Tie& t : ties) {
        SCOPED_TRACE(t.k);
        const double hk = RepeatedStepSum(t.k);
        double A, P, R, v, q;
        ASSERT_TRUE(ChannelFlow(t.m, t.S, t.n, hk, t.b, A, P, R, v, q));
        // A flow in L/s that converts back to exactly this capacity, if one exists.
        double flowLs = q * 1000;
        for (int i = 0; i < 4 && flowLs / 1000 != q; ++i)
            flowLs = std::nextafter(flowLs, flowLs / 1000 < q ? Inf : 0.0);
        if (flowLs / 1000 == q)
            ++exact;
        for (const double f : {flowLs, std::nextafter(flowLs, Inf)}) {
            double h, vv, Q, hr, vr, Qr;
            ASSERT_TRUE(FindDitchDepth(t.m, t.S, t.n, t.b, f, h, vv, Q));
            ASSERT_TRUE(FindDitchDepthReference(t.m, t.S, t.n, t.b, f, hr, vr, Qr));
            EXPECT_EQ(h, hr);
            EXPECT_EQ(vv, vr);
            EXPECT_EQ(Q, Qr);
            if (f == flowLs && flowLs / 1000 == q) {
                EXPECT_EQ(h, hk);
            }
            if (f != flowLs && f / 1000 > q) {
                EXPECT_EQ(h, RepeatedStepSum(t.k + 1));
            }
        }
    }
    EXPECT_GE(exact, 5); // most capacities have an exact L/s twin
}

TEST(FindDitchDepth, SuccessOnlyBeforeTheLastStep)
{
    // The walk gives up after its millionth step, even when that step would carry the flow.
    const double m = 0, S = 0.0001, n = 0.03, b = 0.01;
    double A, P, R, v, qLast, qBefore;
    ASSERT_TRUE(ChannelFlow(m, S, n, RepeatedStepSum(MaxDepthSteps), b, A, P, R, v, qLast));
    ASSERT_TRUE(ChannelFlow(m, S, n, RepeatedStepSum(MaxDepthSteps - 1), b, A, P, R, v, qBefore));
    double h, vv, Q;
    EXPECT_FALSE(FindDitchDepth(m, S, n, b, qLast * 1000, h, vv, Q));
    EXPECT_TRUE(FindDitchDepth(m, S, n, b, qBefore * 1000 * (1 - 1e-12), h, vv, Q));
    EXPECT_EQ(h, RepeatedStepSum(MaxDepthSteps - 1));
}

} // namespace
