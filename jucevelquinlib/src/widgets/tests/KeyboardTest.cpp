// The image keyboard built from GUI XML over a key folder drawn here: the folder's names, the keys and their
// layout, velocities by height, drags from key to key, and notes released when the gesture is cut.
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include "jucevelquinlib/src/widgets/Keyboard.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Keyboard;
using JuceVelquinLib::KeyboardKey;

// Image files are drawn into a temporary GUI folder, a keyboard is built over them, and its keys
// are then driven by direct mouse calls. What was played is read from the parameters and from the
// journal, where a key is known by its id, this number plus its distance from note 60: note 62 is
// "102". The folder must be written before the keyboard is built, since keys, positions and sizes
// come from the files.
constexpr std::int32_t kFirstId = 100;

// One key image file: note, x in its name, size, and whether it is the pressed image.
struct KeyFile
{
    // The x goes into the file name alone and does not alter the drawing, while the width is the
    // real width of the image. The keyboard has to combine both to place a key.
    std::int32_t note;
    int x;
    int width;
    bool down = false;
};

// C4 ... F4 with overlapping black keys; every image is the keyboard's 100 pixels tall, a black key drawn
// on its upper 60 only (transparent below, so that clicks there reach the white keys).
std::vector<KeyFile> SixKeys()
{
    // The white keys cover 0 to 20, 23 to 43, 47 to 67 and 70 to 90, which leaves gaps of 3, 4 and
    // 3 pixels. The spacing test depends on these numbers.
    const std::vector<std::pair<std::int32_t, int>> places = {{60, 0}, {61, 14}, {62, 23}, {63, 39}, {64, 47}, {65, 70}};
    // Each note adds its up image and then its down image, so the up image of the n-th note is at
    // index 2n. The test of bad folders removes one by that index.
    std::vector<KeyFile> files;
    for (const auto& [note, x] : places)
        for (const bool down : {false, true})
            files.push_back({note, x, JuceVelquinLib::IKeyboard::IsBlackNote(note) ? 12 : 20, down});
    return files;
}

// Each note from 60 to 65 has a parameter of its own. The helpers translate notes into ids, so
// that the tests can speak of notes throughout.
class KeyboardTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::int32_t note = 60; note < 66; ++note)
            AddParam(kFirstId + note - 60, "Key" + std::to_string(note));
    }

    void WriteFolder(const std::string& folder, const std::vector<KeyFile>& files, bool info = true)
    {
        // Several folders can stand side by side in one test, and the img-path attribute chooses
        // between them.
        mEnv.MakeDir("gui/" + folder);
        if (info)
            mEnv.WriteFile("gui/" + folder + "/info.txt", "never read");
        for (const KeyFile& file : files)
        {
            const bool black = JuceVelquinLib::IKeyboard::IsBlackNote(file.note);
            // The name carries all that the keyboard learns about a key besides its size: a
            // pressed C# at 14 in "keys" becomes keys/key_down_61_bounds_14.png.
            const std::string name = folder + "/key_" + (file.down ? "down" : "up") + "_" +
                                     std::to_string(file.note) + "_bounds_" + std::to_string(file.x) + ".png";
            WriteImage(name, file.width, 100, [&](juce::Graphics& g) {
                g.setColour(black ? juce::Colour(file.down ? 0xFF505058u : 0xFF101014u)
                                  : juce::Colour(file.down ? 0xFFC8C0E0u : 0xFFF4F2EEu));
                g.fillRect(0, 0, file.width, black ? 60 : 100);
            });
        }
    }

    Keyboard* One(const std::string& attributes = R"(img-path="keys" midi-first="60" nb-keys="6")")
    {
        // Only the first key's parameter is named. The keys above it take the parameters that
        // follow, so the order in which SetUp() adds them matters.
        if (!Build(R"(<keyboard title="K" x="0" y="0" w="90" h="100" param="Key60" )" + attributes + "/>"))
            return nullptr;
        return Find<Keyboard>("K");
    }

    std::vector<std::string> Edits(std::int32_t note) const
    {
        const std::string id = std::to_string(kFirstId + note - 60);
        std::vector<std::string> edits;
        // The space after the id keeps a longer id with the same beginning from matching. The
        // order of the lines is kept, so a begin, set and end can be compared as a sequence.
        for (const std::string& line : mTable.journal)
            if (line == "begin " + id || line == "end " + id || line.rfind("set " + id + " ", 0) == 0)
                edits.push_back(line);
        return edits;
    }

    float Value(std::int32_t note) { return mTable.Get(kFirstId + note - 60).value; }

    static std::string Set(std::int32_t note, const std::string& value)
    {
        // The value is text exactly as the journal prints it, with six significant digits:
        // velocity 63 is 63 / 127 and must be given as "0.496063".
        return "set " + std::to_string(kFirstId + note - 60) + " " + value + " notify";
    }
    static std::vector<std::string> Gesture(std::int32_t note, const std::string& value)
    {
        const std::string id = std::to_string(kFirstId + note - 60);
        // A note is one complete gesture when it starts and another when it ends. The gesture is
        // not held open while the key is down, so a cut press can leave a note sounding but no
        // gesture open.
        return {"begin " + id, Set(note, value), "end " + id};
    }
};

TEST_F(KeyboardTest, TheFolderGivesOneKeyPerNoteBoundInNoteOrderAndPlacedFromItsNames)
{
    std::vector<KeyFile> files = SixKeys();
    // Outside the range: ignored.
    files.push_back({59, 0, 20});
    files.push_back({66, 90, 20});
    WriteFolder("keys", files);
    // This file could not be loaded as an image and its name does not follow the key pattern, so
    // the build succeeds only if it is passed over. The same goes for the folder below, whose name
    // begins like a key's.
    mEnv.WriteFile("gui/keys/info_notes.png", "not an image");
    mEnv.MakeDir("gui/keys/key_folder_inside");
    Keyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    // Twelve images within the range make six keys, because the up and down images of a note
    // belong to one key. The images of 59 and 66 are not counted.
    ASSERT_EQ(keyboard->GetKeys().size(), 6u);
    std::int32_t index = 0;
    for (const auto& [note, info] : keyboard->GetKeys())
    {
        SCOPED_TRACE(note);
        ASSERT_NE(info.key, nullptr);
        EXPECT_EQ(info.key->getName().toStdString(), "K_" + std::to_string(note));
        // The map is walked in rising note order, so the running index is also the distance from
        // the first parameter. A key bound in the order of the directory listing would fail here.
        EXPECT_EQ(info.key->GetParameterController(-1)->GetParamId(), kFirstId + index);
        EXPECT_EQ(info.key->getParentComponent(), keyboard);
        EXPECT_EQ(info.key->getHeight(), 100);
        ++index;
    }
    // The x comes from the file name and the size from the image.
    EXPECT_EQ(keyboard->GetKey(62)->getBounds(), juce::Rectangle<int>(23, 0, 20, 100));
    EXPECT_EQ(keyboard->GetKey(63)->getBounds(), juce::Rectangle<int>(39, 0, 12, 100));
    EXPECT_TRUE(keyboard->GetSoundingNotes().empty());
}

TEST_F(KeyboardTest, PositionsAreScaledAndMeasuredFromTheFirstKey)
{
    std::vector<KeyFile> files = SixKeys();
    // The positions become 101 for C, 147 for D and 241 for F, so that halving them leaves half
    // pixels to deal with.
    for (KeyFile& file : files)
        file.x = file.x * 2 + 101;
    WriteFolder("keys", files);
    Keyboard* keyboard = One(R"(img-path="keys" midi-first="60" nb-keys="6" scale-keys-pos-x="0.5")");
    ASSERT_NE(keyboard, nullptr) << Error();
    // 101 * 0.5 = 50 is the first key's x, taken off every key.
    EXPECT_EQ(keyboard->GetLeftOffset(), 50);
    EXPECT_EQ(keyboard->GetKey(60)->getX(), 0);
    // D's 147 * 0.5 is 73.5, and 23 is left once the first key's offset is taken off, the same
    // place as in the unscaled folder.
    EXPECT_EQ(keyboard->GetKey(62)->getX(), 23);
    EXPECT_EQ(keyboard->GetKey(65)->getX(), 70);
}

TEST_F(KeyboardTest, TransparencyBringsTheLowerHalfForward)
{
    WriteFolder("keys", SixKeys());
    for (const bool transparency : {false, true})
    {
        SCOPED_TRACE(transparency);
        Keyboard* keyboard =
            One(std::string(R"(img-path="keys" midi-first="60" nb-keys="6" transparency=")") + (transparency ? "1" : "0") +
                "\"");
        ASSERT_NE(keyboard, nullptr) << Error();
        // Higher index: nearer the front. Without transparency each key goes behind the ones before it; with
        // it the lower half comes forward, each in front of the one before it, over the upper half.
        const auto z = [&](std::int32_t note) { return keyboard->getIndexOfChildComponent(keyboard->GetKey(note)); };
        // Comparing with == checks both directions in one line. From the front, the order is 60 to
        // 65 without transparency, and 62, 61, 60, 63, 64, 65 with it. JUCE offers a click to the
        // frontmost child first, so this order decides which of two overlapping keys gets it.
        EXPECT_EQ(z(60) > z(61), !transparency);
        EXPECT_EQ(z(61) > z(62), !transparency);
        EXPECT_GT(z(62), z(63));
        EXPECT_GT(z(63), z(64));
        EXPECT_GT(z(64), z(65));
    }
}

TEST_F(KeyboardTest, AdjustedSpacingEvensTheWhiteGapsByNarrowingTheLeftKey)
{
    // White gaps of 3 (C-D), 4 (D-E) and 3 (E-F).
    std::vector<KeyFile> files = SixKeys();
    WriteFolder("keys", files);
    struct Case
    {
        std::string attributes;
        int c, d, e;
    };
    // A white key's width becomes its old width plus its gap less the gap wanted. With 5 wanted, C
    // is 20 + 3 - 5 = 18 and D is 20 + 4 - 5 = 19. Without a minimum the gaps settle at 3, so D
    // grows to 21. When adjust-spacing is 0 the minimum has no effect.
    const Case cases[] = {{R"(adjust-spacing="1")", 20, 21, 20},
                          {R"(adjust-spacing="1" minimal-spacing="5")", 18, 19, 18},
                          {R"(adjust-spacing="0" minimal-spacing="5")", 20, 20, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Keyboard* keyboard = One(R"(img-path="keys" midi-first="60" nb-keys="6" )" + c.attributes);
        ASSERT_NE(keyboard, nullptr) << Error();
        EXPECT_EQ(keyboard->GetKey(60)->getWidth(), c.c);
        EXPECT_EQ(keyboard->GetKey(62)->getWidth(), c.d);
        EXPECT_EQ(keyboard->GetKey(64)->getWidth(), c.e);
        // F is the last white key and has no gap at its right, so its width stays.
        EXPECT_EQ(keyboard->GetKey(65)->getWidth(), 20);
    }
}

TEST_F(KeyboardTest, VelocityFollowsTheHeightOfTheClickOnWhiteAndBlackKeys)
{
    WriteFolder("keys", SixKeys());
    Keyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    struct Case
    {
        std::int32_t note;
        int y;
        int velocity;
        std::string value;
    };
    // On a white key the velocity is 127 times the height fraction, cut to a whole number: 25 of
    // 100 gives 31.75, so 31. A black key reaches 127 at half its height, so 25 gives 63, and 80
    // is held at 127. The top of a key gives 1 and not 0, because a value of 0 is how a note is
    // released.
    const Case cases[] = {
        {60, 0, 1, "0.00787402"},    {60, 100, 127, "1"},       {60, 25, 31, "0.244094"},
        {62, 50, 63, "0.496063"},    {61, 50, 127, "1"},        {61, 25, 63, "0.496063"},
        {63, 0, 1, "0.00787402"},    {63, 80, 127, "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.note) + " at " + std::to_string(c.y));
        KeyboardKey* key = keyboard->GetKey(c.note);
        mTable.journal.clear();
        key->mouseDown(MouseEventAt(*key, 5, static_cast<float>(c.y)));
        // The parameter gets velocity / 127, so 31 appears as 0.244094. The whole gesture is
        // already closed when mouseDown returns.
        EXPECT_EQ(Edits(c.note), Gesture(c.note, c.value));
        EXPECT_TRUE(key->GetToggleState());
        // The map goes from the key that was pressed to the note that sounds. For a plain click
        // they are the same; a drag makes them differ.
        EXPECT_EQ(keyboard->GetSoundingNotes().at(c.note), c.note);
        mTable.journal.clear();
        key->mouseUp(MouseEventAt(*key, 5, static_cast<float>(c.y)));
        EXPECT_EQ(Edits(c.note), Gesture(c.note, "0"));
        EXPECT_FALSE(key->GetToggleState());
        EXPECT_TRUE(keyboard->GetSoundingNotes().empty());
    }
    const bool black = true;
    // The second argument chooses the plain rule for a black key, so that 25 of 100 gives 31 as on
    // a white one; without it the half-height rule gives 63. Drags use the plain rule.
    EXPECT_EQ(keyboard->GetVelocityFromPosition(black, true, 25, 100), 31);
    EXPECT_EQ(keyboard->GetVelocityFromPosition(black, false, 25, 100), 63);
    // A height of 0 would mean a division by zero, and gives the full velocity instead.
    EXPECT_EQ(keyboard->GetVelocityFromPosition(false, false, 5, 0), 127);
}

TEST_F(KeyboardTest, ADragMovesTheNoteToTheKeyUnderTheMouseAndTheReleaseEndsTheLastOne)
{
    WriteFolder("keys", SixKeys());
    Keyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    // JUCE sends the drags and the release to the component that took the press, so all events of
    // this test go to C, in C's coordinates. C sits at x = 0, so these are the keyboard's
    // coordinates too.
    KeyboardKey* c = keyboard->GetKey(60);
    c->mouseDown(MouseEventAt(*c, 5, 80));
    ASSERT_GT(Value(60), 0.0f);
    mTable.journal.clear();
    // Onto D below the black keys: C released, D played by the drag's height.
    c->mouseDrag(MouseEventAt(*c, 30, 50));
    EXPECT_EQ(Edits(60), Gesture(60, "0"));
    EXPECT_EQ(Edits(62), Gesture(62, "0.496063"));
    // The entry stays under 60, the pressed key, while its note changes to 62. The release arrives
    // at C and finds the note to end through this entry.
    EXPECT_EQ(keyboard->GetSoundingNotes().at(60), 62);
    // Over D again, then over nothing: the note stays.
    mTable.journal.clear();
    // The height has changed from 50 to 60, but the note does not start again: a drag within the
    // sounding key sends no new velocity.
    c->mouseDrag(MouseEventAt(*c, 31, 60));
    c->mouseDrag(MouseEventAt(*c, 300, 60));
    EXPECT_TRUE(mTable.journal.empty());
    // Onto D#'s upper part, by the plain rule: half its height gives 63, not 127.
    c->mouseDrag(MouseEventAt(*c, 45, 50));
    // The note left behind is released by its own gesture, so one press never holds two keys at
    // once.
    EXPECT_EQ(Edits(62), Gesture(62, "0"));
    EXPECT_EQ(Edits(63), Gesture(63, "0.496063"));
    mTable.journal.clear();
    c->mouseUp(MouseEventAt(*c, 45, 50));
    EXPECT_EQ(Edits(63), Gesture(63, "0"));
    // C was released when the drag left it, so the mouse-up that arrives at C must not write its
    // parameter a second time.
    EXPECT_TRUE(Edits(60).empty());
    for (std::int32_t note = 60; note < 66; ++note)
        EXPECT_EQ(Value(note), 0.0f) << note;
}

TEST_F(KeyboardTest, AKeyShowsPressedWhileItsParameterIsOnAndTakesItsPressedGeometry)
{
    std::vector<KeyFile> files = SixKeys();
    // Only the pressed image of F is made wider, so the key's width tells which of the two images
    // its bounds come from.
    for (KeyFile& file : files)
        if (file.note == 65 && file.down)
            file.width = 24;
    WriteFolder("keys", files);
    Keyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    KeyboardKey* f = keyboard->GetKey(65);
    // This is a change from outside, with no mouse involved. Any value above 0 shows the key
    // pressed, 0.3 as well.
    mTable.SetValue(0, kFirstId + 5, 0.3f);
    EXPECT_TRUE(f->GetToggleState());
    EXPECT_EQ(f->getBounds(), juce::Rectangle<int>(70, 0, 24, 100));
    mTable.SetValue(0, kFirstId + 5, 0.0f);
    EXPECT_FALSE(f->GetToggleState());
    // The bounds have to return to those of the up image, or the key would stay 4 pixels too wide
    // after its first note.
    EXPECT_EQ(f->getBounds(), juce::Rectangle<int>(70, 0, 20, 100));
    // The host's click on a key is no note: only mouse gestures play.
    EXPECT_TRUE(keyboard->GetSoundingNotes().empty());
}

TEST_F(KeyboardTest, NotesHeldWhenTheKeyboardIsDisabledRebuiltOrClosedAreReleased)
{
    WriteFolder("keys", SixKeys());
    struct Road
    {
        const char* name;
        std::function<void(Keyboard&)> cut;
    };
    // The closures reach the fixture through these (GCC refuses protected members inside them).
    std::unique_ptr<UI::SmartComponent>& root = mRoot;
    std::unique_ptr<WidgetBuilder>& builder = mBuilder;
    // The first two roads disable the keyboard itself or its parent, the third builds the keys
    // again inside a living keyboard, and the last destroys everything, with the builder dropped
    // before the root it works on.
    const Road roads[] = {
        {"disabled", [](Keyboard& k) { k.setEnabled(false); }},
        {"parent disabled", [&root](Keyboard&) { root->setEnabled(false); }},
        {"rebuilt", [](Keyboard& k) { k.InitAsynchronouslyAtTheEnd(); }},
        {"closed", [&](Keyboard&) {
             builder.reset();
             root.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        // Every round starts with a fresh keyboard, since a road may leave the previous one
        // disabled or destroyed.
        Keyboard* keyboard = One();
        ASSERT_NE(keyboard, nullptr) << Error();
        KeyboardKey* d = keyboard->GetKey(62);
        d->mouseDown(MouseEventAt(*d, 5, 90));
        ASSERT_GT(Value(62), 0.0f);
        mTable.journal.clear();
        // The keyboard and the key may be gone after this call, so the checks below use only the
        // journal and the parameter table.
        road.cut(*keyboard);
        // The comparison is with one exact gesture, so a note released twice, once by the key and
        // once by the keyboard, would fail too.
        EXPECT_EQ(Edits(62), Gesture(62, "0"));
        EXPECT_EQ(Value(62), 0.0f);
    }
}

TEST_F(KeyboardTest, ANoteWithoutAKeyIsLoggedAndNotPlayed)
{
    WriteFolder("keys", SixKeys());
    Keyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    // The capture names the log channels and the level it needs, and has to exist before the calls
    // whose messages are looked for.
    LogCapture log("midi debug\ngui_event debug\n");
    mTable.journal.clear();
    // The arguments are the note, its velocity and the pressed key it belongs to. Note 72 has no
    // key here, so nothing may be recorded under 60 either.
    keyboard->NoteOnMouse(72, 100, 60);
    // No note was started from key 61, so there is nothing to release and the call only logs.
    keyboard->NoteOffMouse(61);
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_TRUE(keyboard->GetSoundingNotes().empty());
    EXPECT_TRUE(log.Contains("Midi Note sent not enabled on Keyboard"));
    EXPECT_TRUE(log.Contains("[LOG] ## inKeyNum = 72"));
    EXPECT_TRUE(log.Contains("[LOG] ## inParentKey = 61"));
    // Velocity 64 is logged as the parameter's value, 64 / 127 = 0.503937.
    keyboard->NoteOnMouse(64, 64, 60);
    EXPECT_TRUE(log.Contains("Keyboard key clicked, param:Key64 velocity:0.503937"));
    // The release names the pressed key, 60, and not the note, 64, which is found through the
    // sounding notes.
    keyboard->NoteOffMouse(60);
    EXPECT_EQ(Value(64), 0.0f);
}

TEST_F(KeyboardTest, AClickOnADisabledKeyboardPlaysNothing)
{
    WriteFolder("keys", SixKeys());
    Keyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    keyboard->setEnabled(false);
    KeyboardKey* c = keyboard->GetKey(60);
    mTable.journal.clear();
    // The event is handed straight to the key, past JUCE's own check for disabled components, so
    // the widget itself has to refuse it.
    c->mouseDown(MouseEventAt(*c, 5, 50));
    c->mouseUp(MouseEventAt(*c, 5, 50));
    EXPECT_TRUE(Edits(60).empty());
}

TEST_F(KeyboardTest, BadFoldersAndAttributesAreRefusedWithTheirText)
{
    // The other folders start as copies of this valid set and get one fault each, so that the
    // fault alone explains the refusal.
    WriteFolder("keys", SixKeys());
    std::vector<KeyFile> badName = SixKeys();
    WriteFolder("bad", badName);
    // The name says "bound" where "bounds" is expected, and has one number too many.
    mEnv.WriteFile("gui/bad/key_up_60_bound_120_200.png", "x");
    WriteFolder("number", SixKeys());
    // Here the pattern is right, but "x6" is no number. The next folder has a number that is too
    // large for an int.
    mEnv.WriteFile("gui/number/key_up_x6_bounds_0.png", "x");
    WriteFolder("range", SixKeys());
    mEnv.WriteFile("gui/range/key_up_60_bounds_99999999999.png", "x");
    WriteFolder("underscores", SixKeys());
    // A name of separators alone has no parts to read, and must end in a refused build like the
    // others.
    mEnv.WriteFile("gui/underscores/___.png", "x");
    std::vector<KeyFile> noUp = SixKeys();
    // Images come in pairs of up and down from note 60, so index 4 is the third note's up image.
    // Its down image stays, so the note still counts as a key and the build fails only when the
    // missing picture is needed.
    noUp.erase(noUp.begin() + 4); // 62's up image
    WriteFolder("noup", noUp);
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    const std::string folder = mFolder;
    // The files are counted per note within the range asked for, not per image: 61 with 6 keys
    // finds 61 to 65, so 5, and 59 with 7 keys finds 60 to 65, so 6.
    const Case cases[] = {
        {R"(midi-first="60" nb-keys="6")", "Attribute (img-path) required not defined"},
        {R"(img-path="keys" nb-keys="6")", "Attribute (midi-first) required not defined"},
        {R"(img-path="keys" midi-first="60")", "Attribute (nb-keys) required not defined"},
        {R"(img-path="keys" midi-first="60" nb-keys="0")", "Keyboard K: nb-keys must be 1 or more (0)"},
        {R"(img-path="keys" midi-first="60" nb-keys="-3")", "Keyboard K: nb-keys must be 1 or more (-3)"},
        {R"(img-path="keys" midi-first="60" nb-keys="6" scale-keys-pos-x="1e300")",
         "Keyboard K: scale-keys-pos-x out of range (1e300)"},
        {R"(img-path="keys" midi-first="99999999999" nb-keys="6")",
         "Keyboard K: midi-first out of range (99999999999)"},
        {R"(img-path="keys" midi-first="60" nb-keys="7")",
         "Nb keys in xml (7) is different of nb resources files (6)"},
        {R"(img-path="keys" midi-first="61" nb-keys="6")",
         "Nb keys in xml (6) is different of nb resources files (5)"},
        {R"(img-path="keys" midi-first="59" nb-keys="7")",
         "Nb keys in xml (7) is different of nb resources files (6)"},
        {R"(img-path="bad" midi-first="60" nb-keys="6")",
         "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND " + folder +
             "/bad/key_up_60_bound_120_200.png"},
        {R"(img-path="number" midi-first="60" nb-keys="6")", "invalid stoi argument"},
        {R"(img-path="range" midi-first="60" nb-keys="6")", "stoi argument out of range"},
        {R"(img-path="noup" midi-first="60" nb-keys="6")", "Can't find image  for keyboard K"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(One(c.attributes), nullptr);
        // The text is searched for instead of compared, because the error may have more around it.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    EXPECT_EQ(One(R"(img-path="underscores" midi-first="60" nb-keys="6")"), nullptr);
    EXPECT_EQ(One(R"(img-path="missing" midi-first="60" nb-keys="6")"), nullptr);
    EXPECT_FALSE(Error().empty());
    // Only the second key's parameter is made discrete, so the refusal shows that more than the
    // parameter named in the XML is checked. The table keeps this change, so the step has to come
    // after all the cases that need usable parameters.
    mTable.Get(kFirstId + 1).items = {"Off", "On"};
    EXPECT_EQ(One(), nullptr);
    EXPECT_NE(Error().find("Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys "
                           "inactive due to a velocity < 0.5"),
              std::string::npos)
        << Error();
}

} // namespace
} // namespace Velquin::Testing
