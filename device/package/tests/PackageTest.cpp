/*
 * Checks the built device cabinets and the packer that makes them. The parameterised tests load
 * the cabinet for each processor type. They check that it holds the expected entries in order,
 * that the program and tables match their sources byte for byte, and that the setup information
 * parses to the expected application, folders and shortcut. A separate test runs the packer again
 * on copies of the inputs that have other file times, and compares its output with the built
 * cabinet.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "platform/appmgr/CabPackage.h"
#include "platform/appmgr/IniText.h"
#include "platform/appmgr/SetupInfo.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary. A file that cannot be opened gives an empty string, so a
// comparison with it fails instead of throwing.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A load failure is recorded as a non-fatal failure together with the loader's error text. An
// empty package is then returned, so the test runs on and its later checks fail too.
appmgr::CabPackage Load(const fs::path& path) {
    std::string error;
    auto package = appmgr::LoadCabPackage(path, error);
    EXPECT_TRUE(package) << path << ": " << error;
    return package ? *package : appmgr::CabPackage{};
}

class DevicePackage : public ::testing::TestWithParam<int> {
protected:
    fs::path Path() const {
        // For example, the parameter 2577 gives PACKAGE_DIR/Heronway.PPC300_2577.CAB.
        return fs::path(PACKAGE_DIR) / ("Heronway.PPC300_" + std::to_string(GetParam()) + ".CAB");
    }
};

TEST_P(DevicePackage, HoldsTheProgramTheTablesAndItsSetupInformation) {
    const appmgr::CabPackage package = Load(Path());
    std::vector<std::string> names;
    for (const auto& file : package.files)
        names.push_back(file.name);
    // The order is checked as well as the names, with the setup information first.
    EXPECT_EQ(names, (std::vector<std::string>{"_setup.inf", "Vesta.exe", "DoctorTypes.dat", "Measures.dat",
                                               "TemperatureTypes.dat"}));
    ASSERT_NE(package.Find("Vesta.exe"), nullptr);
    EXPECT_EQ(package.Find("Vesta.exe")->bytes, ReadBytes(VESTA_PATH));
    for (const char* table : {"DoctorTypes.dat", "Measures.dat", "TemperatureTypes.dat"}) {
        ASSERT_NE(package.Find(table), nullptr);
        EXPECT_EQ(package.Find(table)->bytes, ReadBytes(fs::path(SEED_DIR) / table)) << table;
    }
}

TEST_P(DevicePackage, SetupInformationNamesTheApplicationProcessorAndFolders) {
    const appmgr::CabPackage package = Load(Path());
    const appmgr::PackagedFile* setup = package.Find(appmgr::kSetupInfoName);
    ASSERT_NE(setup, nullptr);
    const auto parsed = appmgr::ParseSetupInfo(setup->bytes);
    ASSERT_TRUE(parsed.info) << parsed.error;
    const appmgr::SetupInfo& info = *parsed.info;
    EXPECT_EQ(info.appName, "Heronway");
    EXPECT_EQ(info.processorType, GetParam());
    EXPECT_FALSE(info.programBuild.empty());
    // The setup information lists four files. Every one of them must go to the same program
    // folder.
    ASSERT_EQ(info.files.size(), 4u);
    for (const auto& file : info.files) {
        EXPECT_EQ(file.folder, "\\Program Files\\Heronway") << file.name;
        // Only the program is replaced on a reinstall; the tables are the user's.
        EXPECT_EQ(file.keepExisting, file.name != "Vesta.exe") << file.name;
    }
    ASSERT_EQ(info.shortcuts.size(), 1u);
    EXPECT_EQ(info.shortcuts[0].name, "Heronway.lnk");
    EXPECT_EQ(info.shortcuts[0].folder, "\\Windows\\Start Menu");
    EXPECT_EQ(info.shortcuts[0].target, "\\Program Files\\Heronway\\Vesta.exe");
}

// Each TEST_P above runs once for 2577 and once for 4000.
INSTANTIATE_TEST_SUITE_P(Processors, DevicePackage, ::testing::Values(2577, 4000));

// Packing the same contents again, from copies with other file times, gives the same bytes.
TEST(DevicePackageBuild, IsReproducible) {
    // The process id keeps the scratch folder apart from other runs.
    const fs::path scratch = fs::temp_directory_path() / ("heronway-cabpack-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::string command = std::string("'") + CABPACK_PATH + "' '" + (scratch / "again.CAB").string() + "'";
    int index = 0;
    // Each NAME=FILE pair is copied to a numbered file. The copy is passed under the same NAME and
    // in the same order. Copy n is dated n days back, so every copy's time differs from its
    // source's and from every other copy's.
    for (const auto& pair : appmgr::SplitList(PACKAGE_INPUTS_2577, '|')) {
        const auto equals = pair.find('=');
        const fs::path copy = scratch / std::to_string(index++);
        fs::copy_file(pair.substr(equals + 1), copy);
        fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(24 * index));
        command += " '" + pair.substr(0, equals) + "=" + copy.string() + "'";
    }
    const int status = std::system(command.c_str());
    // The packer must exit normally with status 0.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // Only the 2577 cabinet is rebuilt here, so only it is compared.
    EXPECT_EQ(ReadBytes(scratch / "again.CAB"), ReadBytes(fs::path(PACKAGE_DIR) / "Heronway.PPC300_2577.CAB"));
    fs::remove_all(scratch);
}

}  // namespace
