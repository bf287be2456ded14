/*
 * Writes a small GUI file into the temporary root, builds the pane from it and hands the tests the
 * list attached to the controller. Tests call Build first, since the popup, row and drag helpers
 * all reach through mBuilder or mList. Clicks are delivered by calling the handlers directly; what
 * a handler posts runs when Settle pumps the message loop. Components belong to the tree under
 * mRootComponent, so mList is valid until that tree or its builder is reset.
 */
#pragma once
// The playlists' list built from GUI XML over a playlist controller in a temporary presets root, with the
// shared message and save popups, the pane's viewport and fold button, and a stand-in for presets dragged
// in from another list.
#include "../../tests/PlaylistTestSupport.h"
#include "FilterPaneTestSupport.h"
#include "SavePopupTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib::Testing {

using BrowserViews::PlaylistComponent;
using Rows = std::set<std::int32_t>;

// Presets dragged in from another list.
class DragSourceStandIn : public juce::Component, public IPresetDragSource
{
public:
    int GetDraggedPresetCount() const override { return static_cast<int>(presets.size()); }
    std::vector<PresetData> GetDraggedPresets() const override { return presets; }
    // Filled by the test before a drag; the count and the copies handed out follow it at once.
    std::vector<PresetData> presets;
};

// The list whose file chooser answers from a queue.
class ListUnderTest : public PlaylistComponent
{
public:
    using PlaylistComponent::PlaylistComponent;
    // One entry for each request, as title, patterns and mode joined by bars, for example
    // "Import|*;*.pelplaylist|open".
    std::vector<std::string> chooserTitles;
    std::vector<std::string> answers;

protected:
    // Answers before it returns, so a test can check the result right after the call. With no
    // answer queued it passes an empty string.
    void ChooseFile(const std::string& title, const std::string& patterns, bool save,
                    std::function<void(const std::string&)> answer) override
    {
        chooserTitles.push_back(title + "|" + patterns + (save ? "|save" : "|open"));
        std::string chosen;
        if (!answers.empty())
        {
            chosen = answers.front();
            // The answer is taken off the queue before the callback runs, so a further request
            // from inside the callback would get the next one.
            answers.erase(answers.begin());
        }
        answer(chosen);
    }
};

inline std::string PlaylistPaneXml(const std::string& listAttributes = "")
{
    // listAttributes is put straight behind the last attribute of the list's open tag, so text
    // passed in has to begin with a space.
    return "<button title=\"Fold Playlists Filter\" x=\"10\" y=\"0\" w=\"200\" h=\"20\"/>"
           "<zoomablecomponent title=\"Playlists Zoomable\" x=\"10\" y=\"20\" w=\"210\" h=\"300\" "
           "attached_comp=\"Playlists Filter\" show-scrollbar=\"vertical\" zooming=\"0\">"
           "<playlistcomponent title=\"Playlists Filter\" x=\"0\" y=\"0\" w=\"200\" h=\"300\" fontsize=\"12\" "
           "text-color=\"FFC9CCD6\" bg-color=\"FF202228\" item-hover-color=\"FF3E4250\" "
           "text-color-active=\"FFB07CE8\" separator-color=\"FF30323A\" dragging-line-color=\"FFB07CE8\"" +
           listAttributes + "/></zoomablecomponent>";
}

// The shared popup with its "do not warn me again" box.
inline std::string PopupWithCheckboxXml()
{
    std::string xml = MessagePopupXml();
    // The box goes inside the popup, just before its last closing tag. If that tag were missing,
    // insert would throw std::out_of_range.
    xml.insert(xml.rfind("</message-popup>"),
               "<button title=\"MessagePopup Checkbox\" x=\"10\" y=\"104\" w=\"16\" h=\"16\"/>"
               "<smartcomponent title=\"MessagePopup Checkbox Text\" x=\"30\" y=\"104\" w=\"200\" h=\"16\"/>");
    return xml;
}

// Owns the root component and the builder for one pane at a time. Building again replaces both,
// and pointers taken from the earlier pane are then no longer valid.
class PlaylistListFixture : public PlaylistFixture
{
protected:
    // extraLog: log configuration lines that come before the fixture's own.
    explicit PlaylistListFixture(const std::string& extraLog = "")
        : PlaylistFixture(extraLog + "database error\npreset warning\ninit error\ngui notice\ninternal error\nbrowser error\n")
    {
        fs::create_directories(mRoot.Path() + "/gui/images");
        ::Velquin::Resources::Instance().SetResourcesFolder(mRoot.Path() + "/gui/");
        ::Velquin::Resources::Instance().AddNewResourcesPath(mRoot.Path() + "/gui/");
        // As at every start: the playlist file is read, and written after each change from then on.
        Playlists().InitFromFile();
    }
    ~PlaylistListFixture() override
    {
        // The builder points at the root and goes first. The shared look and images go last, after
        // the components that may use them.
        mBuilder.reset();
        mRootComponent.reset();
        ALookAndFeel::Destroy();
        VelquinImageManager::Destroy();
    }

    // Builds the pane with the shared popups and attaches the list; false with the error in Error().
    bool Build(const std::string& extra = "", std::uint32_t view = 0, const std::string& listAttributes = "")
    {
        const std::string path = mRoot.Path() + "/main.xml";
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before BuildUI reads it.
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\" w=\"420\" h=\"420\" bg-color=\"FF15151A\">"
                            << PlaylistPaneXml(listAttributes) << extra << PopupWithCheckboxXml() << SavePopupXml()
                            << "</components></rootnode>";
        // An earlier builder is dropped before the root it points to is replaced.
        mBuilder.reset();
        mRootComponent = std::make_unique<DeclarativeUI::SmartComponent>("root");
        mRootComponent->setSize(420, 420);
        mBuilder = std::make_unique<PaneBuilder>(&mManager, nullptr, mRootComponent.get(), view);
        if (!mBuilder->BuildUI(path, "", false))
            return false;
        mList = dynamic_cast<PlaylistComponent*>(mBuilder->GetContext().FindComponent("Playlists Filter"));
        // The controller is attached in view 0; a test that builds another view gets a list
        // without one.
        if (mList != nullptr && view == 0)
            mList->AttachController(&Playlists());
        return mList != nullptr;
    }
    // Needs a builder, so it can be called after a failed Build but not after mBuilder has been
    // reset.
    std::string Error() const { return Velquin::Testing::BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    template <typename T>
    T* Find(const std::string& name) const
    {
        // Null both when no component has the name and when it has another type. Popup
        // dereferences the result unchecked, so it needs a built pane.
        return dynamic_cast<T*>(mBuilder->GetContext().FindComponent(name));
    }
    MessagePopup& Popup() { return *Find<MessagePopup>("MessagePopup"); }
    std::string PopupText() { return Popup().GetMessage()->GetText(); }
    std::string PopupTitle() { return Popup().GetTitle()->GetText(); }
    // Clicks a popup button (0 to 2).
    void ClickPopup(int button)
    {
        Button* b = Popup().GetButton(button);
        ASSERT_NE(b, nullptr);
        Popup().onSmartComponentClicked(b, Velquin::Testing::MouseAt(*b));
    }

    // Runs what the list posted.
    void Settle()
    {
        // Messages run in the order they were posted, so once this marker has run, those posted
        // before it have run too; one that they post in turn needs another Settle. The flag is
        // shared because the marker may still be queued if the wait gives up after five seconds.
        auto handled = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([handled] { *handled = true; });
        VelquinTest::DispatchUntil([handled] { return *handled; }, std::chrono::seconds(5));
    }

    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> texts;
        for (std::int32_t row = 0; row < mList->GetRowCount(); ++row)
            texts.push_back(mList->GetRow(row)->GetText());
        return texts;
    }
    // The first click is plain and replaces the old selection, the others hold the command key and
    // add to it. Rows is a set, so they are clicked in ascending order; an empty set leaves the
    // selection as it was. A first click on a preset row also makes it the current entry.
    void Select(const Rows& rows)
    {
        const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
        bool first = true;
        for (std::int32_t row : rows)
        {
            Click(row, first ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : ctrl);
            first = false;
        }
    }
    void Click(std::int32_t row, juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        PlaylistRowButton* button = mList->GetRow(row);
        ASSERT_NE(button, nullptr) << row;
        mList->onSmartComponentClicked(button, Velquin::Testing::MouseEventAt(*button, 150.0f, 4.0f, mods));
    }
    // Drag details at a row's upper or lower half (in the list's coordinates).
    juce::DragAndDropTarget::SourceDetails At(std::int32_t row, bool lower, juce::Component* source) const
    {
        const PlaylistRowButton* button = mList->GetRow(row);
        // Aims at a quarter or three quarters of the row's height, well away from the middle where
        // the halves meet: 5 or 15 below the top of a row 20 high.
        const int y = button->getY() + (lower ? button->getHeight() * 3 / 4 : button->getHeight() / 4);
        // The description follows from the source: the list itself gives a move inside the list,
        // anything else a drag from a result list.
        return {juce::String(source == mList ? PlaylistComponent::kDragDescription : "ROW_PRESET_DRAG"), source,
                {20, y}};
    }
    PresetData SourcePreset(const std::string& name)
    {
        PresetData preset;
        // A file that cannot be read marks the test as failed but still returns the preset, so the
        // test goes on.
        EXPECT_TRUE(PresetData::ReadPresetFile(Source(name), preset, false, false));
        return preset;
    }

    std::unique_ptr<DeclarativeUI::SmartComponent> mRootComponent;
    std::unique_ptr<PaneBuilder> mBuilder;
    // Not owned; it points into the component tree and has to be left alone or cleared once that
    // is reset.
    PlaylistComponent* mList = nullptr;
};

} // namespace Velquin::JuceVelquinLib::Testing
