// The zone keyboard built from GUI XML: its attribute errors, the key geometry, which handle a press takes,
// the drags and their gestures (one per parameter until the release, one undo step), the model's rules,
// the real-keyboard mode, and presses cut short.
#include "UndoWidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/IKeyboard.h"
#include "jucevelquinlib/src/widgets/KeyboardSelector.h"

#include <boost/any.hpp>

#include <algorithm>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::KeyboardSelector;

// Tests here add parameters to a table, build one keyboard from an XML string, call its mouse
// methods or slots directly, then read back the parameter values, the journal of edits and the
// undo history. These ids tie the steps together: a journal line such as "begin 10" is the opening
// of a gesture on ZoneFirst. Notes are stored in the zone parameters as note / 127, so a test must
// write and compare them in that form.
constexpr std::int32_t kFirst = 10;
constexpr std::int32_t kLast = 11;
constexpr std::int32_t kRoot = 12;
// A key's parameter is found by its distance from the first key, not by its note: on a keyboard
// that starts at 36, note 45 is id 20 + 9 = 29.
constexpr std::int32_t kPressed = 20; // and the 60 that follow

// The space at the end is needed, because One() appends further attributes straight after this
// text.
constexpr char kColours[] =
    R"(white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF202020" black-active="FF000000" )";

// Calls the component's slot of that name and signature; false when it has none.
template <typename Sig, typename... Args>
bool InvokeSlot(UI::SmartComponent& component, const std::string& name, Args... args)
{
    // The slot is looked up at run time, so a misspelt name shows up as a false result that the
    // callers assert on.
    UI::SignalSlotEntry entry;
    if (!component.GetSlot(name, entry))
        return false;
    // The cast needs the exact signature the slot was registered with. Another Sig throws
    // boost::bad_any_cast instead of returning false.
    boost::any_cast<std::function<Sig>>(entry.value)(args...);
    return true;
}

// The parameters are added once per test, while the keyboard is built by each call of One(), so a
// test can build several keyboards over the same table and the values carry over from one to the
// next.
class KeyboardSelectorTest : public UndoWidgetFixture
{
public:
    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        AddParam(kFirst, "ZoneFirst");
        AddParam(kLast, "ZoneLast", 1.0f);
        AddParam(kRoot, "ZoneRoot", 1.0f);
        for (std::int32_t k = 0; k < 61; ++k)
            AddParam(kPressed + k, "Pressed" + std::to_string(k));
    }

    // The order of the roles is part of the input: NotePressed has to come last, and a case of the
    // attribute test checks that another order is refused. Only Pressed0 is named; the parameters
    // of the other keys are the ones that follow it.
    static std::string Roles(bool root = true, bool pressed = false)
    {
        std::string roles = R"(<multiple_params param="ZoneFirst" title="FirstNote"/>)"
                            R"(<multiple_params param="ZoneLast" title="LastNote"/>)";
        if (root)
            roles += R"(<multiple_params param="ZoneRoot" title="RootNote"/>)";
        if (pressed)
            roles += R"(<multiple_params param="Pressed0" title="NotePressed"/>)";
        return roles;
    }

    // 36 ... 96 (36 white keys) over 360 pixels: 10 per white key.
    KeyboardSelector* One(const std::string& attributes = R"(first-key="36" nb-keys="61")",
                          const std::string& roles = Roles())
    {
        // A failed build gives a null pointer and leaves its text in Error(), which is what the
        // attribute test reads. Other tests assert on the pointer before using it.
        if (!BuildWithHistory(R"(<keyboardselector title="Z" x="0" y="0" w="360" h="100" )" + std::string(kColours) +
                              attributes + ">" + roles + "</keyboardselector>"))
            return nullptr;
        return Find<KeyboardSelector>("Z");
    }

protected:
    // The middle of what a key shows at its top (the note under the mouse reads x only), low on the key.
    static juce::Point<float> At(const KeyboardSelector& z, std::int32_t note)
    {
        // The rectangles of neighbouring keys overlap, so the middle of a white key's own
        // rectangle may belong to a black key. The neighbours' rectangles are needed to find the
        // part that is really free.
        const auto rect = [&](std::int32_t n) { return z.GetKeyRect(static_cast<std::uint8_t>(n)); };
        const juce::Rectangle<int> r = rect(note);
        int left = r.getX();
        int right = r.getRight();
        const bool white = !JuceVelquinLib::IKeyboard::IsBlackNote(note);
        // Worked for note 36: its rectangle covers x 0 to 9 and C# starts at 6, so right becomes 5
        // and the point is x = 2, y = 95. A neighbour with an empty rectangle takes nothing away.
        if (white && JuceVelquinLib::IKeyboard::IsBlackNote(note - 1) && !rect(note - 1).isEmpty())
            left = std::max(left, rect(note - 1).getRight() + 1);
        if (white && JuceVelquinLib::IKeyboard::IsBlackNote(note + 1) && !rect(note + 1).isEmpty())
            right = std::min(right, rect(note + 1).getX() - 1);
        return {static_cast<float>((left + right) / 2), static_cast<float>(r.getBottom() - 5)};
    }
public:
    juce::MouseEvent Event(KeyboardSelector& z, std::int32_t note)
    {
        const juce::Point<float> p = At(z, note);
        return MouseEventAt(z, p.x, p.y);
    }

protected:
    // The last note is written first so that a zone moving up does not cross itself. Going from 50
    // ... 60 to 70 ... 90, a first note of 70 written while the last is still 60 would pull the
    // last to 70 and add a gesture to the journal.
    void SetZone(std::int32_t start, std::int32_t end)
    {
        mTable.SetValue(0, kLast, static_cast<float>(end) / 127.0f);
        mTable.SetValue(0, kFirst, static_cast<float>(start) / 127.0f);
    }

    // Each gesture line of the journal is a begin or an end; true when every begin has its end after it.
    static bool Balanced(const std::vector<std::string>& lines)
    {
        std::map<std::string, int> open;
        for (const std::string& line : lines)
        {
            // Whatever is not a begin counts as an end, so the caller must pass gesture lines
            // alone, without the "set" lines of the journal.
            const bool begin = line.rfind("begin", 0) == 0;
            const std::string id = line.substr(line.find(' ') + 1);
            open[id] += begin ? 1 : -1;
            // The count of an id may only be 0 or 1. An end before its begin gives -1 and a second
            // begin inside an open gesture gives 2; both fail at once, even if the totals would
            // even out later.
            if (open[id] < 0 || open[id] > 1)
                return false;
        }
        for (const auto& [id, count] : open)
            if (count != 0)
                return false;
        // An empty list also ends here, so a test that expects edits has to check separately that
        // there were some.
        return true;
    }
};

TEST_F(KeyboardSelectorTest, AttributeErrorsNameTheComponent)
{
    struct Case
    {
        const char* attributes;
        std::string roles;
        const char* error;
    };
    // The last key is first-key + nb-keys - 1. So 37 with 60 keys ends on the white 96 and fails
    // for its first key alone, 36 with 59 ends on 94, an A#, and 72 with 60 ends on 131. The cases
    // without first-key get past that attribute and fail on the roles, so it is optional, unlike
    // nb-keys.
    const Case cases[] = {
        {R"(first-key="37" nb-keys="60")", Roles(), "Z: first key must be white"},
        {R"(first-key="36" nb-keys="59")", Roles(), "Z: last key must be white"},
        {R"(first-key="72" nb-keys="60")", Roles(), "Z: keys must be in [0,127]"},
        {R"(first-key="0" nb-keys="129")", Roles(), "Z: attribute nb-keys too big: 129 (max 128)"},
        {R"(first-key="128" nb-keys="1")", Roles(), "attribute first-key too big: 128 (max 127)"},
        {R"(first-key="0" nb-keys="1" black-h-reduc="256")", Roles(), "attribute black-h-reduc too big: 256 (max 255)"},
        {R"(first-key="0")", Roles(), "Z: Attribute (nb-keys) required not defined"},
        {R"(nb-keys="13" is-real-kbd="1")", Roles(), "Z: Can't be real kbd if no note linked"},
        {R"(nb-keys="13")",
         R"(<multiple_params param="Pressed0" title="NotePressed"/><multiple_params param="ZoneFirst" title="FirstNote"/>)"
         R"(<multiple_params param="ZoneLast" title="LastNote"/>)",
         "Z: NotePressed must be the last parameter."},
        {R"(nb-keys="13")", R"(<multiple_params param="ZoneFirst" title="FirstNote"/>)",
         "Z: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(One(c.attributes, c.roles), nullptr);
        // The whole text is compared, including whether it starts with the component's title: some
        // of the limit errors come without the "Z: ".
        EXPECT_EQ(Error(), c.error);
    }
    // A missing key colour.
    ASSERT_FALSE(BuildWithHistory(R"(<keyboardselector title="Z" x="0" y="0" w="360" h="100" nb-keys="13"/>)"));
    // All four colours are left out here, and the error names white-inactive.
    EXPECT_EQ(Error(), "Z: Attribute (white-inactive) required not defined");
}

TEST_F(KeyboardSelectorTest, WhiteKeysShareTheWidthAndBlackKeysSitOnTheirBoundaries)
{
    // Five octaves of 7 white keys plus the closing C make 36. The pair 64 and 65 is E and F, with
    // no black key between them, so both count.
    EXPECT_EQ(KeyboardSelector::CountWhiteKeys(36, 61), 36);
    EXPECT_EQ(KeyboardSelector::CountWhiteKeys(60, 13), 8);
    EXPECT_EQ(KeyboardSelector::CountWhiteKeys(64, 2), 2);
    KeyboardSelector* z = One();
    ASSERT_NE(z, nullptr) << Error();
    // White keys are not all equally wide: the first takes 9 pixels, the next 10, and the last
    // ends at 359, one short of the component's width.
    EXPECT_EQ(z->GetKeyRect(36), juce::Rectangle<int>(0, 0, 9, 100));
    EXPECT_EQ(z->GetKeyRect(38), juce::Rectangle<int>(9, 0, 10, 100));
    EXPECT_EQ(z->GetKeyRect(96).getRight(), 359);
    // bw = 7; C# centred at 9.5, F# at 39, G# at 50, A# at 61 (edges rounded outwards).
    EXPECT_EQ(z->GetKeyRect(37), juce::Rectangle<int>(6, 0, 7, 50));
    // With a width of 7 centred at 39, F# runs from 35.5 to 42.5, and rounding outwards gives 35
    // to 43, 8 pixels. C# at 9.5 falls on whole pixels, 6 to 13, and stays at 7.
    EXPECT_EQ(z->GetKeyRect(42), juce::Rectangle<int>(35, 0, 8, 50));
    EXPECT_EQ(z->GetKeyRect(44), juce::Rectangle<int>(46, 0, 8, 50));
    EXPECT_EQ(z->GetKeyRect(46), juce::Rectangle<int>(57, 0, 8, 50));
    // x only: over a black key's span the black key wins; past the end, the note after the last.
    struct Case
    {
        std::int32_t x;
        std::int32_t note;
    };
    // The x of 5 and 7 lie on either side of C#'s left edge at 6. The result is not limited to
    // existing keys: 500 gives 97, which this keyboard does not have.
    for (const Case& c : {Case{0, 36}, Case{5, 36}, Case{7, 37}, Case{14, 38}, Case{27, 40}, Case{38, 42}, Case{358, 96},
                          Case{500, 97}})
        EXPECT_EQ(z->NoteAtX(c.x), c.note) << c.x;
}

TEST_F(KeyboardSelectorTest, APressPicksTheHandleByItsDistanceToTheZoneEdges)
{
    // The root role is left out, so that no root marker can take the pointer before the zone's
    // handles do.
    KeyboardSelector* z = One(R"(first-key="36" nb-keys="61")", Roles(false));
    ASSERT_NE(z, nullptr) << Error();
    struct Case
    {
        std::int32_t start, end, note, mode;
    };
    // A distance equal to the limit still takes the handle, and anything above it on both sides
    // moves the zone. The limit depends on the zone: in 50 ... 69 a distance of 4 takes the end,
    // while in 50 ... 58 a distance of 3 from the start already moves.
    const Case cases[] = {
        {50, 69, 40, KeyboardSelector::kStart}, // below the zone
        {50, 69, 74, KeyboardSelector::kEnd},   // above it
        {50, 69, 53, KeyboardSelector::kStart}, // 3 from the start, 16 from the end
        {50, 69, 60, KeyboardSelector::kMove},  // 10 from the start
        {50, 69, 65, KeyboardSelector::kEnd},   // 4 from the end
        {50, 58, 53, KeyboardSelector::kMove},  // t = 2: a = 3, b = 5
        {50, 58, 57, KeyboardSelector::kEnd},   // a = 7, b = 1
        {50, 58, 52, KeyboardSelector::kStart}, // a = 2 = t
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + "..." + std::to_string(c.end) + " at " + std::to_string(c.note));
        SetZone(c.start, c.end);
        ASSERT_EQ(z->GetZoneStart(), c.start);
        // Hovering is enough to set the drag mode, so the choice can be read without a press,
        // which would also edit the zone.
        z->mouseMove(Event(*z, c.note));
        EXPECT_EQ(z->GetDragMode(), c.mode);
    }
    // A press inside the root marker takes the root.
    KeyboardSelector* rooted = One();
    ASSERT_NE(rooted, nullptr) << Error();
    SetZone(50, 69);
    // Note 60 in this same zone gave kMove without a root, so a result of kRoot shows that the
    // marker goes before the zone's handles.
    mTable.SetValue(0, kRoot, 60.0f / 127.0f);
    ASSERT_FALSE(rooted->GetRootMarker().isEmpty());
    rooted->mouseMove(MouseEventAt(*rooted, static_cast<float>(rooted->GetRootMarker().getCentreX()),
                                   static_cast<float>(rooted->GetRootMarker().getCentreY())));
    EXPECT_EQ(rooted->GetDragMode(), KeyboardSelector::kRoot);
}

TEST_F(KeyboardSelectorTest, AHandleDragHoldsOneGesturePerParameterUntilTheReleaseInOneUndoStep)
{
    KeyboardSelector* z = One();
    ASSERT_NE(z, nullptr) << Error();
    SetZone(50, 69);
    std::vector<std::pair<int, int>> zones;
    z->mActiveZoneDragged.connect([&](int a, int b) { zones.emplace_back(a, b); });
    mTable.journal.clear();
    // Note 52 is 2 from the start, so the press takes the start handle and moves it there at once,
    // before any drag.
    z->mouseDown(Event(*z, 52));
    z->mouseDrag(Event(*z, 48));
    z->mouseDrag(Event(*z, 45));
    EXPECT_TRUE(History().IsTransactionOpen());
    // Two drags have been written by now, yet there is one begin and no end: the keyboard
    // remembers which parameters it has opened. The last note is not part of this drag and gets no
    // gesture.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 10"}));
    EXPECT_EQ(z->GetOpenGestures(), (std::set<std::int32_t>{kFirst}));
    z->mouseUp(Event(*z, 45));
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 10", "end 10"}));
    EXPECT_FLOAT_EQ(mTable.Get(kFirst).value, 45.0f / 127.0f);
    EXPECT_EQ(z->GetZoneStart(), 45);
    EXPECT_FALSE(History().IsTransactionOpen());
    // The first entry comes from the press and the final one from the release. It reports 127 and
    // 0, a first note above the last, to tell listeners that no zone is being dragged any more.
    EXPECT_EQ(zones, (std::vector<std::pair<int, int>>{{52, 69}, {48, 69}, {45, 69}, {127, 0}}));

    // A move: both parameters, each opened once, closed at the release.
    mTable.journal.clear();
    // The zone is now 45 ... 69, and 57 is 12 from either edge, far enough from both to move the
    // whole zone.
    z->mouseDown(Event(*z, 57));
    ASSERT_EQ(z->GetDragMode(), KeyboardSelector::kMove);
    z->mouseDrag(Event(*z, 59));
    z->mouseDrag(Event(*z, 62));
    z->mouseUp(Event(*z, 62));
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 10", "begin 11", "end 10", "end 11"}));
    // A move is measured from the pressed note: 62 - 57 = 5, which takes 45 to 50 and 69 to 74.
    EXPECT_EQ(z->GetZoneStart(), 50);
    EXPECT_EQ(z->GetZoneEnd(), 74);
}

TEST_F(KeyboardSelectorTest, ARootDragStaysARootDragOutsideTheMarker)
{
    KeyboardSelector* z = One();
    ASSERT_NE(z, nullptr) << Error();
    SetZone(50, 69);
    mTable.SetValue(0, kRoot, 60.0f / 127.0f);
    std::vector<int> roots;
    z->mRootNoteDragged.connect([&](int root) { roots.push_back(root); });
    mTable.journal.clear();
    // The rectangle is copied before the press, because the marker follows the root as it is
    // dragged.
    const juce::Rectangle<int> marker = z->GetRootMarker();
    z->mouseDown(MouseEventAt(*z, static_cast<float>(marker.getCentreX()), static_cast<float>(marker.getCentreY())));
    ASSERT_EQ(z->GetDragMode(), KeyboardSelector::kRoot);
    // Towards the zone's end, where a hovering pointer would take the end handle.
    z->mouseDrag(Event(*z, 62));
    // Note 65 is 4 from the zone's end, a distance at which hovering gives kEnd. The mode chosen
    // at the press must hold, or this step would write the last note.
    z->mouseDrag(Event(*z, 65));
    z->mouseUp(Event(*z, 65));
    EXPECT_EQ(z->GetRootNote(), 65);
    EXPECT_EQ(z->GetZoneEnd(), 69);
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 12", "end 12"}));
    // The press reports the root it took, unchanged.
    EXPECT_EQ(roots, (std::vector<int>{60, 62, 65, 255}));
}

TEST_F(KeyboardSelectorTest, AMoveStopsWhereTheZoneMeetsNote127)
{
    KeyboardSelector* z = One(R"(first-key="0" nb-keys="128")", Roles(false));
    ASSERT_NE(z, nullptr) << Error();
    SetZone(100, 120);
    z->mouseDown(Event(*z, 110));
    ASSERT_EQ(z->GetDragMode(), KeyboardSelector::kMove);
    // The drag asks for 10 notes up, which would end at 130. It gets 7, for both edges alike, so
    // the zone keeps its length of 20 and is not squeezed against the top.
    z->mouseDrag(Event(*z, 120));
    z->mouseUp(Event(*z, 120));
    EXPECT_EQ(z->GetZoneStart(), 107);
    EXPECT_EQ(z->GetZoneEnd(), 127);
}

TEST_F(KeyboardSelectorTest, TheModelKeepsTheZoneInOrderAndTheSlotsWriteInGestures)
{
    KeyboardSelector* z = One();
    ASSERT_NE(z, nullptr) << Error();
    SetZone(50, 60);
    mTable.journal.clear();
    // A first note above the last pulls the last along, in a gesture of its own.
    mTable.SetValue(0, kFirst, 70.0f / 127.0f);
    EXPECT_EQ(z->GetZoneStart(), 70);
    EXPECT_EQ(z->GetZoneEnd(), 70);
    // Parameter 10 was written from outside and has no gesture. The keyboard opens one just for
    // the correction it writes itself.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 11", "end 11"}));
    EXPECT_FLOAT_EQ(mTable.Get(kLast).value, 70.0f / 127.0f);

    struct Case
    {
        const char* slot;
        int a, b;
        int start, end;
    };
    // The arguments count by their low byte: 0x128 is 0x28 = 40, and 0x1FF is 255. A start above
    // 127 becomes 127 and an end above it becomes 0, which is why 200 for both gives 127 and 0,
    // the empty zone. The pair 40 and 0 is kept as it is: a slot's end below its start is not
    // pulled along.
    for (const Case& c : {Case{"SetActiveNote", 200, 200, 127, 0}, Case{"SetActiveZone", 40, 90, 40, 90},
                          Case{"SetActiveZone", 0x128, 0x1FF, 40, 0}, Case{"SetActiveNote", 64, 64, 64, 64}})
    {
        SCOPED_TRACE(std::string(c.slot) + " " + std::to_string(c.a));
        mTable.journal.clear();
        // The two slots have different signatures, so each needs its own cast; b is not used for
        // the slot with one note.
        if (std::string(c.slot) == "SetActiveNote")
            ASSERT_TRUE(InvokeSlot<void(int)>(*z, c.slot, c.a));
        else
            ASSERT_TRUE(InvokeSlot<void(int, int)>(*z, c.slot, c.a, c.b));
        EXPECT_EQ(z->GetZoneStart(), c.start);
        EXPECT_EQ(z->GetZoneEnd(), c.end);
        EXPECT_TRUE(Balanced(GestureLines(mTable)));
        EXPECT_FALSE(GestureLines(mTable).empty());
    }
    // Colours as hexadecimal ARGB; text that is none gives the no-colour value.
    ASSERT_TRUE(InvokeSlot<void(const std::string&)>(*z, "SetAllPressedColor", std::string("FF112233")));
    // One text sets the pressed colours of white and black keys, active and inactive; one of each
    // kind is looked at here.
    EXPECT_EQ(z->GetAttributes().mWhitePressedActive, juce::Colour(0xFF112233u));
    EXPECT_EQ(z->GetAttributes().mBlackPressedInactive, juce::Colour(0xFF112233u));
    ASSERT_TRUE(InvokeSlot<void(const std::string&)>(*z, "SetBlackActiveColor", std::string("nonsense")));
    // The value has an alpha of 0, so a key painted with it is fully transparent.
    EXPECT_EQ(z->GetAttributes().mBlackActive, juce::Colour(0x00FFFFFFu));
}

TEST_F(KeyboardSelectorTest, ARealKeyboardPlaysTheKeyUnderTheMouseAndReleasesItEveryWay)
{
    // The gesture of a press is cut: released key, closed gestures and undo step.
    std::unique_ptr<UI::SmartComponent>& root = mRoot;
    // The closing road has to destroy the editor from inside a closure, and reaches the fixture's
    // owners through these references.
    std::unique_ptr<WidgetBuilder>& builder = mBuilder;
    struct Road
    {
        const char* name;
        std::function<void(KeyboardSelector&)> end;
    };
    const Road roads[] = {
        {"released", [this](KeyboardSelector& z) { z.mouseUp(Event(z, 43)); }},
        {"disabled", [](KeyboardSelector& z) { z.setEnabled(false); }},
        {"hidden", [](KeyboardSelector& z) { z.OnShowingChanged(false); }},
        {"closed", [&](KeyboardSelector&) {
             // The builder goes first because it works on the root component, which it does not
             // own.
             builder.reset();
             root.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        KeyboardSelector* z = One(R"(first-key="36" nb-keys="61" is-real-kbd="1")", Roles(false, true));
        ASSERT_NE(z, nullptr) << Error();
        // A value of 0.4 counts as pressed although it is below one half. This key is held by the
        // host and not by the mouse, so the roads below must leave it alone.
        mTable.SetValue(0, kPressed + 9, 0.4f); // the host holds A2
        EXPECT_TRUE(z->IsPressed(45));
        mTable.journal.clear();
        z->mouseDown(Event(*z, 40));
        EXPECT_FLOAT_EQ(mTable.Get(kPressed + 4).value, 1.0f);
        EXPECT_EQ(z->GetPressedKey(), 40);
        z->mouseDrag(Event(*z, 43));
        // Within one press the old key is released as the new one sounds: note 40 is id 24 and
        // note 43 is id 27. Both belong to the same undo step, which stays open until the press
        // ends.
        EXPECT_FLOAT_EQ(mTable.Get(kPressed + 4).value, 0.0f);
        EXPECT_FLOAT_EQ(mTable.Get(kPressed + 7).value, 1.0f);
        EXPECT_TRUE(History().IsTransactionOpen());
        // On the closed road the keyboard no longer exists after this call, so the checks that
        // follow read the parameter table and the history and never touch z.
        road.end(*z);
        EXPECT_FLOAT_EQ(mTable.Get(kPressed + 7).value, 0.0f);
        EXPECT_TRUE(Balanced(GestureLines(mTable)));
        // Four lines are one begin and one end for each of the two keys played. A release of the
        // host's A2 as well would make it more.
        EXPECT_EQ(GestureLines(mTable).size(), 4u);
        EXPECT_FALSE(History().IsTransactionOpen());
    }
}

TEST_F(KeyboardSelectorTest, AZoneOverEveryKeyHidesTheKeyboardOnlyWhenItReachesPastTheLast)
{
    KeyboardSelector* z = One(R"(first-key="36" nb-keys="61" dontDisplayIfAllRangeAvailable="1")");
    ASSERT_NE(z, nullptr) << Error();
    const auto painted = [&] {
        const juce::Image image = PaintImage(360, 100, [&](juce::Graphics& g) { z->Draw(g); });
        // The point lies in the lowest white key, left of C# and below the black keys. Neither of
        // the white colours given in the XML is this grey, so finding it means that no key was
        // painted there.
        return image.getPixelAt(5, 80) != juce::Colour(0xFFD8D8D8u);
    };
    SetZone(0, 127);
    EXPECT_FALSE(painted());
    // This zone covers all 61 keys exactly and the keyboard is still drawn. To hide it, the zone
    // has to go beyond note 96, as 127 does.
    SetZone(36, 96);
    EXPECT_TRUE(painted());
}

} // namespace
} // namespace Velquin::Testing
