#pragma once
// A libretro core run without a frontend, for the round trips through the real emulators:
// loaded from its shared library, given a cartridge, run for some frames, and asked for its
// state and its work RAM.

#include <cstdint>
#include <string>
#include <vector>

#include "cores/libretro_api.h"

namespace tessaril::cores {

using Bytes = std::vector<std::uint8_t>;

class Core {
public:
    // Opens the library (each in its own namespace of symbols) and initialises the core;
    // error() says what failed.
    explicit Core(const std::string& library);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    bool ready() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Loads a cartridge (unloading the one before) and runs it for `frames` frames.
    bool loadCartridge(const Bytes& rom, int frames);
    Bytes serialize();
    bool unserialize(const Bytes& state);
    Bytes workRam();

private:
    void* m_library = nullptr;
    RetroCore m_api{};
    bool m_loaded = false;
    Bytes m_rom;  // the core may keep pointing into it
    std::string m_error;
};

}  // namespace tessaril::cores
