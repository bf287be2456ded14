#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/Timing.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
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
    ChooseInstrument();
    juce::PopupMenu menu;
    if (kind != kPackMenu && kind != kTypeMenu)
        return menu;
    // One query for the whole menu: every submenu is a selection of these, in their order (a query per pack
    // and type made the menu of a large catalogue take seconds).
    mAllPresets = Controller().GetPresetsOfInstrument(mModeFilter, mInstrument);
    if (kind == kPackMenu)
        BuildPackMenu(menu);
    else
        menu = BuildTypeMenu(AllPresets());
    mAllPresets.clear();
    mAllPresets.shrink_to_fit();
    return menu;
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
    std::map<std::pair<std::string, bool>, Selection> byPack;
    for (const PresetDataId& preset : mAllPresets)
        byPack[{preset.mPack, preset.mIsFactory}].push_back(&preset);
    const auto packMenu = [&](const std::string& pack, bool factory) {
        const auto found = byPack.find({pack, factory});
        return BuildTypeMenu(found == byPack.end() ? Selection() : found->second);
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
    Selection all;
    all.reserve(mAllPresets.size());
    for (const PresetDataId& preset : mAllPresets)
        all.push_back(&preset);
    return all;
}

juce::PopupMenu PresetPopupMenu::BuildTypeMenu(const Selection& presets)
{
    CTiming timing("Popup Menu : Types", CLog::kNotice, true);
    // The types in the order of their first preset, then by name; each type's presets in one pass.
    std::vector<std::pair<std::string, Selection>> types;
    std::unordered_map<std::string, std::size_t> typeIndex;
    for (const PresetDataId* preset : presets)
    {
        const auto [found, added] = typeIndex.emplace(preset->mType, types.size());
        if (added)
            types.emplace_back(preset->mType, Selection());
        types[found->second].second.push_back(preset);
    }
    std::stable_sort(types.begin(), types.end(), [](const auto& a, const auto& b) {
        return AsciiLower(a.first) < AsciiLower(b.first);
    });
    juce::PopupMenu menu;
    if (mShowFilterMenu)
        AddSubMenuIfActive(menu, "FILTER", BuildFilterMenu(), false);
    mFirstAllTypesEntry = static_cast<std::int32_t>(mEntries.size());
    AddSubMenuIfActive(menu, "ALL TYPES", BuildPresetMenu(presets), false);
    mAllTypesEntryCount = static_cast<std::int32_t>(mEntries.size()) - mFirstAllTypesEntry;
    menu.addSeparator(); // JUCE drops one at the top or after another
    for (const auto& [type, typePresets] : types)
        AddSubMenuIfActive(menu, type, BuildPresetMenu(typePresets), mSelectedId.mType == type);
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildPresetMenu(const Selection& presets)
{
    juce::PopupMenu menu;
    for (const PresetDataId* selected : presets)
    {
        const PresetDataId& preset = *selected;
        if (preset.mPlaylistPreset != 0)
            continue;
        if (preset.mName.empty())
        {
            // Uses up an id without an item, so that the ids after it still name their entries.
            mEntries.push_back({preset, 0});
            continue;
        }
        if (mMode != kSingle || preset.mMulti != 1)
        {
            menu.addItem(NextId(), Text(preset.mName), true, IsTicked(preset));
            mEntries.push_back({preset, 0});
            continue;
        }
        if (!mDisplayMultiChild)
            continue;
        juce::PopupMenu parts;
        const std::int32_t partCount = GetProductPartCount(mInstrument);
        const bool sameName = preset.mName == mSelectedId.mName;
        for (std::int32_t part = 0; part < partCount; ++part)
        {
            const bool ticked = sameName && part == mSelectedPart;
            parts.addItem(NextId(), Text(GetProductPartPrefix(part, mInstrument).mLabel), true, ticked);
            mEntries.push_back({preset, part});
        }
        const bool enabled = parts.getNumItems() > 0;
        menu.addSubMenu(Text(preset.mName), std::move(parts), enabled, nullptr, sameName);
    }
    return menu;
}

juce::PopupMenu PresetPopupMenu::BuildFilterMenu()
{
    juce::PopupMenu menu;
    for (const PresetRow& row : Controller().GetModel().mRows)
    {
        if (!row.mId.mName.empty())
            menu.addItem(NextId(), Text(row.mId.mName), true, IsTicked(row.mId));
        mEntries.push_back({row.mId, kFilterPart});
    }
    return menu;
}

bool PresetPopupMenu::IsTicked(const PresetDataId& id) const
{
    return id.mType == mSelectedId.mType && id.mName == mSelectedId.mName && id.mPack == mSelectedId.mPack;
}

} // namespace Velquin::JuceVelquinLib
