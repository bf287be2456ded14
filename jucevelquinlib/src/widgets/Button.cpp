#include "jucevelquinlib/src/widgets/Button.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kImgOn[] = "img-on";
constexpr char kImgOff[] = "img-off";
constexpr char kImgHoverOn[] = "img-hover-on";
constexpr char kImgHoverOff[] = "img-hover-off";
constexpr char kImgDisable[] = "img-disable";

template <typename Sig>
bool Make(Signals& owner, const std::string& name, std::unique_ptr<boost::signals2::signal<Sig>>& signal)
{
    if (!signal)
        signal = std::make_unique<boost::signals2::signal<Sig>>();
    owner.RegisterSignal(name, signal.get());
    return true;
}

bool IsNone(juce::Colour colour)
{
    return colour == kNoColour;
}

// A slot's colour text: hexadecimal ARGB, no colour when unreadable.
juce::Colour SlotColour(const std::string& text)
{
    try
    {
        return ParseHexColour(text);
    }
    catch (const std::exception&)
    {
        return kNoColour;
    }
}

bool EndsWithSvg(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
}

} // namespace

Button::Button(const std::string& name, bool toggleMode) : SmartComponent(name), mToggleMode(toggleMode)
{
}

Button::~Button() = default;

Button::ToggleAttribute Button::GetToggleAttribute(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, node, style); };
    const auto text = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    const auto aliased = [&](const XmlAttribute* a) { return ApplyStringAliases(text(a), context.mStringConstants); };
    const std::string tag(node->name(), node->name_size());

    ToggleAttribute result;
    if (const XmlAttribute* a = attribute("img-path"))
    {
        const std::string base = aliased(a);
        const XmlAttribute* noHover = attribute("no-hover-img");
        const std::string hover = noHover != nullptr && GetBoolAttribute(noHover, "no-hover-img") ? "" : "Hover";
        result.imageOn = base + "On.png";
        result.imageOff = base + "Off.png";
        result.imageHoverOn = base + hover + "On.png";
        result.imageHoverOff = base + hover + "Off.png";
    }
    if (const XmlAttribute* a = attribute(kImgOn))
        result.imageOn = result.imageHoverOn = aliased(a);
    if (const XmlAttribute* a = attribute(kImgOff))
        result.imageOff = result.imageHoverOff = aliased(a);
    if (const XmlAttribute* a = attribute(kImgDisable))
        result.imageDisabled = aliased(a);
    if (const XmlAttribute* a = attribute(kImgHoverOff))
        result.imageHoverOff = aliased(a);
    if (const XmlAttribute* a = attribute(kImgHoverOn))
        result.imageHoverOn = aliased(a);
    if (const XmlAttribute* a = attribute("monostable"))
    {
        result.toggle = !GetBoolAttribute(a, "monostable");
        result.triggerOnMouseDown = !result.toggle;
    }
    if (const XmlAttribute* a = attribute("right-click-only"))
        result.rightClickOnly = GetBoolAttribute(a, "right-click-only");
    if (const XmlAttribute* a = attribute("istrigonmousedown"))
        result.triggerOnMouseDown = GetBoolAttribute(a, "istrigonmousedown");
    if (const XmlAttribute* a = attribute("text-active"))
        result.textOn = text(a);
    if (const XmlAttribute* a = attribute("icon-text-active"))
        result.iconTextOn = text(a);
    if (const XmlAttribute* a = attribute("text-glow-active"))
        result.glowFollowsState = GetBoolAttribute(a, "text-glow-active");
    if (const XmlAttribute* a = attribute("inner-shadow-active"))
    {
        const std::string kind = text(a);
        result.innerShadowOn = kind == "backlight" ? 1 : kind == "linear-backlight" ? 2 : 0;
    }
    const std::pair<const char*, juce::Colour*> colours[] = {
        {"text-color-active", &result.textColourOn},     {"text-color-hover", &result.textColourHover},
        {"bg-active-color", &result.backgroundColourOn}, {"border-active-color", &result.borderColourOn},
        {"border-hover-color", &result.borderColourHover}, {"hover-active-color", &result.hoverColourOn}};
    for (const auto& [name, colour] : colours)
    {
        const XmlAttribute* a = attribute(name);
        if (a == nullptr)
        {
            *colour = kNoColour;
            continue;
        }
        *colour = AColour::GetColourFromAttribute(a, context);
        if (IsNone(*colour))
            VTHROW(std::string("Cannot use transparentwhite colour for attribute ") + name + " on component " + tag
                   + "as it is the default value");
    }
    return result;
}

void Button::SetToggleAttributes(Button* button, const ToggleAttribute& attributes)
{
    const std::pair<const char*, const std::string*> images[] = {{kImgOn, &attributes.imageOn},
                                                                 {kImgOff, &attributes.imageOff},
                                                                 {kImgHoverOn, &attributes.imageHoverOn},
                                                                 {kImgHoverOff, &attributes.imageHoverOff},
                                                                 {kImgDisable, &attributes.imageDisabled}};
    for (const auto& [key, path] : images)
        if (!path->empty() && !button->AddImage(key, *path, true))
            VTHROW("Can't find image for button " + button->getName().toStdString());
    button->SetSizeFromImage(kImgOn);
    button->SetClickOnMouseDown(attributes.triggerOnMouseDown);

    const bool on = button->mState;
    button->mStateTextColours = true;
    button->mTextColourOn = attributes.textColourOn;
    if (on)
        button->ADrawable::SetForegroundColour(attributes.textColourOn);
    button->mTextColourHover = attributes.textColourHover;
    button->mStateBackgroundColours = true;
    button->mBackgroundColourOn = attributes.backgroundColourOn;
    if (on)
        button->mBackgroundColour = attributes.backgroundColourOn;
    button->mStateBorderColours = true;
    button->mBorderColourOn = attributes.borderColourOn;
    if (on)
        button->mBorderColour = attributes.borderColourOn;
    button->mBorderColourHover = attributes.borderColourHover;
    button->mTextOn = attributes.textOn;
    if (on)
        button->SmartComponent::SetText(attributes.textOn);
    button->mIconTextOn = attributes.iconTextOn;
    button->mRightClickOnly = attributes.rightClickOnly;
    button->mHoverColourOn = attributes.hoverColourOn;
    button->mGlowFollowsState = attributes.glowFollowsState;
    button->mTextGlow = on;
    button->mInnerShadowOn = attributes.innerShadowOn;
}

Button* Button::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ToggleAttribute attributes = GetToggleAttribute(node, context);
    auto button = std::make_unique<Button>(name, attributes.toggle);
    SetToggleAttributes(button.get(), attributes);
    return button.release();
}

void Button::SetToggleState(bool state, bool notify)
{
    const bool changes = state != mState;
    if (changes && !mTextOn.empty())
    {
        if (state)
        {
            mTextOff = GetText();
            SmartComponent::SetText(mTextOn);
        }
        else
            SmartComponent::SetText(mTextOff);
    }
    if (mStateTextColours)
        ADrawable::SetForegroundColour(state ? mTextColourOn : mTextColourOff);
    if (mStateBackgroundColours)
    {
        mBackgroundColour = state ? mBackgroundColourOn : mBackgroundColourOff;
        if (!mHoverColourSaved)
        {
            mSavedHoverColour = SmartComponent::GetBackgroundColour();
            mHoverColourSaved = true;
        }
        SetHoverColour(state ? (IsNone(mHoverColourOn) ? mBackgroundColourOn : mHoverColourOn) : mSavedHoverColour);
    }
    if (mStateBorderColours)
        mBorderColour = state ? mBorderColourOn : mBorderColourOff;
    if (mGlowFollowsState)
        mTextGlow = state;
    if (mBorderOn && GetBorderThicknessPixels() * mInnerShadowRadius > 0.0f)
        mInnerShadowKind = state ? mInnerShadowOn : mInnerShadowOff;

    if (changes)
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

std::string Button::StateKey(bool state) const
{
    const bool hovered = IsHovered();
    if (state)
        return hovered ? kImgHoverOn : kImgOn;
    return hovered ? kImgHoverOff : kImgOff;
}

juce::Image Button::GetStateImage(bool state) const
{
    if (!isEnabled() && HasImage(kImgDisable))
        return GetImage(kImgDisable);
    const std::string key = StateKey(state);
    return HasImage(key) ? GetImage(key) : juce::Image();
}

void Button::DrawImages(juce::Graphics& g, const juce::Image& image)
{
    const int w = getWidth();
    const int h = getHeight();
    if (image.isValid())
    {
        const auto drawImage = [&](bool fillAlpha) {
            g.drawImage(image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight(), fillAlpha);
        };
        drawImage(false);
        if (IsHovered() && !isMouseButtonDown() && isEnabled())
        {
            const juce::Colour hover = SmartComponent::GetBackgroundColour();
            if (hover.getAlpha() > 0)
            {
                g.setColour(hover);
                if (VelquinImageManager::IsImageFullyTransparent(image))
                    g.fillRect(0, 0, w, h);
                else
                    drawImage(true);
            }
        }
        if (!isEnabled())
        {
            // The disabled tint: the image again, then its shape in the disable colour.
            g.setColour(GetDisableColour());
            drawImage(false);
            drawImage(true);
        }
    }
    else
    {
        const std::string path = GetImageName(isEnabled() ? StateKey(mState) : std::string(kImgDisable));
        if (EndsWithSvg(path))
            if (juce::Drawable* drawable = VelquinImageManager::Instance().GetDrawable(path))
            {
                // The drawable is shared: its black is lent the text colour for this drawing only.
                g.setColour(mTextColour);
                drawable->replaceColour(juce::Colours::black, mTextColour);
                drawable->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
                drawable->replaceColour(mTextColour, juce::Colours::black);
            }
    }
    SmartComponent::Draw(g);
}

void Button::Draw(juce::Graphics& g)
{
    DrawImages(g, GetStateImage(mState));
}

void Button::PaintDisabledBackground(juce::Graphics& g)
{
    if (GetStateImage(mState).isValid() || isEnabled() || IsNone(GetDisableColour()))
        return;
    DrawBackground(g, false, IsHovered(), GetDisableColour(), false);
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::BailOutChecker alive(this);
    if (GetClickOnMouseDown() && (!mRightClickOnly || event.mods.isRightButtonDown()))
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
    if (!GetClickOnMouseDown() && mToggleMode && (!mRightClickOnly || event.mods.isRightButtonDown()))
        SetToggleState(!mState);
    if (!alive.shouldBailOut())
        SmartComponent::mouseUp(event);
}

void Button::mouseEnter(const juce::MouseEvent& event)
{
    if (!IsNone(mTextColourHover))
    {
        if (mStateTextColours && mState)
            ADrawable::SetForegroundColour(mTextColourOn);
        else if (isEnabled())
            ADrawable::SetForegroundColour(mTextColourHover);
        repaint();
    }
    if (!IsNone(mBorderColourHover))
    {
        if (mStateBorderColours && mState)
            mBorderColour = mBorderColourOn;
        else if (isEnabled())
            mBorderColour = mBorderColourHover;
        repaint();
    }
    if (HasImage(kImgHoverOff) && GetImageName(kImgHoverOff) != GetImageName(kImgOff))
        repaint();
    SmartComponent::mouseEnter(event);
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    const auto restoreBorder = [this] {
        mBorderColour = mStateBorderColours && mState ? mBorderColourOn : mBorderColourOff;
    };
    if (!IsNone(mTextColourHover))
    {
        ADrawable::SetForegroundColour(mStateTextColours && mState ? mTextColourOn : mTextColourOff);
        if (!IsNone(mBorderColourHover))
            restoreBorder();
        repaint();
    }
    else if (!IsNone(mBorderColourHover))
    {
        restoreBorder();
        repaint();
    }
    else if (!IsNone(SmartComponent::GetBackgroundColour()))
        repaint();
    else if (HasImage(kImgHoverOff) && GetImageName(kImgHoverOff) != GetImageName(kImgOff))
        repaint();
    SmartComponent::mouseExit(event);
}

bool Button::hitTest(int x, int y)
{
    const bool inside = juce::Component::hitTest(x, y);
    // The flag holds the attribute's negation: set, the whole rectangle takes clicks.
    if (GetAlphaHitTest())
        return inside;
    const juce::Image image = GetImage(mState ? kImgOn : kImgOff);
    if (image.isValid())
    {
        const int w = getWidth();
        const int h = getHeight();
        if (w <= 0 || h <= 0)
            return false;
        const auto px = static_cast<int>(std::floor(static_cast<double>(image.getWidth()) * x / w));
        const auto py = static_cast<int>(std::floor(static_cast<double>(image.getHeight()) * y / h));
        const bool within = px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight();
        const float alpha = within ? static_cast<float>(image.getPixelAt(px, py).getAlpha()) / 255.0f : 0.0f;
        if (alpha < GetAlphaHitTestThreshold())
            return false;
    }
    else if (mBackgroundColour.getAlpha() == 0)
        return false;
    return inside;
}

void Button::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled() && HasImage(kImgDisable))
        return;
    if (HasImage(StateKey(mState)))
        return;
    SetForegroundFill(isEnabled() ? mEnabledForegroundColour : GetDisableColour());
    repaint();
}

void Button::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The XML's look is the off look; an "on" colour not given is the same.
    mTextColourOff = mTextColour;
    if (IsNone(mTextColourOn))
        mTextColourOn = mTextColour;
    mBackgroundColourOff = mBackgroundColour;
    if (IsNone(mBackgroundColourOn))
        mBackgroundColourOn = mBackgroundColour;
    mBorderColourOff = mBorderColour;
    if (IsNone(mBorderColourOn))
        mBorderColourOn = mBorderColour;
    mEnabledForegroundColour = GetForegroundFill();
    if (mBorderOn && GetBorderThicknessPixels() * mInnerShadowRadius > 0.0f)
    {
        mInnerShadowOff = mInnerShadowKind;
        if (mState)
            mInnerShadowKind = mInnerShadowOn;
    }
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
    // A colour slot sets the state colour, and the drawable's colour while that state shows.
    const auto colourSlot = [this, &name](juce::Colour Button::*target, bool Button::*flag, bool whenOn,
                                          auto apply) {
        RegisterSlot<void(const std::string&)>(name, [this, target, flag, whenOn, apply](const std::string& text) {
            this->*target = SlotColour(text);
            if (flag != nullptr)
                this->*flag = true;
            if (mState == whenOn)
                apply(this->*target);
            repaint();
        });
    };
    const auto textColour = [this](juce::Colour c) { ADrawable::SetForegroundColour(c); };
    const auto background = [this](juce::Colour c) { mBackgroundColour = c; };
    const auto border = [this](juce::Colour c) { mBorderColour = c; };
    if (name == "SwitchOn")
        RegisterSlot<void()>(name, [this] { SetToggleState(true); });
    else if (name == "SwitchOff")
        RegisterSlot<void()>(name, [this] { SetToggleState(false); });
    else if (name == "InverseToggleState")
        RegisterSlot<void()>(name, [this] { SetToggleState(!mState); });
    else if (name == "ChangeToggleState")
        RegisterSlot<void(int)>(name, [this](int value) { SetToggleState(value != 0); });
    else if (name == "ChangeToggleStateReversed")
        RegisterSlot<void(int)>(name, [this](int value) { SetToggleState(value == 0); });
    else if (name == "ChangeToggleStateBasedOnMiddle")
        RegisterSlot<void(double)>(name, [this](double value) { SetToggleState(value > 0.5); });
    else if (name == "SetTextActive" || name == "SetTextInactive")
    {
        const bool whenOn = name == "SetTextActive";
        RegisterSlot<void(const std::string&)>(name, [this, whenOn](const std::string& text) {
            (whenOn ? mTextOn : mTextOff) = text;
            if (mState == whenOn)
                SmartComponent::SetText(text);
            repaint();
        });
    }
    else if (name == "SetTextColorActive")
        colourSlot(&Button::mTextColourOn, &Button::mStateTextColours, true, textColour);
    else if (name == "SetTextColorInactive")
        colourSlot(&Button::mTextColourOff, nullptr, false, textColour);
    else if (name == "SetBackgroundColorActive")
        colourSlot(&Button::mBackgroundColourOn, &Button::mStateBackgroundColours, true, background);
    else if (name == "SetBackgroundColorInactive")
        colourSlot(&Button::mBackgroundColourOff, nullptr, false, background);
    else if (name == "SetBorderColorActive")
        colourSlot(&Button::mBorderColourOn, &Button::mStateBorderColours, true, border);
    else if (name == "SetBorderColorInactive")
        colourSlot(&Button::mBorderColourOff, nullptr, false, border);
    else if (name == "DisplayHoverImage")
        RegisterSlot<void(int)>(name, [this](int value) {
            SetForcedHover(value > 0);
            repaint();
        });
    else
        return SmartComponent::CreateSlot(name);
    return true;
}

} // namespace Velquin::JuceVelquinLib
