#pragma once
// libzip, which reads and writes the bsnes archive, loaded the first time an archive is read
// rather than at every start: it brings a cryptography library whose loading and relocation
// took most of the command line's start, and few states are archives. The functions keep
// libzip's names and types.

#include <zip.h>

#include <string>

#include "document/expected.h"

namespace tessaril::formats::ziplib {

// Every libzip function the archive uses.
#define TESSARIL_ZIP_FUNCTIONS(X)                                                                            \
    X(zip_close)                                                                                             \
    X(zip_discard)                                                                                           \
    X(zip_error_fini)                                                                                        \
    X(zip_error_init)                                                                                        \
    X(zip_error_strerror)                                                                                    \
    X(zip_fclose)                                                                                            \
    X(zip_file_get_error)                                                                                    \
    X(zip_file_replace)                                                                                      \
    X(zip_file_set_mtime)                                                                                    \
    X(zip_fopen_index)                                                                                       \
    X(zip_fread)                                                                                             \
    X(zip_get_error)                                                                                         \
    X(zip_get_num_entries)                                                                                   \
    X(zip_name_locate)                                                                                       \
    X(zip_open_from_source)                                                                                  \
    X(zip_set_file_compression)                                                                              \
    X(zip_source_buffer)                                                                                     \
    X(zip_source_buffer_create)                                                                              \
    X(zip_source_close)                                                                                      \
    X(zip_source_free)                                                                                       \
    X(zip_source_keep)                                                                                       \
    X(zip_source_open)                                                                                       \
    X(zip_source_read)                                                                                       \
    X(zip_source_stat)                                                                                       \
    X(zip_stat_index)

struct Library {
#define TESSARIL_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    TESSARIL_ZIP_FUNCTIONS(TESSARIL_ZIP_MEMBER)
#undef TESSARIL_ZIP_MEMBER
};

// libzip by the name `soname`; when it cannot be loaded, what is missing.
Expected<Library> Open(const char* soname);
// libzip by the name the build found, loaded once; null when it cannot be, and then `why`
// says what is missing.
const Library* Load(std::string* why = nullptr);

}  // namespace tessaril::formats::ziplib
