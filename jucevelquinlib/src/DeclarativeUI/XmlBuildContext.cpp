/*
 * Answers name lookups on the maps that a view's build fills. Components and actions that are
 * unknown come back as null, while a missing signal source or string constant throws.
 */
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

namespace Velquin::JuceVelquinLib::DeclarativeUI {

XmlBuildContext::~XmlBuildContext()
{
    // The callable may hold the builder: it goes first.
    mParameterResolver = nullptr;
}

SmartComponent* XmlBuildContext::FindComponent(const std::string& name) const
{
    const auto found = mComponents.find(name);
    return found == mComponents.end() ? nullptr : found->second;
}

ISmartComponentListener* XmlBuildContext::FindAction(const std::string& name) const
{
    const auto found = mActions.find(name);
    return found == mActions.end() ? nullptr : found->second;
}

Signals& XmlBuildContext::GetSignalSource(const std::string& name) const
{
    // Components win: when both maps hold the name, the action is not reached.
    if (SmartComponent* component = FindComponent(name))
        return *component;
    if (ISmartComponentListener* action = FindAction(name))
    {
        // Being a listener does not make an action a sender, so the Signals part is looked for at
        // run time.
        if (auto* signals = dynamic_cast<Signals*>(action))
            return *signals;
        VTHROW("Action '" + name + "' can't send signals.");
    }
    VTHROW("'" + name + "' not found in components and actions.");
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

namespace Velquin::JuceVelquinLib {

std::string GetConstStringAlias(const DeclarativeUI::XmlBuildContext& context, const std::string& name)
{
    const auto found = context.mStringConstants.find(name);
    // A constant whose text is empty is still found and returned empty; what throws is an absent
    // key.
    if (found == context.mStringConstants.end())
        throw CException("String constant is missing : " + name, "Velquin::JuceVelquinLib::GetConstStringAlias",
                         __LINE__);
    return found->second;
}

} // namespace Velquin::JuceVelquinLib
