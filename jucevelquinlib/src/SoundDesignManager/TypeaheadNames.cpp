#include "jucevelquinlib/src/SoundDesignManager/TypeaheadNames.h"

#include "jucevelquinlib/src/SoundDesignManager/SoundDesigner.h"

namespace Velquin::JuceVelquinLib::SoundDesignManager {

namespace {

// The classic locale's lower case: only A to Z change, so UTF-8 bytes stay whole.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

bool TypeaheadNames::OnClick()
{
    if (mDesigner.IsSingleProductPack())
    {
        mDesigner.SetInfo(kInfoBusy, "Retrieving parameters");
        mNames = mDesigner.GetPresetParameterNames(mSlot);
        return true;
    }
    // The hint joins the names, so typing part of it lists it.
    mNames.push_back(kHint);
    mDesigner.SetInfo(kInfoFailure, kHint);
    mDesigner.NotifyObservers();
    return false;
}

std::vector<std::string> TypeaheadNames::Match(const std::string& typed) const
{
    const std::string wanted = Lower(typed);
    std::vector<std::string> matches;
    for (const std::string& name : mNames)
        if (Lower(name).find(wanted) != std::string::npos)
            matches.push_back(name);
    return matches;
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
