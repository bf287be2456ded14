#pragma once
// The undo record of one parameter going from one value to another. Later changes of the same
// parameter merge into it; the history shows "<name> : <before> --> <after>" in the parameter's own
// texts. Undo and redo set the value with the edit origin, which the controller does not record again,
// and mark the current preset modified.
// Thread: message.
#include "basictools/Params/ParamValue.h"
#include "jucevelquinlib/src/Preset/UndoableChange.h"

#include <cstdint>
#include <string>

namespace Velquin {
namespace WrapperLib {

class IPresetController;

class ParameterUndoableChange : public JuceVelquinLib::UndoableChange
{
public:
    // The controller builds it only when the two values differ.
    ParameterUndoableChange(std::uint32_t globalId, const ParamValue& before, const ParamValue& after,
                            IPresetController* controller);

    bool Redo() override { return Apply(mAfter); }
    bool Undo() override { return Apply(mBefore); }
    // A later change of the same parameter: its value becomes this change's result.
    bool MergeWith(const JuceVelquinLib::UndoableChange& later) override;
    bool IsNoOp() const override { return mBefore == mAfter; }

    void BuildDescription();
    std::uint32_t GetId() const { return mId; }
    const ParamValue& GetBefore() const { return mBefore; }
    const ParamValue& GetAfter() const { return mAfter; }

private:
    bool Apply(const ParamValue& value);
    std::string ValueText(const ParamValue& value) const;

    std::uint32_t mId;
    ParamValue mBefore;
    ParamValue mAfter;
    IPresetController* mController; // not owned
};

} // namespace WrapperLib
} // namespace Velquin
