#pragma once
// The action "param_reseter": when a discrete source parameter moves to another item, the parameters
// listed for that item, then those listed for every item, are set to their reset values. Preset loads,
// host states, silent stores, view builds, (when asked) undo moves and the host's own values reset nothing:
// the host holds its parameters' values and plays them into the engine itself, so a reset of them that it
// set off would leave the engine, the controller and the saved state apart.
// Thread: message.
#include "wrapperlib/src/actions/IParamAction.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {

class ParamDescriptor;

struct ResetValue
{
    std::uint32_t mId;
    float mValue;
};

struct ResetData
{
    std::uint32_t mId;
    std::string mBytes;
};

struct ResetChild
{
    std::string mName;
    std::vector<ResetValue> mValues;
    std::vector<ResetData> mData;
};

class ParamReseter : public IParamAction
{
public:
    static std::unique_ptr<ParamReseter> Create(const XmlNode* element, const std::string& tagName,
                                                ParamIdResolver resolver, IActionController& controller,
                                                ActionBuildContext& context);

    ParamReseter(std::uint32_t srcId, std::vector<ResetChild> children, std::vector<ResetValue> commonValues,
                 std::vector<ResetData> commonData, IActionController* controller);
    ~ParamReseter() override;

    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;

    void SetBypassOnUndoRedo(bool bypass) { mBypassOnUndoRedo = bypass; }

private:
    bool IsResetSkipped(std::int32_t origin) const;
    void Apply(const std::vector<ResetValue>& values, const std::vector<ResetData>& data);

    std::vector<ResetValue> mCommonValues;
    std::vector<ResetData> mCommonData;
    std::uint32_t mSrcParamId;
    float mLastValue = -1.0f;
    std::vector<ResetChild> mChildren;
    bool mBypassOnUndoRedo = false;
    IActionController* mParamManager;
};

} // namespace Velquin::WrapperLib
