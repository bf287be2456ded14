#pragma once
// The grip in the lower right corner of its parent ("resizablecornercomponent"): dragging it resizes the
// parent within minimum sizes, a maximum height scaled with the GUI and the room left down to the lower
// edge of the screen area; "mode" locks one direction or keeps the parent's aspect ratio. The grip follows
// the corner whenever the parent changes size. Without a smart component as parent it only draws.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// The limits in force during one drag; an aspect ratio of 0 or less leaves the ratio free.
struct SizeLimits
{
    static constexpr std::int32_t kNoLimit = 1073741823;

    std::int32_t minWidth = 0;
    std::int32_t maxWidth = kNoLimit;
    std::int32_t minHeight = 0;
    std::int32_t maxHeight = kNoLimit;
    double aspectRatio = 0.0;

    // Clamps `bounds` to the limits (a minimum above its maximum wins), then, with a ratio, lets the side
    // that moved relatively less follow the other one.
    void Apply(juce::Rectangle<int>& bounds, juce::Rectangle<int> previous) const;
};

class ResizableCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum class Mode
    {
        kFree,
        kUniform,
        kVertical,
        kHorizontal,
    };

    // The factory of "resizablecornercomponent"; the evaluator's CException for a bad number.
    static ResizableCornerComponent* Create(XmlNode* node, const std::string& name,
                                            DeclarativeUI::XmlBuildContext& context);

    ResizableCornerComponent(const std::string& name, Mode mode, std::int32_t minWidth, std::int32_t minHeight,
                             std::int32_t maxHeight);
    ~ResizableCornerComponent() override;

    // The limits for a drag at that GUI scale with `room` pixels below the parent's top.
    SizeLimits LimitsFor(float scale, std::int32_t room) const;
    // The union of the displays' user areas.
    static juce::Rectangle<int> ScreenArea();
    // Pixels from a parent's screen top down to the lower edge of `screen`; no limit when no display is
    // known (a headless run), which would otherwise squash the parent to nothing.
    static std::int32_t RoomBelow(std::int32_t screenTop, juce::Rectangle<int> screen);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* parent) override;

    Mode GetMode() const { return mMode; }
    const SizeLimits& GetLimits() const { return mLimits; }
    const std::string& GetAttachedComponentName() const { return mAttachedName; }
    void SetAttachedComponentName(const std::string& name) { mAttachedName = name; }

private:
    DeclarativeUI::SmartComponent* SmartParent() const;

    std::string mAttachedName;
    juce::Rectangle<int> mStartBounds;
    Mode mMode = Mode::kFree;
    std::int32_t mMinWidth = 0;
    std::int32_t mMinHeight = 0;
    std::int32_t mMaxHeight = SizeLimits::kNoLimit;
    SizeLimits mLimits;
    // The parent this grip listens to, to leave it even once it is no longer the parent.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mWatched;
};

} // namespace Velquin::JuceVelquinLib
