#pragma once
// What the sound design tool's components hear from the sound designer: a pack was loaded, or the info
// text, the selection or the validation results changed.
// Thread: message (the sound designer calls its observers there only).

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class ObserverSoundDesigner
{
public:
    virtual void OnPackLoaded() = 0;
    // currentTab: the window's current tab; an observer refreshes only when its own tab is current.
    virtual void OnSoundDesignerChanged(const int& currentTab) = 0;

protected:
    ~ObserverSoundDesigner() = default;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
