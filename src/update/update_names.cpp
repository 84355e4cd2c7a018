/*
 * Checks file names from an update before anything is written. safeRelative cleans a name as text,
 * staysInside then checks it against the disk, and decodeList with parseList turns the bytes of
 * update.ini into cleaned names.
 */
#include "update_names.h"

#include "gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace UpdateNames {

QString safeRelative(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.trimmed().isEmpty() || path.startsWith(QLatin1Char('/')))
        return {};
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return {}; // drive letter
    for (const QChar ch : path) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return {};
    }
    QStringList parts;
    // SkipEmptyParts drops doubled, leading and trailing separators, so a\.\b//c becomes a/b/c.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

bool staysInside(const QString& folder, const QString& relative)
{
    // canonicalFilePath is empty for a folder that does not exist, and that fails the check.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || relative.isEmpty())
        return false;
    QString path = root;
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(path);
        if (info.isSymLink())
            return false; // even one that points inside: rename would replace the link, copy follow it
        if (!info.exists())
            return true; // nothing below can exist yet
        const QString real = info.canonicalFilePath();
        // The added '/' keeps a sibling with a longer name, such as /app2 beside /app, from
        // counting as inside.
        if (real != root && !real.startsWith(root + QLatin1Char('/')))
            return false;
    }
    return true;
}

QString decodeList(const QByteArray& bytes)
{
    // Lists written without a byte-order mark by a UTF-8 editor are read as UTF-8.
    if (!bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    // Bytes that open with a UTF-8 or UTF-16 byte-order mark, and bytes that are not valid UTF-8,
    // both end up in Gbk::decodeFile.
    return Gbk::decodeFile(bytes);
}

QStringList parseList(const QByteArray& bytes, QStringList* rejected)
{
    QStringList names;
    for (const QString& line : Gbk::splitLines(decodeList(bytes))) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        const QString clean = safeRelative(name);
        if (clean.isEmpty()) {
            if (rejected)
                rejected->append(name);
            continue;
        }
        names.append(clean);
    }
    return names;
}

} // namespace UpdateNames
