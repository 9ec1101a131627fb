// The Windows build links libzip in statically (tools/windows/build-libraries.sh): the
// functions are the program's own, so there is nothing to load and nothing that can be missing.
#include "document/formats/zip_library.h"

#include <zip.h>

namespace tessaril::formats::ziplib {

Expected<Library> Open(const char*)
{
    Library library;
#define TESSARIL_ZIP_ADDRESS(name) library.name = &::name;
    TESSARIL_ZIP_FUNCTIONS(TESSARIL_ZIP_ADDRESS)
#undef TESSARIL_ZIP_ADDRESS
    return library;
}

const Library* Load(std::string*)
{
    static const Library linked = Open(nullptr).value();
    return &linked;
}

}  // namespace tessaril::formats::ziplib
