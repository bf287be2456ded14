// libFuzzer target: the MIDI learn file reader on arbitrary file content. Whatever loads saves to a file
// that loads again, and saving that gives the same bytes.
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/Midi/MidiLearnFiles.h"
#include "jucevelquinlib/tests/MidiTestUtils.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using Velquin::Testing::TestMidiAssignmentManager;

namespace {

struct Folder
{
    Folder()
    {
        root = env.MakeDir("learn");
    }
    Velquin::Testing::TestEnv env;
    std::string root;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int32_t ResolveName(const std::string& name)
{
    return name == "Cutoff" ? 5 : name == "Resonance" ? 6 : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    const std::string input = folder.root + "/input.prefmidi.xml";
    const std::string first = folder.root + "/first.prefmidi.xml";
    const std::string second = folder.root + "/second.prefmidi.xml";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));

    // As a hardware controllers' file too: names resolve, and a failure throws.
    try
    {
        TestMidiAssignmentManager controllers;
        controllers.LoadControllerMIDIConfigs(input, ResolveName);
    }
    catch (const std::exception&)
    {
    }

    TestMidiAssignmentManager manager;
    if (!manager.LoadMIDIConfigs(input))
        return 0;
    if (!manager.SaveMIDIConfigs(first))
        std::abort();
    TestMidiAssignmentManager reloaded;
    if (!reloaded.LoadMIDIConfigs(first) || !reloaded.SaveMIDIConfigs(second))
        std::abort();
    if (ReadAll(first) != ReadAll(second))
        std::abort();
    return 0;
}
