#include "jucevelquinlib/src/PresetBrowser/FilterTokenList.h"

#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

namespace {

SmartFilledController& PaneOf(FilterType type, PresetBrowserController& controller)
{
    switch (type)
    {
    case FilterType::Instrument: return controller.GetVariationsController();
    case FilterType::Type: return controller.GetTypesController();
    case FilterType::Style: return controller.GetCharacteristicsController();
    case FilterType::UserBank:
    case FilterType::Bank: return controller.GetPacksController();
    }
    throw std::runtime_error("Filter callback not found");
}

} // namespace

FilterToken MakeFilterToken(FilterType type, const std::string& name, PresetBrowserController* controller,
                            void* ownerData)
{
    if (static_cast<std::int32_t>(type) < static_cast<std::int32_t>(FilterType::Instrument) ||
        static_cast<std::int32_t>(type) > static_cast<std::int32_t>(FilterType::Bank))
        throw std::runtime_error("Filter callback not found");
    FilterToken token;
    token.mType = type;
    token.mName = name;
    token.mBrowserController = controller;
    token.mOwnerData = ownerData;
    token.mToggle = [type](const std::string& value, PresetBrowserController* browser) {
        if (browser)
            PaneOf(type, *browser).ToggleItem(value, true, true, false);
    };
    return token;
}

bool FilterTokenList::AddOrToggle(const FilterToken& token)
{
    const auto found = std::find(mTokens.begin(), mTokens.end(), token);
    if (found == mTokens.end())
    {
        mTokens.push_back(token);
        mActive.push_back(true);
        return true;
    }
    const auto index = static_cast<std::size_t>(found - mTokens.begin());
    mActive[index] = !mActive[index];
    return false;
}

void FilterTokenList::RemoveAt(std::size_t index)
{
    if (mTokens.size() == 1)
    {
        mTokens.clear();
        mActive.clear();
        return;
    }
    if (index >= mTokens.size())
        return;
    mTokens.erase(mTokens.begin() + static_cast<std::ptrdiff_t>(index));
    mActive.erase(mActive.begin() + static_cast<std::ptrdiff_t>(index));
}

bool FilterTokenList::IsActive(FilterType type, const std::string& name) const
{
    for (std::size_t i = 0; i < mTokens.size(); ++i)
        if (mTokens[i].mType == type && mTokens[i].mName == name)
            return mActive[i];
    return false;
}

} // namespace Velquin::JuceVelquinLib
