/*
 * Runs the browser views against a working controller and database in the test's own folder. The
 * constructor hands the controller to the manager, writes and adds the presets of kCatalogue, then
 * fills the panes and the result list, so a test starts with a loaded browser. Build writes the
 * GUI XML to a file and builds it with a new builder into a new root. Find and Error read from
 * that builder, so they need an earlier Build.
 */
#pragma once
// A small catalogue for the browser views' tests: three factory presets in "Factory", one in "Mono" and
// one in the user bank "My Bank", a preset manager whose current preset tests choose, and a builder of
// GUI XML over that manager.
#include "../../tests/PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

// mFactory goes into the preset's id and also picks the folder its file is written to, "Factory"
// or "User".
struct CatalogueEntry
{
    std::string mName;
    std::string mPack;
    bool mFactory;
    std::string mType;
};

// "Bass" occurs in two banks, and "Pad" in a factory and in a user bank, so a filter on the type
// reaches across banks. Names are unique, as Id and RowOf look entries up by name alone.
inline const std::vector<CatalogueEntry> kCatalogue = {
    {"Warm Pad", "Factory", true, "Pad"},  {"Deep Bass", "Factory", true, "Bass"},
    {"Lead One", "Factory", true, "Lead"}, {"Mono Bass", "Mono", true, "Bass"},
    {"Mine", "My Bank", false, "Pad"},
};

// No widget here binds a parameter.
class CatalogueBuilder : public Velquin::Testing::NamedTestBuilder
{
public:
    using NamedTestBuilder::NamedTestBuilder;
    DeclarativeUI::IParameterController* CreateParameterController(std::int32_t, juce::Component*,
                                                                  DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
};

class BrowserCatalogueFixture : public PresetRootFixture
{
protected:
    BrowserCatalogueFixture()
        : PresetRootFixture("database error\npreset warning\ninit error\ngui notice\nbrowser warning\n")
    {
        // As the plug-in does: saves go under the test's presets root, never the working folder.
        mManager.SetPresetsFolder(Root());
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        // Taken before the move: from the next line on the manager owns the controller, and
        // mController only points to it.
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        // The catalogue's own update finishes first, so that it can't rewrite what is added here.
        mController->WaitForUpdateJob();
        for (const CatalogueEntry& entry : kCatalogue)
        {
            const PresetDataId id = Id(entry);
            const std::string path = WritePreset(id, entry.mFactory ? "Factory" : "User");
            // A result of 0 or less marks the test as failed, but the loop goes on with the next
            // entry.
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0);
        }
        mController->SetUpFilterPanes();
        mController->UpdateSmartFilledControllers(false);
        mController->UpdatePresetList(true, true);
    }
    ~BrowserCatalogueFixture() override
    {
        // The builder holds a pointer to the root, so it goes first. Both are reset by hand
        // because members outlive the destructor's body, and the widgets would otherwise still
        // exist when the shared look-and-feel and image manager are destroyed.
        mBuilder.reset();
        mRootComponent.reset();
        ALookAndFeel::Destroy();
        VelquinImageManager::Destroy();
    }

    static PresetDataId Id(const CatalogueEntry& entry)
    {
        PresetDataId id = MakeId(entry.mPack, entry.mName, entry.mFactory);
        id.mType = entry.mType;
        // Empties whatever MakeId filled in, so the entries carry no characteristics or tags.
        id.mCharacteristics.clear();
        id.mTags.clear();
        return id;
    }
    static PresetDataId Id(const std::string& name)
    {
        for (const CatalogueEntry& entry : kCatalogue)
            if (entry.mName == name)
                return Id(entry);
        // An unknown name fails the test without ending it; the caller goes on with a default id.
        ADD_FAILURE() << "no preset " << name;
        return PresetDataId();
    }
    void SetCurrent(const std::string& name) { mManager.Current().mId = Id(name); }

    // Looks only at the rows listed at present, so -1 may also mean a preset that the current
    // filters leave out.
    std::int32_t RowOf(const std::string& name) const
    {
        const std::vector<PresetRow>& rows = mController->GetModel().mRows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name)
                return static_cast<std::int32_t>(i);
        return -1;
    }

    // Builds components into a root of w x h; false with the error in Error().
    bool Build(const std::string& components, int width = 420, int height = 400)
    {
        return BuildFile(WriteGui(components, width, height), width, height);
    }
    std::string WriteGui(const std::string& components, int width, int height)
    {
        const std::string path = mRoot.Path() + "/main.xml";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"" << width << "\" h=\"" << height << "\">"
                            << components << "</components></rootnode>";
        return path;
    }
    bool BuildFile(const std::string& path, int width, int height)
    {
        // A previous builder goes before the root it points to is replaced, which lets a test
        // build several times.
        mBuilder.reset();
        mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
        mRootComponent->setSize(width, height);
        mBuilder = std::make_unique<CatalogueBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
        return mBuilder->BuildUI(path, "", false);
    }
    std::string Error() const { return Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "main.xml"); }
    template <typename T>
    T* Find(const std::string& name) const
    {
        // Also null when the name belongs to a component that is not a T.
        return dynamic_cast<T*>(mBuilder->GetContext().FindComponent(name));
    }

    VelquinTest::TestPresetManager mManager;
    PresetBrowserController* mController = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> mRootComponent;
    std::unique_ptr<CatalogueBuilder> mBuilder;
};

} // namespace Velquin::JuceVelquinLib::Testing
