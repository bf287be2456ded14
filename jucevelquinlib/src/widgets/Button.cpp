#include "jucevelquinlib/src/widgets/Button.h"

#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

template <typename Sig>
bool Make(Signals& owner, const std::string& name, std::unique_ptr<boost::signals2::signal<Sig>>& signal)
{
    if (!signal)
        signal = std::make_unique<boost::signals2::signal<Sig>>();
    owner.RegisterSignal(name, signal.get());
    return true;
}

} // namespace

Button::Button(const std::string& name, bool toggleMode) : SmartComponent(name), mToggleMode(toggleMode)
{
}

Button::~Button() = default;

Button* Button::Create(XmlNode* node, const std::string& name, XmlBuildContext&)
{
    const XmlAttribute* monostable = node->first_attribute("monostable");
    const bool isMonostable = monostable != nullptr && GetBoolAttribute(monostable, name);
    auto* button = new Button(name, !isMonostable);
    if (isMonostable && node->first_attribute("istrigonmousedown") == nullptr)
        button->SetClickOnMouseDown(true);
    return button;
}

void Button::SetToggleState(bool state, bool notify)
{
    if (state != mState)
    {
        mState = state;
        const juce::Component::BailOutChecker alive(this);
        if (notify)
        {
            if (mToggleStateChanged)
                (*mToggleStateChanged)(state ? 1 : 0);
            if (mToggleStateChangedInverted && !alive.shouldBailOut())
                (*mToggleStateChangedInverted)(state ? 0 : 1);
            if (state && mToggleOn && !alive.shouldBailOut())
                (*mToggleOn)();
            if (!state && mToggleOff && !alive.shouldBailOut())
                (*mToggleOff)();
            if (alive.shouldBailOut()
                || !NotifyListeners([this](ISmartComponentListener& l) { l.onSmartComponentStateChanged(this); }))
                return;
        }
        repaint();
    }
    if (notify && mToggleStatus)
        (*mToggleStatus)(mState ? 1 : 0);
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    if (GetClickOnMouseDown())
        SetToggleState(mToggleMode ? !mState : true);
    if (!alive.shouldBailOut())
        SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    if (!mToggleMode)
        SetToggleState(false);
    if (alive.shouldBailOut())
        return;
    if (!IsHovered() && event.source.canHover())
        return;
    if (!GetClickOnMouseDown() && mToggleMode)
        SetToggleState(!mState);
    if (!alive.shouldBailOut())
        SmartComponent::mouseUp(event);
}

void Button::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    if (mToggleStatus)
        (*mToggleStatus)(mState ? 1 : 0);
}

bool Button::CreateSignal(const std::string& name)
{
    if (name == "ToggleStateChanged")
        return Make(*this, name, mToggleStateChanged);
    if (name == "ToggleStateChangedInverted")
        return Make(*this, name, mToggleStateChangedInverted);
    if (name == "ToggleOn")
        return Make(*this, name, mToggleOn);
    if (name == "ToggleOff")
        return Make(*this, name, mToggleOff);
    if (name == "ToggleStatus")
        return Make(*this, name, mToggleStatus);
    return SmartComponent::CreateSignal(name);
}

bool Button::CreateSlot(const std::string& name)
{
    if (name == "SwitchOn")
        RegisterSlot<void()>(name, [this] { SetToggleState(true); });
    else if (name == "SwitchOff")
        RegisterSlot<void()>(name, [this] { SetToggleState(false); });
    else if (name == "InverseToggleState")
        RegisterSlot<void()>(name, [this] { SetToggleState(!mState); });
    else if (name == "ChangeToggleState")
        RegisterSlot<void(int)>(name, [this](int value) { SetToggleState(value != 0); });
    else
        return SmartComponent::CreateSlot(name);
    return true;
}

} // namespace Velquin::JuceVelquinLib
