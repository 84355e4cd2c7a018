// Builds the encrypted formula database from its readable sources:
//   build_formula_db --out FILE [--key PASSPHRASE] [--schema FILE] SOURCE_DIR
// SOURCE_DIR holds one <table>.csv per table (header row = column names) and, unless --schema
// names another file, schema.sql.
// The file is keyed like `PRAGMA key = '<passphrase>'`, so the sqlcipher shell opens it too.

#include "app_config.h"
#include "csv_reader.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void check(sqlite3* db, int rc, const std::string& what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

std::string quoteIdent(const std::string& name)
{
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    return out + "\"";
}

int loadTable(sqlite3* db, const std::string& table, const fs::path& csvPath)
{
    const CsvTable csv = parseCsv(readFile(csvPath));
    if (csv.header.empty())
        return 0;
    std::string sql = "INSERT INTO " + quoteIdent(table) + " (";
    for (size_t i = 0; i < csv.header.size(); ++i)
        sql += (i ? "," : "") + quoteIdent(csv.header[i]);
    sql += ") VALUES (";
    for (size_t i = 0; i < csv.header.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";

    sqlite3_stmt* stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), csvPath.string());
    for (size_t r = 0; r < csv.rows.size(); ++r) {
        sqlite3_reset(stmt);
        for (size_t c = 0; c < csv.rows[r].size(); ++c) {
            const auto& v = csv.rows[r][c];
            if (v)
                sqlite3_bind_text(stmt, int(c + 1), v->c_str(), int(v->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, int(c + 1));
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            std::string msg = csvPath.string() + ":" + std::to_string(csv.lineNumbers[r]) + ": " + sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            throw std::runtime_error(msg);
        }
    }
    sqlite3_finalize(stmt);
    return int(csv.rows.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string key = AppConfig::DatabasePassPhrase;
    std::string sourceDir;
    std::string schema;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--key" && i + 1 < argc)
            key = argv[++i];
        else if (a == "--schema" && i + 1 < argc)
            schema = argv[++i];
        else
            sourceDir = a;
    }
    if (out.empty() || sourceDir.empty()) {
        std::cerr << "usage: build_formula_db --out FILE [--key PASSPHRASE] [--schema FILE] SOURCE_DIR\n";
        return 2;
    }

    const fs::path tmp = out + ".tmp";
    sqlite3* db = nullptr;
    try {
        fs::create_directories(fs::path(out).parent_path());
        fs::remove(tmp);
        if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create " + tmp.string());
        check(db, sqlite3_key(db, key.data(), int(key.size())), "key");
        exec(db, readFile(schema.empty() ? fs::path(sourceDir) / "schema.sql" : fs::path(schema)));
        exec(db, "BEGIN");
        for (const char* table : {"storm", "autocity", "substorm", "pipe", "Table_G", "options"}) {
            // <table>.csv first, then any <table>.<part>.csv in name order, so a table can be kept
            // in several files (by province, by topic).
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(sourceDir)) {
                const std::string name = entry.path().filename().string();
                if (name == std::string(table) + ".csv" ||
                    (name.rfind(std::string(table) + ".", 0) == 0 && name.size() > 4 &&
                     name.compare(name.size() - 4, 4, ".csv") == 0))
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
                const bool aBase = a.filename() == std::string(table) + ".csv";
                const bool bBase = b.filename() == std::string(table) + ".csv";
                return aBase != bBase ? aBase : a.filename() < b.filename();
            });
            int rows = 0;
            for (const fs::path& csv : files)
                rows += loadTable(db, table, csv);
            std::cout << table << ": " << rows << " rows\n";
        }
        exec(db, "COMMIT");
        check(db, sqlite3_close(db), "close");
        db = nullptr;
        fs::rename(tmp, out);
    } catch (const std::exception& e) {
        if (db)
            sqlite3_close(db);
        std::error_code ec;
        fs::remove(tmp, ec);
        std::cerr << "build_formula_db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
