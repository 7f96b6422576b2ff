#pragma once
// Runs the vesta-tables command as a user or a script would, with an environment of its own.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ToolResult {
    int status = -1;
    std::string out, err;
};

// `environment` goes before the command ("TZ=Europe/Berlin LANG=de_DE.UTF-8").
inline ToolResult RunTool(const std::string& arguments, const std::string& input = "",
                          const std::string& environment = "") {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::string in = dir / ("vt-in-" + tag), out = dir / ("vt-out-" + tag), err = dir / ("vt-err-" + tag);
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = (environment.empty() ? "" : "env " + environment + " ") + VESTA_TABLES + " " +
                                arguments + " <" + in + " >" + out + " 2>" + err;
    ToolResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(in), fs::remove(out), fs::remove(err);
    return r;
}
