#pragma once
// tessaril-state: the game's values of a save state from the command line. Its commands dump,
// compare, set and copy them through the same load and save as the window.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaril::cli {

// The exit codes: as diff's, with every error 2.
inline constexpr int Same = 0;
inline constexpr int Differ = 1;
inline constexpr int Trouble = 2;

struct ToolHooks {
    // Runs after `set` or `copy` has read the file it writes and before its save (a test
    // changes the file there).
    std::function<void(const std::string& fileName)> beforeSave;
};

// Runs the program on its arguments (without the program's name): what it prints goes to
// `out`, errors (each naming its file) to `err`. Returns the exit code.
int RunStateTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const ToolHooks& hooks = {});

}  // namespace tessaril::cli
