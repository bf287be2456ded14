#include "fxshared/src/controller/gui/AdvancedPanelNotifier.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <boost/any.hpp>

#include <algorithm>
#include <functional>

namespace Velquin::FxShared {

using namespace JuceVelquinLib::DeclarativeUI;

namespace {

constexpr char kChangeToggleState[] = "ChangeToggleState";
constexpr char kToggleStateChanged[] = "ToggleStateChanged";
constexpr char kOpenButtonState[] = "OpenButtonState";

// The element's own attribute through the string constants; CException when it is absent.
std::string RequiredName(const XmlNode* element, const char* attribute, const XmlBuildContext& context)
{
    const XmlAttribute* found = element->first_attribute(attribute);
    CheckRequiredAttribute(found, __FILE__, __LINE__, attribute);
    return ApplyStringAliases(std::string(found->value(), found->value_size()), context.mStringConstants);
}

} // namespace

bool AdvancedPanelNotifier::IsButton(SmartComponent* component)
{
    SignalSlotEntry slot;
    SignalSlotEntry signal;
    return component != nullptr && component->GetSlot(kChangeToggleState, slot) && slot.type == e_void_int &&
           component->GetSignal(kToggleStateChanged, signal) && signal.type == e_void_int;
}

AdvancedPanelNotifier* AdvancedPanelNotifier::Create(XmlNode* element, const std::string& name,
                                                     XmlBuildContext& context)
{
    const ParametersAttributes parameters(element, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    if (element->first_attribute(kParamAttribute) != nullptr &&
        std::find(ids.begin(), ids.end(), parameters.id) == ids.end())
        ids.insert(ids.begin(), parameters.id);
    const std::string ledName = RequiredName(element, "open-led", context);
    const std::string openName = RequiredName(element, "open-button", context);
    SmartComponent* led = context.FindComponent(ledName);
    SmartComponent* openButton = context.FindComponent(openName);
    if (led == nullptr || openButton == nullptr)
        VTHROW(name + ": LED or Open button not found.");
    if (!IsButton(led) || !IsButton(openButton))
        VTHROW(name + ": LED or Open Button is not a button.");
    return new AdvancedPanelNotifier(name, context.mBuilder, ids, led, openButton);
}

AdvancedPanelNotifier::AdvancedPanelNotifier(const std::string& name, IParameterControllerGenerator* generator,
                                             const std::vector<std::int32_t>& ids, SmartComponent* led,
                                             SmartComponent* openButton)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mLed(led), mOpenButton(openButton)
{
    // Values set before the editor opened (a state, the host) count as well.
    for (const std::int32_t id : ids)
        mChanged[id] = Differs(id);
    SetLed(AnyChanged());
    mLed->AddListener(this);
    mOpenButton->AddListener(this);
    mStateSlots.RegisterSlot<void(int)>(kOpenButtonState, [this](int on) { mOpenButtonOn = on != 0; });
    SignalConnector(mOpenButton, &mStateSlots).Connect(kToggleStateChanged, kOpenButtonState);
}

AdvancedPanelNotifier::~AdvancedPanelNotifier()
{
    if (mLed != nullptr)
        mLed->RemoveListener(this);
    if (mOpenButton != nullptr)
        mOpenButton->RemoveListener(this);
}

bool AdvancedPanelNotifier::AnyChanged() const
{
    return std::any_of(mChanged.begin(), mChanged.end(), [](const auto& entry) { return entry.second; });
}

bool AdvancedPanelNotifier::Differs(std::int32_t paramId) const
{
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.paramId == paramId && entry.controller)
        {
            const float defaultValue = entry.controller->GetDefaultValue();
            const float value = entry.controller->GetValue();
            // Ordered comparison: equal values and NaN count as unchanged.
            return defaultValue < value || defaultValue > value;
        }
    return false;
}

void AdvancedPanelNotifier::UpdateViewFromModel(std::int32_t paramId)
{
    const auto changed = mChanged.find(paramId);
    if (changed != mChanged.end())
        changed->second = Differs(paramId);
    SetLed(AnyChanged());
}

void AdvancedPanelNotifier::SetLed(bool on)
{
    // A destroyed LED is forgotten, never touched again.
    SignalSlotEntry slot;
    if (mLed == nullptr || !mLed->GetSlot(kChangeToggleState, slot) || slot.type != e_void_int)
        return;
    boost::any_cast<std::function<void(int)>>(slot.value)(on ? 1 : 0);
}

void AdvancedPanelNotifier::onSmartComponentStateChanged(SmartComponent* component)
{
    // The button tells its signals before its listeners, so the state is the new one here.
    if (component == mOpenButton && mLed != nullptr)
        mLed->OpenOrClose(mOpenButtonOn ? 0 : 1);
}

void AdvancedPanelNotifier::onSmartComponentDestroyed(SmartComponent* component)
{
    for (SmartComponent* button : {mLed, mOpenButton})
        if (button != nullptr && button != component)
            button->RemoveListener(this);
    mLed = nullptr;
    mOpenButton = nullptr;
}

} // namespace Velquin::FxShared
