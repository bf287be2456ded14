#include "LogCapture.h"

#include "basictools/Params/ParamIds.h"
#include "basictools/Params/ParamValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

using Velquin::ParamValue;

namespace {

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first = 1)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

ParamValue Data(std::size_t count, std::uint8_t first = 1)
{
    const std::vector<std::uint8_t> bytes = Bytes(count, first);
    return ParamValue(bytes.data(), bytes.size());
}

bool HoldsBytes(const ParamValue& value, const std::vector<std::uint8_t>& bytes)
{
    return value.IsData() && value.GetSize() == bytes.size() &&
           (bytes.empty() || std::memcmp(value.GetData(), bytes.data(), bytes.size()) == 0);
}

} // namespace

// --- ids

TEST(ParamIdsTest, GlobalIdsEncodeSlotPositionAndInternalBit)
{
    struct Case
    {
        std::uint32_t slot;
        std::uint32_t inSlotId;
        std::uint32_t globalId;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 59999, 59999},
        {1, 0, 60000},
        {2, 59999, 179999},
        {2, 0x80000005u, 0x80000000u | 120005u},
        {0, 0x80000000u, 0x80000000u},
        {1, 0x80000000u | 7u, 0x80000000u | 60007u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.globalId);
        EXPECT_EQ(Velquin::MakeGlobalParamId(c.slot, c.inSlotId), c.globalId);
        EXPECT_EQ(Velquin::GetSlotFromParamId(c.globalId), c.slot);
        EXPECT_EQ(Velquin::GetInSlotIdFromParamId(c.globalId), c.inSlotId);
        EXPECT_EQ(Velquin::GetPositionFromParamId(c.globalId), c.inSlotId & 0x7FFFFFFFu);
        EXPECT_EQ(Velquin::IsInternalParamId(c.globalId), (c.inSlotId & 0x80000000u) != 0);
    }
}

TEST(ParamIdsTest, SlotParamNamesCarryThePrefixAboveSlotZero)
{
    EXPECT_EQ(Velquin::GetSlotParamName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(Velquin::GetSlotParamName(1, "Cutoff"), "_Slot1_Cutoff");
    EXPECT_EQ(Velquin::GetSlotParamName(2, "Cutoff"), "_Slot2_Cutoff");
}

TEST(ParamIdsTest, MidiCCHelperBlockHoldsExactly2080Positions)
{
    struct Case
    {
        std::uint32_t first;
        std::uint32_t position;
        bool inside;
    };
    const Case cases[] = {
        {100, 100, true},       {100, 100 + 2079, true}, {100, 100 + 2080, false},
        {100, 99, false},       {0, 0, true},            {0xFFFFFFFFu, 5, false}, // unset first: never wraps
        {0xFFFFFFFFu, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Velquin::IsMidiCCHelperIndex(c.first, c.position), c.inside) << c.first << " " << c.position;
}

// --- ParamValue

TEST(ParamValueTest, DefaultIsFloatZeroOfSizeFour)
{
    const ParamValue value;
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetKind(), ParamValue::kFloat);
    EXPECT_EQ(value.GetSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.0f);
}

TEST(ParamValueTest, DataUpTo16BytesIsInlineLongerOnTheHeap)
{
    struct Case
    {
        std::size_t size;
        ParamValue::Kind kind;
    };
    const Case cases[] = {{0, ParamValue::kInlineData},  {1, ParamValue::kInlineData}, {16, ParamValue::kInlineData},
                          {17, ParamValue::kHeapData},   {100, ParamValue::kHeapData}};
    for (const Case& c : cases)
    {
        const std::vector<std::uint8_t> bytes = Bytes(c.size);
        const ParamValue value(bytes.data(), bytes.size());
        EXPECT_EQ(value.GetKind(), c.kind) << c.size;
        EXPECT_TRUE(HoldsBytes(value, bytes)) << c.size;
        EXPECT_EQ(value.GetCapacity(), c.kind == ParamValue::kHeapData ? c.size : 0u);
    }
}

TEST(ParamValueTest, HeapBlockIsKeptBetweenHalfTheCapacityAndTheCapacity)
{
    struct Case
    {
        std::size_t newSize;
        bool keepsBlock;
    };
    const Case cases[] = {{50, true}, {75, true}, {100, true}, {49, false}, {101, false}};
    for (const Case& c : cases)
    {
        ParamValue value = Data(100);
        const std::uint8_t* block = value.GetData();
        const std::vector<std::uint8_t> bytes = Bytes(c.newSize, 7);
        value.SetData(bytes.data(), bytes.size());
        EXPECT_EQ(value.GetData() == block, c.keepsBlock) << c.newSize;
        EXPECT_EQ(value.GetCapacity(), c.keepsBlock ? 100u : c.newSize) << c.newSize;
        EXPECT_TRUE(HoldsBytes(value, bytes)) << c.newSize;
    }
}

TEST(ParamValueTest, NullSourceGivesZeroBytes)
{
    for (std::size_t size : {8u, 40u})
    {
        ParamValue value = Data(size); // non-zero bytes first
        value.SetData(nullptr, size);
        EXPECT_TRUE(HoldsBytes(value, std::vector<std::uint8_t>(size, 0))) << size;
    }
}

// Data longer than the size field holds is refused before anything is read or changed.
TEST(ParamValueTest, DataBeyondTheLargestSizeIsRefusedAndTheValueKept)
{
    ParamValue value = Data(40);
    const ParamValue before = value;
    const std::uint8_t byte = 1;
    EXPECT_THROW(value.SetData(&byte, ParamValue::kMaxDataSize + 1), std::bad_alloc);
    EXPECT_EQ(value, before);
    EXPECT_TRUE(value.SetDataSize(8));
    EXPECT_EQ(value.GetSize(), 8u);
}

TEST(ParamValueTest, FloatAssignmentReleasesHeapData)
{
    ParamValue value = Data(64);
    value = 0.25f;
    EXPECT_TRUE(value.IsFloat());
    EXPECT_EQ(value.GetSize(), 4u);
    EXPECT_EQ(value.GetFloat(), 0.25f);
    EXPECT_EQ(value.GetCapacity(), 0u);
}

TEST(ParamValueTest, CopiesAreIndependentAndSizedToTheData)
{
    ParamValue source = Data(100);
    source.SetData(Bytes(60).data(), 60); // capacity 100, size 60
    ParamValue copy(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.GetCapacity(), 60u);
    EXPECT_NE(copy.GetData(), source.GetData());

    ParamValue assigned(0.5f);
    assigned = source;
    EXPECT_EQ(assigned, source);
    assigned = ParamValue(0.75f);
    EXPECT_EQ(assigned.GetFloat(), 0.75f);
    EXPECT_TRUE(HoldsBytes(source, Bytes(60)));
}

TEST(ParamValueTest, MoveTakesThePayloadAndLeavesFloatZero)
{
    for (std::size_t size : {8u, 40u})
    {
        ParamValue source = Data(size);
        const std::uint8_t* heapBlock = source.GetData();
        ParamValue target(0.5f);
        target = std::move(source);
        EXPECT_TRUE(HoldsBytes(target, Bytes(size))) << size;
        if (size > ParamValue::kInlineCapacity)
        {
            EXPECT_EQ(target.GetData(), heapBlock);
        }
        EXPECT_TRUE(source.IsFloat()); // NOLINT(bugprone-use-after-move): the moved-from state is specified
        EXPECT_EQ(source.GetSize(), 4u);
        EXPECT_EQ(source.GetFloat(), 0.0f);

        ParamValue constructed(std::move(target));
        EXPECT_TRUE(HoldsBytes(constructed, Bytes(size)));
        EXPECT_TRUE(target.IsFloat()); // NOLINT(bugprone-use-after-move)
    }
}

TEST(ParamValueTest, Equality)
{
    const float half = 0.5f;
    struct Case
    {
        ParamValue a;
        ParamValue b;
        bool equal;
    };
    const Case cases[] = {
        {ParamValue(0.5f), ParamValue(0.5f), true},
        {ParamValue(0.5f), ParamValue(0.25f), false},
        {ParamValue(0.5f), ParamValue(&half, sizeof(half)), false}, // a float never equals data
        {Data(8), Data(8), true},
        {Data(8), Data(8, 2), false},
        {Data(8), Data(9), false},
        {Data(40), Data(40), true},
        {Data(40), Data(40, 3), false},
        {ParamValue(nullptr, 0), ParamValue(nullptr, 0), true},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal) << "case " << i;
    }

    // Data kept in a larger heap block equals the same bytes stored fresh.
    ParamValue heap = Data(40);
    heap.SetData(Bytes(30).data(), 30);
    EXPECT_EQ(heap.GetKind(), ParamValue::kHeapData);
    EXPECT_EQ(heap, Data(30));
}

TEST(ParamValueTest, GetFloatOnDataLogsAndAnswersZero)
{
    Velquin::Testing::LogCapture log("internal debug\n");
    const ParamValue value = Data(4);
    EXPECT_EQ(value.GetFloat(), 0.0f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("GetFloat called on a ParamValue containing data."), std::string::npos);
    EXPECT_NE(log.Lines()[0].find("internal"), std::string::npos);
    EXPECT_NE(log.Lines()[0].find("error"), std::string::npos);
}

// Self-assignment and data taken from the value's own bytes must copy before anything is freed
// (the sanitizers catch a read of freed memory).
TEST(ParamValueTest, OwnBytesSurviveSelfAssignmentAndSetData)
{
    for (std::size_t size : {8u, 100u})
    {
        ParamValue value = Data(size);
        ParamValue& same = value;
        value = same;
        EXPECT_TRUE(HoldsBytes(value, Bytes(size))) << size;
    }

    struct Case
    {
        std::size_t size;   // data held
        std::size_t offset; // the new data starts here inside the held bytes
        std::size_t length;
        ParamValue::Kind kind;
    };
    const Case cases[] = {
        {100, 0, 100, ParamValue::kHeapData},  // same bytes, block kept
        {100, 10, 60, ParamValue::kHeapData},  // overlapping, block kept
        {100, 10, 40, ParamValue::kHeapData},  // block too large: reallocated from the old one
        {100, 20, 8, ParamValue::kInlineData}, // heap to inline
        {16, 4, 12, ParamValue::kInlineData},  // inline to inline, overlapping
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        ParamValue value = Data(c.size);
        const std::vector<std::uint8_t> all = Bytes(c.size);
        const std::vector<std::uint8_t> expected(all.begin() + c.offset, all.begin() + c.offset + c.length);
        value.SetData(value.GetData() + c.offset, c.length);
        EXPECT_EQ(value.GetKind(), c.kind);
        EXPECT_TRUE(HoldsBytes(value, expected));
    }
}
