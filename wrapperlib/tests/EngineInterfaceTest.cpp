// The engine interface is a binary contract: every operation keeps its slot in the table of
// operations and the data behind the table keeps its place.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace EngineTest;

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the byte offset of its entry.
template <typename F>
std::ptrdiff_t SlotOf(F function)
{
    // Itanium stores the entry or address first and a this-adjustment second; another layout stops
    // the build here rather than yielding wrong slots.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t), "Itanium member function pointer");
    std::ptrdiff_t raw[2];
    std::memcpy(raw, &function, sizeof(raw));
    // With 8-byte pointers, slot 3 is stored as 1 + 3 * 8 = 25: 25 % 8 is 1, and (25 - 1) / 8
    // gives 3 again.
    EXPECT_EQ(raw[0] % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual function";
    return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(EngineInterfaceTest, ProcessorOperationsKeepTheirSlots)
{
    // Slots follow the order of declaration, so a virtual function added in the middle of the
    // interface shifts every later number.
    EXPECT_EQ(SlotOf(&IProcessor::GetInfo), 0);
    EXPECT_EQ(SlotOf(&IProcessor::Process), 1);
    EXPECT_EQ(SlotOf(&IProcessor::SetUpProcessing), 2);
    EXPECT_EQ(SlotOf(&IProcessor::Init), 3);
    EXPECT_EQ(SlotOf(&IProcessor::Terminate), 4);
    EXPECT_EQ(SlotOf(&IProcessor::SetState), 5);
    EXPECT_EQ(SlotOf(&IProcessor::GetState), 6);
    EXPECT_EQ(SlotOf(&IProcessor::GetParameterValue), 7);
    EXPECT_EQ(SlotOf(&IProcessor::SetParameter), 8);
    EXPECT_EQ(SlotOf(&IProcessor::GetParameterData), 9);
    EXPECT_EQ(SlotOf(&IProcessor::SetParameterData), 10);
    EXPECT_EQ(SlotOf(&IProcessor::Reserved11), 11);
    EXPECT_EQ(SlotOf(&IProcessor::GetParameterInfo), 12);
    // 13 and 14: the destructor (complete and deleting entries).
    EXPECT_EQ(SlotOf(&IProcessor::Reserved15), 15);
    EXPECT_EQ(SlotOf(&IProcessor::Reserved16), 16);
    EXPECT_EQ(SlotOf(&IProcessor::ProcessMidiEvent), 17);
    EXPECT_EQ(SlotOf(&IProcessor::Reserved18), 18);
    EXPECT_EQ(SlotOf(&IProcessor::Reserved20), 20);
    EXPECT_EQ(SlotOf(&IProcessor::BeginParameterChanges), 21);
    EXPECT_EQ(SlotOf(&IProcessor::EndParameterChanges), 22);
    EXPECT_EQ(SlotOf(&IProcessor::GetOutputParameters), 23);
    EXPECT_EQ(SlotOf(&IProcessor::GetOutputMessages), 24);
    EXPECT_EQ(SlotOf(&IProcessor::GetOutputMidiEvents), 25);
    EXPECT_EQ(SlotOf(&IProcessor::GetBlockSize), 26);
    EXPECT_EQ(SlotOf(&IProcessor::ProcessBlockV3), 27);
    EXPECT_EQ(SlotOf(&IProcessor::ProcessBlock), 28);
    // The derived interface appends its own entry after the last inherited one, 28, so code that
    // knows only IProcessor reads the same table.
    EXPECT_EQ(SlotOf(&IProcessor_V4::GetLatencySamples), 29);

    // The handler and the factory have tables of their own, each counted from 0.
    EXPECT_EQ(SlotOf(&IProcessorHandler::LogFromEngine), 0);
    EXPECT_EQ(SlotOf(&IProcessorHandler::DumpData), 1);
    EXPECT_EQ(SlotOf(&IProcessorFactory::Reserved0), 0);
    EXPECT_EQ(SlotOf(&IProcessorFactory::CreateProcessor), 1);
}

TEST(EngineInterfaceTest, DataBehindTheTablesKeepsItsPlace)
{
    FakeEngineV4 engine;
    // Offsets are measured from the IProcessor part of the object, where the table pointer takes
    // the first 8 bytes.
    const char* base = reinterpret_cast<const char*>(static_cast<IProcessor*>(&engine));
    EXPECT_EQ(reinterpret_cast<const char*>(&engine.mEngineReserved[0]) - base, 8);
    EXPECT_EQ(reinterpret_cast<const char*>(&engine.mHandler) - base, 32);
    EXPECT_EQ(reinterpret_cast<const char*>(&engine.mInfo) - base, 40);
    // The version passed in selects the place: 4 gives mInfo at 40, 5 gives an address 32 bytes
    // further on, and 3 gives none.
    EXPECT_EQ(GetEngineOwnInfo(&engine, 4), &engine.mInfo);
    EXPECT_EQ(reinterpret_cast<const char*>(GetEngineOwnInfo(&engine, 5)) - base, 72);
    EXPECT_EQ(GetEngineOwnInfo(&engine, 3), nullptr);

    // No engine is needed, because only addresses inside the factory are compared.
    FakeFactory factory(nullptr);
    const char* f = reinterpret_cast<const char*>(static_cast<IProcessorFactory*>(&factory));
    // Each text field takes 256 bytes after the table pointer, which puts the three at 8, 264 and
    // 520.
    EXPECT_EQ(factory.mVersion - f, 8);
    EXPECT_EQ(factory.mVendor - f, 8 + 256);
    EXPECT_EQ(factory.mName - f, 8 + 512);
}

} // namespace
