#include "jucevelquinlib/src/widgets/DraggablePoint.h"

#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr int kHoverTimerMs = 20;
constexpr float kRingDiameter = 23.4f;

juce::Colour WithAlphaByte(juce::Colour colour, juce::uint8 alpha)
{
    return colour.withAlpha(alpha);
}

} // namespace

// ---- Point look ----

void DraggablePoint::ReadPointAttributes(PointLook& look, const XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(UIBuilderUtils::GetAttribute("predefined-style", node, nullptr),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto text = [&](const char* name) {
        return UIBuilderUtils::GetStringAttribute(name, node, style, std::string(), context.mStringConstants);
    };
    const auto flag = [&](const char* name) {
        const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
        return attribute != nullptr && GetBoolAttribute(attribute, node->name());
    };
    const std::string shape = UIBuilderUtils::GetAttribute("pt-shape", node, style) != nullptr ? text("pt-shape")
                                                                                               : "circle";
    if (shape == "circle")
        look.shape = 0;
    else if (shape == "square")
        look.shape = 1;
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("pt-color", node, style))
        look.colour = AColour::GetColourFromAttribute(colour, context);
    look.image = text("pt-img");
    const XmlAttribute* fill = UIBuilderUtils::GetAttribute("pt-fill", node, style);
    look.fill = fill != nullptr && GetBoolAttributeWithConstants(fill, node->name(), context.mNumberConstants);
    look.circled = flag("circled-pt");
    look.displayImage = flag("diplay-pt-img");
    look.displayOnHover = flag("display-pt-on-hover");
    look.displayShadow = flag("display-pt-shadow");
}

// ---- Draggable point ----

DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> centre)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    mBaseSize = 26;
    setBounds(0, 0, mBaseSize, mBaseSize);
    SetCenterPosition(centre.x, centre.y);
    setRepaintsOnMouseActivity(true);
    mTextDisplayed = false;
    if (mOwner != nullptr)
        ApplyLook(mOwner->mPointLook);
}

DraggablePoint::~DraggablePoint()
{
    stopTimer();
}

void DraggablePoint::SetCenterPosition(int x, int y)
{
    if (const auto* owner = dynamic_cast<const juce::Component*>(mOwner);
        owner != nullptr && owner->getWidth() > 0 && owner->getHeight() > 0)
    {
        mRelativeX = static_cast<float>(x) / static_cast<float>(owner->getWidth());
        mRelativeY = static_cast<float>(y) / static_cast<float>(owner->getHeight());
    }
    const int w = getWidth();
    setBounds(x - w / 2, y - w / 2, w, getHeight());
}

void DraggablePoint::SetCenterX(int x)
{
    if (const auto* owner = dynamic_cast<const juce::Component*>(mOwner); owner != nullptr && owner->getWidth() > 0)
        mRelativeX = static_cast<float>(x) / static_cast<float>(owner->getWidth());
    setBounds(x - getWidth() / 2, getY(), getWidth(), getHeight());
}

void DraggablePoint::SetCenterY(int y)
{
    if (const auto* owner = dynamic_cast<const juce::Component*>(mOwner); owner != nullptr && owner->getHeight() > 0)
        mRelativeY = static_cast<float>(y) / static_cast<float>(owner->getHeight());
    setBounds(getX(), y - getWidth() / 2, getWidth(), getHeight());
}

void DraggablePoint::ApplyLook(const PointLook& look)
{
    mShape = look.shape;
    const auto change = [this](auto& member, const auto& value) {
        if (member != value)
        {
            member = value;
            repaint();
        }
    };
    change(mFill, look.fill);
    change(mColour, look.colour);
    change(mCircled, look.circled);
    if (!look.image.empty())
        AddImage("bg-image", look.image, false);
    change(mDisplayImage, look.displayImage);
    mDisplayOnHover = look.displayOnHover;
    mDisplayShadow = look.displayShadow;
    repaint();
}

void DraggablePoint::SetCircled(bool circled)
{
    if (mCircled != circled)
    {
        mCircled = circled;
        repaint();
    }
}

void DraggablePoint::SetDisplayImage(bool display)
{
    if (mDisplayImage != display)
    {
        mDisplayImage = display;
        repaint();
    }
}

juce::Point<int> DraggablePoint::Clamped(juce::Point<int> centre) const
{
    const auto* owner = dynamic_cast<const juce::Component*>(mOwner);
    if (owner == nullptr)
        return centre;
    return {std::clamp(centre.x, 0, std::max(0, owner->getWidth())), std::clamp(centre.y, 0, std::max(0, owner->getHeight()))};
}

void DraggablePoint::mouseEnter(const juce::MouseEvent& e)
{
    mOwner->OnPointEntered(this, mIndex, e);
    mGrowing = true;
    if (!isTimerRunning())
        startTimer(kHoverTimerMs);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& e)
{
    mOwner->OnPointExited(this, mIndex, e);
    mShrinking = true;
    if (!isTimerRunning())
        startTimer(kHoverTimerMs);
}

void DraggablePoint::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    mDragStart = GetCentre();
    mOwner->OnPointPressed(this, mIndex, Clamped(mDragStart), e);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    const juce::Point<int> centre = mDragStart + juce::Point<int>(e.getDistanceFromDragStartX(),
                                                                  e.getDistanceFromDragStartY());
    mOwner->OnPointDragged(this, mIndex, Clamped(centre), e);
}

void DraggablePoint::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    mOwner->OnPointReleased(this, mIndex, Clamped(GetCentre()), e);
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& e)
{
    mOwner->OnPointDoubleClicked(this, mIndex, e);
}

bool DraggablePoint::hitTest(int, int)
{
    return isEnabled();
}

void DraggablePoint::UpdateChildrenBounds()
{
    mDiameter = static_cast<float>(getHeight()) / static_cast<float>(mBaseSize) * kRestDiameter;
}

void DraggablePoint::timerCallback()
{
    const float s = static_cast<float>(getHeight()) / static_cast<float>(mBaseSize);
    if (mGrowing)
    {
        mDiameter += 1.0f;
        if (mDiameter > kHoverDiameter * s)
        {
            mDiameter = kHoverDiameter * s;
            mGrowing = false;
        }
    }
    else if (mShrinking)
    {
        mDiameter -= 1.0f;
        if (mDiameter < kRestDiameter * s)
        {
            mDiameter = kRestDiameter * s;
            mShrinking = false;
        }
    }
    if (!mGrowing && !mShrinking)
        stopTimer();
    repaint();
}

void DraggablePoint::Draw(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = h / static_cast<float>(mBaseSize);
    const float d = mDiameter;
    const float t = mLineThickness * s;
    const float o = (w - d) / 2.0f;
    const bool over = isMouseOver();
    if (mDisplayOnHover && !over)
        return;
    if (mDisplayShadow && mColour.getAlpha() != 0)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::black, w / 2.0f, h / 2.0f,
                                               juce::Colours::transparentBlack, 0.0f, h / 2.0f, true));
        g.fillRect(0.0f, 0.0f, w, h);
    }
    const juce::Colour outline = mColour;
    const juce::Colour fill = mFill ? mColour : WithAlphaByte(mColour, over ? 0x99 : 0x4C);
    const juce::Image image = GetImage("bg-image");
    if (mShape == 0)
    {
        if (image.isValid() && mDisplayImage)
        {
            const float big = d + 2.0f * t;
            const float q = (w - big) / 2.0f;
            juce::Graphics::ScopedSaveState state(g);
            juce::Path clip;
            clip.addEllipse(q, q, big, big);
            g.reduceClipRegion(clip);
            g.drawImage(image, static_cast<int>(std::floor(q)), static_cast<int>(std::floor(q)),
                        static_cast<int>(std::ceil(big)), static_cast<int>(std::ceil(big)), 0, 0, image.getWidth(),
                        image.getHeight());
        }
        else
        {
            g.setColour(outline);
            g.drawEllipse(o, o, d, d, t);
            g.setColour(fill);
            g.fillEllipse(o, o, d, d);
        }
        if (mCircled)
        {
            const float ring = kRingDiameter * s;
            g.setColour(WithAlphaByte(outline, 0x99));
            g.drawEllipse((w - ring) / 2.0f, (w - ring) / 2.0f, ring, ring, t * 2.0f / 3.0f);
        }
    }
    else if (mShape == 1)
    {
        if (image.isValid())
        {
            g.drawImage(image, static_cast<int>(o), static_cast<int>(o), static_cast<int>(d), static_cast<int>(d), 0, 0,
                        image.getWidth(), image.getHeight());
        }
        else
        {
            g.setColour(outline);
            g.drawRect(o, o, d, d, t);
            g.setColour(fill);
            g.fillRect(o, o, d, d);
        }
    }
    if (mTextDisplayed)
    {
        g.setColour(mColour);
        g.setFont(GetFont().withHeight(0.8f * d));
        g.drawFittedText(GetText(), 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1, 0.0f);
    }
}

// ---- Randomness marker ----

RandomnessMarker::RandomnessMarker(const std::string& name, int index, juce::Point<int> centre)
    : SmartComponent(name), mIndex(index)
{
    setCentrePosition(centre);
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::SetHighlighted(bool highlighted)
{
    if (mHighlighted != highlighted)
    {
        mHighlighted = highlighted;
        repaint();
    }
}

void RandomnessMarker::SetColour(juce::Colour colour)
{
    if (mColour != colour)
    {
        mColour = colour;
        repaint();
    }
}

void RandomnessMarker::SetPointDiameter(int diameter)
{
    mPointDiameter = diameter;
    repaint();
}

void RandomnessMarker::SetRandomX(float amount)
{
    mRandomX = amount;
    repaint();
}

void RandomnessMarker::SetRandomY(float amount)
{
    mRandomY = amount;
    repaint();
}

void RandomnessMarker::Draw(juce::Graphics& g)
{
    if (mRandomX == 0.0f && mRandomY == 0.0f)
        return;
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float D = static_cast<float>(mPointDiameter);
    const float a = mHighlighted ? 0.5f : 0.3f;
    const juce::Colour solid = mColour.withAlpha(static_cast<juce::uint8>(a * 255.996f));
    const juce::Colour clear = mColour.withAlpha(static_cast<juce::uint8>(0));
    const float cx = W / 2.0f;
    const float cy = H / 2.0f;
    const auto wedge = [&](juce::Point<float> apex, float from, float to, const juce::AffineTransform& mirror) {
        juce::Path path;
        path.startNewSubPath(apex);
        path.addCentredArc(cx, cy, D / 2.0f, D / 2.0f, 0.0f, from, to, false);
        path.closeSubPath();
        g.setGradientFill(juce::ColourGradient(solid, cx, cy, clear, apex.x, apex.y, false));
        g.fillPath(path);
        path.applyTransform(mirror);
        g.fillPath(path);
    };
    if (H * mRandomY > D)
        wedge({cx, (H - H * mRandomY) / 2.0f}, -juce::MathConstants<float>::pi / 4.0f,
              juce::MathConstants<float>::pi / 4.0f, juce::AffineTransform::verticalFlip(H));
    if (D < W * mRandomX)
        wedge({(W - W * mRandomX) / 2.0f, cy}, -3.0f * juce::MathConstants<float>::pi / 4.0f,
              -juce::MathConstants<float>::pi / 4.0f,
              juce::AffineTransform::rotation(juce::MathConstants<float>::pi, cx, cy));
}

} // namespace Velquin::JuceVelquinLib
