// Any bytes: parseCsv returns a table or throws std::runtime_error. A table has one line number per
// row, rows as wide as the header, and written back as CSV it parses to the same table.
#include "csv_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void writeField(std::string& out, const std::optional<std::string>& value)
{
    if (!value)
        return;
    out += '"';
    for (char c : *value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string written(const CsvTable& table)
{
    std::string out;
    auto writeRecord = [&](const CsvRecord& record) {
        for (size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += ',';
            writeField(out, record[i]);
        }
        out += "\r\n";
    };
    writeRecord(CsvRecord(table.header.begin(), table.header.end()));
    for (const CsvRecord& row : table.rows)
        writeRecord(row);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CsvTable table;
    try {
        table = parseCsv(text);
    } catch (const std::runtime_error& e) {
        if (!*e.what())
            fail("empty error message");
        return 0;
    }
    if (table.lineNumbers.size() != table.rows.size())
        fail("one line number per row");
    for (size_t i = 0; i < table.rows.size(); ++i) {
        if (table.rows[i].size() != table.header.size())
            fail("row width differs from the header");
        if (table.lineNumbers[i] < 1 || (i > 0 && table.lineNumbers[i] <= table.lineNumbers[i - 1]))
            fail("line numbers not increasing");
    }

    CsvTable again;
    try {
        again = parseCsv(written(table));
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail("written table does not parse");
    }
    if (again.header != table.header || again.rows != table.rows)
        fail("written table parses differently");
    return 0;
}
