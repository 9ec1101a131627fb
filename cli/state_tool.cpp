/*
 * Runs the tessaril-state commands. RunStateTool takes the first argument as the command and
 * passes the rest to dump, diff, set or copy, or it prints a help text or the list of names. Every
 * command reads states through readState, which loads the file and takes its value bytes. dump and
 * diff only print. set and copy change a copy of the target's value bytes and pass it to save,
 * which writes through WriteSaveState against the snapshot taken at load. Errors go to err, and
 * the exit code is Same, Differ or Trouble.
 */
#include "cli/state_tool.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "cli/state_json.h"
#include "document/catalogues.h"
#include "document/game_state.h"
#include "document/save_state.h"

namespace tessaril::cli {

namespace {

// Printed to out for --help and to err after a usage error. Each command's own help goes to out
// for COMMAND --help.
constexpr std::string_view MainHelp = R"(Usage: tessaril-state COMMAND [ARGUMENT...]

The game's values in a save state of any emulator the editor reads: the sixteen
characters, their equipment, money, steps, play time and the battle values.

Commands:
  dump FILE                  print every value as one JSON object
  diff A B                   print the values that differ, one line each
  set FILE NAME=VALUE...     change values and save the file
  copy FROM TO [NAME...]     write FROM's values into TO, whatever the two forms

  --names                    print every NAME that set and copy take
  --help                     print this help; COMMAND --help prints the command's

A NAME is the dotted path of a value in the JSON of dump, slots and runs numbered
from 1: characters.3.level, party.money, party.battle.hp.2.
Exit status: 0 on success (diff: no difference), 1 when diff finds a difference,
2 on any error.
)";

constexpr std::string_view DumpHelp = R"(Usage: tessaril-state dump FILE

Prints every value the editor knows of FILE as one JSON object on standard output:
"form" (the kind of state, as the messages word it), "characters" (the sixteen
records in slot order) and "party". A list value carries its id and its entry
of the list ({"id": 176, "text": "176-Goggles"}; text is null when the list has
no entry for the id).
Exit status: 0, or 2 when FILE cannot be read as a save state.
)";

constexpr std::string_view DiffHelp = R"(Usage: tessaril-state diff A B

Prints each value that differs between the states A and B, one line each: its
NAME, A's value and B's value, separated by tabs. A list value shows as its
entry of the list, or its id when the list has none; a name shows in quotes.
The two states may be of different emulators.
Exit status: 0 when no value differs, 1 when one does, 2 on an error.
)";

constexpr std::string_view SetHelp = R"(Usage: tessaril-state set [--no-backup] FILE NAME=VALUE...

Changes the named values of FILE and saves it in its own form, as the editor's
window does: every value is checked against its limits, the file is locked, a
file that changed while it was read is not written over, and the file as it
stood is kept as FILE.bak. A NAME names one value (tessaril-state --names lists
them). A number is written in decimal; a list value takes the id or the entry's
text, whole or without its id (202, 202-Ribbon or Ribbon); a character's name takes at most six characters.
A value that does not fit refuses the whole command: nothing is written.
  --no-backup     keep no FILE.bak
Exit status: 0 when saved, 2 on an error (nothing written).
)";

constexpr std::string_view CopyHelp = R"(Usage: tessaril-state copy [--no-backup] FROM TO [NAME...]

Writes FROM's values into TO, whatever the two forms: a state of one emulator
carries its party into a state of another. With no NAME every value is copied;
a NAME copies that value or every value below it (characters.3, party.money,
party.battle). Only the values' own bytes of TO change; TO is saved as set
saves (its own form, the lock, the change check, TO.bak).
  --no-backup     keep no TO.bak
Exit status: 0 when saved, 2 on an error (nothing written).
)";

// Wraps the text in double quotes as it is, with nothing escaped.
std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// A state's values and what a save of it needs.
struct Read {
    // Kept for its Snapshot, which save passes to WriteSaveState so it can tell whether the file
    // changed on disk after it was read.
    LoadedState loaded;
    std::vector<std::uint8_t> values;  // ValueBytes of it
};

std::optional<Read> readState(const std::string& fileName, std::ostream& err)
{
    auto loaded = LoadSaveState(fileName);
    if (!loaded) {
        err << "tessaril-state: " << loaded.error() << '\n';
        return std::nullopt;
    }
    // The state is moved out of the load result, and its value bytes are then taken from it.
    Read read{std::move(loaded).value(), {}};
    read.values = ValueBytes(read.loaded);
    return read;
}

bool isHelp(const std::vector<std::string>& args)
{
    // Looks at every argument, so --help or -h anywhere after the command prints that command's
    // help and runs nothing else.
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

int usage(std::ostream& err, const std::string& what, std::string_view help)
{
    // Every usage error exits with Trouble, printing the reason first and then the help that
    // applies.
    err << "tessaril-state: " << what << "\n\n" << help;
    return Trouble;
}

// A whole decimal number, with an optional sign; nothing for anything else.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    // from_chars takes a minus sign but not a plus, so a leading plus is dropped here. "+12" gives
    // 12, while "+", "12x" and a number beyond the int64 range give nothing.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The id a list value's text stands for: a number, or an entry of the list, whole
// ("202-Ribbon") or its words alone ("Ribbon").
std::optional<std::int64_t> listId(const ValueRef& value, const std::string& text)
{
    // A plain number is taken as the id before any entry is looked at, so "202" never matches by
    // text. Whether that id has an entry is checked in putValue.
    if (auto number = wholeNumber(text))
        return number;
    for (int id = 0; id <= 255; ++id) {
        const std::string_view entry = EntryOf(value.field->list, id);
        const std::size_t dash = entry.find('-');
        // Compares both the whole entry and the part after its first dash. For an entry with no
        // dash, npos + 1 wraps to 0, so the whole entry is compared twice. When two entries share
        // a text, the lowest id wins.
        if (!entry.empty() && (entry == text || entry.substr(dash + 1) == text))
            return id;
    }
    return std::nullopt;
}

// Puts one VALUE text into the values' bytes, or says why not.
Status putValue(std::span<std::uint8_t> values, const ValueRef& value, const std::string& text)
{
    const std::string name = value.name();
    if (value.field->width == layout::Width::Text) {
        const auto codePage = CodePageFromUtf8(text);
        if (!codePage)
            return DocumentError{name + ": \"" + text + "\" has a character no name can hold"};
        return PutName(values, value, *codePage);
    }
    if (value.field->list != layout::List::None) {
        const auto id = listId(value, text);
        if (!id)
            return DocumentError{name + ": \"" + text + "\" is neither an id nor an entry of its list"};
        // Only ids from 0 to 255 are checked against the list. Any other id goes on to PutNumber,
        // and its result decides.
        if (*id >= 0 && *id <= 255 && EntryOf(value.field->list, std::int32_t(*id)).empty())
            return DocumentError{name + ": the list has no entry with the id " + std::to_string(*id)};
        return PutNumber(values, value, *id);
    }
    const auto number = wholeNumber(text);
    if (!number)
        return DocumentError{name + ": \"" + text + "\" is not a whole number"};
    return PutNumber(values, value, *number);
}

std::string saveWords(const fileio::SaveReport& report)
{
    switch (report.way) {
    case fileio::SaveReport::Way::Replaced: return "saved";
    case fileio::SaveReport::Way::InPlace:
        return "saved, the changed bytes written into it (" + report.wayReason + ")";
    case fileio::SaveReport::Way::Unchanged: return "holds these values already: nothing was written";
    }
    // Reached only with a Way outside the three cases above.
    return "saved";
}

// Saves the values' bytes into the file `target` was read from, and says what happened.
int save(const std::string& fileName, const Read& target, std::span<const std::uint8_t> values, bool backup,
         std::ostream& out, std::ostream& err, const ToolHooks& hooks)
{
    SaveRequest request;
    // Only the GameState part of the request is assigned, from the edited bytes. The rest of
    // SaveRequest keeps its defaults.
    static_cast<GameState&>(request) = ReadState(values);
    // The hook runs between the read and the write, so a change it makes to the file is exactly
    // what the snapshot check in WriteSaveState is there to catch.
    if (hooks.beforeSave)
        hooks.beforeSave(fileName);
    const SaveResult saved =
        WriteSaveState(fileName, request, {.KeepBackup = backup, .Loaded = target.loaded.Snapshot});
    switch (saved.Result) {
    case SaveResult::Outcome::Failed: err << "tessaril-state: " << saved.Error << '\n'; return Trouble;
    // A file that changed on disk is refused outright, so values saved by another program in the
    // meantime are not written over.
    case SaveResult::Outcome::Changed:
        err << "tessaril-state: " << quoted(fileName)
            << " has changed on disk since it was read, perhaps saved by the emulator: nothing was written\n";
        return Trouble;
    case SaveResult::Outcome::Saved: break;
    }
    const fileio::SaveReport& report = saved.Report;
    out << quoted(fileName) << ' ' << saveWords(report);
    if (report.backupKept)
        out << "; the file as it stood is in " << quoted(fileio::BackupOf(fileName));
    out << '\n';
    // A backup that could not be kept only brings a warning: the save stands and the exit code
    // stays Same.
    if (!report.backupTrouble.empty())
        err << "tessaril-state: " << quoted(fileName)
            << ": no backup of it could be kept: " << report.backupTrouble << '\n';
    // The file has been written but not made permanent, so the exit code is Trouble even though
    // "saved" has already been printed.
    if (!report.trouble.empty()) {
        err << "tessaril-state: " << quoted(fileName)
            << " was saved, but making it permanent failed: " << report.trouble << '\n';
        return Trouble;
    }
    return Same;
}

// The --no-backup option, taken off the front of the arguments.
bool takeNoBackup(std::vector<std::string>& args)
{
    // Only the first argument is looked at, so --no-backup placed after FILE is taken as a file or
    // an assignment.
    if (!args.empty() && args.front() == "--no-backup") {
        args.erase(args.begin());
        return true;
    }
    return false;
}

int dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1)
        return usage(err, "dump takes one FILE", DumpHelp);
    const auto read = readState(args[0], err);
    if (!read)
        return Trouble;
    // Indented by two spaces, with the form worded by formats::Describe.
    out << StateJson(read->values, formats::Describe(read->loaded.Form)).dump(2) << '\n';
    return Same;
}

int diff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2)
        return usage(err, "diff takes two files, A and B", DiffHelp);
    const auto a = readState(args[0], err);
    // B is read only when A was read, so a bad A gives a single error message. A failed read of
    // either file ends the command with Trouble before any line is printed.
    const auto b = a ? readState(args[1], err) : std::nullopt;
    if (!b)
        return Trouble;
    int result = Same;
    for (const ValueRef& value : AllValues()) {
        const auto bytesA = BytesOf(a->values, value);
        const auto bytesB = BytesOf(b->values, value);
        // Values are compared by their bytes. ValueWord is used only to print the values that
        // differ.
        if (std::equal(bytesA.begin(), bytesA.end(), bytesB.begin(), bytesB.end()))
            continue;
        out << value.name() << '\t' << ValueWord(a->values, value) << '\t' << ValueWord(b->values, value)
            << '\n';
        result = Differ;
    }
    return result;
}

int set(std::vector<std::string> args, std::ostream& out, std::ostream& err, const ToolHooks& hooks)
{
    const bool backup = !takeNoBackup(args);
    if (args.size() < 2)
        return usage(err, "set takes a FILE and at least one NAME=VALUE", SetHelp);
    const std::string& fileName = args[0];
    // Every assignment is understood before the file is read.
    std::vector<std::pair<ValueRef, std::string>> changes;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::size_t equals = args[i].find('=');
        if (equals == std::string::npos) {
            err << "tessaril-state: " << quoted(fileName) << ": \"" << args[i] << "\" is no NAME=VALUE\n";
            return Trouble;
        }
        std::string name = args[i].substr(0, equals);
        // Dropping ".id" lets a name copied from the dump's {"id", "text"} form name the list
        // value itself.
        if (name.ends_with(".id"))  // the id of a list value, as the dump shows it
            name.resize(name.size() - 3);
        const auto found = FindValues(name);
        // A name must stand for exactly one value, so a name covering a group, such as a whole
        // character, is refused here even though copy accepts it.
        if (!found || found.value().size() != 1) {
            err << "tessaril-state: " << quoted(fileName) << ": "
                << (found ? "\"" + name + "\" names more than one value" : found.error()) << '\n';
            return Trouble;
        }
        changes.emplace_back(found.value().front(), args[i].substr(equals + 1));
    }
    // Checked on scratch bytes first: a value that does not fit is said without reading the file.
    std::vector<std::uint8_t> scratch(layout::RequiredLength);
    for (const auto& [value, text] : changes)
        if (auto put = putValue(scratch, value, text); !put) {
            err << "tessaril-state: " << quoted(fileName) << " cannot be saved: " << put.error() << '\n';
            return Trouble;
        }
    auto target = readState(fileName, err);
    if (!target)
        return Trouble;
    std::vector<std::uint8_t> values = target->values;
    for (const auto& [value, text] : changes)
        (void)putValue(values, value, text);
    return save(fileName, *target, values, backup, out, err, hooks);
}

int copy(std::vector<std::string> args, std::ostream& out, std::ostream& err, const ToolHooks& hooks)
{
    const bool backup = !takeNoBackup(args);
    if (args.size() < 2)
        return usage(err, "copy takes FROM, TO and any NAMEs", CopyHelp);
    const std::string& from = args[0];
    const std::string& to = args[1];
    std::vector<ValueRef> chosen;
    // With no NAME every value is chosen. Names may overlap, and a value chosen twice is just
    // copied twice with the same bytes.
    if (args.size() == 2)
        chosen = AllValues();
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto found = FindValues(args[i]);
        if (!found) {
            // The error names TO, the file the command would write.
            err << "tessaril-state: " << quoted(to) << ": " << found.error() << '\n';
            return Trouble;
        }
        chosen.insert(chosen.end(), found.value().begin(), found.value().end());
    }
    const auto source = readState(from, err);
    if (!source)
        return Trouble;
    auto target = readState(to, err);
    if (!target)
        return Trouble;
    std::vector<std::uint8_t> values = target->values;
    for (const ValueRef& value : chosen) {
        const auto bytes = BytesOf(source->values, value);
        // Each value's bytes go into the same place in TO's values. Bytes outside the chosen
        // values keep TO's own, whatever the forms of the two files.
        std::copy(bytes.begin(), bytes.end(), BytesOf(std::span(values), value).begin());
    }
    return save(to, *target, values, backup, out, err, hooks);
}

}  // namespace

int RunStateTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const ToolHooks& hooks)
{
    if (args.empty())
        return usage(err, "a COMMAND is needed", MainHelp);
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A help text goes to out and counts as success.
    const auto help = [&](std::string_view text) {
        out << text;
        return Same;
    };
    if (command == "--help" || command == "-h")
        return help(MainHelp);
    if (command == "--names") {
        // Lists every name in AllValues order, one per line.
        for (const ValueRef& value : AllValues())
            out << value.name() << '\n';
        return Same;
    }
    if (command == "dump")
        return isHelp(rest) ? help(DumpHelp) : dump(rest, out, err);
    if (command == "diff")
        return isHelp(rest) ? help(DiffHelp) : diff(rest, out, err);
    if (command == "set")
        return isHelp(rest) ? help(SetHelp) : set(std::move(rest), out, err, hooks);
    if (command == "copy")
        return isHelp(rest) ? help(CopyHelp) : copy(std::move(rest), out, err, hooks);
    // An unknown command is a usage error and prints the main help.
    return usage(err, "no command is named \"" + command + "\"", MainHelp);
}

}  // namespace tessaril::cli
