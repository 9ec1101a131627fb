#pragma once
// The few declarations of the libretro API that the tests use to run an emulator core
// without a frontend: the core's entry points, the callbacks it calls, and the numbers of
// the requests and memory areas answered here. Written from the public API.

#include <cstddef>
#include <cstdint>

namespace tessaril::cores {

inline constexpr unsigned RetroApiVersion = 1;
inline constexpr unsigned MemorySystemRam = 2;  // RETRO_MEMORY_SYSTEM_RAM: the console's work RAM

// Requests of retro_environment that are answered (all others are declined).
inline constexpr unsigned EnvironmentGetSystemDirectory = 9;
inline constexpr unsigned EnvironmentSetPixelFormat = 10;
inline constexpr unsigned EnvironmentGetSaveDirectory = 31;

struct RetroGameInfo {
    const char* path;
    const void* data;
    std::size_t size;
    const char* meta;
};

using RetroEnvironment = bool (*)(unsigned command, void* data);
using RetroVideoRefresh = void (*)(const void* data, unsigned width, unsigned height, std::size_t pitch);
using RetroAudioSample = void (*)(std::int16_t left, std::int16_t right);
using RetroAudioSampleBatch = std::size_t (*)(const std::int16_t* data, std::size_t frames);
using RetroInputPoll = void (*)();
using RetroInputState = std::int16_t (*)(unsigned port, unsigned device, unsigned index, unsigned id);

// The core's entry points, looked up by these names.
struct RetroCore {
    unsigned (*retro_api_version)();
    void (*retro_set_environment)(RetroEnvironment);
    void (*retro_set_video_refresh)(RetroVideoRefresh);
    void (*retro_set_audio_sample)(RetroAudioSample);
    void (*retro_set_audio_sample_batch)(RetroAudioSampleBatch);
    void (*retro_set_input_poll)(RetroInputPoll);
    void (*retro_set_input_state)(RetroInputState);
    void (*retro_init)();
    void (*retro_deinit)();
    bool (*retro_load_game)(const RetroGameInfo*);
    void (*retro_unload_game)();
    void (*retro_run)();
    std::size_t (*retro_serialize_size)();
    bool (*retro_serialize)(void* data, std::size_t size);
    bool (*retro_unserialize)(const void* data, std::size_t size);
    void* (*retro_get_memory_data)(unsigned id);
    std::size_t (*retro_get_memory_size)(unsigned id);
};

}  // namespace tessaril::cores
