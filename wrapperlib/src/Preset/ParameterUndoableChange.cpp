/*
 * Puts one parameter back to either of its two recorded values and words the line that the undo
 * history shows for the change. Undo and redo share one path, a complete edit gesture through the
 * controller's parameter manager. The history line is stored text, so it is built again whenever a
 * merge moves the result. The controller is used through a plain pointer in all of this and has to
 * outlive the record.
 */
#include "wrapperlib/src/Preset/ParameterUndoableChange.h"

#include "basictools/Params/ParamIds.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Preset/IPresetController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>

namespace Velquin {
namespace WrapperLib {

ParameterUndoableChange::ParameterUndoableChange(std::uint32_t globalId, const ParamValue& before,
                                                 const ParamValue& after, IPresetController* controller)
    : mId(globalId)
    , mBefore(before)
    , mAfter(after)
    , mController(controller)
{
    BuildDescription();
}

bool ParameterUndoableChange::Apply(const ParamValue& value)
{
    IParamManager& params = mController->GetParamManager();
    // Begin, set and end carry the same origin and id, so the value arrives inside one closed
    // gesture.
    params.BeginEdit(kOriginEdit, mId);
    params.SetParamValue(kOriginEdit, mId, value);
    params.EndEdit(kOriginEdit, mId);
    if (JuceVelquinLib::IPresetManager* manager = mController->GetPresetManager())
        manager->ReportCurrentPresetModified();
    return true;
}

bool ParameterUndoableChange::MergeWith(const JuceVelquinLib::UndoableChange& later)
{
    // A change of another type or another parameter is refused and nothing here is touched. On a
    // merge mBefore stays: 0.2 to 0.5 followed by 0.5 to 0.9 becomes 0.2 to 0.9, and one undo
    // returns to 0.2.
    const auto* change = dynamic_cast<const ParameterUndoableChange*>(&later);
    if (!change || change->mId != mId)
        return false;
    mAfter = change->mAfter;
    BuildDescription();
    return true;
}

std::string ParameterUndoableChange::ValueText(const ParamValue& value) const
{
    const ParamDescriptor& descriptor = mController->GetParamTables().GetParamDescProxy().GetDescriptorFromParamId(mId);
    const float normalized = value.GetFloat(); // data reads as 0 after the error line
    if (descriptor.mIsDiscrete)
    {
        const std::vector<std::string>& items = descriptor.GetItems().mItemNames;
        if (items.empty())
            return std::string();
        // The range is cut into equal parts, one per item: with 4 items 0.5 gives 2.0, so item 2,
        // and 1.0 gives 4.0, clamped to item 3. The inner clamp keeps the float within what the
        // integer cast can hold; NaN and infinity take item 0.
        const float scaled = static_cast<float>(items.size()) * normalized;
        const auto last = static_cast<std::int64_t>(items.size()) - 1;
        const std::int64_t index = std::isfinite(scaled) ? std::clamp(static_cast<std::int64_t>(std::clamp(scaled, -1.0f, 1e9f)),
                                                                      std::int64_t(0), last)
                                                         : 0;
        return items[static_cast<std::size_t>(index)];
    }
    if (IsInternalParamId(mId))
    {
        std::string text = FormatNumber(normalized);
        // Cuts the last three characters; the test keeps the unsigned size from wrapping on a
        // shorter text.
        text.resize(text.size() >= 3 ? text.size() - 3 : 0);
        return text;
    }
    return mController->GetHostValueText(mId, normalized);
}

void ParameterUndoableChange::BuildDescription()
{
    const std::string& name = mController->GetParamTables().GetParamDescProxy().GetDescriptorFromParamId(mId).mName;
    // ValueText reads floats, so a change that starts from any other kind of value gets no before
    // and after texts.
    if (!mBefore.IsFloat())
    {
        mDescription = name + " modified";
        return;
    }
    mDescription = name + " : " + ValueText(mBefore) + " --> " + ValueText(mAfter);
}

} // namespace WrapperLib
} // namespace Velquin
