// Writes the three shipped table files into a folder with the store's own writer:
//   vesta-seed-tables OUTPUT_FOLDER
// The committed files in device/seed/ are this program's output.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "device/seed/SeedTables.h"
#include "device/store/TableFile.h"
#include "platform/core/StandardOptions.h"

namespace {
constexpr const char* kUsage =
    "Usage: vesta-seed-tables OUTPUT_FOLDER\n"
    "Writes the three tables shipped with Heronway (DoctorTypes.dat, Measures.dat,\n"
    "TemperatureTypes.dat) into OUTPUT_FOLDER, creating the folder when it is missing.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when a table cannot be written, 2 for bad arguments.\n";
}  // namespace

int main(int argc, char** argv) {
    if (auto status = handheld::AnswerStandardOptions(argc, argv, "vesta-seed-tables", kUsage))
        return *status;
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: vesta-seed-tables OUTPUT_FOLDER (see --help)\n", stderr);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    // The writer works on device paths; the output folder stands in for the device root.
    setenv("HANDHELD_ROOT", argv[1], 1);

    auto measures = ShippedMeasures();
    auto temperatureTypes = ShippedTemperatureTypes();
    auto doctorTypes = ShippedDoctorTypes();
    const bool ok = WriteTable(u"\\Measures.dat", measures) &&
                    WriteTable(u"\\TemperatureTypes.dat", temperatureTypes) &&
                    WriteTable(u"\\DoctorTypes.dat", doctorTypes);
    if (!ok) {
        std::fprintf(stderr, "vesta-seed-tables: cannot write the tables into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
