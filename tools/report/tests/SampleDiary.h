#pragma once
// A few weeks of a person's diary on a scratch device, for the report's tests and for the
// picture in the docs: readings twice a day, a cold with temperature checks in both scales,
// daily and occasional medication, and visits before, in and after February 2026.

#include <filesystem>

// Writes the tables into <root>/Program Files/Heronway through the store's writer.
void WriteSampleDiary(const std::filesystem::path& root);

// A diary that only `load` or a damaged file could give, in February 2026: pressures of
// 2147483647 and -2147483648, temperatures of 1e308, -1e308 and 1e999, texts such as "NaN"
// and "inf" where numbers belong, notes and names of 40 000 characters, and visits whose
// moments are no dates (1e308 days, NaN). Beside them a few values the dialogs accept.
void WriteWildDiary(const std::filesystem::path& root);
