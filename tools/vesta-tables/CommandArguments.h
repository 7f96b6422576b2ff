#pragma once
// The arguments of one vesta-tables command: "--name VALUE" options from an allowed list, and
// at most one operand (a table file, or a device folder). A mistake is not thrown: the parse
// returns nothing and `error` says, in one line, what was wrong.

#include <map>
#include <optional>
#include <string>
#include <vector>

struct CommandArguments {
    std::map<std::string, std::string> options;
    std::string operand;
};

struct CommandSyntax {
    const char* command;                 // "import", "plan": names the command in errors
    std::vector<std::string> allowed;    // the options it takes, each with a value
    const char* operandName;             // "table file", "device folder"
    bool operandRequired = false;
    bool optionsOnce = false;            // an option given twice is an error, not the last one winning
};

std::optional<CommandArguments> ParseCommandArguments(const CommandSyntax& syntax, int argc, char** argv,
                                                      std::string& error);
