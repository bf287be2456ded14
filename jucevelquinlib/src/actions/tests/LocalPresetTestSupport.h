/*
 * Runs a GUI description through the real UI builder against a table of test parameters, so that a
 * test can drive local presets and undo without a plug-in. The fixture writes the XML into a
 * temporary resources folder, and its builder gives each parameter binding a controller that
 * stores an undo step before it passes the value on. The parameter table and the preset manager
 * belong to the fixture and outlast every build, while the component tree and the builder are
 * replaced by each one. Build has to run before the manager or the error text is asked for, since
 * no builder exists until then.
 */
#pragma once
// A resources tree of the tests' own with a GUI XML file built through the UI builder, no host: the
// parameters live in a test table whose controllers record every notified set as an undo change, the
// builder's preset manager gives a real undo system, and the tag "testknob" builds a widget bound to the
// parameters listed in its "ids" attribute.
#include "../../DeclarativeUI/tests/BindingTestSupport.h"
#include "../../DeclarativeUI/tests/UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/actions/LocalPresetManager.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velquin::Testing {

namespace LP = JuceVelquinLib;

// The GUI's shared message box, as the local preset widgets find it.
inline constexpr char kMessagePopupXml[] = R"(
    <message-popup title="MessagePopup" x="100" y="300" w="300" h="150" hide="1">
      <button title="MessagePopup Title" x="0" y="0" w="300" h="30"/>
      <smartcomponent title="MessagePopup Message" x="0" y="30" w="300" h="60"/>
      <button title="MessagePopup Buttons 1" x="10" y="100" w="100" h="30"/>
      <button title="MessagePopup Buttons 2" x="120" y="100" w="100" h="30"/>
    </message-popup>)";

// With `recordSilentSets` a set without notification is recorded too, as the plug-in records every change.
class UndoRecordingController : public TestController
{
public:
    UndoRecordingController(TestParamTable& table, std::int32_t id, UI::IViewControlled* view,
                            LP::IUndoSystem* undo, bool recordSilentSets = false)
        : TestController(table, id, view), mTable(table), mUndo(undo), mRecordSilentSets(recordSilentSets)
    {
    }
    // The undo step is recorded first and the value written second, because the step needs the
    // value from before the write. With parameter 12 at 0.5, SetValue(0.8, true) stores a redo to
    // 0.8 and an undo to 0.5.
    void SetValue(float normalised, bool notify) override
    {
        // A silent set (unless recording of those is on), a null undo system or an id the table
        // lacks skips the recording; the set itself still goes through below.
        if ((notify || mRecordSilentSets) && mUndo != nullptr && mTable.Has(GetParamId()))
        {
            const float before = mTable.Get(GetParamId()).value;
            const std::int32_t id = GetParamId();
            // The lambdas capture the table and the id instead of this controller, so a step can
            // still be undone after a rebuild has deleted the controller. The table has to outlive
            // the undo history.
            TestParamTable* table = &mTable;
            mUndo->AddLambdaChange([table, id, normalised] { table->SetValue(0, id, normalised); return true; },
                                   [table, id, before] { table->SetValue(0, id, before); return true; },
                                   "set " + std::to_string(id));
        }
        TestController::SetValue(normalised, notify);
    }

private:
    TestParamTable& mTable;
    LP::IUndoSystem* mUndo;
    bool mRecordSilentSets;
};

// Holds the undo system by value and hands out a plain pointer to it, so that pointer is good for
// as long as this manager lives.
class UndoPresetManager : public LP::IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &undo; }
    LP::UndoSystem undo;
};

// A widget of the GUI bound to several parameters.
class TestKnob : public UI::SmartComponent, public UI::IViewControlled
{
public:
    TestKnob(const std::string& name, UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
        : SmartComponent(name), IViewControlled(generator, ids, this)
    {
    }
    // Drops the bindings while both bases are still whole; the base destructors run after this
    // body.
    ~TestKnob() override { ClearEntries(); }
    void UpdateViewFromModel(std::int32_t) override {}
    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
};

class LocalPresetBuilder : public NamedTestBuilder
{
public:
    LocalPresetBuilder(UI::SmartComponent* root, TestParamTable& table, LP::IPresetManager* presets)
        : NamedTestBuilder(presets, nullptr, root, 0), mTable(table), mPresets(presets)
    {
    }
    // The undo system is looked up for each controller, and a builder without a preset manager
    // gets controllers that record nothing. Silent sets stay unrecorded, as the last constructor
    // argument keeps its default.
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new UndoRecordingController(mTable, paramId, view,
                                           mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr);
    }
    UI::SmartComponent* CreateFallbackComponent(XmlNode* node, const std::string& name) override
    {
        // The name is built with its explicit size, so the comparison needs no terminating zero.
        // Other tags go on to the regular fallback.
        if (std::string(node->name(), node->name_size()) != "testknob")
            return UIBuilder::CreateFallbackComponent(node, name);
        std::vector<std::int32_t> ids;
        // The tag must have an "ids" attribute of comma-separated integers: "3,7" gives {3, 7}, an
        // empty one gives no ids, and std::stoi throws on an item that does not start with a
        // number.
        std::stringstream list(node->first_attribute("ids")->value());
        for (std::string id; std::getline(list, id, ',');)
            ids.push_back(std::stoi(id));
        return new TestKnob(name, this, ids);
    }

private:
    TestParamTable& mTable;
    LP::IPresetManager* mPresets;
};

// The resources folder <root>/resources/ with the GUI file main.xml; local presets under "lp" with the
// extension "lp".
class LocalPresetFixture
{
public:
    LocalPresetFixture()
    {
        mResources = mEnv.MakeDir("resources") + "/";
        Resources::Instance().AddNewResourcesPath(mResources);
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(800, 600);
    }
    virtual ~LocalPresetFixture()
    {
        // The builder goes before the root it was given a pointer to. Both are reset by hand
        // because the members would otherwise be destroyed after this body, when the singletons
        // below are already gone.
        mBuilder.reset();
        mRoot.reset();
        JuceVelquinLib::ALookAndFeel::Destroy();
        JuceVelquinLib::VelquinImageManager::Destroy();
        Resources::Instance().SetResourcesFolder(std::string());
    }

    std::string PresetFolder() const { return mResources + "lp/"; }
    std::string Factory(const std::string& name) const { return PresetFolder() + "Factory/" + name; }
    std::string User(const std::string& name) const { return PresetFolder() + "User/" + name; }

    std::string WriteFile(const std::string& path, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        juce::File(juce::String(path)).replaceWithText(juce::String(text), false, false, "\n");
        return path;
    }
    static std::string ReadFile(const std::string& path)
    {
        return juce::File(juce::String(path)).loadFileAsString().toStdString();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // A preset file with the values in order (ids given when `withIds`).
    static std::string PresetText(const std::vector<std::string>& values, const std::string& flag = "User",
                                  int announced = -1)
    {
        // A negative `announced` writes the real number of values. Another number makes the header
        // disagree with the rows: two values with `announced` 5 give nb-params="5" above two param
        // lines.
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n<protection flag=\"" + flag
                           + "\"/>\n<size nb-params=\""
                           + std::to_string(announced < 0 ? static_cast<int>(values.size()) : announced) + "\"/>\n";
        // The id is the position in the list, so {"0.2", "0.7"} becomes ids 0 and 1.
        for (std::size_t i = 0; i < values.size(); ++i)
            text += "<param id=\"" + std::to_string(i) + "\" value=\"" + values[i] + "\"/>\n";
        return text + "</rootnode>\n";
    }

    // Builds the components (and the actions) as the main GUI file.
    bool Build(const std::string& components, const std::string& actions)
    {
        const std::string path = WriteFile(mResources + "main.xml", "<rootnode><components x=\"0\" y=\"0\" w=\"800\" h=\"600\">"
                                                                        + components + "</components><actions>"
                                                                        + actions + "</actions></rootnode>");
        // Every build gets a fresh tree.
        mBuilder.reset();
        // The old builder is already gone here, so nothing points into the tree being replaced.
        // Parameter values and undo steps are kept from one build to the next.
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(800, 600);
        mBuilder = std::make_unique<LocalPresetBuilder>(mRoot.get(), mTable, &mPresets);
        // Has to come before BuildUI, which works from this copy; a name added to mNames later
        // needs another Build.
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }

    LP::LocalPresetManager* Manager(const std::string& name = "Presets") const
    {
        // Gives null when the action found under the name is of another type.
        return dynamic_cast<LP::LocalPresetManager*>(mBuilder->GetContext().FindAction(name));
    }

    std::string Error() const { return BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    TestEnv mEnv;
    std::string mResources;
    // Declared before the root and the builder, and so destroyed after them: controllers refer to
    // the table and to the undo system inside mPresets.
    TestParamTable mTable;
    UndoPresetManager mPresets;
    std::map<std::string, std::int32_t> mNames;
    std::unique_ptr<UI::SmartComponent> mRoot;
    std::unique_ptr<LocalPresetBuilder> mBuilder;
};

} // namespace Velquin::Testing
