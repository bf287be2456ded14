// The assignment announcement travels as the raw 24 bytes of a data parameter.
#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Velquin::JuceVelquinLib {
namespace {

TEST(MidiAssignmentChange, ReadsItsLittleEndianImageAndRefusesOtherSizes)
{
    // {parameter 5, controller 74, channel 2, 0.25 to 1, relative, from the controller configurations}
    const std::uint8_t bytes[24] = {5, 0, 0, 0, 74, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F,
                                    1, 1, 0xAA, 0xBB};
    MidiAssignmentChange change;
    ASSERT_TRUE(MidiAssignmentChange::FromData(bytes, sizeof(bytes), change));
    EXPECT_EQ(change.mParamId, 5);
    EXPECT_EQ(change.mCC, 74);
    EXPECT_EQ(change.mChannel, 2);
    EXPECT_EQ(change.mMin, 0.25f);
    EXPECT_EQ(change.mMax, 1.0f);
    EXPECT_EQ(change.mRelative, 1);
    EXPECT_EQ(change.mControllerConfig, 1);

    MidiAssignmentChange untouched;
    EXPECT_FALSE(MidiAssignmentChange::FromData(bytes, 23, untouched));
    EXPECT_FALSE(MidiAssignmentChange::FromData(nullptr, 24, untouched));
    EXPECT_EQ(untouched.mParamId, -1);

    // A new record is the announcement for every parameter without controller.
    const MidiAssignmentChange none;
    EXPECT_EQ(none.mCC, -1);
    EXPECT_EQ(none.mChannel, -1);
    EXPECT_EQ(none.mMin, 0.0f);
    EXPECT_EQ(none.mMax, 1.0f);
    std::uint8_t image[24];
    std::memcpy(image, &none, sizeof(image));
    EXPECT_EQ(image[20], 0);
    EXPECT_EQ(image[21], 0);
}

} // namespace
} // namespace Velquin::JuceVelquinLib
