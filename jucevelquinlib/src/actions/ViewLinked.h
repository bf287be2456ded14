#pragma once
// Keeps a list of parameters in step: when one changes, the others take its value ("notified"), or stay
// non-decreasing along the list ("increasing", "discrete-increasing"). The link is switched through a
// slot (ViewLinked) or follows a control parameter (ViewLinkedControlled: linked while it is above 0);
// switching applies the link affinity (min, max, reset) and the resets on unlinking. Nothing moves while a
// preset loads. Every write is one host gesture (begin, set, end); a busy flag turns away the echoes.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
class ParametersAttributes;
} // namespace DeclarativeUI

class IPresetManager;

class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::Signals
{
public:
    enum SynchronousMode : std::int32_t
    {
        kNotified = 0,
        kIncreasing = 1,
        kDiscreteIncreasing = 2,
    };
    enum LinkAffinity : std::int32_t
    {
        kMin = 0,
        kMax = 1,
        kReset = 2,
        kNone = 3,
    };

    // "view_linked": throws CException for an unknown mode or affinity, a discrete-increasing link over a
    // parameter that is not discrete, a reset position outside the list and a condition without idx.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);
    static SynchronousMode GetSynchronousModeFromXml(const XmlNode* node);

    ViewLinked(const std::string& name, IPresetManager* presets, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<std::int32_t>& ids, SynchronousMode mode);

    void ToggleLinkedViewActive(std::int32_t value);
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    bool IsLinked() const { return mLinked; }

protected:
    // Steps 1 and 3 to 7 of the creation, on a constructed link.
    static void ReadOptions(ViewLinked& link, const XmlNode* node, bool startUnlinked);
    static bool StartsUnlinked(const XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    bool mBusy = false;
    std::vector<std::int32_t> mLinkedIds;
    IPresetManager* mPresets;

private:
    void Propagate(std::int32_t paramId);
    float ValueOf(std::int32_t paramId);
    void Write(std::int32_t paramId, float value, bool notify);

    LinkAffinity mAffinity = kNone;
    std::vector<bool> mResetOnUnlink;
    SynchronousMode mMode;
    bool mLinked = true;
    bool mIgnoreCondition = false;
    bool mIgnoring = false;
    std::int32_t mConditionIndex = 0;
    boost::signals2::signal<void(int)> mIsLinkedAlready;
};

class ViewLinkedControlled : public ViewLinked
{
public:
    // "view_linked_controlled": as ViewLinked, and a std::runtime_error without a control parameter of its own.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    ViewLinkedControlled(const std::string& name, IPresetManager* presets,
                         DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids,
                         SynchronousMode mode, std::int32_t controlId);

    void UpdateViewFromModel(std::int32_t paramId) override;

private:
    std::int32_t mControlId;
};

} // namespace Velquin::JuceVelquinLib
