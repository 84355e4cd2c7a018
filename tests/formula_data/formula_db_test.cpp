#include "app_config.h"
#include "app_error.h"
#include "db_builder.h"
#include "formula_db.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QByteArray key(AppConfig::DatabasePassPhrase);

QString tinyDatabase(const QTemporaryDir& dir)
{
    return buildTestDatabase(dir.path(),
                             {{"options", "value\n2.15\n2026/01/01\n"},
                              {"storm", "id,province,city,hide,prior,type,a1,c,a1c,b,n,area,source,title,condition\n"
                                        "1,北京,北京,,1,4369,2001,0.811,,8,0.711,,,总公式,\n"
                                        "2,\"某'省\",某市,x,1,4369,1,1,,1,1,,,,\n"}});
}
} // namespace

TEST(FormulaDb, OpensWithTheKeyAndReadsColumnsByAnyCase)
{
    FormulaDb db;
    db.open(NIMBREL_FIXTURE_DB, key);
    db.query("SELECT * FROM options");
    ASSERT_TRUE(db.hasRows());
    EXPECT_EQ(db.text("VALUE"), "2.15");
    db.next();
    EXPECT_FALSE(db.eof());
    db.next();
    EXPECT_TRUE(db.eof());
    EXPECT_TRUE(db.hasRows()) << "hasRows tells whether the query returned rows at all";
}

TEST(FormulaDb, NullsReadAsEmptyZeroAndZero)
{
    QTemporaryDir dir;
    FormulaDb db;
    db.open(tinyDatabase(dir), key);
    db.query("SELECT hide, condition, prior FROM storm WHERE id = ?", {1});
    ASSERT_TRUE(db.hasRows());
    EXPECT_EQ(db.text("hide"), QString());
    EXPECT_EQ(db.integer("hide"), 0);
    EXPECT_EQ(db.real("condition"), 0.0);
    EXPECT_EQ(db.integer("prior"), 1);
}

TEST(FormulaDb, WrongKeyOrDamagedFileFailsTheConnection)
{
    QTemporaryDir dir;
    const QString path = tinyDatabase(dir);
    FormulaDb db;
    EXPECT_THROW(db.open(path, "wrong key"), AppError);
    EXPECT_FALSE(db.isOpen());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray head = file.read(4096);
    file.resize(0);
    file.write(head.left(1000)); // truncated in the middle of the first page
    file.close();
    EXPECT_THROW(db.open(path, key), AppError);

    const QString garbage = dir.filePath("garbage.db");
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(8192, 'x'));
    g.close();
    EXPECT_THROW(db.open(garbage, key), AppError);
}

TEST(FormulaDb, OutsideValuesAreBoundNeverPasted)
{
    QTemporaryDir dir;
    FormulaDb db;
    db.open(tinyDatabase(dir), key);
    db.query("SELECT id FROM storm WHERE province = ?", {QStringLiteral("某'省")});
    EXPECT_TRUE(db.hasRows());
    db.query("SELECT id FROM storm WHERE city = ?", {QStringLiteral("北京' OR '1'='1")});
    EXPECT_FALSE(db.hasRows());
}

TEST(FormulaDb, RejectsWritesAndSecondStatements)
{
    QTemporaryDir dir;
    FormulaDb db;
    db.open(tinyDatabase(dir), key);
    EXPECT_THROW(db.query("DELETE FROM storm"), AppError);
    EXPECT_THROW(db.query("SELECT 1; DELETE FROM storm"), AppError);
    EXPECT_THROW(db.query("SELECT no_such_column FROM storm"), AppError);
    db.query("SELECT count(*) FROM storm");
    EXPECT_EQ(db.text(0), "2");
}

TEST(FormulaDb, SourceTablesWithLoneCarriageReturnsKeepTheirRows)
{
    // A comment line ended by a lone CR must not swallow the records after it.
    QTemporaryDir dir;
    const QString path = buildTestDatabase(
        dir.path(), {{"options", "value\r2.15\r2026/01/01\r"},
                     {"storm", "id,province,city,hide,prior,type,a1,c,a1c,b,n,area,source,title,condition\r"
                               "# 注释\r"
                               "1,北京,北京,,1,4369,2001,0.811,,8,0.711,,,总公式,\r"
                               "2,某省,某市,,1,4369,1,1,,1,1,\"两\rline\",,,\r"}});
    ASSERT_FALSE(path.isEmpty());
    FormulaDb db;
    db.open(path, key);
    db.query("SELECT count(*) FROM storm");
    EXPECT_EQ(db.text(0), "2");
    db.query("SELECT area FROM storm WHERE id = ?", {2});
    EXPECT_EQ(db.text("area"), QStringLiteral("两\rline"));
}
