#pragma once

#include <optional>
#include <string>
#include <vector>

// One CSV record; an absent value (empty and unquoted) is std::nullopt and becomes NULL.
using CsvRecord = std::vector<std::optional<std::string>>;

struct CsvTable
{
    std::vector<std::string> header;
    std::vector<CsvRecord> rows;
    std::vector<int> lineNumbers; // source line of each row, for error messages
};

// RFC 4180 CSV in UTF-8: comma separated, double quotes with "" as escape, quoted fields may span
// lines; lines end with CR LF, LF or a lone CR. A record whose first character is '#' is a comment;
// blank lines are skipped.
// Throws std::runtime_error with the line number on malformed input.
CsvTable parseCsv(const std::string& text);
