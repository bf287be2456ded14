#pragma once
// What the root view asks of the designer's debug toolbar: the widget library makes the toolbar (it is made
// of buttons and text fields the builder does not know) and registers its maker with the widget registry.
// Thread: message.
#include <functional>
#include <map>
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class ISmartComponentListener;
class SmartComponent;

class IDebugToolbar
{
public:
    virtual ~IDebugToolbar() = default;

    // The view's listener also hears the toolbar's buttons ("Save_Button", "Rebuild_Button"); null detaches.
    virtual void AttachListener(ISmartComponentListener* listener) = 0;
    // The toolbar hears every component of the map (alt+click selects one) until it or they go; the
    // components of an earlier call are left.
    virtual void ListenToComponents(const std::map<std::string, SmartComponent*>& components) = 0;
    // The component alt+clicked last; null when none or once it went.
    virtual SmartComponent* GetSelected() const = 0;
    // Where the parameter description the plug-in read lies, asked when display names are saved.
    virtual void SetDescriptionPathSource(std::function<std::string()> source) = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
