/*
 * readBoundedFile(path, limit) either returns all bytes of a regular file no longer than the limit
 * or throws an AppError. Its message starts with a reason and ends with the path. A table of
 * refused paths, each built in a fresh temporary folder, drives one parameterised test: a device,
 * a FIFO, a folder, a missing file and a file one byte over the limit. A separate test reads files
 * at exactly the limit, below a larger limit, and empty.
 */
#include "app_error.h"
#include "bounded_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "file_helpers.h"

namespace {

struct RefusedCase
{
    const char* name;
    // Builds the path inside the test's temporary folder, creating what the case needs.
    QString (*make)(const QTemporaryDir& dir); // the path to read
    const char* reason;                         // start of the message
};

QString fifo(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("pipe"));
    // A named pipe that no process ever opens for writing.
    EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

QString tooLarge(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    // 1025 bytes, one more than the 1024-byte limit the test passes.
    writeAll(path, QByteArray(1025, 'x'));
    return path;
}

const RefusedCase refused[] = {
    {"device", [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); }, "不是普通文件"},
    {"fifo", fifo, "不是普通文件"},
    {"folder", [](const QTemporaryDir& dir) { return dir.path(); }, "不是普通文件"},
    {"missing", [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("none")); }, "文件不存在"},
    {"over_the_limit", tooLarge, "文件太大（超过 1 KB）"},
};

class BoundedFileRefused : public testing::TestWithParam<RefusedCase>
{
};

// Refused at once: a FIFO without a writer would block an ordinary read forever.
TEST_P(BoundedFileRefused, ThrowsWithReasonAndPath)
{
    QTemporaryDir dir;
    const QString path = GetParam().make(dir);
    try {
        readBoundedFile(path, 1024);
        // Reached only if the read returned instead of throwing.
        FAIL() << "read " << path.toStdString();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(GetParam().reason))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(path)) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BoundedFileRefused, testing::ValuesIn(refused),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(BoundedFile, ReadsUpToTheLimitExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exact.bin"));
    QByteArray data(1024, '\0');
    // i × 7 wraps modulo 256 and includes zero bytes, so the comparison checks every byte, not
    // just the length.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    writeAll(path, data);
    EXPECT_EQ(readBoundedFile(path, 1024), data);
    // A limit above the file size returns the same bytes.
    EXPECT_EQ(readBoundedFile(path, 70000), data);
    writeAll(dir.filePath(QStringLiteral("empty")), QByteArray());
    // An empty regular file is allowed and gives an empty array.
    EXPECT_TRUE(readBoundedFile(dir.filePath(QStringLiteral("empty")), 10).isEmpty());
}
