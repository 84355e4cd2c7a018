#include "../calc/session_fixture.h"
#include "hydraulics.h"
#include "network_calc.h"
#include "numbers.h"
#include "segment_input.h"

namespace {

struct Seg
{
    QString length = QStringLiteral("30.00");
    QString area = QStringLiteral("0.1000");
    QString material = QStringLiteral("HDPE双壁波纹管");
    QString runoff = QStringLiteral("0.650");
    QString slope = QStringLiteral("3.0");
    QString extra = QStringLiteral("0.00");
    QString diameter;
    QString size;
};

class NetworkCalcTest : public SessionTest
{
protected:
    SegmentTable t;

    void SetUp() override
    {
        SessionTest::SetUp();
        s.RadioButton1Click(4);
        openCity(QStringLiteral("北京"), QStringLiteral("北京"));
        ASSERT_DOUBLE_EQ(s.AllData.A_地面集水时间t1, 10);
        rec.clear();
    }

    void fill(const QList<Seg>& segs)
    {
        t.setRowCount(int(segs.size()) + 1);
        t.renumber();
        for (int i = 0; i < segs.size(); ++i) {
            const int r = i + 1;
            const Seg& g = segs.at(i);
            t.setCell(r, Col::Length, g.length);
            t.setCell(r, Col::Area, g.area);
            t.setCell(r, Col::RepeatYear, QStringLiteral("3.0"));
            t.setCell(r, Col::Runoff, g.runoff);
            t.setCell(r, Col::ExtraFlow, g.extra);
            t.setCell(r, Col::Material, g.material);
            t.setCell(r, Col::Slope, g.slope);
            t.setCell(r, Col::Diameter, g.diameter);
            t.setCell(r, Col::InnerDiameter, g.size);
        }
    }
    double num(int r, int c) const { return t.cell(r, c).toDouble(); }
};

TEST_F(NetworkCalcTest, AccumulatesAreaRunoffAndTimeDownTheChain)
{
    Seg a, b;
    a.area = QStringLiteral("0.5000");
    a.runoff = QStringLiteral("0.900");
    b.area = QStringLiteral("0.5000");
    b.runoff = QStringLiteral("0.500");
    b.slope.clear(); // filled from the default slope
    b.extra = QStringLiteral("abc"); // not a number: counts as 0, stays as it is
    fill({a, b});
    s.field(Field::HengGuanPoDu) = QStringLiteral("3");
    ASSERT_TRUE(DetailCalcNetwork(s, t, false)) << lastError().toStdString();
    EXPECT_TRUE(rec.messages.isEmpty());

    EXPECT_EQ(t.cell(1, Col::TransferArea), "0.0000");
    EXPECT_EQ(t.cell(2, Col::TransferArea), "0.5000");
    EXPECT_EQ(t.totalArea, "1.0000");
    EXPECT_EQ(t.totalPipeLength, "60.00");
    EXPECT_EQ(t.cell(2, Col::AverageRunoff), "0.700");
    EXPECT_EQ(t.cell(1, Col::ConcentrationTime), "10.000");
    EXPECT_EQ(t.cell(2, Col::ConcentrationTime),
              FormatFixed(3, num(1, Col::ConcentrationTime) + num(1, Col::FlowTime)));
    EXPECT_EQ(t.cell(2, Col::Slope), "3.0");
    EXPECT_EQ(t.cell(2, Col::Drop), "0.090");
    EXPECT_EQ(t.cell(2, Col::ExtraFlow), "abc");

    // Design flow = ψ̄·q·F without any additional flow; the pipe carries it.
    for (int r = 1; r <= 2; ++r) {
        const double F = num(r, Col::Area) + num(r, Col::TransferArea);
        EXPECT_NEAR(num(r, Col::DesignFlow), num(r, Col::AverageRunoff) * num(r, Col::Intensity) * F, 0.05);
        EXPECT_GE(num(r, Col::Capacity), num(r, Col::DesignFlow));
        EXPECT_TRUE(t.cell(r, Col::Diameter).startsWith("DN")) << t.cell(r, Col::Diameter).toStdString();
        EXPECT_NEAR(num(r, Col::FlowTime), num(r, Col::Length) / num(r, Col::Velocity) / 60, 0.01);
    }
    // The smaller intensity downstream, as the longer time of concentration gives.
    EXPECT_LT(num(2, Col::Intensity), num(1, Col::Intensity));
}

TEST_F(NetworkCalcTest, AdditionalFlowEntersTheDesignFlow)
{
    Seg a;
    fill({a});
    ASSERT_TRUE(DetailCalcNetwork(s, t, false));
    const double without = num(1, Col::DesignFlow);
    t.setCell(1, Col::ExtraFlow, QStringLiteral("100.00"));
    ASSERT_TRUE(DetailCalcNetwork(s, t, false));
    EXPECT_NEAR(num(1, Col::DesignFlow), without + 100, 0.011);
    EXPECT_GE(num(1, Col::Capacity), num(1, Col::DesignFlow));
}

TEST_F(NetworkCalcTest, RecheckKeepsTheDiameterWhateverItsPrefix)
{
    Seg a;
    a.diameter = QStringLiteral("d1000"); // a one-letter prefix, as 钢筋混凝土管 writes it
    a.material = QStringLiteral("HDPE双壁波纹管");
    fill({a});
    ASSERT_TRUE(DetailCalcNetwork(s, t, true)) << lastError().toStdString();
    EXPECT_EQ(t.cell(1, Col::Diameter), "DN1000");
    EXPECT_EQ(t.cell(1, Col::InnerDiameter), "1000");
    EXPECT_TRUE(s.AllData.A_是复算);
}

TEST_F(NetworkCalcTest, RecheckWithBlankDiameterStopsAtThatRow)
{
    Seg a, b;
    fill({a, b});
    ASSERT_TRUE(DetailCalcNetwork(s, t, false));
    const QStringList row2 = t.rows().at(2);
    t.setCell(1, Col::Diameter, QString());
    t.setCell(1, Col::Intensity, QString());
    rec.clear();
    EXPECT_FALSE(DetailCalcNetwork(s, t, true));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first().title, "错误");
    EXPECT_EQ(rec.messages.first().icon, MsgIcon::Error);
    EXPECT_EQ(rec.messages.first().text, "在管段\"1-2\"发现错误管径数据，请检查或先初算");
    EXPECT_FALSE(t.cell(1, Col::Intensity).isEmpty()); // written before the pipe step
    EXPECT_EQ(t.rows().at(2), row2);
}

TEST_F(NetworkCalcTest, RecheckOfANeverCalculatedDitch)
{
    Seg a;
    a.material = QStringLiteral("矩形明沟 n=0.013");
    a.diameter = QStringLiteral("0.4");
    fill({a});
    EXPECT_FALSE(DetailCalcNetwork(s, t, true));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first().text, "在管段\"1-2\"发现错误有效水深，请检查或先初算");
}

TEST_F(NetworkCalcTest, DitchIsSizedWithItsOwnSlopeAndRecheckedAtItsDepth)
{
    Seg a;
    a.material = QStringLiteral("梯形明沟 n=0.013 m=2");
    a.diameter = QStringLiteral("0.4");
    a.slope = QStringLiteral("5.0");
    fill({a});
    s.field(Field::HengGuanPoDu) = QStringLiteral("1");
    ASSERT_TRUE(DetailCalcNetwork(s, t, false)) << lastError().toStdString();
    const QString size = t.cell(1, Col::InnerDiameter);
    ASSERT_TRUE(size.startsWith(QStringLiteral("0.4×"))) << size.toStdString();
    const double h = ExtractBetween(size, QStringLiteral("×"), QStringLiteral(" ")).toDouble();
    double A = 0, P = 0, R = 0, v = 0, Q = 0;
    ASSERT_TRUE(ChannelFlow(2, 0.005, 0.013, h, 0.4, A, P, R, v, Q));
    EXPECT_EQ(t.cell(1, Col::Velocity), FormatFixed(2, v));
    EXPECT_EQ(t.cell(1, Col::Diameter), "0.4");
    EXPECT_GE(num(1, Col::Capacity), num(1, Col::DesignFlow));

    const QString capacity = t.cell(1, Col::Capacity);
    ASSERT_TRUE(DetailCalcNetwork(s, t, true));
    EXPECT_EQ(t.cell(1, Col::Capacity), capacity);
}

TEST_F(NetworkCalcTest, FlowBeyondTheLargestDiameterNamesTheRow)
{
    Seg a, b;
    b.area = QStringLiteral("500.0000");
    b.material = QStringLiteral("PVC-U排水管");
    fill({a, b});
    EXPECT_FALSE(DetailCalcNetwork(s, t, false));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first().text, "管段\"2-3\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！");
    EXPECT_FALSE(t.cell(1, Col::Velocity).isEmpty());
    EXPECT_FALSE(t.cell(2, Col::DesignFlow).isEmpty());
    EXPECT_TRUE(t.cell(2, Col::Velocity).isEmpty());
}

TEST_F(NetworkCalcTest, DriverWithoutResultStopsWithTheSegmentNamed)
{
    Seg a;
    fill({a});
    s.field(Field::StormTime) = QStringLiteral("0"); // t1 rejected by the driver
    EXPECT_FALSE(DetailCalcNetwork(s, t, false));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().text.startsWith("管段\"1-2\"没有得到计算结果"))
        << rec.messages.first().text.toStdString();
    EXPECT_TRUE(rec.messages.first().text.contains("[地面集水t1(分钟)]"));
    EXPECT_TRUE(t.cell(1, Col::Intensity).isEmpty());
}

TEST_F(NetworkCalcTest, BadCellsStopWithAMessageNotACrash)
{
    Seg a, b;
    b.area = QStringLiteral("0.0000");
    a.area = QStringLiteral("0.0000");
    fill({a, b});
    EXPECT_FALSE(DetailCalcNetwork(s, t, false));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().text.contains("管段“2-3”")) << rec.messages.first().text.toStdString();

    rec.clear();
    Seg c;
    c.length = QStringLiteral("abc");
    fill({c});
    EXPECT_FALSE(DetailCalcNetwork(s, t, false));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().text.startsWith("出错：管段“1-2”的“管段长度m”"));

    rec.clear();
    Seg d;
    d.material = QStringLiteral("矩形明沟 0.013");
    d.diameter = QStringLiteral("0.4");
    fill({d});
    EXPECT_FALSE(DetailCalcNetwork(s, t, false));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().text.contains("n=")) << rec.messages.first().text.toStdString();
}

TEST_F(NetworkCalcTest, EmptyTableIsIgnored)
{
    EXPECT_FALSE(DetailCalcNetwork(s, t, false));
    EXPECT_TRUE(rec.messages.isEmpty());
}

} // namespace
