#pragma once
// The filter pane tests' catalogue and editor: presets in factory and user banks written into a presets
// root, a browser controller over them, and GUI XML with the editor's message popup built through the
// UI builder; the browser view hands the built panes to the controller by name. Menus are caught instead
// of shown.
#include "../../tests/PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/BindingTestSupport.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/UiTestSupport.h"

#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledVariants.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SearchResultDialog.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBarPresetBrowser.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

using Names = std::vector<std::string>;

// Keeps the last menu and its answer instead of showing JUCE's window.
class PaneMenuCatcher : public DeclarativeUI::AsyncPopups::MenuPresenter
{
public:
    PaneMenuCatcher() { DeclarativeUI::AsyncPopups::SetMenuPresenter(this); }
    ~PaneMenuCatcher() override { DeclarativeUI::AsyncPopups::SetMenuPresenter(nullptr); }
    void Present(const std::shared_ptr<DeclarativeUI::MenuRequest>& shown, juce::Component&,
                 DeclarativeUI::AsyncPopups::Answer given) override
    {
        request = shown;
        answer = std::move(given);
        ++count;
    }
    // "id text" per item, "+" after a ticked one.
    Names Rows() const
    {
        Names rows;
        if (!request)
            return rows;
        for (juce::PopupMenu::MenuItemIterator it(request->menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            rows.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " +" : ""));
        }
        return rows;
    }
    std::shared_ptr<DeclarativeUI::MenuRequest> request;
    DeclarativeUI::AsyncPopups::Answer answer;
    int count = 0;
};

// The browser view as far as the panes use it: it finds them by name in the built GUI.
class PaneBrowser : public PresetBrowser
{
public:
    void SelectResultRow(std::int32_t, bool) override {}
    void UpdateResultRows(const std::vector<PresetRow>&) override {}
    void SelectCurrentPresetRow() override {}
    void OnResultSelectionChanged(std::int32_t) override {}
    PresetBrowserResultList* GetResultList() override { return nullptr; }
    PresetBrowserResultListHeader* GetResultListHeader() override { return nullptr; }
    // The GUI's "searchbar", when it has one; the bar may go before the browser.
    SearchBarView* GetSearchBar() override { return mBar.getComponent(); }
    JuceVelquinLib::SmartFilledComponent* FindFilterPane(const std::string& name) override
    {
        return mContext ? dynamic_cast<BrowserViews::SmartFilledComponent*>(mContext->FindComponent(name)) : nullptr;
    }
    PlaylistComponent* FindPlaylistsPane(const std::string&) override { return nullptr; }
    bool GetFilterContentScreenY(std::int32_t&) const override { return false; }
    void AutoScrollFilters(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

    void Bind(DeclarativeUI::XmlBuildContext& context)
    {
        mContext = &context;
        mBar = dynamic_cast<SmartSearchBarPresetBrowser*>(context.FindComponent("searchbar"));
    }

    DeclarativeUI::XmlBuildContext* mContext = nullptr;
    juce::Component::SafePointer<SmartSearchBarPresetBrowser> mBar;
};

class PaneBuilder : public Velquin::Testing::NamedTestBuilder
{
public:
    using NamedTestBuilder::NamedTestBuilder;
    DeclarativeUI::IParameterController* CreateParameterController(std::int32_t, juce::Component*,
                                                                  DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
};

struct PaneEntry
{
    std::string mName;
    std::string mPack;
    bool mFactory;
    std::string mType;
    Names mStyles;
};

// Factory banks "Factory" and "Mono", user banks "Stereo" and "Mono" (a user bank with a factory bank's
// name), four types, three styles.
inline const std::vector<PaneEntry> kPaneEntries = {
    {"Warm Bass", "Factory", true, "Bass", {"Dark"}},
    {"Glass Keys", "Factory", true, "Keys", {"Bright"}},
    {"Mono Lead", "Mono", true, "Lead", {"Dark", "Wide"}},
    {"Wide Pad", "Stereo", false, "Pad", {"Wide"}},
    {"My Mono", "Mono", false, "Lead", {}},
};

inline std::string MessagePopupXml()
{
    std::string xml = "<message-popup title=\"MessagePopup\" x=\"40\" y=\"40\" w=\"300\" h=\"160\" hide=\"1\""
                      " bg-color=\"FF202028\" text-color=\"FFE0E0E0\">"
                      "<icon-button title=\"MessagePopup Title\" x=\"0\" y=\"0\" w=\"300\" h=\"30\" "
                      "icon-font=\"Velquin.ttf\" text-color=\"FFFFFFFF\"/>"
                      "<smartcomponent title=\"MessagePopup Separator\" x=\"10\" y=\"30\" w=\"280\" h=\"1\"/>"
                      "<smartcomponent title=\"MessagePopup Message\" x=\"10\" y=\"40\" w=\"280\" h=\"60\" "
                      "fontsize=\"13\" text-color=\"FFE0E0E0\"/>";
    for (int i = 1; i <= 3; ++i)
        xml += "<button title=\"MessagePopup Buttons " + std::to_string(i) + "\" x=\"" + std::to_string(10 + 95 * (i - 1)) +
               "\" y=\"125\" w=\"90\" h=\"30\" bg-color=\"FF404050\" text-color=\"FFFFFFFF\"/>";
    return xml + "</message-popup>";
}

class PaneFixture : public PresetRootFixture
{
protected:
    explicit PaneFixture(const std::vector<PaneEntry>& entries = kPaneEntries)
        : PresetRootFixture("database error\npreset error\ninit error\ngui debug\n")
    {
        // The GUI's resources (images) lie in the test's own folder.
        fs::create_directories(mRoot.Path() + "/gui/images");
        ::Velquin::Resources::Instance().SetResourcesFolder(mRoot.Path() + "/gui/");
        ::Velquin::Resources::Instance().AddNewResourcesPath(mRoot.Path() + "/gui/");
        // As the plug-in does: saves go under the test's presets root, never the working folder.
        mManager.SetPresetsFolder(Root());
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->WaitForUpdateJob();
        for (const PaneEntry& entry : entries)
        {
            PresetDataId id = MakeId(entry.mPack, entry.mName, entry.mFactory);
            id.mType = entry.mType;
            id.mCharacteristics = entry.mStyles;
            id.mTags.clear();
            const std::string path = WritePreset(id, entry.mFactory ? "Factory" : "User");
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0) << entry.mName;
        }
        mController->SetUpFilterPanes();
    }
    ~PaneFixture() override
    {
        if (mController)
            mController->SetBrowserAttached(false);
        mBuilder.reset();
        mRootComponent.reset();
        ALookAndFeel::Destroy();
        VelquinImageManager::Destroy();
    }

    bool Build(const std::string& components, int width = 420, int height = 600)
    {
        const std::string path = mRoot.Path() + "/main.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"" << width << "\" h=\"" << height
                            << "\" bg-color=\"FF15151A\">" << components << MessagePopupXml()
                            << "</components></rootnode>";
        mBuilder.reset();
        mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
        mRootComponent->setSize(width, height);
        mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), 0);
        return mBuilder->BuildUI(path, "", false);
    }
    std::string Error() const { return Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    // Builds and hands the panes to the controller, as the browser container does.
    void Attach(const std::string& components)
    {
        ASSERT_TRUE(Build(components)) << Error();
        mBrowser.Bind(mBuilder->GetContext());
        mController->SetPresetBrowser(&mBrowser);
        mController->UpdateSmartFilledControllers(false);
        mController->UpdatePresetList(true, true);
    }

    template <typename Pane = BrowserViews::SmartFilledComponent>
    Pane* Find(const std::string& name)
    {
        return dynamic_cast<Pane*>(mBuilder->GetContext().FindComponent(name));
    }

    // The texts of the buttons in use that show, in pool order.
    static Names Shown(const BrowserViews::SmartFilledComponent& pane)
    {
        Names names;
        for (std::int32_t i = 0; i < pane.GetItemCount(); ++i)
            if (pane.GetItem(static_cast<std::size_t>(i))->isVisible())
                names.push_back(pane.GetItem(static_cast<std::size_t>(i))->GetFullText());
        return names;
    }
    static BrowserViews::FilterItem* ItemOf(const BrowserViews::SmartFilledComponent& pane, const std::string& text)
    {
        for (std::size_t i = 0; i < pane.GetPoolSize(); ++i)
            if (pane.GetItem(i)->GetFullText() == text)
                return pane.GetItem(i);
        return nullptr;
    }
    // A click as the button delivers it: the button toggles itself, then tells the pane.
    static void Click(BrowserViews::SmartFilledComponent& pane, const std::string& text,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        BrowserViews::FilterItem* item = ItemOf(pane, text);
        ASSERT_NE(item, nullptr) << text;
        if (!mods.isRightButtonDown())
            item->SetToggleState(!item->GetToggleState(), false);
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, mods, 0.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f, item, item, juce::Time::getCurrentTime(), {1.0f, 1.0f},
                                     juce::Time::getCurrentTime(), 1, false);
        pane.onSmartComponentClicked(item, event);
    }
    Names Listed()
    {
        Names names;
        for (const PresetRow& row : mController->GetModel().mRows)
            names.push_back(row.mId.mName);
        return names;
    }

    Velquin::Testing::ShippedFontsFolder mFonts;
    VelquinTest::TestPresetManager mManager;
    PresetBrowserController* mController = nullptr;
    PaneBrowser mBrowser;
    std::unique_ptr<DeclarativeUI::SmartComponent> mRootComponent;
    std::unique_ptr<PaneBuilder> mBuilder;
};

// A pane element; extra attributes follow the common ones.
inline std::string PaneXml(const std::string& tag, const std::string& name, int y, const std::string& extra = "")
{
    return "<" + tag + " title=\"" + name + "\" x=\"10\" y=\"" + std::to_string(y) +
           "\" w=\"300\" h=\"60\" item-h=\"20\" padding=\"2\" fontsize=\"12\" text-color=\"FFC8C8C8\""
           " item-bg-color=\"FF30303A\" item-active-color=\"FF3060A0\" text-color-active=\"FFFFFFFF\" " +
           extra + "/>";
}

} // namespace Velquin::JuceVelquinLib::Testing
