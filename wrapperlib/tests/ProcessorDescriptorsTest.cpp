/*
 * Checks how the descriptor list answers lookups by name and by position, refuses incomplete
 * records and prints itself. The list is a singleton, so the fixture destroys it before and after
 * each test and positions start again from 0. Misses are judged by the default record that comes
 * back and, in places, by the captured log text.
 */
#include "LogCapture.h"

#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <gtest/gtest.h>

using Velquin::WrapperLib::ProcessorDescriptor;
using Velquin::WrapperLib::ProcessorDescriptors;

namespace {

class ProcessorDescriptorsTest : public ::testing::Test
{
protected:
    void SetUp() override { ProcessorDescriptors::Destroy(); }
    void TearDown() override { ProcessorDescriptors::Destroy(); }

    // The id of -1 is what tells a miss from the record at position 0.
    static void ExpectDefault(const ProcessorDescriptor& d)
    {
        EXPECT_TRUE(d.mLibraryPath.empty());
        EXPECT_TRUE(d.mProcessorInstanceName.empty());
        EXPECT_EQ(d.mProcessorId, -1);
        EXPECT_FALSE(d.mIsMain);
    }
};

} // namespace

TEST_F(ProcessorDescriptorsTest, LookupsInAnEmptyListAnswerTheDefaultRecord)
{
    LogCapture log;
    ProcessorDescriptors& list = ProcessorDescriptors::Instance();
    ExpectDefault(list.FindProcessorDescriptor("Main"));
    EXPECT_TRUE(log.Contains("ProcessorDescriptors: processor not found: Main"));
    ExpectDefault(list.GetProcessorDescriptor(0));
    EXPECT_TRUE(log.Contains("parameter not found"));
    EXPECT_EQ(list.Dump(), "");
}

TEST_F(ProcessorDescriptorsTest, RecordsKeepTheirPositions)
{
    LogCapture log;
    ProcessorDescriptors& list = ProcessorDescriptors::Instance();
    ASSERT_TRUE(list.AddProcessorDescriptor("/opt/engines/fx.so", "Main", true));
    // Refused records take up no position, which is why Aux below gets id 1 and not 3.
    EXPECT_FALSE(list.AddProcessorDescriptor("", "Lost", false));
    EXPECT_FALSE(list.AddProcessorDescriptor("/opt/engines/x.so", "", false));
    EXPECT_TRUE(log.Contains("empty id or type of descriptor"));
    ASSERT_TRUE(list.AddProcessorDescriptor("/opt/engines/aux.so", "Aux", false));

    ASSERT_EQ(list.GetDescriptors().size(), 2u);
    const ProcessorDescriptor& aux = list.FindProcessorDescriptor("Aux");
    EXPECT_EQ(aux.mProcessorId, 1);
    EXPECT_EQ(aux.mLibraryPath, "/opt/engines/aux.so");
    EXPECT_FALSE(aux.mIsMain);
    EXPECT_TRUE(list.GetProcessorDescriptor(0).mIsMain);
    // Comparing addresses shows that both lookups return the one stored record, not copies.
    EXPECT_EQ(&list.GetProcessorDescriptor(1), &aux);

    // Without clearing, a message from an earlier call could satisfy the check below.
    log.Clear();
    ExpectDefault(list.GetProcessorDescriptor(2));
    EXPECT_TRUE(log.Contains("parameter not found"));
    ExpectDefault(list.FindProcessorDescriptor("main")); // names are compared exactly
    // A mere prefix of a stored name must miss too.
    ExpectDefault(list.FindProcessorDescriptor("Mai"));

    EXPECT_EQ(list.Dump(), "ProcessorDescriptor idx0 Type:/opt/engines/fx.so Name:Main Id:0\n"
                           "ProcessorDescriptor idx1 Type:/opt/engines/aux.so Name:Aux Id:1\n");
}
