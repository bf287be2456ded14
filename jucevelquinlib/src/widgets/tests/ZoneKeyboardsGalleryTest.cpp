// The zone keyboards' gallery (gallery/zone_keyboards.xml) over parameters set here: the photographed
// keyboard with keys held in several positions, the keyboard selector's zone, root and pressed keys, and the
// range selector's shades; compared with the approved PNG. Also fifty editors closed while a key is held.
#include "UndoWidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/EightPositionsKeyboard.h"
#include "jucevelquinlib/src/widgets/KeyboardSelector.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::EightPositionsKeyboard;
using JuceVelquinLib::EightPositionsKeyboardKey;
using JuceVelquinLib::KeyboardSelector;

// Parameter ids of the keys: note n has id kKey60 + n - 60, so notes 60 to 72 take 100 to 112,
// clear of the zone and range ids from 120 to 126.
constexpr std::int32_t kKey60 = 100;
// Ids of the selector's pressed flags: 140 to 164 for the notes 48 to 72.
constexpr std::int32_t kPressed0 = 140;

class ZoneKeyboardsGallery : public UndoWidgetFixture
{
protected:
    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        Resources::Instance().AddNewResourcesPath(std::string(kGallery) + "/");
        for (std::int32_t k = 0; k < 13; ++k)
            AddParam(kKey60 + k, "Key" + std::to_string(60 + k));
        // Notes E4, G4 and A#4 are held; note 64, for example, is id 104.
        for (const std::int32_t held : {64, 67, 70})
            mTable.Get(kKey60 + held - 60).value = 0.8f;
        // Notes are stored as a fraction of 127, so 53 / 127 must read back as note 53 in the zone
        // checks.
        AddParam(120, "ZoneFirst", 53.0f / 127.0f);
        AddParam(121, "ZoneLast", 67.0f / 127.0f);
        AddParam(122, "ZoneRoot", 60.0f / 127.0f);
        AddParam(123, "RangeStart", 0.2f);
        AddParam(124, "RangeStop", 0.7f);
        AddParam(125, "Range2First", 0.0f);
        AddParam(126, "Range2Last", 1.0f);
        for (std::int32_t k = 0; k < 25; ++k)
            AddParam(kPressed0 + k, "Pressed" + std::to_string(k));
        // Note 55 is flag 7, id 147; note 61 below is flag 13, id 153.
        mTable.Get(kPressed0 + 55 - 48).value = 1.0f;
        mTable.Get(kPressed0 + 61 - 48).value = 1.0f;
    }

    bool BuildGallery()
    {
        // The builder keeps a raw pointer to the root, so it goes before the root is replaced. The
        // names must be set before BuildUI runs. On false, the reason is in the new builder's
        // GetLastError().
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(560, 420);
        mBuilder = std::make_unique<HistoryBuilder>(mRoot.get(), mTable, mExtras, &mUndoPresets);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(std::string(kGallery) + "/zone_keyboards.xml", "", false);
    }

    static constexpr const char* kGallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
    ShippedFontsFolder mFonts;
};

TEST_F(ZoneKeyboardsGallery, LooksOfKeysInTheirPositionsZonesAndRangeShades)
{
    ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
    auto* keys = Find<EightPositionsKeyboard>("Keys");
    ASSERT_NE(keys, nullptr);
    // F4 shows E4 down on its left, B4 shows A#4.
    EXPECT_EQ(keys->GetKeys().at(65).upper->GetPositionIndex(), 4);
    EXPECT_EQ(keys->GetKeys().at(71).upper->GetPositionIndex(), 2);
    EXPECT_EQ(keys->GetKeys().at(64).upper->GetPositionIndex(), 1);
    auto* zone = Find<KeyboardSelector>("Zone");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetZoneStart(), 53);
    EXPECT_EQ(zone->GetZoneEnd(), 67);
    EXPECT_TRUE(zone->IsPressed(61));
    // Paints the root with all its children, at the size that BuildGallery gave it.
    const juce::Image image = PaintImage(560, 420, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "zone_keyboards_gallery", 12, 200));
}

TEST_F(ZoneKeyboardsGallery, FiftyEditorsClosedWhileAKeyIsHeldLeaveNothingHeldOrOpen)
{
    // Clears the keys that SetUp holds, so that a value left above zero at the end of a cycle can
    // only come from that cycle.
    for (std::int32_t k = 0; k < 13; ++k)
        mTable.Get(kKey60 + k).value = 0.0f;
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(BuildGallery()) << mBuilder->GetLastError();
        auto* keys = Find<EightPositionsKeyboard>("Keys");
        ASSERT_NE(keys, nullptr);
        // Walks through notes 60 to 72 and starts again. As 13 is odd, a note's next turn has the
        // other parity, so each note is tried both with and without the drag below.
        const std::uint32_t note = 60 + static_cast<std::uint32_t>(cycle % 13);
        EightPositionsKeyboardKey* key = keys->GetKeys().at(note).upper;
        // Cleared after the build, so the count below covers just this cycle's gestures.
        mTable.journal.clear();
        key->mouseDown(MouseEventAt(*key, 8.0f, 60.0f));
        if (cycle % 2 == 1)
            key->mouseDrag(MouseEventAt(*key, 40.0f, 130.0f)); // on into a glissando
        // Without this check the test could pass on a press that never opened a transaction.
        ASSERT_TRUE(History().IsTransactionOpen());
        // No mouse-up is sent: destroying the widgets has to end the gesture and the transaction
        // by itself.
        mBuilder.reset();
        mRoot.reset();
        EXPECT_FALSE(History().IsTransactionOpen());
        // Adds 1 for a line starting with "begin" and takes 1 off for any other, so a glissando
        // over two keys, begin, end, begin, end, comes back to 0.
        int open = 0;
        for (const std::string& line : GestureLines(mTable))
            open += line.rfind("begin", 0) == 0 ? 1 : -1;
        EXPECT_EQ(open, 0);
        // Ending the gesture is not enough: the held key's value must also have returned to zero.
        for (std::int32_t k = 0; k < 13; ++k)
            EXPECT_EQ(mTable.Get(kKey60 + k).value, 0.0f) << 60 + k;
    }
}

} // namespace
} // namespace Velquin::Testing
