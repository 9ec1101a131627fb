/*
 * Loads libzip at run time by the name the build found, and fills a Library with each function
 * named in TESSARIL_ZIP_FUNCTIONS. Open fails when the library or any one of those functions is
 * missing. Load calls Open once and keeps the outcome in a function-local static, whether success
 * or refusal. It hands out a pointer to that Library.
 */
#include "document/formats/zip_library.h"

#include <dlfcn.h>
#include <zip.h>

#ifndef TESSARIL_LIBZIP_SONAME
#error "TESSARIL_LIBZIP_SONAME: the name libzip is loaded by, as the build found it"
#endif

namespace tessaril::formats::ziplib {

Expected<Library> Open(const char* soname)
{
    // Kept for the life of the program: its functions are used until the end.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return DocumentError{"libzip (" + std::string(soname) + ") is not installed"};
    Library library;
    bool whole = true;
#define TESSARIL_ZIP_LOOKUP(name)                                                                            \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                              \
    whole = whole && library.name;
    TESSARIL_ZIP_FUNCTIONS(TESSARIL_ZIP_LOOKUP)
#undef TESSARIL_ZIP_LOOKUP
    if (!whole)
        return DocumentError{"the installed libzip (" + std::string(soname) +
                             ") lacks functions the editor needs"};
    return library;
}

const Library* Load(std::string* why)
{
    // The refusal is kept as well, so a missing libzip is not looked for again on later calls.
    static const Expected<Library> loaded = Open(TESSARIL_LIBZIP_SONAME);
    if (!loaded) {
        if (why)
            *why = loaded.error();
        return nullptr;
    }
    return &loaded.value();
}

}  // namespace tessaril::formats::ziplib
