/*
 * Shows the playlists as a page of blocks, each with a title band and clickable preset rows,
 * stacked from top to bottom for a zoomable viewport. Each reload or new layout discards the
 * blocks and builds them again from the controller's playlists, while the current block and preset
 * numbers are kept in the panel to restore the highlight. The controller speaks in entry numbers,
 * which count one for a playlist's header and one for each of its presets; the panel converts them
 * to block and preset and back. Clicks and arrow keys ask the controller to select, and its
 * callbacks then move the highlight. The panel is registered as a view of the controller and must
 * leave it before either goes away.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistLivePanel.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <algorithm>
#include <limits>

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;

namespace {

constexpr char kMissingViewport[] = "Cannot find zoomable parent of PlaylistLivePanel.";
// Left-aligned, vertically centred.
constexpr std::int32_t kTextJustify = juce::Justification::centredLeft;

// Text and background colours for both states; every other colour of the look is none, so that hovering
// keeps the text.
Button::ToggleAttribute StateLook(const std::string& text, juce::Colour textOn, juce::Colour backgroundOn)
{
    const juce::Colour none(0x00FFFFFFu);
    Button::ToggleAttribute look;
    look.textOn = text;
    look.textColourOn = textOn;
    look.backgroundColourOn = backgroundOn;
    look.textColourHover = none;
    look.borderColourOn = none;
    look.borderColourHover = none;
    look.hoverColourOn = none;
    return look;
}

// A row's text, font, indent and the look of both toggle states.
void StyleButton(Button& button, const std::string& text, const juce::Font& font, int indent, juce::Colour textOff,
                 juce::Colour textOn, juce::Colour backgroundOff, juce::Colour backgroundOn)
{
    button.SetText(text);
    button.SetAttribute("bg-color", AttributeValue(backgroundOff));
    button.SetTextBoxPixels(0, indent);
    button.SetFont(font);
    button.SetForegroundColour(textOff);
    // The on look carries the same text as the off look, so selecting a row changes its colours
    // only.
    Button::SetToggleAttributes(&button, StateLook(text, textOn, backgroundOn));
    // The drawable's look now is the off look.
    button.UpdateAfterChildrenLoading();
}

} // namespace

// ---- Rows ----

PresetLiveComponent::PresetLiveComponent(const std::string& name, const PlaylistItem& item)
    : Button(name, true), mNumber(item.mNumber), mPath(item.mFilePath), mPresetName(item.mName)
{
    mJustification = kTextJustify;
}

void PresetLiveComponent::SetRowHoverColour(juce::Colour colour)
{
    // Kept as well as handed to the base, because SetBrowsed paints the same colour as a
    // background when the mouse is not over the row.
    mRowHover = colour;
    SetHoverColour(colour);
}

void PresetLiveComponent::SetBrowsed(bool browsed)
{
    const bool on = GetToggleState();
    // Selection wins over browsing: a selected row keeps its on colour, and clearing the browsed
    // mark returns an unselected row to its off colour.
    mBackgroundColour = on ? GetBackgroundColourOn() : (browsed ? mRowHover : GetBackgroundColourOff());
    repaint();
}

// ---- Blocks ----

PlaylistLiveComponent::PlaylistLiveComponent(const Playlist& playlist, juce::Colour background)
    : Button(playlist.mName, false), mPlaylistName(playlist.mName), mItems(playlist.mItems)
{
    mBackgroundColour = background;
    mJustification = kTextJustify;
    // The title band is no button to the eye.
    SetHoverColour(juce::Colours::transparentBlack);
}

void PlaylistLiveComponent::BuildPresetRows(int firstY, int rowHeight, int margin, const LiveColours& colours)
{
    // Stored for UpdateChildrenBounds, which places the rows here and again on later layouts. The
    // block needs its bounds and font before this method runs, since the rows take their width and
    // typeface from it.
    mFirstY = firstY;
    mRowHeight = rowHeight;
    SetText(mPlaylistName);
    SetForegroundColour(colours.playlistText);
    // The on state gets the same text and colours as the off state, so the title looks alike in
    // both.
    Button::SetToggleAttributes(this, StateLook(mPlaylistName, colours.playlistText, mBackgroundColour));
    Button::UpdateAfterChildrenLoading();

    // The text takes two thirds of the row in whole pixels: a row height of 40 gives 26.
    const juce::Font rowFont = GetFont().withHeight(static_cast<float>(2 * rowHeight / 3));
    // At least one pixel, so the separators do not vanish at scales below 1.
    const int thickness = std::max(1, static_cast<int>(GetScale()));
    for (const PlaylistItem& item : mItems)
    {
        if (item.mName.empty() || item.mFilePath.empty())
            continue;
        const std::string rowName = mPlaylistName + "_" + item.mName;
        auto row = std::make_unique<PresetLiveComponent>(rowName, item);
        row->setBounds(0, 0, getWidth(), rowHeight);
        row->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        // Numbers are stored from 0 and shown from 1: number 0 named Lead reads "1 - Lead".
        const std::string text =
            FormatNumber(static_cast<double>(item.mNumber) + 1.0, NumberFormat::kFixed, 0) + " - " + item.mName;
        // Twice the margin sets the presets in from the playlist's title, which is indented by one
        // margin.
        StyleButton(*row, text, rowFont, 2 * margin, colours.presetTextInactive, colours.presetTextActive,
                    mBackgroundColour, colours.presetBackgroundActive);
        row->SetRowHoverColour(colours.presetHover);
        row->SetToggleState(false, false);
        row->setVisible(true);
        addAndMakeVisible(row.get());

        const auto separator = [&](const std::string& name) {
            auto line = std::make_unique<SmartComponent>(name);
            line->SetAttribute("bg-color", AttributeValue(colours.separator));
            line->SetHoverColour(juce::Colours::transparentBlack);
            // The line lies over the row's edge, so clicks on it have to pass through to the row.
            line->setInterceptsMouseClicks(false, false);
            line->setSize(getWidth(), thickness);
            addAndMakeVisible(line.get());
            mSeparators.push_back(std::move(line));
        };
        // The first row gets an extra line above it, so n rows have n + 1 separators.
        // UpdateChildrenBounds hands them out in this same order, and the test only works before
        // the row is added to mRows.
        if (mRows.empty())
            separator(rowName + "_SepUp");
        separator(rowName + "_Sep");
        mRows.push_back(std::move(row));
    }
    // The rows were all created at y = 0 and get their real places here.
    UpdateChildrenBounds();
    repaint();
}

void PlaylistLiveComponent::UpdateChildrenBounds()
{
    const int width = getWidth();
    const int thickness = std::max(1, static_cast<int>(GetScale()));
    int y = mFirstY;
    std::size_t separator = 0;
    for (std::size_t k = 0; k < mRows.size(); ++k)
    {
        // With mFirstY = 30, a row height of 20 and a thickness of 1, row 0 spans 30 to 50 with
        // lines at 29 and 49, and row 1 spans 50 to 70 with a line at 69.
        mRows[k]->setBounds(0, y, width, mRowHeight);
        if (k == 0 && separator < mSeparators.size())
            mSeparators[separator++]->setBounds(0, y - thickness, width, thickness);
        if (separator < mSeparators.size())
            mSeparators[separator++]->setBounds(0, mRows[k]->getBottom() - thickness, width, thickness);
        y = mRows[k]->getBottom();
    }
    Button::UpdateChildrenBounds();
}

PresetLiveComponent* PlaylistLiveComponent::GetRow(std::int32_t k) const
{
    // Null for an index out of range, which lets callers pass -1 to mean no row.
    return k >= 0 && k < GetRowCount() ? mRows[static_cast<std::size_t>(k)].get() : nullptr;
}

std::int32_t PlaylistLiveComponent::IndexOfRow(const juce::Component* row) const
{
    for (std::size_t k = 0; k < mRows.size(); ++k)
        if (mRows[k].get() == row)
            return static_cast<std::int32_t>(k);
    return -1;
}

bool PlaylistLiveComponent::SelectPresetRow(std::int32_t k)
{
    // The previous row goes off even when k names no row, as with -1 for a header entry;
    // mSelectedRow then keeps its old value.
    if (PresetLiveComponent* previous = GetRow(mSelectedRow))
        previous->SetToggleState(false, false);
    PresetLiveComponent* row = GetRow(k);
    if (row == nullptr)
        return false;
    mSelectedRow = k;
    row->SetToggleState(true, false);
    return true;
}

void PlaylistLiveComponent::ClearSelection()
{
    // All rows are checked, not just mSelectedRow, because a clicked row toggles itself without
    // going through SelectPresetRow.
    for (auto& row : mRows)
        if (row->GetToggleState())
            row->SetToggleState(false, false);
    mSelectedRow = -1;
}

void PlaylistLiveComponent::SetBrowsedRow(std::int32_t k)
{
    // An index without a row, such as -1, therefore just removes the mark.
    for (auto& row : mRows)
        row->SetBrowsed(false);
    mBrowsedRow = -1;
    if (PresetLiveComponent* row = GetRow(k))
    {
        mBrowsedRow = k;
        row->SetBrowsed(true);
    }
    repaint();
}

// ---- The panel ----

PlaylistLivePanel::PlaylistLivePanel(const std::string& name, PlaylistController* controller)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPlaylistController(controller)
{
    // The controller may be null; the panel then stays empty until the slot below obtains one.
    if (mPlaylistController != nullptr)
        mPlaylistController->AddView(this);
    RegisterSlot<void()>("UpdateLivePanel", [this] {
        JoinControllerFromSource();
        OnPlaylistsReloaded();
    });
    setWantsKeyboardFocus(true);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    // The rows lose their listener while the panel is still whole. Leaving the controller
    // afterwards keeps it from calling a destroyed view.
    ClearBlocks();
    if (mPlaylistController != nullptr)
        mPlaylistController->RemoveView(this);
}

void PlaylistLivePanel::ReadAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"playlist-text-color", &mColours.playlistText},
        {"preset-text-color-active", &mColours.presetTextActive},
        {"preset-text-color-inactive", &mColours.presetTextInactive},
        {"preset-bg-color-active", &mColours.presetBackgroundActive},
        {"preset-hover-color", &mColours.presetHover},
        {"separator-color", &mColours.separator}};
    for (const auto& [name, colour] : colours)
        if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style))
            *colour = AColour::GetColourFromAttribute(attribute, context);
    const std::pair<const char*, std::int32_t*> heights[] = {
        {"playlist-height", &mPlaylistHeight}, {"preset-height", &mPresetHeight}, {"playlist-margin", &mPlaylistMargin}};
    for (const auto& [name, value] : heights)
        if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style))
            *value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                ParseLeadingInteger(std::string(attribute->value(), attribute->value_size())),
                std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void PlaylistLivePanel::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    setVisible(true);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    mViewport = smartRoot != nullptr ? dynamic_cast<ZoomableComponent*>(smartRoot->GetChildByName(kViewportName, true))
                                     : nullptr;
    // A root that is no SmartComponent, a missing child and a child of another type all end in
    // this exception.
    if (mViewport == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError, kMissingViewport);
        throw CException(kMissingViewport, __FILE__, __LINE__);
    }
    // Hidden while there is no playlist.
    setVisible(!mBlocks.empty());
}

void PlaylistLivePanel::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Widths, heights and fonts all derive from the panel's width and scale, so a new layout
    // builds the blocks afresh instead of stretching them.
    Rebuild();
}

PlaylistLiveComponent* PlaylistLivePanel::GetBlock(std::int32_t b) const
{
    return IsBlock(b) ? mBlocks[static_cast<std::size_t>(b)].get() : nullptr;
}

void PlaylistLivePanel::ClearBlocks()
{
    for (auto& block : mBlocks)
    {
        // The panel's listener and child links are undone before the blocks and their rows are
        // destroyed. The current block and preset numbers are left alone, since Rebuild needs
        // them.
        for (std::int32_t k = 0; k < block->GetRowCount(); ++k)
            block->GetRow(k)->RemoveListener(this);
        removeChildComponent(block.get());
    }
    mBlocks.clear();
}

void PlaylistLivePanel::JoinControllerFromSource()
{
    // A panel that already has a controller keeps it. After OnControllerDeleted the pointer is
    // null again, so the next UpdateLivePanel asks the source anew.
    if (mPlaylistController != nullptr || !mControllerSource)
        return;
    try
    {
        mPlaylistController = mControllerSource();
    }
    catch (const std::exception& e)
    {
        // A source that throws is logged and leaves the pointer null, so a later update can try
        // again.
        VLOG(LogChannel::kBrowser, CLog::kWarning, "The stage page stays empty: ", e.what());
    }
    if (mPlaylistController != nullptr)
        mPlaylistController->AddView(this);
}

void PlaylistLivePanel::OnPlaylistsReloaded()
{
    Rebuild();
}

void PlaylistLivePanel::Rebuild()
{
    // Taking the new height lays the panel out again.
    if (mRebuilding)
        return;
    mRebuilding = true;
    // The flag is cleared on every way out, exceptions included; left set, it would block all
    // later rebuilds.
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mRebuilding};

    ClearBlocks();
    const float s = GetScale();
    const int titleHeight = static_cast<int>(s * static_cast<float>(mPlaylistHeight));
    const int rowHeight = static_cast<int>(s * static_cast<float>(mPresetHeight));
    const int margin = static_cast<int>(s * static_cast<float>(mPlaylistMargin));
    const int width = getWidth();
    // A side margin of 1.5 percent: a width of 1010 gives x = 15 and blocks 980 wide.
    const int x = static_cast<int>(static_cast<float>(width) * 0.015f);
    const juce::Font font = GetEffectiveFont().withHeight(static_cast<float>(titleHeight * 2 / 3));

    // A copy of the controller's list, so the loop does not depend on that list staying unchanged
    // while the blocks are built.
    const std::vector<Playlist> playlists =
        mPlaylistController != nullptr ? mPlaylistController->GetPlaylists() : std::vector<Playlist>{};
    int y = 0;
    for (const Playlist& playlist : playlists)
    {
        auto block = std::make_unique<PlaylistLiveComponent>(playlist, mBackgroundColour);
        // A title of 40 and three presets of 30 make a block 130 high, and the next block starts
        // right below it. Bounds and font are set before BuildPresetRows, which reads both.
        block->setBounds(x, y, width - 2 * x,
                         titleHeight + rowHeight * static_cast<int>(playlist.mItems.size()));
        block->SetTextBoxPixels(0, margin);
        block->SetTextBoxPixels(3, titleHeight);
        block->SetFont(font);
        block->BuildPresetRows(titleHeight, rowHeight, margin, mColours);
        // Row clicks reach onSmartComponentClicked this way; ClearBlocks takes the listener off
        // again.
        for (std::int32_t k = 0; k < block->GetRowCount(); ++k)
            block->GetRow(k)->AddListener(this);
        block->setVisible(true);
        addAndMakeVisible(block.get());
        y = block->getBottom();
        mBlocks.push_back(std::move(block));
    }
    // The new rows all start unselected, so the highlight is put back by number. If that block or
    // preset is gone, nothing is selected.
    if (PlaylistLiveComponent* current = GetBlock(mCurrentBlock))
        current->SelectPresetRow(mCurrentPreset);

    if (y > 0)
    {
        setBounds(0, 0, width, y);
        setVisible(true);
    }
    else
    {
        // With nothing to show, the panel shrinks to one pixel in height and takes its parent's
        // width, so it is ready with a sensible width when playlists appear.
        setBounds(0, 0, getParentComponent() != nullptr ? getParentWidth() : width, 1);
        setVisible(false);
    }
    repaint();
}

std::pair<std::int32_t, std::int32_t> PlaylistLivePanel::FindBlockAndPreset(std::int32_t entry) const
{
    if (mBlocks.empty())
        return {-1, 0};
    std::int32_t c = -1;
    std::int32_t b = -1;
    for (const auto& block : mBlocks)
    {
        // c is the entry number of the block's last preset. With playlists of 2 and 3 presets the
        // headers are entries 0 and 3. For entry 5, c goes from 2 to 6, the header is 6 - 3 = 3,
        // and the result is block 1, preset 1. Entry 3 itself gives block 1 and preset -1, meaning
        // the header.
        c += block->GetItemCount() + 1;
        ++b;
        if (c >= entry)
        {
            const std::int32_t header = c - block->GetItemCount();
            return {b, entry - header - 1};
        }
    }
    // An entry past the end falls back to the first preset of the last block.
    return {b, 0};
}

void PlaylistLivePanel::OnControllerDeleted()
{
    // The controller goes first: nothing may call it from here on.
    if (mPlaylistController != nullptr)
        mPlaylistController->RemoveView(this);
    // The blocks stay on show. Clicks and keys check this pointer and ask nothing of the
    // controller while it is null.
    mPlaylistController = nullptr;
}

void PlaylistLivePanel::OnEntrySelected(std::int32_t entry)
{
    if (mBlocks.empty())
        return;
    // The old highlight goes first, since the new entry may lie in another block.
    if (PlaylistLiveComponent* current = GetBlock(mCurrentBlock))
        current->ClearSelection();
    const auto [b, k] = FindBlockAndPreset(entry);
    mCurrentBlock = b;
    // A header entry changes the current block but leaves mCurrentPreset at its last number.
    if (k != -1)
        mCurrentPreset = k;
    if (PlaylistLiveComponent* block = GetBlock(b))
        block->SelectPresetRow(k);
}

void PlaylistLivePanel::OnEntryBrowsed(std::int32_t entry)
{
    if (mBlocks.empty())
        return;
    // Only one block carries the browsed mark at a time, so the earlier one is cleared before the
    // new row is marked. The selection is untouched.
    if (PlaylistLiveComponent* previous = GetBlock(mBrowsedBlock))
        previous->SetBrowsedRow(-1);
    const auto [b, k] = FindBlockAndPreset(entry);
    mBrowsedBlock = b;
    mBrowsedPreset = k;
    if (PlaylistLiveComponent* block = GetBlock(b))
        block->SetBrowsedRow(k);
}

void PlaylistLivePanel::OnShowEntry(std::int32_t entry)
{
    // The viewport is found only in InitAfterAllGUILoaded, so a request that comes earlier is
    // ignored.
    if (mViewport == nullptr)
        return;
    const auto [b, k] = FindBlockAndPreset(entry);
    const PlaylistLiveComponent* block = GetBlock(b);
    if (block == nullptr)
        return;
    const PresetLiveComponent* row = block->GetRow(k);
    // Row bounds are relative to their block and have to be converted to the panel's coordinates.
    // A header entry has no row, so the whole block is used.
    const juce::Rectangle<int> area = row != nullptr ? getLocalArea(block, row->getBounds()) : block->getBounds();
    juce::Viewport& viewport = mViewport->GetViewport();
    const juce::Rectangle<int> visible = viewport.getViewArea();
    // The view moves only if part of the area is outside it, and then centres the area. An area at
    // y = 500 with height 40 in a viewport 300 high gives 500 + 20 - 150 = 370.
    if (area.getY() < visible.getY() || area.getBottom() > visible.getBottom())
        viewport.setViewPosition(0, area.getY() + area.getHeight() / 2 - mViewport->getHeight() / 2);
}

void PlaylistLivePanel::ApplyCurrentHighlight()
{
    for (std::int32_t b = 0; b < GetBlockCount(); ++b)
    {
        PlaylistLiveComponent& block = *mBlocks[static_cast<std::size_t>(b)];
        // Every block other than the current one is cleared, including a row there that a click
        // has just toggled.
        if (b == mCurrentBlock)
            block.SelectPresetRow(mCurrentPreset);
        else
            block.ClearSelection();
    }
}

void PlaylistLivePanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    const auto* row = dynamic_cast<PresetLiveComponent*>(component);
    if (row == nullptr)
        return;
    // Up and Down go on from the row clicked.
    if (isShowing())
        grabKeyboardFocus();
    // Counts up to the header entry of the block being looked at, the reverse of
    // FindBlockAndPreset. With 2 presets in the first playlist, preset number 1 of the second
    // gives 3 + 1 + 1 = 5.
    std::int32_t entry = 0;
    for (const auto& block : mBlocks)
    {
        if (block.get() == row->getParentComponent())
        {
            // The row toggled itself; the highlight follows the controller's current entry only.
            const std::int32_t selected = entry + row->GetNumber() + 1;
            if (mPlaylistController != nullptr)
                mPlaylistController->SelectEntry(selected, false, false);
            ApplyCurrentHighlight();
            // Selecting can call back into the panel, so neither the row nor the loop over the
            // blocks is used after it.
            return;
        }
        entry += block->GetItemCount() + 1;
    }
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    // Arrows with a modifier are left unhandled, so that other components can take them.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    if (key.getKeyCode() == juce::KeyPress::upKey)
    {
        if (mPlaylistController != nullptr)
            mPlaylistController->SelectPreviousEntry();
        // The key counts as handled even without a controller, so the arrow does not go on to a
        // parent component.
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey)
    {
        if (mPlaylistController != nullptr)
            mPlaylistController->SelectNextEntry();
        return true;
    }
    return false;
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
