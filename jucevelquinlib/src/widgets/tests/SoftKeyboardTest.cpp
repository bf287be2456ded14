// The soft keyboard built from GUI XML: key spans by width and margin, the key under a point, velocities,
// drags over active and veiled keys, keys following their parameters, notes released when the gesture is
// cut, and the factory's errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/SoftKeyboard.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SoftKeyboard;

// Builds a soft keyboard from one XML element over 25 parameters, then reads back its key spans,
// hit tests, drawing and build errors. The fixture registers the parameters and writes the key
// images, which must exist before One builds the element that names them. Mouse events go straight
// to the component's handlers, and what they do to the parameters is read from the table's
// journal: Edits picks out one key's lines and Gesture spells the lines expected. The table
// outlives the widgets of a test, so the journal is cleared just before the action being looked
// at.
constexpr std::int32_t kFirstId = 200;
constexpr juce::uint32 kWhite = 0xFFF4F2EEu;
constexpr juce::uint32 kBlack = 0xFF101014u;

class SoftKeyboardTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Key i plays the parameter 200 + i, so the ids must run without a gap. The XML names just
        // Soft0, and 25 keys reach up to id 224 (Soft24).
        for (std::int32_t i = 0; i < 25; ++i)
            AddParam(kFirstId + i, "Soft" + std::to_string(i));
        // The inner lambda copies the colour, because fill's own argument is gone by the time the
        // painter runs.
        const auto fill = [](juce::uint32 colour) {
            return [colour](juce::Graphics& g) { g.fillAll(juce::Colour(colour)); };
        };
        // The sizes count as much as the colours: at 300 wide the 15 white keys get 20 each, the
        // width of their image, so the black image keeps its 12 x 60 and the expected spans need
        // no scaling. Each image has its own colour, so one pixel tells which was drawn.
        WriteImage("white_up.png", 20, 100, fill(kWhite));
        WriteImage("white_down.png", 20, 100, fill(0xFFC8C0E0u));
        WriteImage("black_up.png", 12, 60, fill(kBlack));
        WriteImage("black_down.png", 12, 60, fill(0xFF505058u));
    }

    // Starts with a blank because One appends it directly to the attributes, and XML needs white
    // space between two of them.
    static std::string Images()
    {
        return R"( white-released="white_up.png" white-pressed="white_down.png" black-released="black_up.png"
                   black-pressed="black_down.png")";
    }

    // 25 keys from C3 over 300 x 100.
    SoftKeyboard* One(const std::string& attributes = R"(nb-keys="25" first-midi-note="48" white-margin="0")",
                      const std::string& images = Images())
    {
        // A refused build and a title that is not found both give null, so callers print Error()
        // beside their assertion.
        if (!Build(R"(<soft-keyboard title="S" x="0" y="0" w="300" h="100" param="Soft0" )" + attributes + images +
                   "/>"))
            return nullptr;
        return Find<SoftKeyboard>("S");
    }

    // Keeps the journal's order, so the result can be compared with a whole gesture, and leaves
    // out other keys' lines. The blank after the id in the set prefix keeps the id whole; the
    // value follows it.
    std::vector<std::string> Edits(std::int32_t index) const
    {
        const std::string id = std::to_string(kFirstId + index);
        std::vector<std::string> edits;
        for (const std::string& line : mTable.journal)
            if (line == "begin " + id || line == "end " + id || line.rfind("set " + id + " ", 0) == 0)
                edits.push_back(line);
        return edits;
    }
    // A press and a release each leave one closed gesture: key 1 at full velocity gives begin 201,
    // set 201 1 notify, end 201. The value is compared as text with six significant digits, so 1 /
    // 127 must be written 0.00787402.
    static std::vector<std::string> Gesture(std::int32_t index, const std::string& value)
    {
        const std::string id = std::to_string(kFirstId + index);
        return {"begin " + id, "set " + id + " " + value + " notify", "end " + id};
    }
    float Value(std::int32_t index) { return mTable.Get(kFirstId + index).value; }

    static void Down(SoftKeyboard& k, int x, int y) { k.mouseDown(MouseEventAt(k, x, y)); }
    // A drag or a release of the gesture that began at (x0, y0).
    static juce::MouseEvent From(SoftKeyboard& k, int x0, int y0, int x, int y)
    {
        // The down position is passed apart from the current one, so the event tells where the
        // gesture began as well as where it is now. k is both the event's component and its
        // originator, which makes both positions its own coordinates.
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                {static_cast<float>(x), static_cast<float>(y)},
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f,
                                juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &k, &k, now,
                                {static_cast<float>(x0), static_cast<float>(y0)}, now, 1, false);
    }
};

// Notes 48 to 72 hold 15 white keys, so each takes 300 / 15 = 20. A black key starts at the left
// edge of the next white key, less the whole part of its shift: key 1 at 20 - 7 = 13 (0.6 x 12 =
// 7.2) and key 3 at 40 - 4 = 36 (0.4 x 12 = 4.8).
TEST_F(SoftKeyboardTest, KeysAreLaidOutFromTheWidthTheWhiteCountAndTheBlackImage)
{
    SoftKeyboard* k = One();
    ASSERT_NE(k, nullptr) << Error();
    EXPECT_EQ(k->GetBlackKeyHeight(), 60);
    struct Span
    {
        std::int32_t index;
        int x, right;
    };
    // White width 20; black width 12, shifted left by 0.6 (D, G), 0.5 (A) or 0.4 (E, B) of it.
    const Span spans[] = {{0, 0, 20},    {2, 20, 40},   {1, 13, 25},   {3, 36, 48},   {6, 73, 85},
                          {8, 94, 106},  {10, 116, 128}, {24, 280, 300}, {22, 256, 268}};
    for (const Span& s : spans)
    {
        EXPECT_EQ(k->GetSpans()[static_cast<std::size_t>(s.index)].x, s.x) << s.index;
        EXPECT_EQ(k->GetSpans()[static_cast<std::size_t>(s.index)].right, s.right) << s.index;
    }
}

TEST_F(SoftKeyboardTest, TheMarginGrowsWithTheWidth)
{
    SoftKeyboard* k = One(R"(nb-keys="25" first-midi-note="48" white-margin="2")");
    ASSERT_NE(k, nullptr) << Error();
    // The margin is taken from the right end of the key, 20 - 2 = 18, and the next white key still
    // starts at 20.
    EXPECT_EQ(k->GetSpans()[0].right, 18);
    EXPECT_EQ(k->GetSpans()[2].x, 20);
    // Twice the width doubles every measure: a white key takes 40, its margin 4, and a black key
    // is 24 wide, so its shift is 14 (0.6 x 24 = 14.4). The spans are read after
    // UpdateChildrenBounds, which lays the keys out for the new size.
    k->setSize(600, 100);
    k->UpdateChildrenBounds();
    EXPECT_EQ(k->GetSpans()[0].right, 36);
    EXPECT_EQ(k->GetSpans()[2].x, 40);
    EXPECT_EQ(k->GetSpans()[1].x, 40 - 14);
}

// Both ends of a span count as inside. x = 20 ends key 0 and starts key 2, and the lower index
// wins; x = 25 is still key 1 and 26 is key 2. Likewise y = 60 is the last row of a black key, and
// 61 falls to the white key below. Outside the keyboard the index is -1.
TEST_F(SoftKeyboardTest, ThePointFindsBlackKeysFirstAndTheLowerOfTwoWhiteKeysOnTheirEdge)
{
    SoftKeyboard* k = One();
    ASSERT_NE(k, nullptr) << Error();
    const std::tuple<int, int, std::int32_t> points[] = {
        {20, 80, 0}, {14, 30, 1}, {14, 60, 1}, {14, 61, 0}, {25, 30, 1}, {26, 30, 2},
        {300, 50, 24}, {-1, 5, -1}, {301, 5, -1}, {5, 101, -1}, {5, -1, -1}};
    for (const auto& [x, y, index] : points)
        EXPECT_EQ(k->GetKeyIndexAt(x, y), index) << x << ", " << y;
}

// The velocity is the whole part of 127 x y / key height, and the parameter gets velocity / 127: y
// = 25 of 100 gives 31.75, so 31 and 0.244094. At y = 0 the velocity is 1 instead of 0, since 0 is
// what a release writes.
TEST_F(SoftKeyboardTest, AClickPlaysByItsHeightOnTheKeyInOneGestureAndTheReleaseEndsIt)
{
    SoftKeyboard* k = One();
    ASSERT_NE(k, nullptr) << Error();
    struct Case
    {
        int x, y;
        std::int32_t index;
        std::string value;
    };
    // White keys over the whole height, black keys over theirs (60).
    const Case cases[] = {{5, 0, 0, "0.00787402"}, {5, 100, 0, "1"},        {5, 25, 0, "0.244094"},
                          {14, 30, 1, "0.496063"}, {14, 60, 1, "1"},        {14, 15, 1, "0.244094"},
                          {290, 50, 24, "0.496063"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        mTable.journal.clear();
        Down(*k, c.x, c.y);
        EXPECT_EQ(Edits(c.index), Gesture(c.index, c.value));
        EXPECT_TRUE(k->IsPressed(c.index));
        // Cleared between press and release because each must be a complete gesture by itself; no
        // gesture stays open while the key is held.
        mTable.journal.clear();
        k->mouseUp(From(*k, c.x, c.y, c.x, c.y));
        EXPECT_EQ(Edits(c.index), Gesture(c.index, "0"));
        EXPECT_FALSE(k->IsPressed(c.index));
        EXPECT_TRUE(k->GetSoundingKeys().empty());
    }
    // The same y = 30 is measured against the black key's 60 (63.5, so 63) or, with the second
    // flag set, against the full 100 (38.1, so 38).
    EXPECT_EQ(k->GetVelocityFromPosition(true, false, 30, 100), 63);
    EXPECT_EQ(k->GetVelocityFromPosition(true, true, 30, 100), 38);
}

// Note 60 is index 60 - 48 = 12, the first active key. One gesture leaves it for the veiled key 0
// and comes back on key 14, which starts with a velocity of its own: y = 80 gives 101, and 101 /
// 127 = 0.795276.
TEST_F(SoftKeyboardTest, ADragMovesTheNoteAndNeverPlaysAVeiledKey)
{
    SoftKeyboard* k = One(R"(nb-keys="25" first-midi-note="48" first-active-midi-note="60" white-margin="0")");
    ASSERT_NE(k, nullptr) << Error();
    // Key 12 (C4) spans 140 ... 160, key 14 (D4) 160 ... 180.
    Down(*k, 145, 80);
    ASSERT_GT(Value(12), 0.0f);
    mTable.journal.clear();
    k->mouseDrag(From(*k, 145, 80, 5, 80));
    EXPECT_EQ(Edits(12), Gesture(12, "0"));
    EXPECT_TRUE(Edits(0).empty());
    // The gesture lives on without a note: the entry of the key it began on stays, holding -1, and
    // the next drag can still start a note.
    EXPECT_EQ(k->GetSoundingKeys().at(12), -1);
    mTable.journal.clear();
    k->mouseDrag(From(*k, 145, 80, 165, 80));
    EXPECT_EQ(Edits(14), Gesture(14, "0.795276"));
    mTable.journal.clear();
    k->mouseUp(From(*k, 145, 80, 165, 80));
    EXPECT_EQ(Edits(14), Gesture(14, "0"));
    // Veiled keys take no click.
    mTable.journal.clear();
    Down(*k, 5, 50);
    k->mouseUp(From(*k, 5, 50, 5, 50));
    EXPECT_TRUE(mTable.journal.empty());
    for (std::int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(Value(i), 0.0f) << i;
}

TEST_F(SoftKeyboardTest, VeiledKeysAreDarkenedButTheirBlackKeysAreNot)
{
    SoftKeyboard* k = One(R"(nb-keys="25" first-midi-note="48" first-active-midi-note="60" white-margin="0")");
    ASSERT_NE(k, nullptr) << Error();
    const juce::Image image = PaintImage(300, 100, [&](juce::Graphics& g) { k->Draw(g); });
    // Both white samples are taken at y = 80, below the black keys, which end at 60: x = 5 is on
    // the veiled key 0 and x = 145 on key 12, the first active one. The point (18, 30) is on black
    // key 1 inside the veiled range, and its colour must match exactly.
    const juce::Colour veiled = image.getPixelAt(5, 80);
    EXPECT_LT(veiled.getBrightness(), juce::Colour(kWhite).getBrightness() - 0.3f);
    EXPECT_EQ(image.getPixelAt(145, 80), juce::Colour(kWhite));
    EXPECT_EQ(image.getPixelAt(18, 30), juce::Colour(kBlack));
}

TEST_F(SoftKeyboardTest, KeysFollowTheirParameters)
{
    SoftKeyboard* k = One();
    ASSERT_NE(k, nullptr) << Error();
    // A value above 0 presses the key with no mouse involved, and 0 lets it go. The pixel at x =
    // 40 is inside key 3's span, 36 to 48, and must come from the pressed black image.
    mTable.SetValue(0, kFirstId + 3, 0.3f);
    EXPECT_TRUE(k->IsPressed(3));
    const juce::Image image = PaintImage(300, 100, [&](juce::Graphics& g) { k->Draw(g); });
    EXPECT_EQ(image.getPixelAt(40, 30), juce::Colour(0xFF505058u));
    mTable.SetValue(0, kFirstId + 3, 0.0f);
    EXPECT_FALSE(k->IsPressed(3));
    EXPECT_TRUE(k->GetSoundingKeys().empty());
}

// No mouse release is sent in the loop, so the keyboard itself has to write the 0; otherwise the
// parameter would keep its velocity after the keyboard stopped taking input. The exact comparison
// also rules out a second release.
TEST_F(SoftKeyboardTest, ANoteHeldWhenTheKeyboardIsDisabledOrClosedIsReleased)
{
    struct Road
    {
        const char* name;
        std::function<void(SoftKeyboard&)> cut;
    };
    // The closures reach the fixture through these (GCC refuses protected members inside them).
    std::unique_ptr<UI::SmartComponent>& root = mRoot;
    std::unique_ptr<WidgetBuilder>& builder = mBuilder;
    const Road roads[] = {
        {"disabled", [](SoftKeyboard& k) { k.setEnabled(false); }},
        {"parent disabled", [&root](SoftKeyboard&) { root->setEnabled(false); }},
        {"closed", [&](SoftKeyboard&) {
             // The builder goes before the root because it works on a raw pointer to it.
             builder.reset();
             root.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        SoftKeyboard* k = One();
        ASSERT_NE(k, nullptr) << Error();
        Down(*k, 45, 90);
        ASSERT_GT(Value(4), 0.0f);
        mTable.journal.clear();
        // The closing road destroys the keyboard, so from here the checks read the table and leave
        // k alone.
        road.cut(*k);
        EXPECT_EQ(Edits(4), Gesture(4, "0"));
        EXPECT_EQ(Value(4), 0.0f);
    }
    // Disabled first: nothing plays.
    SoftKeyboard* k = One();
    ASSERT_NE(k, nullptr) << Error();
    k->setEnabled(false);
    mTable.journal.clear();
    Down(*k, 45, 90);
    k->mouseUp(From(*k, 45, 90, 45, 90));
    EXPECT_TRUE(Edits(4).empty());
}

TEST_F(SoftKeyboardTest, TheFactoryRefusesWhatItCannotBuildWithItsText)
{
    struct Case
    {
        std::string attributes;
        std::string images;
        std::string error;
    };
    const std::string all = Images();
    // The key count has to fit an int: "many" has no digits and 99999999999 exceeds 2147483647,
    // and both must end as build errors, not as exceptions leaving Build. Some cases lack more
    // than one thing and fix which gets named: with nope.png the black-pressed attribute is
    // missing too, yet the error must be about the image.
    const Case cases[] = {
        {R"(first-midi-note="48" white-margin="0")", all, "Attribute (nb-keys) required not defined"},
        {R"(nb-keys="25" white-margin="0")", all, "Attribute (first-midi-note) required not defined"},
        {R"(nb-keys="25" first-midi-note="48")", all, "Attribute (white-margin) required not defined"},
        {R"(nb-keys="0" first-midi-note="48" white-margin="0")", all, "soft-keyboard S: nb-keys must be 1 or more (0)"},
        {R"(nb-keys="-2" first-midi-note="48" white-margin="0")", all,
         "soft-keyboard S: nb-keys must be 1 or more (-2)"},
        {R"(nb-keys="many" first-midi-note="48" white-margin="0")", all, "invalid stoi argument"},
        {R"(nb-keys="99999999999" first-midi-note="48" white-margin="0")", all, "stoi argument out of range"},
        {R"(nb-keys="25" first-midi-note="48" white-margin="0")", R"( white-released="white_up.png")",
         "Attribute (black-released) required not defined"},
        {R"(nb-keys="25" first-midi-note="48" white-margin="0")",
         R"( white-released="white_up.png" white-pressed="white_down.png" black-released="nope.png")",
         "Can't find image nope.png for soft-keyboard S"},
        {R"(nb-keys="25" first-midi-note="48" white-margin="0")",
         R"( white-released="gone.png" white-pressed="white_down.png" black-released="black_up.png"
             black-pressed="black_down.png")",
         "Can't find image gone.png for soft-keyboard S"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes + c.images);
        EXPECT_EQ(One(c.attributes, c.images), nullptr);
        // Looks for the text within the error, which may say more around it.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
