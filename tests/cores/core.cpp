/*
 * Opens a libretro core with dlopen, resolves every entry point of the API into m_api, checks its
 * API version, gives it callbacks that answer only directory and pixel-format requests and ignore
 * picture, sound and input, and then initialises it. A failure at any step leaves a message in
 * m_error, and the destructor then calls nothing in the core. loadCartridge keeps the ROM in
 * m_rom, because the game info handed to the core points into it, and runs frames. serialize,
 * unserialize and workRam pass straight through to the core.
 */
#include "cores/core.h"

#include <dlfcn.h>

#include <filesystem>

namespace tessaril::cores {

namespace {

std::string& folder()
{
    // Static, so the pointer handed out by environment() stays valid for the rest of the program.
    static std::string path = std::filesystem::temp_directory_path().string();
    return path;
}

bool environment(unsigned command, void* data)
{
    switch (command) {
    case EnvironmentGetSystemDirectory:
    // Both the system and the save directory are answered with the same temporary folder.
    case EnvironmentGetSaveDirectory: *static_cast<const char**>(data) = folder().c_str(); return true;
    case EnvironmentSetPixelFormat: return true;  // any format: no picture is looked at
    // Returning false tells the core that this request is not supported.
    default: return false;
    }
}
void videoRefresh(const void*, unsigned, unsigned, std::size_t)
{
}
void audioSample(std::int16_t, std::int16_t)
{
}
std::size_t audioSampleBatch(const std::int16_t*, std::size_t frames)
{
    // Reporting every frame as taken keeps the core from waiting on sound.
    return frames;
}
void inputPoll()
{
}
std::int16_t inputState(unsigned, unsigned, unsigned, unsigned)
{
    // No button is ever pressed.
    return 0;
}

template <class F>
bool find(void* library, const char* name, F& entry)
{
    // The dlsym result is cast to the type of the field it fills, and a missing name gives false.
    entry = reinterpret_cast<F>(::dlsym(library, name));
    return entry != nullptr;
}

}  // namespace

Core::Core(const std::string& library)
{
    // Every core exports the same names: each keeps its own.
    m_library = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!m_library) {
        m_error = ::dlerror();
        return;
    }
    RetroCore& a = m_api;
    // The && stops at the first missing name, leaving the later fields null.
    const bool found = find(m_library, "retro_api_version", a.retro_api_version) &&
                       find(m_library, "retro_set_environment", a.retro_set_environment) &&
                       find(m_library, "retro_set_video_refresh", a.retro_set_video_refresh) &&
                       find(m_library, "retro_set_audio_sample", a.retro_set_audio_sample) &&
                       find(m_library, "retro_set_audio_sample_batch", a.retro_set_audio_sample_batch) &&
                       find(m_library, "retro_set_input_poll", a.retro_set_input_poll) &&
                       find(m_library, "retro_set_input_state", a.retro_set_input_state) &&
                       find(m_library, "retro_init", a.retro_init) &&
                       find(m_library, "retro_deinit", a.retro_deinit) &&
                       find(m_library, "retro_load_game", a.retro_load_game) &&
                       find(m_library, "retro_unload_game", a.retro_unload_game) &&
                       find(m_library, "retro_run", a.retro_run) &&
                       find(m_library, "retro_serialize_size", a.retro_serialize_size) &&
                       find(m_library, "retro_serialize", a.retro_serialize) &&
                       find(m_library, "retro_unserialize", a.retro_unserialize) &&
                       find(m_library, "retro_get_memory_data", a.retro_get_memory_data) &&
                       find(m_library, "retro_get_memory_size", a.retro_get_memory_size);
    if (!found) {
        m_error = library + " lacks an entry point of the libretro API";
        return;
    }
    if (a.retro_api_version() != RetroApiVersion) {
        m_error = library + " is of another libretro API version";
        return;
    }
    // The callbacks are set before retro_init, in the order the libretro API asks.
    a.retro_set_environment(environment);
    a.retro_set_video_refresh(videoRefresh);
    a.retro_set_audio_sample(audioSample);
    a.retro_set_audio_sample_batch(audioSampleBatch);
    a.retro_set_input_poll(inputPoll);
    a.retro_set_input_state(inputState);
    a.retro_init();
}

Core::~Core()
{
    // A core that failed to load, or failed the version check, was never initialised.
    if (!ready())
        return;
    if (m_loaded)
        m_api.retro_unload_game();
    m_api.retro_deinit();
    // The library stays mapped: cores leave threads and handlers behind that would run into
    // unmapped code.
}

bool Core::loadCartridge(const Bytes& rom, int frames)
{
    if (m_loaded)
        m_api.retro_unload_game();
    // The copy must outlive the load, since game.data points into m_rom.
    m_rom = rom;
    const RetroGameInfo game{"test-cartridge.sfc", m_rom.data(), m_rom.size(), nullptr};
    m_loaded = m_api.retro_load_game(&game);
    // Frames run only after a successful load, and a count of 0 or less runs none.
    for (int i = 0; m_loaded && i < frames; ++i)
        m_api.retro_run();
    return m_loaded;
}

Bytes Core::serialize()
{
    Bytes state(m_api.retro_serialize_size());
    // A failed serialize returns an empty state rather than a partly written one.
    if (!m_api.retro_serialize(state.data(), state.size()))
        state.clear();
    return state;
}

bool Core::unserialize(const Bytes& state)
{
    return m_api.retro_unserialize(state.data(), state.size());
}

Bytes Core::workRam()
{
    const auto* data = static_cast<const std::uint8_t*>(m_api.retro_get_memory_data(MemorySystemRam));
    const std::size_t size = m_api.retro_get_memory_size(MemorySystemRam);
    // A core that exposes no system RAM gives an empty result.
    return data ? Bytes(data, data + size) : Bytes{};
}

}  // namespace tessaril::cores
