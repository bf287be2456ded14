#pragma once
// The components an action listens to, remembered apart from the action's own lists: the action may
// forget a component in its lists, yet it still leaves every component that is alive when it goes.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <set>

namespace Velquin::JuceVelquinLib {

class ActionListening
{
public:
    explicit ActionListening(DeclarativeUI::ISmartComponentListener& listener) : mListener(listener) {}
    ~ActionListening() { LeaveAll(); }
    ActionListening(const ActionListening&) = delete;
    ActionListening& operator=(const ActionListening&) = delete;

    void Listen(DeclarativeUI::SmartComponent* component)
    {
        if (component == nullptr)
            return;
        component->AddListener(&mListener);
        mComponents.insert(component);
    }
    // From the listener's destruction notice: the component is going and has let go of its listeners.
    void Forget(DeclarativeUI::SmartComponent* component) { mComponents.erase(component); }
    void LeaveAll()
    {
        for (DeclarativeUI::SmartComponent* component : mComponents)
            component->RemoveListener(&mListener);
        mComponents.clear();
    }
    bool IsListening(DeclarativeUI::SmartComponent* component) const { return mComponents.count(component) != 0; }

private:
    DeclarativeUI::ISmartComponentListener& mListener;
    std::set<DeclarativeUI::SmartComponent*> mComponents;
};

} // namespace Velquin::JuceVelquinLib
