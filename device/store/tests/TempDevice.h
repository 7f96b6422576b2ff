/*
 * Gives each test a fresh device root in the temporary folder, named by process id and a
 * per-process serial, with the program folder created inside it. The constructor points
 * HANDHELD_ROOT at that root and pins the running program's file name there. The destructor undoes
 * all of it: injected faults, the pinned name, the variable and the files. Static helpers read and
 * write whole files, and the free functions build little-endian fixture bytes.
 */
#pragma once
// A scratch device for store tests: a fresh device root with the program folder
// "\Program Files\Heronway" and the running program pinned there.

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

class TempDevice {
public:
    TempDevice() {
        // The pid with the serial keeps roots apart, e.g. "heronway-device-4242-1" then "-2".
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("heronway-device-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Clears what an earlier run with the same name left.
        std::filesystem::remove_all(root);
        programFolder = root / "Program Files" / "Heronway";
        std::filesystem::create_directories(programFolder);
        setenv("HANDHELD_ROOT", root.c_str(), 1);
        handheld::SetModuleFileNameForTesting(u"\\Program Files\\Heronway\\Vesta.exe");
    }
    ~TempDevice() {
        handheld::faults::Reset();
        handheld::SetModuleFileNameForTesting({});
        unsetenv("HANDHELD_ROOT");
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path Table(const char* fileName) const { return programFolder / fileName; }

    static Bytes ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path root;
    std::filesystem::path programFolder;
};

// Little-endian byte builders for file fixtures.
inline void PutU32(Bytes& b, std::uint32_t v) {
    // Low byte first: 0x01020304 gives 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void PutText(Bytes& b, const std::u16string& t) {
    // The length goes in one byte: u"ab" gives FF FE FF 02 61 00 62 00.
    b.insert(b.end(), {0xFF, 0xFE, 0xFF, static_cast<unsigned char>(t.size())});
    for (char16_t c : t) {
        b.push_back(static_cast<unsigned char>(c & 0xFF));
        b.push_back(static_cast<unsigned char>(c >> 8));
    }
}
inline void PutDate(Bytes& b, std::int32_t status, double days) {
    PutU32(b, static_cast<std::uint32_t>(status));
    // The double's bytes are copied in host order.
    const auto* p = reinterpret_cast<const unsigned char*>(&days);
    b.insert(b.end(), p, p + 8);
}
