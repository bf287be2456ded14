#pragma once
// Presets in memory for the guideline rules, and the issue lists read back as codes and details.
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/SoundDesignManager/PresetGuidelineChecker.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager::Testing {

// A preset that passes every metadata rule for the pack "Deep Bass".
inline PresetData MakeGoodPreset(std::int32_t product = 12)
{
    PresetData preset;
    PresetDataId& id = preset.mId;
    id.mInstrument = product;
    id.mPack = "Deep Bass";
    id.mName = "Warm Pad";
    id.mType = "Pad";
    id.mCharacteristics = {"Dark"};
    id.mComment = "Warm soft pad with a slow attack.";
    id.mIsFactory = true;
    return preset;
}

inline std::set<int> Codes(const PresetGuidelineChecker& checker)
{
    std::set<int> codes;
    for (const auto& [code, issues] : checker.GetIssues())
        codes.insert(code);
    return codes;
}

inline std::vector<std::string> Details(const PresetGuidelineChecker& checker, int code)
{
    std::vector<std::string> details;
    const auto found = checker.GetIssues().find(code);
    if (found != checker.GetIssues().end())
        for (const GuidelineIssue& issue : found->second)
            details.push_back(issue.mDetail);
    return details;
}

// "<product>/Factory/Deep Bass/Warm Pad", as the messages name the good preset.
inline std::string Where(std::int32_t product = 12, const std::string& pack = "Deep Bass",
                         const std::string& name = "Warm Pad")
{
    return GetProductDisplayName(product) + "/Factory/" + pack + "/" + name;
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager::Testing
