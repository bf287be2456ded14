// The samples manager of a fixture product built by a real controller: sample paths against a real folder
// tree of WAV files, the processor path kept in step, damaged indexer chains, and samples carried through
// preset exports and imports.
#include "ControllerTestSupport.h"
#include "HostStateTestSupport.h"

#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/actions/SamplesManager.h"

#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::FileToImport;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::TestController;
using AudioSample = ISamplesManager::AudioSample;
namespace fs = std::filesystem;

namespace {

const char* const kSampleParams =
    "<param name=\"Indexer\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"Indexer2\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"Sample\" is_audio_sample_object=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"SamplePath\" is_audio_sample_path=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"Sample2\" is_audio_sample_object=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"ShortPath\" datasize=\"8\" transmittedtoprocessor=\"0\"/>";

const char* const kManager =
    "<samplesmanager ignore-export-ext=\".aif\" ignore-export-folders=\"Private\">"
    "<indexer param=\"Indexer\" extension=\".wav\"/><indexer param=\"Indexer2\"/>"
    "<sample param=\"Sample\" processor_param=\"SamplePath\" export-subfolder=\"S\"/>"
    "<sample param=\"Sample2\" processor_param=\"ShortPath\"/>"
    "</samplesmanager>";

// A short mono WAV file written with libsndfile.
void WriteWav(const std::string& path, int frames = 64)
{
    fs::create_directories(fs::path(path).parent_path());
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> data(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<short>(i * 100);
    sf_write_short(file, data.data(), frames);
    sf_close(file);
}

class ControllerSamples : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        WriteProductDescription("<param name=\"Knob\" paramid=\"0\"/>", kSampleParams);
        mSamples = fs::weakly_canonical(mEnv.MakeDir(std::string("home/.local/share/Velquin/Samples/") +
                                                     kCurrentProductDisplayName))
                       .string();
        mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml", std::string("<rootnode>") + kManager + "</rootnode>");
    }

    SamplesManager& Start()
    {
        TestController& controller = CreateInitialized();
        mController = &controller;
        SamplesManager* manager = controller.GetSlotSamplesManager(0);
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    std::uint32_t Id(const std::string& name) const { return static_cast<std::uint32_t>(IdOf(*mController, name)); }
    std::string Bytes(const std::string& name) const
    {
        const ParamValue& value = mController->FindParamInterface(Id(name))->GetParamValue();
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    }
    std::string ProcessorPath(const std::string& name = "SamplePath") const
    {
        const std::string bytes = Bytes(name);
        return bytes.substr(0, bytes.find('\0'));
    }
    void SetBytes(const std::string& name, const std::string& bytes)
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kOriginEdit, Id(name), ParamValue(bytes.data(), bytes.size()));
    }

    std::string mSamples;
    TestController* mController = nullptr;
};

// Records the statuses it is told.
class StatusListener : public ISamplesManager::IListener
{
public:
    void OnSampleStatusChanged(std::uint32_t id, SampleStatus status, const std::string& path) override
    {
        mCalls.push_back({id, status, path});
    }
    struct Call
    {
        std::uint32_t id;
        SampleStatus status;
        std::string path;
    };
    std::vector<Call> mCalls;
};

} // namespace

// A real tree below the samples folder: sub-folders, capitals, a file where a folder should be, a folder
// where a file should be, and a link.
TEST_F(ControllerSamples, StatusesOfARealTree)
{
    WriteWav(mSamples + "/Pads/a.wav");
    WriteWav(mSamples + "/Pads/LOUD.WAV");
    mEnv.WriteFile(fs::path(mSamples).lexically_relative(mEnv.Path("")).string() + "/Pads/notes.txt", "text");
    fs::create_directories(mSamples + "/Pads/folder.wav");
    mEnv.WriteFile(fs::path(mSamples).lexically_relative(mEnv.Path("")).string() + "/Flat", "a file");
    fs::create_symlink(mSamples + "/Pads/a.wav", mSamples + "/Pads/link.wav");
    SamplesManager& manager = Start();

    AudioSample sample;
    EXPECT_TRUE(manager.MakeAudioSample(mSamples + "/Pads/a.wav", sample));
    EXPECT_EQ(sample.GetName(), "Pads/a.wav");
    EXPECT_EQ(sample.indexerId, 0);
    EXPECT_EQ(sample.pathIndex, 0);

    auto indexed = [](const std::string& name, std::int32_t indexer = 0, std::int32_t index = 0) {
        AudioSample s;
        s.SetName(name);
        s.indexerId = indexer;
        s.pathIndex = index;
        return s;
    };
    // A second root node: a file stands where its folder should be.
    std::int32_t flat = -1;
    ASSERT_TRUE(manager.AddIndexedPath(0, mSamples + "/Flat", flat, -1));
    std::int32_t gone = -1;
    ASSERT_TRUE(manager.AddIndexedPath(0, mSamples + "/Gone", gone, -1));
    const struct
    {
        const char* name;
        AudioSample sample;
        SampleStatus status;
    } cases[] = {
        {"indexed file", indexed("Pads/a.wav"), kSampleOk},
        {"capital extension", indexed("Pads/LOUD.WAV"), kSampleOk},
        {"link to a file", indexed("Pads/link.wav"), kSampleOk},
        {"other extension", indexed("Pads/notes.txt"), kSampleFileRejected},
        {"folder named as a file", indexed("Pads/folder.wav"), kSampleFileRejected},
        {"missing file", indexed("Pads/b.wav"), kSampleFileMissing},
        {"file as folder", indexed("x.wav", 0, flat), kSampleFolderIsFile},
        {"missing folder", indexed("x.wav", 0, gone), kSampleFolderMissing},
        {"index past the used nodes", indexed("x.wav", 0, 5), kSampleIndexInvalid},
        {"unknown indexer", indexed("x.wav", 7, 0), kSampleIndexerNotFound},
        {"empty", AudioSample(), kSampleEmpty},
        {"full path of any kind", indexed(mSamples + "/Pads/notes.txt", 0, -1), kSampleOk},
        {"missing full path", indexed("/nowhere/x.wav", 0, -1), kSampleIndexInvalid},
    };
    for (const auto& c : cases)
    {
        std::string path;
        EXPECT_EQ(manager.GetSampleFilePath(c.sample, path), c.status) << c.name;
    }
    std::string path;
    manager.GetSampleFilePath(indexed("Pads/a.wav"), path);
    EXPECT_EQ(path, mSamples + "/Pads/a.wav");

    // A folder that only starts like an indexed one is not inside it.
    std::int32_t pads = -1;
    ASSERT_TRUE(manager.AddIndexedPath(1, mSamples + "/Pads", pads, -1));
    WriteWav(mSamples + "/PadsX/c.wav");
    EXPECT_TRUE(manager.MakeAudioSample(mSamples + "/PadsX/c.wav", sample));
    EXPECT_EQ(sample.indexerId, 0) << "indexer 1's Pads does not hold PadsX";
    EXPECT_EQ(sample.GetName(), "PadsX/c.wav");
}

// Setting a file sets the processor path; the engine's change comes back into the sample.
TEST_F(ControllerSamples, SampleAndProcessorPathStayInStep)
{
    WriteWav(mSamples + "/Pads/a.wav");
    WriteWav(mSamples + "/Keys/k.wav");
    SamplesManager& manager = Start();
    StatusListener listener;
    manager.AddListener(&listener);
    {
        ScopedMessageThreadAccess access;
        EXPECT_EQ(manager.SetSampleFromFile(mSamples + "/Pads/a.wav", Id("Sample"), true), kSampleOk);
    }
    EXPECT_EQ(ProcessorPath(), mSamples + "/Pads/a.wav");
    EXPECT_EQ(AudioSample::FromBinaryString(Bytes("Sample")).GetName(), "Pads/a.wav");

    // The engine names a relative path: the sample follows and the path becomes absolute.
    const std::string relative = std::string("Keys/k.wav") + '\0';
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kOriginEngine, Id("SamplePath"), ParamValue(relative.data(), relative.size()));
    }
    EXPECT_EQ(AudioSample::FromBinaryString(Bytes("Sample")).GetName(), "Keys/k.wav");
    EXPECT_EQ(ProcessorPath(), mSamples + "/Keys/k.wav");

    // A preset that names a missing file empties the path and tells the listeners.
    AudioSample missing = AudioSample::FromBinaryString(Bytes("Sample"));
    missing.SetName("Keys/gone.wav");
    listener.mCalls.clear();
    SetBytes("Sample", missing.ToBinaryString());
    EXPECT_EQ(ProcessorPath(), "");
    ASSERT_EQ(listener.mCalls.size(), 1u);
    EXPECT_EQ(listener.mCalls[0].status, kSampleFileMissing);
    EXPECT_EQ(listener.mCalls[0].path, mSamples + "/Keys/gone.wav");
    manager.RemoveListener(&listener);
}

// One limit for every write: a path that fits once still fits after a reload; a write the parameter
// refuses is reported, never taken for a success.
TEST_F(ControllerSamples, PathLengthHasOneLimit)
{
    SamplesManager& manager = Start();
    // 257 bytes: refused by one old rule (256 and more), accepted by the other (below 260).
    std::string folder = mSamples + "/";
    while (folder.size() < 257 - 6)
        folder += "d";
    const std::string file = folder + "/a.wav";
    ASSERT_EQ(file.size(), 257u);
    WriteWav(file);
    ScopedMessageThreadAccess access;
    EXPECT_EQ(manager.SetSampleFromFile(file, Id("Sample"), true), kSampleOk);
    std::string path;
    EXPECT_EQ(manager.ApplySample(manager.GetSample(Id("Sample")), Id("Sample"), false, path), kSampleOk);
    EXPECT_EQ(ProcessorPath(), file);

    EXPECT_EQ(manager.SetSampleFromFile("/" + std::string(299, 'x'), Id("Sample"), true), kSamplePathTooLong);
    EXPECT_EQ(ProcessorPath(), "");

    // The second sample's path parameter holds 8 bytes: the controller refuses the write.
    WriteWav(mSamples + "/Pads/a.wav");
    EXPECT_EQ(manager.SetSampleFromFile(mSamples + "/Pads/a.wav", Id("Sample2"), true), kSamplePathTooLong);
    EXPECT_EQ(manager.ApplySample(manager.GetSample(Id("Sample2")), Id("Sample2"), false, path), kSamplePathTooLong);
}

// Indexer ids come from presets and host states: chains that loop end instead of walking for ever.
TEST_F(ControllerSamples, LoopingIndexerChainsEnd)
{
    SamplesManager& manager = Start();
    FilePathIndexer zero(0, 16);
    zero.parentId = 1;
    std::strcpy(zero.nodes[0].name, "/root");
    std::strcpy(zero.nodes[1].name, "b");
    zero.nodes[1].parentIndex = 0;
    zero.count = 2;
    FilePathIndexer one(1, 16);
    one.parentId = 0;
    std::strcpy(one.nodes[0].name, "a");
    one.nodes[0].parentIndex = 1;
    one.count = 1;
    SetBytes("Indexer", zero.ToBinaryString());
    SetBytes("Indexer2", one.ToBinaryString());
    {
        ScopedMessageThreadAccess access;
        manager.CurrentPresetChanged();
    }
    std::string folder;
    EXPECT_EQ(manager.ResolveIndexedPath(*manager.FindIndexer(1), 0, folder), kSampleChainBroken);
    AudioSample sample;
    sample.SetName("x.wav");
    sample.indexerId = 1;
    sample.pathIndex = 0;
    std::string path;
    EXPECT_EQ(manager.GetSampleFilePath(sample, path), kSampleChainBroken);
    ScopedMessageThreadAccess access;
    EXPECT_FALSE(manager.StoreIndexerChain(1));
    EXPECT_FALSE(manager.MakeAudioSample("/elsewhere/x.wav", sample));
}

// A node with a parent index in an indexer without parent breaks the chain.
TEST_F(ControllerSamples, ParentIndexWithoutParentIndexer)
{
    SamplesManager& manager = Start();
    std::int32_t index = -1;
    ASSERT_TRUE(manager.AddIndexedPath(1, "Sub", index, 0));
    std::string folder;
    EXPECT_EQ(manager.ResolveIndexedPath(*manager.FindIndexer(1), index, folder), kSampleChainBroken);
}

// A host state saved with one samples folder, restored where the samples folder lies elsewhere: the
// sample is found there; without the file the processor path is emptied and the miss logged.
TEST_F(ControllerSamples, HostStateFindsItsSampleInAnotherSamplesFolder)
{
    WriteWav(mSamples + "/Pads/a.wav");
    SamplesManager& source = Start();
    {
        ScopedMessageThreadAccess access;
        ASSERT_EQ(source.SetSampleFromFile(mSamples + "/Pads/a.wav", Id("Sample"), true), kSampleOk);
    }
    Velquin::Testing::TestStream saved;
    ASSERT_EQ(mController->getState(&saved), Steinberg::kResultOk);

    // Another machine: another data home, with its own engine and samples folder.
    const std::string otherHome = mEnv.MakeDir("other/share");
    mEnv.Set("XDG_DATA_HOME", otherHome);
    fs::create_directories(otherHome + "/Velquin/Engines");
    fs::copy_file(VELQUIN_STANDIN_ENGINE_PATH, otherHome + "/Velquin/Engines/TessarinQEngine.so");
    const std::string otherSamples = otherHome + "/Velquin/Samples/" + kCurrentProductDisplayName;
    WriteWav(otherSamples + "/Pads/a.wav");
    Start();
    ASSERT_EQ(mController->GetSlotSamplesManager(0)->GetSamplesFolder(), otherSamples);

    auto restore = [&] {
        Velquin::Testing::TestStream stream(saved.Bytes());
        ASSERT_EQ(mController->setState(&stream), Steinberg::kResultOk) << AllLog();
        ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
    };
    restore();
    EXPECT_EQ(ProcessorPath(), otherSamples + "/Pads/a.wav") << AllLog();

    fs::remove(otherSamples + "/Pads/a.wav");
    CaptureLog("preset warning\n");
    restore();
    EXPECT_EQ(ProcessorPath(), "");
    EXPECT_TRUE(mLog->Contains("[SAMPLES MANAGER] Sample not found (status 6): " + otherSamples + "/Pads/a.wav"))
        << AllLog();
}

// The path parameter holds the path as long as it is, shorter than its fixed size: a host state keeps it
// that long, and a load takes it back without a size warning.
TEST_F(ControllerSamples, HostStateKeepsTheSamplePathWithoutASizeWarning)
{
    WriteWav(mSamples + "/Pads/a.wav");
    SamplesManager& source = Start();
    {
        ScopedMessageThreadAccess access;
        ASSERT_EQ(source.SetSampleFromFile(mSamples + "/Pads/a.wav", Id("Sample"), true), kSampleOk);
    }
    const std::string path = ProcessorPath();
    ASSERT_EQ(path, mSamples + "/Pads/a.wav");
    Velquin::Testing::TestStream saved;
    ASSERT_EQ(mController->getState(&saved), Steinberg::kResultOk);

    for (const std::string& stored : {path + '\0', path})
    {
        Start();
        // The engine's own report of the path: as long as the path and its zero.
        {
            ScopedMessageThreadAccess access;
            mController->SetParamValue(kOriginEngine, Id("SamplePath"), ParamValue(stored.data(), stored.size()));
        }
        Velquin::Testing::TestStream state;
        ASSERT_EQ(mController->getState(&state), Steinberg::kResultOk);

        Start();
        CaptureLog("preset debug\n");
        Velquin::Testing::TestStream restore(state.Bytes());
        ASSERT_EQ(mController->setState(&restore), Steinberg::kResultOk) << AllLog();
        ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
        EXPECT_EQ(ProcessorPath(), path) << AllLog();
        EXPECT_FALSE(mLog->Contains("data size")) << AllLog();
        EXPECT_FALSE(mLog->Contains("Data size")) << AllLog();
    }
}

// --- Exports and imports.

class SampleTransfer : public ControllerSamples
{
protected:
    PresetData PresetWithSample(const std::string& name, bool factory = true)
    {
        PresetData preset;
        preset.mId.mName = "Lead";
        preset.mId.mPack = "P";
        preset.mId.mIsFactory = factory;
        preset.mId.mInstrument = GetCurrentProductIndex();
        AudioSample sample;
        sample.SetName(name);
        sample.indexerId = 0;
        sample.pathIndex = 0;
        preset.mStringValues["Sample"] = sample.ToBinaryString();
        return preset;
    }

    SamplesExportConfig ConfigFor(const std::string& samplesFolder)
    {
        SamplesExportConfig config;
        EXPECT_TRUE(mController->GetSamplesConfigForProduct(GetCurrentProductIndex(), config));
        config.mSamplesFolder = samplesFolder;
        return config;
    }
};

TEST_F(SampleTransfer, ExportNamesAndRewrittenValues)
{
    WriteWav(mSamples + "/Pads/a.wav");
    Start();
    PresetData preset = PresetWithSample("Pads/a.wav");
    std::vector<JuceVelquinLib::FileToExport> files;
    mController->AddPresetSamplesToExport(preset, files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mArchivePath.generic_string(), "Factory/S/P/a.wav");
    EXPECT_EQ(files[0].mSourcePath, fs::path(mSamples) / "Pads/a.wav");
    const AudioSample rewritten = AudioSample::FromBinaryString(preset.mStringValues["Sample"]);
    EXPECT_EQ(rewritten.GetName(), "Factory/S/P/a.wav");
    EXPECT_EQ(rewritten.pathIndex, 0);

    // Ignored extensions and folders, and names climbing out of the samples folder, stay home.
    for (const char* name : {"Pads/a.aif", "Private/a.wav", "../../secret.wav"})
    {
        PresetData other = PresetWithSample(name, false);
        files.clear();
        mController->AddPresetSamplesToExport(other, files);
        EXPECT_TRUE(files.empty()) << name;
    }
}

// Through a real archive: into a fresh samples folder, beside a different file, onto the same file.
TEST_F(SampleTransfer, ImportPlacesSamplesBelowTheSamplesFolder)
{
    WriteWav(mSamples + "/Pads/a.wav", 64);
    Start();
    const std::string archive = mEnv.Path("export.zip");
    // Exported presets are user presets.
    std::vector<PresetData> presets{PresetWithSample("Pads/a.wav", false)};
    ASSERT_TRUE(JuceVelquinLib::Export(archive, presets, [this](PresetData& p, std::vector<JuceVelquinLib::FileToExport>& f) {
        mController->AddPresetSamplesToExport(p, f);
    }));

    const std::string fresh = mEnv.MakeDir("fresh/Samples");
    const std::string presetsRoot = mEnv.MakeDir("fresh/Presets");
    const SamplesExportConfig config = ConfigFor(fresh);
    auto import = [&](std::vector<PresetData>& out) {
        out.clear();
        std::vector<std::string> names;
        EXPECT_TRUE(JuceVelquinLib::Import(
            archive, out,
            [&](PresetData& p, std::vector<FileToImport>& f) {
                for (const FileToImport& file : f)
                    names.push_back(file.mPath.generic_string());
                SamplesManager::RestoreSamplesFromImport(p, f, config, std::string());
            },
            presetsRoot));
        return names;
    };
    std::vector<PresetData> imported;
    EXPECT_EQ(import(imported), std::vector<std::string>{"User/S/P/a.wav"});
    const std::string placed = fresh + "/User/S/P/a.wav";
    ASSERT_TRUE(fs::exists(placed));
    std::ifstream a(mSamples + "/Pads/a.wav", std::ios::binary);
    std::ifstream b(placed, std::ios::binary);
    EXPECT_EQ(ComputeMd5Hex(a), ComputeMd5Hex(b));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(AudioSample::FromBinaryString(imported[0].mStringValues["Sample"]).GetName(), "User/S/P/a.wav");

    // The same content again writes nothing.
    const auto stamp = fs::last_write_time(placed);
    import(imported);
    EXPECT_EQ(fs::last_write_time(placed), stamp);
    EXPECT_FALSE(fs::exists(fresh + "/User/S/P/a_1.wav"));

    // Another file of that name: the sample goes beside it, numbered, and the value follows.
    WriteWav(placed, 32);
    import(imported);
    EXPECT_TRUE(fs::exists(fresh + "/User/S/P/a_1.wav"));
    EXPECT_EQ(AudioSample::FromBinaryString(imported[0].mStringValues["Sample"]).GetName(), "User/S/P/a_1.wav");
    // Once more: a_1.wav already holds it, nothing is written and the value names it.
    import(imported);
    EXPECT_FALSE(fs::exists(fresh + "/User/S/P/a_2.wav"));
    EXPECT_EQ(AudioSample::FromBinaryString(imported[0].mStringValues["Sample"]).GetName(), "User/S/P/a_1.wav");
    EXPECT_FALSE(fs::exists(presetsRoot + "/Factory/S")) << "samples never land among the presets";
}

// Hostile names: a preset's sample value and the archive's file names are outside input.
TEST_F(SampleTransfer, HostileNamesWriteNothingOutside)
{
    Start();
    const std::string fresh = mEnv.MakeDir("fresh/Samples");
    const std::string outside = mEnv.MakeDir("outside");
    fs::create_directories(fresh + "/Factory/S");
    fs::create_symlink(outside, fresh + "/Factory/S/P");
    const SamplesExportConfig config = ConfigFor(fresh);
    for (const std::string name : {"/abs/evil.wav", "../../outside/evil.wav", "Factory/S/P/evil.wav"})
    {
        SCOPED_TRACE(name);
        PresetData preset = PresetWithSample(name);
        std::vector<FileToImport> files{{name, "RIFF", {}}};
        SamplesManager::RestoreSamplesFromImport(preset, files, config, std::string());
        EXPECT_TRUE(files.empty()) << "refused: nothing left to write";
        EXPECT_TRUE(mLog->Contains("leads outside the samples folder")) << AllLog();
    }
    EXPECT_TRUE(fs::is_empty(outside));
}

namespace {

// What an exported archive carries, read with JUCE's zip reader: each entry's name and the names and
// contents of the files stored behind its preset.
std::map<std::string, std::vector<FileToImport>> ArchiveFiles(const std::string& archive)
{
    std::map<std::string, std::vector<FileToImport>> entries;
    juce::ZipFile zip{juce::File(archive)};
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
        juce::MemoryBlock bytes;
        if (in)
            in->readIntoMemoryBlock(bytes);
        std::istringstream stream(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()));
        PresetData preset;
        PresetData::ReadFromStream(preset, stream);
        std::vector<FileToImport>& files = entries[zip.getEntry(i)->filename.toStdString()];
        JuceVelquinLib::ReadFilesToImport(files, stream);
    }
    return entries;
}

std::string Md5Of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ComputeMd5Hex(in);
}

} // namespace

// The preset manager's export, read back by another zip reader, then imported where another data home
// gives the controller a fresh samples folder.
TEST_F(SampleTransfer, ExportedSampleReachesAFreshDataHome)
{
    WriteWav(mSamples + "/Pads/a.wav", 64);
    Start();
    const std::string archive = mEnv.Path("export.zip");
    ASSERT_TRUE(mController->GetPresetManager()->ExportPresets(archive, {PresetWithSample("Pads/a.wav")}));
    const auto entries = ArchiveFiles(archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, GetProductName(GetCurrentProductIndex()) + "\\User\\P\\Lead");
    const std::vector<FileToImport>& carried = entries.begin()->second;
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].mPath.generic_string(), "User/S/P/a.wav") << "an exported preset is a user preset";
    std::istringstream carriedBytes(carried[0].mData);
    EXPECT_EQ(ComputeMd5Hex(carriedBytes), Md5Of(mSamples + "/Pads/a.wav"));

    const std::string freshHome = mEnv.MakeDir("fresh/share");
    mEnv.Set("XDG_DATA_HOME", freshHome);
    fs::create_directories(freshHome + "/Velquin/Engines");
    fs::copy_file(VELQUIN_STANDIN_ENGINE_PATH, freshHome + "/Velquin/Engines/TessarinQEngine.so");
    // An installed product's samples folder, still empty (a missing one is no samples folder at all).
    const std::string freshSamples = freshHome + "/Velquin/Samples/" + kCurrentProductDisplayName;
    fs::create_directories(freshSamples);
    Start();
    JuceVelquinLib::IPresetManager& presets = *mController->GetPresetManager();
    auto import = [&] {
        std::vector<PresetData> imported;
        EXPECT_TRUE(JuceVelquinLib::Import(archive, imported, [&](PresetData& p, std::vector<FileToImport>& f) {
            presets.RestorePresetSamplesFromImport(p, f);
        }));
        EXPECT_EQ(imported.size(), 1u);
        return imported.empty() ? std::string()
                                : AudioSample::FromBinaryString(imported[0].mStringValues["Sample"]).GetName();
    };
    const std::string placed = freshSamples + "/User/S/P/a.wav";
    EXPECT_EQ(import(), "User/S/P/a.wav") << AllLog();
    ASSERT_TRUE(fs::exists(placed)) << AllLog();
    EXPECT_EQ(Md5Of(placed), Md5Of(mSamples + "/Pads/a.wav"));

    // The same content again writes nothing.
    const auto stamp = fs::last_write_time(placed);
    EXPECT_EQ(import(), "User/S/P/a.wav");
    EXPECT_EQ(fs::last_write_time(placed), stamp);

    // Another file of that name stays; the sample goes beside it.
    WriteWav(placed, 32);
    const std::string other = Md5Of(placed);
    EXPECT_EQ(import(), "User/S/P/a_1.wav");
    EXPECT_EQ(Md5Of(placed), other);
    EXPECT_EQ(Md5Of(freshSamples + "/User/S/P/a_1.wav"), Md5Of(mSamples + "/Pads/a.wav"));
}

TEST_F(SampleTransfer, Md5AndNumberedNames)
{
    std::istringstream empty;
    EXPECT_EQ(ComputeMd5Hex(empty), "d41d8cd98f00b204e9800998ecf8427e");
    std::istringstream abc("abc");
    EXPECT_EQ(ComputeMd5Hex(abc), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MakeNumberedPath("a/b.wav", 2), "a/b_2.wav");
    EXPECT_EQ(MakeNumberedPath("a/b", 2), "a/b_2");
}

// --- The element.

TEST_F(ControllerSamples, ElementFaults)
{
    const struct
    {
        const char* name;
        const char* element;
        const char* logged;
    } cases[] = {
        {"no indexer", "<samplesmanager/>", "[SAMPLE MGR] Indexer count insufficient"},
        {"indexer without param", "<samplesmanager><indexer/></samplesmanager>",
         "[SAMPLES MANAGER] missing param id for indexer indexer"},
        {"sample without processor", "<samplesmanager><indexer param=\"Indexer\"/><sample param=\"Sample\"/></samplesmanager>",
         "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
        {"other child", "<samplesmanager><foo/></samplesmanager>", "[SAMPLES MANAGER] unknown tag name foo"},
        {"unknown parameter", "<samplesmanager><indexer param=\"Nope\"/></samplesmanager>",
         "[SAMPLES MANAGER] unknown parameter Nope"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CaptureLog();
        mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml", std::string("<rootnode>") + c.element + "</rootnode>");
        TestController& controller = Create();
        EXPECT_NE(controller.initialize(nullptr), Steinberg::kResultOk);
        EXPECT_TRUE(mLog->Contains(c.logged)) << AllLog();
        Destroy(controller);
    }
}

// Lists, default extension, origin codes, and a second element that replaces the first.
TEST_F(ControllerSamples, ElementListsAndReplacement)
{
    mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml",
                   "<rootnode><samplesmanager ignore-export-ext=\"a;;b\" ignore-export-folders=\"x;\">"
                   "<indexer param=\"Indexer\"/></samplesmanager>"
                   "<samplesmanager><indexer param=\"Indexer\" extension=\".wav;.aif\"/>"
                   "<indexer param=\"Indexer2\" extension=\".flac\"/></samplesmanager></rootnode>");
    TestController& controller = CreateInitialized();
    mController = &controller;
    SamplesManager* manager = controller.GetSlotSamplesManager(0);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetOriginCode(), 12u) << "the first manager took 10";
    EXPECT_EQ(manager->GetExtensions(), (std::vector<std::string>{".wav", ".aif", ".flac"}));
    EXPECT_EQ(manager->GetSamplesFolder(), mSamples);

    // The first element's lists, read as another product's configuration would be.
    XmlTextDocument document("<samplesmanager ignore-export-ext=\"a;;b\" ignore-export-folders=\"x;\">"
                             "<indexer param=\"I\"/></samplesmanager>",
                             false);
    SamplesExportConfig config;
    std::vector<std::string> extensions;
    const std::function<std::string(const std::string&)> same = [](const std::string& t) { return t; };
    SamplesManager::GetAllParametersAndExtensions<std::string>(
        document.GetFirstNode(), config.mIndexerParams, config.mSampleParams, config.mProcessorParams, extensions,
        config.mSamplesFolder, same, "", config.mIgnoreExportExtensions, config.mIgnoreExportFolders,
        config.mExportSubfolders);
    EXPECT_EQ(config.mIgnoreExportExtensions, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(config.mIgnoreExportFolders, std::vector<std::string>{"x"});
    EXPECT_TRUE(extensions.empty());
}

// A preset saved on another machine: node 0 of indexer 0 becomes this machine's samples folder, and its
// samples resolve here.
TEST_F(ControllerSamples, PresetFromAnotherMachineFindsItsSamplesHere)
{
    WriteWav(mSamples + "/Pads/a.wav");
    SamplesManager& manager = Start();
    FilePathIndexer theirs(0, 16);
    std::strcpy(theirs.nodes[0].name, "/home/someone/Samples");
    theirs.count = 1;
    AudioSample sample;
    sample.SetName("Pads/a.wav");
    sample.indexerId = 0;
    sample.pathIndex = 0;
    {
        ScopedMessageThreadAccess access;
        mController->SetParamValue(kOriginPreset, Id("Indexer"), ParamValue(theirs.ToBinaryString().data(),
                                                                             theirs.ToBinaryString().size()));
        const std::string bytes = sample.ToBinaryString();
        mController->SetParamValue(kOriginPreset, Id("Sample"), ParamValue(bytes.data(), bytes.size()));
        manager.CurrentPresetChanged();
    }
    std::string folder;
    EXPECT_EQ(manager.ResolveIndexedPath(*manager.FindIndexer(0), 0, folder), kSampleOk);
    EXPECT_EQ(folder, mSamples);
    EXPECT_EQ(ProcessorPath(), mSamples + "/Pads/a.wav");
}
