/*
 * Reads the editor's own arguments in one pass over argv, before any application object exists.
 * ParseCommandLine returns as soon as help, version or a mistake is decided, through finish and
 * mistake, which both clear `start`; otherwise it walks every argument. It records the argv
 * indexes of Qt's own options and their values so the caller can pass only those on to Qt. At most
 * one remaining argument becomes FILE.
 */
#include "shell/command_line.h"

#include <array>
#include <string_view>

#include "shell/version.h"

namespace tessaril {

namespace {

// Begins every error line and the version line, so both name the program the same way.
constexpr std::string_view Program = "tessaril-editor";
constexpr std::string_view Usage = "Usage: tessaril-editor [OPTION]... [FILE]\n";

// Options that the application object reads and removes itself. A leading "--" means the same
// to Qt as "-".
constexpr std::array<std::string_view, 13> QtOptionsWithValue = {"platform",
                                                                 "platformpluginpath",
                                                                 "platformtheme",
                                                                 "plugin",
                                                                 "qwindowgeometry",
                                                                 "qwindowtitle",
                                                                 "qwindowicon",
                                                                 "style",
                                                                 "stylesheet",
                                                                 "display",
                                                                 "geometry",
                                                                 "title",
                                                                 "name"};
// Flags that take no value: only their own index is recorded.
constexpr std::array<std::string_view, 5> QtFlags = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

// Text printed for -h and --help: the usage line, then one line per option.
std::string help()
{
    std::string text(Usage);
    text += "Edit a save state made while playing Tessaril: of ZSNES, of snes9x (alone or in RetroArch)\n"
            "or of bsnes-mercury (in RetroArch).\n"
            "\n"
            "  FILE           the save state to open, as File, Load opens it\n"
            "  -h, --help     show this help and exit\n"
            "  -v, --version  show the version and exit\n"
            "\n"
            "Qt's own options, such as -style NAME or -platform NAME, are passed to Qt.\n";
    return text;
}

std::string version()
{
    return std::string(Program) + " " + Version +
           "\nCopyright (c) 2026 The Tessaril Save State Editor developers\n"
           "License: MIT <https://opensource.org/licenses/MIT>\n";
}

// Ends parsing with success: nothing is started, the exit code is 0, and `out` holds the text for
// standard output.
CommandLine finish(std::string out)
{
    return {.start = false, .exitCode = 0, .out = std::move(out)};
}

// Ends parsing with exit code 2. Standard error gets "tessaril-editor: WHAT", then the usage line
// and a pointer to --help.
CommandLine mistake(const std::string& what)
{
    return {.start = false,
            .exitCode = 2,
            .err = std::string(Program) + ": " + what + "\n" + std::string(Usage) +
                   "Try 'tessaril-editor --help' for more information.\n"};
}

// A linear search; the lists hold 13 and 5 names.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (const std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    bool haveFile = false;
    bool optionsEnded = false;
    // Starts at 1 because argv[0] is the program itself.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is not an option, so it is taken as FILE, and so is every argument after
        // "--". For example, "-- -h" opens a file named "-h".
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            // A second FILE is refused even when it comes after "--".
            if (haveFile)
                return mistake("only one FILE can be opened, '" + line.file + "' and '" + std::string(arg) +
                               "' were given");
            line.file = std::string(arg);
            haveFile = true;
            continue;
        }
        // "--" itself is neither recorded nor passed to Qt.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Arguments are handled in order, so "-h --bogus" prints the help, while "--bogus -h"
        // stops at the unknown option.
        if (arg == "-h" || arg == "--help")
            return finish(help());
        if (arg == "-v" || arg == "--version")
            return finish(version());

        // Strips one or two dashes, so "-style" and "--style" both give "style". "---x" gives
        // "-x", which is unknown.
        const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        // "-style=NAME" is a single argument. The size check rejects a bare "style="; for example,
        // "--style=Fusion" gives "style=Fusion", which is 12 characters.
        if (among(QtFlags, name) || (name.starts_with("style=") && name.size() > 6)) {
            line.qtArguments.push_back(i);
            continue;
        }
        // The next argument is always taken as the value, even if it starts with '-'. An option in
        // last place has no value and is a mistake.
        if (among(QtOptionsWithValue, name)) {
            if (i + 1 >= argc)
                return mistake("option '" + std::string(arg) + "' needs a value");
            line.qtArguments.push_back(i);
            // Advancing i here keeps the value from being read as FILE or as another option.
            line.qtArguments.push_back(++i);
            continue;
        }
        return mistake("unknown option '" + std::string(arg) + "'");
    }
    // `start` is still true, so the caller goes on to build the application.
    return line;
}

}  // namespace tessaril
