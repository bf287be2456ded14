// The engine libraries of the process: instances that load the same engine file share its library and factory
// but each drives engines of its own, and the file is opened again once the last of them let it go.
#include "MixerTestSupport.h"

#include "wrapperlib/src/VelquinProcessor/EngineLibraries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace MixerTest;

namespace {

// One instance's engine slots on the described processors.
struct Instance
{
    Instance()
    {
        manager.Init(&controller);
        loaded = manager.LoadPlugInsFactories();
    }
    PlugInHandler* Engine() const { return manager.GetHandler(0); }

    FakeController controller;
    PlugInsManager manager;
    bool loaded = false;
};

float HandlerEngineValue(PlugInHandler& handler, std::uint32_t id)
{
    float value = -1.f;
    EXPECT_TRUE(handler.GetParameterValue(id, &value));
    return value;
}

TEST(EngineLibrariesTest, InstancesShareOneLoadOfTheLibraryAndKeepEnginesOfTheirOwn)
{
    InstrumentParamDescArray::Destroy();
    DescribeProcessors(1);
    EngineTest::EngineLog log;
    {
        auto first = std::make_unique<Instance>();
        auto second = std::make_unique<Instance>();
        ASSERT_TRUE(first->loaded && second->loaded) << log.All();
        ASSERT_TRUE(first->Engine() && second->Engine());
        EXPECT_EQ(log.Count("Factory loaded"), 1u) << log.All();
        EXPECT_EQ(Velquin::WrapperLib::CountOpenEngineLibraries(), 1u);

        // Each engine holds its own values.
        EXPECT_NE(first->Engine()->GetProcessor(), second->Engine()->GetProcessor());
        ASSERT_TRUE(first->Engine()->SetParameter(TessarinQEngine::kMix, 0.25f));
        ASSERT_TRUE(second->Engine()->SetParameter(TessarinQEngine::kMix, 0.75f));
        EXPECT_FLOAT_EQ(HandlerEngineValue(*first->Engine(), TessarinQEngine::kMix), 0.25f);
        EXPECT_FLOAT_EQ(HandlerEngineValue(*second->Engine(), TessarinQEngine::kMix), 0.75f);

        // The first one's end leaves the library to the other, whose engine goes on.
        first.reset();
        EXPECT_EQ(Velquin::WrapperLib::CountOpenEngineLibraries(), 1u);
        EXPECT_FLOAT_EQ(HandlerEngineValue(*second->Engine(), TessarinQEngine::kMix), 0.75f);
        second.reset();
        EXPECT_EQ(Velquin::WrapperLib::CountOpenEngineLibraries(), 0u);
    }
    // With none left, the next instance loads the file again.
    {
        Instance third;
        EXPECT_TRUE(third.loaded);
        EXPECT_EQ(log.Count("Factory loaded"), 2u) << log.All();
    }
    ProcessorDescriptors::Destroy();
    InstrumentParamDescArray::Destroy();
}

TEST(EngineLibrariesTest, AFileThatDoesNotLoadIsTriedAgainByTheNextInstance)
{
    EngineTest::EngineLog log;
    EXPECT_EQ(Velquin::WrapperLib::AcquireEngineLibrary("/nonexistent/engine.so"), nullptr);
    EXPECT_EQ(Velquin::WrapperLib::AcquireEngineLibrary("/nonexistent/engine.so"), nullptr);
    EXPECT_EQ(log.Count("Library not found"), 2u) << log.All();
    EXPECT_EQ(Velquin::WrapperLib::CountOpenEngineLibraries(), 0u);
}

// Instances set up and ended on threads of their own at once: each finds the library open or opens it, and
// the last one to let go frees it, while others may be opening it again.
TEST(EngineLibrariesTsan, InstancesOnSeveralThreadsTakeAndLetGoOfOneLibrary)
{
    const std::string path = EngineTest::StandInEnginePath();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
            {
                const std::shared_ptr<const Velquin::WrapperLib::EngineLibrary> library =
                    Velquin::WrapperLib::AcquireEngineLibrary(path);
                if (!library || !library->GetFactory())
                    ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Velquin::WrapperLib::CountOpenEngineLibraries(), 0u);
}

} // namespace
