#pragma once
// What every form of save state offers the table of forms (state_formats.cpp): three steps
// side by side, in one file pair per form.
//
//   bool Recognise(bytes)                 the form, told by its content alone
//   Expected<Inner> Unpack(bytes, how)    the inner bytes: work RAM (a core's own state), or
//                                         the state a container or a packing holds
//   bytes Repack(bytes, inner, newInner)  the form's bytes again, with newInner in place of
//                                         the inner bytes Unpack found; all else as it was
//
// A form that stores its inner bytes as they are gives them as a stretch of its own bytes;
// one that packs them gives them unpacked. Repack is only ever given bytes that Unpack took.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/expected.h"

namespace tessaril::formats {

struct Inner {
    // The bytes the form unpacked; when `unpacked` is false the inner bytes lie in the form's
    // own bytes as they are, and this stays empty.
    std::vector<std::uint8_t> data;
    bool unpacked = false;
    std::size_t offset = 0;  // of the inner bytes, in `data` or in the form's own bytes
    std::size_t length = 0;
    std::string entry;  // which of several states a container holds, when it holds several

    std::span<const std::uint8_t> of(std::span<const std::uint8_t> bytes) const
    {
        return (unpacked ? std::span<const std::uint8_t>(data) : bytes).subspan(offset, length);
    }

    static Inner stretch(std::size_t offset, std::size_t length) { return {{}, false, offset, length, {}}; }
    static Inner whole(std::vector<std::uint8_t> data)
    {
        const std::size_t length = data.size();
        return {std::move(data), true, 0, length, {}};
    }
};

struct Unpacking {
    std::size_t limit = 0;  // the most bytes a form may unpack to
    std::string entry;      // the state to take of a container of several; empty: the newest
};

// `bytes` with `length` bytes at `offset` replaced by `with`, of any length.
inline std::vector<std::uint8_t> spliced(std::span<const std::uint8_t> bytes, std::size_t offset,
                                         std::size_t length, std::span<const std::uint8_t> with)
{
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() - length + with.size());
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    out.insert(out.end(), with.begin(), with.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset + length), bytes.end());
    return out;
}

// The Repack of a form that stores its inner bytes as they are, at a place that does not
// depend on them.
inline std::vector<std::uint8_t> replacedStretch(std::span<const std::uint8_t> bytes, const Inner& inner,
                                                 std::span<const std::uint8_t> with)
{
    return spliced(bytes, inner.offset, inner.length, with);
}

}  // namespace tessaril::formats
