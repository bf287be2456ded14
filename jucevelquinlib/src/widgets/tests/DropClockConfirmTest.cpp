// The file drop target (filters over real paths, the highlight, the signals of a drop and their order),
// the live clock (angles, the wrap, the 16-angle trail and its drawing) and the confirmation button (the
// question in the shared popup, "Cancel", "Ok" as a plain click, and a button gone while asked).
#include "WidgetTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ConfirmationButton.h"
#include "jucevelquinlib/src/widgets/FileDropTarget.h"
#include "jucevelquinlib/src/widgets/LiveClock.h"

#include <boost/any.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::ConfirmationButton;
using JuceVelquinLib::FileDropTarget;
using JuceVelquinLib::LiveClock;
using JuceVelquinLib::MessagePopup;

// Builds each widget from XML through the shared fixture, calls its mouse, drag or parameter entry
// points directly, and compares what can be seen afterwards. The drop tests record signals in a
// vector, the clock tests read the angle history and painted pixels, and the confirmation tests
// read the parameter table's journal. The Make helpers return nullptr when a build fails, so a
// test asserts on the pointer before using it and prints Error() as the reason. Where the journal
// is compared, it is cleared just before the step being checked, since it gathers lines from
// earlier steps too.
constexpr float kPi = 3.14159265f;

// ---- File drop target ----

class FileDropTargetTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The files exist on disk because the filter looks at the path itself: a default target
        // takes this one and refuses a name in the same folder that was never written. The other
        // names each vary one thing: the case, a second suffix, the type.
        mWav = mEnv.WriteFile("drops/loop.wav", "RIFF");
        mUpper = mEnv.WriteFile("drops/KICK.WAV", "RIFF");
        mDouble = mEnv.WriteFile("drops/loop.wav.bak", "RIFF");
        mText = mEnv.WriteFile("drops/notes.txt", "text");
        mFolder = mEnv.MakeDir("drops/folder");
    }
    FileDropTarget* Make(const std::string& attributes)
    {
        // The attributes land just before the closing of the element, so an empty string gives a
        // target with its defaults. The title must stay "Drop", as the lookup below goes by it.
        if (!Build(R"(<filedroptarget title="Drop" x="10" y="10" w="200" h="100" )" + attributes + "/>"))
            return nullptr;
        return Find<FileDropTarget>("Drop");
    }
    // Every signal of the target, in the order it came.
    void Watch(FileDropTarget& target)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(target.GetSignal("FileDropped", entry));
        // The entry holds a pointer, so the connection reaches the target's own signal. any_cast
        // wants the exact stored type: a signature spelled differently here throws
        // boost::bad_any_cast instead of failing an expectation.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
            [this](const std::string& path) { mSignals.push_back("FileDropped " + path); });
        ASSERT_TRUE(target.GetSignal("FileDroppedCoords", entry));
        boost::any_cast<boost::signals2::signal<void(const std::string&, int, int)>*>(entry.value)->connect(
            [this](const std::string& path, int x, int y) {
                // Path and both coordinates go into one string, so a single vector comparison
                // checks values and order across all four signals.
                mSignals.push_back("FileDroppedCoords " + path + " " + std::to_string(x) + " " + std::to_string(y));
            });
        ASSERT_TRUE(target.GetSignal("FileDroppedVoid", entry));
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect(
            [this] { mSignals.push_back("FileDroppedVoid"); });
        ASSERT_TRUE(target.GetSignal("MultipleFilesDropped", entry));
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
            [this](const std::string& all) { mSignals.push_back("MultipleFilesDropped " + all); });
    }
    static juce::StringArray Paths(const std::vector<std::string>& paths)
    {
        juce::StringArray array;
        // fromUTF8 is needed for paths with characters beyond ASCII, which juce::String's plain
        // char constructor does not take.
        for (const std::string& path : paths)
            array.add(juce::String::fromUTF8(path.c_str()));
        return array;
    }

    std::string mWav, mUpper, mDouble, mText, mFolder;
    std::vector<std::string> mSignals;
};

TEST_F(FileDropTargetTest, FiltersByKindCountAndName)
{
    const std::string missing = mEnv.Path("drops/none.wav");
    struct Case
    {
        const char* attributes;
        std::vector<std::string> paths;
        bool accepted;
    };
    // By default one existing file passes, while a folder, a second path or a missing path does
    // not, and an empty list passes. With both kinds accepted a missing path passes too, but
    // /dev/null, which exists and is neither file nor folder, is refused. Name patterns ignore
    // case ("*.wav" takes KICK.WAV) and must cover the whole path: loop.wav.bak contains ".wav"
    // but does not end there.
    const std::vector<Case> cases = {
        {"", {mWav}, true},
        {"", {mFolder}, false},
        {"", {mWav, mText}, false},
        {"", {missing}, false},
        {"", {}, true},
        {R"(accept-multiple="1")", {mWav, mText}, true},
        {R"(accept-file="0" accept-folder="1")", {mFolder}, true},
        {R"(accept-file="0" accept-folder="1")", {mWav}, false},
        {R"(accept-file="0")", {mWav}, false},
        {R"(accept-folder="1")", {missing}, true},
        {R"(accept-folder="1")", {mFolder}, true},
        {R"(accept-folder="1")", {"/dev/null"}, false},
        {R"(wildcard="*.wav")", {mWav}, true},
        {R"(wildcard="*.wav")", {mUpper}, true},
        {R"(wildcard="*.wav")", {mDouble}, false},
        {R"(wildcard="*.wav")", {mText}, false},
        {R"(wildcard="*.txt;*.wav")", {mText}, true},
        {R"(wildcard="*/loop.???")", {mWav}, true},
        {R"(wildcard="*/loop.???")", {mUpper}, false},
        {R"(regex=".*(kick|snare)\.wav")", {mUpper}, true},
        {R"(regex=".*(kick|snare)\.wav")", {mWav}, false},
        {R"(accept-folder="1" wildcard="*.wav")", {mFolder}, true}, // folders are not filtered by name
    };
    for (const Case& c : cases)
    {
        // A fresh target per row, since the attributes are given through the build.
        FileDropTarget* target = Make(c.attributes);
        ASSERT_NE(target, nullptr) << Error();
        // The message guards the empty list, because front() on an empty vector is undefined.
        EXPECT_EQ(target->isInterestedInFileDrag(Paths(c.paths)), c.accepted)
            << c.attributes << " " << (c.paths.empty() ? "" : c.paths.front());
    }
}

TEST_F(FileDropTargetTest, WildcardsBecomeWholePathPatterns)
{
    // A star becomes ".*", a question mark ".", and a semicolon "|", so each part of a list is an
    // alternative of its own. The dot and the other characters special to a regex are escaped: in
    // "*.wav" the dot stands for a real dot, giving ".*\.wav". As ".*" also runs over slashes,
    // such a pattern fits a full path with its folders.
    for (const auto& [wildcard, regex] : std::vector<std::pair<std::string, std::string>>{
             {"*.wav", ".*\\.wav"},
             {"a?c", "a.c"},
             {"*.wav;*.aif", ".*\\.wav|.*\\.aif"},
             {"(x)[y]^$+/\\", "\\(x\\)\\[y\\]\\^\\$\\+\\/\\\\"},
             {"plain", "plain"}})
        EXPECT_EQ(FileDropTarget::WildcardToRegex(wildcard), regex) << wildcard;
}

TEST_F(FileDropTargetTest, EveryRefusedElementHasItsText)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // The regex and wildcard texts stop at the colon because the regex library's own message
    // follows, and its wording is not fixed here. "{2,1}" serves as the bad wildcard: its braces
    // reach the regex as a repeat count whose lower bound exceeds the upper.
    const Case cases[] = {
        {R"(wildcard="*.wav" regex=".*")", "filedroptarget: pattern and regex are mutually exclusive."},
        {R"(regex="(unclosed")", "Bad regex in filedroptarget: \"(unclosed\" : "},
        {R"(wildcard="{2,1}")", "Bad wildcard in filedroptarget: \"{2,1}\" : "},
        {R"(accept-file="maybe")", "Invalid argument for attribute"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Make(c.attributes), nullptr) << c.attributes;
        // A substring search, so text before or after the expected part does not matter.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(FileDropTargetTest, ADropEmitsPerPathThenOnceInOrder)
{
    // Without accept-multiple the two paths below would be refused at the interest check.
    FileDropTarget* target = Make(R"(accept-multiple="1")");
    ASSERT_NE(target, nullptr) << Error();
    Watch(*target);
    const juce::StringArray two = Paths({mWav, mText});
    ASSERT_TRUE(target->isInterestedInFileDrag(two));
    // The drag enters at 5, 6 and drops at 12, 34, so the coordinates expected below can only be
    // those of the drop.
    target->fileDragEnter(two, 5, 6);
    target->filesDropped(two, 12, 34);
    // The two per-path signals alternate, file by file, rather than all of one kind first. After
    // the last path come the signal without arguments and the one with all paths joined by a
    // semicolon.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"FileDropped " + mWav, "FileDroppedCoords " + mWav + " 12 34",
                                                  "FileDropped " + mText, "FileDroppedCoords " + mText + " 12 34",
                                                  "FileDroppedVoid", "MultipleFilesDropped " + mWav + ";" + mText}));
}

TEST_F(FileDropTargetTest, ADragHighlightsTheChosenColourAndTheExitOrDropRestoresIt)
{
    for (const bool background : {true, false})
    {
        // use-bg-color decides which of the two colours the drag replaces, so each pass watches
        // the matching attribute.
        const std::string key = background ? "bg-color" : "fg-color";
        FileDropTarget* target = Make(std::string(R"(bg-color="FF102030" fg-color="FF405060" text="Drop here" )") +
                                      R"(fg-color-drag="FFFFAA00" drag-text="Release!" use-bg-color=")" +
                                      (background ? "1" : "0") + "\"");
        ASSERT_NE(target, nullptr) << Error();
        const juce::Colour before = target->GetAttribute(key).ToColour();
        // The colour to go back to is already saved before the first drag.
        EXPECT_EQ(target->GetSavedColour(), before);
        const juce::StringArray one = Paths({mWav});
        target->fileDragEnter(one, 1, 1);
        EXPECT_EQ(target->GetAttribute(key).ToColour(), juce::Colour(0xFFFFAA00u)) << key;
        EXPECT_EQ(target->GetText(), "Release!");
        target->fileDragExit(one);
        EXPECT_EQ(target->GetAttribute(key).ToColour(), before) << key;
        EXPECT_EQ(target->GetText(), "Drop here");
        // The second drag ends in a drop instead of an exit. It also shows that the first round
        // left the original colour saved: had the drag colour been saved in its place, the drop
        // would restore FFFFAA00.
        target->fileDragEnter(one, 1, 1);
        target->filesDropped(one, 1, 1);
        EXPECT_EQ(target->GetAttribute(key).ToColour(), before) << key;
        EXPECT_EQ(target->GetText(), "Drop here");
    }
}

TEST_F(FileDropTargetTest, AModalDialogTakesTheDrag)
{
    FileDropTarget* target = Make("");
    ASSERT_NE(target, nullptr) << Error();
    // This component is neither parent nor child of the target; that it is modal is enough for the
    // drag to be refused.
    juce::Component modal;
    modal.setSize(10, 10);
    modal.addToDesktop(0);
    // enterModalState returns at once and the false leaves the keyboard focus alone, so the test
    // goes on while the component is modal.
    modal.enterModalState(false);
    EXPECT_FALSE(target->isInterestedInFileDrag(Paths({mWav})));
    // The refusal must end with the modal state: the same target and path are accepted right
    // after, with no message loop run in between.
    modal.exitModalState(0);
    EXPECT_TRUE(target->isInterestedInFileDrag(Paths({mWav})));
}

TEST_F(FileDropTargetTest, AReceiverThatRebuildsTheGuiEndsTheDrop)
{
    FileDropTarget* target = Make(R"(accept-multiple="1")");
    ASSERT_NE(target, nullptr) << Error();
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(target->GetSignal("FileDropped", entry));
    int calls = 0;
    // The receiver takes the builder and the root away while filesDropped is still running. The
    // target must notice this after the first emission and touch neither its members nor the
    // second path.
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [this, &calls](const std::string&) {
            ++calls;
            mBuilder.reset();
            mRoot.reset();
        });
    // Two paths are dropped but one call is expected. From here on the target pointer must not be
    // used.
    target->filesDropped(Paths({mWav, mText}), 1, 1);
    EXPECT_EQ(calls, 1);
}

// ---- Live clock ----

class LiveClockTest : public WidgetFixture
{
protected:
    LiveClock* Make()
    {
        // The parameter is added before the build, where the clock refers to it by name; the tests
        // then move it by its number, 1.
        AddParam(1, "Phase", 0.0f);
        if (!Build(R"(<liveclock title="Clock" param="Phase" x="0" y="0" w="100" h="100" )"
                   R"(bg-color="FF303030" fg-color="FFFF8000"/>)"))
            return nullptr;
        return Find<LiveClock>("Clock");
    }
};

TEST_F(LiveClockTest, AnglesKeepTheTrailContinuousAcrossTwelve)
{
    LiveClock* clock = Make();
    ASSERT_NE(clock, nullptr) << Error();
    // The parameter already has the value 0, yet that start value makes no history entry.
    EXPECT_TRUE(clock->GetHistory().empty());
    EXPECT_EQ(clock->GetAttributeRegistry().GetClassName(), "liveclock");
    struct Step
    {
        float value;
        std::vector<float> angles; // newest first, in units of pi
    };
    // An angle is the value times two pi, so 0.25 gives half a pi. Going from 0.9 to 0.1 counts as
    // passing twelve: 1.8, 1.0 and 0.5 each lose 2 and become -0.2, -1.0 and -1.5, which keeps the
    // step to 0.2 a short one. The last row sets the same value again and still gains an entry.
    const Step steps[] = {
        {0.25f, {0.5f}},
        {0.5f, {1.0f, 0.5f}},
        {0.9f, {1.8f, 1.0f, 0.5f}},
        {0.1f, {0.2f, -0.2f, -1.0f, -1.5f}}, // wrapped: every older angle one turn back
        {0.1f, {0.2f, 0.2f, -0.2f, -1.0f, -1.5f}},
    };
    for (const Step& step : steps)
    {
        mTable.SetValue(0, 1, step.value);
        const std::deque<float>& history = clock->GetHistory();
        // The sizes must agree before the loop, which indexes the expected angles by the history's
        // length.
        ASSERT_EQ(history.size(), step.angles.size()) << step.value;
        for (std::size_t i = 0; i < history.size(); ++i)
            EXPECT_NEAR(history[i], step.angles[i] * kPi, 1e-4) << step.value << " at " << i;
    }
}

TEST_F(LiveClockTest, TheTrailKeepsTheLastSixteenAnglesAndFadesBehindTheHand)
{
    LiveClock* clock = Make();
    ASSERT_NE(clock, nullptr) << Error();
    // The empty clock: the face and the twelve o'clock mark only.
    juce::Image image = PaintImage(100, 100, [&](juce::Graphics& g) { clock->paintEntireComponent(g, false); });
    EXPECT_EQ(image.getPixelAt(50, 80).getARGB(), 0xFF303030u);
    // Each channel of the face is 0x30, which is 48; 48 times 5/7 is 34.3, cut to 34 or 0x22.
    EXPECT_EQ(image.getPixelAt(50, 20).getARGB(), 0xFF222222u) << "the mark: the face's colour times 5/7";
    // Twenty values from 1/40 to 20/40 go in and sixteen stay, so the four oldest are dropped and
    // the history ends at 5/40, an eighth of a turn.
    for (int i = 1; i <= 20; ++i)
        mTable.SetValue(0, 1, static_cast<float>(i) / 40.0f);
    const std::deque<float>& history = clock->GetHistory();
    ASSERT_EQ(history.size(), LiveClock::kHistorySize);
    EXPECT_NEAR(history.front(), 0.5f * 2.0f * kPi, 1e-4);
    EXPECT_NEAR(history.back(), 5.0f / 40.0f * 2.0f * kPi, 1e-4);
    // The hand points to six o'clock; the trail runs clockwise from half past one, the newest part of it
    // (beside the hand) more opaque than the oldest.
    image = PaintImage(100, 100, [&](juce::Graphics& g) { clock->paintEntireComponent(g, false); });
    // The same pixel was bare face before, so it now shows the hand's full colour.
    EXPECT_EQ(image.getPixelAt(50, 80).getARGB(), 0xFFFF8000u);
    // From the centre at 50, 50 this pixel lies 8 right and 29 down, just short of the hand; the
    // next lies 23 right and 19 up, just past the trail's start at 45 degrees.
    const juce::Colour newest = image.getPixelAt(58, 79); // at 165 degrees
    const juce::Colour oldest = image.getPixelAt(73, 31); // at 50 degrees
    // Green runs from 0x30 on the face to 0x80 on the hand, so a higher green means a more opaque
    // trail.
    EXPECT_GT(newest.getGreen(), oldest.getGreen() + 0x20);
    EXPECT_GT(oldest.getRed(), 0x30) << "the oldest segment still shows";
    // The mirror image of the oldest pixel, left of twelve, where the trail has not been.
    EXPECT_EQ(image.getPixelAt(27, 31).getARGB(), 0xFF303030u) << "no trail before it";
}

// ---- Confirmation button ----

class ConfirmationButtonTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Two parameters, so that the plain button used for comparison never writes to the one
        // under test.
        AddParam(3, "Reset", 0.0f);
        AddParam(4, "Plain", 0.0f);
    }
    static std::string Popup()
    {
        std::string xml = R"(<message-popup title="MessagePopup" x="20" y="20" w="300" h="160" hide="1">)"
                          R"(<icon-button title="MessagePopup Title" x="0" y="0" w="300" h="30" icon-font="Velquin.ttf"/>)"
                          R"(<smartcomponent title="MessagePopup Message" x="0" y="40" w="300" h="60" fontsize="14"/>)";
        // Titles count from 1 while GetButton counts from 0. The buttons start at 10, 105 and 200,
        // and the last ends at 290, inside the popup's 300.
        for (int i = 1; i <= 3; ++i)
            xml += R"(<button title="MessagePopup Buttons )" + std::to_string(i) + R"(" x=")" +
                   std::to_string(10 + 95 * (i - 1)) + R"(" y="125" w="90" h="30"/>)";
        return xml + "</message-popup>";
    }
    ConfirmationButton* Make(const std::string& attributes, bool withPopup = true)
    {
        // The popup follows the button as a sibling, so it comes later in the XML than the button
        // that needs it.
        if (!Build(R"(<confirmationbutton title="Confirm" param="Reset" x="10" y="200" w="40" h="20" )"
                   R"(info-text="All voices stop. Go on?" )" +
                   attributes + "/>" + (withPopup ? Popup() : "")))
            return nullptr;
        return Find<ConfirmationButton>("Confirm");
    }
    void Answer(int index)
    {
        // The assertions leave only this helper, not the calling test, when they fail. Index 0 is
        // "Ok" and index 1 "Cancel".
        auto* popup = Find<MessagePopup>("MessagePopup");
        ASSERT_NE(popup, nullptr);
        Button* button = popup->GetButton(index);
        ASSERT_NE(button, nullptr);
        // Hands the click straight to the popup's handler, with no mouse press on its button.
        popup->onSmartComponentClicked(button, MouseEventAt(*button, 1, 1));
    }
    // The host's side: gestures and values.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        for (const std::string& line : mTable.journal)
            if (line.rfind("begin", 0) == 0 || line.rfind("set", 0) == 0 || line.rfind("end", 0) == 0)
                edits.push_back(line);
        return edits;
    }
    // What a plain button of the same kind writes for one click.
    std::vector<std::string> PlainClick(const std::string& attributes)
    {
        // Back to zero, so that every call starts from the same state and a toggling button writes
        // the same edits.
        mTable.SetValue(0, 4, 0.0f);
        // Triggering on mouse down matches the confirmation button, which reports the same through
        // GetClickOnMouseDown.
        EXPECT_TRUE(Build(R"(<buttoncontrolled title="Plain" param="Plain" x="0" y="0" w="40" h="20" )"
                          R"(istrigonmousedown="1" )" +
                          attributes + "/>"))
            << Error();
        auto* plain = Find<JuceVelquinLib::ButtonControlled>("Plain");
        // The mouse events are made up and no pointer is over the widget, so the hover is forced.
        plain->SetForcedHover(true);
        mTable.journal.clear();
        plain->mouseDown(MouseEventAt(*plain, 5, 5));
        plain->mouseUp(MouseEventAt(*plain, 5, 5));
        std::vector<std::string> edits = Edits();
        // The parameter number is rewritten from 4 to 3 to make the lines comparable with the
        // confirmation button's. A line without " 4" would make replace throw std::out_of_range.
        for (std::string& line : edits)
            line.replace(line.find(" 4"), 2, " 3");
        return edits;
    }
};

TEST_F(ConfirmationButtonTest, AClickAsksAndOnlyOkCarriesItOutAsAPlainClickWould)
{
    for (const std::string attributes : {R"(monostable="0")", R"(monostable="1")"})
    {
        // Taken before Make, because it runs a build of its own and the button under test must
        // belong to the last one.
        const std::vector<std::string> plain = PlainClick(attributes);
        ASSERT_FALSE(plain.empty()) << attributes;
        mTable.SetValue(0, 3, 0.0f);
        ConfirmationButton* button = Make(attributes);
        ASSERT_NE(button, nullptr) << Error();
        EXPECT_TRUE(button->GetClickOnMouseDown());
        button->SetForcedHover(true);
        auto* popup = Find<MessagePopup>("MessagePopup");
        mTable.journal.clear();
        // A complete press and release only opens the question: neither an edit nor a toggle may
        // happen yet.
        button->mouseDown(MouseEventAt(*button, 5, 5));
        button->mouseUp(MouseEventAt(*button, 5, 5));
        EXPECT_TRUE(popup->isVisible()) << attributes;
        EXPECT_EQ(popup->GetTitle()->GetText(), "Warning");
        EXPECT_EQ(popup->GetMessage()->GetText(), "All voices stop. Go on?");
        EXPECT_EQ(popup->GetButton(0)->GetText(), "Ok");
        EXPECT_EQ(popup->GetButton(1)->GetText(), "Cancel");
        EXPECT_TRUE(Edits().empty()) << attributes;
        EXPECT_FALSE(button->GetToggleState());

        Answer(1);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(Edits().empty()) << "Cancel changes nothing";
        EXPECT_FLOAT_EQ(mTable.Get(3).value, 0.0f);

        // The second press has no release. The question appears on the press alone, and "Ok" must
        // then write the whole click by itself, gesture start and end included.
        button->mouseDown(MouseEventAt(*button, 5, 5));
        mTable.journal.clear();
        Answer(0);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(Edits(), plain) << attributes;
        // Although no release came, no press may be left waiting to be finished later.
        EXPECT_FALSE(button->HasPendingPress());
    }
}

TEST_F(ConfirmationButtonTest, AButtonGoneWhileAskedMakesOkDoNothing)
{
    ConfirmationButton* button = Make(R"(monostable="0")");
    ASSERT_NE(button, nullptr) << Error();
    button->mouseDown(MouseEventAt(*button, 5, 5));
    auto* popup = Find<MessagePopup>("MessagePopup");
    ASSERT_TRUE(popup->isVisible());
    // The rebuild takes the button and leaves the popup open.
    mBuilder->GetContext().mComponents.erase("Confirm");
    // The name left the context first, so a lookup by it cannot reach the removed button. The
    // pointer is not used after this.
    mRoot->RemoveOwnedChild(button);
    mTable.journal.clear();
    // The popup is still there and still holds the question; answering it must close it without
    // reaching for the button.
    Answer(0);
    EXPECT_TRUE(Edits().empty());
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ConfirmationButtonTest, DisabledOrLearningItAsksNothingOrWritesNothing)
{
    ConfirmationButton* button = Make(R"(monostable="0")");
    ASSERT_NE(button, nullptr) << Error();
    auto* popup = Find<MessagePopup>("MessagePopup");
    button->setEnabled(false);
    button->mouseDown(MouseEventAt(*button, 5, 5));
    EXPECT_FALSE(popup->isVisible());
    button->setEnabled(true);
    // While the parameter is learning, "Ok" leads to a selection and no edit.
    button->GetEntries().front().midi.mMidiLearnOn = true;
    button->mouseDown(MouseEventAt(*button, 5, 5));
    mTable.journal.clear();
    Answer(0);
    EXPECT_TRUE(Edits().empty());
    // The whole journal is compared here rather than Edits(), which would hide the "select" line.
    EXPECT_EQ(mTable.journal, std::vector<std::string>{"select 3"});
}

TEST_F(ConfirmationButtonTest, AGuiWithoutTheMessagePopupFailsOnceBuilt)
{
    // The same element builds in the tests above; only the popup is left out, and that alone fails
    // the build.
    EXPECT_EQ(Make("", false), nullptr);
    EXPECT_NE(Error().find("Mandatory component MessagePopup not found"), std::string::npos) << Error();
}

} // namespace
} // namespace Velquin::Testing
