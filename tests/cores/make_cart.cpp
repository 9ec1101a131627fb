// Builds the test cartridge in two steps around the assembler:
//   make_cart data FILE          writes the bytes the cartridge copies into work RAM
//   make_cart checksum IN OUT    writes the linked ROM with its header's checksum right
#include <cstdio>
#include <cstring>

#include "cores/cartridge.h"
#include "fixture/byte_files.h"

int main(int argc, char** argv)
{
    using namespace tessaril;
    if (argc == 3 && std::strcmp(argv[1], "data") == 0)
        return testing::writeFile(argv[2], cores::CopiedData()) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "checksum") == 0) {
        const auto rom = testing::readFile(argv[2]);
        if (rom.size() != 0x20000) {
            std::fprintf(stderr, "make_cart: %s is not the 128 KiB ROM\n", argv[2]);
            return 1;
        }
        return testing::writeFile(argv[3], cores::WithBatteryRam(rom, cores::BatteryKiB)) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: make_cart data FILE | make_cart checksum IN OUT\n");
    return 2;
}
