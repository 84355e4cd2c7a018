#pragma once

#include "app_config.h"
#include "formula_db.h"
#include "test_config.h"

#include <gtest/gtest.h>

// One connection to the fixture database for a whole suite: opening derives the key, which
// takes a while.
class FixtureDbTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = new FormulaDb;
        db->open(QStringLiteral(NIMBREL_FIXTURE_DB), QByteArray(AppConfig::DatabasePassPhrase));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    static inline FormulaDb* db = nullptr;
};
