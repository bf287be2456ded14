// An action's write is one gesture, closed even when the write throws; an internal parameter (its id below
// 0 as a signed number) is written like any other, -1 and an unbound id never.
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

TEST(ParamWritesTest, AGestureEndsWhetherTheWriteReturnsOrThrows)
{
    TestParamTable table;
    table.Add(7, "Rate");
    TestController controller(table, 7, nullptr);
    {
        const JuceVelquinLib::ParamWrites::Gesture gesture(controller);
    }
    try
    {
        const JuceVelquinLib::ParamWrites::Gesture gesture(controller);
        throw std::runtime_error("the write failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(table.journal, (std::vector<std::string>{"begin 7", "end 7", "begin 7", "end 7"}));
}

TEST(ParamWritesTest, InternalIdsAreWrittenAndUnboundOnesRefused)
{
    const auto internal = static_cast<std::int32_t>(0x80000002u);
    TestParamTable table;
    table.Add(7, "Rate");
    table.Add(internal, "Mode");
    TestGenerator generator(table);
    TestWidget view(&generator, std::vector<std::int32_t>{7, internal});
    EXPECT_TRUE(JuceVelquinLib::ParamWrites::WriteValue(view, internal, 0.5f, false));
    EXPECT_FALSE(JuceVelquinLib::ParamWrites::WriteValue(view, -1, 0.5f, false));
    EXPECT_FALSE(JuceVelquinLib::ParamWrites::WriteValue(view, 8, 0.5f, false));
    const std::string id = std::to_string(internal);
    EXPECT_EQ(table.journal, (std::vector<std::string>{"begin " + id, "set " + id + " 0.5", "end " + id}));
    EXPECT_FLOAT_EQ(table.Get(internal).value, 0.5f);
}

} // namespace
} // namespace Velquin::Testing
