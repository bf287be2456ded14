#pragma once
// What the builder, the bound widgets and the plug-in controller see of a view's tooltip arrangement
// ("text_tooltip" or "messagemanager"): registries that widgets join, and the message area. The widget
// library implements them (the tooltip managers and the message manager) and registers a maker of the
// arrangement with the widget registry; the builder owns the arrangement it made.
// Thread: message.
#include <string>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class IViewControlled;
class SmartComponent;

// Widgets watched for tooltips; T is the widget itself (text tooltips) or its parameter binding.
template <typename T>
class ITooltipRegistry
{
public:
    virtual ~ITooltipRegistry() = default;
    // Adds the widget with its value unless it is there already, and listens to it.
    virtual void RegisterTooltip(SmartComponent* widget, T* value) = 0;
    // Ends the current tooltip after `delayMs` (the text tooltips always use their own delay).
    virtual void HideTooltip(int delayMs) = 0;
};

using ITextTooltipRegistry = ITooltipRegistry<SmartComponent>;
using IParamTooltipRegistry = ITooltipRegistry<IViewControlled>;

// The editor's status line.
class IMessageArea
{
public:
    virtual ~IMessageArea() = default;
    virtual SmartComponent& GetMessageComponent() = 0;
    // As the widgets' tooltips post their texts.
    virtual void ShowMessage(const std::string& text) = 0;
    // Shows the text for `holdMs`; tooltips do not replace it meanwhile.
    virtual void ShowHeldMessage(const std::string& text, int holdMs) = 0;
    // Forgets the hovered parameter's engine description (nothing in the plain form).
    virtual void ClearHoveredParameter() = 0;
    // Called by the builder once the area has its parent; throws CException when that is no smart component.
    virtual void AttachToParent() = 0;
};

// One view's arrangement, owned by its builder.
class ITooltipArrangement
{
public:
    virtual ~ITooltipArrangement() = default;
    virtual ITextTooltipRegistry* GetTextTooltips() = 0;
    // Null for a "text_tooltip" arrangement.
    virtual IParamTooltipRegistry* GetParamTooltips() = 0;
    virtual IMessageArea* GetMessageArea() = 0;
    // Takes the bubble and the value popup off the desktop and forgets the hovered widget (the editor
    // closed or was hidden).
    virtual void RemoveTemporaryWindows() = 0;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
