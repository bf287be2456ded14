// Host value changes from the host's own threads allocate nothing: the values hop to the message thread
// through the parameter store, not as posted messages.
#include "ControllerTestSupport.h"
#include "EngineAllocationCounter.h"

#include "wrapperlib/src/Params/ParamOrigins.h"

#include <thread>

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::Testing::ControllerTest;
using Velquin::Testing::FlushMessageThread;
using Velquin::Testing::TestController;

namespace {

class ControllerNoAlloc : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        mController = &CreateInitialized();
        // Only what a user's log.conf would leave on: no line is formatted for these changes.
        mLog.reset();
        mLog = std::make_unique<Velquin::Testing::LogCapture>("internal error\n");
        mMix = static_cast<std::uint32_t>(IdOf(*mController, "Mix"));
        mDepth = static_cast<std::uint32_t>(IdOf(*mController, "Depth"));
    }

    // Sets `count` values from a thread of its own and answers the allocations it made.
    std::uint64_t SetFromAnotherThread(int count, float offset)
    {
        std::uint64_t allocations = 0;
        std::thread host([&] {
            EngineTest::CountAllocations scope;
            for (int i = 0; i < count; ++i)
            {
                const float value = offset + static_cast<float>(i % 50) / 100.f;
                mController->setParamNormalized(mMix, value);
                mController->SetParamValue(kOriginEdit, mDepth, ParamValue(value));
            }
            allocations = scope.Count();
        });
        host.join();
        return allocations;
    }

    TestController* mController = nullptr;
    std::uint32_t mMix = 0;
    std::uint32_t mDepth = 0;
};

TEST_F(ControllerNoAlloc, HostValueChangesFromAnotherThreadAllocateNothing)
{
    ASSERT_NE(mDepth, static_cast<std::uint32_t>(-1));
    // The first round lets the message queue reach its working size.
    SetFromAnotherThread(20, 0.f);
    ASSERT_TRUE(FlushMessageThread());

    EXPECT_EQ(SetFromAnotherThread(500, 0.3f), 0u);
    ASSERT_TRUE(FlushMessageThread());
    // They all arrived: the last values are the parameters' values.
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mMix), 0.3f + 0.49f);
    EXPECT_FLOAT_EQ(mController->GetParamFloat(mDepth), 0.3f + 0.49f);
}

} // namespace
