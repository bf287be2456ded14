/*
 * Two slots frame a preset drag: the start slot makes the container a mouse target and stores the
 * button's state, and the end slot undoes the first and posts a message that may switch the button
 * off. In between, JUCE's drag callbacks switch the button on and pass the drag to the playlist
 * component with the position converted. The stored state links both halves, so the start slot has
 * to run before the first drag callback. Both child pointers can become null at runtime, which is
 * why they are tested before use.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistWorkflowEnhancer.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"
#include "jucevelquinlib/src/widgets/Button.h"

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;

PlaylistWorkflowEnhancer* PlaylistWorkflowEnhancer::Create(XmlNode* node, const std::string& name,
                                                           XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // Checked ahead of the read below, whose "" default would let a missing attribute through as
    // an empty button name.
    CheckRequiredAttribute(UIBuilderUtils::GetAttribute("button-name", node, style), __FILE__, __LINE__,
                           "button-name", name);
    return new PlaylistWorkflowEnhancer(
        name, UIBuilderUtils::GetStringAttribute("button-name", node, style, "", context.mStringConstants));
}

PlaylistWorkflowEnhancer::PlaylistWorkflowEnhancer(const std::string& name, std::string openButtonName)
    : SmartComponent(name), ISmartComponentListener(name), mOpenButtonName(std::move(openButtonName))
{
    RegisterSlot<void(int)>("DragStartedFromRL", [this](int) { OnDragStarted(); });
    RegisterSlot<void()>("DragEndedFromRL", [this] { OnDragEnded(); });
}

// Either pointer is null if its lookup failed or the child was destroyed first, so listeners are
// removed from live children only.
PlaylistWorkflowEnhancer::~PlaylistWorkflowEnhancer()
{
    if (mOpenButton != nullptr)
        mOpenButton->RemoveListener(this);
    if (mPlaylistComponent != nullptr)
        mPlaylistComponent->RemoveListener(this);
}

void PlaylistWorkflowEnhancer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The container itself lets clicks through to what lies behind it, while its children still
    // receive theirs.
    setInterceptsMouseClicks(false, true);
    mOpenButton = dynamic_cast<Button*>(GetChildByName(mOpenButtonName, true));
    if (mOpenButton == nullptr)
        throw CException("[PlaylistWorkflowEnhancer] cannot find open button " + mOpenButtonName, __FILE__, __LINE__);
    mOpenButton->AddListener(this);
    mPlaylistComponent = dynamic_cast<PlaylistComponent*>(GetChildByName(kPlaylistsName, true));
    if (mPlaylistComponent == nullptr)
        throw CException("[PlaylistWorkflowEnhancer] could not find PlaylistComponent child named Playlists Filter",
                         __FILE__, __LINE__);
    mPlaylistComponent->AddListener(this);
}

// Listening to both children serves this: a destroyed child's pointer is cleared here, so later
// drag callbacks and the destructor don't touch it.
void PlaylistWorkflowEnhancer::onSmartComponentDestroyed(SmartComponent* component)
{
    if (component == mOpenButton)
        mOpenButton = nullptr;
    if (component == mPlaylistComponent)
        mPlaylistComponent = nullptr;
}

void PlaylistWorkflowEnhancer::OnDragStarted()
{
    // Without the button nothing could be opened, nor closed again.
    if (mOpenButton == nullptr)
        return;
    // JUCE looks for a drop target by hit-testing, so the container's bare areas must count as
    // hits while the drag lasts.
    setInterceptsMouseClicks(true, true);
    // Must be read before OpenView switches the button on; read later, it would be true and the
    // pane would stay open after the drag.
    mViewWasOpen = mOpenButton->GetToggleState();
}

void PlaylistWorkflowEnhancer::OnDragEnded()
{
    setInterceptsMouseClicks(false, true);
    // JUCE takes ownership of the message.
    postMessage(new PWEMessage(getName().toStdString()));
}

void PlaylistWorkflowEnhancer::handleMessage(const juce::Message& message)
{
    Guarded("close", [&] {
        // The button is tested again because it may have been destroyed between posting and
        // handling.
        if (dynamic_cast<const PWEMessage*>(&message) != nullptr && !mViewWasOpen && mOpenButton != nullptr)
            mOpenButton->SetToggleState(false);
    });
}

bool PlaylistWorkflowEnhancer::Guarded(const char* what, const std::function<void()>& call)
{
    try
    {
        call();
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PlaylistWorkflowEnhancer ", getName().toStdString(), " ", what, ": ",
             e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PlaylistWorkflowEnhancer ", getName().toStdString(), " ", what,
             ": unknown error");
    }
    return false;
}

bool PlaylistWorkflowEnhancer::isInterestedInDragSource(const SourceDetails& details)
{
    bool interested = false;
    // A throw leaves the answer at false, so the drag is refused.
    Guarded("drag source", [&] {
        if (mOpenButton == nullptr || mPlaylistComponent == nullptr)
            return;
        // A matching description is not enough: the source must also still exist and be a result
        // list. Any other description is left to the playlist component to judge.
        if (details.description.toString() == PresetResultList::kDragDescription)
            interested = dynamic_cast<PresetResultList*>(details.sourceComponent.get()) != nullptr;
        else
            interested = mPlaylistComponent->isInterestedInDragSource(details);
    });
    return interested;
}

void PlaylistWorkflowEnhancer::OpenView()
{
    if (!mViewWasOpen && mOpenButton != nullptr && mOpenButton->isEnabled())
        mOpenButton->SetToggleState(true);
}

// Callers must have checked mPlaylistComponent. The test uses the parent's bounds, not the list's
// own: with a parent 300 wide, x from 0 to 299 is inside and 300 is not. Without a parent, nothing
// is inside.
juce::DragAndDropTarget::SourceDetails PlaylistWorkflowEnhancer::ForList(const SourceDetails& details,
                                                                         bool& inside) const
{
    const juce::Point<int> position = details.localPosition;
    const juce::Component* parent = mPlaylistComponent->getParentComponent();
    inside = false;
    if (parent != nullptr)
    {
        const juce::Point<int> inParent = parent->getLocalPoint(this, position);
        inside = inParent.x >= 0 && inParent.x < parent->getWidth() && inParent.y >= 0 && inParent.y < parent->getHeight();
    }
    return {details.description, details.sourceComponent.get(), mPlaylistComponent->getLocalPoint(this, position)};
}

void PlaylistWorkflowEnhancer::itemDragEnter(const SourceDetails&)
{
    Guarded("drag enter", [&] { OpenView(); });
}

void PlaylistWorkflowEnhancer::itemDragMove(const SourceDetails& details)
{
    Guarded("drag move", [&] {
        // Catches a button that is off in mid-drag, for instance because it was disabled when the
        // drag entered.
        if (mOpenButton != nullptr && !mOpenButton->GetToggleState())
            OpenView();
        if (mPlaylistComponent == nullptr)
            return;
        bool inside = false;
        const SourceDetails forList = ForList(details, inside);
        if (inside)
        {
            mPlaylistComponent->itemDragMove(forList);
            mDragInside = true;
        }
        else if (mDragInside)
        {
            // Sent once, on the move that leaves the area; the cleared flag keeps further moves
            // outside from repeating it.
            mPlaylistComponent->itemDragExit(forList);
            mDragInside = false;
        }
    });
}

void PlaylistWorkflowEnhancer::itemDragExit(const SourceDetails& details)
{
    Guarded("drag exit", [&] {
        // If the list was never entered, or was already told of the exit, there is nothing to pass
        // on.
        if (mPlaylistComponent == nullptr || !mDragInside)
            return;
        bool inside = false;
        mPlaylistComponent->itemDragExit(ForList(details, inside));
        mDragInside = false;
    });
}

void PlaylistWorkflowEnhancer::itemDropped(const SourceDetails& details)
{
    Guarded("drop", [&] {
        if (mPlaylistComponent == nullptr)
            return;
        bool inside = false;
        const SourceDetails forList = ForList(details, inside);
        // A drop on the container but outside the list's parent is swallowed without effect.
        if (inside)
            mPlaylistComponent->itemDropped(forList);
    });
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
