#include "case_name.h"
#include "app_error.h"
#include "hydraulics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct PipeResult
{
    double A = -1, P = -1, R = -1, v = -1, Q = -1;
};

TEST(CircularPipeFlow, FullPipeOf110mm)
{
    PipeResult r;
    ASSERT_TRUE(CircularPipeFlow(0.013, 10, 1, 110, r.A, r.P, r.R, r.v, r.Q));
    const double D = 0.11;
    EXPECT_DOUBLE_EQ(r.A, std::numbers::pi * (D / 2) * (D / 2));
    EXPECT_DOUBLE_EQ(r.P, std::numbers::pi * D);
    EXPECT_DOUBLE_EQ(r.R, D / 4);
    EXPECT_NEAR(r.v, 0.7009, 1e-4);
    EXPECT_NEAR(r.Q * 1000, 6.66, 0.005);
    EXPECT_DOUBLE_EQ(r.Q, r.A * r.v);
}

TEST(CircularPipeFlow, PartFullMatchesGeometry)
{
    PipeResult full, half, nearlyFull;
    ASSERT_TRUE(CircularPipeFlow(0.013, 10, 1, 110, full.A, full.P, full.R, full.v, full.Q));
    ASSERT_TRUE(CircularPipeFlow(0.013, 10, 0.5, 110, half.A, half.P, half.R, half.v, half.Q));
    ASSERT_TRUE(CircularPipeFlow(0.013, 10, 0.999999, 110, nearlyFull.A, nearlyFull.P, nearlyFull.R, nearlyFull.v,
                                 nearlyFull.Q));
    EXPECT_DOUBLE_EQ(half.A, full.A / 2);
    EXPECT_DOUBLE_EQ(half.P, full.P / 2);
    EXPECT_DOUBLE_EQ(half.R, full.R); // a half-full pipe runs as fast as a full one
    EXPECT_NEAR(nearlyFull.A, full.A, full.A * 1e-6);
    EXPECT_NEAR(nearlyFull.P, full.P, full.P * 1e-2);
    // Fullness 0.8 carries less than the full pipe but more than half of it.
    PipeResult eight;
    ASSERT_TRUE(CircularPipeFlow(0.013, 10, 0.8, 110, eight.A, eight.P, eight.R, eight.v, eight.Q));
    EXPECT_GT(eight.Q, half.Q);
    EXPECT_LT(eight.A, full.A);
}

struct PipeFailure
{
    const char* name;
    double n, S, c, d;
    int written; // how many of A, P, R, v, Q are written before the failure
};

class CircularPipeFlowFailure : public testing::TestWithParam<PipeFailure>
{
};

TEST_P(CircularPipeFlowFailure, IsFalseAndKeepsLaterOutputs)
{
    const PipeFailure& f = GetParam();
    PipeResult r;
    EXPECT_FALSE(CircularPipeFlow(f.n, f.S, f.c, f.d, r.A, r.P, r.R, r.v, r.Q));
    const double out[] = {r.A, r.P, r.R, r.v, r.Q};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(std::isfinite(out[i]));
        if (i >= f.written)
            EXPECT_EQ(out[i], -1) << "output " << i;
        else
            EXPECT_NE(out[i], -1) << "output " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CircularPipeFlowFailure,
                         testing::Values(PipeFailure{"ZeroRoughness", 0, 10, 1, 110, 3},
                                         PipeFailure{"ZeroDiameter", 0.013, 10, 1, 0, 2},
                                         PipeFailure{"EmptyPipe", 0.013, 10, 0, 110, 2},
                                         PipeFailure{"FullnessAboveOne", 0.013, 10, 1.5, 110, 0},
                                         PipeFailure{"NegativeSlope", 0.013, -1, 1, 110, 3},
                                         PipeFailure{"NegativeDiameter", 0.013, 10, 1, -110, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelFlow, RectangularAndTrapezoid)
{
    PipeResult r;
    ASSERT_TRUE(ChannelFlow(0, 0.005, 0.013, 0.2, 0.4, r.A, r.P, r.R, r.v, r.Q));
    EXPECT_DOUBLE_EQ(r.A, 0.08);
    EXPECT_DOUBLE_EQ(r.P, 0.8);
    EXPECT_DOUBLE_EQ(r.R, 0.1);
    EXPECT_NEAR(r.v, std::pow(0.1, 2.0 / 3) * std::sqrt(0.005) / 0.013, 1e-12);
    EXPECT_NEAR(r.Q, 0.09375, 5e-5);

    ASSERT_TRUE(ChannelFlow(2, 0.005, 0.013, 0.5, 0.4, r.A, r.P, r.R, r.v, r.Q));
    EXPECT_DOUBLE_EQ(r.A, 0.7);
    EXPECT_DOUBLE_EQ(r.P, 0.4 + 2 * 0.5 * std::sqrt(5.0));
}

TEST(ChannelFlow, ArithmeticFailuresAreFalse)
{
    PipeResult r;
    EXPECT_FALSE(ChannelFlow(0, 0.005, 0.013, 0, 0, r.A, r.P, r.R, r.v, r.Q)); // no water, no width
    EXPECT_FALSE(ChannelFlow(0, 0.005, 0, 0.2, 0.4, r.A, r.P, r.R, r.v, r.Q)); // zero roughness
    EXPECT_FALSE(ChannelFlow(0, -0.005, 0.013, 0.2, 0.4, r.A, r.P, r.R, r.v, r.Q));
    EXPECT_TRUE(std::isfinite(r.v) && std::isfinite(r.Q));
}

struct ExtractCase
{
    const char* text;
    double expected;
};

class ExtractNumberTable : public testing::TestWithParam<ExtractCase>
{
};

TEST_P(ExtractNumberTable, FirstNumber)
{
    EXPECT_DOUBLE_EQ(ExtractNumber(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ExtractNumberTable,
                         testing::Values(ExtractCase{"dn110", 110}, ExtractCase{"DN100", 100},
                                         ExtractCase{"D159×4.5", 159}, ExtractCase{"d200.5mm", 200.5},
                                         ExtractCase{"管径 300", 300}, ExtractCase{"无数字", 0}, ExtractCase{"", 0},
                                         ExtractCase{"de.75", 75}),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

TEST(ExtractNumber, RunThatIsNoNumberThrows)
{
    EXPECT_THROW(ExtractNumber(QStringLiteral("1.2.3")), AppError);
    EXPECT_THROW(ExtractNumber(QStringLiteral("dn1..5")), AppError);
}

} // namespace
