#pragma once
// For tests: a fresh device root in the temporary folder with the program folder
// "\Program Files\Heronway", the running program pinned there, and everything undone again
// (files, environment, injected faults) when it goes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"

using Bytes = std::vector<unsigned char>;

class ScratchDevice {
public:
    // `name` tells the folders of tests running side by side apart.
    explicit ScratchDevice(const std::string& name = "device") {
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("heronway-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(root);
        programFolder = root / "Program Files" / "Heronway";
        std::filesystem::create_directories(programFolder);
        setenv("HANDHELD_ROOT", root.c_str(), 1);
        handheld::SetModuleFileNameForTesting(u"\\Program Files\\Heronway\\Vesta.exe");
    }
    ~ScratchDevice() {
        handheld::faults::Reset();
        handheld::SetModuleFileNameForTesting({});
        unsetenv("HANDHELD_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchDevice(const ScratchDevice&) = delete;
    ScratchDevice& operator=(const ScratchDevice&) = delete;

    // Host path of a file in the program folder ("Doctors.dat").
    std::filesystem::path Table(const char* fileName) const { return programFolder / fileName; }

    static Bytes ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path root;
    std::filesystem::path programFolder;
};
