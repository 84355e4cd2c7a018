#include "file_helpers.h"
#include "gbk.h"
#include "read_only_folder.h"
#include "session_fixture.h"
#include "user_formula_commands.h"

#include "app_error.h"

namespace {

class UserFormulaCommandsTest : public SessionTest
{
protected:
    FormulaDialogValues formula(const QString& province, const QString& city, const QString& a1 = QStringLiteral("917"))
    {
        FormulaDialogValues v;
        v.province = province;
        v.city = city;
        v.a1 = a1;
        v.c = QStringLiteral("0.6");
        v.b = QStringLiteral("8");
        v.n = QStringLiteral("0.65");
        return v;
    }
    qint64 add(const FormulaDialogValues& v)
    {
        const qint64 id = SaveUserFormula(s, FormulaEditMode::Add, v);
        ShowSavedFormula(s, v.province, v.city, id);
        return id;
    }
    QStringList fileLines() const { return Gbk::readLines(s.UserFormulaFile); }
    QString selectedId() const { return s.CurrentFormula ? s.CurrentFormula->id : QString(); }
    QString selectedTitle() const
    {
        return s.formulaSelected >= 0 ? s.formulaItems.at(s.formulaSelected).text : QString();
    }
    void select(const QString& id)
    {
        for (int i = 0; i < s.formulaItems.size(); ++i) {
            if (s.formulaItems.at(i).record && s.formulaItems.at(i).record->id == id) {
                s.selectFormula(i);
                return;
            }
        }
        FAIL() << "no formula " << id.toStdString();
    }
};

TEST_F(UserFormulaCommandsTest, FirstAddCreatesTheFileAndShowsTheNewFormula)
{
    ASSERT_FALSE(QFileInfo::exists(s.UserFormulaFile));
    EXPECT_EQ(add(formula(QStringLiteral("新省"), QStringLiteral("新市"))), 50001);
    EXPECT_EQ(readAll(s.UserFormulaFile), Gbk::encode(QStringLiteral("50001|新省|新市|4369|917|0.6||8|0.65\r\n")));
    EXPECT_EQ(s.province.selectedItem(), QStringLiteral("新省"));
    EXPECT_EQ(s.city.selectedItem(), QStringLiteral("新市"));
    EXPECT_EQ(selectedId(), QStringLiteral("50001"));
    EXPECT_EQ(selectedTitle(), QStringLiteral("公式一 自定义"));
    EXPECT_GT(s.AllData.A_暴雨强度_LSha, 0);
}

TEST_F(UserFormulaCommandsTest, IdsFollowAndAreReusedAfterDelete)
{
    EXPECT_EQ(add(formula(QStringLiteral("某省"), QStringLiteral("新市"))), 50001);
    EXPECT_EQ(add(formula(QStringLiteral("某省"), QStringLiteral("新市"), QStringLiteral("918"))), 50002);
    select(QStringLiteral("50001"));
    DeleteCurrentFormula(s);
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("50002|某省|新市|4369|918|0.6||8|0.65")});
    EXPECT_EQ(add(formula(QStringLiteral("某省"), QStringLiteral("新市"), QStringLiteral("919"))), 50001);
}

TEST_F(UserFormulaCommandsTest, ModifiedDatabaseFormulaIsListedLastAndDeletingItHidesBoth)
{
    openCity(QStringLiteral("某省"), QStringLiteral("乙市"));
    select(QStringLiteral("111"));
    const qint64 id = SaveUserFormula(s, FormulaEditMode::Modify, formula(QStringLiteral("某省"), QStringLiteral("乙市")));
    EXPECT_EQ(id, 111);
    ShowSavedFormula(s, QStringLiteral("某省"), QStringLiteral("乙市"), id);
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("111|某省|乙市|4369|917|0.6||8|0.65")});
    ASSERT_EQ(s.formulaItems.size(), 2);
    EXPECT_EQ(s.formulaSelected, 1);
    EXPECT_EQ(selectedTitle(), QStringLiteral("公式二 自定义"));

    DeleteCurrentFormula(s);
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("0|111")});
    openCity(QStringLiteral("某省"), QStringLiteral("乙市"));
    ASSERT_EQ(s.formulaItems.size(), 1);
    EXPECT_EQ(s.formulaItems.first().record->id, QStringLiteral("112"));
}

TEST_F(UserFormulaCommandsTest, CommentsBlankAndForeignLinesStayInPlace)
{
    writeAll(s.UserFormulaFile, Gbk::encode(QStringLiteral("// 注释\r\n\r\n50001|某省|乙市|4369|1|1||1|1\r\n"
                                                           "0|7\r\n")));
    ASSERT_TRUE(s.LoadFormulaDatabase());
    openCity(QStringLiteral("某省"), QStringLiteral("乙市"));
    select(QStringLiteral("50001"));
    SaveUserFormula(s, FormulaEditMode::Modify, formula(QStringLiteral("某省"), QStringLiteral("乙市")));
    add(formula(QStringLiteral("某省"), QStringLiteral("乙市")));
    EXPECT_EQ(fileLines(), (QStringList{QStringLiteral("// 注释"), QString(), QStringLiteral("0|7"),
                                        QStringLiteral("50001|某省|乙市|4369|917|0.6||8|0.65"),
                                        QStringLiteral("50002|某省|乙市|4369|917|0.6||8|0.65")}));
}

TEST_F(UserFormulaCommandsTest, DeletingTheLastFormulaOfACityRemovesTheCity)
{
    add(formula(QStringLiteral("某省"), QStringLiteral("新市")));
    ASSERT_TRUE(s.city.items.contains(QStringLiteral("新市")));
    EXPECT_FALSE(DeleteQuestion(s).isEmpty());
    DeleteCurrentFormula(s);
    EXPECT_FALSE(s.city.items.contains(QStringLiteral("新市")));
    EXPECT_EQ(s.city.selected, 0);
    EXPECT_EQ(s.FormulaSetCity, s.city.items.first());
}

TEST_F(UserFormulaCommandsTest, DeleteQuestionNamesRegionItemAndFormula)
{
    openCity(QStringLiteral("某省"), QStringLiteral("乙市"));
    select(QStringLiteral("112"));
    EXPECT_EQ(DeleteQuestion(s), QStringLiteral("即将删除\"某省-乙市 %1\"\r\n%2\r\n是否确定？")
                                     .arg(selectedTitle(), s.CurrentFormula->A_显示公式));
}

TEST_F(UserFormulaCommandsTest, LineWithoutIntegerIdIsKeptAndReportedOnce)
{
    const QString bad = QStringLiteral("abc|某省|乙市");
    writeAll(s.UserFormulaFile, Gbk::encode(bad + QStringLiteral("\r\n")));
    s.UserFormulaLines = Gbk::readLines(s.UserFormulaFile);
    rec.clear();
    EXPECT_EQ(SaveUserFormula(s, FormulaEditMode::Add, formula(QStringLiteral("某省"), QStringLiteral("乙市"))), 50001);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first().title, QStringLiteral("注意"));
    EXPECT_EQ(fileLines().first(), bad);
}

TEST_F(UserFormulaCommandsTest, OddLinesComeBackByteForByteAfterAnAdd)
{
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty << QString::number(60000 + i);
    const QByteArray original = Gbk::encode(QStringLiteral("50001|外省|外市\r\n") + thirty.join(QLatin1Char('|')) +
                                            QStringLiteral("\r\n// ") + QString(10 * 1024 * 1024, QLatin1Char('x')) +
                                            QStringLiteral("\r\n"));
    writeAll(s.UserFormulaFile, original);
    ASSERT_TRUE(s.LoadFormulaDatabase());
    EXPECT_EQ(add(formula(QStringLiteral("某省"), QStringLiteral("新市"))), 50002);
    EXPECT_EQ(readAll(s.UserFormulaFile),
              original + Gbk::encode(QStringLiteral("50002|某省|新市|4369|917|0.6||8|0.65\r\n")));
}

TEST_F(UserFormulaCommandsTest, FailedWriteKeepsTheFileByteForByte)
{
    const QByteArray original = Gbk::encode(QStringLiteral("// 注释\r\n50001|某省|乙市|4369|1|1||1|1\r\n"));
    writeAll(s.UserFormulaFile, original);
    ASSERT_TRUE(s.LoadFormulaDatabase());
    openCity(QStringLiteral("某省"), QStringLiteral("乙市"));
    select(QStringLiteral("50001"));
    ReadOnlyFolder lock(s.AppPath);
    if (!lock.ok())
        GTEST_SKIP() << "cannot make the folder read-only here";
    EXPECT_THROW(SaveUserFormula(s, FormulaEditMode::Add, formula(QStringLiteral("某省"), QStringLiteral("乙市"))),
                 AppError);
    EXPECT_THROW(DeleteCurrentFormula(s), AppError);
    EXPECT_EQ(readAll(s.UserFormulaFile), original);
}

} // namespace
