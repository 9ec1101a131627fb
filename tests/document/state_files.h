#pragma once
// Save states on disk for the document tests: a private folder per test, the generated
// fixture written into it, and byte-by-byte comparison of what a save changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/save_state.h"
#include "fixture/byte_files.h"
#include "fixture/save_state_fixture.h"

namespace tessaril::testing {

using ByteChanges = std::map<std::size_t, std::uint8_t>;  // offset -> new value

// Every offset where the two differ, with the value `after` holds there.
inline ByteChanges changes(const Bytes& before, const Bytes& after)
{
    ByteChanges diff;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            diff[i] = after[i];
    return diff;
}

// The clothes list's entries in the order the loader numbers them.
inline std::string clothesText(const std::optional<int>& entry)
{
    static const char* const Entries[] = {"32-Normal", "40-Soldier", "48-Merchant"};
    return entry ? Entries[*entry] : "";
}

// What the window would hand to a save right after this load, with nothing edited.
inline SaveRequest requestFrom(const LoadedState& state)
{
    SaveRequest request;
    request.Slots = state.Slots;
    request.Party = state.Party;
    request.LockeClothesText = clothesText(state.LockeClothesEntry);
    return request;
}

// A test's name made of a row's description: "EIO on the rename" becomes "EIO_on_the_rename".
inline std::string NameOf(const char* what)
{
    std::string name;
    for (const char* c = what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

class StateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests have slashes in their names ("Saves/SaveFaults"): one folder each.
        std::string name =
            "tessaril-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Writes the fixture (or the given bytes) as a save-state file and returns its path.
    std::string stateFile(const Bytes& bytes = MakeSaveStateBytes(), const std::string& name = "game.zst")
    {
        writeFile(m_folder / name, bytes);
        return (m_folder / name).string();
    }
    // Names of the folder's entries, to see that no temporary file stays behind.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path m_folder;
};

}  // namespace tessaril::testing
