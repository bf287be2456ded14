/*
 * Flashes colours by stepping a counter on a timer and blending between a saved colour and a flash
 * colour. Create converts fade times to tick counts and registers the components; StartFlash then
 * undoes a running flash, saves the present colours and starts the timer. The counter and the fade
 * direction are shared by all entries, so a new flash restarts the cycle for the whole object. At
 * a tick, an entry stays in the flash while its component still shows the colour last written to
 * it.
 */
#include "jucevelquinlib/src/actions/ComponentFlasher.h"

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

// The drawable's background, through its attribute table.
constexpr char kBackgroundAttribute[] = "bg-color";

std::uint32_t Opaque(std::uint32_t colour)
{
    return colour | 0xFF000000u;
}

// The alpha byte serves as flash strength: 0x80FF0000 means opaque red blended in up to 128/255,
// about half.
float AlphaOf(std::uint32_t colour)
{
    return static_cast<float>(colour >> 24) / 255.0f;
}

} // namespace

std::unique_ptr<ComponentFlasher> ComponentFlasher::Create(XmlNode* node, const std::string& name,
                                                           DeclarativeUI::XmlBuildContext& context)
{
    // Whole numbers only: a rate under 1 has no interval, a negative fade would wrap in the step count.
    const auto read = [&](const char* attribute, double fallback, double minimum) {
        const XmlAttribute* found = ActionXml::Find(node, attribute);
        const double value =
            found == nullptr ? fallback
                             : std::trunc(ArithmeticExpression::evaluate(
                                   std::string(found->value(), found->value_size()), context.mNumberConstants));
        // Written as a negated comparison so that NaN is refused too. The upper bound keeps the
        // cast to 32 bits in range.
        if (!(value >= minimum) || value > 4294967295.0)
            VTHROW("component-flasher " + name + ": " + attribute + " out of range: "
                   + ActionXml::Text(node, attribute));
        return static_cast<std::uint32_t>(value);
    };
    ComponentFlasherAttributes attributes;
    const std::uint32_t rate = read("refresh-rate", 20.0, 1.0);
    const std::uint32_t fadeIn = read("fade-in", 0.0, 0.0);
    const std::uint32_t fadeOut = read("fade-out", 1000.0, 0.0);
    attributes.refreshRate = rate;
    // Whole ticks, rounded down: 1000 ms at 20 ticks per second gives 20 steps, while 40 ms gives
    // 0 and the fade-in is skipped.
    attributes.fadeInSteps = fadeIn * rate / 1000u;
    // At least one step, because Blend divides by this count and a flash without fade-in starts at
    // it.
    attributes.fadeOutSteps = std::max(1u, fadeOut * rate / 1000u);
    if (const XmlAttribute* colour = ActionXml::Find(node, "flash-color"))
    {
        const std::uint32_t argb = AColour::GetColourFromAttribute(colour, context).getARGB();
        attributes.intensity = AlphaOf(argb);
        attributes.flashColour = Opaque(argb);
    }
    auto flasher = std::make_unique<ComponentFlasher>(name, attributes);
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element
            || std::string(child->name(), child->name_size()) != "smartcomponent")
            continue;
        const std::string title = ApplyStringAliases(ActionXml::Required(child, "title"), context.mStringConstants);
        const std::string typeText = ActionXml::Required(child, "flash-type");
        SmartComponent* component = context.FindComponent(title);
        if (component == nullptr)
            throw CException("[ComponentFlasher] Unknown component " + title,
                             "Velquin::JuceVelquinLib::ComponentFlasher::Create", 0);
        std::int32_t type = kBackground;
        if (typeText == "bg-color")
            type = kBackground;
        else if (typeText == "fg-color")
            type = kForeground;
        else if (typeText == "text-color")
            type = kText;
        else
            VTHROW("Unknown flash-type in component-flasher " + name + ": " + typeText);
        // A child without its own colour passes this marker, and AddComponent then uses the shared
        // flash colour and intensity.
        std::uint32_t colour = kNoColour;
        if (const XmlAttribute* own = ActionXml::Find(child, "flash-color"))
            colour = AColour::GetColourFromAttribute(own, context).getARGB();
        flasher->AddComponent(component, type, colour);
    }
    return flasher;
}

ComponentFlasher::ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes)
    : ISmartComponentListener(name), ComponentFlasherAttributes(attributes)
{
    RegisterSlot<void()>("FlashComponents", [this] { FlashAll(); });
    RegisterSlot<void(int)>("FlashComponentsInt", [this](int) { FlashAll(); });
}

ComponentFlasher::~ComponentFlasher()
{
    stopTimer();
}

std::uint32_t ComponentFlasher::ReadColour(SmartComponent& component, std::int32_t type)
{
    switch (type)
    {
    case kBackground: return component.GetAttribute(kBackgroundAttribute).ToColour().getARGB();
    case kForeground: return component.GetForegroundFill().getARGB();
    case kText: return component.GetTextColour().getARGB();
    default: return kNoColour;
    }
}

void ComponentFlasher::AddComponent(SmartComponent* component, std::int32_t type, std::uint32_t colour)
{
    if (component == nullptr)
        return;
    FlashedComponent entry;
    entry.type = type;
    if (colour == kNoColour)
    {
        entry.flashColour = flashColour;
        entry.intensity = intensity;
    }
    else
    {
        entry.flashColour = Opaque(colour);
        entry.intensity = AlphaOf(colour);
    }
    // A first reading; StartFlash takes a fresh one, so colour changes made between flashes are
    // respected.
    entry.savedColour = entry.currentColour = ReadColour(*component, type);
    mEntries[component] = entry;
    mListening.Listen(component);
}

std::uint32_t ComponentFlasher::Blend(const FlashedComponent& entry) const
{
    const std::uint32_t steps = fadingIn ? fadeInSteps : fadeOutSteps;
    // The counter runs from 0 (saved colour) to the step count (full strength). With 20 steps,
    // step 10 and intensity 0.5 the proportion is 0.25.
    const float proportion = static_cast<float>(step) * entry.intensity / static_cast<float>(steps);
    return juce::Colour(entry.savedColour).interpolatedWith(juce::Colour(entry.flashColour), proportion).getARGB();
}

void ComponentFlasher::Write(SmartComponent& component, std::int32_t type, std::uint32_t argb)
{
    const juce::Colour colour(argb);
    switch (type)
    {
    case kBackground: component.SetAttribute(kBackgroundAttribute, colour); break;
    case kForeground: component.SetForegroundFill(colour); break;
    case kText: component.ADrawable::SetForegroundColour(colour); break;
    default: return;
    }
    component.repaint();
}

void ComponentFlasher::Apply(SmartComponent& component, FlashedComponent& entry)
{
    entry.currentColour = Blend(entry);
    Write(component, entry.type, entry.currentColour);
}

void ComponentFlasher::RestoreAll()
{
    stopTimer();
    step = 0;
    // The entries keep their last written colour: those not flashed again drop out at the next tick.
    for (auto& [component, entry] : mEntries)
        if (entry.active)
            Write(*component, entry.type, entry.savedColour);
}

void ComponentFlasher::StartFlash(SmartComponent* only)
{
    // Must come before the colours are read below: otherwise a half-blended colour would be saved
    // as the original and the component would never return to its true one.
    RestoreAll();
    fadingIn = fadeInSteps != 0;
    // Without a fade-in the flash begins at full strength and just fades out.
    step = fadingIn ? 0 : fadeOutSteps;
    for (auto& [component, entry] : mEntries)
    {
        if (only != nullptr && component != only)
            continue;
        entry.savedColour = ReadColour(*component, entry.type);
        Apply(*component, entry);
        entry.active = true;
    }
    // A rate of 20 gives 50 ms between ticks; fractions of a millisecond are cut off.
    startTimer(static_cast<int>(1000.0f / static_cast<float>(refreshRate)));
}

void ComponentFlasher::FlashAll()
{
    StartFlash(nullptr);
}

void ComponentFlasher::FlashComponent(SmartComponent* component)
{
    if (component == nullptr || mEntries.count(component) == 0)
        return;
    StartFlash(component);
}

void ComponentFlasher::timerCallback()
{
    // The switch happens on the tick after the peak, and the decrement below follows at once, so
    // the peak is not drawn twice. With 2 steps in and 4 out the counter goes 0, 1, 2, 3, 2, 1, 0.
    if (fadingIn && step >= fadeInSteps)
    {
        step = fadeOutSteps;
        fadingIn = false;
    }
    if (fadingIn)
        ++step;
    else
    {
        // The colours were put back on the previous tick, so one further tick just ends the timer.
        if (step == 0)
        {
            stopTimer();
            return;
        }
        --step;
    }
    for (auto& [component, entry] : mEntries)
    {
        if (!entry.active)
            continue;
        // Also drops entries whose colour RestoreAll put back and which the new flash did not
        // include.
        if (ReadColour(*component, entry.type) != entry.currentColour)
        {
            entry.active = false; // someone else set it meanwhile
            continue;
        }
        Apply(*component, entry);
        // At step 0 the blend is the saved colour itself, so the write just made was the
        // restoration.
        if (!fadingIn && step == 0)
            entry.active = false;
    }
}

void ComponentFlasher::onSmartComponentDestroyed(SmartComponent* component)
{
    // The map is keyed by raw pointer, so the entry has to go before a tick can reach the dead
    // component.
    mListening.Forget(component);
    mEntries.erase(component);
    if (mEntries.empty())
        stopTimer();
}

} // namespace Velquin::JuceVelquinLib
