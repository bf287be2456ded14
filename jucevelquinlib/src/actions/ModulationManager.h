#pragma once
// Routes modulation sources (source buttons) to destinations (sliders with a modulation display). The
// routing lives in matrices of parameters, one cell per source and destination and kind (amount, activated,
// sidechain, sidechain amount: first + S x d + s); the manager only decides which cells the widgets show and
// edit. A selected source rebinds every destination slider to that source's cells; a selected destination
// rebinds every source's widgets to its cells. It previews hovered sources and destinations after 50 ms,
// offers a remove menu on a destination's select button, and forwards group slots and combines group
// signals over its widgets.
// Cells are read and written through the manager's own binding entries, rebound to the cell first; a cell
// id that names no parameter leaves every binding as it was. Every write is a gesture of its own.
// Widgets that go are forgotten; a menu answered after the manager went does nothing.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ButtonControlled;
class ModulationManagerDest;
class SignalDispatcher;

// A widget the manager reaches while it lives.
struct ModulationWidget
{
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
    DeclarativeUI::IViewControlled* view = nullptr;

    DeclarativeUI::IViewControlled* Get() const { return component != nullptr ? view : nullptr; }
};

struct ModulationSource
{
    std::uint64_t index = 0;
    juce::Component::SafePointer<ButtonControlled> button;
    ModulationWidget amount;
    ModulationWidget sidechain;
    ModulationWidget sidechainAmount;
    ModulationWidget activated;
    std::int32_t group = 0;
    std::int32_t sidechainAmountParamIndex = 0;
};

struct ModulationDestination
{
    std::uint64_t index = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
    DeclarativeUI::IViewControlled* controlled = nullptr;
    ModulationManagerDest* destination = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> select;
    bool onlyOneSource = false;
    std::array<std::int32_t, 3> groups{0, 0, 0};

    // The slider's binding and modulation interface while the slider lives.
    DeclarativeUI::IViewControlled* Controlled() const { return component != nullptr ? controlled : nullptr; }
    ModulationManagerDest* Dest() const { return component != nullptr ? destination : nullptr; }
};

struct ModulationGroupMember
{
    std::int32_t group = 0;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
};

struct ModulationManagerAttributes
{
    bool hoverOnSource = false;
    bool signalAssignedToDest = false;
    std::vector<ModulationDestination> destinations;
    std::vector<ModulationSource> sources;
    std::vector<ModulationGroupMember> members;
    std::uint64_t destinationCount = 0;
    std::uint64_t sourceCount = 0;
    juce::Colour assignedColour{0x00FFFFFFu};
    juce::Colour defaultColour{0x00FFFFFFu};
    bool useColours = false;
    bool allowRemovePopup = false;
};

class ModulationManager : public ModulationManagerAttributes,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlledWithParamList,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public juce::MultiTimer
{
public:
    // Positions of the roles in the binding's role list.
    enum Role : std::size_t
    {
        kFirstAmount = 0,
        kCurrentSource,
        kCurrentDest,
        kFirstActivated,
        kFirstDestAssigned,
        kFirstSidechain,
        kFirstSidechainAmount,
        kRoleCount
    };
    static constexpr int kSourceHoverTimer = 0;
    static constexpr int kDestHoverTimer = 1;
    static constexpr int kHoverDelayMs = 50;

    // Throws CException with the creation errors of the widgets, counts, colours, groups and connections.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    ModulationManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      DeclarativeUI::ParamListSpec&& spec, ModulationManagerAttributes&& attributes);
    ~ModulationManager() override;

    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateViewFromModelValue(std::int32_t, float) override {}

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void timerCallback(int timerId) override;
    // The hover preview the timer shows.
    void ShowHovered(int timerId);

    void ShowSource(std::int32_t source);
    void ShowDestination(std::int32_t destination);
    // Lists the sources that modulate the entry's destination and offers to remove them (a menu that
    // answers later).
    void ShowRemovePopup(const ModulationDestination& entry);

    // The cell of a kind (a role holding a first id) for source s and destination d; -1 (logged) when the
    // kind has no first id or an index is out of range.
    std::int32_t CellId(Role kind, std::int64_t source, std::int64_t destination) const;

    std::int32_t GetCurrentSource() const { return mCurrentSource; }
    std::int32_t GetCurrentDestination() const { return mCurrentDestination; }
    std::int32_t GetHoveredSource() const { return mHoveredSource; }
    std::int32_t GetHoveredDestination() const { return mHoveredDestination; }

    // Group slots and signals over the members of groups (sources, destinations, "misc" members).
    void CreateGroupSlot(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    void CreateGroupSignal(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

private:
    void Construct();
    float NeutralAmount(std::int64_t destination);
    std::int32_t SelectionIndex(std::int32_t paramId);
    // The manager's entry of that kind rebound to the cell; false (nothing rebound) for no cell.
    bool BindCell(Role kind, std::int32_t cellId);
    float ReadCell(Role kind, std::int32_t cellId, float fallback);
    void WriteCell(Role kind, std::int32_t cellId, float value);
    void WriteSelection(std::int32_t paramId, float value);
    void SetButtonColour(ButtonControlled& button, bool assigned);
    void SignalAssignedSources(std::int64_t destination, float neutral);
    void OnAmountChanged(std::int32_t paramId, float value);
    void OnSidechainChanged(Role kind, std::int32_t paramId);
    void ConnectSourceSignal(const ModulationWidget& widget, const char* slot, const std::string& error);
    std::vector<DeclarativeUI::SmartComponent*> GroupMembers(const std::vector<std::int32_t>& groups) const;
    void ApplyRemoval(std::int64_t destination, const std::vector<std::int64_t>& sources, float neutral);

    std::int32_t mCurrentSource = -1;
    std::int32_t mCurrentDestination = -1;
    std::int32_t mHoveredSource = -1;
    std::int32_t mHoveredDestination = -1;
    // The role ids as given: the manager's own entries move from cell to cell.
    std::array<std::int32_t, kRoleCount> mRoleIds{};
    boost::signals2::signal<void(int)> mFocusedSource;
    boost::signals2::signal<void(int)> mHoveredDest;
    boost::signals2::signal<void(int, int)> mSourceAssignedToCurrentDest;
    std::vector<std::unique_ptr<SignalDispatcher>> mGroupDispatchers;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> mGroupSignals;
    ActionListening mListening{*this};
    // Menus that answer after the manager went see it expired.
    std::shared_ptr<ModulationManager*> mAlive;
};

} // namespace Velquin::JuceVelquinLib
