/*
 * Builds the markup for a small tutorial GUI, turns it into live components and an action through
 * a test builder, and gives the tests lookups into the result. A test may first place tutorial
 * files with WriteTutorial, then calls BuildTutorial, and after that reaches components and the
 * action by title through the builder's context. The preset manager is a fixture member handed to
 * each builder by pointer, so its preferences, save count and clock carry over when one test
 * builds twice. Lookups dereference the builder, so BuildTutorial has to run before them.
 */
#pragma once
// Tutorial tests: a GUI of three knobs (Rate, Depth, Mix), a receiver of typed sends, the message popups
// and the tutorial overlay, built over a preset manager with preferences, a modified flag and an undo
// system; tutorial files are written into the fixture's resource folder.
#include "jucevelquinlib/src/actions/tests/ActionTestSupport.h"

#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "jucevelquinlib/src/actions/TutorialAction.h"

#include <map>
#include <string>
#include <vector>

namespace Velquin::Testing {

namespace LP = JuceVelquinLib;

class TutorialPresetManager : public LP::IPresetManager
{
public:
    LP::IUndoSystem* GetUndoSystem() override { return &undo; }
    // A key that was not set returns false and leaves value untouched, so a caller's default
    // survives. The stored float is cut towards zero: 2.9 reads back as 2.
    bool GetPreferenceInt(const std::string& key, std::int32_t& value) override
    {
        const auto found = preferences.find(key);
        if (found == preferences.end())
            return false;
        value = static_cast<std::int32_t>(found->second);
        return true;
    }
    // The value is stored whether or not saveNow is set; saves counts just the calls that asked
    // for saving, which lets a test tell a stored preference from a saved one.
    void SetPreferenceFloat(const std::string& key, float value, bool saveNow) override
    {
        preferences[key] = value;
        if (saveNow)
            ++saves;
    }
    bool IsTutorialStartVetoed() const override { return vetoed; }
    std::int64_t nanoseconds = 0;
    bool vetoed = false;
    // The undo system reads its time from nanoseconds, so a test moves the clock by assigning that
    // field. The lambda holds this: a copied manager would go on reading the clock of the object
    // it was copied from.
    LP::UndoSystem undo{[this] { return nanoseconds; }};
    std::map<std::string, float> preferences;
    int saves = 0;
};

// Keeps references to the parameter table and the extras, so both must outlive the builder and the
// controllers it makes.
class TutorialBuilder : public NamedTestBuilder
{
public:
    TutorialBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras,
                    LP::IPresetManager* presets)
        : NamedTestBuilder(presets, nullptr, root, 0), mTable(table), mExtras(extras)
    {
    }
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        // Returned as a raw pointer that nothing here keeps or deletes; ownership passes to the
        // caller.
        return new WidgetController(mTable, mExtras, paramId, view);
    }

private:
    TestParamTable& mTable;
    WidgetParamExtras& mExtras;
};

// A component whose slots record what they were called with.
inline std::string SlotsReceiverXml()
{
    return "<smartcomponent title=\"Receiver\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
}

// The prefix p goes into each title, so two popups can share one GUI without their parts clashing:
// "MessagePopup" gives "MessagePopup Buttons 1" to "MessagePopup Buttons 3".
inline std::string MessagePopupXml(const std::string& p)
{
    std::string xml = "<message-popup title=\"" + p + "\" x=\"20\" y=\"20\" w=\"300\" h=\"160\" hide=\"1\">" +
                      "<button title=\"" + p + " Title\" x=\"0\" y=\"0\" w=\"300\" h=\"30\"/>" +
                      "<smartcomponent title=\"" + p + " Message\" x=\"0\" y=\"40\" w=\"300\" h=\"60\"/>";
    // Buttons start at x 10, 105 and 200; with a width of 90 the last ends at 290, inside the
    // popup's 300.
    for (int i = 1; i <= 3; ++i)
        xml += "<button title=\"" + p + " Buttons " + std::to_string(i) + "\" x=\"" +
               std::to_string(10 + 95 * (i - 1)) + "\" y=\"125\" w=\"90\" h=\"30\"/>";
    return xml + "</message-popup>";
}

// extra is pasted into the opening tag of the overlay, so it must be attributes, not child
// elements.
inline std::string OverlayXml(const std::string& extra = std::string())
{
    return "<tuto_focus_component title=\"tuto\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" hide=\"1\" " + extra + ">"
           "<smartcomponent title=\"tuto_OpenGLSmartComp\" x=\"100\" y=\"100\" w=\"200\" h=\"100\" "
           "bg-color=\"FF202226\">"
           "<smartcomponent title=\"tuto_TextBox\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">"
           "<smartcomponent title=\"tuto_TextBox_Title\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" text-color=\"FFF2ECFA\"/>"
           "<smartcomponent title=\"tuto_TextBox_Text\" x=\"0\" y=\"20\" w=\"200\" h=\"50\" text-color=\"FFC9CCD6\"/>"
           "<smartcomponent title=\"tuto_TextBox_Steps\" x=\"0\" y=\"70\" w=\"40\" h=\"30\" text-color=\"FFC9CCD6\"/>"
           "<button title=\"tuto_TextBox_Restart\" x=\"40\" y=\"70\" w=\"50\" h=\"30\" text=\"Restart\"/>"
           "<button title=\"tuto_TextBox_Next\" x=\"90\" y=\"70\" w=\"50\" h=\"30\" text=\"Next\"/>"
           "<button title=\"tuto_TextBox_Close\" x=\"140\" y=\"70\" w=\"50\" h=\"30\" text=\"X\"/>"
           "</smartcomponent></smartcomponent></tuto_focus_component>";
}

class TutorialFixture : public WidgetFixture
{
protected:
    static constexpr std::int32_t kRate = 1;
    static constexpr std::int32_t kDepth = 2;
    static constexpr std::int32_t kMix = 3;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kRate, "Rate", 0.5f);
        AddParam(kDepth, "Depth", 0.0f);
        // AddParam gives back the parameter's entry, so the item list can be set on the spot.
        AddParam(kMix, "Mix", 0.0f).items = {"a", "b", "c", "d", "e"};
    }

    void WriteTutorial(const std::string& path, const std::string& body)
    {
        // Files land in the same gui folder as main.xml, which BuildTutorial writes, so a tutorial
        // needs another name.
        mEnv.WriteFile("gui/" + path, "<rootnode>" + body + "</rootnode>");
    }

    // The knobs, the popups, the overlay and the action with `tutos` ("tuto" children) and `attributes`.
    bool BuildTutorial(const std::string& tutos, const std::string& attributes = std::string(),
                       const std::string& components = std::string(), const std::string& sections = std::string())
    {
        // At its starting place the overlay's box spans x 100 to 300 and y 100 to 200. The knobs
        // lie outside it: Rate and Depth end at y 80, and Mix starts at its corner, 300 by 200.
        const std::string gui =
            "<smartcomponent title=\"Toolbar_BG\" x=\"0\" y=\"0\" w=\"400\" h=\"20\">"
            "<smartcomponent title=\"InToolbar\" x=\"5\" y=\"2\" w=\"10\" h=\"10\"/></smartcomponent>"
            "<smartcomponent title=\"Face\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" bg-color=\"FF30343C\"/>"
            "<smartcomponent title=\"RateKnob\" x=\"20\" y=\"40\" w=\"40\" h=\"40\" bg-color=\"FFB07CE8\"/>"
            "<smartcomponent title=\"DepthKnob\" x=\"100\" y=\"40\" w=\"40\" h=\"40\" bg-color=\"FF6FC3F0\"/>"
            "<smartcomponent title=\"MixKnob\" x=\"300\" y=\"200\" w=\"40\" h=\"40\" bg-color=\"FF8EE07A\"/>" +
            SlotsReceiverXml() + components + MessagePopupXml("MessagePopup") +
            MessagePopupXml("First Start MessagePopup") + OverlayXml();
        const std::string actions = "<actions><tuto_action title=\"TutorialAction\" " + attributes + ">" + tutos +
                                    "</tuto_action></actions>";
        const std::string text = "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + gui +
                                 "</components>" + sections + actions + "</rootnode>";
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        // Builders go before the root is replaced, because the old tutorial builder was given a
        // raw pointer to the old root.
        mBuilder.reset();
        mTutoBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mTutoBuilder = std::make_unique<TutorialBuilder>(mRoot.get(), mTable, mExtras, &mPresets);
        mTutoBuilder->names = mNames;
        const bool built = mTutoBuilder->BuildUI(path, "", false);
        // Written on failure alone, so read mError after a false return; a later successful build
        // does not clear it.
        if (!built)
            mError = mTutoBuilder->GetLastError();
        return built;
    }

    void TearDown() override
    {
        // Released ahead of the base teardown, while the root, table and extras it refers to still
        // exist.
        mTutoBuilder.reset();
        WidgetFixture::TearDown();
    }

    // Null if the action found under that title is of another type. The pointer is borrowed and
    // ends with the builder.
    LP::TutorialAction* Action() const
    {
        return dynamic_cast<LP::TutorialAction*>(mTutoBuilder->GetContext().FindAction("TutorialAction"));
    }
    UI::SmartComponent* Component(const std::string& name) const
    {
        return mTutoBuilder->GetContext().FindComponent(name);
    }
    LP::TutoFocusComp* Overlay() const { return dynamic_cast<LP::TutoFocusComp*>(Component("tuto")); }
    std::string Text(const std::string& name) const
    {
        UI::SmartComponent* component = Component(name);
        // The marker separates a component that does not exist from one whose text is empty.
        return component != nullptr ? component->GetText() : std::string("<none>");
    }

    TutorialPresetManager mPresets;
    std::unique_ptr<TutorialBuilder> mTutoBuilder;
    std::string mError;
};

} // namespace Velquin::Testing
