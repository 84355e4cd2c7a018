#include "formula_db.h"

#include "app_error.h"

#include <QFile>

#include <sqlcipher/sqlite3.h>

namespace {
QString lastError(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("数据库未打开");
}
} // namespace

FormulaDb::~FormulaDb()
{
    close();
}

void FormulaDb::open(const QString& path, const QByteArray& passPhrase, bool removeName)
{
    close();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString msg = lastError(db);
        sqlite3_close(db);
        throw AppError(msg);
    }
    m_db = db;
    // The connection has opened the file here; the key is derived later and takes a while.
    if (removeName)
        QFile::remove(path);
    try {
        if (sqlite3_key(m_db, passPhrase.constData(), int(passPhrase.size())) != SQLITE_OK)
            throw AppError(lastError(m_db));
        for (const char* pragma : {"PRAGMA cache_size = 100000", "PRAGMA temp_store = MEMORY",
                                   "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA encoding = 'UTF-8'"}) {
            if (sqlite3_exec(m_db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw AppError(lastError(m_db));
        }
        // The key is only checked when the first page is read: do that now, so that a wrong
        // key or a damaged file fails the connection and not some later query.
        if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw AppError(lastError(m_db));
    } catch (...) {
        close();
        throw;
    }
}

void FormulaDb::close()
{
    finalize();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

void FormulaDb::finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_columns.clear();
    m_hasRows = false;
    m_eof = true;
}

void FormulaDb::query(const QString& sql, const QVariantList& params)
{
    finalize();
    if (!m_db)
        throw AppError(QStringLiteral("数据库未打开"));
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        throw AppError(lastError(m_db));
    if (!m_stmt)
        throw AppError(QStringLiteral("空的查询语句"));
    // One statement only: trailing SQL would never run and hints at pasted text.
    while (tail && *tail && (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t'))
        ++tail;
    if (tail && *tail) {
        finalize();
        throw AppError(QStringLiteral("查询只能包含一条语句"));
    }
    if (!sqlite3_stmt_readonly(m_stmt)) {
        finalize();
        throw AppError(QStringLiteral("公式数据库只读"));
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        int rc;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, i + 1);
            } else {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK) {
            const QString msg = lastError(m_db);
            finalize();
            throw AppError(msg);
        }
    }
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        m_columns.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
    m_eof = false;
    next();
    m_hasRows = !m_eof;
}

void FormulaDb::next()
{
    if (!m_stmt || m_eof)
        return;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return;
    m_eof = true;
    if (rc != SQLITE_DONE)
        throw AppError(lastError(m_db));
}

int FormulaDb::columnIndex(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw AppError(QStringLiteral("找不到字段 %1").arg(column));
}

QString FormulaDb::text(int column) const
{
    if (!m_stmt || m_eof)
        throw AppError(QStringLiteral("没有当前记录"));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

qint64 FormulaDb::integer(int column) const
{
    if (!m_stmt || m_eof)
        throw AppError(QStringLiteral("没有当前记录"));
    return sqlite3_column_int64(m_stmt, column);
}

QString FormulaDb::text(const QString& column) const
{
    return text(columnIndex(column));
}

qint64 FormulaDb::integer(const QString& column) const
{
    return integer(columnIndex(column));
}

double FormulaDb::real(const QString& column) const
{
    const int i = columnIndex(column);
    if (!m_stmt || m_eof)
        throw AppError(QStringLiteral("没有当前记录"));
    return sqlite3_column_double(m_stmt, i);
}
