// The preset manager's loading: a preset into the parameters, a preset file into one part, the copy of
// one part onto another, and the changes of the current preset's slot layout.
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"


namespace Velquin::JuceVelquinLib {

namespace {


// Closes an undo transaction that the scope opened, however the scope is left.
class ScopedUndoTransaction
{
public:
    // Only stores its arguments: no transaction opens until BeginIfNoneOpen, and a null system is
    // accepted because that method tests for it.
    ScopedUndoTransaction(IUndoSystem* undo, bool allowMerge)
        : mUndo(undo)
        , mAllowMerge(allowMerge)
    {
    }
    ~ScopedUndoTransaction() { End(); }
    ScopedUndoTransaction(const ScopedUndoTransaction&) = delete;
    ScopedUndoTransaction& operator=(const ScopedUndoTransaction&) = delete;

    // Opens one when the system exists and none is open; answers whether it did.
    bool BeginIfNoneOpen(const std::string& name)
    {
        // When a caller already has a transaction open, this scope stays passive: mOpen remains
        // false, End does nothing, and the changes fall into the caller's transaction, which the
        // caller closes.
        if (!mUndo || mUndo->IsTransactionOpen())
            return false;
        mUndo->BeginTransaction(name, true);
        mOpen = true;
        return true;
    }
    void End()
    {
        if (!mOpen)
            return;
        // Cleared before the call, so that the destructor's End after an explicit End does not end
        // a second transaction.
        mOpen = false;
        mUndo->EndTransaction(mAllowMerge);
    }

private:
    IUndoSystem* mUndo;
    bool mAllowMerge;
    bool mOpen = false;
};

} // namespace

// Applies the values to the parameters first and changes the current preset's record only when all
// of that succeeded. After a false result the current preset keeps its former identity, and
// neither the listeners nor the browser are told of a load.
bool IPresetManager::Load(PresetData& preset, std::int32_t slot)
{
    RequirePresetParamWrapper();
    if (IsApplyingHostState())
        mPresetParamWrapper->SelectParametersForFullLoad();
    else
        mPresetParamWrapper->SelectParametersForLoad();

    if (preset.mId.mName.empty() || preset.mId.mPack.empty())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "can not load a preset that has no bank nor preset name : ", preset.mId.ToString());
        return false;
    }

    std::string label = "IPresetManager: Load Preset " + preset.mId.ToString();
    for (const PresetDataId& child : preset.mChildren)
        label += "\n Single - " + child.ToString();
    CTiming timing(label, CLog::kInfo, true);

    // A single preset of the host-instrument product fills every slot in use.
    const std::uint32_t idsSlot =
        (preset.mId.mInstrument == kHostInstrumentProduct && preset.mId.mMulti == 0) ? 0u
                                                                                     : static_cast<std::uint32_t>(slot);
    // The slot asked for ids can differ from the slot applied to. A host-instrument preset with
    // mMulti 0 loaded with slot 2 takes the ids of slot 0, while ApplyPresetData still gets 2; any
    // other preset uses 2 for both.
    const std::vector<std::uint32_t> ids = mPresetParamWrapper->GetParameterIds(idsSlot);
    const bool applied = mPresetParamWrapper->ApplyPresetData(ids, preset, static_cast<std::uint32_t>(slot));
    if (!applied)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "the preset could not be applied to every parameter: ", preset.mId.ToString());
        return false;
    }
    SetCurrentPreset(preset, slot);
    if (mBrowserController)
        mBrowserController->OnPresetApplied(preset);
    return true;
}

// Either replaces the whole current preset (slot 0 or below, or an incoming preset with mMulti 0)
// or merges one slot of the incoming preset into it. Only the replacement clears the modified flag
// here.
void IPresetManager::SetCurrentPreset(const PresetData& preset, std::int32_t slot)
{
    {
        // The inner block ends before NotifyListeners, so listeners do not run under this lock.
        auto lock = LockCurrentPreset();
        PresetData& current = mCurrentPreset;
        if (slot <= 0 || preset.mId.mMulti == 0)
        {
            current = preset;
            current.mId.mLoadedSlot = 0;
            // Entry i of mNestedChildren belongs to entry i of mChildren, so the two lists are
            // kept equally long.
            if (slot <= 0)
                current.mNestedChildren.resize(current.mChildren.size());
            mIsModified.store(false);
        }
        else
        {
            const auto n = static_cast<std::uint32_t>(slot);
            current.mId.mLoadedSlot = slot;
            if (current.mChildren.empty())
                current.ConvertPresetToPelmiraSlot(n, preset.mId.mMulti);
            current.mNestedChildren.resize(current.mChildren.size());
            // The slot is emptied before the merge because the loops below only add or overwrite
            // names: a value the incoming preset lacks would otherwise survive from the slot's
            // former content. This is also how a preset prepared without slot n empties that slot.
            current.RemoveSlot(n);
            // Slots count from 1 and the list from 0: slot 2 is entry 1 and needs two children in
            // the incoming preset. With fewer, no identity is copied for the slot.
            if (preset.mChildren.size() >= n)
            {
                if (current.mChildren.size() < n)
                    current.mChildren.resize(n);
                current.mChildren[n - 1] = preset.mChildren[n - 1];
            }
            if (preset.mNestedChildren.size() >= n)
            {
                if (current.mNestedChildren.size() < n)
                    current.mNestedChildren.resize(n);
                current.mNestedChildren[n - 1] = preset.mNestedChildren[n - 1];
            }
            // Copies every value of the incoming preset, not only those of slot n, so the caller
            // must have converted it to that slot beforehand, as PresetLoader does.
            for (const auto& [name, value] : preset.mValues)
                current.mValues[name] = value;
            for (const auto& [name, value] : preset.mStringValues)
                current.mStringValues[name] = value;
        }
        // Done after the merge, so that a child just copied is stamped too: the versions become
        // those the wrapper reports for each product, not those read from the file.
        if (mPresetParamWrapper)
        {
            current.mId.mVersion = mPresetParamWrapper->GetProductVersion(static_cast<std::uint32_t>(current.mId.mInstrument));
            for (PresetDataId& child : current.mChildren)
                child.mVersion = mPresetParamWrapper->GetProductVersion(static_cast<std::uint32_t>(child.mInstrument));
        }
    }
    NotifyListeners(kNotifyCurrentPresetChanged);
}

// Changes only the identity's flags; parameters, values and children stay as they are.
bool IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    VLOG(LogChannel::kPreset, CLog::kNotice, "Convert Single On Slot 1 To Multi ", mCurrentPreset.mId.ToString());
    {
        auto lock = LockCurrentPreset();
        PresetDataId& id = mCurrentPreset.mId;
        // Only the first conversion resets the loaded slot; a preset that is already multi, or was
        // converted before, keeps it.
        if (!id.mMultiFromSingle && id.mMulti == 0)
            id.mLoadedSlot = 0;
        id.mMulti = 1;
        id.mMultiFromSingle = true;
    }
    mIsModified.store(true);
    NotifyListeners(kNotifyCurrentPresetChanged);
    return true;
}

// Changes the identity only and removes no child or value itself.
bool IPresetManager::ConvertMultiToSingle(std::int32_t removedSlot)
{
    VLOG(LogChannel::kPreset, CLog::kNotice, "Turn Multi to Single By removing slot ", removedSlot);
    {
        auto lock = LockCurrentPreset();
        PresetData& current = mCurrentPreset;
        current.mId.mMulti = 0;
        // With two children, removing slot 2 takes the name of entry 0 (slot 1), and any other
        // number takes that of entry 1 (slot 2). With another count of children the name stays.
        if (current.mChildren.size() == 2)
            current.mId.mName = current.mChildren[removedSlot == 2 ? 0 : 1].mName; // the slot that stays
    }
    NotifyListeners(kNotifyCurrentPresetChanged);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool fillParts)
{
    VLOG(LogChannel::kPreset, CLog::kError, "Convert Single To Multi ", GetEditedPresetId().ToString());
    if (GetEditedPresetId().mMulti != 0)
        return;

    // The part copies below are no steps of their own: the preset-load record is taken back at the end,
    // and the transaction closes, however the conversion is left.
    IUndoSystem* undo = GetUndoSystem();
    // Decided once, before anything opens: inside a caller's transaction the conversion neither
    // opens one nor asks for its own record.
    const bool recordConversion = undo && !undo->IsTransactionOpen();
    ScopedUndoTransaction transaction(undo, true);
    // Declared after the transaction and therefore destroyed before it, so the record is dealt
    // with while the transaction is still open.
    ScopedPresetLoadUndo loadRecord(*this, recordConversion);
    if (recordConversion)
        transaction.BeginIfNoneOpen("Convert to Multi");

    std::size_t partCount = 0;
    {
        // A copy taken before mMulti becomes 1: every part starts with the edited preset's
        // identity and mMulti 0, and growing the lists below cannot disturb it.
        const PresetDataId edited = GetEditedPresetId();
        std::vector<PresetDataId>& parts = GetCurrentPartsList(); // locks by itself when it grows the lists
        auto lock = LockCurrentPreset();
        parts.assign(static_cast<std::size_t>(GetProductPartCount(edited.mInstrument)), edited);
        partCount = parts.size();
        if (mCurrentPreset.mNestedChildren.size() != mCurrentPreset.mChildren.size())
            mCurrentPreset.mNestedChildren.assign(mCurrentPreset.mChildren.size(), std::vector<PresetDataId>());
        GetEditedPresetId().mMulti = 1;
    }

    if (fillParts)
    {
        RequirePresetParamWrapper();
        mPresetParamWrapper->SelectParametersForPartLoad();
        // Part 0 is the source and is skipped: with four parts the copies are 0 to 1, 0 to 2 and 0
        // to 3. A product with one part copies nothing.
        for (std::size_t part = 1; part < partCount; ++part)
            CopyPartValues(0, static_cast<std::int32_t>(part));
    }
    UpdatePresetModeParameter(mCurrentSlot.load());
    NotifyListeners(kNotifyCurrentPresetChanged);
}

// Only the mode changes: the parts list and the parameter values are kept, and no undo transaction
// is opened here.
void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    VLOG(LogChannel::kPreset, CLog::kError, "Convert Multi To Single ", GetEditedPresetId().ToString());
    {
        auto lock = LockCurrentPreset();
        GetEditedPresetId().mMulti = 0;
    }
    UpdatePresetModeParameter(mCurrentSlot.load());
    NotifyListeners(kNotifyCurrentPresetChanged);
}

// Finds the file through the browser, moves the wanted child to the target part, then the result
// to the current slot, and applies it to that part's parameters alone.
bool IPresetManager::LoadPartPreset(const PresetDataId& id, std::int32_t sourcePart, std::int32_t targetPart)
{
    const std::int32_t slot = mCurrentSlot.load();
    ScopedUndoTransaction transaction(GetUndoSystem(), false);
    // Parts count from 0 but the label from 1: target part 0 reads "Single 1 Load".
    transaction.BeginIfNoneOpen("Single " + std::to_string(targetPart + 1) + " Load : " + id.mName);
    // Declared after the transaction, so an exception leaves it first, the same order as the
    // explicit End calls below.
    ScopedPresetLoading loading(*this, slot);
    loading.Begin();
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectParametersForPartLoad();

    // Without a file to read there is nothing to load: the part keeps its values rather than being
    // reset to its defaults.
    PresetData preset;
    IPresetBrowserController* browser = Browser();
    const std::string file = browser ? browser->FindPresetPath(id, true) : std::string();
    // The first true makes the read compare the stored name and pack with the file's place on
    // disk, and rewrite the file when they differ; the second upgrades legacy data.
    if (file.empty() || !PresetData::ReadPresetFile(file, preset, true, true))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "no preset file to load into the part: ", id.ToString());
        loading.End();
        transaction.End();
        return false;
    }
    // A source of -1 stands for child 0.
    preset.ConvertPresetChildXToChildY(sourcePart == -1 ? 0 : sourcePart, targetPart);
    preset.ConvertPresetToPelmiraSlot(static_cast<std::uint32_t>(slot), 2);

    const std::vector<std::uint32_t> ids =
        mPresetParamWrapper->GetSlotIdsOfKind(targetPart, static_cast<std::uint32_t>(slot));
    const bool applied = mPresetParamWrapper->ApplyPresetData(ids, preset, static_cast<std::uint32_t>(slot));
    if (applied)
    {
        // Fetched before the lock is taken, since GetCurrentPartsList locks by itself when it
        // grows the lists.
        std::vector<PresetDataId>& parts = GetCurrentPartsList();
        if (targetPart >= 0 && static_cast<std::size_t>(targetPart) < parts.size())
        {
            auto lock = LockCurrentPreset();
            parts[static_cast<std::size_t>(targetPart)] = id;
        }
    }
    loading.End();
    transaction.End();
    return applied;
}

// Opens no transaction and leaves the parts list alone. It does not check the part numbers itself;
// CopyChildToChild does so before calling it.
bool IPresetManager::CopyPartValues(std::int32_t sourcePart, std::int32_t targetPart)
{
    const std::int32_t slot = mCurrentSlot.load();
    ScopedPresetLoading loading(*this, slot);
    loading.Begin();
    RequirePresetParamWrapper();
    mPresetParamWrapper->SelectParametersForPartLoad();
    const bool copied = mPresetParamWrapper->CopyPartValues(sourcePart, targetPart, static_cast<std::uint32_t>(slot));
    loading.End();
    return copied;
}

bool IPresetManager::CopyChildToChild(std::int32_t source, std::int32_t destination)
{
    RequirePresetParamWrapper();
    const auto slot = static_cast<std::uint32_t>(mCurrentSlot.load());
    mPresetParamWrapper->SelectParametersForPartLoad();
    const auto hasParameters = [&](std::int32_t child) {
        // The sign is tested first, so a negative number never reaches the wrapper; a child
        // without parameters in the current slot counts as absent.
        return child >= 0 && !mPresetParamWrapper->GetSlotIdsOfKind(child, slot).empty();
    };
    if (source == destination || !hasParameters(source) || !hasParameters(destination))
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot copy child ", source, " onto child ", destination,
             ": no such pair of children in slot ", slot);
        return false;
    }
    // Checked before the load begins: a refused copy leaves no step in the history.
    const PresetDataId identity = mPresetParamWrapper->GetPartCopyIdentity();
    // An empty prefix for part 0 marks a product whose presets have no children.
    if (GetProductPartPrefix(0, identity.mInstrument).mPrefix.empty())
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Cannot copy child ", source, " onto child ", destination,
             ": the presets of product ", identity.mInstrument, " have no children");
        return false;
    }
    return CopyPartValues(source, destination);
}

} // namespace Velquin::JuceVelquinLib
