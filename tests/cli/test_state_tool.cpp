// tessaril-state on the real states of every form: dump, diff, set, copy between every pair of
// forms, the input it must refuse without touching a file, and a file that changes or is
// locked under it. Adding a form to RealForms (fixture/state_forms.h) adds it to every case.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/state_tool.h"
#include "document/formats/state_formats.h"
#include "document/game_state.h"
#include "fixture/state_files.h"
#include "fixture/state_forms.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;
using nlohmann::json;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args, const cli::ToolHooks& hooks = {})
{
    std::ostringstream out, err;
    const int status = cli::RunStateTool(args, out, err, hooks);
    return {status, out.str(), err.str()};
}

// An edit made with `set`, and the work-RAM bytes it must leave (addresses as literals: a
// second statement of the layout).
const std::vector<std::string> Edit{
    "characters.3.level=45",     "characters.1.name=Tëssa",       "characters.16.equipment.relic_2=Ribbon",
    "party.money=1000",          "party.battle.hp.2=-5",          "characters.2.commands.4=3-Morph",
    "party.play_time.minutes=7", "characters.5.experience=70000", "party.locke_clothes=40",
};

// The bytes of a state's data as its emulator reads it, and where its work RAM starts.
struct Data {
    Bytes bytes;
    std::size_t workRam;
    std::uint8_t at(std::size_t address) const { return bytes.at(workRam + address); }
};

Data dataOf(const std::string& file, const std::string& formFile)
{
    const RealForm& form = realForm(formFile);
    return {unpacked(readFile(file), form.packing), form.workRam};
}

// A state of the form as its emulator would save it with `data` unpacked. The tests pack
// the forms they have a packer of themselves; the bsnes archive and Mesen2, whose packing the
// tests only read, are packed by the editor's own repack of the real file, which the form
// tests check byte for byte.
Bytes emulatorsSave(const std::string& formFile, const Bytes& data)
{
    const RealForm& form = realForm(formFile);
    if (form.packing != formats::Packing::BsnesArchive && form.packing != formats::Packing::Mesen2)
        return packed(data, form.packing);
    const Bytes real = realState(formFile);
    const auto where = formats::Locate(real);
    if (!where)
        throw std::runtime_error(where.error());
    return formats::Rewrite(real, where.value(), std::span(data).subspan(form.workRam, where.value().length));
}

// Every byte of work RAM that a value of the tables holds, with the second copy of the battle
// hit points.
std::vector<bool> valueBytes()
{
    std::vector<bool> mask(layout::RequiredLength);
    for (const ValueRef& value : AllValues())
        for (std::size_t i = 0; i < value.field->bytes(); ++i)
            mask[value.address() + i] = true;
    for (std::size_t i = 0; i < 8; ++i)
        mask[0x3BF4 + i] = true;
    return mask;
}

class StateTool : public StateFolder {
protected:
    // A real state copied into the folder, under its own name unless given another.
    std::string placed(const std::string& form, const std::string& name = {})
    {
        return stateFile(realState(form), name.empty() ? form : name);
    }
    json dump(const std::string& path)
    {
        const Outcome r = run({"dump", path});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
};

std::vector<std::string> forms()
{
    std::vector<std::string> names;
    for (const RealForm& form : RealForms)
        names.push_back(form.file);
    return names;
}

TEST_F(StateTool, DumpShowsEveryValueAsTheBytesHoldIt)
{
    const json flat = dump(placed("flat.zst"));
    for (const std::string& form : forms()) {
        SCOPED_TRACE(form);
        const std::string path = placed(form);
        const Bytes before = readFile(path);
        json shown = dump(path);
        const Data data = dataOf(path, form);
        // Read straight from the bytes, not through the code under test.
        EXPECT_EQ(shown["party"]["money"], data.at(0x1860) | data.at(0x1861) << 8 | data.at(0x1862) << 16);
        EXPECT_EQ(shown["party"]["play_time"]["seconds"], data.at(0x021D));
        EXPECT_EQ(shown["party"]["battle"]["hp"][3], std::int16_t(data.at(0x2E7E) | data.at(0x2E7F) << 8));
        EXPECT_EQ(shown["party"]["enemies"]["hp"].size(), 6u);
        ASSERT_EQ(shown["characters"].size(), 16u);
        const json& third = shown["characters"][2];
        EXPECT_EQ(third["level"], data.at(0x1652));
        EXPECT_EQ(third["max_mp"], std::int16_t(data.at(0x1656 + 3) | data.at(0x1656 + 4) << 8));
        EXPECT_EQ(third["equipment"]["relic_2"]["id"], data.at(0x164B + 35));
        EXPECT_EQ(third["commands"].size(), 4u);
        for (const json& command : third["commands"])
            EXPECT_TRUE(command["text"].is_null() || command["text"].get<std::string>().starts_with(
                                                         std::to_string(command["id"].get<int>()) + "-"));
        // Every form holds the same data: all but the form's words are the ZSNES state's.
        EXPECT_EQ(shown["form"] == flat["form"], form == "flat.zst");
        shown["form"] = flat["form"];
        EXPECT_EQ(shown, flat);
        EXPECT_EQ(readFile(path), before) << "a dump changes nothing";
    }
    EXPECT_EQ(dump(placed("snes9x.000"))["form"], "a gzip-compressed snes9x snapshot");
}

TEST_F(StateTool, DiffOfAStateAndAnEditedCopy)
{
    for (const std::string& form : forms()) {
        SCOPED_TRACE(form);
        const RealForm& real = realForm(form);
        const std::string a = placed(form, "a-" + form);
        // The copy edited behind the program's back: its data changed and packed again.
        Bytes data = unpacked(realState(form), real.packing);
        data[real.workRam + 0x1652] = 45;    // level of slot 3
        data[real.workRam + 0x1FD0] ^= 1;    // coarl
        data[real.workRam + 0x1669] = 94;    // the left hand of slot 3: "94-Aegis Shld"
        data[real.workRam + 0x1653] = 0x55;  // the low byte of slot 3's hit points
        data[real.workRam + 0x166F] ^= 1;    // slot 3's 37th byte, the emulator's: no value
        data[real.workRam + 0x3BF4] ^= 1;    // the second copy of the battle hit points: never read
        const std::string b = stateFile(emulatorsSave(form, data), "b-" + form);

        const json before = dump(a);
        const Outcome r = run({"diff", a, b});
        EXPECT_EQ(r.status, 1) << r.err;
        const json& slot3 = before["characters"][2];
        const int coarl = before["party"]["coarl"];
        const std::int16_t hp = std::int16_t(0x55 | (data[real.workRam + 0x1654] << 8));
        const auto hand = slot3["equipment"]["left_hand"]["text"];
        const std::string handWord = hand.is_null()
                                         ? std::to_string(slot3["equipment"]["left_hand"]["id"].get<int>())
                                         : hand.get<std::string>();
        std::string expected;
        if (slot3["level"] != 45)
            expected += "characters.3.level\t" + std::to_string(slot3["level"].get<int>()) + "\t45\n";
        if (slot3["hp"] != hp)
            expected += "characters.3.hp\t" + std::to_string(slot3["hp"].get<int>()) + "\t" +
                        std::to_string(hp) + "\n";
        if (handWord != "94-Aegis Shld")
            expected += "characters.3.equipment.left_hand\t" + handWord + "\t94-Aegis Shld\n";
        expected += "party.coarl\t" + std::to_string(coarl) + "\t" + std::to_string(coarl ^ 1) + "\n";
        EXPECT_EQ(r.out, expected);

        const Outcome same = run({"diff", a, a});
        EXPECT_EQ(same.status, 0);
        EXPECT_EQ(same.out, "");
    }
}

TEST_F(StateTool, SetThenDumpShowsTheValuesAndOnlyTheirBytesChanged)
{
    const std::vector<bool> values = valueBytes();
    for (const std::string& form : forms()) {
        SCOPED_TRACE(form);
        const std::string path = placed(form);
        const Bytes before = readFile(path);
        std::vector<std::string> args{"set", path};
        args.insert(args.end(), Edit.begin(), Edit.end());
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("\"" + path + ".bak\""), std::string::npos) << r.out;
        EXPECT_EQ(readFile(path + ".bak"), before);

        const json shown = dump(path);
        EXPECT_EQ(shown["characters"][2]["level"], 45);
        EXPECT_EQ(shown["characters"][0]["name"], "Tëssa");
        EXPECT_EQ(shown["characters"][15]["equipment"]["relic_2"]["text"], "202-Ribbon");
        EXPECT_EQ(shown["characters"][1]["commands"][3], (json{{"id", 3}, {"text", "3-Morph"}}));
        EXPECT_EQ(shown["characters"][4]["experience"], 70000);
        EXPECT_EQ(shown["party"]["money"], 1000);
        EXPECT_EQ(shown["party"]["battle"]["hp"][1], -5);
        EXPECT_EQ(shown["party"]["play_time"]["minutes"], 7);
        EXPECT_EQ(shown["party"]["locke_clothes"]["text"], "40-Soldier");

        const Data old = dataOf(path + ".bak", form);
        const Data now = dataOf(path, form);
        ASSERT_EQ(now.bytes.size(), old.bytes.size());
        EXPECT_EQ(now.at(0x1652), 45);
        EXPECT_EQ(now.at(0x1860), 0xE8);
        EXPECT_EQ(now.at(0x1861), 0x03);
        EXPECT_EQ(now.at(0x3BF6), 0xFB) << "the second copy of the battle hit points";
        for (std::size_t i = 0; i < now.bytes.size(); ++i) {
            if (i < now.workRam || i >= now.workRam + layout::RequiredLength || !values[i - now.workRam]) {
                ASSERT_EQ(now.bytes[i], old.bytes[i]) << "byte " << i << " holds no value";
            }
        }
    }
}

// FROM, edited by set so that its values differ from TO's, copied into a state of every other
// form: TO, unpacked, holds FROM's values in the values' bytes and is the same elsewhere, and
// FROM is as it was.
TEST_F(StateTool, CopyBetweenEveryPairOfForms)
{
    const std::vector<bool> values = valueBytes();
    for (const std::string& fromForm : forms()) {
        const std::string from = placed(fromForm, "from-" + fromForm);
        std::vector<std::string> args{"set", "--no-backup", from};
        args.insert(args.end(), Edit.begin(), Edit.end());
        ASSERT_EQ(run(args).status, 0);
        const Bytes fromBytes = readFile(from);
        const Data fromData = dataOf(from, fromForm);
        for (const std::string& toForm : forms()) {
            if (toForm == fromForm)
                continue;
            SCOPED_TRACE(fromForm + " into " + toForm);
            const std::string to = placed(toForm);
            const Data old = dataOf(to, toForm);
            const Outcome r = run({"copy", from, to});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readFile(from), fromBytes);
            EXPECT_EQ(run({"diff", from, to}).out, "");

            const Data now = dataOf(to, toForm);
            ASSERT_EQ(now.bytes.size(), old.bytes.size());
            for (std::size_t i = 0; i < now.bytes.size(); ++i) {
                const bool inRam = i >= now.workRam && i < now.workRam + layout::RequiredLength;
                if (inRam && values[i - now.workRam])
                    ASSERT_EQ(now.bytes[i], fromData.at(i - now.workRam)) << "value byte " << i - now.workRam;
                else
                    ASSERT_EQ(now.bytes[i], old.bytes[i]) << "byte " << i << " holds no value";
            }
            std::filesystem::remove(to);
            std::filesystem::remove(to + ".bak");
        }
    }
}

TEST_F(StateTool, CopyOfNamedValuesChangesThoseAlone)
{
    const std::string from = placed("bsnes-mercury.state");
    ASSERT_EQ(run({"set", "--no-backup", from, "characters.3.level=45", "characters.4.level=46",
                   "party.money=7", "party.steps=8", "party.battle.timer.1=9", "party.battle.timer.2=10"})
                  .status,
              0);
    const std::string to = placed("flat.zst");
    const json before = dump(to);
    const Outcome r = run({"copy", from, to, "characters.3", "party.money", "party.battle.timer"});
    ASSERT_EQ(r.status, 0) << r.err;
    json expected = before;
    expected["characters"][2]["level"] = 45;
    expected["party"]["money"] = 7;
    expected["party"]["battle"]["timer"][0] = 9;
    expected["party"]["battle"]["timer"][1] = 10;
    EXPECT_EQ(dump(to), expected);
}

TEST_F(StateTool, BadInputChangesNothing)
{
    const std::string state = placed("snes9x-retroarch.state");
    const std::string other = placed("flat.zst");
    const std::string unknown = stateFile(Bytes(70000, 0x11), "unknown.state");
    const std::string missing = (m_folder / "missing.state").string();
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string file;     // the file the message names
        std::string message;  // a part of it
    } cases[] = {
        {"an unknown name", {"set", state, "party.gold=5"}, state, "no value is named \"party.gold\""},
        {"a name of several values", {"set", state, "characters.3=5"}, state, "names more than one value"},
        {"a value above its limits",
         {"set", state, "characters.3.level=256"},
         state,
         "characters.3.level: 256 does not fit (0 to 255)"},
        {"a value below its limits",
         {"set", state, "party.money=-1"},
         state,
         "party.money: -1 does not fit (0 to 16777215)"},
        {"a word too large",
         {"set", state, "party.enemies.hp.6=32768"},
         state,
         "does not fit (-32768 to 32767)"},
        {"no number", {"set", state, "party.steps=12abc"}, state, "is not a whole number"},
        {"an id the list has no entry for",
         {"set", state, "characters.1.equipment.helmet=3"},
         state,
         "the list has no entry with the id 3"},
        {"a name too long",
         {"set", state, "characters.1.name=Terranova"},
         state,
         "does not fit (6 characters"},
        {"a good value beside a bad one",
         {"set", state, "party.money=5", "party.coarl=900"},
         state,
         "party.coarl: 900"},
        {"set on a file of no known form",
         {"set", unknown, "party.money=5"},
         unknown,
         "is not a save state of an emulator the editor knows"},
        {"set on a missing file",
         {"set", missing, "party.money=5"},
         missing,
         "cannot be opened: it does not exist"},
        {"dump of a file of no known form", {"dump", unknown}, unknown, "is not a save state"},
        {"dump of a missing file", {"dump", missing}, missing, "does not exist"},
        {"diff with a missing file", {"diff", state, missing}, missing, "does not exist"},
        {"copy from a missing file", {"copy", missing, state}, missing, "does not exist"},
        {"copy into a file of no known form", {"copy", other, unknown}, unknown, "is not a save state"},
        {"copy of an unknown name",
         {"copy", other, state, "characters.17"},
         state,
         "no value is named \"characters.17\""},
        {"no command", {"convert", state}, "", "no command is named \"convert\""},
        {"set without a value", {"set", state}, "", "set takes a FILE"},
    };
    const auto files = entries();
    const Bytes stateBytes = readFile(state), otherBytes = readFile(other), unknownBytes = readFile(unknown);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (!c.file.empty()) {
            EXPECT_NE(r.err.find("\"" + c.file + "\""), std::string::npos) << r.err;
        }
        EXPECT_EQ(entries(), files) << "no backup, no temporary file, nothing made";
        EXPECT_EQ(readFile(state), stateBytes);
        EXPECT_EQ(readFile(other), otherBytes);
        EXPECT_EQ(readFile(unknown), unknownBytes);
    }
}

TEST_F(StateTool, HelpOfEveryCommand)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"dump", "--help"}, {"diff", "--help"}, {"set", "--help"}, {"copy", "--help"}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.starts_with("Usage: tessaril-state " + (args.size() > 1 ? args[0] : ""))) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const Outcome names = run({"--names"});
    EXPECT_EQ(names.status, 0);
    EXPECT_NE(names.out.find("\ncharacters.16.equipment.relic_2\n"), std::string::npos);
    EXPECT_NE(names.out.find("\nparty.battle.timer.4\n"), std::string::npos);
}

// A file that another program saves between the read and the save is not written over; one
// that another program holds locked is not written at all (the save waits for the lock a
// while first, so that is tried on the first form alone).
TEST_F(StateTool, SetOnAFileChangedOrLockedSinceItWasRead)
{
    for (const std::string& form : forms()) {
        SCOPED_TRACE(form);
        const RealForm& real = realForm(form);
        const std::string path = placed(form);
        Bytes data = unpacked(realState(form), real.packing);
        data[real.workRam + 0x1FD0] ^= 0x40;  // the emulator's own save, of another coarl
        const Bytes emulators = emulatorsSave(form, data);

        cli::ToolHooks hooks;
        hooks.beforeSave = [&](const std::string& file) { writeFile(file, emulators); };
        const Outcome changed = run({"set", path, "party.money=5"}, hooks);
        EXPECT_EQ(changed.status, 2);
        EXPECT_NE(changed.err.find("\"" + path + "\" has changed on disk since it was read"),
                  std::string::npos)
            << changed.err;
        EXPECT_EQ(readFile(path), emulators);
        EXPECT_FALSE(std::filesystem::exists(path + ".bak"));

        if (form != RealForms[0].file)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        const Outcome locked = run({"set", path, "party.money=5"});
        ::close(fd);
        EXPECT_EQ(locked.status, 2);
        EXPECT_NE(locked.err.find("\"" + path + "\" cannot be saved: it is in use"), std::string::npos)
            << locked.err;
        EXPECT_EQ(readFile(path), emulators);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace tessaril
