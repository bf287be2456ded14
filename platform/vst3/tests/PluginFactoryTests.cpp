/*
 * Exercises the plug-in factory through the calls a host makes, then the shared global factory and
 * the module entry count. The fixture registers three classes whose create functions return an
 * object, return null or throw, so createInstance meets each outcome. Probe counts its live
 * objects, and TearDown expects that count to be back at zero after each fixture test. The last
 * two tests work on process-wide state instead, so they must release or exit as often as they
 * acquire or enter.
 */
#include "platform/vst3/ModuleEntry.h"
#include "platform/vst3/PluginFactory.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using namespace Steinberg;

// Counts live objects so that the tests see every created object go away again.
struct Probe : FObject
{
    Probe() { ++sLive; }
    ~Probe() override { --sLive; }
    static int sLive;
};
int Probe::sLive = 0;

FUnknown* CreateProbe(void* context)
{
    // SetUp registers this function with the address of the fixture's counter, while RegisterProbe
    // gives no counter, hence the check.
    if (context)
        ++*static_cast<int*>(context);
    // A new FObject starts with a count of one, and that reference passes to the caller.
    return static_cast<FObject*>(new Probe);
}
FUnknown* CreateNothing(void*)
{
    return nullptr;
}
FUnknown* CreateThrowing(void*)
{
    throw std::runtime_error("construction failed");
}

// The ids differ only in their last word. The fixture registers the first three; kUnknownId stays
// unregistered, for lookups that must fail.
const FUID kProbeId(0x56656C71, 0x50726F62, 0x65000000, 0x00000001);
const FUID kNullId(0x56656C71, 0x50726F62, 0x65000000, 0x00000002);
const FUID kThrowId(0x56656C71, 0x50726F62, 0x65000000, 0x00000003);
const FUID kUnknownId(0x56656C71, 0x50726F62, 0x65000000, 0x00000004);

PClassInfo2 ClassInfo(const FUID& id, const char* name)
{
    return PClassInfo2(id, PClassInfo::kManyInstances, "Test Class", name, 0, "Fx|Test", "", "1.2.3.4", "VST 3.6.13");
}

class PluginFactoryTest : public ::testing::Test
{
protected:
    // Registration order fixes the indices the tests use: Probe 0, Nothing 1, Throwing 2. The
    // infos are locals, gone by the time a test reads a name back, so the factory has to hold its
    // own copy.
    void SetUp() override
    {
        Probe::sLive = 0;
        const PClassInfo2 probe = ClassInfo(kProbeId, "Probe");
        const PClassInfo2 nothing = ClassInfo(kNullId, "Nothing");
        const PClassInfo2 throwing = ClassInfo(kThrowId, "Throwing");
        ASSERT_TRUE(factory->registerClass(&probe, CreateProbe, &created));
        ASSERT_TRUE(factory->registerClass(&nothing, CreateNothing));
        ASSERT_TRUE(factory->registerClass(&throwing, CreateThrowing));
    }
    // Runs before the fixture's members are destroyed, so a leaked probe is reported while the
    // factory still exists.
    void TearDown() override { EXPECT_EQ(Probe::sLive, 0); }

    // Declared before the factory and so destroyed after it, which keeps the registered context
    // pointer valid for the factory's whole life.
    int created = 0;
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(
        PFactoryInfo("Velquin", "https://www.velquin.example", "support@velquin.example", PFactoryInfo::kUnicode)));
};

TEST_F(PluginFactoryTest, ListsTheRegisteredClassesInOrder)
{
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Velquin");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(factory->countClasses(), 3);
    PClassInfo2 info2;
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    // A TUID is a plain array without a terminator, so it is compared as bytes; building the
    // expected id through ClassInfo gives both sides the same layout.
    EXPECT_EQ(std::memcmp(info2.cid, ClassInfo(kProbeId, "").cid, sizeof(TUID)), 0);
    EXPECT_STREQ(info2.name, "Probe");
    EXPECT_STREQ(info2.subCategories, "Fx|Test");
    EXPECT_STREQ(info2.version, "1.2.3.4");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.13");
    PClassInfo info1;
    ASSERT_EQ(factory->getClassInfo(2, &info1), kResultOk);
    EXPECT_STREQ(info1.name, "Throwing");
    EXPECT_STREQ(info1.category, "Test Class");
    EXPECT_EQ(info1.cardinality, PClassInfo::kManyInstances);

    // With three classes the valid indices are 0 to 2, so these are the nearest misses on either
    // side.
    for (int32 index : {-1, 3})
    {
        EXPECT_EQ(factory->getClassInfo(index, &info1), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument);
    }
    EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryTest, RefusesDuplicateAndIncompleteRegistrations)
{
    // Same id under a new name: the id alone makes it a duplicate.
    const PClassInfo2 again = ClassInfo(kProbeId, "Again");
    EXPECT_FALSE(factory->registerClass(&again, CreateProbe));
    EXPECT_FALSE(factory->registerClass(nullptr, CreateProbe));
    const PClassInfo2 other = ClassInfo(kUnknownId, "Other");
    EXPECT_FALSE(factory->registerClass(&other, nullptr));
    EXPECT_EQ(factory->countClasses(), 3);
    EXPECT_TRUE(factory->isClassRegistered(kProbeId));
    EXPECT_FALSE(factory->isClassRegistered(kUnknownId));
}

TEST_F(PluginFactoryTest, CreateInstanceHandsTheHostTheOnlyReference)
{
    TUID cid;
    kProbeId.toTUID(cid);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(cid, FUnknown::iid, &obj), kResultOk);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Probe::sLive, 1);
    // One create call gives the probe a count of one, and the query for the host adds another. The
    // factory must drop its own, or this release would return 1 and the probe would live on.
    EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
    EXPECT_EQ(Probe::sLive, 0);
}

TEST_F(PluginFactoryTest, FailedCreationsLeaveNothingBehind)
{
    struct Case
    {
        const FUID& id;
        const TUID& iid;
        tresult expected;
    };
    // An unknown id, a refused interface, a null result and an exception each have their own
    // result code.
    const Case cases[] = {
        {kUnknownId, FUnknown::iid, kNoInterface},
        {kProbeId, Vst::IComponent::iid, kNoInterface}, // created, then refused and destroyed
        {kNullId, FUnknown::iid, kOutOfMemory},
        {kThrowId, FUnknown::iid, kResultFalse},
    };
    for (const Case& c : cases)
    {
        TUID cid;
        c.id.toTUID(cid);
        // Starts non-null so that the check for null below proves the factory cleared it.
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(cid, c.iid, &obj), c.expected);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(Probe::sLive, 0);
    }
    TUID cid;
    kProbeId.toTUID(cid);
    EXPECT_EQ(factory->createInstance(cid, FUnknown::iid, nullptr), kInvalidArgument);
    void* obj = nullptr;
    EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid, &obj), kInvalidArgument);
}

int gRegistrations = 0;
void RegisterProbe(CPluginFactory& factory)
{
    ++gRegistrations;
    static const PClassInfo2 probe = ClassInfo(kProbeId, "Probe");
    factory.registerClass(&probe, CreateProbe);
}

TEST(GetOrCreatePluginFactory, SharesOneFactoryUntilTheLastReferenceGoes)
{
    // The counter is global, so a repeated run in the same process would otherwise start from the
    // old value.
    gRegistrations = 0;
    const PFactoryInfo info("Velquin", "", "", PFactoryInfo::kUnicode);
    IPluginFactory* first = Velquin::Vst3::GetOrCreatePluginFactory(info, RegisterProbe);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gPluginFactory, first);
    IPluginFactory* second = Velquin::Vst3::GetOrCreatePluginFactory(info, RegisterProbe);
    EXPECT_EQ(second, first);
    EXPECT_EQ(gRegistrations, 1);
    EXPECT_EQ(first->countClasses(), 1);
    EXPECT_EQ(second->release(), 1u);
    // The count went from 1 to 2 with the second call, to 1 with the release above and to 0 here.
    // Both pointers are dangling from now on.
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(gPluginFactory, nullptr);

    IPluginFactory* third = Velquin::Vst3::GetOrCreatePluginFactory(info, RegisterProbe);
    ASSERT_NE(third, nullptr);
    // The new factory starts empty, so the register function has to run again.
    EXPECT_EQ(gRegistrations, 2);
    EXPECT_EQ(third->release(), 0u);
}

TEST(ModuleEntry, NestedEntriesKeepTheOutermostHandleUntilTheLastExit)
{
    int first = 0;
    int second = 0;
    // The count belongs to the process, so the checks below hold only when nothing else has left
    // an entry open.
    ASSERT_EQ(Velquin::Vst3::GetModuleEntryCount(), 0);
    EXPECT_FALSE(ModuleExit()); // no entry to leave
    EXPECT_TRUE(ModuleEntry(&first));
    EXPECT_TRUE(ModuleEntry(&second));
    // The second entry raises the count to 2 but does not replace the handle; only the exit that
    // brings the count back to 0 clears it.
    EXPECT_EQ(Velquin::Vst3::GetModuleHandle(), &first);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(Velquin::Vst3::GetModuleHandle(), &first);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(Velquin::Vst3::GetModuleHandle(), nullptr);
    EXPECT_EQ(Velquin::Vst3::GetModuleEntryCount(), 0);
    EXPECT_TRUE(InitDll());
    EXPECT_TRUE(ExitDll());
}

} // namespace
