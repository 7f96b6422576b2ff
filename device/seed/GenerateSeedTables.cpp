// Writes the three shipped table files into a folder with the store's own writer:
//   vesta-seed-tables OUTPUT_FOLDER
// The committed files in device/seed/ are this program's output.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "device/seed/SeedTables.h"
#include "device/store/TableFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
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
