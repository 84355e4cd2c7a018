// The main window's state after the pipe parameter editor saved a material.
#include "pipe_catalog.h"
#include "pipe_info_editor.h"
#include "session_fixture.h"

namespace {

PipeSeries series(const QString& name, const QString& prefix)
{
    PipeSeries s;
    s.name = name;
    s.prefix = prefix;
    s.roughness = QStringLiteral("0.011");
    s.pipeType = QStringLiteral("塑料管");
    s.rows = {{QStringLiteral("100"), QStringLiteral("96")},
              {QStringLiteral("150"), QStringLiteral("144")},
              {QStringLiteral("300"), QStringLiteral("288")}};
    return s;
}

TEST_F(SessionTest, SavedMaterialIsListedAndUsedByTheNextCalculation)
{
    s.RadioButton1Click(3);
    openCity("北京", "北京");
    calc("5", "5");
    const QString selected = s.material.selectedItem();
    ASSERT_FALSE(selected.isEmpty());
    ASSERT_FALSE(s.resultText.contains(QStringLiteral("ZZ")));

    // The selected material gets its own series: its results are out of date.
    WriteCustomPipeSection(s.pipes->customPipeFile(), series(selected, QStringLiteral("ZZ")));
    EXPECT_TRUE(s.materialSaved(selected));
    calc("5", "5");
    EXPECT_TRUE(s.resultText.contains(QStringLiteral("ZZ"))) << s.resultText.toStdString();

    // A new material joins the list at once, ahead of the ditch entries; the selection stays.
    const QStringList before = s.material.items;
    WriteCustomPipeSection(s.pipes->customPipeFile(), series(QStringLiteral("PE100"), QStringLiteral("dn")));
    EXPECT_FALSE(s.materialSaved(QStringLiteral("PE100")));
    ASSERT_EQ(s.material.items.size(), before.size() + 1);
    EXPECT_EQ(s.material.items.at(before.size() - 2), QStringLiteral("PE100"));
    EXPECT_EQ(s.material.items.last(), QStringLiteral("梯形明沟"));
    EXPECT_EQ(s.material.selectedItem(), selected);

    // Back in a roof mode the ditch entries go and the material stays.
    s.RadioButton1Click(1);
    EXPECT_EQ(s.material.items.last(), QStringLiteral("PE100"));
}

} // namespace
