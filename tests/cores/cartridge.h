#pragma once
// The test cartridge (cart.s): what its reset code copies into work RAM, and its header.

#include <cstdint>
#include <vector>

#include "fixture/save_state_fixture.h"

namespace tessaril::cores {

// Battery RAM of the cartridge as assembled: the game's.
inline constexpr unsigned BatteryKiB = 8;

// The cartridge copies this many bytes into work RAM from 7E:0000 on: every value the
// editor knows lies within them.
inline constexpr std::size_t CopiedBytes = 0x4000;

// The generated ZSNES state's work RAM, so that a state of the cartridge shows the values a
// load of that state shows.
inline std::vector<std::uint8_t> CopiedData()
{
    const auto zsnes = testing::MakeSaveStateBytes();
    const auto workRam = testing::WorkRamOf(zsnes);
    return std::vector<std::uint8_t>(workRam.begin(), workRam.begin() + CopiedBytes);
}

// The cartridge with `kib` KiB of battery RAM (0 or a power of two) and the checksum of its
// HiROM header (at ROM offset 0xFFC0) made right again.
inline std::vector<std::uint8_t> WithBatteryRam(std::vector<std::uint8_t> rom, unsigned kib)
{
    constexpr std::size_t TypeAt = 0xFFD6, RamSizeAt = 0xFFD8, ComplementAt = 0xFFDC, ChecksumAt = 0xFFDE;
    constexpr std::uint8_t RomOnly = 0x00, RomRamBattery = 0x02;
    std::uint8_t sizeCode = 0;  // the header declares 1 KiB << sizeCode
    while (kib > (1u << sizeCode))
        ++sizeCode;
    rom.at(TypeAt) = kib == 0 ? RomOnly : RomRamBattery;
    rom[RamSizeAt] = sizeCode;
    // The checksum and its complement always add up to 0x1FE in the sum of all bytes.
    rom[ComplementAt] = rom[ComplementAt + 1] = 0xFF;
    rom[ChecksumAt] = rom[ChecksumAt + 1] = 0x00;
    unsigned sum = 0;
    for (std::uint8_t b : rom)
        sum += b;
    const unsigned checksum = sum & 0xFFFF, complement = checksum ^ 0xFFFF;
    rom[ChecksumAt] = static_cast<std::uint8_t>(checksum);
    rom[ChecksumAt + 1] = static_cast<std::uint8_t>(checksum >> 8);
    rom[ComplementAt] = static_cast<std::uint8_t>(complement);
    rom[ComplementAt + 1] = static_cast<std::uint8_t>(complement >> 8);
    return rom;
}

}  // namespace tessaril::cores
