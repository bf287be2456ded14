/*
 * Shows search results as clickable items for a search bar, one row per filter kind that has
 * matches, and moves a selection through them. ShowResults drops the old items, runs the searches,
 * sizes the dialog, stacks the frames and has CreateItems fill them. The items form one flat list
 * in kind order, and mSelected is a position in it: -1 means no selection, and the list's size is
 * a place past the last row. RefreshItemColours repaints the items from the selection and the
 * active filters.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/SearchResultDialog.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartSearchBarPresetBrowser.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Transparent white doubles as the mark for "no accent": SetItemColours turns the border off for
// it.
const juce::Colour kUnsetColour{0x00FFFFFFu};
// Items per row, indexed by the zone number, which is also the FilterType value, so the order has
// to follow that enum.
constexpr std::array<int, SearchResultDialog::kZoneCount> kColumns = {3, 3, 3, 2};

} // namespace

// ------------------------------------------------------------------------------------------------- items

SearchResultComponent::SearchResultComponent(FilterType kind, const std::string& name, std::int32_t index,
                                             juce::Colour background, juce::Colour text,
                                             PresetBrowserController* controller, SearchResultDialog& dialog)
    : SmartComponent(FilterTypeToLabel(kind) + " " + name + " Filter Result")
    , mFilter(MakeFilterToken(kind, name, controller))
    , mIndex(index)
    , mDialog(dialog)
{
    if (kind == FilterType::Bank)
        throw std::runtime_error("Filter callback not found");
    SmartComponent::SetText(name);
    mJustification = juce::Justification::centred;
    SetItemColours(background, text, kUnsetColour);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

void SearchResultComponent::RunFilter() const
{
    if (mFilter.mToggle)
        mFilter.mToggle(mFilter.mName, mFilter.mBrowserController);
}

void SearchResultComponent::SetItemColours(juce::Colour background, juce::Colour text, juce::Colour accent)
{
    mBackgroundColour = background;
    SetForegroundColour(text);
    mBorderOn = accent != kUnsetColour;
    mBorderColour = accent;
    // One pixel is set when there is no thickness yet, so a thickness given earlier survives the
    // colour changes.
    if (mBorderOn && mBorderThickness <= 0.0f)
        SetBorderThicknessPixels(1.0f);
}

void SearchResultComponent::mouseDown(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDown(event);
    SmartSearchBarPresetBrowser* bar = mDialog.GetSearchBar();
    if (alive.shouldBailOut() || bar == nullptr)
        return;
    if (mIndex >= 0 && static_cast<std::size_t>(mIndex) < mDialog.GetItems().size())
        bar->ApplyResult(*this);
}

// ------------------------------------------------------------------------------------------------ dialog

SearchResultDialog::SearchResultDialog(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name)
    , mPresetManager(presetManager)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

SearchResultDialog::~SearchResultDialog() = default;

SearchResultDialog* SearchResultDialog::Create(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                               IPresetManager* presetManager)
{
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // The unique_ptr frees the dialog if reading a colour throws; after release() the caller owns
    // it. An attribute found in neither the node nor the style leaves its colour as it was.
    auto dialog = std::make_unique<SearchResultDialog>(name, presetManager);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    for (auto [attribute, colour] : {std::pair{"item-bg-color", &dialog->mItemBackground},
                                     std::pair{"item-text-color", &dialog->mItemText},
                                     std::pair{"item-text-color-active", &dialog->mItemTextActive}})
        if (const XmlAttribute* found = UIBuilderUtils::GetAttribute(attribute, node, style))
            *colour = AColour::GetColourFromAttribute(found, context);
    return dialog.release();
}

void SearchResultDialog::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        mResults[zone] = GetChildByName(kResultNames[zone], true);
        mZones[zone] = GetChildByName(kZoneNames[zone], true);
    }
    for (SmartComponent* result : mResults)
        if (result == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Results component have been found.");
    for (SmartComponent* zone : mZones)
        if (zone == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Zones component have been found.");
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        // The dialog stacks the frames itself, at their own size, whatever its height.
        mZones[zone]->SetPlacementMode(kFixed);
        for (SmartComponent* part : {mResults[zone], mZones[zone]})
        {
            part->setWantsKeyboardFocus(false);
            part->setMouseClickGrabsKeyboardFocus(false);
        }
        mResults[zone]->SetAttribute("bg-color", AttributeValue(kUnsetColour));
    }
    // Opaque and in front: the panes below never show through it.
    SetPopup(true);
}

void SearchResultDialog::UpdateChildrenBounds()
{
    // A layout change from outside hides the results, since the items were placed for the old
    // size. ShowResults sets mSizing around its own setBounds to get past this.
    if (!mSizing)
        HideResults();
    SmartComponent::UpdateChildrenBounds();
}

void SearchResultDialog::focusLost(FocusChangeType cause)
{
    // HideResults needs the selection to restore that item's text colour, so mSelected is cleared
    // after it. Focus lost for another reason than a click leaves the dialog visible with nothing
    // selected.
    if (cause == focusChangedByMouseClick)
        HideResults();
    mSelected = -1;
    RefreshItemColours();
}

void SearchResultDialog::HideResults()
{
    if (SearchResultComponent* item = GetSelectedItem())
        item->SetForegroundColour(mItemText);
    setVisible(false);
    mShown = false;
}

SearchResultComponent* SearchResultDialog::GetSelectedItem() const
{
    if (mSelected < 0 || static_cast<std::size_t>(mSelected) >= mItems.size())
        return nullptr;
    return mItems[static_cast<std::size_t>(mSelected)].get();
}

void SearchResultDialog::ShowResults(const std::string& text, int x, int y, int width)
{
    // The items belong to mItems, not to the containers that display them. Clearing the list
    // destroys them, which also takes them out of their containers, and pointers from an earlier
    // GetSelectedItem are dead afterwards.
    mItems.clear();
    mSelected = -1;
    // The searches run first, so that the dialog is sized for their zones before any item is placed.
    std::array<std::vector<std::string>, kZoneCount> found;
    mNonEmptyZones = 0;
    // A search opens a catalogue not opened yet.
    PresetBrowserController* controller = RequestBrowserController(mPresetManager);
    // Without a controller the loop does not run: no zone has matches, the height becomes 0, no
    // item is made and the dialog is hidden.
    for (int zone = 0; controller != nullptr && zone < kZoneCount; ++zone)
    {
        found[zone] = controller->SearchFilterValues(static_cast<FilterType>(zone), text);
        if (!found[zone].empty())
            ++mNonEmptyZones;
    }
    if (mZones[0] != nullptr)
    {
        const std::int32_t xmlHeight = mZones[0]->GetXmlBounds()[3];
        mZoneRowHeight = xmlHeight > 0 ? xmlHeight : mZones[0]->getHeight();
    }
    {
        // Our own re-layout for new results must not hide them.
        const juce::ScopedValueSetter<bool> sizing(mSizing, true);
        setBounds(x, y, width, (mZoneRowHeight + kMargin) * mNonEmptyZones);
    }
    // The zones that hold items are stacked in kind order, one row each.
    int row = 0;
    for (int zone = 0; zone < kZoneCount; ++zone)
    {
        SmartComponent* frame = mZones[zone];
        SmartComponent* result = mResults[zone];
        if (frame == nullptr || result == nullptr)
            continue;
        const bool used = !found[zone].empty();
        frame->setVisible(used);
        if (!used)
            continue;
        // Say the row height is 40 and the margin 4: row 1 starts at 46, and a frame now at 100
        // gets dy = -54. The container moves by the same amount, unless it sits inside the frame
        // and has moved with it. Empty zones do not advance the row, so they leave no gap.
        const int dy = row * (mZoneRowHeight + kMargin) + kMargin / 2 - frame->getY();
        frame->setTopLeftPosition(frame->getX(), frame->getY() + dy);
        if (!frame->isParentOf(result))
            result->setTopLeftPosition(result->getX(), result->getY() + dy);
        ++row;
        CreateItems(static_cast<FilterType>(zone), found[zone], controller);
    }
    mShown = mNonEmptyZones > 0;
    if (mShown)
        RefreshItemColours();
    setVisible(mShown);
    repaint();
}

void SearchResultDialog::CreateItems(FilterType kind, const std::vector<std::string>& names,
                                     PresetBrowserController* controller)
{
    const int zone = static_cast<int>(kind);
    SmartComponent* container = mResults[zone];
    for (const std::string& name : names)
    {
        auto item = std::make_unique<SearchResultComponent>(kind, name, static_cast<std::int32_t>(mItems.size()),
                                                            mItemBackground, mItemText, controller, *this);
        // Sets mItemWidth and mItemHeight, which the placement below reads. The width depends on
        // the zone's column count.
        LayOutItems(kColumns[zone]);
        std::int32_t inZone = 0;
        // The new item is not in the list yet, so the count is its own column, starting from 0.
        for (const auto& other : mItems)
            if (other->GetFilter().mType == kind)
                ++inZone;
        const float scale = GetScale();
        // Centres a full row, even if the zone has fewer items. With scale 1, a gap of 5, 3
        // columns and a width of 310, LayOutItems gives 103 - 10 = 93, the offset is (310 - 10 -
        // 279) / 2 = 10, and items start at 10, 108 and 206. A fourth would start at 304 and run
        // past the edge.
        const int leftOffset = (mResults[0]->getWidth() - (kColumns[zone] - 1) * kGap - kColumns[zone] * mItemWidth) / 2;
        const int x = (kGap + mItemWidth) * inZone + leftOffset;
        const int y = static_cast<int>(static_cast<float>(mZoneRowHeight) / 2.0f - static_cast<float>(mItemHeight) / 2.0f -
                                       scale * static_cast<float>(kMargin));
        item->SetFont(container->GetEffectiveFont());
        item->SetHoverColour(GetBackgroundColour());
        container->addAndMakeVisible(*item);
        item->setBounds(x, y, mItemWidth, mItemHeight);
        mItems.push_back(std::move(item));
    }
}

void SearchResultDialog::LayOutItems(int columns)
{
    // The first container's size stands for the other zones too, so the containers are expected to
    // share one size.
    const int width = mResults[0]->getWidth();
    const int height = mResults[0]->getHeight();
    const float scale = GetScale();
    mItemWidth = static_cast<std::int32_t>(static_cast<float>(width / columns) -
                                           static_cast<float>((columns - 1) * kGap) * scale);
    mItemHeight = static_cast<std::int32_t>(static_cast<float>(height) - static_cast<float>(kMargin) * scale * 2.0f);
}

void SearchResultDialog::RefreshItemColours()
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        SearchResultComponent& item = *mItems[i];
        const FilterToken& filter = item.GetFilter();
        // Without a filter set no item counts as active. Being active shows in the text colour and
        // border, being selected in the background, so one item can show both.
        const bool active = mFilters != nullptr && mFilters->IsActive(filter.mType, filter.mName);
        const juce::Colour background =
            static_cast<std::int32_t>(i) == mSelected ? GetBackgroundColour() : mItemBackground;
        if (active)
            item.SetItemColours(background, mItemTextActive, mItemTextActive);
        else
            item.SetItemColours(background, mItemText, kUnsetColour);
        item.repaint();
    }
}

// ------------------------------------------------------------------------------------------ selection

int SearchResultDialog::ZoneOf(std::int32_t index) const
{
    return static_cast<int>(mItems[static_cast<std::size_t>(index)]->GetFilter().mType);
}

std::int32_t SearchResultDialog::FirstItemOfZone(int zone) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (ZoneOf(static_cast<std::int32_t>(i)) == zone)
            return static_cast<std::int32_t>(i);
    return -1;
}

int SearchResultDialog::ItemRight(std::int32_t index) const
{
    const SearchResultComponent& item = *mItems[static_cast<std::size_t>(index)];
    return item.getX() + item.getWidth();
}

void SearchResultDialog::SelectRight()
{
    const auto count = static_cast<std::int32_t>(mItems.size());
    if (mSelected < 0 || mSelected >= count - 1)
        return;
    ++mSelected;
    // Items whose right edge lies beyond the dialog's width are stepped over, if need be into the
    // next row. The walk ends at the last item at the latest.
    while (mSelected < count - 1 && ItemRight(mSelected) > getWidth())
        ++mSelected;
    RefreshItemColours();
}

void SearchResultDialog::SelectLeft()
{
    const auto count = static_cast<std::int32_t>(mItems.size());
    if (mSelected <= 0 || mSelected >= count)
        return;
    --mSelected;
    while (mSelected > 0 && ItemRight(mSelected) > getWidth())
        --mSelected;
    RefreshItemColours();
}

void SearchResultDialog::SelectDown()
{
    const auto count = static_cast<std::int32_t>(mItems.size());
    if (mSelected < 0)
    {
        if (count > 0)
            mSelected = 0;
    }
    else if (mSelected < count)
    {
        // Goes to the first item of the next row. With items 0 and 1 in zone 0 and items 2 to 4 in
        // zone 2, 1 leads to 2, and 3 leads to 5, past the end, where GetSelectedItem gives null.
        const int zone = ZoneOf(mSelected);
        while (mSelected < count && ZoneOf(mSelected) == zone)
            ++mSelected;
    }
    RefreshItemColours();
}

void SearchResultDialog::SelectUp()
{
    const auto count = static_cast<std::int32_t>(mItems.size());
    // With no selection, or from the first row, Up leaves the list and gives the keys back to the
    // search editor. The empty list is tested before ZoneOf(0), which reads the first item.
    if (mSelected < 0 || count == 0 || (mSelected < count && ZoneOf(mSelected) == ZoneOf(0)))
    {
        mSelected = -1;
        RefreshItemColours();
        if (mBar != nullptr)
        {
            mBar->setWantsKeyboardFocus(true);
            mBar->GetEditor().grabKeyboardFocus();
        }
        return;
    }
    // The place past the end counts as a row below the last zone, so Up returns to the last row in
    // use. In SelectDown's example 5 leads to 2; from 4, zone 1 has no items, so item 0 is taken.
    const int zone = mSelected < count ? ZoneOf(mSelected) : kZoneCount;
    for (int previous = zone - 1; previous >= 0; --previous)
    {
        const std::int32_t first = FirstItemOfZone(previous);
        if (first >= 0)
        {
            mSelected = first;
            break;
        }
    }
    RefreshItemColours();
}

} // namespace Velquin::JuceVelquinLib
