// An action's write is one gesture, closed even when the write throws.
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

} // namespace
} // namespace Velquin::Testing
