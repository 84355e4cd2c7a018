#include "app_error.h"
#include "atomic_file.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "file_helpers.h"

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(AtomicFile, ReplacesContentWithoutLeftovers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    writeFileAtomically(path, "first version, longer");
    writeFileAtomically(path, "second");
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("options.ini")}));
}

TEST(AtomicFile, FailureNamesFileAndReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/options.ini"));
    try {
        writeFileAtomically(path, "x");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法写入文件 ") + path + QStringLiteral("："))) << e.what();
        EXPECT_GT(e.message().size(), (QStringLiteral("无法写入文件 ") + path + QStringLiteral("：")).size());
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(Paths, AppPathIsExecutableFolder)
{
    const QString path = Paths::appPath();
    EXPECT_TRUE(path.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("platform_tests")));
}

TEST(Paths, SettingsFolderIsCreatedWithParents)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("fresh/用户"));
    const QString expected = base + QStringLiteral("/larkmoor/Nimbrel/");
    EXPECT_EQ(Paths::settingsFolder(base), expected);
    EXPECT_EQ(Paths::settingsFolder(base + u'/'), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // The settings file itself comes only with the first save.
    EXPECT_TRUE(entries(expected).isEmpty());
}

TEST(Paths, CreateTempFileGivesDistinctEmptyFiles)
{
    QTemporaryDir dir;
    const QString a = Paths::createTempFile(dir.path());
    const QString b = Paths::createTempFile(dir.path() + u'/');
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isAbsolute());
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("tmp"))) << path.toStdString();
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
    }

    const QString inTemp = Paths::createTempFile();
    EXPECT_EQ(QFileInfo(inTemp).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_TRUE(QFile::remove(inTemp));
}

TEST(Paths, CreateTempFileFailsWithReason)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("file")), "x");
    // A missing folder, and a "folder" that is a file (fails even for root).
    for (const QString& folder : {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("file"))}) {
        EXPECT_THROW(Paths::createTempFile(folder), AppError) << folder.toStdString();
    }
}

// Picture-folder refresh: which of res, update and update/res exist before, and what is left after.
struct PictureCase
{
    const char* name;
    bool resExists;
    bool updateExists;
    bool updateResExists;
    QStringList resAfter; // files below res, relative
    bool updateRemains;
};

class PictureFolder : public testing::TestWithParam<PictureCase>
{
};

TEST_P(PictureFolder, Refresh)
{
    const PictureCase& c = GetParam();
    QTemporaryDir dir;
    const QString app = dir.path() + u'/';
    if (c.resExists)
        writeAll(app + QStringLiteral("res/old.png"), "old");
    if (c.updateExists)
        writeAll(app + QStringLiteral("update/update.zip"), "zip");
    if (c.updateResExists) {
        writeAll(app + QStringLiteral("update/res/重庆.png"), "png");
        writeAll(app + QStringLiteral("update/res/四川/成都.jpg"), "jpg");
        QDir().mkpath(app + QStringLiteral("update/res/empty"));
    }

    Paths::refreshPictureFolder(app);

    QStringList files;
    for (const QString& name :
         {QStringLiteral("old.png"), QStringLiteral("重庆.png"), QStringLiteral("四川/成都.jpg")}) {
        if (QFileInfo::exists(app + QStringLiteral("res/") + name))
            files.append(name);
    }
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("res")).isDir());
    EXPECT_EQ(files, c.resAfter);
    EXPECT_EQ(QFileInfo::exists(app + QStringLiteral("update")), c.updateRemains);
    if (c.updateRemains) {
        EXPECT_EQ(readAll(app + QStringLiteral("update/update.zip")), QByteArray("zip"));
    }
    if (c.resAfter.contains(QStringLiteral("四川/成都.jpg"))) {
        EXPECT_EQ(readAll(app + QStringLiteral("res/四川/成都.jpg")), QByteArray("jpg"));
        EXPECT_TRUE(QFileInfo(app + QStringLiteral("res/empty")).isDir());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PictureFolder,
    testing::Values(PictureCase{"resMissingUpdateHasRes", false, true, true, {"重庆.png", "四川/成都.jpg"}, false},
                    PictureCase{"bothMissing", false, false, false, {}, false},
                    PictureCase{"resPresentUpdateUntouched", true, true, true, {"old.png"}, true},
                    PictureCase{"updateWithoutRes", false, true, false, {}, true}),
    [](const testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST(Paths, RefreshPictureFolderAcceptsPathWithoutSeparator)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("update/res/a.png")), "a");
    Paths::refreshPictureFolder(dir.path());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("res/a.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("update"))));
}
