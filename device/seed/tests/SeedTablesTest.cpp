/*
 * Checks the committed table files in the seed folder three ways: by their size and two header
 * bytes, byte for byte against a fresh run of the generator, and by reading them back through the
 * store's reader in shipped order. HERONWAY_SEED_DIR and SEED_GENERATOR are macros naming the seed
 * folder and the generator program.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "device/seed/SeedTables.h"
#include "device/store/TableFile.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so the size or content checks fail instead
// of throwing.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SeedTables, CommittedFilesHaveTheShippedSizes) {
    struct Case { const char* file; std::uintmax_t size; std::uint32_t kind; std::uint32_t count; };
    for (const Case& c : {Case{"Measures.dat", 322, 1, 15}, Case{"TemperatureTypes.dat", 180, 5, 5},
                          Case{"DoctorTypes.dat", 1256, 3, 35}}) {
        const std::string bytes = Slurp(fs::path(HERONWAY_SEED_DIR) / c.file);
        ASSERT_EQ(bytes.size(), c.size) << c.file;
        // The test reads byte 0 as the table's kind and byte 4 as its row count; the counts 15, 5
        // and 35 match the lengths of the shipped lists.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.kind) << c.file;
        EXPECT_EQ(static_cast<unsigned char>(bytes[4]), c.count) << c.file;
    }
}

TEST(SeedTables, GeneratorMakesTheCommittedBytes) {
    // The process id in the folder name keeps parallel runs of the test from sharing one output
    // folder.
    const fs::path out = fs::temp_directory_path() / ("seed-" + std::to_string(getpid()));
    ASSERT_EQ(std::system((std::string(SEED_GENERATOR) + " " + out.string()).c_str()), 0);
    for (const char* file : {"Measures.dat", "TemperatureTypes.dat", "DoctorTypes.dat"})
        EXPECT_EQ(Slurp(out / file), Slurp(fs::path(HERONWAY_SEED_DIR) / file)) << file;
    EXPECT_FALSE(fs::exists(out / "tmp.dat"));
    fs::remove_all(out);
}

TEST(SeedTables, ReadBackInShippedOrder) {
    // ReadTable resolves device paths under HANDHELD_ROOT, so this reads the committed files; the
    // variable is unset before any assertion can return early.
    setenv("HANDHELD_ROOT", HERONWAY_SEED_DIR, 1);
    CRecordTable<TMeasure> measures;
    ReadTable(u"\\Measures.dat", measures);
    CRecordTable<TTemperatureType> temperatureTypes;
    ReadTable(u"\\TemperatureTypes.dat", temperatureTypes);
    CRecordTable<TDoctorType> doctorTypes;
    ReadTable(u"\\DoctorTypes.dat", doctorTypes);
    unsetenv("HANDHELD_ROOT");

    ASSERT_EQ(measures.GetCount(), 15);
    EXPECT_EQ(measures.GetAt(0).name, u"tablets");
    EXPECT_EQ(measures.GetAt(14).name, u"sachets");
    ASSERT_EQ(temperatureTypes.GetCount(), 5);
    EXPECT_EQ(temperatureTypes.GetAt(3).type, u"oral");
    ASSERT_EQ(doctorTypes.GetCount(), 35);
    EXPECT_EQ(doctorTypes.GetAt(0).name, u"Other");
    EXPECT_EQ(doctorTypes.GetAt(12).name, u"Physical Medicine & Rehabilitation");
    EXPECT_EQ(doctorTypes.GetAt(34).name, u"Dentist");
    const auto shipped = ShippedDoctorTypes();
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(doctorTypes.GetAt(i).name, shipped.GetAt(i).name);
}
