#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::AsyncPopups;
using DeclarativeUI::MenuRequest;

namespace {

juce::String Text(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

// SQLite's LOWER: ASCII letters only.
std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void AddSubMenuIfActive(juce::PopupMenu& menu, const std::string& name, juce::PopupMenu subMenu, bool ticked)
{
    if (subMenu.containsAnyActiveItems())
        menu.addSubMenu(Text(name), std::move(subMenu), true, nullptr, ticked);
}

} // namespace

PresetPopupMenu::PresetPopupMenu(IPresetManager* presetManager, std::int32_t mode, bool displayMultiChild)
    : mPresetManager(presetManager)
    , mMode(mode)
    , mDisplayMultiChild(displayMultiChild)
{
    if (mPresetManager)
        mPresetManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    if (mPresetManager)
        mPresetManager->RemoveListener(this);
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

juce::PopupMenu PresetPopupMenu::BuildMenu(std::int32_t kind)
{
    Controller();
    mEntries.clear();
    ClearBuild();
    ChooseInstrument();
    juce::PopupMenu menu;
    if (kind != kPackMenu && kind != kTypeMenu)
        return menu;
    // One query for the whole menu: every submenu is a selection of these, in their order (a query per pack
    // and type made the menu of a large catalogue take seconds).
    Controller().GetPresetsByPackAndType(mModeFilter, "", 2, "", mInstrument, mAllPresets);
    PrepareBuild();
    if (kind == kPackMenu)
        BuildPackMenu(menu);
    else
        menu = BuildTypeMenu(AllPresets());
    // The identities stay: the entries name them.
    mShapes = {};
    mNames = {};
    mTypeOf = {};
    mTypeNames = {};
    mTypeKeys = {};
    mFilterNames = {};
    mPartLabels = {};
    return menu;
}

void PresetPopupMenu::PresetManagerChanged()
{
    mEntries.clear();
    ClearBuild();
}

void PresetPopupMenu::ClearBuild()
{
    // The room stays for the next build, whose read then touches no new memory.
    mAllPresets.clear();
    mFilterIds = {};
}

void PresetPopupMenu::PrepareBuild()
{
    // A preset is in up to four submenus (every pack and its own, every type and its own): its text is
    // made once, and a juce::String copy shares it.
    mShapes.resize(mAllPresets.size());
    mNames.resize(mAllPresets.size());
    mTypeOf.resize(mAllPresets.size());
    std::unordered_map<std::string_view, std::uint32_t> typeIndex;
    for (std::size_t i = 0; i < mAllPresets.size(); ++i)
    {
        const PresetDataId& preset = mAllPresets[i];
        Shape& shape = mShapes[i];
        if (preset.mPlaylistPreset != 0)
            shape = Shape::kNone;
        else if (preset.mName.empty())
            shape = Shape::kIdOnly;
        else if (mMode != kSingle || preset.mMulti != 1)
            shape = IsTicked(preset) ? Shape::kTickedItem : Shape::kItem;
        else if (!mDisplayMultiChild)
            shape = Shape::kNone;
        else
            shape = preset.mName == mSelectedId.mName ? Shape::kPartsSameName : Shape::kParts;
        if (shape != Shape::kNone && shape != Shape::kIdOnly)
            mNames[i] = Text(preset.mName);
        const auto [found, added] = typeIndex.try_emplace(preset.mType, static_cast<std::uint32_t>(mTypeNames.size()));
        if (added)
            mTypeNames.push_back(preset.mType);
        mTypeOf[i] = found->second;
    }
    mTypeKeys.reserve(mTypeNames.size());
    for (const std::string& type : mTypeNames)
        mTypeKeys.push_back(AsciiLower(type));
    if (mShowFilterMenu)
    {
        const std::vector<PresetRow>& rows = Controller().GetModel().mRows;
        mFilterIds.reserve(rows.size());
        mFilterNames.reserve(rows.size());
        for (const PresetRow& row : rows)
        {
            mFilterIds.push_back(row.mId);
            mFilterNames.push_back(row.mId.mName.empty() ? juce::String() : Text(row.mId.mName));
        }
    }
    const std::int32_t partCount = GetProductPartCount(mInstrument);
    for (std::int32_t part = 0; part < partCount; ++part)
        mPartLabels.push_back(Text(GetProductPartPrefix(part, mInstrument).mLabel));
}

void PresetPopupMenu::ShowPopupMenu(juce::Component& owner, std::int32_t kind, AsyncPopups::Answer answer)
{
    auto request = std::make_unique<MenuRequest>();
    request->menu = BuildMenu(kind);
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
    if (static_cast<std::size_t>(result) > mEntries.size())
    {
        VLOG(LogChannel::kGui, CLog::kError, "could not find the preset from index ", result);
        return 0;
    }
    const Entry& entry = mEntries[static_cast<std::size_t>(result) - 1];
    mSelectedId = entry.mId;
    mSelectedPart = entry.mPart;
    CLog::Log(LogChannel::kGui, CLog::kNotice, "presetselected on popupmenu : Name [ ", mSelectedId.mName,
              " ] - Pack [ ", mSelectedId.mPack, " ] - Idx [ ", mSelectedPart, " ]");
    return result;
}

void PresetPopupMenu::BuildPackMenu(juce::PopupMenu& menu)
{
    CTiming timing("Popup Menu : Pack", CLog::kNotice, true);
    PresetBrowserController& controller = Controller();
    const std::vector<std::string> factoryPacks = controller.GetPackNamesOfInstrument(0, mModeFilter, mInstrument);
    const std::vector<std::string> userPacks = controller.GetPackNamesOfInstrument(1, mModeFilter, mInstrument);
    // Each pack's presets in one pass, not one pass per pack: (name, factory) -> its presets.
    std::unordered_map<std::string_view, std::size_t> packIndex[2]; // user, factory
    for (const std::string& pack : factoryPacks)
        packIndex[1].try_emplace(pack, packIndex[0].size() + packIndex[1].size());
    for (const std::string& pack : userPacks)
        packIndex[0].try_emplace(pack, packIndex[0].size() + packIndex[1].size());
    std::vector<Selection> byPack(packIndex[0].size() + packIndex[1].size());
    for (std::size_t i = 0; i < mAllPresets.size(); ++i)
    {
        const auto& index = packIndex[mAllPresets[i].mIsFactory ? 1 : 0];
        const auto found = index.find(mAllPresets[i].mPack);
        if (found != index.end())
            byPack[found->second].push_back(static_cast<std::uint32_t>(i));
    }
    const auto packMenu = [&](const std::string& pack, bool factory) {
        return BuildTypeMenu(byPack[packIndex[factory ? 1 : 0].at(pack)]);
    };
    AddSubMenuIfActive(menu, "ALL PACKS", BuildTypeMenu(AllPresets()), false);
    menu.addSeparator(); // JUCE drops one at the top or after another
    for (const std::string& pack : factoryPacks)
        AddSubMenuIfActive(menu, pack, packMenu(pack, true), mSelectedId.mPack == pack && mSelectedId.mIsFactory);
    menu.addSeparator(); // JUCE drops one at the top or after another
    for (const std::string& pack : userPacks)
        AddSubMenuIfActive(menu, pack, packMenu(pack, false), mSelectedId.mPack == pack && !mSelectedId.mIsFactory);
}

PresetPopupMenu::Selection PresetPopupMenu::AllPresets() const
{
    Selection all(mAllPresets.size());
    std::iota(all.begin(), all.end(), 0u);
    return all;
}

juce::PopupMenu PresetPopupMenu::BuildTypeMenu(const Selection& presets)
{
    CTiming timing("Popup Menu : Types", CLog::kNotice, true);
    // The types in the order of their first preset, then by name; each type's presets in one pass.
    constexpr std::uint32_t kAbsent = ~0u;
    std::vector<std::uint32_t> slotOfType(mTypeNames.size(), kAbsent);
    std::vector<std::uint32_t> types; // by their first preset
    std::vector<std::uint32_t> starts;
    for (const std::uint32_t preset : presets)
    {
        std::uint32_t& slot = slotOfType[mTypeOf[preset]];
        if (slot == kAbsent)
        {
            slot = static_cast<std::uint32_t>(types.size());
            types.push_back(mTypeOf[preset]);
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
        byType[next[slotOfType[mTypeOf[preset]]]++] = preset;
    std::vector<std::uint32_t> order(types.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return mTypeKeys[types[a]] < mTypeKeys[types[b]]; });

    juce::PopupMenu menu;
    if (mShowFilterMenu)
        AddSubMenuIfActive(menu, "FILTER", BuildFilterMenu(), false);
    mFirstAllTypesEntry = static_cast<std::int32_t>(mEntries.size());
    AddSubMenuIfActive(menu, "ALL TYPES", BuildPresetMenu(presets.data(), presets.data() + presets.size()), false);
    mAllTypesEntryCount = static_cast<std::int32_t>(mEntries.size()) - mFirstAllTypesEntry;
    menu.addSeparator(); // JUCE drops one at the top or after another
    for (const std::uint32_t slot : order)
    {
        const std::string& type = mTypeNames[types[slot]];
        const std::uint32_t* first = byType.data() + starts[slot];
        AddSubMenuIfActive(menu, type, BuildPresetMenu(first, first + (next[slot] - starts[slot])),
                           mSelectedId.mType == type);
    }
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildPresetMenu(const std::uint32_t* begin, const std::uint32_t* end)
{
    juce::PopupMenu menu;
    for (const std::uint32_t* index = begin; index != end; ++index)
    {
        const Shape shape = mShapes[*index];
        const PresetDataId& preset = mAllPresets[*index];
        switch (shape)
        {
        case Shape::kNone:
            break;
        case Shape::kIdOnly:
            // Uses up an id without an item, so that the ids after it still name their entries.
            mEntries.push_back({preset, 0});
            break;
        case Shape::kItem:
        case Shape::kTickedItem:
            menu.addItem(NextId(), mNames[*index], true, shape == Shape::kTickedItem);
            mEntries.push_back({preset, 0});
            break;
        case Shape::kParts:
        case Shape::kPartsSameName:
        {
            juce::PopupMenu parts;
            const bool sameName = shape == Shape::kPartsSameName;
            for (std::int32_t part = 0; part < static_cast<std::int32_t>(mPartLabels.size()); ++part)
            {
                const bool ticked = sameName && part == mSelectedPart;
                parts.addItem(NextId(), mPartLabels[static_cast<std::size_t>(part)], true, ticked);
                mEntries.push_back({preset, part});
            }
            const bool enabled = parts.getNumItems() > 0;
            menu.addSubMenu(mNames[*index], std::move(parts), enabled, nullptr, sameName);
            break;
        }
        }
    }
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildFilterMenu()
{
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < mFilterIds.size(); ++i)
    {
        const PresetDataId& id = mFilterIds[i];
        if (!id.mName.empty())
            menu.addItem(NextId(), mFilterNames[i], true, IsTicked(id));
        mEntries.push_back({id, kFilterPart});
    }
    return menu;
}

bool PresetPopupMenu::IsTicked(const PresetDataId& id) const
{
    return id.mType == mSelectedId.mType && id.mName == mSelectedId.mName && id.mPack == mSelectedId.mPack;
}

} // namespace Velquin::JuceVelquinLib
