#pragma once
// Assigns nodes (each a discrete parameter whose item is its link group, 0 to 4, shown by components) to
// groups by clicks in edit mode: a click puts the node into the current group or takes it out. The
// components show their node's group by the colour and dash of their border; signals tell which groups
// are empty. Node parameters of more than five items are refused at build; groups outside 0..4 given to
// the slots are ignored, logged. Components that go are forgotten; it leaves the others when it goes.
// Every write is one host gesture (begin, set, end).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// The link groups: 0 (none) to 4, and the border colour of each (AARRGGBB).
namespace LinkGroups {
inline constexpr std::int32_t kCount = 5;
inline constexpr std::array<std::uint32_t, kCount> kColours = {0xFF5E5E62u, 0xFF28C897u, 0xFFEC9CF9u, 0xFF46C6F5u,
                                                               0xFFFF9187u};
inline bool Valid(std::int32_t group)
{
    return group >= 0 && group < kCount;
}
} // namespace LinkGroups

struct GroupNode
{
    std::int32_t paramId = -1;
    std::vector<DeclarativeUI::SmartComponent*> components; // null once gone
};

class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Signals,
                        public DeclarativeUI::Slots
{
public:
    static constexpr float kAssignedDash = -1.0f;
    static constexpr float kUnassignedDash = 2.0f;

    // Throws CException for a node without a parameter or with one of more than five items, and an unknown
    // component.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    GroupDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    std::vector<GroupNode> nodes);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void UpdateViewFromModel(std::int32_t paramId) override;

    void SetCurrentGroup(std::int32_t group);
    void SetEditMode(std::int32_t mode);
    void ClearGroup(std::int32_t group);
    void RefreshEmptyness();

    std::int32_t GetCurrentGroup() const { return mCurrentGroup; }
    bool IsEditMode() const { return mEditMode; }

private:
    std::int32_t GroupOf(const GroupNode& node);
    void SetBorder(DeclarativeUI::SmartComponent& component, std::uint32_t colour, float dash);
    void RefreshDisplay();
    void Write(std::int32_t paramId, float value);

    std::vector<GroupNode> mNodes;
    std::array<std::int32_t, LinkGroups::kCount> mCounts{};
    std::int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    boost::signals2::signal<void(int, int)> mGroupChanged;
    boost::signals2::signal<void(int)> mSelectGroup;
    boost::signals2::signal<void(int)> mGroupIsEmpty;
    boost::signals2::signal<void(int)> mGroupIsNonEmpty;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
