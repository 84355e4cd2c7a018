#include "csv_reader.h"

#include <stdexcept>

namespace {

// CR LF, LF or a lone CR ends a line: the index after it, or i when no line ends at i.
size_t skipLineEnd(const std::string& text, size_t i)
{
    if (i < text.size() && text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
    if (i < text.size() && text[i] == '\n')
        return i + 1;
    return i;
}

} // namespace

CsvTable parseCsv(const std::string& text)
{
    CsvTable table;
    size_t i = 0;
    int line = 1;
    const size_t n = text.size();
    if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;

    while (i < n) {
        // Comments and blank lines are whole lines outside any record.
        if (text[i] == '#') {
            while (i < n && text[i] != '\n' && text[i] != '\r')
                ++i;
            i = skipLineEnd(text, i);
            ++line;
            continue;
        }
        if (const size_t next = skipLineEnd(text, i); next != i) {
            i = next;
            ++line;
            continue;
        }

        const int recordLine = line;
        CsvRecord record;
        for (;;) {
            std::string value;
            bool quoted = false;
            if (i < n && text[i] == '"') {
                quoted = true;
                ++i;
                for (;;) {
                    if (i >= n)
                        throw std::runtime_error("unterminated quote in record at line " + std::to_string(recordLine));
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            value += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (skipLineEnd(text, i) == i + 1)
                        ++line; // the LF of CR LF counts, and a lone CR or LF
                    value += text[i++];
                }
                if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                    throw std::runtime_error("text after closing quote at line " + std::to_string(line));
            } else {
                while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                    value += text[i++];
            }
            if (quoted || !value.empty())
                record.emplace_back(std::move(value));
            else
                record.emplace_back(std::nullopt);

            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (const size_t next = skipLineEnd(text, i); next != i) {
            i = next;
            ++line;
        }

        if (table.header.empty()) {
            for (const auto& v : record)
                table.header.push_back(v.value_or(""));
        } else {
            if (record.size() != table.header.size())
                throw std::runtime_error("line " + std::to_string(recordLine) + ": " + std::to_string(record.size()) +
                                         " fields, header has " + std::to_string(table.header.size()));
            table.rows.push_back(std::move(record));
            table.lineNumbers.push_back(recordLine);
        }
    }
    return table;
}
