// The designer's debug toolbar over a built GUI: the tools' fields and their expression reader, the
// component mover (alt-drag, arrow keys, typed bounds, relative bounds kept or not), the parameter editor's
// display names and their save into the description (beside it, then renamed; a read-only file refused),
// and the toolbar's selection, buttons and life with the root view.
#include "WidgetTestSupport.h"

#include "basictools/CException.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"
#include "jucevelquinlib/src/DeclarativeUI/IDebugToolbar.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/ViewComp.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/DebugToolbar.h"
#include "jucevelquinlib/src/widgets/SmartComponentMover.h"
#include "jucevelquinlib/src/widgets/SmartComponentParamEditor.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::DebugToolbar;
using JuceVelquinLib::SmartComponentMover;
using JuceVelquinLib::SmartComponentParamEditor;

// Ids of the two table parameters. The layout and the typed names go by the parameter's name
// instead; kDepth is used again later to rename the table entry behind a bound LED.
constexpr std::int32_t kRate = 3;
constexpr std::int32_t kDepth = 4;

// Alt together with the left button, as a real press carries both. The drag test also sends the
// left button alone to show that alt makes the difference.
const juce::ModifierKeys kAlt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, so a check that some text is absent needs a check beside it that other text is
// present.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Field(const JuceVelquinLib::DebugToolbarComponent& tool, const std::string& name)
{
    const auto* editor = tool.FindAttributeEditor(name);
    return editor != nullptr ? editor->GetTextEditor().getText().toStdString() : "<none>";
}

// The text is set without a change message, so a typed value takes effect only when the test calls
// the tool's handler or reads the field. The name must exist, since the editor is used without a
// null check.
void Type(JuceVelquinLib::DebugToolbarComponent& tool, const std::string& name, const std::string& text)
{
    tool.FindAttributeEditor(name)->GetTextEditor().setText(juce::String::fromUTF8(text.c_str()), false);
}

// A GUI with a 200 x 100 smart parent holding a 50 x 20 box, and two parameter-bound LEDs.
class DebugToolbarTest : public WidgetFixture
{
protected:
    // The parameters are added before the build because the LEDs refer to them by name. If the
    // build fails, the assertion ends SetUp before the toolbar exists; TearDown still runs and
    // resetting an empty pointer does no harm.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kRate, "Rate", 0.25f);
        AddParam(kDepth, "Depth", 0.5f);
        ASSERT_TRUE(Build(R"(<smartcomponent title="Parent" x="10" y="10" w="200" h="100">
                               <smartcomponent title="Box" x="20" y="30" w="50" h="20"/>
                             </smartcomponent>
                             <led title="RateLed" x="250" y="10" w="20" h="20" param="Rate"/>
                             <led title="DepthLed" x="250" y="40" w="20" h="20" param="Depth"/>)",
                          "<sharedcomponents><debugtoolbar/></sharedcomponents>"))
            << Error();
        mToolbar = std::make_unique<DebugToolbar>();
        mToolbar->AttachListener(&mHeard);
        mToolbar->ListenToComponents(mBuilder->GetContext().mComponents);
    }
    // The toolbar goes before the base fixture is torn down, because its mover may still be
    // registered as a listener on a selected component.
    void TearDown() override
    {
        mToolbar.reset();
        WidgetFixture::TearDown();
    }

    // Calls the toolbar's handler directly, so the tests need no hover state and no event routing.
    // The root view test at the end goes through the component's own mouseUp instead.
    void AltClick(UI::SmartComponent& component)
    {
        mToolbar->onSmartComponentClicked(&component, MouseEventAt(component, 1.0f, 1.0f, kAlt));
    }

    // A description with a param nested in two blocks, one at top level and an internal one.
    std::string WriteDescription()
    {
        // Rate sits at the top level, so its key is plain "Rate", while Depth's key joins the
        // block names to "Fx_Mod_Depth". The fixture's table calls that parameter just "Depth",
        // and the save tests rely on this difference.
        return mEnv.WriteFile("bundle/desc.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
	<vst>
		<param name="Rate" display_name="Rate"/>
		<block name="Fx">
			<block name="Mod">
				<param name="Depth"/>
			</block>
		</block>
	</vst>
	<internal>
		<param name="Show Tips"/>
	</internal>
</rootnode>
)");
    }

    // Declared before mHeard, which is constructed with a reference to it. The toolbar comes last,
    // so it is destroyed before the listener it was given.
    std::vector<std::string> mJournal;
    RecordingListener mHeard{"view", mJournal};
    std::unique_ptr<DebugToolbar> mToolbar;
};

TEST_F(DebugToolbarTest, ToolFieldsReadArithmeticExpressions)
{
    SmartComponentMover& mover = *mToolbar->GetMover();
    struct Case
    {
        const char* text;
        int value;
    };
    // "1.9" gives 1, so the fraction is cut and not rounded. "(4-1)*2" gives 6, where ignoring the
    // brackets would give 2, and "-3" needs a leading minus to be accepted.
    for (const Case& c : {Case{"2+3", 5}, Case{"", 0}, Case{"1.9", 1}, Case{"(4-1)*2", 6}, Case{"-3", -3}})
    {
        SCOPED_TRACE(c.text);
        Type(mover, "x", c.text);
        EXPECT_EQ(mover.GetIntValue("x"), c.value);
    }
    // An unknown field reads as 0, just like an empty one, and does not throw.
    EXPECT_EQ(mover.GetIntValue("no such field"), 0);
    // Text that yields no usable integer has to throw instead of passing for 0, so that a caller
    // can tell it from an empty field. 1e300 fits no int, and converting such a double would be
    // undefined behaviour.
    for (const char* bad : {"abc", "3+", "1e300"})
    {
        SCOPED_TRACE(bad);
        Type(mover, "x", bad);
        EXPECT_THROW(mover.GetIntValue("x"), CException);
    }
}

TEST_F(DebugToolbarTest, AttachingLaysOutTheToolsAndButtons)
{
    SmartComponentMover& mover = *mToolbar->GetMover();
    SmartComponentParamEditor& params = *mToolbar->GetParamEditor();
    EXPECT_EQ(mover.getBounds(), juce::Rectangle<int>(0, 0, 700, 60));
    EXPECT_EQ(params.getBounds(), juce::Rectangle<int>(0, 30, 700, 30));
    std::vector<std::string> names;
    // Packs name, x and width into one string per field, so a single comparison covers order,
    // position and size. After the title's 215 pixels the four number fields take 115 each: 215,
    // 330, 445, 560, ending at 675 within the tool's 700.
    for (const auto& editor : mover.GetAttributeEditors())
        names.push_back(editor->getName().toStdString() + "@" + juce::String(editor->getX()).toStdString() + "+" +
                        juce::String(editor->getWidth()).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"title@0+215", "x@215+115", "y@330+115", "w@445+115", "h@560+115"}));
    EXPECT_EQ(mover.FindAttributeEditor("title")->GetTextEditor().getWidth(), 150);
    EXPECT_EQ(mover.FindAttributeEditor("x")->GetLabel().getName(), "x_label");
    EXPECT_EQ(params.FindAttributeEditor("display_name")->getBounds(), juce::Rectangle<int>(330, 0, 365, 30));
    EXPECT_EQ(params.FindAttributeEditor("display_name")->GetTextEditor().getWidth(), 315);
    // Nothing selected yet.
    EXPECT_EQ(Field(mover, "title"), "Undefined");
    // Without a selection the title shows a word but the number fields stay empty.
    EXPECT_EQ(Field(mover, "w"), "");

    ASSERT_EQ(mToolbar->GetButtons().size(), 2u);
    EXPECT_EQ(mToolbar->GetButtons()[0]->getName(), "Save_Button");
    // The row has a gap of 2 pixels (900 + 100 + 2 = 1002) and ends at 1102, so it needs a toolbar
    // at least that wide.
    EXPECT_EQ(mToolbar->GetButtons()[0]->getBounds(), juce::Rectangle<int>(900, 0, 100, 60));
    EXPECT_EQ(mToolbar->GetButtons()[1]->getBounds(), juce::Rectangle<int>(1002, 0, 100, 60));
    // Over a GUI too narrow for that row they stand in a column at its right edge.
    mToolbar->setSize(800, 60);
    // At a width of 800 the column starts at 800 - 100 = 700, and the two buttons share the height
    // of 60, 30 each.
    EXPECT_EQ(mToolbar->GetButtons()[0]->getBounds(), juce::Rectangle<int>(700, 0, 100, 30));
    EXPECT_EQ(mToolbar->GetButtons()[1]->getBounds(), juce::Rectangle<int>(700, 30, 100, 30));
    // The view hears the buttons; attaching again replaces them and their listener.
    RecordingListener other("other", mJournal);
    // The count must still be 2 afterwards: a second attach that only added buttons would leave 4,
    // with the old pair still reporting to the first listener.
    mToolbar->AttachListener(&other);
    ASSERT_EQ(mToolbar->GetButtons().size(), 2u);
    EXPECT_EQ(mToolbar->GetButtons()[0]->GetListeners().count(&other), 1u);
    EXPECT_EQ(mToolbar->GetButtons()[0]->GetListeners().count(&mHeard), 0u);
    // Detaching removes the tools as well as the buttons, so GetMover() has to be checked or
    // fetched anew after it. It also has to happen here because the local listener ends with this
    // test, before TearDown destroys the toolbar.
    mToolbar->AttachListener(nullptr);
    EXPECT_TRUE(mToolbar->GetButtons().empty());
    EXPECT_EQ(mToolbar->GetMover(), nullptr);
}

TEST_F(DebugToolbarTest, AltClickSelectsAndBothToolsShowTheComponent)
{
    UI::SmartComponent& box = *Find<UI::SmartComponent>("Box");
    // Without alt nothing changes.
    mToolbar->onSmartComponentClicked(&box, MouseEventAt(box, 1.0f, 1.0f));
    EXPECT_EQ(mToolbar->GetSelected(), nullptr);

    AltClick(box);
    EXPECT_EQ(mToolbar->GetSelected(), &box);
    EXPECT_EQ(Field(*mToolbar->GetMover(), "title"), "Box");
    // Position and size are those in the description, so x and y count from the parent's corner,
    // not from the root's.
    EXPECT_EQ(Field(*mToolbar->GetMover(), "x") + "," + Field(*mToolbar->GetMover(), "y") + "," +
                  Field(*mToolbar->GetMover(), "w") + "," + Field(*mToolbar->GetMover(), "h"),
              "20,30,50,20");
    // The mover registers itself on the selected component, which is how it gets that component's
    // presses and drags.
    EXPECT_EQ(box.GetListeners().count(mToolbar->GetMover()), 1u);
    // Not parameter-bound: the parameter fields are empty.
    EXPECT_EQ(Field(*mToolbar->GetParamEditor(), "param"), "");

    UI::SmartComponent& led = *Find<UI::SmartComponent>("DepthLed");
    AltClick(led);
    // Selecting another component must take the mover off the previous one, or a drag on the box
    // would still reach it.
    EXPECT_EQ(box.GetListeners().count(mToolbar->GetMover()), 0u);
    EXPECT_EQ(Field(*mToolbar->GetParamEditor(), "param"), "Depth");
    EXPECT_EQ(Field(*mToolbar->GetParamEditor(), "val"), "0.5000");
    // The display name differs from the name "Depth" in the field beside it. The name is the key
    // under which a typed display name is stored.
    EXPECT_EQ(Field(*mToolbar->GetParamEditor(), "display_name"), "Live Depth");
}

TEST_F(DebugToolbarTest, ASelectedComponentThatGoesEmptiesBothTools)
{
    UI::SmartComponent& parent = *Find<UI::SmartComponent>("Parent");
    AltClick(*Find<UI::SmartComponent>("Box"));
    // The box goes with its parent's children, as in a rebuild.
    parent.DeleteOwnedChildren();
    // The toolbar and each of the two tools hold their own selection, and all three must be
    // cleared. One left set would point to a deleted component.
    EXPECT_EQ(mToolbar->GetSelected(), nullptr);
    EXPECT_EQ(Field(*mToolbar->GetMover(), "title"), "Undefined");
    EXPECT_EQ(mToolbar->GetMover()->GetSelected(), nullptr);
    EXPECT_EQ(mToolbar->GetParamEditor()->GetSelected(), nullptr);
}

TEST_F(DebugToolbarTest, AltDragStaysInsideTheParentAndRecordsRelativeBounds)
{
    UI::SmartComponent& box = *Find<UI::SmartComponent>("Box");
    UI::SmartComponent& parent = *Find<UI::SmartComponent>("Parent");
    AltClick(box);
    SmartComponentMover& mover = *mToolbar->GetMover();
    // A drag from (5, 5) to (5 + dx, 5 + dy) after an alt press there.
    auto drag = [&](float dx, float dy, juce::ModifierKeys mods) {
        const juce::Time now = juce::Time::getCurrentTime();
        const juce::Point<float> down(5.0f, 5.0f);
        const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), down, mods, 0.0f,
                                     juce::MouseInputSource::defaultOrientation, 0.0f, 0.0f, 0.0f, &box, &box, now,
                                     down, now, 1, false);
        // The press has to come first, as it gives the mover the start of the drag.
        mover.onSmartComponentMouseDown(&box, press);
        const juce::Point<float> at = down + juce::Point<float>(dx, dy);
        // The position moves on but the mouse-down point stays at `down`, so the offset from the
        // press is exactly (dx, dy).
        const juce::MouseEvent moved(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f,
                                     juce::MouseInputSource::defaultOrientation, 0.0f, 0.0f, 0.0f, &box, &box, now,
                                     down, now, 1, false);
        mover.onSmartComponentMouseDrag(&box, moved);
    };
    struct Case
    {
        float dx, dy;
        juce::Point<int> expected;
    };
    // The 50 x 20 box in the 200 x 100 parent may range over x 0 to 150 and y 0 to 80. Each case
    // starts where the last one ended: (20, 30) moves by (10.4, -5) to (30, 25), then is held at
    // (150, 80), then at (0, 0).
    for (const Case& c : {Case{10.4f, -5.0f, {30, 25}}, Case{500.0f, 500.0f, {150, 80}}, Case{-500.0f, -500.0f, {0, 0}}})
    {
        SCOPED_TRACE(juce::String(c.dx).toStdString());
        drag(c.dx, c.dy, kAlt);
        EXPECT_EQ(box.getPosition(), c.expected);
        EXPECT_EQ(Field(mover, "x"), juce::String(c.expected.x).toStdString());
        // The parent's resize keeps the moved position.
        parent.UpdateChildrenBounds();
        // This holds only because the drag records new relative bounds. Without them the parent's
        // update would put the box back at its built position, as it does after typed bounds.
        EXPECT_EQ(box.getPosition(), c.expected);
    }
    // Without alt the box stays.
    drag(40.0f, 40.0f, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    // From (0, 0) there is room for 40 pixels both ways, so staying put comes from the missing alt
    // and not from the limits.
    EXPECT_EQ(box.getPosition(), juce::Point<int>(0, 0));
}

TEST_F(DebugToolbarTest, ArrowKeysMoveOnePixelWithinTheParent)
{
    UI::SmartComponent& box = *Find<UI::SmartComponent>("Box");
    // Nothing selected: keys are not the toolbar's.
    EXPECT_FALSE(mToolbar->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    AltClick(box);
    // One pixel from the left edge and right at the bottom, since 100 - 20 = 80, so that the
    // second left and the down key both meet a limit.
    box.setTopLeftPosition(1, 80);
    struct Case
    {
        int key;
        juce::Point<int> expected;
    };
    for (const Case& c : {Case{juce::KeyPress::leftKey, {0, 80}}, Case{juce::KeyPress::leftKey, {0, 80}},
                          Case{juce::KeyPress::rightKey, {1, 80}}, Case{juce::KeyPress::downKey, {1, 80}},
                          Case{juce::KeyPress::upKey, {1, 79}}})
    {
        // An arrow key counts as handled even when the box is at the edge and cannot move, so it
        // is not passed on to another handler.
        EXPECT_TRUE(mToolbar->keyPressed(juce::KeyPress(c.key)));
        EXPECT_EQ(box.getPosition(), c.expected);
    }
    EXPECT_FALSE(mToolbar->keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(Field(*mToolbar->GetMover(), "y"), "79");
}

TEST_F(DebugToolbarTest, ReturnAppliesTypedBoundsAndRefusesTextThatIsNoExpression)
{
    UI::SmartComponent& box = *Find<UI::SmartComponent>("Box");
    UI::SmartComponent& parent = *Find<UI::SmartComponent>("Parent");
    AltClick(box);
    SmartComponentMover& mover = *mToolbar->GetMover();
    juce::TextEditor& x = mover.FindAttributeEditor("x")->GetTextEditor();
    Type(mover, "x", "10");
    // Return in one field applies all four: x comes from the typed 10, while y, w and h keep the
    // values shown from the selection.
    mover.textEditorReturnKeyPressed(x);
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(10, 30, 50, 20));
    // Typed bounds are not recorded as relative ones: a resize of the parent brings back the old place.
    parent.UpdateChildrenBounds();
    EXPECT_EQ(box.getX(), 20);

    LogCapture log("gui error\n");
    Type(mover, "x", "abc");
    Type(mover, "w", "70");
    mover.textEditorReturnKeyPressed(x);
    // The valid width 70 is not applied either. One unreadable field refuses the whole set, so the
    // component never gets half of the typed bounds.
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(20, 30, 50, 20));
    EXPECT_TRUE(log.Contains("Unknown character in expression abc"));
    Type(mover, "x", "5");
    Type(mover, "w", "-4");
    mover.textEditorReturnKeyPressed(x);
    // "-4" is a valid expression, but a negative width is refused, and x = 5 is dropped with it.
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(20, 30, 50, 20));
}

TEST_F(DebugToolbarTest, TheFirstTypedDisplayNameIsKeptUntilTheSave)
{
    SmartComponentParamEditor& params = *mToolbar->GetParamEditor();
    juce::TextEditor& field = params.FindAttributeEditor("display_name")->GetTextEditor();
    // Nothing selected: nothing stored.
    params.StoreDisplayName("Lost");
    EXPECT_TRUE(params.GetDisplayNames().empty());

    AltClick(*Find<UI::SmartComponent>("DepthLed"));
    // Return and loss of focus both store the field's text. The first stores "Mod Depth" under
    // "Depth"; the second finds that entry and leaves it, so "Other" is dropped.
    field.setText("Mod Depth", false);
    params.textEditorReturnKeyPressed(field);
    field.setText("Other", false);
    params.textEditorFocusLost(field);
    EXPECT_EQ(params.GetDisplayNames(), (std::map<std::string, std::string>{{"Depth", "Mod Depth"}}));
    // A refresh shows the typed name; another parameter shows its own.
    AltClick(*Find<UI::SmartComponent>("RateLed"));
    AltClick(*Find<UI::SmartComponent>("DepthLed"));
    // Selecting the other LED and coming back refills the field, and the pending typed name takes
    // precedence over the parameter's own "Live Depth".
    EXPECT_EQ(Field(params, "display_name"), "Mod Depth");
}

TEST_F(DebugToolbarTest, SaveWritesTypedNamesIntoTheDescriptionBesideItThenRenamed)
{
    const std::string path = WriteDescription();
    // The path comes from a callback that holds the local string by reference, so the string must
    // outlive any save.
    mToolbar->SetDescriptionPathSource([&] { return path; });
    SmartComponentParamEditor& params = *mToolbar->GetParamEditor();
    juce::TextEditor& field = params.FindAttributeEditor("display_name")->GetTextEditor();
    // RateLed comes last and so stays selected. Its "Speed" is already stored, which is why the
    // "unused" name stored after the loop has no effect.
    for (const char* led : {"DepthLed", "RateLed"})
    {
        AltClick(*Find<UI::SmartComponent>(led));
        field.setText(juce::String::fromUTF8(std::string(led) == "RateLed" ? "Speed" : "Intensité"), false);
        params.textEditorReturnKeyPressed(field);
    }
    // Depth is declared as Fx_Mod_Depth: only its full key names it.
    params.StoreDisplayName("unused");
    struct stat before;
    // Keeps the inode number from before the save, to tell a replaced file from one rewritten in
    // place.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // The toolbar's Save button saves (alt on it also selects it).
    Button& save = *mToolbar->GetButtons()[0];
    mToolbar->onSmartComponentClicked(&save, MouseEventAt(save, 1.0f, 1.0f, kAlt));
    EXPECT_EQ(mToolbar->GetSelected(), &save);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find(R"(<param name="Rate" display_name="Speed"/>)"), std::string::npos) << text;
    // Depth's name was stored under "Depth", which matches no key in the description, so it must
    // not be written. The search stops before the accented letter so that its encoding cannot hide
    // a match.
    EXPECT_EQ(text.find("Intensit"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<param name="Show Tips"/>)"), std::string::npos) << text;
    // A successful save clears the pending names, including the one for Depth that found no place
    // in the file.
    EXPECT_TRUE(params.GetDisplayNames().empty());
    // A new file took the old one's place: nothing was truncated in place, nothing is left beside it.
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // Writing into the old file would keep its inode. A rename brings in the new file's number,
    // which must differ because both files existed at the same time.
    EXPECT_NE(before.st_ino, after.st_ino);
    // Counts the entries of the folder: 1 means only the description itself, with no temporary
    // file left over.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mEnv.Path("bundle")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DebugToolbarTest, NestedBlocksNameTheParamByTheirJoinedNames)
{
    const std::string path = WriteDescription();
    SmartComponentParamEditor editor("tool");
    editor.SetDescriptionPathSource([&] { return path; });
    UI::SmartComponent& led = *Find<UI::SmartComponent>("DepthLed");
    editor.SetSelected(&led);
    // The table entry is renamed after the selection, so the refresh is needed before storing. It
    // makes the editor take up the new name, and "Deep" is then kept under "Fx_Mod_Depth".
    mTable.Get(kDepth).name = "Fx_Mod_Depth";
    editor.RefreshFromComponent();
    editor.StoreDisplayName("Deep");
    ASSERT_TRUE(editor.SaveDisplayNames());
    // This param had no display_name before, so the save has to add the attribute, where for Rate
    // it replaces an existing value.
    EXPECT_NE(ReadText(path).find(R"(<param name="Depth" display_name="Deep"/>)"), std::string::npos)
        << ReadText(path);
}

TEST_F(DebugToolbarTest, AReadOnlyOrIncompleteDescriptionStaysAsItIs)
{
    LogCapture log("gui error\n");
    const std::string path = WriteDescription();
    const std::string original = ReadText(path);
    SmartComponentParamEditor editor("tool");
    editor.SetSelected(Find<UI::SmartComponent>("RateLed"));
    editor.RefreshFromComponent();
    editor.StoreDisplayName("Speed");

    // No path given: nothing is written.
    EXPECT_FALSE(editor.SaveDisplayNames());
    editor.SetDescriptionPathSource([&] { return path; });
    // Renaming a new file over a read-only one succeeds on POSIX when the folder is writable, so
    // the save has to look at the file's own permissions to refuse.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(editor.SaveDisplayNames());
    EXPECT_EQ(ReadText(path), original);
    EXPECT_TRUE(log.Contains("is read-only"));
    // The typed name waits for a save that can write.
    EXPECT_EQ(editor.GetDisplayNames().size(), 1u);

    // Write access is restored so that the file can be rewritten below and the refusals that
    // follow come from its content.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // The first text is well-formed XML but declares no param at all; the second leaves both of
    // its elements open. In either case the file must keep its exact bytes.
    for (const char* broken : {"<rootnode><vst/></rootnode>\n", "<rootnode><vst>\n"})
    {
        SCOPED_TRACE(broken);
        mEnv.WriteFile("bundle/desc.xml", broken);
        EXPECT_FALSE(editor.SaveDisplayNames());
        EXPECT_EQ(ReadText(path), broken);
    }
    std::filesystem::remove(path);
    // A missing description is reported as a failed save too.
    EXPECT_FALSE(editor.SaveDisplayNames());
}

// The root view hands the toolbar the built components and saves the selection's bounds on "Save".
TEST_F(DebugToolbarTest, TheRootViewShowsTheToolbarAndSavesTheSelectedBounds)
{
    // Declared before `base`, which takes a pointer to it, so the view is destroyed after its
    // user.
    JuceVelquinLib::DeclarativeUI::ViewComp view("view");
    UI::BaseView base(&view, mBuilder.get(), true);
    UI::IDebugToolbar* tools = base.GetDebugTools();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(base.IsDebugToolbarShown());
    auto& toolbar = dynamic_cast<DebugToolbar&>(base.GetDebugToolbar());
    ASSERT_EQ(toolbar.GetButtons().size(), 2u);
    Button& save = *toolbar.GetButtons()[0];
    // A press counts where the pointer is over the button.
    save.SetForcedHover(true);

    LogCapture log("gui error\n");
    // With nothing selected, Save reports this in the log, since there are no bounds to write.
    save.mouseUp(MouseEventAt(save, 1.0f, 1.0f));
    EXPECT_TRUE(log.Contains("no current component is set"));

    UI::SmartComponent& box = *Find<UI::SmartComponent>("Box");
    // Goes through the component's own mouseUp, so it also shows that the root view connected the
    // built components to its toolbar. The fixture's separate toolbar was given the same
    // components, so the check asks the view's.
    box.mouseUp(MouseEventAt(box, 1.0f, 1.0f, kAlt));
    ASSERT_EQ(tools->GetSelected(), &box);
    // Moves the box without the mover, so the save has to read the bounds from the component
    // itself and not from the tool's fields.
    box.setTopLeftPosition(33, 44);
    save.mouseUp(MouseEventAt(save, 1.0f, 1.0f));
    const std::string gui = ReadText(mEnv.Path("gui/main.xml"));
    // The searched text relies on the attributes keeping their order from the layout: title, x, y.
    // The 33 and 44 replace the built 20 and 30.
    EXPECT_NE(gui.find(R"(title="Box" x="33" y="44")"), std::string::npos) << gui;
}

} // namespace
} // namespace Velquin::Testing
