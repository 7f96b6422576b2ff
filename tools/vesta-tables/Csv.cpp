/*
 * Writes and reads comma-separated text. CsvField and CsvRecord quote only where needed and end
 * records with CR LF. ReadCsv takes a whole stream, skips a leading UTF-8 BOM and splits it into
 * rows that remember the line each began on. It counts line breaks inside quoted fields so its
 * errors name the right line.
 */
#include "Csv.h"

#include <iterator>

std::string CsvField(const std::string& text) {
    // Example: say "hi" becomes "say ""hi""" inside quotes, and a field with no comma, quote or
    // line break is written as it is.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + CsvField(fields[i]);
    return line + "\r\n";
}

bool ReadCsv(std::istream& in, std::vector<CsvRow>& rows, std::string& error) {
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // A byte-order mark is skipped only at the very start.
    std::size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    std::size_t line = 1;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        std::string field;
        bool atRecordEnd = false, anything = false;
        while (!atRecordEnd) {
            if (i < text.size() && text[i] == '"') {
                // A quoted field may span lines, so the line it opened on is kept for the
                // never-closed error.
                const std::size_t opened = line;
                ++i;
                for (;;) {
                    if (i >= text.size())
                        return error = "line " + std::to_string(opened) + ": a quoted field is never closed", false;
                    if (text[i] == '"') {
                        // A doubled quote inside quotes is one literal quote and does not end the
                        // field.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n')
                        ++line;
                    field += text[i++];
                }
                anything = true;
                // After the closing quote only a comma, a line break or the end of the text may
                // follow.
                if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                    return error = "line " + std::to_string(line) + ": text after a closing quote", false;
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                    field += text[i++];
            }
            anything = anything || !field.empty();
            row.fields.push_back(std::move(field));
            field.clear();
            if (i < text.size() && text[i] == ',') {
                // A comma marks the row as having content even between empty fields, so "," gives
                // a row of two empty fields.
                anything = true;
                ++i;
                continue;
            }
            // End of the record: CR LF, LF, a lone CR, or the end of the text.
            if (i < text.size() && text[i] == '\r')
                ++i;
            if (i < text.size() && text[i] == '\n')
                ++i;
            ++line;
            atRecordEnd = true;
        }
        // A blank line gives one empty field and no comma, so it is dropped; the row count can be
        // smaller than the line count.
        if (anything)
            rows.push_back(std::move(row));
    }
    return true;
}
