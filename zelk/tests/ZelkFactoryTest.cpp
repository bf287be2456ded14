// The module's factory and its one class, as a host reads them, and the class's small host answers.
#include "zelk/src/controller/ZelkFactory.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Steinberg;

namespace {

// What GetPluginFactory answers.
IPluginFactory* Factory()
{
    // Each call adds a reference for the caller, so each test must release what it gets; one left
    // over would keep the factory alive into the next test of the same process.
    return Velquin::Vst3::GetOrCreatePluginFactory(Velquin::Zelk::GetZelkFactoryInfo(),
                                                   Velquin::Zelk::RegisterZelkClasses);
}

// Interface must be the type that iid names, as the cast to void** checks nothing. On success the
// caller owns one more reference and must release it; any refusal gives null.
template <class Interface>
Interface* Query(FUnknown* object, const TUID iid)
{
    Interface* result = nullptr;
    if (object->queryInterface(iid, reinterpret_cast<void**>(&result)) != kResultOk)
        return nullptr;
    return result;
}

} // namespace

TEST(ZelkFactory, SecondCallAnswersTheSameFactoryWithOneMoreReference)
{
    IPluginFactory* first = Factory();
    ASSERT_NE(first, nullptr);
    IPluginFactory* second = Factory();
    EXPECT_EQ(first, second);
    // Two references handed out: the first release keeps the factory, the second frees it.
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
}

TEST(ZelkFactory, ListsOneClassWithTheProductsInformation)
{
    IPluginFactory* factory = Factory();
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Velquin");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(factory->countClasses(), 1);
    // The sub-categories, version and SDK version exist only in PClassInfo2, which the base
    // factory interface cannot return.
    auto* factory2 = Query<IPluginFactory2>(factory, IPluginFactory2::iid);
    ASSERT_NE(factory2, nullptr);
    PClassInfo2 cls;
    ASSERT_EQ(factory2->getClassInfo2(0, &cls), kResultOk);
    EXPECT_STREQ(cls.name, "Redero TESSARIN-Q");
    EXPECT_STREQ(cls.category, "Audio Module Class");
    EXPECT_STREQ(cls.subCategories, "Fx|Modulation");
    EXPECT_STREQ(cls.version, "1.0.0.2146");
    EXPECT_STREQ(cls.sdkVersion, "VST 3.6.13");
    // With no vendor in the class, the factory's vendor applies.
    EXPECT_STREQ(cls.vendor, "");
    EXPECT_EQ(cls.classFlags, 0u);
    EXPECT_EQ(cls.cardinality, PClassInfo::kManyInstances);

    // The four 32-bit values of the class id, which hosts compare across platforms.
    const FUID cid = FUID::fromTUID(cls.cid);
    EXPECT_EQ(cid.getLong1(), 0x56656C71u); // "Velq"
    EXPECT_EQ(cid.getLong2(), 0x41564953u); // "AVIS"
    EXPECT_EQ(cid.getLong3(), 0x5A656C6Bu); // "Zelk"
    EXPECT_EQ(cid.getLong4(), 0x50726F63u); // "Proc"
    // The query added its own reference to the factory, so both pointers are released.
    factory2->release();
    factory->release();
}

TEST(ZelkFactory, CreatesTheSingleObjectWhateverInterfaceIsAskedFor)
{
    IPluginFactory* factory = Factory();
    PClassInfo cls;
    ASSERT_EQ(factory->getClassInfo(0, &cls), kResultOk);
    // The iid selects only which interface comes back first. Each pass creates a new object, and
    // all three interfaces derive from FUnknown, so the result can be held as one.
    for (const FUID* iid : {&Vst::IComponent::iid, &Vst::IEditController::iid, &Vst::IAudioProcessor::iid})
    {
        FUnknown* object = nullptr;
        ASSERT_EQ(factory->createInstance(cls.cid, *iid, reinterpret_cast<void**>(&object)), kResultOk);
        ASSERT_NE(object, nullptr);
        auto* controller = Query<Vst::IEditController>(object, Vst::IEditController::iid);
        auto* component = Query<Vst::IComponent>(object, Vst::IComponent::iid);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(component, nullptr);
        // The two interface pointers may differ within one object, so identity is compared through
        // FUnknown. The temporary FUnknownPtrs drop their references at the end of the statement
        // and leave the count below unchanged.
        EXPECT_EQ(FUnknownPtr<FUnknown>(controller).getInterface(), FUnknownPtr<FUnknown>(component).getInterface())
            << "component and controller are one object";
        controller->release();
        component->release();
        // Creation gave one reference and the two queries one each: 3 - 2 = 1, so this release
        // must reach 0. A higher answer means something still holds the object.
        EXPECT_EQ(object->release(), 0u);
    }
    factory->release();
}

TEST(ZelkFactory, UnitByBusIsTheProgramUnitAndTheAboutBoxNeedsNoView)
{
    // Created without the factory and never initialised, so the answers below must not depend on
    // initialize().
    FUnknown* object = Velquin::Zelk::CreateZelkController(nullptr);
    ASSERT_NE(object, nullptr);
    auto* units = Query<Vst::IUnitInfo>(object, Vst::IUnitInfo::iid);
    ASSERT_NE(units, nullptr);
    for (Vst::MediaType type : {Vst::kAudio, Vst::kEvent})
        for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput})
        {
            // Starts at a value no answer uses, so a call that reports success without writing the
            // unit fails the next check. The expected 1 is not the root unit, which is 0.
            Vst::UnitID unit = -5;
            EXPECT_EQ(units->getUnitByBus(type, direction, 0, 0, unit), kResultOk);
            EXPECT_EQ(unit, 1);
        }
    auto* controller2 = Query<Vst::IEditController2>(object, Vst::IEditController2::iid);
    ASSERT_NE(controller2, nullptr);
    // True only asks whether there is an about box, false opens it; both must succeed though no
    // view was created.
    EXPECT_EQ(controller2->openAboutBox(true), kResultOk);
    EXPECT_EQ(controller2->openAboutBox(false), kResultOk);
    controller2->release();
    units->release();
    object->release();
}
