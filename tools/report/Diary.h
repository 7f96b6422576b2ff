#pragma once
// The diary of one device, read for a report: every reading, check, intake and visit with
// its moment, in the order the tables hold them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DiaryEntries.h"

struct DiaryReading {
    DateTime moment;
    int systolic = 0, diastolic = 0, pulse = 0;
};

struct DiaryTemperature {
    DateTime moment;
    double value = 0.0;  // in its own scale
    bool celsius = true;
    double celsiusValue = 0.0;
};

struct DiaryIntake {
    DateTime moment;
    std::u16string medication;
    std::u16string quantity;  // as stored, "1.50"
    double amount = 0.0;
    std::u16string measure;   // from the medications table
};

struct DiaryVisit {
    DateTime moment;
    std::u16string doctor;
    std::u16string notes;
    std::u16string phone;     // from the doctors table
};

struct Diary {
    std::vector<DiaryReading> readings;
    std::vector<DiaryTemperature> temperatures;
    std::vector<DiaryIntake> intakes;
    std::vector<DiaryVisit> visits;
    int unreadableMoments = 0;  // readings and checks whose date text this locale cannot read
};

// The program folder of a device: with no argument the installed program under the device
// root (HANDHELD_ROOT); an argument may name the device root or the program folder itself.
// False with a message when the folder holds no diary tables.
bool FindProgramFolder(const std::string& argument, std::filesystem::path& folder, std::string& error);

// Reads the diary tables of a program folder; a missing table is an empty one.
Diary ReadDiary(const std::filesystem::path& programFolder);
