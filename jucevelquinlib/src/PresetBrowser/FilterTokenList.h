#pragma once
// The filter values applied from the search bar, as tokens with an active flag each: a token names a
// filter category and a value, and switches that value in its pane.
// Thread: message.
#include "jucevelquinlib/src/PresetBrowser/SmartFilledController.h"

#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class PresetBrowserController;

struct FilterToken
{
    FilterType mType = FilterType::Instrument;
    std::string mName;
    std::function<void(const std::string&, PresetBrowserController*)> mToggle;
    PresetBrowserController* mBrowserController = nullptr;
    void* mOwnerData = nullptr;

    // Same type and name.
    bool operator==(const FilterToken& other) const { return mType == other.mType && mName == other.mName; }
};

// A token whose toggle switches the name in its category's pane, keeping the pane's other values, and
// filters the list again. Throws std::runtime_error "Filter callback not found" for a type outside
// FilterType.
FilterToken MakeFilterToken(FilterType type, const std::string& name, PresetBrowserController* controller,
                            void* ownerData = nullptr);

// The token's value is selected in its category's controller.
bool IsTokenValueSelected(const FilterToken& token);

class FilterTokenList
{
public:
    explicit FilterTokenList(PresetBrowserController* controller, void* ownerData = nullptr)
        : mBrowserController(controller)
        , mOwnerData(ownerData)
    {
    }

    // Appends a token that is not listed as active (true); switches the listed one's flag (false).
    bool AddOrToggle(const FilterToken& token);
    void RemoveAt(std::size_t index);
    bool IsActive(FilterType type, const std::string& name) const;
    // The tokens of one type follow a pane: a value deselected there loses its token, a selected value
    // without a token gets one, and a selected value whose button is disabled is switched off in the pane.
    // Tokens of values the pane does not list stay. Nothing for a null pane.
    void SyncWithPane(SmartFilledComponent* pane, FilterType type);
    // Called once after each operation that changed the tokens or their flags (the view redraws).
    void SetChangedCallback(std::function<void()> callback) { mChanged = std::move(callback); }

    std::vector<FilterToken> mTokens;
    std::vector<bool> mActive;
    PresetBrowserController* mBrowserController;
    void* mOwnerData;

private:
    void SyncTokens(SmartFilledComponent& pane, FilterType type);
    void NotifyChanged();

    std::function<void()> mChanged;
    // Inside SyncWithPane: one notification at its end.
    bool mSyncing = false;
    bool mChangedWhileSyncing = false;
};

} // namespace Velquin::JuceVelquinLib
