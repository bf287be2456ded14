// The photographed keyboard over a key folder drawn here: the folder's names and their errors, the parts
// and their parameters, the neighbour shading that picks each part's image, velocities by height, the
// glissando, and held keys released wherever the gesture is cut.
#include "UndoWidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include "jucevelquinlib/src/widgets/EightPositionsKeyboard.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::EightPositionsKeyboard;
using JuceVelquinLib::EightPositionsKeyboardKey;

// The parameter of a note has the id kFirstId + note - 60, so note 62 (D) has id 102. Tests that
// write kFirstId + 2 mean D, and kFirstId + 4 means E.
constexpr std::int32_t kFirstId = 100;

// C4 ... E4 in image pixels: white keys 20 wide, black keys 12 wide and opaque on their upper 60 rows.
struct KeyPlace
{
    std::int32_t note;
    int x;
};
// Black keys overlap their white neighbours: note 61 covers x 14 to 26, over the end of note 60
// and the start of note 62. The last white key ends at 40 + 20 = 60, which is the total image
// width the tests expect.
const std::vector<KeyPlace> kPlaces = {{60, 0}, {61, 14}, {62, 20}, {63, 34}, {64, 40}};

// A test first calls WriteFolder, then One to build the keyboard over that folder, then Upper to
// get at a key part. Edits and Gesture are a pair: the first picks a note's lines out of the
// journal, the second makes the lines expected there.
class EightPositionsKeyboardTest : public UndoWidgetFixture
{
protected:
    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        // The XML names only Key60, and the keys after it are expected on the ids that follow, so
        // these ids must run without a gap. Six parameters exist for the five drawn keys, so a
        // range of six notes lacks a key folder and not a parameter.
        for (std::int32_t note = 60; note < 66; ++note)
            AddParam(kFirstId + note - 60, "Key" + std::to_string(note));
    }

    // A black image leaves its rows 60 to 99 unpainted and so transparent. The expected black key
    // ratio of 0.6 and the velocities on black keys rest on that.
    void WriteKeyImage(const std::string& path, bool black, int position)
    {
        WriteImage(path, black ? 12 : 20, 100, [&](juce::Graphics& g) {
            // A shade per position, so that a wrong image is no look-alike.
            const auto shade = static_cast<juce::uint8>(black ? 10 + position * 8 : 250 - position * 8);
            // For positions 1 to 8 black keys get shades 18 to 74 and white keys 242 down to 186,
            // so the two ranges never meet.
            g.setColour(juce::Colour(shade, shade, shade));
            g.fillRect(0, 0, black ? 12 : 20, black ? 60 : 100);
        });
    }

    // Key folders for the places; C4 also gets a front part. `positions` images per key.
    void WriteFolder(const std::vector<KeyPlace>& places = kPlaces, int positions = 8, const std::string& root = "keys8")
    {
        mEnv.MakeDir("gui/" + root);
        // A plain file beside the key folders must not disturb the scan. It is present in every
        // folder these tests build.
        mEnv.WriteFile("gui/" + root + "/info.txt", "never read");
        for (const KeyPlace& place : places)
        {
            const std::string folder = root + "/key_" + std::to_string(place.note);
            mEnv.MakeDir("gui/" + folder);
            const bool black = JuceVelquinLib::IKeyboard::IsBlackNote(place.note);
            // File names count positions from 1, while GetPositionIndex and mPositionPaths count
            // from 0: index 5 belongs to the file with pos_6 in its name.
            for (int n = 1; n <= positions; ++n)
            {
                const std::string tail = "pos_" + std::to_string(n) + "_x_" + std::to_string(place.x) + ".png";
                // Only note 60 uses the upper_ and lower_ names, which give it a front part. The
                // other keys use the plain form, for example key_63/pos_1_x_34.png, and have an
                // upper part alone.
                if (place.note == 60)
                {
                    WriteKeyImage(folder + "/upper_" + tail, false, n);
                    WriteKeyImage(folder + "/lower_" + tail, false, n);
                }
                else
                    WriteKeyImage(folder + "/" + tail, black, n);
            }
        }
    }

    // Returns null when the build fails, with the reason left in Error(), so the refusal tests
    // check both. The component is 120 by 200 and the key images span 60 by 100, so the keyboard
    // is drawn at twice its image size in both directions.
    EightPositionsKeyboard* One(const std::string& attributes = R"(img-path="keys8" midi-first="60" nb-keys="5")")
    {
        if (!BuildWithHistory(R"(<eight-positions-keyboard title="K" x="0" y="0" w="120" h="200" param="Key60" )" +
                              attributes + "/>"))
            return nullptr;
        return Find<EightPositionsKeyboard>("K");
    }

    // Reads the upper part through at(), which throws for a note that is not there, so callers
    // pass only notes that the keyboard holds.
    EightPositionsKeyboardKey* Upper(EightPositionsKeyboard& keyboard, std::int32_t note)
    {
        return keyboard.GetKeys().at(static_cast<std::uint32_t>(note)).upper;
    }

    // Returns the note's journal lines in the order they were written, leaving out the edits of
    // other keys. An empty result means the note's parameter was not touched since the journal was
    // last cleared.
    std::vector<std::string> Edits(std::int32_t note) const
    {
        const std::string id = std::to_string(kFirstId + note - 60);
        std::vector<std::string> edits;
        // The space after the id keeps a longer id with the same first digits from matching. The
        // begin and end lines hold nothing after the id, so they are compared whole.
        for (const std::string& line : mTable.journal)
            if (line == "begin " + id || line == "end " + id || line.rfind("set " + id + " ", 0) == 0)
                edits.push_back(line);
        return edits;
    }
    // For note 62 and value "0" this gives begin 102, set 102 0 notify, end 102: one complete edit
    // with a single write. The value is text because it is compared with the journal's printed
    // form.
    static std::vector<std::string> Gesture(std::int32_t note, const std::string& value)
    {
        const std::string id = std::to_string(kFirstId + note - 60);
        return {"begin " + id, "set " + id + " " + value + " notify", "end " + id};
    }
    float Value(std::int32_t note) { return mTable.Get(kFirstId + note - 60).value; }
};

TEST_F(EightPositionsKeyboardTest, TheFolderGivesKeysBoundInNoteOrderWithAFrontPartForWhiteKeysThatHaveOne)
{
    WriteFolder();
    // Beyond the range: skipped, files and all.
    mEnv.MakeDir("gui/keys8/key_65");
    // This name fits neither form of image name, and such a name inside the range fails the build.
    // A successful build therefore proves that the files of a key outside the range are not
    // parsed.
    mEnv.WriteFile("gui/keys8/key_65/garbage.png", "x");
    mEnv.WriteFile("gui/keys8/loose_file.png", "files beside the key folders are skipped");
    EightPositionsKeyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    ASSERT_EQ(keyboard->GetKeys().size(), 5u);
    std::int32_t k = 0;
    // The loop relies on the keys coming in rising note order, so k counts 0 to 4 beside notes 60
    // to 64 and gives the offset of each parameter id.
    for (const auto& [note, info] : keyboard->GetKeys())
    {
        SCOPED_TRACE(note);
        ASSERT_NE(info.upper, nullptr);
        EXPECT_EQ(info.upper->getName().toStdString(), "K_" + std::to_string(note) + "_Upper");
        EXPECT_EQ(info.upper->GetParameterController(-1)->GetParamId(), kFirstId + k);
        EXPECT_EQ(info.upper->mPositionPaths.size(), 8u);
        EXPECT_EQ(info.upper->getParentComponent(), &keyboard->GetTransformed());
        EXPECT_EQ(info.lower != nullptr, note == 60);
        ++k;
    }
    const auto& c = keyboard->GetKeys().at(60);
    EXPECT_EQ(c.lower->getName().toStdString(), "K_60_Lower");
    EXPECT_EQ(c.lower->GetParameterController(-1)->GetParamId(), kFirstId);
    EXPECT_EQ(keyboard->GetKeys().at(63).x[2], 34);
    // The widest reach is E's 40 + 20: scaled by 120 / 60 into the component.
    EXPECT_EQ(keyboard->GetTotalImageWidth(), 60);
    // The bounds of a part are in image pixels, and the scale lies in the transform of its parent.
    // Doubling x 20, width 20 and height 100 gives the 40, 40 and 200 checked next.
    EXPECT_EQ(Upper(*keyboard, 62)->getBounds(), juce::Rectangle<int>(20, 0, 20, 100));
    EXPECT_EQ(Upper(*keyboard, 62)->getBoundsInParent().transformedBy(keyboard->GetTransformed().getTransform()),
              juce::Rectangle<int>(40, 0, 40, 200));
}

TEST_F(EightPositionsKeyboardTest, BuildErrorsNameTheFaultOfTheFolderOrTheAttributes)
{
    struct Case
    {
        const char* what;
        const char* spoil; // a file ("/" ending: a folder) added under the folder
        const char* attributes;
        const char* error;
    };
    // The range check uses the last note, midi-first + nb-keys - 1, so 120 with 9 keys ends at 128
    // and is refused. With midi-first 59 or 60 and 6 keys the range is valid, but only five of its
    // notes have a folder.
    const Case cases[] = {
        {"too many keys", "", R"(midi-first="60" nb-keys="6")",
         "Nb keys in xml (6) is different of nb resources files (5)"},
        {"a key missing at the start", "", R"(midi-first="59" nb-keys="6")",
         "Nb keys in xml (6) is different of nb resources files (5)"},
        {"no midi-first", "", R"(nb-keys="5")", "Attribute (midi-first) required not defined"},
        {"no nb-keys", "", R"(midi-first="60")", "Attribute (nb-keys) required not defined"},
        {"no keys", "", R"(midi-first="60" nb-keys="0")",
         "EightPositionsKeyboard K: keys must be in [0,127] and nb-keys 1 or more (midi-first 60, nb-keys 0)"},
        {"past note 127", "", R"(midi-first="120" nb-keys="9")",
         "EightPositionsKeyboard K: keys must be in [0,127] and nb-keys 1 or more (midi-first 120, nb-keys 9)"},
        {"a name of neither form", "key_62/shadow.png", R"(midi-first="60" nb-keys="5")",
         "EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND "},
        {"a ninth position", "key_62/pos_9_x_20.png", R"(midi-first="60" nb-keys="5")",
         "EightPositionsKeyboard bitmap position not in 1..8 : "},
        {"position 0", "key_60/lower_pos_0_x_20.png", R"(midi-first="60" nb-keys="5")",
         "EightPositionsKeyboard bitmap position not in 1..8 : "},
        {"a position that is no number", "key_62/pos_a_x_20.png", R"(midi-first="60" nb-keys="5")",
         "invalid stoi argument"},
        {"a key folder without a note", "key/", R"(midi-first="60" nb-keys="5")", "invalid vector subscript"},
        {"a note that is no number", "key_x/", R"(midi-first="60" nb-keys="5")", "invalid stoi argument"},
    };
    // Each case gets a folder of its own, so a file added to spoil one case cannot affect the
    // next.
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = "keys8_" + std::to_string(index++);
        // Two images per key are enough here, because these cases are decided by names and counts
        // and never show a key.
        WriteFolder(kPlaces, 2, folder);
        const std::string spoil = c.spoil;
        // The empty test must come first, because back() on an empty string is undefined.
        if (!spoil.empty() && spoil.back() == '/')
            mEnv.MakeDir("gui/" + folder + "/" + spoil);
        else if (!spoil.empty())
            mEnv.WriteFile("gui/" + folder + "/" + spoil, "x");
        EXPECT_EQ(One("img-path=\"" + folder + "\" " + c.attributes), nullptr);
        // Searching backwards from position 0 can match only at the start, so this compares a
        // prefix. Some expected texts end where the message may go on with details of the file.
        EXPECT_EQ(Error().rfind(c.error, 0), 0u) << Error();
    }
    EXPECT_EQ(One(R"(midi-first="60" nb-keys="5")"), nullptr);
    EXPECT_EQ(Error(), "Attribute (img-path) required not defined");
}

TEST_F(EightPositionsKeyboardTest, AFolderThatIsNoKeyIsLoggedAndEndsTheScan)
{
    WriteFolder();
    // Sorted by name: "images" comes before the key folders, so none is read.
    mEnv.MakeDir("gui/keys8/images");
    // The capture must exist before One() runs, since the message is written during the build.
    LogCapture log("gui debug\n");
    EXPECT_EQ(One(), nullptr);
    EXPECT_TRUE(log.Contains("Folder found in EightPositionsKeyboard path is not a key : images"));
    // The count of 0 shows that the scan ended at the first foreign folder instead of passing over
    // it: skipping it would have found all five keys.
    EXPECT_EQ(Error(), "Nb keys in xml (5) is different of nb resources files (0)");
}

TEST_F(EightPositionsKeyboardTest, ADiscreteKeyParameterIsRefused)
{
    WriteFolder();
    // Giving the parameter items makes it discrete. It belongs to note 62 and not to the note
    // named in the XML, so the refusal must cover the parameters of later keys too. It has to be
    // set before the build.
    mTable.Get(kFirstId + 2).items = {"Off", "On"};
    EXPECT_EQ(One(), nullptr);
    EXPECT_EQ(Error(), "Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part of "
                       "the keys inactive due to a velocity < 0.5");
}

TEST_F(EightPositionsKeyboardTest, APressedKeyShadesItsRightNeighbour)
{
    WriteFolder();
    EightPositionsKeyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    struct Case
    {
        std::int32_t pressed;
        // The index is a sum of bits: 1 for the key itself pressed, 2 for the black key on its
        // left, 4 for the white key on its left. Pressing 61 gives note 62 index 2, and pressing
        // 62 gives note 64 index 4. A black key takes nothing from its neighbours in these rows.
        std::vector<std::pair<std::int32_t, std::int32_t>> positions; // note, position index
    };
    // D's right neighbour is D#: its left white key is E. C#'s is D. E has no right neighbour here.
    const Case cases[] = {
        {62, {{62, 1}, {63, 0}, {64, 4}}},
        {61, {{61, 1}, {62, 2}, {60, 0}}},
        {60, {{60, 1}, {61, 0}, {62, 4}}},
        {64, {{64, 1}, {63, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pressed);
        // Only the parameter is written here, without a mouse event, so the shading must follow
        // value changes from any source.
        mTable.SetValue(0, kFirstId + c.pressed - 60, 0.5f);
        for (const auto& [note, index] : c.positions)
        {
            EXPECT_EQ(Upper(*keyboard, note)->GetPositionIndex(), index) << note;
            EXPECT_EQ(Upper(*keyboard, note)->GetKeyPositionImagePath(index),
                      Upper(*keyboard, note)->mPositionPaths[static_cast<std::size_t>(index)]);
        }
        // The front part of a key has its own images and must change position together with the
        // upper part.
        if (c.pressed == 60)
            EXPECT_EQ(keyboard->GetKeys().at(60).lower->GetPositionIndex(), 1);
        // The release must bring each listed key back to index 0. Otherwise the shading of one row
        // would remain when the next one starts.
        mTable.SetValue(0, kFirstId + c.pressed - 60, 0.0f);
        for (const auto& [note, index] : c.positions)
            EXPECT_EQ(Upper(*keyboard, note)->GetPositionIndex(), 0) << note;
    }
    // Pressed, with its left white key pressed too: both bits.
    mTable.SetValue(0, kFirstId + 2, 1.0f);
    mTable.SetValue(0, kFirstId + 4, 1.0f);
    // Key pressed (1) plus white key on the left pressed (4) gives 5.
    EXPECT_EQ(Upper(*keyboard, 64)->GetPositionIndex(), 5);
}

TEST_F(EightPositionsKeyboardTest, AMissingPositionImageIsLoggedAndShowsNothing)
{
    // Four images cover indices 0 to 3. Index 5, which E reaches below with D and E both pressed,
    // then has no image.
    WriteFolder(kPlaces, 4);
    EightPositionsKeyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    EXPECT_EQ(Upper(*keyboard, 64)->mPositionPaths.size(), 4u);
    LogCapture log("internal debug\n");
    mTable.SetValue(0, kFirstId + 2, 1.0f);
    mTable.SetValue(0, kFirstId + 4, 1.0f);
    EXPECT_EQ(Upper(*keyboard, 64)->GetPositionIndex(), 5);
    // The index still reports the true state of the keys. Only the image is absent, and asking for
    // it gives an invalid image instead of reading past the list.
    EXPECT_FALSE(Upper(*keyboard, 64)->GetPositionImage().isValid());
    EXPECT_TRUE(log.Contains("[EightPositionsKeyboard] Trying to access an element at an invalid position, "
                             "mPositionPaths size : 4 , position : 5"));
}

TEST_F(EightPositionsKeyboardTest, APressPlaysTheVelocityOfItsHeightAndTheReleaseSetsZero)
{
    WriteFolder();
    EightPositionsKeyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    struct Case
    {
        std::int32_t note;
        float y; // in the part's own pixels (the image's)
        // The value is a whole velocity divided by 127. Row 50 of 100 gives 63.5, cut to 63, hence
        // 0.496063; row 59 of a black key's 60 gives 124, hence 0.976378. Row 0 gives velocity 1
        // and not 0, because a value of 0 means release.
        const char* value;
    };
    // Black keys: 60 of their 100 rows are opaque, so 30 is half way down.
    const Case cases[] = {
        {62, 0.0f, "0.00787402"}, {62, 99.0f, "0.984252"}, {62, 50.0f, "0.496063"},
        {61, 30.0f, "0.496063"},  {61, 59.0f, "0.976378"}, {63, 0.0f, "0.00787402"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.note) + " at " + std::to_string(c.y));
        EightPositionsKeyboardKey* key = Upper(*keyboard, c.note);
        // The journal is cleared before the press and again before the release, so each comparison
        // sees one gesture only.
        mTable.journal.clear();
        key->mouseDown(MouseEventAt(*key, 5.0f, c.y));
        EXPECT_EQ(Edits(c.note), Gesture(c.note, c.value));
        EXPECT_TRUE(key->GetToggleState());
        mTable.journal.clear();
        key->mouseUp(MouseEventAt(*key, 5.0f, c.y));
        EXPECT_EQ(Edits(c.note), Gesture(c.note, "0"));
        EXPECT_TRUE(keyboard->GetActiveNotes().empty());
    }
    EXPECT_FLOAT_EQ(keyboard->GetBlackKeyRatio(), 0.6f);
    EXPECT_EQ(keyboard->GetVelocityFromPosition(true, false, 30, 100), 63);
    // With the second flag set, a black key is measured over the full height: 30 of 100 gives
    // 38.1, cut to 38. Without it the height is 60 and the same row gives 63.
    EXPECT_EQ(keyboard->GetVelocityFromPosition(true, true, 30, 100), 38);
    // A position below the key is held at the highest velocity: 200 of 100 would give 254.
    EXPECT_EQ(keyboard->GetVelocityFromPosition(false, false, 200, 100), 127);
}

TEST_F(EightPositionsKeyboardTest, BlackKeyHeightGivesTheRatio)
{
    WriteFolder();
    EightPositionsKeyboard* keyboard = One(R"(img-path="keys8" midi-first="60" nb-keys="5" black-key-height="50")");
    ASSERT_NE(keyboard, nullptr) << Error();
    // The attribute is measured against the component's height of 200, so 50 gives 0.25, and it
    // takes the place of the 0.6 found from the images.
    EXPECT_FLOAT_EQ(keyboard->GetBlackKeyRatio(), 0.25f);
}

TEST_F(EightPositionsKeyboardTest, AGlissandoMovesTheNoteKeyByKeyAndEndsWithEveryKeyAtZero)
{
    WriteFolder();
    EightPositionsKeyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    EightPositionsKeyboardKey* c = Upper(*keyboard, 60);
    // All events of the gesture go to C, in C's own pixels, since in JUCE the component that took
    // the press also receives the drags. Since C starts at x 0, an x of 30 lies over D (20 to 40)
    // and 50 lies over E (40 to 60).
    c->mouseDown(MouseEventAt(*c, 5.0f, 80.0f));
    ASSERT_GT(Value(60), 0.0f);
    EXPECT_TRUE(keyboard->IsUndoStepOpen());
    mTable.journal.clear();
    LogCapture log("gui_event debug\n");
    // Right onto D below the black keys, at 90 of 100 (114): 0 to C, the velocity to D, under parent C.
    c->mouseDrag(MouseEventAt(*c, 30.0f, 90.0f));
    EXPECT_EQ(Edits(60), Gesture(60, "0"));
    EXPECT_EQ(Edits(62), Gesture(62, "0.897638"));
    // The map's key is the note first pressed and its value is the note now sounding. The entry
    // for 60 therefore stays through the whole glissando while its value moves from 62 to 64.
    EXPECT_EQ(keyboard->GetActiveNotes().at(60), 62u);
    EXPECT_TRUE(log.Contains("Drag kbd - release note 60"));
    EXPECT_TRUE(log.Contains("Drag event from 60 to 62(velo:114)"));
    // Back left over D: no step (the pointer went left while the note would go right).
    mTable.journal.clear();
    c->mouseDrag(MouseEventAt(*c, 29.0f, 90.0f));
    EXPECT_TRUE(mTable.journal.empty());
    // On to E.
    c->mouseDrag(MouseEventAt(*c, 50.0f, 90.0f));
    EXPECT_EQ(Edits(62), Gesture(62, "0"));
    EXPECT_EQ(keyboard->GetActiveNotes().at(60), 64u);
    mTable.journal.clear();
    c->mouseUp(MouseEventAt(*c, 50.0f, 90.0f));
    EXPECT_EQ(Edits(64), Gesture(64, "0"));
    // C already received its zero when the pointer left it, so the final release writes to the
    // sounding note alone.
    EXPECT_TRUE(Edits(60).empty());
    for (std::int32_t note = 60; note < 65; ++note)
        EXPECT_EQ(Value(note), 0.0f) << note;
    // One undo step spans press, drags and release, although the gesture wrote to three
    // parameters. It closes on the release together with the history's transaction.
    EXPECT_FALSE(keyboard->IsUndoStepOpen());
    EXPECT_FALSE(History().IsTransactionOpen());
}

TEST_F(EightPositionsKeyboardTest, AReleaseWithoutItsGestureIsLogged)
{
    WriteFolder();
    EightPositionsKeyboard* keyboard = One();
    ASSERT_NE(keyboard, nullptr) << Error();
    LogCapture log("midi debug\n");
    mTable.journal.clear();
    // Neither call fits the keyboard's state: no gesture is running for note 62, and note 70 is
    // not among its keys. Both must leave the parameters alone and only write to the log.
    keyboard->NoteOffMouse(62);
    keyboard->NoteOnMouse(70, 64, 60);
    EXPECT_TRUE(mTable.journal.empty());
    EXPECT_TRUE(log.Contains("Midi Note sent not enabled on EightPositionsKeyboard"));
    // This is -1 read as an unsigned 32-bit number.
    EXPECT_TRUE(log.Contains("[LOG] ## key = 4294967295"));
    EXPECT_TRUE(log.Contains("[LOG] ## inKeyNum = 70"));
}

TEST_F(EightPositionsKeyboardTest, KeysHeldWhenTheGestureIsCutGoBackToZeroAndTheUndoStepCloses)
{
    WriteFolder();
    // Each road is a different way for a held key to lose its mouse-up. All must end the same: one
    // zero gesture for the note and no open transaction.
    struct Road
    {
        const char* name;
        std::function<void(EightPositionsKeyboard&)> cut;
    };
    // The closures reach the fixture through these (GCC refuses protected members inside them).
    std::unique_ptr<UI::SmartComponent>& root = mRoot;
    std::unique_ptr<WidgetBuilder>& builder = mBuilder;
    const Road roads[] = {
        {"disabled", [](EightPositionsKeyboard& k) { k.setEnabled(false); }},
        {"hidden", [](EightPositionsKeyboard& k) { k.OnShowingChanged(false); }},
        {"rebuilt", [](EightPositionsKeyboard& k) { k.InitAsynchronouslyAtTheEnd(); }},
        {"closed", [&](EightPositionsKeyboard&) {
             builder.reset();
             root.reset();
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        // Each round builds a new keyboard over the same folder, because the closing road destroys
        // the one it is given.
        EightPositionsKeyboard* keyboard = One();
        ASSERT_NE(keyboard, nullptr) << Error();
        EightPositionsKeyboardKey* d = Upper(*keyboard, 62);
        d->mouseDown(MouseEventAt(*d, 5.0f, 90.0f));
        ASSERT_GT(Value(62), 0.0f);
        ASSERT_TRUE(History().IsTransactionOpen());
        mTable.journal.clear();
        // After this call the keyboard may be gone, so the checks below read only the parameter
        // table and the history.
        road.cut(*keyboard);
        EXPECT_EQ(Edits(62), Gesture(62, "0"));
        EXPECT_EQ(Value(62), 0.0f);
        EXPECT_FALSE(History().IsTransactionOpen());
    }
}

} // namespace
} // namespace Velquin::Testing
