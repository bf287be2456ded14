#pragma once
// The link between the plug-in and the maker's standalone shell, when it runs inside one: the shell
// registers itself, the plug-in forwards notifications to it (two arguments: a code and a text), and the
// shell sends its own events back through IStandaloneHostListener.
// Thread: message.
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

// The standalone shell as the plug-in reaches it.
class IStandaloneHost
{
public:
    virtual ~IStandaloneHost() = default;
    virtual void OnPluginNotification(std::int32_t code, const char* text) = 0;
};

class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;
    // An event of the shell (0: a MIDI device was chosen, with its name).
    virtual void OnStandaloneHostEvent(std::int32_t event, const char* text) = 0;
};

class StandaloneHostNotifier
{
public:
    virtual ~StandaloneHostNotifier() = default;

    // The shell registers itself (null unregisters).
    virtual void OnStandaloneHostData(IStandaloneHost* host) { mStandaloneHost = host; }
    void ClearStandaloneHost() { mStandaloneHost = nullptr; }
    // Does nothing while no shell is registered.
    void NotifyHost(std::int32_t code, const char* text)
    {
        if (mStandaloneHost)
            mStandaloneHost->OnPluginNotification(code, text);
    }
    IStandaloneHost* GetStandaloneHost() const { return mStandaloneHost; }

protected:
    IStandaloneHost* mStandaloneHost = nullptr;
};

} // namespace WrapperLib
} // namespace Velquin
