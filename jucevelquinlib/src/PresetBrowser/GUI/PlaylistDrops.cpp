// The playlist list's drops and paste: where dragged, pasted and dropped-in rows land, which targets are
// refused, the insertion line, and the jobs that carry a paste or a move out through the controller.
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib::BrowserViews {

namespace {

// In pixels. ShowDraggingLine centres this height on the boundary between two rows.
constexpr int kLineHeight = 5;
// The viewport's auto-scroll mode while something is dragged over the list.
constexpr int kDragAutoScroll = 1;

// The rows form one run of consecutive numbers.
template <typename T>
bool IsRun(const std::vector<T>& values)
{
    // Fewer than two values count as a run, so a single dragged row obeys the same drop rules as a
    // block. For example {3, 4, 5} is a run and {3, 5} is not. The callers gather their values in
    // ascending row order, which this test relies on.
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1] + 1)
            return false;
    return true;
}

IPresetDragSource* PresetSourceOf(const juce::DragAndDropTarget::SourceDetails& details)
{
    // JUCE refers to the source component weakly, so it can be gone by now. A vanished component
    // and one that is no preset source both give null.
    return dynamic_cast<IPresetDragSource*>(details.sourceComponent.get());
}

} // namespace

// ---- What a drag from the list carries ----

std::vector<PresetData> PlaylistComponent::GetDraggedPresets() const
{
    std::vector<PresetData> presets;
    if (mPlaylistController == nullptr)
        return presets;
    for (std::int32_t row : GetSelectedRows())
    {
        const PlaylistListEntry* entry = EntryOfRow(row);
        // Headers contribute nothing: dragging a playlist's header out of the list does not bring
        // its presets along.
        if (entry == nullptr || entry->mIsHeader)
            continue;
        PresetData preset;
        // An unreadable file is logged and left out, so the result can be shorter than the number
        // of preset rows selected.
        if (PresetData::ReadPresetFile(entry->mPath, preset, true, true))
            presets.push_back(std::move(preset));
        else
            VLOG(LogChannel::kInternal, CLog::kError, "Preset ", entry->mPath, " could not be read");
    }
    return presets;
}

std::string PlaylistComponent::GetDraggedPresetPath() const
{
    if (GetDraggedPresetCount() != 1)
        return std::string();
    // The set is ordered, so this is the topmost selected row. If that row is a header, the answer
    // is an empty path.
    const PlaylistListEntry* entry = EntryOfRow(*GetSelectedRows().begin());
    return entry != nullptr && !entry->mIsHeader ? entry->mPath : std::string();
}

// ---- Targets ----

std::int32_t PlaylistComponent::GetRowAtPosition(const SourceDetails& details, bool halves) const
{
    if (mPlaylistController == nullptr)
        return -1;
    std::int32_t found = -1;
    for (std::int32_t row = 0; row < GetRowCount(); ++row)
    {
        const PlaylistRowButton* button = GetRow(row);
        // Rows of a folded playlist are hidden and cannot be hit, but they keep their row numbers.
        if (!button->isVisible())
            continue;
        const juce::Point<int> inRow = details.localPosition - button->getPosition();
        if (!button->getLocalBounds().contains(inRow))
            continue;
        // With halves, the answer is the row after which a drop would go. In row 4 with a height
        // of 20, y = 7 gives 3 and y = 10 gives 4. The row before may be a hidden one: above the
        // header that follows a folded playlist, the drop goes after that playlist's last preset.
        found = halves && inRow.y < button->getHeight() / 2 ? row - 1 : row;
        break;
    }
    // Below the list's bottom edge everything counts as after the last row. In an empty list this
    // still gives -1.
    if (details.localPosition.y >= getHeight())
        found = GetRowCount() - 1;
    return found;
}

std::int32_t PlaylistComponent::ComputeDropTarget(const SourceDetails& details, const std::set<std::int32_t>& rows,
                                                  bool copy)
{
    if (mPlaylistController == nullptr)
        return -2;
    std::int32_t a = GetRowAtPosition(details, true);
    const std::int32_t b = mPlaylistController->GetEntryPlaylistIndex(a);
    std::vector<std::int32_t> headers;
    std::vector<std::int32_t> presets;
    for (std::int32_t row : rows)
        if (const PlaylistListEntry* entry = EntryOfRow(row))
            (entry->mIsHeader ? headers : presets).push_back(row);
    // Without a playlist at the target only headers may be dropped, because a preset has to land
    // inside a playlist. With one, the capacity test below replaces this answer.
    bool ok = presets.empty();
    if (b >= 0)
    {
        std::int32_t moved = 0;
        // Presets that move within their own playlist do not raise its count, while copies do.
        // With a maximum of 10 and 9 presets in the target, moving in one preset from elsewhere
        // and one from the playlist itself passes, but copying the same two is refused.
        for (std::int32_t row : presets)
            if (copy || mPlaylistController->GetEntryPlaylistIndex(row) != b)
                ++moved;
        ok = mPlaylistController->GetMaxPresetsPerPlaylist() >= PresetCount(b) + moved;
    }
    if (copy)
        return ok ? a : -2;
    // A block of neighbouring presets dropped on itself or right beside itself would change
    // nothing, so it is refused. For rows 3 to 5 the targets 2, 3, 4 and 5 are refused, while 1
    // and 6 pass. A selection with gaps is let through, since the move closes it up.
    if (headers.empty() && !presets.empty() && IsRun(presets) && a >= presets.front() - 1)
        ok = ok && a > presets.back();
    if (presets.empty() && !headers.empty())
    {
        // Playlists can only land between playlists, so the target snaps to the row before this
        // playlist's header or to the playlist's last row, whichever side of its middle the
        // pointer is on.
        if (a >= 0)
        {
            const std::int32_t u = HeaderRowOf(b);
            const int y = details.localPosition.y;
            const PlaylistRowButton* header = GetRow(u);
            const auto count = static_cast<std::int32_t>(mPlaylistController->GetPlaylists().size());
            if (b + 1 < count)
            {
                const std::int32_t l = HeaderRowOf(b + 1);
                // The middle lies halfway between this header's top and the next one's. With tops
                // at 100 and 200, y = 140 goes before the playlist and y = 160 after its last
                // preset.
                a = y < header->getY() / 2 + GetRow(l)->getY() / 2 ? u - 1 : l - 1;
            }
            else if (static_cast<std::size_t>(b) < GroupBits().size() && GroupBits()[static_cast<std::size_t>(b)])
                a = y < header->getY() / 2 + GetRow(GetRowCount() - 1)->getBottom() / 2 ? u - 1 : GetRowCount() - 1;
            else
                a = y < (header->getHeight() + header->getY()) / 2 + header->getY() / 2 ? u - 1 : u;
        }
        std::vector<std::int32_t> numbers;
        for (std::int32_t row : headers)
            numbers.push_back(EntryOfRow(row)->mPlaylistIdx);
        if (IsRun(numbers))
        {
            const std::int32_t next = HeaderRowOf(numbers.back() + 1);
            // Neighbouring playlists must really change place. If playlists 1 and 2 have headers
            // at rows 4 and 8, and playlist 3 at row 12, the targets 3 and 11 would leave them
            // where they are and are refused. When the run ends with the last playlist, next is -1
            // and only a move upwards remains.
            ok = ok && (a < headers.front() - 1 || (next >= 0 && a >= next));
        }
    }
    return ok ? a : -2;
}

// ---- Paste and move ----

void PlaylistComponent::PasteRows(std::int32_t target, const std::set<std::int32_t>& rows, bool copy, bool refill)
{
    // ComputeDropTarget's refusal, -2, ends here; -1 is a valid target before the first row.
    if (target < -1 || mPlaylistController == nullptr)
        return;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    // Rows are turned into paths and names now, because row numbers may mean other entries by the
    // time the posted job runs.
    SplitRows(rows, nullptr, &names, &paths);
    if (paths.empty() && names.empty())
        return;
    Post([this, target, paths, names, copy, refill] { RunPaste(target, paths, names, copy, refill); });
}

void PlaylistComponent::MoveGroupBit(std::int32_t from, std::int32_t to)
{
    std::vector<bool>& bits = GroupBits();
    if (from < 0 || static_cast<std::size_t>(from) >= bits.size() || to < 0)
        return;
    const bool value = bits[static_cast<std::size_t>(from)];
    bits.erase(bits.begin() + from);
    // The index to counts positions after the removal, as the playlist numbers do after the move.
    // Moving bit 0 of {1, 0, 1} to 2 gives {0, 1, 1}. An index beyond the end appends.
    bits.insert(bits.begin() + std::min<std::size_t>(static_cast<std::size_t>(to), bits.size()), value);
}

void PlaylistComponent::RunPaste(std::int32_t target, std::vector<std::string> paths, std::vector<std::string> names,
                                 bool copy, bool refill)
{
    if (mPlaylistController == nullptr)
        return;
    PlaylistController& controller = *mPlaylistController;
    std::int32_t d = controller.GetEntryPlaylistIndex(target);
    if (copy)
    {
        const PlaylistListEntry* at = EntryOfRow(target);
        if (at == nullptr)
            return;
        if (!paths.empty())
            controller.DropInConcert(paths, d, at->mIsHeader ? 0 : at->mItemIdx + 1);
        // Dropped on a header, the presets go first in that playlist; dropped on a preset, they go
        // right behind it.
        bool failed = false;
        std::int32_t position = d;
        for (const std::string& name : names)
        {
            // Copied playlists follow the target's playlist one after another. A failed one gives
            // its position back, so the next takes the same place and no gap arises.
            ++position;
            const Playlist* source = nullptr;
            for (const Playlist& playlist : controller.GetPlaylists())
                if (playlist.mName == name)
                {
                    source = &playlist;
                    break;
                }
            if (source == nullptr)
            {
                --position;
                failed = true;
                continue;
            }
            // Creating the playlist changes the controller's list, which would leave source
            // dangling, so the contents are copied first. The fold bits are saved for the same
            // reason: the numbers in copied.mIdx and in before both belong to the state before the
            // creation.
            const Playlist copied = *source;
            const std::vector<bool> before = GroupBits();
            if (!controller.CreatePlaylist(name, position, true))
            {
                --position;
                failed = true;
                continue;
            }
            std::vector<std::string> sources;
            for (const PlaylistItem& item : copied.mItems)
                sources.push_back(item.mFilePath);
            controller.DropInConcert(sources, position, -1);
            // The copy folds as its source does; the later playlists' bits move up with them.
            std::vector<bool> bits = before;
            const bool expanded =
                copied.mIdx >= 0 && static_cast<std::size_t>(copied.mIdx) < bits.size() ? bits[copied.mIdx] : true;
            // With the bits {1, 0}, copying the folded playlist 1 to position 1 gives {1, 0, 0}.
            bits.insert(bits.begin() + std::min<std::size_t>(static_cast<std::size_t>(position), bits.size()), expanded);
            GroupBits() = bits;
            RebuildRows();
        }
        if (failed || !controller.IsPlaylistFileWritten())
            ShowEditFailure("Copy/Paste Error", "An error occured while copying playlists.");
        if (refill)
        {
            // The clipboard holds row numbers, and the paste has shifted rows. The entries are
            // looked up again by path and name, so that a second paste still finds its sources.
            mClipboard.clear();
            for (const std::string& path : paths)
                if (const std::int32_t row = controller.FindEntryByPath(path); row >= 0)
                    mClipboard.insert(row);
            for (const std::string& name : names)
                for (const Playlist& playlist : controller.GetPlaylists())
                    if (playlist.mName == name)
                    {
                        mClipboard.insert(HeaderRowOf(playlist.mIdx));
                        break;
                    }
        }
        return;
    }
    // A move: the presets end as one block right after the target, the playlists right after its playlist.
    bool moved = true;
    // i is the row after which the next preset goes, and j the row it would then occupy. A preset
    // already at j stays put and both step on.
    std::int32_t i = target;
    std::int32_t j = target + 1;
    for (const std::string& path : paths)
    {
        const std::int32_t r = controller.FindEntryByPath(path);
        if (r < 0)
            continue;
        if (r == j)
        {
            ++i;
            ++j;
            continue;
        }
        const std::int32_t s = controller.GetEntryPlaylistIndex(r);
        const std::int32_t t = controller.GetEntryPlaylistIndex(i);
        // Taking a preset out above the target in the same playlist shifts the target up by one.
        // With the header at row 0, moving row 1 behind row 3 goes from index 0 to index 3 - 0 - 1
        // = 2, turning A B C into B C A.
        const std::int32_t b = s == t && i >= r ? 1 : 0;
        if (!controller.MovePlaylistPreset(s, r - HeaderRowOf(s) - 1, t, i - HeaderRowOf(t) - b))
        {
            moved = false;
            continue;
        }
        // A preset coming from below pushes later rows down, so the insertion row advances. One
        // coming from above pulls the rows up, and it lands at row i itself, so i already names
        // the row for its successor to follow.
        if (i < r)
        {
            ++i;
            ++j;
        }
    }
    for (const std::string& name : names)
    {
        std::int32_t k = -1;
        for (const Playlist& playlist : controller.GetPlaylists())
            if (playlist.mName == name)
            {
                k = playlist.mIdx;
                break;
            }
        if (k < 0 || k == d)
            continue;
        // From below, the playlist goes to the number after d. From above, its removal shifts the
        // target's playlist up, so d itself is the place right behind it. With d = 2, playlist 4
        // goes to 3 and playlist 0 goes to 2.
        const std::int32_t to = k >= d ? d + 1 : d;
        if (!controller.MovePlaylist(k, to))
        {
            moved = false;
            continue;
        }
        // Fold bits are kept by playlist number, so they must follow the move before the rows are
        // rebuilt from them.
        MoveGroupBit(k, to);
        RebuildRows();
        if (d < k)
            ++d;
    }
    if (!moved)
        ShowEditFailure("Move Error", std::string());
}

// ---- Dragging over the list ----

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
        return true;
    // A drag that carries this list's own description but starts in another component is turned
    // down.
    return PresetSourceOf(details) != nullptr && details.description.toString() != kDragDescription;
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    Guarded("drag move", [&] {
        if (details.sourceComponent.get() == this)
        {
            const std::int32_t t = ComputeDropTarget(details, GetSelectedRows(), false);
            if (t < -1)
                HideDraggingLine();
            else if (t == GetRowCount() - 1)
                ShowDraggingLine(GetRow(t)->getBottom());
            else
                ShowDraggingLine(GetRow(t + 1)->getY());
        }
        else if (IPresetDragSource* source = PresetSourceOf(details))
            ShowExternalDropTarget(details, source->GetDraggedPresetCount());
        if (mViewport != nullptr)
        {
            mViewport->SetAutoScrollMode(kDragAutoScroll);
            // The position is converted to the viewport's coordinates because the list itself
            // moves when the viewport scrolls.
            mViewport->AutoScroll(mViewport->getLocalPoint(this, details.localPosition).y);
        }
    });
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    Guarded("drag exit", [&] {
        if (mPlaylistController == nullptr)
            return;
        mDropHighlightRow = -1;
        UpdateRowColours();
        HideDraggingLine();
        repaint();
    });
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    Guarded("drop", [&] {
        const juce::Component::BailOutChecker alive(this);
        mItemDroppedSignal();
        if (alive.shouldBailOut())
            return;
        if (details.sourceComponent.get() == this)
        {
            // The target is worked out again from the drop position rather than remembered from
            // the last drag move. PasteRows only posts the work, so the rows are not rebuilt while
            // JUCE is still delivering the drop.
            const std::int32_t t = ComputeDropTarget(details, GetSelectedRows(), false);
            if (t >= -1)
                PasteRows(t, GetSelectedRows(), false, false);
        }
        else if (IPresetDragSource* source = PresetSourceOf(details))
            DropExternalPresets(details, *source);
    });
    itemDragExit(details);
}

void PlaylistComponent::ShowDraggingLine(int y)
{
    // At y = 40 the line covers 38 to 42. The inner max keeps the clamp's upper bound from falling
    // below 0 when the list is shorter than the line.
    const int top = std::clamp(y - 2, 0, std::max(0, getHeight() - kLineHeight));
    mDraggingLine->setBounds(0, top, getWidth(), kLineHeight);
    mDraggingLine->setVisible(true);
    mDraggingLine->toFront(false);
}

void PlaylistComponent::HideDraggingLine()
{
    mDraggingLine->setVisible(false);
}

// ---- Presets from another list ----

void PlaylistComponent::ShowExternalDropTarget(const SourceDetails& details, int count)
{
    if (mPlaylistController == nullptr)
        return;
    const std::int32_t t = GetRowAtPosition(details, true);
    const std::int32_t p = mPlaylistController->GetEntryPlaylistIndex(t);
    // Outside presets always need a playlist with room for all of them; a drop is not split up.
    const bool refused = t < 0 || PresetCount(p) + count > mPlaylistController->GetMaxPresetsPerPlaylist();
    mDropHighlightRow = refused ? -1 : HeaderRowOf(p);
    UpdateRowColours();
    if (refused && !mPlaylistController->GetPlaylists().empty())
    {
        mDropHighlightRow = -1;
        HideDraggingLine();
    }
    else if (refused)
        ShowDraggingLine(0);
    else if (t == GetRowCount() - 1)
        ShowDraggingLine(GetRow(t)->getBottom());
    else
        ShowDraggingLine(GetRow(t + 1)->getY());
    repaint();
}

void PlaylistComponent::DropExternalPresets(const SourceDetails& details, IPresetDragSource& source)
{
    if (mPlaylistController == nullptr)
        return;
    PlaylistController& controller = *mPlaylistController;
    const int n = source.GetDraggedPresetCount();
    std::int32_t t = GetRowAtPosition(details, true);
    if (controller.GetPlaylists().empty())
    {
        if (!controller.CreateNewPlaylist())
        {
            ShowEditFailure("Error", std::string());
            return;
        }
        // In an empty list t was -1; it now names the new playlist's header at row 0.
        ++t;
    }
    const std::int32_t p = controller.GetEntryPlaylistIndex(t);
    const std::int32_t h = HeaderRowOf(p);
    if (t < 0 || p == -1 || h == -1 || PresetCount(p) + n > controller.GetMaxPresetsPerPlaylist())
    {
        VLOG(LogChannel::kPreset, CLog::kWarning, "Cannot add ", n, " preset on playlist ", p,
             " because it already has ", PresetCount(p), " presets.");
        repaint();
        return;
    }
    WarnAboutPresetDuplication();
    // t - h is the number of presets that stay ahead of the new ones: 0 on the header itself, 2
    // behind the second preset.
    if (!controller.AddPresetsToPlaylist(source.GetDraggedPresets(), p, t - h))
        ShowEditFailure("Error", std::string());
    std::vector<bool>& bits = GroupBits();
    // A folded playlist is opened so that the presets just added can be seen.
    if (static_cast<std::size_t>(p) < bits.size() && !bits[static_cast<std::size_t>(p)])
    {
        bits[static_cast<std::size_t>(p)] = true;
        UpdateGroupVisibility(p);
    }
    repaint();
}

void PlaylistComponent::WarnAboutPresetDuplication()
{
    std::string value;
    // A preference that was never stored still warns; only a stored value that reads as 0 silences
    // the popup.
    if (mPresetManager->GetPreferenceText(kWarnPreference, value) && ParseLeadingDouble(value) == 0.0)
        return;
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle(std::string("Add to ") + "playlists");
    mMessagePopup->SetMessage(std::string("Adding a preset to a ") + "playlists" +
                              " will make a copy.\nAny change you make in the " + "playlists" +
                              " won't affect the original preset.");
    mMessagePopup->SetButton(0, "Ok", [] { return true; }, true);
    // The checkbox callback captures the manager and not the list, so it does not depend on the
    // list still being there when it runs.
    IPresetManager* manager = mPresetManager;
    mMessagePopup->SetCheckbox(
        "Do not warn me again",
        [manager] {
            manager->SetPreferenceFloat(kWarnPreference, 0.0f, false);
            return true;
        },
        {0});
    mMessagePopup->Show(std::string());
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
