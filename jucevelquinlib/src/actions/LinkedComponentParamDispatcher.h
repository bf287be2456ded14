#pragma once
// Makes numbered parameters follow one of them, the master: each member is linked or unlinked at run time;
// a linked member follows the master's moves by the same amount, keeps its offset to the master, or takes
// the master's value. In signal mode it emits "lcpd_updateparam" instead of setting the followers; a direct
// set is one host gesture (begin, set, end).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    struct Options
    {
        bool signalMode = false;
        bool absoluteLink = false;
        bool keepDiff = false;
    };

    // Throws CException for a missing param_prefix or params_count and a member name that names no parameter.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    LinkedComponentParamDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::int32_t>& members, const Options& options);

    // Status 0 unlinks, 1 links, 3 makes master; a position outside the members is ignored, logged.
    void SetMemberStatus(std::int32_t position, std::int32_t status);
    void OnMasterChanged(std::int32_t paramId, float value);
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    std::int32_t GetMaster() const { return mMaster; }
    bool IsLinked(std::int32_t paramId) const { return mLinked.count(paramId) != 0; }

private:
    float ValueOf(std::int32_t paramId);

    std::int32_t mMaster = -1;
    std::unordered_map<std::int32_t, float> mLinked;
    Options mOptions;
    float mReference = -1.0f;
    bool mBusy = false;
    boost::signals2::signal<void(int, float)> mUpdateParam;
};

} // namespace Velquin::JuceVelquinLib
