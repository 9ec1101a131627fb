/*
 * Converts work RAM to and from GameState through the layout's tables. ReadState and writeValues
 * walk PartyFields in the same order, so each party value's place in PartyValues::Values matches
 * on both sides. ApplySave checks every party value against its limits before writeValues and
 * SaveGrants change any byte. ValueRef names each value by a dotted path and gives its address, so
 * the command line can find, read and store single values.
 */
#include "document/game_state.h"

#include <algorithm>
#include <cassert>

#include "document/catalogues.h"
#include "document/game_text.h"
#include "document/numeric.h"

namespace tessaril {

namespace {

// One CharacterRecord per slot, so every loop over slots 1 to SlotCount can index Slots[slot - 1].
static_assert(std::tuple_size_v<CharacterSlots> == layout::SlotCount);

// An address where no party value starts gives PartyValueCount, which the assert stops only when
// asserts are enabled.
std::size_t partyIndex(std::size_t address)
{
    const std::size_t index = layout::partyValueAt(address);
    assert(index < layout::PartyValueCount && "no party value starts at this address");
    return index;
}

// A word is read as signed, so 0xFFFF gives -1. A Text width has no number and reads as 0.
std::int32_t readNumber(std::span<const std::uint8_t> bytes, std::size_t at, layout::Width width)
{
    switch (width) {
    case layout::Width::Byte: return bytes[at];
    case layout::Width::Word: return static_cast<std::int16_t>(layout::readWord(bytes, at));
    case layout::Width::Value24: return JoinValue24(layout::readWord(bytes, at), bytes[at + 2]);
    case layout::Width::Text: break;
    }
    return 0;
}

// Each cast keeps only the low bits of the width. A Text width writes nothing.
void writeNumber(std::span<std::uint8_t> bytes, std::size_t at, layout::Width width, std::int32_t value)
{
    switch (width) {
    case layout::Width::Byte: bytes[at] = static_cast<std::uint8_t>(value); break;
    case layout::Width::Word: layout::writeWord(bytes, at, static_cast<std::uint16_t>(value)); break;
    case layout::Width::Value24: PutValue24(bytes, at, static_cast<std::uint32_t>(value)); break;
    case layout::Width::Text: break;
    }
}

// The records whole and every party value, the battle hit points into both copies.
void writeValues(std::span<std::uint8_t> bytes, const GameState& state, bool keepClothes)
{
    for (std::size_t slot = 1; slot <= layout::SlotCount; ++slot)
        state.Slots[slot - 1].ToBytes(bytes.subspan(layout::slotOffset(slot)).first<CharacterRecord::Size>());
    std::size_t index = 0;
    for (const layout::Field& field : layout::PartyFields)
        for (std::size_t i = 0; i < field.count; ++i) {
            // The index advances before the clothes check, so a skipped value does not shift the
            // values that follow it.
            const std::int32_t value = state.Party.Values[index++];
            if (field.list == layout::List::Clothes && keepClothes)
                continue;
            writeNumber(bytes, field.at(i), field.width, value);
            // The second copy lies the same step apart as the first: the second battle hit points
            // (i = 1) go to 0x3BF4 + 2.
            if (field.copy != 0)
                writeNumber(bytes, field.copy + field.step * i, field.width, value);
        }
}

// Compared as 64-bit values, so a number from the command line larger than any int32 is still
// refused rather than wrapped.
bool fits(std::int64_t value, layout::Limits limits)
{
    return value >= limits.low && value <= limits.high;
}

std::string doesNotFit(const std::string& name, std::int64_t value, layout::Limits limits)
{
    return name + ": " + std::to_string(value) + " does not fit (" + std::to_string(limits.low) + " to " +
           std::to_string(limits.high) + ")";
}

const catalogues::Catalogue* catalogueOf(layout::List list)
{
    switch (list) {
    case layout::List::None: return nullptr;
    case layout::List::Portraits: return &catalogues::Portraits;
    case layout::List::Commands: return &catalogues::Commands;
    case layout::List::Weapons: return &catalogues::Weapons;
    case layout::List::Helmets: return &catalogues::Helmets;
    case layout::List::Armors: return &catalogues::Armors;
    case layout::List::Relics: return &catalogues::Relics;
    case layout::List::Clothes: return &catalogues::Clothes;
    }
    return nullptr;
}

// Slot 0 marks a party value. The characters come first, by slot, then the party, the order of the
// dump.
std::vector<ValueRef> everyValue()
{
    std::vector<ValueRef> values;
    for (std::size_t slot = 1; slot <= layout::SlotCount; ++slot)
        for (const layout::Field& field : layout::RecordFields)
            for (std::size_t i = 0; i < field.count; ++i)
                values.push_back({&field, slot, i});
    for (const layout::Field& field : layout::PartyFields)
        for (std::size_t i = 0; i < field.count; ++i)
            values.push_back({&field, 0, i});
    return values;
}

}  // namespace

std::int32_t& PartyValues::operator[](std::size_t address)
{
    return Values[partyIndex(address)];
}

std::int32_t PartyValues::operator[](std::size_t address) const
{
    return Values[partyIndex(address)];
}

GameState ReadState(std::span<const std::uint8_t> bytes)
{
    assert(bytes.size() >= layout::RequiredLength);
    GameState state;
    for (std::size_t slot = 1; slot <= layout::SlotCount; ++slot)
        state.Slots[slot - 1] = CharacterRecord::FromBytes(
            bytes.subspan(layout::slotOffset(slot)).first<CharacterRecord::Size>());
    // The copies of a run are not read: the first copy alone gives each value.
    std::size_t index = 0;
    for (const layout::Field& field : layout::PartyFields)
        for (std::size_t i = 0; i < field.count; ++i)
            state.Party.Values[index++] = readNumber(bytes, field.at(i), field.width);
    return state;
}

Status ApplySave(std::span<std::uint8_t> bytes, const SaveRequest& request)
{
    if (bytes.size() < layout::RequiredLength)
        return DocumentError{"the bytes are too short to be a save state (" + std::to_string(bytes.size()) +
                             " bytes)"};
    // Every value is checked before the first byte changes.
    std::size_t index = 0;
    // The index advances in the loop header, so it follows the table even when the loop returns
    // early. The records are not checked here.
    for (const layout::Field& field : layout::PartyFields)
        for (std::size_t i = 0; i < field.count; ++i, ++index)
            if (!fits(request.Party.Values[index], field.limits))
                return DocumentError{
                    doesNotFit(ValueRef{&field, 0, i}.name(), request.Party.Values[index], field.limits)};

    // The grants come after the values. No grant writes a byte that a value also writes, so their
    // order does not matter.
    writeValues(bytes, request, request.KeepClothes);
    SaveGrants(bytes, request.Grants);
    return Done{};
}

// ---- Values by name

std::string ValueRef::name() const
{
    // For slot 3 and the second of the four commands this gives "characters.3.commands.2".
    std::string name = slot == 0 ? "party." : "characters." + std::to_string(slot) + ".";
    name += field->name;
    if (field->count > 1)
        name += "." + std::to_string(index + 1);
    return name;
}

std::size_t ValueRef::address() const
{
    // A record's field is counted from the record's start, while a party field's address is
    // absolute. Slot 3's level: 0x1601 + 37 × 2 + 7 = 0x1652.
    return (slot == 0 ? 0 : layout::slotOffset(slot)) + field->at(index);
}

layout::Limits ValueRef::limits() const
{
    return field->limits;
}

const std::vector<ValueRef>& AllValues()
{
    // Built once, on the first call. Each ValueRef points into the constexpr field tables, which
    // last for the whole program.
    static const std::vector<ValueRef> values = everyValue();
    return values;
}

Expected<std::vector<ValueRef>> FindValues(std::string_view name)
{
    std::vector<ValueRef> found;
    for (const ValueRef& value : AllValues()) {
        const std::string full = value.name();
        // The character after the prefix must be a dot, so "characters.1" finds slot 1's values
        // but not slot 10's.
        if (full == name || (full.size() > name.size() && full.starts_with(name) && full[name.size()] == '.'))
            found.push_back(value);
    }
    if (found.empty())
        return DocumentError{"no value is named \"" + std::string(name) + "\""};
    return found;
}

std::vector<std::uint8_t> ValueBytes(const GameState& state)
{
    // Zero-filled, so every byte that no value covers stays 0. The clothes byte is written too,
    // because keepClothes is false.
    std::vector<std::uint8_t> bytes(layout::RequiredLength);
    writeValues(bytes, state, false);
    return bytes;
}

std::span<const std::uint8_t> BytesOf(std::span<const std::uint8_t> bytes, const ValueRef& value)
{
    // Text gives six bytes, and the numbers give 1, 2 or 3.
    return bytes.subspan(value.address(), value.field->bytes());
}

std::span<std::uint8_t> BytesOf(std::span<std::uint8_t> bytes, const ValueRef& value)
{
    return bytes.subspan(value.address(), value.field->bytes());
}

std::int32_t NumberOf(std::span<const std::uint8_t> bytes, const ValueRef& value)
{
    return readNumber(bytes, value.address(), value.field->width);
}

Status PutNumber(std::span<std::uint8_t> bytes, const ValueRef& value, std::int64_t number)
{
    // A name is refused here, with the same message as an out-of-range number.
    if (value.field->width == layout::Width::Text || !fits(number, value.limits()))
        return DocumentError{doesNotFit(value.name(), number, value.limits())};
    writeNumber(bytes, value.address(), value.field->width, static_cast<std::int32_t>(number));
    return Done{};
}

std::string NameText(std::span<const std::uint8_t> nameBytes)
{
    std::string text = DecodeGameText(std::vector<std::uint8_t>(nameBytes.begin(), nameBytes.end()));
    // The decoded text is cut at its first NUL character.
    if (const auto end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return text;
}

Status PutName(std::span<std::uint8_t> bytes, const ValueRef& value, std::string_view text)
{
    const layout::Limits limits = value.limits();
    // The length is checked against limits.high, six characters for a name. EncodeGameText pads a
    // shorter name with blanks to six bytes, so the copy fills the whole field.
    if (value.field->width != layout::Width::Text || text.size() > std::size_t(limits.high))
        return DocumentError{value.name() + ": \"" + std::string(text) + "\" does not fit (" +
                             std::to_string(limits.high) + " characters at most)"};
    const std::vector<std::uint8_t> encoded = EncodeGameText(text);
    std::ranges::copy(encoded, BytesOf(bytes, value).begin());
    return Done{};
}

std::string_view EntryOf(layout::List list, std::int32_t id)
{
    const catalogues::Catalogue* catalogue = catalogueOf(list);
    if (!catalogue)
        return {};
    const int position = catalogues::PositionForId(*catalogue, id);
    if (position < 0)
        return {};
    const std::string_view entry = catalogue->entries[std::size_t(position)];
    // The entry at the found position must carry exactly this id. Otherwise the result is empty,
    // as it is for List::None and for an id not found.
    return catalogues::IdOfEntry(*catalogue, entry) == id ? entry : std::string_view{};
}

}  // namespace tessaril
