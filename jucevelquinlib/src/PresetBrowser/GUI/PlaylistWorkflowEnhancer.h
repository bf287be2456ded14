#pragma once
// "playlist-workflow-enhancer": an invisible container around the playlists' pane and the button that
// opens it. While a preset row is dragged from the result list it becomes a drop target: the drag opens
// the pane (the button switched on), moves and drops over the pane's list reach that list, and once the
// drag ended the pane closes again, one turn of the message loop later, unless it was open before.
// Without the open button (gone) or the list, a drag passes it by and nothing opens or closes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib {

class Button;

namespace DeclarativeUI {
class XmlBuildContext;
}

namespace BrowserViews {

class PlaylistComponent;

// Posted at the end of a drag; closes the pane when it is handled.
class PWEMessage : public juce::Message
{
public:
    explicit PWEMessage(std::string sender) : mSender(std::move(sender)) {}
    const std::string& GetSender() const { return mSender; }

private:
    std::string mSender;
};

class PlaylistWorkflowEnhancer : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public juce::DragAndDropTarget,
                                 public juce::MessageListener
{
public:
    static constexpr char kPlaylistsName[] = "Playlists Filter";

    // Throws CException without "button-name".
    static PlaylistWorkflowEnhancer* Create(XmlNode* node, const std::string& name,
                                            DeclarativeUI::XmlBuildContext& context);
    PlaylistWorkflowEnhancer(const std::string& name, std::string openButtonName);
    ~PlaylistWorkflowEnhancer() override;

    // Throws CException when the open button or the list is missing.
    void UpdateAfterChildrenLoading() override;

    void OnDragStarted();
    void OnDragEnded();

    Button* GetOpenButton() const { return mOpenButton; }
    PlaylistComponent* GetPlaylistComponent() const { return mPlaylistComponent; }
    const std::string& GetOpenButtonName() const { return mOpenButtonName; }
    bool WasViewOpen() const { return mViewWasOpen; }
    bool IsDragInside() const { return mDragInside; }

    // --- ISmartComponentListener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    // --- juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    // --- juce::MessageListener
    void handleMessage(const juce::Message& message) override;

private:
    void OpenView();
    // The details in the list's coordinates; `inside` tells whether the point lies in the list's parent.
    SourceDetails ForList(const SourceDetails& details, bool& inside) const;
    // A throw is logged: nothing leaves JUCE's drag and message callbacks.
    bool Guarded(const char* what, const std::function<void()>& call);

    std::string mOpenButtonName;
    Button* mOpenButton = nullptr;
    bool mViewWasOpen = false;
    PlaylistComponent* mPlaylistComponent = nullptr;
    bool mDragInside = false;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
