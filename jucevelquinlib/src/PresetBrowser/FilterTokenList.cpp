/*
 * Keeps a list of filter tokens in step with the browser panes that hold the actual selections. A
 * token reaches its pane through one type-to-controller mapping, used both to switch a value and
 * to test whether it is selected. Tokens and active flags sit in two parallel vectors, so an index
 * must mean the same entry in both. Edits report through one notifier, which holds the report back
 * while a sync is running.
 */
#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"

#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Velquin::JuceVelquinLib {

namespace {

SmartFilledController& PaneOf(FilterType type, PresetBrowserController& controller)
{
    switch (type)
    {
    case FilterType::Instrument: return controller.GetVariationsController();
    case FilterType::Type: return controller.GetTypesController();
    case FilterType::Style: return controller.GetCharacteristicsController();
    // Both bank types share one pane, yet their tokens stay distinct because token equality
    // compares the type too.
    case FilterType::UserBank:
    case FilterType::Bank: return controller.GetPacksController();
    }
    throw std::runtime_error("Filter callback not found");
}

} // namespace

FilterToken MakeFilterToken(FilterType type, const std::string& name, PresetBrowserController* controller,
                            void* ownerData)
{
    // Rejects a bad type when the token is built, rather than at its first toggle; the bounds rely
    // on Instrument and Bank being the lowest and highest enumerators.
    if (static_cast<std::int32_t>(type) < static_cast<std::int32_t>(FilterType::Instrument) ||
        static_cast<std::int32_t>(type) > static_cast<std::int32_t>(FilterType::Bank))
        throw std::runtime_error("Filter callback not found");
    FilterToken token;
    token.mType = type;
    token.mName = name;
    token.mBrowserController = controller;
    token.mOwnerData = ownerData;
    // Captures only the type; the browser arrives with each call, and a null one makes the toggle
    // do nothing.
    token.mToggle = [type](const std::string& value, PresetBrowserController* browser) {
        if (browser)
            PaneOf(type, *browser).ToggleItem(value, true, true, false);
    };
    return token;
}

bool IsTokenValueSelected(const FilterToken& token)
{
    // The null test must come first, since PaneOf takes the controller by reference.
    return token.mBrowserController &&
           PaneOf(token.mType, *token.mBrowserController).mSelected.count(token.mName) != 0;
}

bool FilterTokenList::AddOrToggle(const FilterToken& token)
{
    const auto found = std::find(mTokens.begin(), mTokens.end(), token);
    if (found == mTokens.end())
    {
        mTokens.push_back(token);
        mActive.push_back(true);
        NotifyChanged();
        return true;
    }
    const auto index = static_cast<std::size_t>(found - mTokens.begin());
    // Flips only the list's own flag; the pane's selection is not touched here.
    mActive[index] = !mActive[index];
    NotifyChanged();
    return false;
}

void FilterTokenList::NotifyChanged()
{
    if (mSyncing)
    {
        mChangedWhileSyncing = true;
        return;
    }
    if (mChanged)
        mChanged();
}

void FilterTokenList::RemoveAt(std::size_t index)
{
    if (mTokens.size() == 1)
    {
        mTokens.clear();
        mActive.clear();
        NotifyChanged();
        return;
    }
    if (index >= mTokens.size())
        return;
    // Both erases use the same index, otherwise later flags would belong to the wrong tokens.
    mTokens.erase(mTokens.begin() + static_cast<std::ptrdiff_t>(index));
    mActive.erase(mActive.begin() + static_cast<std::ptrdiff_t>(index));
    NotifyChanged();
}

bool FilterTokenList::IsActive(FilterType type, const std::string& name) const
{
    for (std::size_t i = 0; i < mTokens.size(); ++i)
        if (mTokens[i].mType == type && mTokens[i].mName == name)
            return mActive[i];
    // An unlisted token and a listed but inactive one give the same answer.
    return false;
}

void FilterTokenList::SyncWithPane(SmartFilledComponent* pane, FilterType type)
{
    if (pane == nullptr)
        return;
    // The toggles below may reach a list synchronised from elsewhere: the outermost call notifies.
    if (mSyncing)
    {
        SyncTokens(*pane, type);
        return;
    }
    // Clears the flag on scope exit, so a toggle that throws cannot leave notifications
    // suppressed.
    struct Syncing
    {
        bool& flag;
        explicit Syncing(bool& f) : flag(f) { flag = true; }
        ~Syncing() { flag = false; }
    };
    {
        const Syncing syncing(mSyncing);
        SyncTokens(*pane, type);
    }
    // Runs after the guard's scope has ended, or NotifyChanged would merely record the change
    // again. The mark is reset before the callback, which may itself start another sync.
    if (std::exchange(mChangedWhileSyncing, false))
        NotifyChanged();
}

void FilterTokenList::SyncTokens(SmartFilledComponent& pane, FilterType type)
{
    const SmartFilledController* controller = pane.GetFilterController();
    const std::vector<std::string> values = controller ? controller->mValues : pane.GetButtonTexts();
    const std::vector<std::string> selectedNames = pane.GetSelectedNames();
    auto isSelected = [&](const std::string& name) {
        return controller ? controller->mSelected.count(name) != 0
                          : std::find(selectedNames.begin(), selectedNames.end(), name) != selectedNames.end();
    };
    std::vector<FilterToken> toggled;
    // Removals are marked first and done later, so the indices and the token reference stay valid
    // during this loop.
    std::vector<bool> remove(mTokens.size(), false);
    for (std::size_t i = 0; i < mTokens.size(); ++i)
    {
        const FilterToken& token = mTokens[i];
        if (token.mType != type || std::find(values.begin(), values.end(), token.mName) == values.end())
            continue;
        if (!isSelected(token.mName))
            remove[i] = true;
        else if (pane.IsValueButtonDisabled(token.mName))
            toggled.push_back(token);
    }
    // Goes from the back so pending indices do not shift: with 0 and 2 marked, erasing 0 first
    // would move the token at 2 to 1.
    for (std::size_t i = mTokens.size(); i-- > 0;)
        if (remove[i])
            RemoveAt(i);
    // The toggles filter the browser again, which may sync this list: they run on copies.
    for (const FilterToken& token : toggled)
        if (token.mToggle)
            token.mToggle(token.mName, token.mBrowserController);
    for (const std::string& name : selectedNames)
    {
        const bool listed = std::any_of(mTokens.begin(), mTokens.end(), [&](const FilterToken& token) {
            return token.mType == type && token.mName == name;
        });
        // Reached only for unlisted names, because AddOrToggle would flip the flag of a listed
        // one.
        if (!listed)
            AddOrToggle(MakeFilterToken(type, name, mBrowserController, mOwnerData));
    }
}

} // namespace Velquin::JuceVelquinLib
