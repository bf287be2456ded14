#pragma once
// Links parameters by group: when one changes, every other member of its group (1 to 4; 0 links nothing)
// follows, taking its value (copy) or moving by the same amount (offset, where each member keeps an
// unlimited snapshot so that a member held at 0 or 1 comes back). The groups come through
// "ChangeGroupValue"; a suspend key or "SuspendLinks" stops the propagation. Positions outside the members
// and groups outside 0..4 are ignored, logged. Every write is one host gesture (begin, set, end).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Slots
{
public:
    enum Mode : std::int32_t
    {
        kCopy = 0,
        kOffset = 1,
    };
    enum SuspendKey : std::int32_t
    {
        kNoKey = 0,
        kAlt = 1,
        kCtrlCmd = 2,
        kShift = 3,
    };

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    ViewLinkedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::int32_t>& ids, Mode mode, SuspendKey key);

    void SetMemberGroup(std::int32_t position, std::int32_t group);
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    std::int32_t GetMemberGroup(std::size_t position) const { return mMembers[position].group; }

private:
    struct Member
    {
        std::int32_t paramId = -1;
        std::int32_t group = 0;
        float snapshot = 0.0f; // offset mode: the value as last seen, possibly outside 0..1
    };

    float ValueOf(std::int32_t paramId);
    bool SuspendKeyHeld() const;

    Mode mMode;
    std::vector<Member> mMembers;
    bool mBusy = false;
    SuspendKey mSuspendKey;
    bool mSuspended = false;
};

} // namespace Velquin::JuceVelquinLib
