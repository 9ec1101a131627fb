// tessaril-state: the game's values of a save state from the command line (state_tool.h).
#include <iostream>

#include "cli/state_tool.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = tessaril::cli::RunStateTool(args, std::cout, std::cerr);
    std::cout.flush();
    return std::cout.fail() ? tessaril::cli::Trouble : status;
}
