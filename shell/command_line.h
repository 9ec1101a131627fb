#pragma once
// The editor's command line. It is read before the application object exists, so that --help,
// --version and a mistake are answered without a display.

#include <string>
#include <vector>

namespace tessaril {

struct CommandLine {
    bool start = true;  // false: print `out` and `err`, then exit with `exitCode`
    int exitCode = 0;
    std::string out{};               // for standard output: the help or the version
    std::string err{};               // for standard error: what was wrong and the usage line
    std::string file{};              // FILE as given, empty when none
    std::vector<int> qtArguments{};  // indexes into argv of Qt's own options and their values
};

// Usage: tessaril-editor [OPTION]... [FILE]. Qt's own options (-style NAME, -platform NAME and
// the like) are kept aside for the application object; "--" ends the options.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

}  // namespace tessaril
