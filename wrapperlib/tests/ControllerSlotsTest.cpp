// Another product in slot 1: a multi-slot preset of the host-instrument product names it, and the
// controller puts its engine (the stand-in engine under that product's name), its parameters and its
// preference file into the slot; the same product again only sets the slot's choice, product 0 empties it.
#include "ControllerTestSupport.h"
#include "MixerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using JuceVelquinLib::PresetData;
using JuceVelquinLib::PresetDataId;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::TestController;
namespace fs = std::filesystem;

namespace {

// Fills, keeps and empties slot 1 of a controller with a second product. The fixture edits the
// shipped description so that it names a second engine and offers a product choice per slot, then
// copies that product's own description and engine under its display name. The tests load the
// preset from Duo, partly followed by a direct LoadEngineForSlot, and look at the slot's name,
// parameters and engine handler. The files must be in place before CreateInitialized, and
// mController must be set before the helpers are used.
constexpr std::int32_t kTravenna = 2;
constexpr std::int32_t kDravikDuo = 4;

class ControllerSlots : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The product's description with a second engine, named after the other product, and the slots'
        // product choices.
        std::ifstream shipped(mResources + "/TESSARIN-Q.xml");
        std::string description((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        const std::string processor = "<processor instance=\"TessarinQ\"";
        const std::size_t at = description.find(processor);
        ASSERT_NE(at, std::string::npos);
        // The later position is filled first: inserting the second engine at the start of the tag
        // would shift the text, and the offset kept in at would no longer lead to the end of the
        // matched name.
        description.insert(at + processor.size(), " is_main=\"1\"");
        description.insert(at, "<processor instance=\"Travenna\" libname=\"" + GetProductDisplayName(kTravenna) +
                                   "\" libpath=\"Velquin/Engines\" libpath64=\"Velquin/Engines\"/>\n");
        const std::string choices = "<param name=\"SlotChoice1\" transmittedtoprocessor=\"0\" default_item=\"0\">" +
                                    Items() + "</param><param name=\"SlotChoice2\" transmittedtoprocessor=\"0\" "
                                    "default_item=\"0\">" + Items() + "</param>\n";
        const std::size_t internal = description.find("<internal>");
        ASSERT_NE(internal, std::string::npos);
        description.insert(internal + std::string("<internal>").size(), choices);
        mEnv.WriteFile("product/resources/TESSARIN-Q.xml", description);
        fs::copy_file(std::string(VELQUIN_SOURCE_DIR) + "/wrapperlib/tests/data/slots/Travenna.xml",
                      mResources + "/" + GetProductDisplayName(kTravenna) + ".xml");
        // The engine's file name has to be the libname inserted above plus the suffix, as both are
        // built from the same display name.
        fs::copy_file(VELQUIN_STANDIN_ENGINE_PATH,
                      mEnv.Path("home/.local/share/Velquin/Engines/" + GetProductDisplayName(kTravenna) + ".so"));
    }

    // The order of the items fixes the normalized value of a choice: with three items, item i
    // stands at i / 2, so kTravenna as item 1 is 0.5. The product number itself travels as
    // processorvalue.
    static std::string Items()
    {
        std::string items;
        for (const int product : {3, kTravenna, kDravikDuo})
            items += "<item text=\"" + GetProductName(product) + "\" processorvalue=\"" + std::to_string(product) + "\"/>";
        return items;
    }

    // A preset of the host-instrument product whose first part is the other product.
    static PresetData Duo(float depth)
    {
        PresetData preset;
        preset.mId = PresetDataId("Duos", "Duo", "Pad", "Me");
        preset.mId.mInstrument = kHostInstrumentProduct;
        preset.mId.mMulti = 1;
        PresetDataId part("Pack", "Part", "Pad", "Me");
        part.mInstrument = kTravenna;
        // The second child is an empty id, so only the first part names a product. The values
        // carry the slot in their names, and _Slot1_Depth is expected to arrive as Depth of slot
        // 1.
        preset.mChildren = {part, PresetDataId()};
        preset.mValues["_Slot1_Depth"] = depth;
        preset.mValues["_Slot1_Mix"] = 0.125f;
        return preset;
    }

    // The whole preset (slot 0), or its part for one slot.
    void Load(PresetData preset, std::int32_t slot = 0)
    {
        // The access covers the whole load, because the test body runs on another thread than the
        // message thread. A failed assertion leaves only this helper, not the calling test, which
        // then goes on to its own checks.
        ScopedMessageThreadAccess access;
        ASSERT_TRUE(mController->GetPresetManager()->Load(preset, slot)) << AllLog();
    }

    // Looks the name up among the parameters of one slot and joins slot and local id into the
    // global id that the controller's value calls expect. An unknown name gives -1, which the last
    // test uses to show that Depth is gone.
    std::int32_t SlotId(std::uint32_t slot, const std::string& name)
    {
        std::int32_t inSlot = -1;
        if (!mController->GetParamDescProxy().GetParamIdFromName(static_cast<int>(slot), name, inSlot))
            return -1;
        return static_cast<std::int32_t>(MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlot)));
    }

    float Value(std::int32_t id) { return mController->GetParamFloat(static_cast<std::uint32_t>(id)); }
    float Choice() { return Value(IdOf(*mController, "SlotChoice1")); }

    // Not owned here: it points at a controller that the base fixture holds, and it dangles after
    // Destroy until the next round assigns it again.
    TestController* mController = nullptr;
};

TEST_F(ControllerSlots, AMultiSlotPresetPutsTheOtherProductIntoSlotOne)
{
    mController = &CreateInitialized();
    ASSERT_NE(IdOf(*mController, "SlotChoice1"), -1) << AllLog();
    // The setup allows blocks of up to 4096 frames, so the blocks of 256 processed below fit into
    // it.
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 4096, 48000.0};
    ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);
    Load(Duo(0.75f));

    EXPECT_EQ(mController->mSlots[1].mProductIndex, kTravenna);
    EXPECT_EQ(mController->mSlots[1].mProductName, GetProductDisplayName(kTravenna));
    const std::int32_t depth = SlotId(1, "Depth");
    ASSERT_NE(depth, -1);
    EXPECT_FLOAT_EQ(Value(depth), 0.75f);
    EXPECT_FLOAT_EQ(Value(SlotId(1, "Mix")), 0.125f);
    ASSERT_NE(mController->GetPlugInsManager()->GetHandler(1), nullptr);
    EXPECT_NE(mController->GetPlugInsManager()->GetHandler(1), mController->GetPlugInsManager()->GetHandler(0));

    // The slot's engine runs: the LFO it reports reaches the slot's parameter.
    const std::int32_t lfo = SlotId(1, "LFO");
    ASSERT_NE(lfo, -1);
    // The LFO value does not arrive within the process call, so the test polls for it. One pass
    // processes 20 * 256 = 5120 frames, about 107 ms of sound at 48 kHz, then sleeps so that other
    // threads can deliver. The loop ends at the first nonzero value or after five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Value(lfo) == 0.f && std::chrono::steady_clock::now() < deadline)
    {
        for (int i = 0; i < 20; ++i)
        {
            MixerTest::HostBlock block(256);
            block.Fill(0.25f);
            EXPECT_EQ(mController->process(block.data), Steinberg::kResultOk);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_NE(Value(lfo), 0.f) << AllLog();

    // The same product again: nothing but the choice is set.
    PlugInHandler* handler = mController->GetPlugInsManager()->GetHandler(1);
    {
        ScopedMessageThreadAccess access;
        // A marker: 0.3 differs from the preset's 0.75, so applying the preset's values again
        // would show in the check below.
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(depth), ParamValue(0.3f));
        // The choice is moved away to item 0 first, so the 0.5 expected afterwards can only come
        // from LoadEngineForSlot.
        mController->SetParamValue(kOriginEdit, static_cast<std::uint32_t>(IdOf(*mController, "SlotChoice1")),
                                   ParamValue(0.f));
        mController->LoadEngineForSlot(1, kTravenna);
    }
    EXPECT_EQ(mController->GetPlugInsManager()->GetHandler(1), handler);
    EXPECT_FLOAT_EQ(Value(depth), 0.3f);
    EXPECT_FLOAT_EQ(Choice(), 0.5f);

    // Product 0 empties the slot: no engine, no parameters, the choice's default.
    {
        ScopedMessageThreadAccess access;
        mController->LoadEngineForSlot(1, 0);
    }
    EXPECT_EQ(mController->GetPlugInsManager()->GetHandler(1), nullptr);
    EXPECT_EQ(mController->GetNbParams(1, false), 0u);
    EXPECT_EQ(mController->GetNbParams(1, true), 0u);
    EXPECT_EQ(mController->mSlots[1].mProductName, "");
    EXPECT_FLOAT_EQ(Choice(), 0.f);
}

TEST_F(ControllerSlots, TheSlotsPreferencesLieInTheProductsOwnFolderElseBesideItsDescription)
{
    struct Case
    {
        bool ownFolder;
        std::string file;
    };
    const std::string own = "home/.local/share/Velquin/" + GetProductDisplayName(kTravenna);
    // The case without an own folder must come first, since the other one writes its file into the
    // same environment and so creates that folder.
    for (const Case& c : {Case{false, "product/tmp/plugin.pref.xml"}, Case{true, own + "/tmp/plugin.pref.xml"}})
    {
        SCOPED_TRACE(c.file);
        if (c.ownFolder)
        {
            // What the product's own folder keeps comes back with the refresh after a load of the slot.
            mEnv.WriteFile(c.file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                   "<param name=\"Tone\" value=\"0.75\"/>\n</rootnode>\n");
        }
        mController = &CreateInitialized();
        Load(Duo(0.5f), 1);
        // The kept value comes with a refresh that runs on the message thread after the load, so
        // Tone is read only once that queue is empty.
        ASSERT_TRUE(Velquin::Testing::FlushMessageThread());
        EXPECT_EQ(mController->mSlots[1].mPreferences.GetFilePath(), mEnv.Path(c.file));
        EXPECT_FLOAT_EQ(Value(SlotId(1, "Tone")), c.ownFolder ? 0.75f : 0.25f);
        Destroy(*mController);
    }
}

TEST_F(ControllerSlots, AnUnreadableDescriptionLeavesTheSlotWithoutParameters)
{
    // The text breaks off inside a tag, so the parser must fail. The file carries the product's
    // display name, under which the slot's description is looked for.
    mEnv.WriteFile("product/resources/" + GetProductDisplayName(kDravikDuo) + ".xml", "<rootnode><vst><param");
    mController = &CreateInitialized();
    Load(Duo(0.5f));
    // The slot must hold parameters at this point, or the zeros below would prove nothing about
    // the failed load clearing those of the product before it.
    ASSERT_GT(mController->GetNbParams(1, false), 0u);
    {
        ScopedMessageThreadAccess access;
        mController->LoadEngineForSlot(1, kDravikDuo);
    }
    EXPECT_TRUE(mLog->Contains("has not been parsed correctly")) << AllLog();
    // The name changes even though the description fails: the slot belongs to the new product, but
    // has neither parameters nor an engine.
    EXPECT_EQ(mController->mSlots[1].mProductName, GetProductDisplayName(kDravikDuo));
    EXPECT_EQ(mController->GetNbParams(1, false), 0u);
    EXPECT_EQ(mController->GetNbParams(1, true), 0u);
    EXPECT_EQ(SlotId(1, "Depth"), -1);
    EXPECT_EQ(mController->GetPlugInsManager()->GetHandler(1), nullptr);
}

} // namespace
