// The update's pure pieces: the check reply, versions, names, signatures, archives, the
// installation from an extracted folder and the progress arithmetic.
#include "app_error.h"
#include "file_helpers.h"
#include "gbk.h"
#include "update_archive.h"
#include "update_install.h"
#include "update_kit.h"
#include "update_names.h"
#include "update_progress.h"
#include "update_reply.h"
#include "update_signature.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cctype>

#include <gtest/gtest.h>

namespace {

std::string caseName(const std::string& name)
{
    std::string out;
    for (const char ch : name)
        out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

// ---------------------------------------------------------------- check reply

struct ReplyCase
{
    const char* name;
    QByteArray body;
    QString version;
    QString url;
    QStringList notes;
};

// ctest lists the case by its name.
void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyTest : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyTest, Fields)
{
    const ReplyCase& c = GetParam();
    const UpdateReply reply = parseUpdateReply(c.body);
    EXPECT_EQ(reply.version, c.version);
    EXPECT_EQ(reply.archiveUrl, c.url);
    EXPECT_EQ(reply.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Update, ReplyTest,
    testing::Values(ReplyCase{"lines",
                              "2.16\r\nhttp://h/u.zip\r\n新增城市\r\n修正错误\r\n@@@@",
                              "2.16",
                              "http://h/u.zip",
                              {QStringLiteral("新增城市"), QStringLiteral("修正错误")}},
                    ReplyCase{"blank_note_kept", "2.16\r\nu\r\na\r\n\r\nb@@@@", "2.16", "u", {"a", "", "b"}},
                    ReplyCase{
                        "after_mark_ignored", " 2.16 |http://h/u.zip|a@@@@2.99|x", "2.16", "http://h/u.zip", {"a"}},
                    ReplyCase{"blanks_do_not_split",
                              "2.16|http://h/u.zip|第一 第二@@@@",
                              "2.16",
                              "http://h/u.zip",
                              {QStringLiteral("第一 第二")}},
                    // Only CR LF is a line end: a lone LF stays inside the note.
                    ReplyCase{"lone_lf_kept", "2.16|u|a\nb@@@@", "2.16", "u", {"a\nb"}},
                    ReplyCase{"no_address", "2.16@@@@", "2.16", "", {}}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return caseName(info.param.name); });

struct BadReplyCase
{
    const char* name;
    QByteArray body;
    const char* message; // part of the error
};

// ctest lists the case by its name.
void PrintTo(const BadReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadReplyTest : public testing::TestWithParam<BadReplyCase>
{
};

TEST_P(BadReplyTest, Rejected)
{
    try {
        parseUpdateReply(GetParam().body);
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Update, BadReplyTest,
                         testing::Values(BadReplyCase{"no_mark", "2.16\r\nhttp://h/u.zip\r\n", "@@@@"},
                                         BadReplyCase{"empty", "", "@@@@"},
                                         BadReplyCase{"empty_payload", "@@@@", "不是数字"},
                                         BadReplyCase{"word", "new\r\nu@@@@", "不是数字"},
                                         BadReplyCase{"comma_decimal", "2,16\r\nu@@@@", "不是数字"},
                                         BadReplyCase{"exponent", "2e1\r\nu@@@@", "不是数字"},
                                         BadReplyCase{"infinite", "inf\r\nu@@@@", "不是数字"}),
                         [](const testing::TestParamInfo<BadReplyCase>& info) { return caseName(info.param.name); });

struct VersionCase
{
    const char* offered;
    bool newer;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.offered;
}

class VersionTest : public testing::TestWithParam<VersionCase>
{
};

// Compared as numbers against the running 2.15, under a locale whose decimal separator is ",".
TEST_P(VersionTest, ComparedAsNumbers)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(isNewerVersion(QString::fromLatin1(GetParam().offered), QStringLiteral("2.15")), GetParam().newer);
    QLocale::setDefault(before);
}

INSTANTIATE_TEST_SUITE_P(Update, VersionTest,
                         testing::Values(VersionCase{"2.16", true}, VersionCase{"2.15", false},
                                         VersionCase{"2.150", false}, VersionCase{"2.2", true},
                                         VersionCase{"2.1", false}, VersionCase{"3", true}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return caseName(info.param.offered); });

// ---------------------------------------------------------------- names

struct NameCase
{
    const char* name;
    const char* input;
    const char* clean; // "" when refused
};

// ctest lists the case by its name.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class NameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(NameTest, Cleaned)
{
    EXPECT_EQ(UpdateNames::safeRelative(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().clean));
}

INSTANTIATE_TEST_SUITE_P(
    Update, NameTest,
    testing::Values(NameCase{"plain", "stormcalc", "stormcalc"}, NameCase{"backslash", "res\\北京.jpg", "res/北京.jpg"},
                    NameCase{"dots_and_doubles", "./res//a.jpg", "res/a.jpg"}, NameCase{"dots_in_name", "a..b", "a..b"},
                    NameCase{"parent", "../x", ""}, NameCase{"parent_backslash", "..\\..\\x", ""},
                    NameCase{"parent_inside", "a/../../x", ""}, NameCase{"parent_anywhere", "a/../x", ""},
                    NameCase{"absolute", "/etc/x", ""}, NameCase{"absolute_backslash", "\\etc\\x", ""},
                    NameCase{"drive", "C:x", ""}, NameCase{"control", "a\tb", ""}, NameCase{"blank", "  ", ""},
                    NameCase{"only_dot", ".", ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return caseName(info.param.name); });

TEST(UpdateNames, SymbolicLinkInsideTheFolderIsNoWayOut)
{
    QTemporaryDir outside;
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("sub"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("out")));
    EXPECT_TRUE(UpdateNames::staysInside(dir.path(), "sub/new/x"));
    EXPECT_FALSE(UpdateNames::staysInside(dir.path(), "out/x"));
    EXPECT_FALSE(UpdateNames::staysInside(dir.path(), "out"));
}

TEST(UpdateNames, ListInGbkOrUtf8WithBlankLinesAndRejects)
{
    const QString text = QStringLiteral(" 砚澜雨算Ver2.16.exe \r\n\r\nres\\北京.jpg\r\n..\\..\\x\r\n   \r\n");
    for (const QByteArray& bytes : {Gbk::encode(text), text.toUtf8()}) {
        QStringList rejected;
        const QStringList names = UpdateNames::parseList(bytes, &rejected);
        EXPECT_EQ(names, (QStringList{QStringLiteral("砚澜雨算Ver2.16.exe"), QStringLiteral("res/北京.jpg")}));
        EXPECT_EQ(rejected, QStringList{QStringLiteral("..\\..\\x")});
    }
}

// ---------------------------------------------------------------- signature

TEST(UpdateSignature, VerifiesOnlyTheSignedBytesUnderTheRightKey)
{
    const TestKey key;
    const TestKey other;
    const QByteArray archive = "PK archive bytes";
    const QByteArray sig = key.signatureFile(archive);
    EXPECT_NO_THROW(verifyUpdateSignature(archive, sig, key.publicHex()));
    EXPECT_NO_THROW(verifyUpdateSignature(archive, sig.trimmed() + "\r\n", key.publicHex().toUpper()));
    EXPECT_THROW(verifyUpdateSignature(archive + "x", sig, key.publicHex()), AppError);
    EXPECT_THROW(verifyUpdateSignature(archive, other.signatureFile(archive), key.publicHex()), AppError);
}

struct BadSignatureCase
{
    const char* name;
    QByteArray signature; // "" uses a good one
    QString key;          // "-" uses the right one
    const char* message;
};

// ctest lists the case by its name.
void PrintTo(const BadSignatureCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadSignatureTest : public testing::TestWithParam<BadSignatureCase>
{
};

TEST_P(BadSignatureTest, Refused)
{
    const TestKey key;
    const BadSignatureCase& c = GetParam();
    const QByteArray sig = c.signature.isEmpty() ? key.signatureFile("data") : c.signature;
    try {
        verifyUpdateSignature("data", sig, c.key == QLatin1String("-") ? key.publicHex() : c.key);
        FAIL() << "verified";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Update, BadSignatureTest,
    testing::Values(BadSignatureCase{"empty_key", "", "", "没有设置"},
                    BadSignatureCase{"short_key", "", "abcd", "公钥格式"},
                    BadSignatureCase{"key_not_hex", "", QString(64, QLatin1Char('g')), "公钥格式"},
                    BadSignatureCase{"blank_file", "\n", "-", "签名为空"},
                    BadSignatureCase{"not_base64", "!!!!\n", "-", "签名格式"},
                    BadSignatureCase{"short_signature", QByteArray(32, 'A').toBase64(), "-", "签名格式"},
                    BadSignatureCase{"two_lines", QByteArray(64, 'A').toBase64() + "\nAAAA\n", "-", "签名格式"},
                    BadSignatureCase{"zero_signature", QByteArray(64, '\0').toBase64(), "-", "签名不符"}),
    [](const testing::TestParamInfo<BadSignatureCase>& info) { return caseName(info.param.name); });

// ---------------------------------------------------------------- archive

class ArchiveTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString zip(const QList<ZipEntry>& entries)
    {
        const QString path = m_dir.filePath(QStringLiteral("update.zip"));
        writeAll(path, makeZip(entries));
        return path;
    }
    QString dest() const { return m_dir.filePath(QStringLiteral("out")); }
};

TEST_F(ArchiveTest, ExtractsFilesFoldersAndRunBits)
{
    extractUpdateArchive(zip({{"res/", {}, 040755},
                              {"res/北京.jpg", "jpeg", 0100644},
                              {"stormcalc",
                               "\x7f"
                               "ELF",
                               0100755},
                              {"update.ini", "stormcalc\r\n", 0100644}}),
                         dest());
    EXPECT_EQ(readAll(dest() + QStringLiteral("/res/北京.jpg")), "jpeg");
    EXPECT_TRUE(QFileInfo(dest() + "/stormcalc").permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo(dest() + "/update.ini").permissions() & QFileDevice::ExeOwner);
}

TEST_F(ArchiveTest, BackslashNamesBecomeFolders)
{
    extractUpdateArchive(zip({{"res\\a.jpg", "a"}}), dest());
    EXPECT_EQ(readAll(dest() + "/res/a.jpg"), "a");
}

struct BadArchiveCase
{
    const char* name;
    QList<ZipEntry> entries;
    const char* message;
};

// ctest lists the case by its name.
void PrintTo(const BadArchiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadArchiveTest : public ArchiveTest, public testing::WithParamInterface<BadArchiveCase>
{
};

// An unsafe entry anywhere refuses the archive before the first file is written.
TEST_P(BadArchiveTest, NothingWritten)
{
    const QString path = zip(GetParam().entries);
    try {
        extractUpdateArchive(path, dest());
        FAIL() << "extracted";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.what();
    }
    EXPECT_TRUE(snapshot(dest()).isEmpty());
    EXPECT_EQ(snapshot(m_dir.path()).keys(), (QStringList{"out", "update.zip"}));
}

INSTANTIATE_TEST_SUITE_P(Update, BadArchiveTest,
                         testing::Values(BadArchiveCase{"parent", {{"a", "1"}, {"../x", "2"}}, "不安全"},
                                         BadArchiveCase{"absolute", {{"a", "1"}, {"/etc/x", "2"}}, "不安全"},
                                         BadArchiveCase{"parent_inside", {{"a", "1"}, {"a/../../x", "2"}}, "不安全"},
                                         BadArchiveCase{"backslash_parent", {{"a", "1"}, {"..\\x", "2"}}, "不安全"},
                                         BadArchiveCase{
                                             "symlink", {{"a", "1"}, {"link", "/etc/passwd", 0120777}}, "符号链接"}),
                         [](const testing::TestParamInfo<BadArchiveCase>& info) { return caseName(info.param.name); });

TEST_F(ArchiveTest, DamagedArchivesRefused)
{
    const QByteArray good = makeZip({{"a", QByteArray(5000, 'x')}, {"b", "bbbb"}});
    const QString path = m_dir.filePath("bad.zip");
    for (const QByteArray& bad : {good.left(good.size() / 2), QByteArray("not a zip file at all"), QByteArray()}) {
        writeAll(path, bad);
        EXPECT_THROW(extractUpdateArchive(path, dest()), AppError);
    }
}

// ---------------------------------------------------------------- installation

class InstallTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString app() const { return m_dir.filePath("app"); }
    QString upd() const { return m_dir.filePath("app/update"); }
    QStringList started;

    UpdateInstall job()
    {
        UpdateInstall j;
        j.appPath = app() + "/";
        j.updateDir = upd();
        j.programName = QStringLiteral("stormcalc");
        j.oldFiles = builtInOldFiles();
        j.startProgram = [this](const QString& path) {
            started.append(path);
            return true;
        };
        return j;
    }
    void SetUp() override
    {
        writeAll(app() + "/stormcalc", "old program");
        writeAll(app() + QStringLiteral("/砚澜雨算Ver2.13.exe"), "older program");
        writeAll(app() + QStringLiteral("/res/北京.jpg"), "old picture");
        writeAll(app() + QStringLiteral("/res/天津-天津.jpg"), "old picture");
        writeAll(app() + QStringLiteral("/res/keep.png"), "user's picture");
        writeAll(app() + QStringLiteral("/自定义暴雨强度公式.txt"), "user formulas");
    }
};

TEST_F(InstallTest, SwapsListedFilesRemovesOldOnesAndStartsPrograms)
{
    writeAll(upd() + "/stormcalc", "new program");
    writeAll(upd() + QStringLiteral("/砚澜雨算Ver2.16.exe"), "windows program");
    writeAll(upd() + QStringLiteral("/res/北京.jpg"), "new picture");
    writeAll(upd() + QStringLiteral("/doc/说明.txt"), "doc");
    writeAll(upd() + "/update.ini",
             Gbk::encode(QStringLiteral(
                 "stormcalc\r\n砚澜雨算Ver2.16.exe\r\nres\\北京.jpg\r\n\r\ndoc\\说明.txt\r\nmissing.dll\r\n")));
    bool oldGoneFirst = false;
    const UpdateInstallResult r = installUpdate(job(), [&] {
        oldGoneFirst = !QFile::exists(app() + QStringLiteral("/砚澜雨算Ver2.13.exe")) &&
                       readAll(app() + "/stormcalc") == "old program";
    });
    EXPECT_TRUE(oldGoneFirst);
    EXPECT_EQ(readAll(app() + "/stormcalc"), "new program");
    EXPECT_TRUE(QFileInfo(app() + "/stormcalc").permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(app() + QStringLiteral("/res/北京.jpg")), "new picture");
    EXPECT_EQ(readAll(app() + QStringLiteral("/doc/说明.txt")), "doc");
    EXPECT_FALSE(QFile::exists(app() + QStringLiteral("/res/天津-天津.jpg")));
    EXPECT_EQ(readAll(app() + QStringLiteral("/res/keep.png")), "user's picture");
    EXPECT_EQ(readAll(app() + QStringLiteral("/自定义暴雨强度公式.txt")), "user formulas");
    EXPECT_EQ(r.skipped, QStringList{"missing.dll"});
    // The lower-case ".exe" starts as well as the program of this system.
    EXPECT_EQ(started, (QStringList{app() + "/stormcalc", app() + QStringLiteral("/砚澜雨算Ver2.16.exe")}));
    // Installed sources are gone; the list stays, and no temporary file is left anywhere.
    EXPECT_EQ(snapshot(upd()).keys(), QStringList{"update.ini"});
    for (const QString& name : snapshot(app()).keys())
        EXPECT_FALSE(name.contains(".update-")) << qPrintable(name);
}

TEST_F(InstallTest, UnsafeListNameChangesNothing)
{
    writeAll(upd() + "/stormcalc", "new program");
    writeAll(upd() + "/update.ini", "stormcalc\r\n..\\..\\x\r\n");
    const auto before = snapshot(app());
    EXPECT_THROW(installUpdate(job()), AppError);
    EXPECT_EQ(snapshot(app()), before);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(InstallTest, MissingListChangesNothing)
{
    writeAll(upd() + "/stormcalc", "new program");
    const auto before = snapshot(app());
    EXPECT_THROW(installUpdate(job()), AppError);
    EXPECT_EQ(snapshot(app()), before);
}

// A target that cannot be written stops the installation before anything is swapped, and the
// files already prepared and the folders made for them are gone again.
TEST_F(InstallTest, UnwritableTargetRollsBack)
{
    writeAll(upd() + "/stormcalc", "new program");
    writeAll(upd() + "/new/a.txt", "a");
    writeAll(upd() + "/taken/b.txt", "b");
    writeAll(upd() + "/update.ini", "stormcalc\r\nnew\\a.txt\r\ntaken\\b.txt\r\n");
    QDir().mkpath(app() + "/taken/b.txt"); // a folder where the file should go
    const auto before = snapshot(app());
    EXPECT_THROW(installUpdate(job()), AppError);
    EXPECT_EQ(snapshot(app()), before);
    EXPECT_TRUE(started.isEmpty());
}

TEST(UpdateOldFiles, RemovesListedFilesAndTheirEmptyFolders)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    writeAll(dir.filePath(QStringLiteral("res/北京.jpg")), "x");
    writeAll(dir.filePath(QStringLiteral("res2/重庆.jpg")), "x");
    writeAll(dir.filePath(QStringLiteral("res2/other.jpg")), "x");
    writeAll(outside.filePath("victim"), "x");
    removeOldFiles(dir.path(), {QStringLiteral("res\\北京.jpg"), QStringLiteral("res2\\重庆.jpg"), "", "..\\victim",
                                outside.filePath("victim")});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("res")));
    EXPECT_EQ(snapshot(dir.path()).keys(), (QStringList{"res2", "res2/other.jpg"}));
    EXPECT_TRUE(QFile::exists(outside.filePath("victim")));
}

TEST(UpdateOldFiles, BuiltInListIsReadFromGbk)
{
    const QStringList list = builtInOldFiles();
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list.first(), QStringLiteral("砚澜雨算Ver2.13.exe"));
    EXPECT_EQ(list.at(4), QStringLiteral("res\\山西-孝义.jpg"));
    EXPECT_EQ(list.last(), QStringLiteral("update.ini"));
}

TEST(UpdateOldFiles, SelfDeleteScriptGivesUp)
{
    const QString text = Gbk::decode(selfDeleteScript(QStringLiteral("C:/砚澜/砚澜雨算Ver2.15.exe")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("@echo on\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("del \"C:\\砚澜\\砚澜雨算Ver2.15.exe\"\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("if %n% lss 60 goto try\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("del %0\r\n")));
}

// ---------------------------------------------------------------- progress

TEST(UpdateProgress, ReserveIsFilledByTheSteps)
{
    UpdateProgress p;
    p.start(-1);
    p.received(0, 4000);
    EXPECT_EQ(p.maximum(), 1004000);
    p.received(1000, 4000);
    EXPECT_EQ(p.value(), 1000);
    p.downloaded();
    p.step(UpdateProgress::ExtractStep);
    p.step(UpdateProgress::OldFilesStep);
    EXPECT_EQ(p.value(), 4000 + 900000);
    p.step(UpdateProgress::FinishStep);
    EXPECT_EQ(p.value(), p.maximum());
    // A size the server did not announce grows with what arrives.
    p.start(-1);
    p.received(7000, -1);
    EXPECT_EQ(p.maximum(), 1007000);
    EXPECT_LE(p.value(), p.maximum());
}

} // namespace
