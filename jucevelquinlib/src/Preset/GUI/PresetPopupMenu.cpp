#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/PresetBrowser/Database.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserRowReaders.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <cctype>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::AsyncPopups;
using DeclarativeUI::MenuRequest;

namespace {

juce::String MenuText(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

void AddSubMenuIfActive(juce::PopupMenu& menu, const std::string& name, juce::PopupMenu subMenu, bool ticked)
{
    if (subMenu.containsAnyActiveItems())
        menu.addSubMenu(MenuText(name), std::move(subMenu), true, nullptr, ticked);
}

} // namespace

struct PresetPopupMenu::Build
{
    // Asked: the menu's settings when the build began.
    std::int32_t mKind = kPackMenu;
    std::int32_t mMode = kAll;
    bool mDisplayMultiChild = true;
    bool mShowFilterMenu = true;
    bool mEntriesOnly = false; // the entries without the menu's items
    PresetDataId mSelectedId;
    std::int32_t mSelectedPart = 0;
    std::int32_t mInstrument = 1;
    std::int32_t mModeFilter = 2;
    std::string mMark; // the catalogue's, when the build began
    // Made: the presets (shared with the controller and other builds) and "FILTER" rows the entries name,
    // the entries and the menu.
    std::shared_ptr<const MenuPresetRows> mPresets = std::make_shared<MenuPresetRows>();
    std::vector<PresetDataId> mFilterIds;
    std::vector<Entry> mEntries;
    juce::PopupMenu mMenu;
    std::int32_t mFirstAllTypesEntry = 0;
    std::int32_t mAllTypesEntryCount = 0;
};

// Reads the presets and packs of a build and makes its menu and entries, on whichever thread runs it
// (with that thread's connection), and meanwhile, on a thread of its own, the menu of the presets kept
// before.
class PresetPopupMenu::Builder
{
public:
    // cancelled: when set, the build may stop anywhere, its menu and entries unusable.
    Builder(Build& build, PresetBrowserController& controller, const std::atomic<bool>* cancelled = nullptr)
        : mBuild(build)
        , mController(controller)
        , mCancelled(cancelled)
    {
    }

    void Run()
    {
        if (mBuild.mKind != kPackMenu && mBuild.mKind != kTypeMenu)
            return;
        // One query for the whole menu: every submenu is a selection of these, in their order (a query per
        // pack and type made the menu of a large catalogue take seconds).
        std::shared_ptr<const MenuPresetRows> earlier;
        if (std::thread::hardware_concurrency() > 1 && !mBuild.mEntriesOnly)
            earlier = mController.GetEarlierMenuPresets(mBuild.mModeFilter, mBuild.mInstrument, mBuild.mMark);
        if (!earlier || !RunWhileReading(std::move(earlier)))
        {
            mBuild.mPresets =
                mController.GetKeptMenuPresets(mBuild.mModeFilter, mBuild.mInstrument, mBuild.mMark);
            Make();
        }
    }

private:
    // Presets kept under an older mark are most often what the catalogue still holds (another instance
    // rated a preset): the menu is made of them on another thread while the read runs, and taken when the
    // read finds the same presets; otherwise it is made again of what was read. False when no thread was
    // to be had, with nothing read.
    bool RunWhileReading(std::shared_ptr<const MenuPresetRows> earlier)
    {
        // The guess has this build's settings and, while it runs, its "FILTER" rows.
        std::vector<PresetDataId> filterIds = std::move(mBuild.mFilterIds);
        Build guess = mBuild;
        guess.mFilterIds = std::move(filterIds);
        guess.mPresets = earlier;
        std::atomic<bool> cancelled{false};
        std::future<void> guessed;
        try
        {
            guessed = std::async(std::launch::async,
                                 [&guess, &cancelled, this] { Builder(guess, mController, &cancelled).Make(); });
        }
        catch (const std::system_error&)
        {
            mBuild.mFilterIds = std::move(guess.mFilterIds);
            return false;
        }
        std::shared_ptr<const MenuPresetRows> presets;
        try
        {
            presets = mController.GetKeptMenuPresets(mBuild.mModeFilter, mBuild.mInstrument, mBuild.mMark);
        }
        catch (...)
        {
            cancelled = true;
            guessed.wait();
            mBuild.mFilterIds = std::move(guess.mFilterIds);
            throw;
        }
        bool same = presets->SameAs(*earlier);
        if (!same)
            cancelled = true;
        try
        {
            guessed.get();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "preset menu: ", e.what());
            same = false;
        }
        mBuild.mFilterIds = std::move(guess.mFilterIds);
        mBuild.mPresets = std::move(presets);
        if (!same)
        {
            Make();
            return true;
        }
        mBuild.mMenu = std::move(guess.mMenu);
        mBuild.mEntries = std::move(guess.mEntries);
        mBuild.mFirstAllTypesEntry = guess.mFirstAllTypesEntry;
        mBuild.mAllTypesEntryCount = guess.mAllTypesEntryCount;
        return true;
    }

    bool Cancelled() const { return mCancelled != nullptr && mCancelled->load(std::memory_order_relaxed); }

    // The menu and entries of mBuild.mPresets.
    void Make()
    {
        Prepare();
        Part whole;
        whole.mTexts = &mTexts;
        if (mBuild.mKind == kPackMenu)
            BuildPackMenu(mBuild.mMenu, whole);
        else
            mBuild.mMenu = BuildTypeMenu(AllPresets(), whole);
        mBuild.mEntries = std::move(whole.mEntries);
        mBuild.mFirstAllTypesEntry = whole.mFirstAllTypesEntry;
        mBuild.mAllTypesEntryCount = whole.mAllTypesEntryCount;
    }

    // Presets of mPresets by their positions there, in its order.
    using Selection = std::vector<std::uint32_t>;
    // Each preset's place in the menu.
    enum class Shape : std::uint8_t
    {
        kNone,          // a multi's parts that this menu does not show
        kIdOnly,        // without a name: an id without an item
        kItem,
        kTickedItem,
        kParts,         // a multi's parts, by their labels
        kPartsSameName, // ... of the selected preset's name
    };
    // The items' texts: the presets' (none for kNone and kIdOnly), the "FILTER" rows' and the parts' labels.
    struct Texts
    {
        std::vector<juce::String> mNames;
        std::vector<juce::String> mFilterNames;
        std::vector<juce::String> mPartLabels;
    };
    // The entries one thread makes, numbered after the mBase made before them, with the texts it shares; the
    // last "ALL TYPES" it made.
    struct Part
    {
        const Texts* mTexts = nullptr;
        std::vector<Entry> mEntries;
        std::int32_t mBase = 0;
        std::int32_t mFirstAllTypesEntry = 0;
        std::int32_t mAllTypesEntryCount = 0;
    };

    // What every submenu of a build shares, converted once: the shapes, the texts and the types' keys.
    void Prepare()
    {
        const MenuPresetRows& presets = *mBuild.mPresets;
        const PresetDataId& selected = mBuild.mSelectedId;
        // The ticks' tests by type and pack, once each, not once a preset.
        std::vector<bool> selectedType(presets.mTypes.size());
        for (std::size_t type = 0; type < presets.mTypes.size(); ++type)
            selectedType[type] = presets.mTypes[type] == selected.mType;
        std::vector<bool> selectedPack(presets.mPacks.size());
        for (std::size_t pack = 0; pack < presets.mPacks.size(); ++pack)
            selectedPack[pack] = presets.mPacks[pack].mName == selected.mPack;
        mShapes.resize(presets.mRows.size());
        for (std::size_t i = 0; i < presets.mRows.size(); ++i)
        {
            const MenuPresetRows::Row& preset = presets.mRows[i];
            const std::string_view name = presets.Name(preset);
            Shape& shape = mShapes[i];
            if (name.empty())
                shape = Shape::kIdOnly;
            else if (mBuild.mMode != kSingle || preset.mMulti != 1)
                shape = selectedType[preset.mType] && selectedPack[preset.mPack] && name == selected.mName
                            ? Shape::kTickedItem
                            : Shape::kItem;
            else if (!mBuild.mDisplayMultiChild)
                shape = Shape::kNone;
            else
                shape = name == selected.mName ? Shape::kPartsSameName : Shape::kParts;
        }
        mTypeKeys.reserve(presets.mTypes.size());
        for (const std::string& type : presets.mTypes)
            mTypeKeys.push_back(AsciiLowered(type));
        mTexts = MakeTexts();
    }

    // A preset is in up to four submenus (every pack and its own, every type and its own): its text is made
    // once for a thread, and a juce::String copy shares it. Each thread has its own: copies of one text on
    // two threads would contend for its count.
    Texts MakeTexts() const
    {
        const MenuPresetRows& presets = *mBuild.mPresets;
        Texts texts;
        // The entries alone need the parts' count, not the items' texts.
        if (!mBuild.mEntriesOnly)
        {
            texts.mNames.resize(presets.mRows.size());
            for (std::size_t i = 0; i < presets.mRows.size() && !Cancelled(); ++i)
                if (mShapes[i] != Shape::kNone && mShapes[i] != Shape::kIdOnly)
                    texts.mNames[i] = MenuText(presets.Name(presets.mRows[i]));
            texts.mFilterNames.reserve(mBuild.mFilterIds.size());
            for (const PresetDataId& id : mBuild.mFilterIds)
                texts.mFilterNames.push_back(id.mName.empty() ? juce::String() : MenuText(id.mName));
        }
        const std::int32_t partCount = GetProductPartCount(mBuild.mInstrument);
        for (std::int32_t part = 0; part < partCount; ++part)
            texts.mPartLabels.push_back(MenuText(GetProductPartPrefix(part, mBuild.mInstrument).mLabel));
        return texts;
    }

    void BuildPackMenu(juce::PopupMenu& menu, Part& whole)
    {
        CTiming timing("Popup Menu : Pack", CLog::kNotice, true);
        // The packs of the presets read, factory ones first, each list by name (SQLite's LOWER, then the
        // bytes); each pack's presets in one pass.
        const std::vector<MenuPresetRows::Pack>& packs = mBuild.mPresets->mPacks;
        std::vector<std::string> keys;
        keys.reserve(packs.size());
        for (const MenuPresetRows::Pack& pack : packs)
            keys.push_back(AsciiLowered(pack.mName));
        std::vector<std::uint32_t> order(packs.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::tie(packs[b].mFactory, keys[a], packs[a].mName) <
                   std::tie(packs[a].mFactory, keys[b], packs[b].mName);
        });
        std::vector<Selection> byPack(packs.size());
        const std::vector<MenuPresetRows::Row>& presets = mBuild.mPresets->mRows;
        for (std::size_t i = 0; i < presets.size(); ++i)
            byPack[presets[i].mPack].push_back(static_cast<std::uint32_t>(i));
        const PresetDataId& selected = mBuild.mSelectedId;
        // "ALL PACKS" holds every preset, the packs together as many: each half is made on a thread of its
        // own, the packs' entries numbered after those "ALL PACKS" will make.
        const Selection all = AllPresets();
        Part first;
        Part rest;
        rest.mTexts = &mTexts;
        rest.mBase = TypeMenuEntryCount(all);
        juce::PopupMenu allPacks;
        const auto policy = std::thread::hardware_concurrency() > 1 && !mBuild.mEntriesOnly ? std::launch::async
                                                                                           : std::launch::deferred;
        std::future<void> allPacksMade = std::async(policy, [this, &all, &allPacks, &first] {
            const Texts texts = MakeTexts();
            first.mTexts = &texts;
            allPacks = BuildTypeMenu(all, first);
        });
        std::vector<juce::PopupMenu> packMenus;
        packMenus.reserve(order.size());
        for (const std::uint32_t pack : order)
            packMenus.push_back(BuildTypeMenu(byPack[pack], rest));
        allPacksMade.get();
        whole.mEntries = std::move(first.mEntries);
        whole.mEntries.insert(whole.mEntries.end(), rest.mEntries.begin(), rest.mEntries.end());
        const Part& last = order.empty() ? first : rest;
        whole.mFirstAllTypesEntry = last.mFirstAllTypesEntry;
        whole.mAllTypesEntryCount = last.mAllTypesEntryCount;
        AddSubMenuIfActive(menu, "ALL PACKS", std::move(allPacks), false);
        // Separators before the factory packs and before the user ones, even none (JUCE drops one at the
        // top or after another).
        bool factory = true;
        menu.addSeparator();
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            const MenuPresetRows::Pack& pack = packs[order[i]];
            if (factory && !pack.mFactory)
            {
                factory = false;
                menu.addSeparator();
            }
            AddSubMenuIfActive(menu, pack.mName, std::move(packMenus[i]),
                               selected.mPack == pack.mName && selected.mIsFactory == pack.mFactory);
        }
        if (factory)
            menu.addSeparator();
    }

    // The entries BuildTypeMenu makes of the presets: the "FILTER" rows, then each preset's under "ALL
    // TYPES" and again under its type.
    std::int32_t TypeMenuEntryCount(const Selection& presets) const
    {
        std::size_t count = mBuild.mShowFilterMenu ? mBuild.mFilterIds.size() : 0;
        for (const std::uint32_t preset : presets)
            count += 2 * PresetEntryCount(mShapes[preset]);
        return static_cast<std::int32_t>(count);
    }
    std::size_t PresetEntryCount(Shape shape) const
    {
        switch (shape)
        {
        case Shape::kNone:
            return 0;
        case Shape::kParts:
        case Shape::kPartsSameName:
            return mTexts.mPartLabels.size();
        case Shape::kIdOnly:
        case Shape::kItem:
        case Shape::kTickedItem:
            break;
        }
        return 1;
    }

    Selection AllPresets() const
    {
        Selection all(mBuild.mPresets->mRows.size());
        std::iota(all.begin(), all.end(), 0u);
        return all;
    }

    juce::PopupMenu BuildTypeMenu(const Selection& presets, Part& part)
    {
        CTiming timing("Popup Menu : Types", CLog::kNotice, true);
        // The types in the order of their first preset, then by name; each type's presets in one pass.
        constexpr std::uint32_t kAbsent = ~0u;
        const std::vector<std::string>& typeNames = mBuild.mPresets->mTypes;
        const std::vector<MenuPresetRows::Row>& rows = mBuild.mPresets->mRows;
        std::vector<std::uint32_t> slotOfType(typeNames.size(), kAbsent);
        std::vector<std::uint32_t> types; // by their first preset
        std::vector<std::uint32_t> starts;
        for (const std::uint32_t preset : presets)
        {
            std::uint32_t& slot = slotOfType[rows[preset].mType];
            if (slot == kAbsent)
            {
                slot = static_cast<std::uint32_t>(types.size());
                types.push_back(rows[preset].mType);
                starts.push_back(0);
            }
            ++starts[slot];
        }
        // Counts become starts; the presets are laid out type after type, each type's in their order.
        std::uint32_t start = 0;
        for (std::uint32_t& count : starts)
            start += std::exchange(count, start);
        std::vector<std::uint32_t> next = starts;
        Selection byType(presets.size());
        for (const std::uint32_t preset : presets)
            byType[next[slotOfType[rows[preset].mType]]++] = preset;
        std::vector<std::uint32_t> order(types.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return mTypeKeys[types[a]] < mTypeKeys[types[b]]; });

        juce::PopupMenu menu;
        if (mBuild.mShowFilterMenu)
            AddSubMenuIfActive(menu, "FILTER", BuildFilterMenu(part), false);
        part.mFirstAllTypesEntry = NextId(part) - 1;
        AddSubMenuIfActive(menu, "ALL TYPES", BuildPresetMenu(presets.data(), presets.data() + presets.size(), part),
                           false);
        part.mAllTypesEntryCount = NextId(part) - 1 - part.mFirstAllTypesEntry;
        menu.addSeparator(); // JUCE drops one at the top or after another
        for (const std::uint32_t slot : order)
        {
            const std::string& type = typeNames[types[slot]];
            const std::uint32_t* first = byType.data() + starts[slot];
            AddSubMenuIfActive(menu, type, BuildPresetMenu(first, first + (next[slot] - starts[slot]), part),
                               mBuild.mSelectedId.mType == type);
        }
        return menu;
    }

    juce::PopupMenu BuildPresetMenu(const std::uint32_t* begin, const std::uint32_t* end, Part& part)
    {
        std::vector<Entry>& entries = part.mEntries;
        const Texts& texts = *part.mTexts;
        juce::PopupMenu menu;
        for (const std::uint32_t* index = begin; index != end && !Cancelled(); ++index)
        {
            const Shape shape = mShapes[*index];
            switch (shape)
            {
            case Shape::kNone:
                break;
            case Shape::kIdOnly:
                // Uses up an id without an item, so that the ids after it still name their entries.
                entries.push_back({*index, 0});
                break;
            case Shape::kItem:
            case Shape::kTickedItem:
                if (!mBuild.mEntriesOnly)
                    menu.addItem(NextId(part), texts.mNames[*index], true, shape == Shape::kTickedItem);
                entries.push_back({*index, 0});
                break;
            case Shape::kParts:
            case Shape::kPartsSameName:
            {
                juce::PopupMenu parts;
                const bool sameName = shape == Shape::kPartsSameName;
                for (std::int32_t partIndex = 0; partIndex < static_cast<std::int32_t>(texts.mPartLabels.size());
                     ++partIndex)
                {
                    const bool ticked = sameName && partIndex == mBuild.mSelectedPart;
                    if (!mBuild.mEntriesOnly)
                        parts.addItem(NextId(part), texts.mPartLabels[static_cast<std::size_t>(partIndex)], true,
                                      ticked);
                    entries.push_back({*index, partIndex});
                }
                if (mBuild.mEntriesOnly)
                    break;
                const bool enabled = parts.getNumItems() > 0;
                menu.addSubMenu(texts.mNames[*index], std::move(parts), enabled, nullptr, sameName);
                break;
            }
            }
        }
        return menu;
    }

    juce::PopupMenu BuildFilterMenu(Part& part)
    {
        juce::PopupMenu menu;
        for (std::size_t i = 0; i < mBuild.mFilterIds.size(); ++i)
        {
            const PresetDataId& id = mBuild.mFilterIds[i];
            if (!id.mName.empty() && !mBuild.mEntriesOnly)
                menu.addItem(NextId(part), part.mTexts->mFilterNames[i], true, IsTicked(id));
            part.mEntries.push_back({static_cast<std::uint32_t>(i), kFilterPart});
        }
        return menu;
    }

    bool IsTicked(const PresetDataId& id) const
    {
        const PresetDataId& selected = mBuild.mSelectedId;
        return id.mType == selected.mType && id.mName == selected.mName && id.mPack == selected.mPack;
    }
    static std::int32_t NextId(const Part& part)
    {
        return part.mBase + static_cast<std::int32_t>(part.mEntries.size()) + 1;
    }

    Build& mBuild;
    PresetBrowserController& mController;
    const std::atomic<bool>* mCancelled;
    // Each preset's Shape, the texts of the thread that runs Run and the types' keys (SQLite's LOWER).
    std::vector<Shape> mShapes;
    Texts mTexts;
    std::vector<std::string> mTypeKeys;
};

// The thread that builds the shown menus and frees what old builds hold, one work after another, with a
// connection of its own to the controller's catalogue.
class PresetPopupMenu::Job
{
public:
    // db: the job's connection, null when it could not be opened.
    using Work = std::function<void(PresetBrowserController& controller, Database* db)>;

    explicit Job(PresetBrowserController& controller)
        : mController(controller)
        , mThread([this] { Run(); })
    {
    }
    ~Job()
    {
        {
            const std::lock_guard<std::mutex> lock(mLock);
            mStop = true;
            if (mDb)
                mDb->Interrupt();
        }
        mWake.notify_all();
        mThread.join();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void Post(Work work)
    {
        {
            const std::lock_guard<std::mutex> lock(mLock);
            mQueue.push_back(std::move(work));
        }
        mWake.notify_all();
    }
    PresetBrowserController& Controller() const { return mController; }

private:
    void Run()
    {
        for (;;)
        {
            Work work;
            {
                std::unique_lock<std::mutex> lock(mLock);
                mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
                if (mStop)
                    break;
                work = std::move(mQueue.front());
                mQueue.pop_front();
            }
            try
            {
                if (!mDb && !mOpenFailed)
                    Open();
                work(mController, mDb.get());
            }
            catch (const std::exception& e)
            {
                VLOG(LogChannel::kGui, CLog::kError, "preset menu job: ", e.what());
            }
            // What the work held goes here, off the message thread.
            work = nullptr;
        }
        const std::lock_guard<std::mutex> lock(mLock);
        mDb.reset();
    }
    void Open()
    {
        std::unique_ptr<Database> db;
        try
        {
            db = mController.OpenJobConnection();
        }
        catch (const std::exception& e)
        {
            mOpenFailed = true;
            VLOG(LogChannel::kGui, CLog::kError, "preset menu job: ", e.what());
            return;
        }
        const std::lock_guard<std::mutex> lock(mLock);
        mDb = std::move(db);
    }

    PresetBrowserController& mController;
    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<Work> mQueue;
    std::unique_ptr<Database> mDb; // made and used on the job's thread; interrupted from others under mLock
    bool mOpenFailed = false;      // the job's thread only
    bool mStop = false;
    std::thread mThread; // last: it starts once the rest is made
};

struct PresetPopupMenu::Request
{
    juce::Component::SafePointer<juce::Component> mOwner;
    AsyncPopups::Answer mAnswer;
    std::shared_ptr<Build> mBuild; // the build it waits for
    bool mStale = false;           // the preset manager changed while it was built
};

PresetPopupMenu::PresetPopupMenu(IPresetManager* presetManager, std::int32_t mode, bool displayMultiChild)
    : mPresetManager(presetManager)
    , mMode(mode)
    , mDisplayMultiChild(displayMultiChild)
    , mAlive(std::make_shared<PresetPopupMenu*>(this))
{
    if (mPresetManager)
        mPresetManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
    mAlive.reset();
    // Stops the job (a read running is interrupted) before the builds it would free go.
    mJob.reset();
}

PresetBrowserController& PresetPopupMenu::Controller() const
{
    auto* controller = mPresetManager && mPresetManager->HasPresetBrowserController()
                           ? dynamic_cast<PresetBrowserController*>(&mPresetManager->GetPresetBrowserController())
                           : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}

void PresetPopupMenu::ChooseInstrument()
{
    PresetData current = mPresetManager->GetCurrentPreset();
    PresetDataId id = current.mId;
    const std::int32_t slot = mPresetManager->GetCurrentSlot();
    if (id.mInstrument == 1 && slot > 0 && static_cast<std::size_t>(slot) <= current.mChildren.size())
        id = current.mChildren[static_cast<std::size_t>(slot) - 1];
    mInstrument = id.mInstrument != 0 ? id.mInstrument : PresetBrowserController::kAnyInstrument;
    mModeFilter = mInstrument == 26 ? 1 : 2;
}

const std::vector<PresetPopupMenu::Entry>& PresetPopupMenu::GetEntries() const
{
    static const std::vector<Entry> kNoEntries;
    return mBuilt ? mBuilt->mEntries : kNoEntries;
}

std::optional<PresetDataId> PresetPopupMenu::GetEntryId(const Entry& entry) const
{
    if (!mBuilt)
        return std::nullopt;
    if (entry.mPart == kFilterPart)
    {
        if (entry.mPreset < mBuilt->mFilterIds.size())
            return mBuilt->mFilterIds[entry.mPreset];
        return std::nullopt;
    }
    const MenuPresetRows& presets = *mBuilt->mPresets;
    if (entry.mPreset >= presets.mRows.size())
        return std::nullopt;
    const MenuPresetRows::Row& row = presets.mRows[entry.mPreset];
    const MenuPresetRows::Pack& pack = presets.mPacks[row.mPack];
    try
    {
        PresetDataId id = Controller().GetListedPreset(row.mKey);
        // The key may have gone, or come to name another preset, since the build.
        if (id.mName == presets.Name(row) && id.mPack == pack.mName && id.mIsFactory == pack.mFactory &&
            id.mType == presets.mTypes[row.mType])
            return id;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, e.what());
        return std::nullopt;
    }
    VLOG(LogChannel::kGui, CLog::kError, "the preset '", presets.Name(row), "' of pack '", pack.mName,
         "' is no longer in the catalogue");
    return std::nullopt;
}

std::int32_t PresetPopupMenu::FindEntry(const PresetDataId& id, std::int32_t part) const
{
    const std::vector<Entry>& entries = GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& entry = entries[i];
        if (part != kAnyPart && entry.mPart != part)
            continue;
        if (entry.mPart != kFilterPart)
        {
            // What the build read decides most entries without reading the whole identity.
            const MenuPresetRows& presets = *mBuilt->mPresets;
            const MenuPresetRows::Row& row = presets.mRows[entry.mPreset];
            const MenuPresetRows::Pack& pack = presets.mPacks[row.mPack];
            if (presets.Name(row) != id.mName || pack.mName != id.mPack || pack.mFactory != id.mIsFactory ||
                presets.mTypes[row.mType] != id.mType || row.mMulti != id.mMulti)
                continue;
        }
        const std::optional<PresetDataId> named = GetEntryId(entry);
        if (named && *named == id)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t PresetPopupMenu::GetFirstAllTypesEntry() const
{
    return mBuilt ? mBuilt->mFirstAllTypesEntry : 0;
}

std::int32_t PresetPopupMenu::GetAllTypesEntryCount() const
{
    return mBuilt ? mBuilt->mAllTypesEntryCount : 0;
}

std::shared_ptr<PresetPopupMenu::Build> PresetPopupMenu::StartBuild(std::int32_t kind)
{
    ChooseInstrument();
    auto build = std::make_shared<Build>();
    build->mKind = kind;
    build->mMode = mMode;
    build->mDisplayMultiChild = mDisplayMultiChild;
    build->mShowFilterMenu = mShowFilterMenu;
    build->mSelectedId = mSelectedId;
    build->mSelectedPart = mSelectedPart;
    build->mInstrument = mInstrument;
    build->mModeFilter = mModeFilter;
    build->mMark = Controller().GetModel().GetChanges().Mark();
    if (mShowFilterMenu && (kind == kPackMenu || kind == kTypeMenu))
    {
        Controller().CompleteListRows();
        const std::vector<PresetRow>& rows = Controller().GetModel().mRows;
        build->mFilterIds.reserve(rows.size());
        for (const PresetRow& row : rows)
            build->mFilterIds.push_back(row.mId);
    }
    return build;
}

juce::PopupMenu PresetPopupMenu::BuildMenu(std::int32_t kind)
{
    PresetBrowserController& controller = Controller();
    std::shared_ptr<Build> build = StartBuild(kind);
    Builder(*build, controller).Run();
    juce::PopupMenu menu = std::move(build->mMenu);
    Dispose(std::exchange(mBuilt, std::move(build)));
    return menu;
}

void PresetPopupMenu::BuildEntries(std::int32_t kind)
{
    PresetBrowserController& controller = Controller();
    std::shared_ptr<Build> build = StartBuild(kind);
    build->mEntriesOnly = true;
    Builder(*build, controller).Run();
    Dispose(std::exchange(mBuilt, std::move(build)));
}

void PresetPopupMenu::Dispose(std::shared_ptr<Build> build)
{
    if (!build)
        return;
    if (!mJob)
        return; // freed here, as before any menu was shown
    mJob->Post([build = std::move(build)](PresetBrowserController&, Database*) mutable { build.reset(); });
}

void PresetPopupMenu::PresetManagerChanged()
{
    Dispose(std::move(mBuilt));
    if (mPending)
        mPending->mStale = true;
}

void PresetPopupMenu::ShowPopupMenu(juce::Component& owner, std::int32_t kind, AsyncPopups::Answer answer)
{
    PresetBrowserController& controller = Controller();
    std::shared_ptr<Build> build = StartBuild(kind);
    if (!mJob || &mJob->Controller() != &controller)
        mJob = std::make_shared<Job>(controller);
    // A request still waiting is replaced: it gets its answer now.
    std::unique_ptr<Request> replaced = std::exchange(mPending, std::make_unique<Request>());
    mPending->mOwner = &owner;
    mPending->mAnswer = std::move(answer);
    mPending->mBuild = build;
    Post(std::move(build));
    if (replaced && replaced->mAnswer)
        replaced->mAnswer(0);
}

void PresetPopupMenu::Post(std::shared_ptr<Build> build)
{
    mJob->Post([build = std::move(build), alive = std::weak_ptr<PresetPopupMenu*>(mAlive)](
                   PresetBrowserController& controller, Database* db) mutable {
        try
        {
            if (db != nullptr)
            {
                const PresetBrowserController::JobConnection connection(*db);
                Builder(*build, controller).Run();
            }
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "preset menu job: ", e.what());
            build->mMenu = juce::PopupMenu();
            build->mEntries.clear();
        }
        // Without a connection, or after a failure, the build is empty: the request still gets its answer.
        juce::MessageManager::callAsync([build = std::move(build), alive = std::move(alive)]() mutable {
            std::shared_ptr<PresetPopupMenu*> menu = alive.lock();
            if (menu)
                (*menu)->OnBuilt(std::move(build));
        });
    });
}

void PresetPopupMenu::OnBuilt(std::shared_ptr<Build> build)
{
    if (!mPending || mPending->mBuild != build)
    {
        Dispose(std::move(build)); // a replaced request's
        return;
    }
    try
    {
        if (mPending->mStale)
        {
            // The catalogue changed while it was built: again, with what it is now.
            std::shared_ptr<Build> fresh = StartBuild(build->mKind);
            mPending->mBuild = fresh;
            mPending->mStale = false;
            Dispose(std::move(build));
            Post(std::move(fresh));
            return;
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, e.what());
        build = std::make_shared<Build>();
    }
    std::unique_ptr<Request> request = std::move(mPending);
    juce::PopupMenu menu = std::move(build->mMenu);
    Dispose(std::exchange(mBuilt, std::move(build)));
    if (request->mOwner == nullptr)
        return; // a gone owner gets nothing
    Show(*request->mOwner, std::move(menu), std::move(request->mAnswer));
}

void PresetPopupMenu::Show(juce::Component& owner, juce::PopupMenu menu, AsyncPopups::Answer answer)
{
    if (menu.getNumItems() == 0)
    {
        // JUCE shows no window for an empty menu and never answers it: nothing was picked.
        if (answer)
            answer(AcceptResult(0));
        return;
    }
    auto request = std::make_unique<MenuRequest>();
    request->menu = std::move(menu);
    // A menu of every preset takes as long to free as to copy: it goes on the job, the window's copy here.
    request->release = [job = std::weak_ptr<Job>(mJob)](juce::PopupMenu shown) {
        if (const std::shared_ptr<Job> alive = job.lock())
            alive->Post([held = std::make_shared<juce::PopupMenu>(std::move(shown))](PresetBrowserController&,
                                                                                       Database*) mutable {
                held.reset();
            });
    };
    if (mAnchor != nullptr)
    {
        request->targetArea = mAnchor->getScreenBounds();
        request->maxColumns = 5;
    }
    AsyncPopups::ShowMenu(owner, std::move(request), [this, answer = std::move(answer)](int result) {
        const std::int32_t picked = AcceptResult(result);
        if (answer)
            answer(picked);
    });
}

std::int32_t PresetPopupMenu::AcceptResult(std::int32_t result)
{
    if (result <= 0)
        return 0;
    const std::vector<Entry>& entries = GetEntries();
    if (static_cast<std::size_t>(result) > entries.size())
    {
        VLOG(LogChannel::kGui, CLog::kError, "could not find the preset from index ", result);
        return 0;
    }
    const Entry& entry = entries[static_cast<std::size_t>(result) - 1];
    std::optional<PresetDataId> picked = GetEntryId(entry);
    if (!picked)
        return 0;
    mSelectedId = std::move(*picked);
    mSelectedPart = entry.mPart;
    CLog::Log(LogChannel::kGui, CLog::kNotice, "presetselected on popupmenu : Name [ ", mSelectedId.mName,
              " ] - Pack [ ", mSelectedId.mPack, " ] - Idx [ ", mSelectedPart, " ]");
    return result;
}

} // namespace Velquin::JuceVelquinLib
