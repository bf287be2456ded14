#pragma once
// The base of the richer level meters ("softvumeter", "imagevumeter"): a smart component bound to one
// parameter carrying a level. It turns the level into a bar position, lets the bar rise at once and fall
// at the release speed, and holds a peak for a while before it falls too, on a 40 ms timer of its own.
// The component factory builds a meter through Build, which reads its attributes and images.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class IVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kStepMs = 40;

    IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId)
        : SmartComponent(name), IViewControlled(generator, paramId, this)
    {
    }
    ~IVuMeter() override { stopTimer(); }

    // The factory's steps for both meters: the bound parameter, the meter, its attributes. Throws
    // CException; the caller owns the result.
    template <typename Meter>
    static Meter* Build(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
    {
        auto meter = std::make_unique<Meter>(name, BoundParameter(node, name, context));
        meter->ReadAttributes(node, context);
        return meter.release();
    }

    // Reads the meter's attributes (then each view's own, and its images); throws CException.
    virtual void ReadAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    // Whether a change of the shown position (or of the peak's) can be seen.
    virtual bool NeedsRepaint(float oldPosition, float newPosition, bool peak) const = 0;
    virtual void OnLevelChanged() {}
    virtual void OnPeakChanged() {}
    // 0 empty, 1 full scale; above 1 for levels above full scale.
    virtual float MapLevelToPosition(float level);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void timerCallback() override;

    float GetTargetPosition() const { return mTargetPosition; }
    float GetDisplayedPosition() const { return mDisplayedPosition; }
    float GetPeakPosition() const { return mPeakPosition; }
    bool IsPeakEnabled() const { return mPeakEnabled; }
    std::int32_t GetReleaseSteps() const { return mReleaseSteps; }

protected:
    enum MappingKind : std::int32_t
    {
        kPpm = 0,
        kParam = 1,
    };

    // The meter's constructor takes the generator and id from here.
    struct Binding
    {
        DeclarativeUI::IParameterControllerGenerator* generator = nullptr;
        std::int32_t id = -1;
    };
    IVuMeter(const std::string& name, const Binding& binding) : IVuMeter(name, binding.generator, binding.id) {}

    // Coordinate of a position along the bar of length `length`, as the bar grows.
    float Along(float position, float length) const;
    float BarLength() const { return static_cast<float>(mVertical ? getHeight() : getWidth()); }

    std::int32_t mMappingKind = kPpm;
    bool mVertical = true;
    std::int32_t mReleaseSteps = 0;
    std::int32_t mPeakHoldSteps = 0;
    std::int32_t mPeakCursorSize = 0;
    bool mInvert = false;
    float mTargetPosition = 0.0f;
    float mDisplayedPosition = 0.0f;
    float mPeakPosition = 0.0f;
    std::int32_t mHoldCounter = 0;
    bool mPeakEnabled = false;
    float mCursorFraction = 0.1f;

private:
    static Binding BoundParameter(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    void Step();
    // The next position of a bar (or peak) above the target: one release step down, never below it.
    float Fall(float position) const;
};

} // namespace Velquin::JuceVelquinLib
