/*
 * Builds the project views from XML around a real project manager and lets a test drive them
 * without a mouse or a running application. A test saves its projects first, then calls
 * BuildViews, and from then on reaches the views by their XML titles. Clicks, slots and popup
 * answers go straight to the handlers, while signals of the list are counted through connections
 * the fixture owns. Work that the views post runs only when the test lets the message loop turn.
 * Counters connect to the list that exists at that moment, so they are requested again after a
 * rebuild.
 */
#pragma once
// The project views built from GUI XML over a browser whose project manager keeps the playlist folder:
// the panel with its menu button and shadower, the "Open Project List" button, the list, the save popup,
// the drop target with its message, beside the playlists' pane and the shared popups. Menus and file
// choosers are caught; the test answers them.
#include "jucevelquinlib/src/PresetBrowser/GUI/tests/MenuTestSupport.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/tests/PlaylistListTestSupport.h"

#include "jucevelquinlib/src/Project/GUI/ProjectComponent.h"
#include "jucevelquinlib/src/Project/GUI/ProjectList.h"
#include "jucevelquinlib/src/Project/GUI/ProjectSavePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

// The titles are the keys by which the fixture and the tests find the views, so renaming one here
// breaks the lookup. The colours of the list and the hidden state of the popup and the message
// container are also relied on by tests.
inline std::string ProjectViewsXml()
{
    return R"(<project-panel title="Project Main Panel" x="230" y="0" w="180" h="24">
        <button title="Current Concert Menu Button" x="150" y="0" w="30" h="24" text="..."/>
        <smartcomponent title="Save Current Project Shadower" x="0" y="0" w="10" h="24" bg-color="FFB07CE8"/>
      </project-panel>
      <button title="Open Project List" x="230" y="26" w="180" h="24" fontsize="12" text-color="FFE0E0E0"/>
      <project-list title="Project List" x="230" y="52" w="180" h="200" fontsize="12" bg-color="FF202228"
                    hover-color="FF2E3240" text-color="FFC9CCD6" separator-color="FF3A3D48"
                    text-hover-color="FFFFFFFF" text-active-color="FFB07CE8"/>
      <project-save-popup title="ProjectSavePopup" x="60" y="120" w="300" h="110" hide="1" bg-color="FF24262E">
        <button title="Project Save Title" x="0" y="0" w="300" h="26" text="Project" text-color="FFFFFFFF"/>
        <textbox title="Project Save Name Editor" x="10" y="34" w="280" h="26" editable="1" fontsize="13"
                 text-color="FFE0E0E0" bg-color="FF15151A"/>
        <button title="Project Save Button Cancel" x="10" y="72" w="135" h="28" text="Cancel" bg-color="FF404050"
                text-color="FFFFFFFF"/>
        <button title="Project Save Button Ok" x="155" y="72" w="135" h="28" text="Ok" bg-color="FF404050"
                text-color="FFFFFFFF"/>
      </project-save-popup>
      <project-draganddrop title="Project Drop" x="230" y="380" w="180" h="30"/>
      <smartcomponent title="DragnDrop message container" x="230" y="350" w="180" h="24" hide="1"/>)";
}

class ProjectViewsFixture : public PlaylistListFixture
{
protected:
    // The browser is attached first, because Projects() dereferences the manager it brings. The
    // clock then gives a later second on each call (1600000000, 1600000001 and so on), so no two
    // readings are equal and no test depends on the real time.
    ProjectViewsFixture() : PlaylistListFixture("internal notice\n")
    {
        AttachProjectBrowser();
        Projects().SetClock([this] { return mNow++; });
    }
    // Takes the views down while the counters and connections of this class, and everything in the
    // base fixture, are still alive.
    ~ProjectViewsFixture() override { DestroyViews(); }

    ProjectManager& Projects() { return *mBrowser->GetProjectManager(); }
    bool BuildViews()
    {
        if (!Build(ProjectViewsXml()))
            return false;
        // Called directly, so the rows are there when BuildViews returns and a test can read them
        // without running the message loop.
        List().InitAsynchronouslyAtTheEnd();
        return true;
    }
    // May be called more than once: resetting an empty pointer does nothing, so a test can destroy
    // the views and leave the destructor to try again.
    void DestroyViews()
    {
        mBuilder.reset();
        mRootComponent.reset();
    }
    // This and the accessors below dereference the result of Find unchecked, so they need a
    // successful BuildViews and must not be used after DestroyViews.
    ProjectComponent& Panel() { return *Find<ProjectComponent>("Project Main Panel"); }
    ProjectList& List() { return *Find<ProjectList>("Project List"); }
    ProjectSavePopup& SavePopup() { return *Find<ProjectSavePopup>("ProjectSavePopup"); }
    Button& OpenListButton() { return *Find<Button>("Open Project List"); }

    // Projects saved through the manager, each holding one playlist of its own name.
    void SaveProjects(const std::vector<std::string>& names)
    {
        // Playlists pile up from one project to the next: for "Alpha" and "Beta" the first archive
        // holds "Alpha Set", the second "Alpha Set" and "Beta Set". The last name is left as the
        // current project.
        for (const std::string& name : names)
        {
            MakePlaylist(name + " Set", {"a"});
            // A failed assertion leaves this helper, not the calling test, which goes on with
            // fewer projects.
            ASSERT_TRUE(Projects().NewProject(name)) << name;
        }
    }
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> texts;
        for (ProjectItemComponent* row : List().GetRows())
            texts.push_back(row->GetText());
        return texts;
    }
    // Returns a list and not a single name, so that no current row and two current rows both show
    // up in a comparison.
    std::vector<std::string> CurrentRows()
    {
        std::vector<std::string> names;
        for (ProjectItemComponent* row : List().GetRows())
            if (row->IsCurrent())
                names.push_back(row->GetProjectName());
        return names;
    }
    void ClickRow(const std::string& name, bool right = false)
    {
        ProjectItemComponent* row = List().FindRow(name);
        ASSERT_NE(row, nullptr) << name;
        const juce::ModifierKeys mods(right ? juce::ModifierKeys::rightButtonModifier
                                            : juce::ModifierKeys::leftButtonModifier);
        // Calls the list's handler itself, with a position inside the 96-pixel row; no mouse event
        // passes through JUCE.
        List().onSmartComponentClicked(row, Velquin::Testing::MouseEventAt(*row, 20.0f, 10.0f, mods));
    }
    // Runs a slot of the panel as a GUI connection would.
    void RunSlot(const std::string& slot)
    {
        DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(Panel().GetSlot(slot, entry)) << slot;
        // The slot must hold a function without arguments; for another type any_cast throws and
        // the test fails.
        boost::any_cast<std::function<void()>>(entry.value)();
    }
    // Types the name into the save popup and presses Ok.
    void AnswerSavePopup(const std::string& name)
    {
        // The slot that opens the popup has to run first, or there is no callback waiting for the
        // name.
        ASSERT_TRUE(SavePopup().isVisible());
        SavePopup().GetNameEditor()->SetText(name);
        SavePopup().onSmartComponentClicked(SavePopup().GetOkButton(),
                                            Velquin::Testing::MouseAt(*SavePopup().GetOkButton()));
    }
    // Counts a signal of the list.
    int* Count(const std::string& signal)
    {
        // A std::map keeps its elements in place when others are added, so the pointer stays valid
        // for the whole test. Counting the same signal twice shares one counter, which then rises
        // by two per emission.
        auto* count = &mSignalCounts[signal];
        DeclarativeUI::SignalSlotEntry entry;
        EXPECT_TRUE(List().GetSignal(signal, entry)) << signal;
        mConnections.push_back(
            boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([count] { ++*count; }));
        return count;
    }

    bool Logged(const std::string& text) const
    {
        for (const std::string& line : mLog.Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::time_t mNow = 1'600'000'000;
    // Declared before the connections, so it is destroyed after them and no connected lambda
    // outlives its counter.
    std::map<std::string, int> mSignalCounts;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

} // namespace Velquin::JuceVelquinLib::Testing
