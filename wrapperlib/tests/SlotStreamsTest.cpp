// A slot's engine replaced while its view's scope and tracer read the engine's streams: slot 1 plays the
// stand-in engine under one product's name, its view (shown on the display) holds an OpenGL scope of the
// output and a stream tracer of the input and the LFO, an audio thread renders all along, and the slot
// takes the other product and back again several times, its view rebuilt each time. The streams of the
// old engine are freed only after every widget forgot them (no use after free under ASan, no race under
// TSan), and the new engine's streams reach the new widgets.
#include "ControllerTestSupport.h"
#include "MixerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/widgets/Oscilloscope.h"
#include "jucevelquinlib/src/widgets/StreamFeedbackTracer.h"
#include "wrapperlib/src/GUI/DarovViewComp.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Oscilloscope;
using JuceVelquinLib::StreamFeedbackTracer;
using WrapperLib::ScopedMessageThreadAccess;
namespace fs = std::filesystem;

// Gives each of two products a description, a GUI file and a copy of one engine library, then
// checks that the widgets follow slot 1's engine through each swap. SetUp must write those files
// before the controller is created, as LoadEngineForSlot and UpdateSlotGui work from the product
// names. During the test the audio thread calls process while the test thread swaps engines with
// PutIntoSlot and polls with WaitForReads. Both share mController; the test thread takes a
// ScopedMessageThreadAccess for each swap and each poll and gives it up in between. Stream numbers
// 0, 1 and 2 tie SlotDescription to MissingReads, and the parameter names tie it to kSlotGui.
constexpr std::int32_t kTravenna = 2;
constexpr std::int32_t kDravikDuo = 4;

constexpr char kMainGui[] = R"(<rootnode>
  <components x="0" y="0" w="400" h="200">
    <smartcomponent title="Slot 1 View" x="0" y="0" w="400" h="200"/>
  </components>
</rootnode>)";

// The titles "Scope" and "Tracer" are the names Find looks up, and every param named here must
// exist in SlotDescription. The tracer has one audio and one value stream, which become its
// records 0 and 1 in MissingReads.
constexpr char kSlotGui[] = R"(<rootnode>
  <components x="0" y="0" w="400" h="200">
    <smartcomponent title="Panel" x="0" y="0" w="400" h="200" bg-color="FF1B1A20">
      <opengl_oscilloscope title="Scope" x="10" y="10" w="180" h="60" bg-color="FF141318">
        <multiple_params param="Output Stream"/>
        <multiple_params param="Scope Frequencies"/>
      </opengl_oscilloscope>
      <streamfeedbacktracer title="Tracer" x="10" y="80" w="180" h="60" nb-seconds-shown="1"
                            nb-audio-streams="1" nb-val-streams="1" bg-color="FF141318">
        <multiple_params param="Input Stream" title="AudioStream0"/>
        <multiple_params param="LFO Stream" title="ValStream0"/>
      </streamfeedbacktracer>
    </smartcomponent>
  </components>
</rootnode>)";

// A product played by the stand-in engine under its own name, with the engine's three streams.
std::string SlotDescription(const std::string& name)
{
    // Starts with the quote that closes the stream attribute: stream="0 followed by this text
    // gives stream="0" transmittedtoprocessor="0" and so on. The three stream parameters thus
    // differ in name and number alone.
    const std::string stream = R"(" transmittedtoprocessor="0" datasize="8" notsetmodified="1" ignoreonload="1"
           savedinpreset="0" savedinstate="0")";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode version="1.0.0">
  <processor instance=")" + name + R"(" libname=")" + name + R"(" libpath="Velquin/Engines" libpath64="Velquin/Engines"/>
  <vst>
    <param name="Rate" paramid="0" processor_paramname="Rate" defaultvalnorm="0.5"/>
    <param name="Depth" paramid="next" processor_paramname="Depth" defaultvalnorm="0.5"/>
    <param name="Mix" paramid="next" processor_paramname="Mix" defaultvalnorm="0.5"/>
    <param name="Feedback" paramid="next" processor_paramname="Feedback" defaultvalnorm="0"/>
  </vst>
  <internal>
    <param name="LFO Stream" stream="0)" + stream + R"(/>
    <param name="Output Stream" stream="1)" + stream + R"(/>
    <param name="Input Stream" stream="2)" + stream + R"(/>
    <param name="Scope Frequencies" transmittedtoprocessor="0" datasize="16" notsetmodified="1"
           ignoreonload="1" savedinpreset="0" savedinstate="0"/>
  </internal>
</rootnode>
)";
}

class SlotStreams : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below use mResources and mEnv.
        ControllerTest::SetUp();
        // GTEST_SKIP returns from SetUp here, so the test body does not run and mController stays
        // null, which TearDown has to allow for.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
        // The product's description knows both products' engines; each has its description, engine and view.
        std::ifstream shipped(mResources + "/TESSARIN-Q.xml");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string description((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        const std::string processor = "<processor instance=\"TessarinQ\"";
        // The position stays valid through all the insertions below: is_main goes in behind it,
        // and each product's element goes in exactly at it. The second product therefore ends up
        // ahead of the first, and both ahead of the TessarinQ element.
        const std::size_t at = description.find(processor);
        ASSERT_NE(at, std::string::npos);
        description.insert(at + processor.size(), " is_main=\"1\"");
        for (const std::int32_t product : {kTravenna, kDravikDuo})
        {
            const std::string name = GetProductDisplayName(product);
            description.insert(at, "<processor instance=\"" + name + "\" libname=\"" + name +
                                       "\" libpath=\"Velquin/Engines\" libpath64=\"Velquin/Engines\"/>\n");
            mEnv.WriteFile("product/resources/" + name + ".xml", SlotDescription(name));
            mEnv.WriteFile("product/resources/" + name + "_gui.xml", kSlotGui);
            // The library's file name has to match the libname written into both descriptions.
            // Each product gets its own copy, so the two names lead to two separate library files.
            // copy_file throws if the target already exists.
            fs::copy_file(VELQUIN_STANDIN_ENGINE_PATH, mEnv.Path("home/.local/share/Velquin/Engines/" + name + ".so"));
        }
        mEnv.WriteFile("product/resources/TESSARIN-Q.xml", description);
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", kMainGui);
    }

    void TearDown() override
    {
        // Null when SetUp skipped or failed, or when the test stopped before it created the
        // controller.
        if (mController != nullptr)
        {
            // The access is confined to this block, so it is given up again before the base class
            // tears down. The root leaves the desktop first, while the controller still exists.
            const ScopedMessageThreadAccess access;
            if (juce::Component* root = mController->GetRootViewComponent())
                root->removeFromDesktop();
        }
        ControllerTest::TearDown();
    }

    // Gives null both when slot 1 has no builder and when the named component is of another type.
    // The result must not be kept across PutIntoSlot, which replaces the view and its widgets;
    // MissingReads therefore looks them up afresh on each call.
    template <typename Widget>
    Widget* Find(const std::string& name) const
    {
        JuceVelquinLib::DeclarativeUI::UIBuilder* builder = mController->GetSlotBuilder(1);
        return builder ? dynamic_cast<Widget*>(builder->GetContext().FindComponent(name)) : nullptr;
    }

    // Slot 1 takes the product, its view built again.
    void PutIntoSlot(std::int32_t product)
    {
        // One access spans both calls, so the engine change and the rebuild of the view form one
        // step for the other users of the message thread. The engine comes first because the new
        // widgets are to find its streams.
        const ScopedMessageThreadAccess access;
        mController->LoadEngineForSlot(1, product);
        mController->UpdateSlotGui(1);
    }

    // Empty once the view's scope and tracer read the streams the slot's engine has now and the tracer
    // took columns of them; else what is missing.
    std::string MissingReads()
    {
        const ScopedMessageThreadAccess access;
        auto* scope = Find<Oscilloscope>("Scope");
        auto* tracer = Find<StreamFeedbackTracer>("Tracer");
        WrapperLib::ProcessDataManager* data = mController->GetProcessDataManager();
        // The index is the stream number from SlotDescription: 0 is the LFO, 1 the output and 2
        // the input. The pointers are fetched anew on every call, since an engine swap replaces
        // them.
        const auto stream = [data](std::uint32_t index) -> IFeedbackStream* {
            return data->GetFeedbackStream(1, index);
        };
        if (scope == nullptr || tracer == nullptr)
            return "no view";
        if (stream(1) == nullptr || stream(2) == nullptr || stream(0) == nullptr)
            return "the slot has no streams";
        // Slot 0 is told apart because its engine has a stream 1 of its own: a widget that
        // resolved its parameter in the wrong slot would read a valid stream, but not this one.
        if (scope->GetStream() != stream(1))
            return scope->GetStream() == nullptr ? "the scope reads no stream"
                   : scope->GetStream() == data->GetFeedbackStream(0, 1) ? "the scope reads slot 0's stream"
                                                                          : "the scope reads another stream";
        // Records count the audio streams first and then the value streams, so record 0 is the
        // input (stream 2) and record 1 the LFO (stream 0).
        if (tracer->GetRecord(0) != stream(2) || tracer->GetRecord(1) != stream(0))
            return "the tracer reads other streams";
        // Matching pointers show only that the widgets were connected; a new column shows that
        // data also arrives through them.
        return tracer->GetNewColumns() > 0 ? std::string() : "no column";
    }

    // Each try takes and releases the access inside MissingReads, so the message thread can work
    // during the 50 ms pauses; holding it across the loop would block the very updates being
    // waited for. After ten seconds the last reason is returned, and the caller's EXPECT_EQ prints
    // it.
    std::string WaitForReads()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string missing = MissingReads();
        while (!missing.empty() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            missing = MissingReads();
        }
        return missing;
    }

    TestController* mController = nullptr;
};

TEST_F(SlotStreams, ASlotsEngineIsReplacedWhileItsScopeAndTracerRead)
{
    mController = &CreateInitialized();
    // 4096 is the largest block announced; the audio thread stays below it with 256 samples.
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 4096, 48000.0};
    ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);
    {
        // The block ends the access before the audio thread and the polling start.
        const ScopedMessageThreadAccess access;
        ASSERT_TRUE(mController->BuildGui(false)) << mController->GetSlot0Builder()->GetLastError();
        mController->LoadEngineForSlot(1, kTravenna);
        mController->UpdateSlotGui(1);
        juce::Component* root = mController->GetRootViewComponent();
        ASSERT_NE(root, nullptr);
        // A JUCE component gets a native window only when it is on the desktop, and the scope's
        // OpenGL rendering needs one.
        root->addToDesktop(0);
        root->setVisible(true);
    }
    // The fatal assertions end here, before the thread exists. Behind it only EXPECT checks are
    // used, because an early return would destroy a joinable std::thread, and that terminates the
    // program.
    ASSERT_NE(Find<Oscilloscope>("Scope"), nullptr) << AllLog();

    // Both atomics are captured by reference, so they are declared ahead of the thread and outlive
    // it up to the join.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        MixerTest::HostBlock block(256);
        for (std::size_t n = 0; !stop.load(); ++n)
        {
            // The sample count runs on across blocks, so the sine has no jump at their borders:
            // block 1 starts at sample 256. A step of 0.0576 radians at 48000 Hz is about 440 Hz.
            for (auto& channel : block.in)
                for (std::size_t i = 0; i < channel.size(); ++i)
                    channel[i] = 0.5f * std::sin(0.0576f * static_cast<float>(n * 256 + i));
            mController->process(block.data);
            ++blocks;
            // A block of 256 samples lasts about 5.3 ms at 48000 Hz, so a 2 ms pause can render
            // faster than real time while still yielding the processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    EXPECT_EQ(WaitForReads(), "") << "the first engine's streams reached the view";
    // The slot starts with kTravenna, so even swaps go to kDravikDuo and odd ones back: 4, 2, 4,
    // 2, 4, 2. Every swap is a real change of product.
    for (int swap = 0; swap < 6; ++swap)
    {
        const std::int32_t product = swap % 2 == 0 ? kDravikDuo : kTravenna;
        PutIntoSlot(product);
        EXPECT_EQ(mController->mSlots[1].mProductIndex, product);
        EXPECT_EQ(WaitForReads(), "") << "swap " << swap << ": the new engine's streams reached the new view";
    }
    // Set before the join, since the thread's loop has no other way to end.
    stop.store(true);
    audio.join();
    // Without a rendered block the swaps would not have been tested against a running audio
    // thread.
    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(FlushMessageThread());
}

} // namespace
} // namespace Velquin::Testing
