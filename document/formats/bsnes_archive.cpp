/*
 * Reads and rewrites one save-state entry of a ZIP archive through libzip, whose functions are
 * called through the ziplib::Library table that Load returns. open wraps the caller's bytes in a
 * buffer source: read-only and consistency-checked for reading, or on a private copy kept alive
 * past zip_close for writing. slotFiles lists the entries whose names end in .bst, with what each
 * needs for a choice or a refusal. Unpack picks one and copies its stored bytes out, Repack
 * replaces that entry by name and reads the rewritten archive back out of the kept source, and
 * Entries only lists.
 */
#include "document/formats/bsnes_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/formats/bytes.h"
#include "document/formats/refusals.h"
#include "document/formats/zip_library.h"

namespace tessaril::formats::bsnes_archive {

namespace {

// The local file header signature, so Recognise accepts any ZIP and not only a bsnes one; Unpack
// then refuses an archive without slot files.
constexpr std::string_view Magic = "PK\x03\x04";
constexpr std::string_view SlotEnding = ".bst";

// Deleter that carries zip_discard from the loaded library, since libzip is only reached through
// the table; discarding drops the archive without writing any changes.
struct CloseArchive {
    decltype(&::zip_discard) discard;
    void operator()(zip_t* archive) const { discard(archive); }
};
using Archive = std::unique_ptr<zip_t, CloseArchive>;

// One .bst entry as slotFiles found it: its index for opening, its name and time (zero when the
// archive gives none), and the size, method and encryption that Unpack checks before reading.
struct SlotFile {
    zip_uint64_t index;
    StateEntry entry;
    zip_uint64_t size;
    bool stored;
    bool encrypted;
};

// The archive opened on the bytes in memory, which it does not copy; a refusal says why not.
Expected<Archive> open(const ziplib::Library& z, std::span<const std::uint8_t> bytes,
                       zip_source_t** keep = nullptr)
{
    zip_error_t error;
    z.zip_error_init(&error);
    // An archive opened to be written gets its own copy of the bytes: libzip's buffer source,
    // when it writes the new archive by cloning the old one's first part, frees the buffer it
    // was given even when it was told the buffer is not its own.
    void* data = const_cast<std::uint8_t*>(bytes.data());
    // For writing, the source must own a copy: malloc takes at least one byte so an empty span
    // still yields a pointer that free accepts, and freep set to 1 below hands that copy to the
    // source.
    if (keep) {
        data = std::malloc(std::max<std::size_t>(bytes.size(), 1));
        if (!data)
            throw std::bad_alloc();
        std::memcpy(data, bytes.data(), bytes.size());
    }
    zip_source_t* source = z.zip_source_buffer_create(data, bytes.size(), keep ? 1 : 0, &error);
    if (!source) {
        if (keep)
            std::free(data);
        throw std::bad_alloc();
    }
    // A second reference: closing or discarding the archive releases only the archive's hold, and
    // this one keeps the source and the new archive written into it alive for Repack to read.
    if (keep)
        z.zip_source_keep(source);
    zip_t* archive = z.zip_open_from_source(source, keep ? 0 : (ZIP_RDONLY | ZIP_CHECKCONS), &error);
    // On failure libzip leaves the source to the caller; with keep it holds two references, so it
    // is freed twice to reach zero and release the copied buffer.
    if (!archive) {
        const std::string why = z.zip_error_strerror(&error);
        z.zip_source_free(source);
        if (keep)
            z.zip_source_free(source);
        z.zip_error_fini(&error);
        return unreadable("its bsnes archive is damaged (" + why + ")");
    }
    z.zip_error_fini(&error);
    if (keep)
        *keep = source;
    return Archive(archive, {z.zip_discard});
}

// Lists each entry whose stat succeeds and has a name ending in .bst, in index order, skipping the
// rest without error; a negative entry count gives an empty list.
std::vector<SlotFile> slotFiles(const ziplib::Library& z, zip_t* archive)
{
    std::vector<SlotFile> files;
    const zip_int64_t count = z.zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (z.zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME))
            continue;
        const std::string_view name(stat.name);
        if (!name.ends_with(SlotEnding))
            continue;
        files.push_back({static_cast<zip_uint64_t>(i),
                         {std::string(name), (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0},
                         stat.size,
                         stat.comp_method == ZIP_CM_STORE,
                         (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE});
    }
    return files;
}

}  // namespace

bool Recognise(std::span<const std::uint8_t> archive)
{
    return startsWith(archive, Magic);
}

// libzip is loaded first, so a system without it gets a plain error rather than a refusal of the
// file; the chosen entry's bytes end up in Inner's own data.
Expected<Inner> Unpack(std::span<const std::uint8_t> bytes, const Unpacking& how)
{
    std::string missing;
    const ziplib::Library* library = ziplib::Load(&missing);
    if (!library)
        return DocumentError{"is a bsnes archive, which cannot be read here: " + missing};
    const ziplib::Library& z = *library;
    auto archive = open(z, bytes);
    if (!archive)
        return archive.failure();
    const auto files = slotFiles(z, archive.value().get());
    if (files.empty())
        return unreadable("its bsnes archive holds no state");
    // With no entry asked for, the newest by modification time wins and >= lets a later entry take
    // a tie, e.g. two slots both at time 0 give the later one; with a name, the last entry of that
    // name is taken.
    const SlotFile* chosen = nullptr;
    for (const SlotFile& file : files)
        if (how.entry.empty() ? (!chosen || file.entry.time >= chosen->entry.time)
                              : file.entry.name == how.entry)
            chosen = &file;
    if (!chosen)
        return DocumentError{"holds no state \"" + how.entry + "\" any more"};
    if (chosen->encrypted)
        return unreadable("its bsnes archive's state \"" + chosen->entry.name + "\" is encrypted");
    if (!chosen->stored)
        return unreadable("its bsnes archive's state \"" + chosen->entry.name +
                          "\" is compressed, which bsnes never does");
    // Checked against the stat size before reading, so an oversized declared size never resizes
    // the buffer.
    if (chosen->size > how.limit)
        return unreadable("its bsnes archive's state is larger than any save state");
    zip_file_t* file = z.zip_fopen_index(archive.value().get(), chosen->index, 0);
    if (!file)
        return unreadable("its bsnes archive is damaged (" +
                          std::string(z.zip_error_strerror(z.zip_get_error(archive.value().get()))) + ")");
    Inner inner;
    inner.data.resize(chosen->size);
    const zip_int64_t read = z.zip_fread(file, inner.data.data(), inner.data.size());
    // A short read, including -1 for an error, counts as damage; the error text is fetched before
    // zip_fclose ends the file.
    const bool whole = read == static_cast<zip_int64_t>(inner.data.size());
    const std::string why = whole ? "" : z.zip_error_strerror(z.zip_file_get_error(file));
    z.zip_fclose(file);
    if (!whole)
        return unreadable("its bsnes archive is damaged (" + why + ")");
    inner.unpacked = true;
    inner.length = inner.data.size();
    inner.entry = chosen->entry.name;
    return inner;
}

// Precondition: Unpack accepted these bytes and entry names the state it took; the entry is found
// again by name, replaced by newEntry stored uncompressed and given back its old modification
// time.
std::vector<std::uint8_t> Repack(std::span<const std::uint8_t> bytes, const Inner& entry,
                                 std::span<const std::uint8_t> newEntry)
{
    const ziplib::Library* library = ziplib::Load();
    if (!library)
        throw std::invalid_argument("an archive that Unpack did not take");
    const ziplib::Library& z = *library;
    zip_source_t* result = nullptr;
    auto opened = open(z, bytes, &result);
    if (!opened)
        throw std::invalid_argument("an archive that Unpack did not take");
    // Frees the extra reference open took, whether Repack returns or throws; the archive's own
    // reference goes with zip_close or, on a throw before it, with the discard.
    const std::unique_ptr<zip_source_t, decltype(z.zip_source_free)> kept(result, z.zip_source_free);
    zip_t* archive = opened.value().get();
    const zip_int64_t index = z.zip_name_locate(archive, entry.entry.c_str(), 0);
    zip_stat_t stat;
    if (index < 0 || z.zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw std::invalid_argument("an entry that Unpack did not take");
    const auto at = static_cast<zip_uint64_t>(index);
    // freep 0 leaves newEntry's memory to the caller, and it must outlive zip_close, which is when
    // libzip reads it.
    zip_source_t* data = z.zip_source_buffer(archive, newEntry.data(), newEntry.size(), 0);
    if (!data || z.zip_file_replace(archive, at, data, 0) != 0 ||
        z.zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) != 0 ||
        ((stat.valid & ZIP_STAT_MTIME) && z.zip_file_set_mtime(archive, at, stat.mtime, 0) != 0))
        throw std::runtime_error(z.zip_error_strerror(z.zip_get_error(archive)));
    // Closing writes the new archive into the source, which outlives it.
    if (z.zip_close(archive) != 0)
        throw std::runtime_error(z.zip_error_strerror(z.zip_get_error(archive)));
    // zip_close has already freed the archive on success, so the unique_ptr must let go without
    // discarding it again.
    opened.value().release();
    zip_stat_t written;
    // The source now holds the written archive; its stat gives the size and opening it allows
    // reading from the start.
    if (z.zip_source_stat(result, &written) != 0 || z.zip_source_open(result) != 0)
        throw std::runtime_error("the new archive cannot be read back");
    std::vector<std::uint8_t> out(written.size);
    const zip_int64_t read = z.zip_source_read(result, out.data(), out.size());
    z.zip_source_close(result);
    if (read != static_cast<zip_int64_t>(out.size()))
        throw std::runtime_error("the new archive cannot be read back");
    return out;
}

// Any failure yields an empty list, the same as an archive with no .bst entries.
std::vector<StateEntry> Entries(std::span<const std::uint8_t> bytes)
{
    const ziplib::Library* library = ziplib::Load();
    if (!library)
        return {};
    const ziplib::Library& z = *library;
    auto archive = open(z, bytes);
    if (!archive)
        return {};
    std::vector<StateEntry> entries;
    for (const SlotFile& file : slotFiles(z, archive.value().get()))
        entries.push_back(file.entry);
    return entries;
}

}  // namespace tessaril::formats::bsnes_archive
