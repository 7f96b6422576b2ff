/*
 * Walks every argv entry from index 0, sorting each into an option and its value or into the
 * single operand. Each rule returns at its first breach with a one-line error, and a required
 * operand is checked after the loop.
 */
#include "CommandArguments.h"

#include <algorithm>

std::optional<CommandArguments> ParseCommandArguments(const CommandSyntax& syntax, int argc, char** argv,
                                                      std::string& error) {
    CommandArguments a;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Any argument starting with "--" is an option and takes the next argument as its value,
        // even one starting with "--". Without optionsOnce, the last value given wins.
        if (arg.rfind("--", 0) == 0) {
            if (std::find(syntax.allowed.begin(), syntax.allowed.end(), arg) == syntax.allowed.end())
                return error = std::string(syntax.command) + " has no option " + arg, std::nullopt;
            if (i + 1 >= argc)
                return error = arg + " wants a value", std::nullopt;
            if (syntax.optionsOnce && a.options.count(arg))
                return error = arg + " is given twice", std::nullopt;
            a.options[arg] = argv[++i];
        } else if (a.operand.empty() && arg != "-" && !arg.empty()) {
            a.operand = arg;
        } else {
            return error = std::string(syntax.command) + " takes one " + syntax.operandName + "; \"" + arg +
                           "\" is one too many",
                   std::nullopt;
        }
    }
    if (syntax.operandRequired && a.operand.empty())
        return error = std::string(syntax.command) + " wants a " + syntax.operandName, std::nullopt;
    return a;
}
