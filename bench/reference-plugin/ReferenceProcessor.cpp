// The benchmark's reference plug-in: JUCE's own VST3 wrapper around the stand-in engine, called directly.
// The engine is loaded from where the product loads it (the program-data folder's "Velquin/Engines",
// or VELQUIN_REFERENCE_ENGINE), each host block goes to the engine in pieces of at most the engine's block
// size, in place, and parameter changes go to the engine before the block. Nothing is rebuffered, so the
// plug-in adds no latency of its own. Without the engine it passes the audio through unchanged. Its editor
// is JUCE's generic one, the reference of the editor benchmark.
#include "engines/StandInEngine.h"
#include "platform/engine/ProcessorInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Velquin::Processor;

// An empty variable counts as unset. VELQUIN_REFERENCE_ENGINE names the library file itself, while
// the other two give a base folder: a HOME of "/home/u" leads to
// "/home/u/.local/share/Velquin/Engines/TessarinQEngine.so".
std::string EnginePath()
{
    if (const char* path = std::getenv("VELQUIN_REFERENCE_ENGINE"); path && *path)
        return path;
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"))
        data = std::string(home) + "/.local/share";
    return data + "/Velquin/Engines/TessarinQEngine.so";
}

// The constructor loads the engine, prepareToPlay settles the piece size and forces a full resend
// of the parameters, and processBlock sends changes and then audio. A null mEngine stands for
// every kind of load failure, so the other methods test that pointer alone.
class ReferenceProcessor final : public juce::AudioProcessor
{
public:
    ReferenceProcessor()
        : AudioProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        struct Spec
        {
            const char* name;
            std::uint32_t engineId;
            float byDefault;
        };
        // This order fixes the index shared by mParams, mEngineIds and mSent, and also the layout
        // of the saved state, so reordering the rows would make old states load into the wrong
        // parameters. The number of rows has to equal the arrays' size, five.
        const Spec specs[] = {{"Rate", TessarinQEngine::kRate, TessarinQEngine::kDefaultRate},
                              {"Depth", TessarinQEngine::kDepth, TessarinQEngine::kDefaultDepth},
                              {"Mix", TessarinQEngine::kMix, TessarinQEngine::kDefaultMix},
                              {"Feedback", TessarinQEngine::kFeedback, TessarinQEngine::kDefaultFeedback},
                              {"Waveform", TessarinQEngine::kWaveform, TessarinQEngine::kDefaultWaveform}};
        for (std::size_t i = 0; i < mParams.size(); ++i)
        {
            mParams[i] = new juce::AudioParameterFloat(juce::ParameterID(specs[i].name, 1), specs[i].name, 0.0f, 1.0f,
                                                       specs[i].byDefault);
            mEngineIds[i] = specs[i].engineId;
            // addParameter passes ownership to the AudioProcessor base; mParams keeps plain
            // pointers that must not be deleted here.
            addParameter(mParams[i]);
        }
        LoadEngine();
    }

    // The code of the engine and the factory, their destructors included, lives in the library, so
    // both are deleted before dlclose unmaps it.
    ~ReferenceProcessor() override
    {
        if (mEngine)
        {
            mEngine->Terminate();
            delete mEngine;
        }
        delete mFactory;
        if (mLibrary)
            dlclose(mLibrary);
    }

    const juce::String getName() const override { return "VelquinReference"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // JUCE's generic editor: a slider with its value text for each parameter, the plain editor the
    // product's is measured against.
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor(*this); }

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() &&
               layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay(double sampleRate, int maximumBlock) override
    {
        if (!mEngine)
            return;
        const float rate = static_cast<float>(sampleRate);
        mEngineBlock = static_cast<int>(mEngine->GetBlockSize(rate));
        // An engine that names no block size gets the host's largest block, so a host block then
        // goes through in one piece.
        if (mEngineBlock <= 0)
            mEngineBlock = maximumBlock;
        ProcessorSetup setup;
        setup.mSampleRate = rate;
        mEngine->SetUpProcessing(&setup);
        // Room for one piece is enough, since the engine starts writing the stream at its
        // beginning on each ProcessBlock call.
        mFeedback.assign(static_cast<std::size_t>(std::max(mEngineBlock, 1)), 0.0f);
        // -1 lies outside the parameters' range of 0 to 1, so each value differs from it and is
        // sent with the next block.
        mSent.fill(-1.0f);
        // Reports just the engine's internal delay. The engine's own GetLatencySamples adds a
        // block for rebuffering, which does not happen here.
        setLatencySamples(static_cast<int>(TessarinQEngine::kLatencySamples));
    }

    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (!mEngine || buffer.getNumChannels() < 2)
            return;
        juce::ScopedNoDenormals noDenormals;
        mEngine->BeginParameterChanges();
        for (std::size_t i = 0; i < mParams.size(); ++i)
        {
            // Read once per host block, so a change takes effect at the start of a block, and an
            // unchanged value costs no engine call.
            const float value = mParams[i]->get();
            if (value != mSent[i])
            {
                mEngine->SetParameter(mEngineIds[i], value);
                mSent[i] = value;
            }
        }
        mEngine->EndParameterChanges();

        float* channels[2] = {buffer.getWritePointer(0), buffer.getWritePointer(1)};
        // One stream is offered; the engine checks the count and leaves out the streams beyond it.
        float* streams[1] = {mFeedback.data()};
        VelquinProcessData data;
        data.mNumInputs = data.mNumOutputs = 2;
        data.mFeedbackStreams = streams;
        data.mNumFeedbackStreams = 1;
        // With an engine block of 64, a host block of 150 samples goes out as 64, 64 and 22.
        // Parameters are not looked at again between the pieces.
        for (int done = 0; done < buffer.getNumSamples(); done += mEngineBlock)
        {
            const int count = std::min(mEngineBlock, buffer.getNumSamples() - done);
            // Input and output share these pointers. That works because the engine reads a
            // channel's sample before it writes the result to the same place.
            float* at[2] = {channels[0] + done, channels[1] + done};
            data.mInputs = at;
            data.mOutputs = at;
            data.mNumSamples = static_cast<std::uint32_t>(count);
            mEngine->ProcessBlock(&data);
        }
    }

    // The state is five raw floats in table order, 20 bytes, with no header or version.
    void getStateInformation(juce::MemoryBlock& destination) override
    {
        for (auto* parameter : mParams)
        {
            const float value = parameter->get();
            destination.append(&value, sizeof(value));
        }
    }

    void setStateInformation(const void* data, int size) override
    {
        // Any size other than those 20 bytes is ignored and leaves the parameters as they are.
        // Accepted values reach the engine through the comparison with mSent in the next
        // processBlock.
        if (size != static_cast<int>(sizeof(float) * mParams.size()))
            return;
        const auto* values = static_cast<const float*>(data);
        for (std::size_t i = 0; i < mParams.size(); ++i)
            *mParams[i] = values[i];
    }

private:
    void LoadEngine()
    {
        mLibrary = dlopen(EnginePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!mLibrary)
            return;
        auto get = reinterpret_cast<GetProcessorFactoryFn>(dlsym(mLibrary, kGetProcessorFactoryName));
        mFactory = get ? get() : nullptr;
        mEngine = mFactory ? mFactory->CreateProcessor() : nullptr;
        // An engine that fails to start is deleted at once, so a non-null mEngine means Init
        // succeeded. The factory and the library stay until the destructor.
        if (mEngine && !mEngine->Init(nullptr, false))
        {
            delete mEngine;
            mEngine = nullptr;
        }
    }

    std::array<juce::AudioParameterFloat*, 5> mParams{};
    std::array<std::uint32_t, 5> mEngineIds{};
    std::array<float, 5> mSent{};
    void* mLibrary = nullptr;
    IProcessorFactory* mFactory = nullptr;
    IProcessor* mEngine = nullptr;
    int mEngineBlock = 64;
    std::vector<float> mFeedback;
};

} // namespace

// The JUCE wrapper calls this for each plug-in instance and owns the result; each one opens the
// library and creates an engine for itself.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReferenceProcessor();
}
