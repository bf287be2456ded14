#pragma once
// The projects of the project manager as a list of rows ("project-list", found as "Project List"), the
// current one in the active text colour. A click on a row loads that project on the next turn of the
// message loop, or asks for the playlist view when it is already current; a right click offers "Export"
// and "Delete". Without a project manager (this product's browser hands out none) the list stays empty.
// The list registers itself as the manager's list view and leaves it when it goes; the row menu, its file
// chooser and the posted load act on the row taken when they began, and do nothing once the list is gone.
// Also the drop target "project-draganddrop", which only shows a message while something is dragged over.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/Project/ProjectManager.h"
#include "jucevelquinlib/src/widgets/SCList.h"

#include <boost/signals2/signal.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class MessagePopup;

// One project's row: "Project_" + name, with a caret icon at its right end.
class ProjectItemComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::MouseEnterGroup
{
public:
    static constexpr char kIconText[] = "\xEF\x83\x9A"; // U+F0DA, a right-pointing caret

    ProjectItemComponent(const std::string& name, juce::Colour background, juce::Colour text, juce::Colour active,
                         juce::Colour hover);
    ~ProjectItemComponent() override;

    void SetCurrent(bool current);
    bool IsCurrent() const { return mIsCurrent; }
    const std::string& GetProjectName() const { return mProjectName; }
    DeclarativeUI::SmartComponent& GetIcon() { return *mIcon; }

    void UpdateChildrenBounds() override;
    void mouseExit(const juce::MouseEvent& event) override;
    void OnGroupMouseEnter(const juce::MouseEvent& event) override;
    void OnGroupMouseExit(const juce::MouseEvent& event) override;

private:
    void ApplyTextColour(juce::Colour colour);

    DeclarativeUI::SmartComponent* mIcon; // owned through the component's owned children
    juce::Colour mBackgroundColour;
    juce::Colour mTextColour;
    juce::Colour mActiveTextColour;
    juce::Colour mHoverTextColour;
    bool mIsCurrent = false;
    std::string mProjectName;
};

class ProjectList : public SCList, public IProjectListView
{
public:
    static constexpr int kMenuExport = 1;
    static constexpr int kMenuDelete = 2;
    static constexpr std::int32_t kRowHeight = 96;

    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    ProjectList(const std::string& name, IPresetManager* presetManager);
    ~ProjectList() override;

    // "separator-color", "text-hover-color" and "text-active-color", from the node or its predefined style.
    void ReadListAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // --- What the manager and the project panel call.
    void Refresh() override;
    void SetCurrentProject(const std::string& name) override;
    void ShouldOpenPlaylistView() override { mShouldOpenPlaylistView(); }
    void ShouldClosePlaylistView() override { mShouldClosePlaylistView(); }
    bool SelectProject(const std::string& name);
    // The "Warning" question; "Delete" deletes the project (after closing the playlist view when asked).
    void AskDeleteProject(const std::string& name, bool closePlaylistView);

    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAsynchronouslyAtTheEnd() override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    ProjectManager* GetProjectManager() const { return mProjectManager; }
    const std::string& GetCurrentProject() const { return mCurrentProject; }
    // The rows, top to bottom.
    std::vector<ProjectItemComponent*> GetRows() const;
    ProjectItemComponent* FindRow(const std::string& name) const;
    juce::Colour GetSeparatorColour() const { return mSeparatorColour; }

private:
    void ShowRowMenu(const std::string& name);
    int RowHeight() const;
    void ColourRow(ProjectItemComponent& row);

    std::string mCurrentProject;
    ProjectManager* mProjectManager = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    std::int32_t mRowHeight = kRowHeight;
    juce::Colour mSeparatorColour{0x00000000u};
    juce::Colour mTextHoverColour{0x00000000u};
    juce::Colour mTextActiveColour{0x00000000u};
    boost::signals2::signal<void()> mShouldOpenPlaylistView;
    boost::signals2::signal<void()> mShouldClosePlaylistView;
    boost::signals2::signal<void()> mGoOnStage;
};

// "project-draganddrop": shows the GUI's "DragnDrop message container" while something is dragged over
// it; never acts on what is dropped.
class ProjectDragAndDropHelper : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget
{
public:
    explicit ProjectDragAndDropHelper(const std::string& name) : SmartComponent(name) {}

    void InitAfterAllGUILoaded(juce::Component* root) override;
    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    bool shouldDrawDragImageWhenOver() override { return true; }
    void itemDragEnter(const SourceDetails&) override { ShowMessage(true); }
    void itemDragMove(const SourceDetails&) override {}
    void itemDragExit(const SourceDetails&) override { ShowMessage(false); }
    void itemDropped(const SourceDetails&) override { ShowMessage(false); }

    DeclarativeUI::SmartComponent* GetMessageContainer() const { return mMessageContainer; }

private:
    void ShowMessage(bool show);

    // The container may go before the target (another branch of the GUI).
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMessageContainer;
};

} // namespace Velquin::JuceVelquinLib
