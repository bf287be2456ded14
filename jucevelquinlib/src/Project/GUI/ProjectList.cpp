/*
 * Turns the manager's projects into rows and turns mouse input on those rows into requests to the
 * manager. The constructor registers the list with the manager, which can then call back through
 * Refresh to rebuild the rows and SetCurrentProject to recolour them. The current name is kept in
 * the list and not only in the rows, so it survives a rebuild. Loads, deletions and exports run
 * later than the click that began them; they carry a copy of the project name, test the manager
 * again and run inside RunProjectGuarded. A separate drop target at the end toggles a message
 * container during a drag.
 */
#include "jucevelquinlib/src/Project/GUI/ProjectList.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Project/GUI/ProjectViewSupport.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The same key serves both sides: Refresh reads it from the list, and each row writes the colour
// it was given under it.
constexpr char kBackgroundColour[] = "bg-color";

} // namespace

// ------------------------------------------------------------------------------------- a row

ProjectItemComponent::ProjectItemComponent(const std::string& name, juce::Colour background, juce::Colour text,
                                           juce::Colour active, juce::Colour hover)
    : SmartComponent("Project_" + name)
    , MouseEnterGroup(this)
    , mIcon(new SmartComponent(name + "_Icon"))
    , mBackgroundColour(background)
    , mTextColour(text)
    , mActiveTextColour(active)
    , mHoverTextColour(hover)
    , mProjectName(name)
{
    SetAttribute(kBackgroundColour, AttributeValue(mBackgroundColour));
    AddOwnedChild(mIcon);
    addAndMakeVisible(mIcon);
    // The icon lets the mouse through, so a press on the caret lands on the row.
    // ProjectList::onSmartComponentClicked compares the clicked component with its rows and would
    // find no match for the icon.
    mIcon->setInterceptsMouseClicks(false, false);
    mIcon->SetText(kIconText);
}

ProjectItemComponent::~ProjectItemComponent() = default;

// Sets text and icon together so they cannot differ in colour. The colour is not stored: callers
// choose it again from mIsCurrent at each change.
void ProjectItemComponent::ApplyTextColour(juce::Colour colour)
{
    SetForegroundColour(colour);
    mIcon->SetForegroundColour(colour);
    mIcon->repaint();
    repaint();
}

void ProjectItemComponent::SetCurrent(bool current)
{
    mIsCurrent = current;
    ApplyTextColour(mIsCurrent ? mActiveTextColour : mTextColour);
}

// Everything here is derived from the row's present width and height, so the row must have its
// size before this runs; ProjectList::UpdateChildrenBounds calls setSize first for that reason.
void ProjectItemComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The inset grows with the GUI scale and is rounded to whole pixels: 20 at scale 1, 30 at
    // scale 1.5.
    SetTextBoxPixels(0, static_cast<std::int32_t>(std::lround(GetScale() * 20.0f)));
    // A square as high as the row, flush with its right edge: a row of 400 by 96 puts the icon at
    // x = 304 with a side of 96, and its font at 0.4 * 96 = 38.4 points.
    mIcon->setBounds(getWidth() - getHeight(), 0, getHeight(), getHeight());
    mIcon->SetFont(ALookAndFeel::Instance().GetIconFont().withPointHeight(0.4f * static_cast<float>(getHeight())));
}

// Does not call the base version, because OnGroupMouseExit does so once the mouse has left the
// whole group. Calling it here as well would report an exit while the mouse is still over the
// row's icon.
void ProjectItemComponent::mouseExit(const juce::MouseEvent&)
{
    // The row's own exit is the group's, reported when the mouse leaves the icon too.
    if (IsMouseInsideGroup())
        repaint();
}

void ProjectItemComponent::OnGroupMouseEnter(const juce::MouseEvent&)
{
    // The current row keeps its active colour under the mouse; only the other rows take the hover
    // colour.
    ApplyTextColour(mIsCurrent ? mActiveTextColour : mHoverTextColour);
}

void ProjectItemComponent::OnGroupMouseExit(const juce::MouseEvent& event)
{
    // Taken before the base call, whose handlers may delete the row; repaint is then skipped
    // instead of running on a dead component.
    const juce::Component::BailOutChecker alive(this);
    ApplyTextColour(mIsCurrent ? mActiveTextColour : mTextColour);
    SmartComponent::mouseExit(event);
    if (!alive.shouldBailOut())
        repaint();
}

// ------------------------------------------------------------------------------------- the list

ProjectList::ProjectList(const std::string& name, IPresetManager* presetManager) : SCList(name, false)
{
    // GetBrowserController throws without a controller, but a controller may still return a null
    // manager. The list is then built all the same, and the methods that need a manager return
    // early.
    mProjectManager = GetBrowserController(presetManager).GetProjectManager();
    RegisterSignal<void()>(kSignalShouldOpenPlaylistView, &mShouldOpenPlaylistView);
    RegisterSignal<void()>(kSignalShouldClosePlaylistView, &mShouldClosePlaylistView);
    RegisterSignal<void()>(kSignalGoOnStage, &mGoOnStage);
    // The two slots only pass the request on to the list's own signals, so a GUI element wired to
    // a slot has the same effect as the manager calling ShouldOpenPlaylistView or
    // ShouldClosePlaylistView.
    RegisterSlot<void()>(kSlotOpenPlaylistView, [this] { mShouldOpenPlaylistView(); });
    RegisterSlot<void()>(kSlotClosePlaylistView, [this] { mShouldClosePlaylistView(); });
    if (mProjectManager)
        mProjectManager->SetProjectList(this);
}

ProjectList::~ProjectList()
{
    // Leaves the manager only if this list is still the registered one: a list created later has
    // replaced it, and clearing the pointer would cut that one off. This comes before ClearItems,
    // so the manager no longer points to a list that is being emptied.
    if (mProjectManager && mProjectManager->GetProjectList() == this)
        mProjectManager->SetProjectList(nullptr);
    ClearItems();
}

void ProjectList::ReadListAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = node ? UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                               context.mPredefinedStyles, context.mStringConstants)
                                : nullptr;
    // A colour found neither on the node nor in its style is left as it was, which for a new list
    // is fully transparent.
    const auto read = [&](const std::string& name, juce::Colour& colour) {
        if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style))
            colour = AColour::GetColourFromAttribute(attribute, context);
    };
    read(kProjectListSeparatorColour, mSeparatorColour);
    read(kProjectListTextHoverColour, mTextHoverColour);
    read(kProjectListTextActiveColour, mTextActiveColour);
}

void ProjectList::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    SetAttribute("resize-font", AttributeValue(false));
    SetFitOnChildResize(false);
    SetAllowMultipleSelection(false);
    setVisible(true);
    // The list's active colour is made equal to its background; what marks the current project is
    // the text colour set by ProjectItemComponent::SetCurrent.
    SetActiveColour(GetBackgroundColour());
    // The popup stays null when the root is no SmartComponent or has no MessagePopup of that name.
    // AskDeleteProject then does nothing, so a project is never deleted unasked from here.
    if (auto* smartRoot = dynamic_cast<SmartComponent*>(root))
        mMessagePopup = dynamic_cast<MessagePopup*>(smartRoot->GetChildByName("MessagePopup", true));
}

void ProjectList::InitAsynchronouslyAtTheEnd()
{
    // The first fill of the list; the colours and fonts that Refresh copies into the rows must be
    // set by now.
    Refresh();
}

int ProjectList::RowHeight() const
{
    // Cut down to whole pixels, not rounded: 96 at scale 1.5 gives 144, at scale 1.01 it gives 96
    // from 96.96.
    return static_cast<int>(GetScale() * static_cast<float>(mRowHeight));
}

std::vector<ProjectItemComponent*> ProjectList::GetRows() const
{
    // Items that are not project rows are left out, so a position in this vector need not be the
    // item index that SelectItem expects. Do not keep the pointers across Refresh, which clears
    // the items and creates new rows.
    std::vector<ProjectItemComponent*> rows;
    for (const Item& item : GetItems())
        if (auto* row = dynamic_cast<ProjectItemComponent*>(item.component))
            rows.push_back(row);
    return rows;
}

ProjectItemComponent* ProjectList::FindRow(const std::string& name) const
{
    for (ProjectItemComponent* row : GetRows())
        if (row->GetProjectName() == name)
            return row;
    return nullptr;
}

// Rebuilds all rows from scratch, in the order in which ListProjects gives the names. Colours are
// copied into the rows here, so a later change of the list's colours shows only after another
// Refresh.
void ProjectList::Refresh()
{
    if (!mProjectManager)
        return;
    ClearItems();
    RefreshHighlights();
    const std::string& word = mProjectManager->GetProjectWord();
    const juce::Colour background = GetAttribute(kBackgroundColour).ToColour();
    const int height = RowHeight();
    int y = 0;
    std::size_t number = 1;
    // Each row's text: the project word, its number from 1 and its name.
    for (const std::string& name : mProjectManager->ListProjects())
    {
        auto row = std::make_unique<ProjectItemComponent>(name, background, GetTextColour(), mTextActiveColour,
                                                          mTextHoverColour);
        // Provisional bounds that stack the rows from the top; UpdateChildrenBounds sets the final
        // width at the end.
        row->setBounds(0, y, getWidth(), height);
        row->SetRenderContext(GetRenderContext());
        // With the word "Project", the second name "Rehearsal" reads "Project 2 - Rehearsal". The
        // number is only the position in this listing, so it can change when projects come or go;
        // code identifies a row by its name.
        row->SetText(word + " " + Decimal(number) + " - " + name);
        row->SetAttribute("text-justify", AttributeValue(std::int32_t{juce::Justification::centredLeft}));
        row->SetAttribute("ellipsize", AttributeValue(true));
        row->SetFont(GetFont().withPointHeight(0.375f * static_cast<float>(height)));
        // Marks the current project again after the rebuild, from the name that SetCurrentProject
        // stored.
        row->SetCurrent(name == mCurrentProject);
        addAndMakeVisible(row.get());
        AddItem(row.get(), true, true);
        y = row->getBottom();
        // The pointer gives up the row only after AddItem has returned, so an exception before
        // that still deletes it. From here on the list holds it.
        row.release();
        ++number;
    }
    // The height is cut once for the whole list, not per row: three rows at scale 1.33 give 383
    // pixels, while three separate rows of 127 take 381. No projects give a height of 0.
    const float count = static_cast<float>(GetRows().size());
    setSize(getWidth(), static_cast<int>(static_cast<float>(mRowHeight) * (GetScale() * count)));
    SCList::UpdateAfterChildrenLoading();
    UpdateChildrenBounds();
    repaint();
}

void ProjectList::SetCurrentProject(const std::string& name)
{
    // Only records and shows the name; loading is the manager's work. A name without a row is kept
    // too and takes effect when a later Refresh creates that row.
    mCurrentProject = name;
    for (ProjectItemComponent* row : GetRows())
        row->SetCurrent(row->GetProjectName() == name);
    // An empty name means that no project is current, so there is no playlist view to keep open.
    if (name.empty())
        mShouldClosePlaylistView();
}

bool ProjectList::SelectProject(const std::string& name)
{
    // Walks the items and not GetRows, because SelectItem needs the index among all items. Without
    // a matching row the selection stays as it is and the result is false.
    const std::vector<Item>& items = GetItems();
    for (std::size_t index = 0; index < items.size(); ++index)
        if (auto* row = dynamic_cast<ProjectItemComponent*>(items[index].component); row && row->GetProjectName() == name)
        {
            SelectItem(static_cast<int>(index), true);
            return true;
        }
    return false;
}

void ProjectList::AskDeleteProject(const std::string& name, bool closePlaylistView)
{
    if (!mProjectManager || !mMessagePopup)
        return;
    const std::string& word = mProjectManager->GetProjectWord();
    // Reset comes first, so that it cannot wipe the title, message and buttons set below.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage("Are you sure you want to delete " + word + " \"" + name +
                              "\" ? This will delete any presets it contains. This process cannot be undone.");
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true);
    // The answer comes later: the list may have gone meanwhile.
    mMessagePopup->SetButton(
        0, "Delete",
        [safe = juce::Component::SafePointer<ProjectList>(this), name, closePlaylistView] {
            if (safe == nullptr || safe->mProjectManager == nullptr)
                return true;
            RunProjectGuarded("ProjectList delete " + name, [&] {
                if (closePlaylistView)
                    safe->mShouldClosePlaylistView();
                // Tested a second time because the signal just sent may have led to the list being
                // destroyed.
                if (safe != nullptr)
                    safe->mProjectManager->DeleteProject(name);
            });
            return true;
        },
        true);
    mMessagePopup->Show(std::string());
}

void ProjectList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (!mProjectManager)
        return;
    const std::vector<Item>& items = GetItems();
    for (std::size_t index = 0; index < items.size(); ++index)
    {
        auto* row = dynamic_cast<ProjectItemComponent*>(items[index].component);
        // A click reported by anything other than one of the rows ends the loop without effect.
        if (row == nullptr || row != component)
            continue;
        // A copy, since the menu and the posted load use the name after this call, when a Refresh
        // may have replaced the row.
        const std::string name = row->GetProjectName();
        if (event.mods.isRightButtonDown())
        {
            ShowRowMenu(name);
            return;
        }
        // Asks the manager which project is loaded, not the list's own mCurrentProject. Another
        // project is loaded by a posted call, because a load may refresh the list and remove the
        // very row whose click is still being handled.
        if (name == mProjectManager->GetCurrentProjectName())
            mShouldOpenPlaylistView();
        else
            juce::MessageManager::callAsync([safe = juce::Component::SafePointer<ProjectList>(this), name] {
                if (safe != nullptr && safe->mProjectManager != nullptr)
                    RunProjectGuarded("ProjectList load " + name,
                                      [&] { safe->mProjectManager->LoadProject(name, false, false); });
            });
        // The selection moves at once, before the posted load has run; the active text colour
        // follows only when SetCurrentProject is called.
        RefreshHighlights();
        SelectItem(static_cast<int>(index), true);
        return;
    }
}

// The caller must have checked the manager, which is used here without a test. Deleting from this
// menu does not ask for the playlist view to be closed.
void ProjectList::ShowRowMenu(const std::string& name)
{
    const std::string& word = mProjectManager->GetProjectWord();
    auto request = std::make_unique<MenuRequest>();
    request->menu.addItem(kMenuExport, "Export " + word);
    request->menu.addItem(kMenuDelete, "Delete " + word);
    // The answer acts on the row clicked; the list checks it still has a manager.
    AsyncPopups::ShowMenu(*this, std::move(request), [this, name](int result) {
        if (mProjectManager == nullptr)
            return;
        const std::string& word = mProjectManager->GetProjectWord();
        // JUCE uses 0 for a menu closed without a choice. The ids start at 1, so that result
        // matches neither branch.
        if (result == kMenuExport)
            AsyncPopups::ChooseFile(*this, "Export " + word + " to", ProposedExportFile(name),
                                    std::string("*") + kProjectExtension, true, [this, name](const juce::File& file) {
                                        // An empty file counts as no choice, and nothing is
                                        // exported.
                                        if (file == juce::File() || mProjectManager == nullptr)
                                            return;
                                        RunProjectGuarded("ProjectList export " + name, [&] {
                                            mProjectManager->ExportProject(name, file.getFullPathName().toStdString());
                                        });
                                    });
        else if (result == kMenuDelete)
            AskDeleteProject(name, false);
    });
}

void ProjectList::UpdateChildrenBounds()
{
    // Laying out a row may run code that destroys the list; the check in the loop leaves before a
    // member is touched again.
    const juce::Component::BailOutChecker alive(this);
    const std::vector<ProjectItemComponent*> rows = GetRows();
    for (ProjectItemComponent* row : rows)
    {
        row->setSize(getWidth() - 1, RowHeight());
        row->UpdateChildrenBounds();
        if (alive.shouldBailOut())
            return;
        row->repaint();
    }
    if (!rows.empty())
    {
        // Runs after the loop, when the rows have the sizes it has to arrange.
        ReorganizeToFit(0);
        repaint();
    }
    SmartComponent::UpdateChildrenBounds();
}

void ProjectList::PaintOverlay(juce::Graphics& g)
{
    const std::vector<ProjectItemComponent*> rows = GetRows();
    // The scale is cut to a whole number and held to at least 1: 0.5 and 1.9 give a line of 1
    // pixel, 2.5 gives 2.
    const int scale = static_cast<int>(GetScale());
    const int thickness = scale < 2 ? 1 : scale;
    g.setColour(mSeparatorColour);
    // A line lies inside the bottom edge of each visible row except the last, so three rows get
    // two lines. Writing index + 1 < size also holds for an empty list, where size - 1 would wrap
    // round to a huge unsigned number.
    for (std::size_t index = 0; index + 1 < rows.size(); ++index)
        if (rows[index]->isVisible())
            g.fillRect(0, rows[index]->getBottom() - thickness, getWidth(), thickness);
}

// ------------------------------------------------------------------------------------- the drop target

void ProjectDragAndDropHelper::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // Without such a container the pointer stays null and dragging shows nothing.
    if (auto* smartRoot = dynamic_cast<SmartComponent*>(root))
        mMessageContainer = smartRoot->GetChildByName("DragnDrop message container", true);
}

// Both itemDragExit and itemDropped pass false, because JUCE may send no exit after a drop and the
// message would otherwise stay on screen.
void ProjectDragAndDropHelper::ShowMessage(bool show)
{
    if (mMessageContainer != nullptr)
        mMessageContainer->setVisible(show);
}

} // namespace Velquin::JuceVelquinLib
