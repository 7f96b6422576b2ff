#pragma once
// A few weeks of a person's diary on a scratch device, for the report's tests and for the
// picture in the docs: readings twice a day, a cold with temperature checks in both scales,
// daily and occasional medication, and visits before, in and after February 2026.

#include <filesystem>

// Writes the tables into <root>/Program Files/Heronway through the store's writer.
void WriteSampleDiary(const std::filesystem::path& root);
