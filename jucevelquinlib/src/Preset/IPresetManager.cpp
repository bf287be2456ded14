// The preset manager's own state, its notifications and the small state operations. Loading and slot
// conversion are in PresetManagerLoading.cpp, saving, import and export in PresetManagerSaving.cpp.
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "basictools/Resources.h"
#include "jucevelquinlib/src/Preset/IPresetManagerMessageListener.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/PresetLoader.h"

#include <stdexcept>

namespace Velquin::JuceVelquinLib {

namespace {

// Keeps the identity of the current preset with its slot and part lists, and tells listeners when
// it changes. An edit raises the modified flag, copies the affected identity into the displayed
// fields and goes through NotifyListeners, which ends in DispatchNotification either at once or
// from a posted message. Slot n is child n - 1 in the lists, while slot 0 stands for the preset
// itself. Writes to the current preset take a non-recursive mutex, so it must be released before
// listeners run. The browser controller has its own recursive mutex, because opening a deferred
// browser comes back here to set it.
const std::string kNoBrowserController = "The preset Browser Controller hasn't been created yet";
const std::string kNoParamWrapper = "You need to define a mPresetParamWrapper to use this function ";
const char* const kManagerSource = "jucevelquinlib/src/Preset/IPresetManager";

} // namespace

// The result counts the parts of one slot. Product 1 answers 2 for its slots, and a product that
// is not listed answers 0, so callers must cope with an empty part list.
std::int32_t GetProductPartCount(std::int32_t productIndex)
{
    switch (productIndex)
    {
    case 13:
        return 12;
    case 7:
        return 2;
    case 26:
        return 10;
    case 1:
        return 2; // the host-instrument product: its two slots
    default:
        return 0;
    }
}

// --- Message listener

IPresetManagerMessageListener::IPresetManagerMessageListener(IPresetManager* manager)
    : mManager(manager)
{
    // Makes the shared weak-reference block now: posting from a host thread must not create it.
    juce::WeakReference<juce::MessageListener> self(this);
}

void IPresetManagerMessageListener::handleMessage(const juce::Message& message)
{
    // The cast lets through just this listener's own message type; another kind of message is
    // ignored.
    if (const auto* notification = dynamic_cast<const Message*>(&message))
        mManager->DispatchNotification(notification->mType);
}

// --- Scoped loading state

IPresetManager::ScopedPresetLoading::~ScopedPresetLoading()
{
    if (!mActive)
        return;
    // A destructor that runs while an exception unwinds must not throw, since that would end the
    // process. Failures are therefore logged and swallowed here.
    try
    {
        // The undo record is taken back before the loading state is lowered. If taking it back
        // throws, the lowering is skipped and the failure is logged.
        mManager.CancelPresetLoadUndo();
        mManager.SetPresetLoading(false, mSlot);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "could not end the loading state after a failed load: ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "could not end the loading state after a failed load");
    }
}

void IPresetManager::ScopedPresetLoading::Begin()
{
    mActive = true; // before the call: it may throw once it has switched undo recording off
    mManager.SetPresetLoading(true, mSlot);
}

void IPresetManager::ScopedPresetLoading::End()
{
    // Cleared before the call, so that a throw from SetPresetLoading does not make the destructor
    // cancel the undo record and lower the state a second time.
    mActive = false;
    mManager.SetPresetLoading(false, mSlot);
}

// --- Scoped preset-load undo record

IPresetManager::ScopedPresetLoadUndo::ScopedPresetLoadUndo(IPresetManager& manager, bool active)
    : mManager(manager)
    , mActive(active)
{
    if (mActive)
        mManager.BeginPresetLoadUndo(0);
}

IPresetManager::ScopedPresetLoadUndo::~ScopedPresetLoadUndo()
{
    if (!mActive)
        return;
    try
    {
        mManager.CancelPresetLoadUndo();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "could not take the preset-load record back: ", e.what());
    }
}

void IPresetManager::ScopedPresetLoadUndo::End()
{
    if (!mActive)
        return;
    // Cleared first, so the destructor does not cancel a record that is already being ended, and a
    // second End does nothing.
    mActive = false;
    mManager.EndPresetLoadUndo();
}

// --- Manager

IPresetManager::IPresetManager()
    : mPresetLoader(std::make_unique<PresetLoader>(this))
    , mResourcesFolder(Resources::Instance().GetResourcesFolder())
{
}

IPresetManager::~IPresetManager()
{
    // Both helpers go while the other members still exist. Left to member order, the message
    // listener, declared near the top of the class, would be destroyed after most of the state
    // that its messages read.
    mPresetParamWrapper.reset();
    mMessageListener.reset(); // a notification still queued is dropped
}

void IPresetManager::AddListener(IListener* listener)
{
    if (listener)
        mListeners.insert(listener);
}

void IPresetManager::RemoveListener(IListener* listener)
{
    mListeners.erase(listener); // an unknown pointer is ignored
}

// call_once covers two threads raising the first notification together: one creates the listener
// and the other waits for it. With the message-manager lock held the listeners run inside this
// call, so the caller must not hold the current-preset mutex, which a listener takes again through
// GetCurrentPreset.
void IPresetManager::NotifyListeners(std::int32_t type)
{
    std::call_once(mMessageListenerCreated,
                   [this] { mMessageListener = std::make_unique<IPresetManagerMessageListener>(this); });
    juce::MessageManager* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // A thread that holds the message-manager lock acts as the message thread (the plug-in's host calls).
    if (messageManager && messageManager->currentThreadHasLockedMessageManager())
    {
        mMessageListener->handleMessage(IPresetManagerMessageListener::Message(type));
        return;
    }
    // Without a message manager the message is dropped.
    mMessageListener->postMessage(new IPresetManagerMessageListener::Message(type));
}

void IPresetManager::DispatchNotification(std::int32_t type)
{
    switch (type)
    {
    case kNotifyPresetModified:
        // Read now: a posted notification reports the latest displayed identity.
        ForEachListener([this](IListener& l) { l.PresetModifiedChanged(mDisplayedId, mDisplayedSlot, mDisplayedPart); });
        break;
    case kNotifyCurrentPresetChanged:
        NotifyCurrentPresetChanged();
        break;
    case kNotifyPresetManagerChanged:
        NotifyPresetManagerChanged();
        break;
    default:
        break;
    }
}

void IPresetManager::NotifyPresetManagerChanged()
{
    ForEachListener([](IListener& listener) { listener.PresetManagerChanged(); });
}

void IPresetManager::NotifyCurrentPresetChanged()
{
    ForEachListener([](IListener& listener) { listener.CurrentPresetChanged(); });
}

void IPresetManager::ReportCurrentPresetModified(std::int32_t slot)
{
    mIsModified.store(true);
    // Without listeners the displayed fields keep their former values, but the modified flag has
    // already been raised.
    if (mListeners.empty())
        return;
    mDisplayedId = mCurrentPreset.mId;
    mDisplayedSlot = slot;
    mDisplayedPart = -1;
    NotifyListeners(kNotifyPresetModified);
}

IPresetBrowserController* IPresetManager::Browser() const
{
    // No opener was ever given, so there is nothing to wait for and the pointer is returned
    // without the lock.
    if (!mOpenBrowser)
        return mBrowserController.get();
    std::lock_guard<std::recursive_mutex> lock(mBrowserMutex);
    // Tested under the lock: a second thread that waited for the opening finds the flag lowered
    // and does not open again. The opener may set the browser on this same thread, which is why
    // the mutex is recursive.
    if (mBrowserDeferred.load())
        mOpenBrowser();
    return mBrowserController.get();
}

IPresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    IPresetBrowserController* browser = Browser();
    if (!browser)
        throw std::runtime_error(kNoBrowserController);
    return *browser;
}

bool IPresetManager::HasPresetBrowserController() const
{
    return Browser() != nullptr;
}

IPresetBrowserController* IPresetManager::PeekPresetBrowserController() const
{
    // Answers before touching the mutex, so a look at an unopened browser neither opens it nor
    // waits.
    if (mBrowserDeferred.load())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mBrowserMutex);
    return mBrowserController.get();
}

void IPresetManager::DeferPresetBrowser(std::function<void()> open)
{
    mOpenBrowser = std::move(open);
    // Raised after the function is in place; an empty function leaves the flag down, so nothing is
    // deferred.
    mBrowserDeferred.store(mOpenBrowser != nullptr);
}

void IPresetManager::SetPresetBrowserController(std::unique_ptr<IPresetBrowserController> controller)
{
    std::lock_guard<std::recursive_mutex> lock(mBrowserMutex);
    // Lowered before the set-up calls below, so that a look-up made from inside them gets the new
    // controller instead of starting the opener again.
    mBrowserDeferred.store(false);
    mBrowserController = std::move(controller);
    if (!mBrowserController)
        return;
    // The controller is already stored at this point, so the manager passed here can answer with
    // it. The playlist controller has to exist before the database update starts. A null
    // controller returned above, with no listener told.
    mBrowserController->CreatePlaylistController(*this);
    mBrowserController->StartDatabaseUpdate(true);
    // Views built before the opening bind to it now.
    ForEachListener([](IListener& listener) { listener.PresetBrowserOpened(); });
}

void IPresetManager::RequirePresetParamWrapper() const
{
    if (!mPresetParamWrapper)
        throw CException(kNoParamWrapper, kManagerSource, __LINE__);
}

PresetData IPresetManager::GetCurrentPreset() const
{
    std::lock_guard<std::mutex> lock(mCurrentPresetMutex);
    return mCurrentPreset;
}

PresetDataId IPresetManager::GetCurrentPresetId() const
{
    std::lock_guard<std::mutex> lock(mCurrentPresetMutex);
    return mCurrentPreset.mId;
}

bool IPresetManager::GetCurrentPresetStringValue(const std::string& name, std::string& bytes) const
{
    std::lock_guard<std::mutex> lock(mCurrentPresetMutex);
    const auto found = mCurrentPreset.mStringValues.find(name);
    // When the name is missing, bytes keeps whatever the caller had in it.
    if (found == mCurrentPreset.mStringValues.end())
        return false;
    bytes = found->second;
    return true;
}

std::string IPresetManager::GetModifiedMarker() const
{
    return mIsModified.load() ? kPresetModifiedMarker : std::string();
}

// Picks the identity to show for an edit. Slot 2 with part 3 looks at child 1: if that child is
// multi and its nested list has more than 3 entries, entry 3 is shown with part 3; otherwise child
// 1 itself is shown with part -1. The flag is raised even for a slot the preset does not have, but
// then no listener hears of it.
void IPresetManager::MarkPresetModified(std::int32_t slot, std::int32_t part)
{
    mIsModified.store(true);
    const PresetData& current = mCurrentPreset;
    const PresetDataId* displayed = nullptr;
    std::int32_t displayedPart = -1;
    if (slot == 0)
    {
        if (current.mId.mMulti != 0 && part >= 0 && static_cast<std::size_t>(part) < current.mChildren.size())
        {
            displayed = &current.mChildren[static_cast<std::size_t>(part)];
            displayedPart = part;
        }
        else
        {
            displayed = &current.mId;
        }
    }
    else if (slot >= 1 && static_cast<std::size_t>(slot) - 1 < current.mChildren.size())
    {
        const std::size_t child = static_cast<std::size_t>(slot) - 1;
        // The nested lists may be shorter than the child list, as they are grown on demand by
        // GetCurrentPartsList. A missing one counts as 0 parts, which leads to the child itself.
        const std::size_t parts = child < current.mNestedChildren.size() ? current.mNestedChildren[child].size() : 0;
        if (current.mChildren[child].mMulti != 0 && part >= 0 && static_cast<std::size_t>(part) < parts)
        {
            displayed = &current.mNestedChildren[child][static_cast<std::size_t>(part)];
            displayedPart = part;
        }
        else
        {
            displayed = &current.mChildren[child];
        }
    }
    else
    {
        return; // a slot that the current preset does not have
    }
    if (mListeners.empty())
        return;
    mDisplayedId = *displayed;
    mDisplayedSlot = slot;
    mDisplayedPart = displayedPart;
    NotifyListeners(kNotifyPresetModified);
}

void IPresetManager::RenamePartPreset(const std::string& name, std::int32_t slot, std::int32_t part)
{
    if (part < 0)
        return;
    const auto partIndex = static_cast<std::size_t>(part);
    if (slot == 0)
    {
        if (partIndex >= mCurrentPreset.mChildren.size())
            return;
        {
            // The lock covers the write alone. It is gone before NotifyListeners, where a listener
            // on this thread may read the current preset and would otherwise deadlock.
            auto lock = LockCurrentPreset();
            mCurrentPreset.mChildren[partIndex].mName = name;
        }
        mIsModified.store(true);
        if (mListeners.empty())
            return;
        mDisplayedId = mCurrentPreset.mChildren[partIndex];
    }
    else if (slot >= 1)
    {
        const std::size_t child = static_cast<std::size_t>(slot) - 1;
        if (child >= mCurrentPreset.mNestedChildren.size() || partIndex >= mCurrentPreset.mNestedChildren[child].size())
            return;
        {
            auto lock = LockCurrentPreset();
            mCurrentPreset.mNestedChildren[child][partIndex].mName = name;
        }
        mIsModified.store(true);
        if (mListeners.empty())
            return;
        // For slots 1 and up the identity reported is the slot's child, not the renamed part; the
        // part is told by its index. If the child list is shorter than the nested one, the
        // preset's own identity stands in.
        mDisplayedId = child < mCurrentPreset.mChildren.size() ? mCurrentPreset.mChildren[child] : mCurrentPreset.mId;
    }
    else
    {
        return;
    }
    mDisplayedSlot = slot;
    mDisplayedPart = part;
    NotifyListeners(kNotifyPresetModified);
}

void IPresetManager::SetCurrentPresetId(const PresetDataId& id, std::int32_t productIndex)
{
    auto lock = LockCurrentPreset();
    PresetDataId& current = mCurrentPreset.mId;
    current = id;
    if (productIndex != kHostInstrumentProduct)
        return;
    // An identity of another product is wrapped as a single host-instrument preset. For example, a
    // multi preset of product 7 gives a current identity with mMulti 0, and two children: the
    // identity as it was given, still multi and of product 7, and an empty one.
    if (current.mInstrument != kHostInstrumentProduct)
        current.mMulti = 0;
    current.mInstrument = kHostInstrumentProduct;
    // A multi host-instrument preset keeps its child list as it stands; the caller fills it.
    if (current.mMulti != 0)
        return;
    mCurrentPreset.mChildren.assign(2, PresetDataId());
    mCurrentPreset.mChildren[0] = id;
}

// The reference points into the current preset, so it holds until the lists are resized or
// replaced, and the caller must take the lock to write through it. In a host-instrument preset
// slot 2 gives nested list 1; slot 0, or a slot beyond the children, gives the top-level children.
std::vector<PresetDataId>& IPresetManager::GetCurrentPartsList()
{
    const std::int32_t slot = mCurrentSlot.load();
    if (mCurrentPreset.mId.mInstrument == kHostInstrumentProduct && slot >= 1 &&
        static_cast<std::size_t>(slot) - 1 < mCurrentPreset.mChildren.size())
    {
        if (mCurrentPreset.mNestedChildren.size() < mCurrentPreset.mChildren.size())
        {
            // Growing the outer list moves its elements, so it is done under the lock that host
            // threads take to copy the preset.
            auto lock = LockCurrentPreset();
            mCurrentPreset.mNestedChildren.resize(mCurrentPreset.mChildren.size());
        }
        return mCurrentPreset.mNestedChildren[static_cast<std::size_t>(slot) - 1];
    }
    return mCurrentPreset.mChildren;
}

void IPresetManager::SetCurrentPartIds(const std::vector<PresetDataId>& ids)
{
    std::vector<PresetDataId>& parts = GetCurrentPartsList(); // locks by itself when it grows the lists
    auto lock = LockCurrentPreset();
    for (std::size_t i = 0; i < parts.size() && i < ids.size(); ++i)
        parts[i] = ids[i];
}

// Follows the same slot rule as GetCurrentPartsList, but takes no lock: a caller that changes the
// identity must hold it.
PresetDataId& IPresetManager::GetEditedPresetId()
{
    const std::int32_t slot = mCurrentSlot.load();
    if (mCurrentPreset.mId.mInstrument == kHostInstrumentProduct && slot >= 1 &&
        static_cast<std::size_t>(slot) - 1 < mCurrentPreset.mChildren.size())
        return mCurrentPreset.mChildren[static_cast<std::size_t>(slot) - 1];
    return mCurrentPreset.mId;
}

void IPresetManager::SetCurrentPresetFavorite(bool favorite)
{
    auto lock = LockCurrentPreset();
    mCurrentPreset.mId.mIsFavorite = favorite;
}

// Reads the live values through the wrapper rather than the stored preset, and throws while no
// wrapper is set.
PresetData IPresetManager::CollectCurrentPresetData(std::uint32_t slot)
{
    RequirePresetParamWrapper();
    return mPresetParamWrapper->GetCurrentPresetData(slot);
}

PresetData IPresetManager::GetCurrentPresetData()
{
    return CollectCurrentPresetData(0);
}

std::string IPresetManager::GetParamDisplayName(std::uint32_t id)
{
    // Name look-ups answer an empty text without a wrapper, unlike GetPresetParameterIds, which
    // throws.
    return mPresetParamWrapper ? mPresetParamWrapper->GetParameterLabel(id) : std::string();
}

std::string IPresetManager::GetParamName(std::uint32_t id)
{
    return mPresetParamWrapper ? mPresetParamWrapper->GetParameterName(id) : std::string();
}

std::vector<std::uint32_t> IPresetManager::GetPresetParameterIds(std::uint32_t slot)
{
    RequirePresetParamWrapper();
    return mPresetParamWrapper->GetParameterIds(slot);
}

} // namespace Velquin::JuceVelquinLib
