#pragma once

#include "storm_calc_session.h"
#include "test_config.h"
#include "ui_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A session on a private copy of the fixture database, started like the window starts it.
class SessionTest : public ::testing::Test
{
protected:
    RecordingUiServices rec;
    QTemporaryDir dir;
    StormCalcSession s;

    void SetUp() override
    {
        setUi(&rec);
        s.AppPath = dir.path() + QLatin1Char('/');
        s.UserFormulaFile = s.AppPath + QStringLiteral("自定义暴雨强度公式.txt");
        s.textWidth = [](const QString& text) { return int(text.size()) * 6; };
        QFile f(QStringLiteral(NIMBREL_FIXTURE_DB));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        s.writeDatabaseCopy(f.readAll(), dir.path());
        ASSERT_TRUE(s.LoadFormulaDatabase());
        s.fillMaterialList();
        s.RadioButton1Click(1);
        s.IsLoading = false;
    }
    void TearDown() override
    {
        s.shutdown();
        setUi(nullptr);
    }

    void openCity(const QString& province, const QString& city)
    {
        ASSERT_TRUE(s.selectProvinceByName(province)) << province.toStdString();
        s.cbb_ProvinceChange();
        ASSERT_TRUE(s.selectCityByName(city)) << city.toStdString();
        rec.clear();
        s.cbb_CityChange();
    }
    void calc(const QString& P, const QString& t)
    {
        s.field(Field::RepeatYear) = P;
        s.field(Field::StormTime) = t;
        rec.clear();
        s.MyCalcFuncMain();
    }
    QString lastError() const { return rec.messages.isEmpty() ? QString() : rec.messages.last().text; }
};
