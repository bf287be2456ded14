// The data dispatcher: a blob cut into blocks (floats held to 0..1, bytes, raw data), the short blob, the
// rebuild from its targets that keeps the bytes no block covers, the forward copy of steps and values with
// its condition and clamped offset, every write one gesture, and the creation errors.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/DataDispatcher.h"

#include <cstring>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::DataDispatcher;
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kBlob = 100;
constexpr std::int32_t kWide = 101;

Bytes Blob(float first, std::uint8_t filler, const Bytes& tail)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &first, 4);
    bytes.insert(bytes.end(), 4, filler);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

class DataDispatcherTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        AddParam(kBlob, "Blob").data = true;
        AddParam(kWide, "Wide").data = true;
        AddParam(1, "P1", 0.0f);
        AddParam(2, "P2", 0.0f);
        AddParam(3, "P3", 0.5f);
        AddParam(4, "Chunk").data = true;
        AddParam(10, "Src").items = {"a", "b", "c", "d", "e"};
        AddParam(11, "Dst").items = {"a", "b", "c", "d", "e"};
        AddParam(12, "Gate").items = {"a", "b", "c"};
        AddParam(20, "Level", 0.3f);
        AddParam(21, "Follower", 0.0f);
    }
    // A change from the host: every bound view hears it.
    void HostData(std::int32_t id, const Bytes& bytes) { mTable.SetData(0, id, bytes.data(), bytes.size()); }
    void HostValue(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
    Lines Journal()
    {
        Lines taken;
        taken.swap(mTable.journal);
        return taken;
    }
};

TEST_F(DataDispatcherTest, ABlobIsCutIntoItsBlocksAndShortDataStopsTheWalk)
{
    ASSERT_TRUE(BuildFixture("data_dispatcher.xml")) << Error();
    LogCapture log("parameters debug\n");
    Journal();
    HostData(kBlob, Blob(0.25f, 7, {200}));
    // P1 takes the float, the skipped bytes reach nobody (P3's forward_to is ignored), P2 byte 8 / 255.
    EXPECT_EQ(Journal(), (Lines{"begin 1", "set 1 0.25", "end 1", "begin 2", "set 2 0.784314 notify", "end 2"}));
    EXPECT_FLOAT_EQ(mTable.Get(3).value, 0.5f);
    // P1 already holds its float; the byte is always written.
    HostData(kBlob, Blob(0.25f, 7, {0}));
    EXPECT_EQ(Journal(), (Lines{"begin 2", "set 2 0 notify", "end 2"}));
    // 8 bytes: P1 only, then the short-data line.
    HostData(kBlob, Blob(0.5f, 7, {}));
    EXPECT_EQ(Journal(), (Lines{"begin 1", "set 1 0.5", "end 1"}));
    EXPECT_TRUE(log.Contains("Data Dispatcher : there is more target blocks than available data !"));
    // A float outside 0..1 is held to it; a NaN writes nothing.
    HostData(kBlob, Blob(3.0f, 7, {}));
    HostData(kBlob, Blob(std::nanf(""), 7, {}));
    EXPECT_EQ(Journal(), (Lines{"begin 1", "set 1 1", "end 1"}));
    // A 16-byte block goes whole as data.
    const Bytes sixteen(16, 9);
    HostData(kWide, sixteen);
    EXPECT_EQ(Journal(), (Lines{"begin 4", "data 4 16", "end 4"}));
    EXPECT_EQ(mTable.Get(4).bytes, sixteen);
}

TEST_F(DataDispatcherTest, ARebuildKeepsTheBytesNoBlockCoversAndIgnoresItsOwnEcho)
{
    ASSERT_TRUE(BuildFixture("data_dispatcher.xml")) << Error();
    mTable.Get(kBlob).bytes = Blob(0.0f, 0xAB, {0, 0x5A});
    mTable.Get(2).value = 1.0f;
    Journal();
    HostValue(1, 0.75f);
    EXPECT_EQ(Journal(), (Lines{"begin 100", "data 100 10", "end 100"}));
    // P1's float, the skipped bytes as they were, P2 as a byte, the uncovered tail kept.
    EXPECT_EQ(mTable.Get(kBlob).bytes, Blob(0.75f, 0xAB, {255, 0x5A}));
    // Without the flag a target's change leaves the source alone.
    HostData(kWide, Bytes(16, 1));
    Journal();
    HostData(4, Bytes(20, 3));
    EXPECT_EQ(Journal(), Lines{});
}

TEST_F(DataDispatcherTest, ARebuildCopiesAtMostTheBlockAndNeverPastTheBlob)
{
    ASSERT_TRUE(Build("", R"(<actions><data_dispatcher title="R" param="Blob" build_data_when_children_changed="1">
                                <data_block forward_to="Chunk" block_size="8"/><data_block forward_to="P1"/>
                              </data_dispatcher></actions>)"))
        << Error();
    LogCapture log("parameters debug\n");
    mTable.Get(kBlob).bytes = Bytes(10, 0);
    mTable.Get(4).bytes = Bytes(32, 7);
    HostValue(1, 0.5f);
    // The 8-byte block takes 8 of Chunk's 32 bytes; P1's block does not fit in the 10 bytes.
    EXPECT_EQ(mTable.Get(kBlob).bytes, (Bytes{7, 7, 7, 7, 7, 7, 7, 7, 0, 0}));
    EXPECT_TRUE(log.Contains("there is more target blocks than available data"));
}

TEST_F(DataDispatcherTest, ForwardCopiesStepsWithTheOffsetAndConditionAndValues)
{
    ASSERT_TRUE(BuildFixture("data_dispatcher.xml")) << Error();
    struct Case
    {
        const char* label;
        std::int32_t source;
        float sourceValue;
        std::int32_t target;
        float targetValue;
        Lines writes;
    };
    const std::vector<Case> cases = {
        {"step 2 + 1.7 -> 3", 10, 0.5f, 11, 0.0f, {"begin 11", "set 11 0.75", "end 11"}},
        {"target already at 3", 10, 0.5f, 11, 0.75f, {}},
        {"step 4 + 1 held to 4", 10, 0.9f, 11, 0.0f, {"begin 11", "set 11 1", "end 11"}},
        {"gate at 1 opens", 10, 0.0f, 12, 0.5f, {"begin 12", "set 12 0", "end 12"}},
        {"gate at 2 stays shut", 10, 0.0f, 12, 0.9f, {}},
        {"a value is copied", 20, 0.3f, 21, 0.0f, {"begin 21", "set 21 0.3", "end 21"}},
        {"an equal value is not", 20, 0.3f, 21, 0.3f, {}},
    };
    for (const Case& c : cases)
    {
        mTable.Get(c.target).value = c.targetValue;
        Journal();
        HostValue(c.source, c.sourceValue);
        Lines writes;
        for (const std::string& line : Journal())
            if (line.find(" " + std::to_string(c.target)) != std::string::npos)
                writes.push_back(line);
        EXPECT_EQ(writes, c.writes) << c.label;
    }
}

TEST_F(DataDispatcherTest, EveryCreationErrorHasItsText)
{
    AddParam(1, "P1");
    const std::vector<BrokenGui> cases = {
        {"unknown child", R"(<data_dispatcher title="D" param="P1"><block/></data_dispatcher>)",
         "[DATA DISPATCHER] Unknown node block"},
        {"bad condition", R"(<data_dispatcher title="D" param="P1" forward_to="P1" if_dest_equals="one"/>)",
         "invalid stof argument"},
        {"huge offset", R"(<data_dispatcher title="D" param="P1" forward_to="P1" dest_offset="1e99"/>)",
         "stof argument out of range"},
        {"bad flag", R"(<data_dispatcher title="D" param="P1" build_data_when_children_changed="true"/>)",
         "Invalid argument for attribute build_data_when_children_changed in node data_dispatcher: required 0 or 1 "
         "instead of : true"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
