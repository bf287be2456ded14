#pragma once
// Forwards the calls of its own slots to the slots of its children (components, actions or placeholders):
// to the child of an index, to every child, to the single child with the index added, re-indexed or
// dropped, or through an And/Or over several inputs. The mode ("slot_transfered") fixes the slots and the
// signature every child must have.
// Each child is reached through a connection of the dispatcher's own that expires with the child, so a call
// after a child went skips that child.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class SignalDispatcher : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    // Throws CException for a missing mode, an unknown child, target or slot, a slot of the wrong signature
    // and every rule of the mode.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    SignalDispatcher(const std::string& name, const std::string& mode, std::int32_t generatedSlots,
                     std::vector<std::string> arguments);
    ~SignalDispatcher() override;

    // A null target is a placeholder: it holds an index and does nothing.
    void AddTarget(DeclarativeUI::Slots* target, const std::string& targetName, const std::string& slotName);
    // Once, after the last target: checks the mode's rules, binds the targets, registers the slots.
    void CreateSlots();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // The "arguments" text split on ",": a leading "," skipped, empty pieces kept.
    static std::vector<std::string> SplitArguments(const std::string& text);

private:
    struct DispatchTarget
    {
        DeclarativeUI::Slots* target = nullptr;
        std::string targetName;
        std::string slotName;
        std::int32_t slotType = 0;
        // A boost::signals2::signal of the child signature (shared_ptr), connected to the child's slot.
        boost::any output;
    };

    void CheckNoArguments() const;
    void CheckAtMostOneChild() const;
    void CheckExactlyOneChild() const;
    void CheckCountRequired() const;
    void CheckCountUnused() const;
    void CheckReindexArguments() const;
    void BindTargets(DeclarativeUI::SignalType type, const char* typeText);
    template <typename Sig>
    void BindTarget(std::size_t index, DispatchTarget& target);
    template <typename Sig, typename... Args>
    void Invoke(std::size_t index, Args&&... args);
    template <typename Sig, typename... Args>
    void InvokeAll(Args&&... args);
    template <typename Sig, typename... Args>
    void TransferToChild(std::int32_t index, Args&&... args);
    // The mapped index of a Reindex call, or -1 when nothing is sent.
    std::int32_t Reindex(std::int32_t index) const;
    void UpdateLogic(bool isAnd, std::size_t input, std::int32_t value);
    void RegisterLogicSlots(const std::string& prefix, bool isAnd);

    std::string mMode;
    std::int32_t mGeneratedSlots;
    std::vector<std::string> mArguments;
    std::vector<DispatchTarget> mTargets;
    std::vector<std::int32_t> mLogicState;
    // Owns the outputs' names and connection records.
    DeclarativeUI::Signals mOutputs;
};

} // namespace Velquin::JuceVelquinLib
