#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// The one connection to the encrypted formula database with its one shared query cursor.
// A new query replaces the previous result; every outside value is bound as a parameter.
// Failures throw AppError with SQLite's description.
class FormulaDb
{
public:
    FormulaDb() = default;
    ~FormulaDb();
    FormulaDb(const FormulaDb&) = delete;
    FormulaDb& operator=(const FormulaDb&) = delete;

    // Connects with the program's settings: key, cache_size 100000, temp_store MEMORY,
    // locking_mode EXCLUSIVE. A wrong key or a damaged file fails here, not at the first query.
    // removeName: the file is a private copy whose name goes as soon as the connection holds it,
    // so that no copy outlives a killed program (the open file stays readable on Linux).
    void open(const QString& path, const QByteArray& passPhrase, bool removeName = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs a SELECT; the cursor stands on the first row (or at the end when there is none).
    void query(const QString& sql, const QVariantList& params = {});
    bool hasRows() const { return m_hasRows; }
    bool eof() const { return m_eof; }
    void next();

    // Column by name, case-insensitive. NULL reads as "", 0 and 0.0.
    QString text(const QString& column) const;
    qint64 integer(const QString& column) const;
    double real(const QString& column) const;
    QString text(int column) const;
    qint64 integer(int column) const;

private:
    int columnIndex(const QString& column) const;
    void finalize();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QStringList m_columns;
    bool m_hasRows = false;
    bool m_eof = true;
};
