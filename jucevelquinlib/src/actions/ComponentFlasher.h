#pragma once
// Makes components flash: each registered component's background, foreground or text colour is blended
// towards a flash colour and back over a short timer-driven fade, then the colour it had is written back.
// Started by the slots "FlashComponents" and "FlashComponentsInt" (its argument is ignored), or in code.
// A component whose colour someone else changes mid-flash is left alone from the next tick.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace DeclarativeUI

struct ComponentFlasherAttributes
{
    std::uint32_t flashColour = 0xFFFFFFFFu; // always opaque
    float intensity = 1.0f;
    std::uint32_t fadeInSteps = 0;
    std::uint32_t fadeOutSteps = 1;
    std::uint32_t refreshRate = 20; // ticks per second
    std::uint32_t step = 0;
    bool fadingIn = true;
};

class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    enum FlashType : std::int32_t
    {
        kBackground = 0,
        kForeground = 1,
        kText = 2,
    };
    // Transparent white: no colour given.
    static constexpr std::uint32_t kNoColour = 0x00FFFFFFu;

    struct FlashedComponent
    {
        std::int32_t type = kBackground;
        std::uint32_t flashColour = 0xFFFFFFFFu;
        float intensity = 1.0f;
        std::uint32_t savedColour = kNoColour;
        std::uint32_t currentColour = kNoColour;
        bool active = false;
    };

    // Throws CException for a bad child, an unknown component or flash type, and for a "refresh-rate" under
    // 1 or a negative fade.
    static std::unique_ptr<ComponentFlasher> Create(XmlNode* node, const std::string& name,
                                                    DeclarativeUI::XmlBuildContext& context);

    ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    // A null component is ignored; adding one again replaces its entry.
    void AddComponent(DeclarativeUI::SmartComponent* component, std::int32_t type, std::uint32_t colour);
    void FlashAll();
    // Nothing for a component that was not added.
    void FlashComponent(DeclarativeUI::SmartComponent* component);
    void RestoreAll();
    void timerCallback() override;

    const std::map<DeclarativeUI::SmartComponent*, FlashedComponent>& GetEntries() const { return mEntries; }
    // The component's colour of that type (transparent white for an unknown type).
    static std::uint32_t ReadColour(DeclarativeUI::SmartComponent& component, std::int32_t type);

private:
    void StartFlash(DeclarativeUI::SmartComponent* only);
    static void Write(DeclarativeUI::SmartComponent& component, std::int32_t type, std::uint32_t argb);
    void Apply(DeclarativeUI::SmartComponent& component, FlashedComponent& entry);
    std::uint32_t Blend(const FlashedComponent& entry) const;

    std::map<DeclarativeUI::SmartComponent*, FlashedComponent> mEntries;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
