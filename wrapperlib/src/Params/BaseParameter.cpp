#include "wrapperlib/src/Params/BaseParameter.h"

#include "basictools/Log.h"
#include "basictools/math/mapping/Mapping.h"
#include "wrapperlib/src/Params/SharedTexts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velquin {
namespace WrapperLib {

BaseParameter::BaseParameter(std::uint32_t id, const std::string& name, std::int32_t kind,
                             const std::vector<std::string>& itemNames, const std::string& unit,
                             float defaultNormalized)
    : mName(&KeepText(name))
    , mItemNames(&KeepTexts(itemNames))
    , mUnit(&KeepText(unit))
    , mId(id)
    , mKind(kind)
    , mDefaultNormalized(defaultNormalized)
{
}

void BaseParameter::AddListener(IParamListener* listener)
{
    if (!mListeners)
        mListeners = std::make_unique<std::vector<IParamListener*>>();
    if (std::find(mListeners->begin(), mListeners->end(), listener) == mListeners->end())
        mListeners->push_back(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    static std::vector<IParamListener*> none;
    std::vector<IParamListener*>& listeners = mListeners ? *mListeners : none;
    const auto found = listener ? std::find(listeners.begin(), listeners.end(), listener) : listeners.end();
    if (found == listeners.end())
    {
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "could not find listener to remove ", VLOG_CALLSITE);
        return false;
    }
    if (mNotifyDepth > 0)
    {
        *found = nullptr;
        mHasRemovedListeners = true;
    }
    else
    {
        listeners.erase(found);
    }
    return true;
}

template <typename Call>
void BaseParameter::ForEachListener(Call call)
{
    if (!mListeners)
        return;
    struct Depth
    {
        BaseParameter& param;
        explicit Depth(BaseParameter& p)
            : param(p)
        {
            ++param.mNotifyDepth;
            param.mNotifying = true;
        }
        ~Depth()
        {
            if (--param.mNotifyDepth > 0)
                return;
            param.mNotifying = false;
            if (param.mHasRemovedListeners)
            {
                auto& listeners = *param.mListeners;
                listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
                param.mHasRemovedListeners = false;
            }
        }
    } depth(*this);

    // Listeners added meanwhile hear of the next change; removed ones are skipped.
    const std::size_t count = mListeners->size();
    for (std::size_t i = 0; i < count; ++i)
    {
        IParamListener* listener = (*mListeners)[i];
        if (listener)
            call(listener);
    }
}

void BaseParameter::NotifyValueChanged(std::int32_t origin)
{
    ForEachListener([this, origin](IParamListener* listener) {
        listener->ParamChangedNotification(mId, GetParamValue(), origin);
    });
}

void BaseParameter::NotifyListeners(const ParamValue& value, std::int32_t origin)
{
    ForEachListener([this, &value, origin](IParamListener* listener) {
        listener->ParamChangedNotification(mId, value, origin);
    });
}

void BaseParameter::AddListenerForward(IParamListener* listener)
{
    AddListener(listener);
}

void BaseParameter::RemoveListenerForward(IParamListener* listener)
{
    RemoveListener(listener);
}

// A text of the parameter's own, changed in place once it has one; the kept text is never written.
std::string& BaseParameter::OwnText(std::string OwnTexts::*text)
{
    if (!mOwnTexts)
        mOwnTexts = std::make_unique<OwnTexts>();
    return (*mOwnTexts).*text;
}

void BaseParameter::SetName(const std::string& name)
{
    std::string& own = OwnText(&OwnTexts::mName);
    own = name;
    mName = &own;
}

void BaseParameter::SetUnit(const std::string& unit)
{
    std::string& own = OwnText(&OwnTexts::mUnit);
    own = unit;
    mUnit = &own;
}

void BaseParameter::SetDefaultNormalized(float value)
{
    mDefaultNormalized = value;
}

void BaseParameter::SetParamValue(const ParamValue& value, std::int32_t origin, std::int32_t notifyMode)
{
    mHasChanged = mHasChanged || !(value.IsFloat() && value == mValue);
    mValue = value;
    ApplyValue(value, origin);
    if (notifyMode == kNotifyAlways || (notifyMode == kNotifyIfChanged && mHasChanged))
        NotifyValueChanged(origin);
}

void InternalParam::ApplyValue(const ParamValue& value, std::int32_t)
{
    // A corrupt state or preset must not leave a NaN or infinity to be kept and saved again.
    if (value.IsFloat() && !std::isfinite(value.GetFloat()))
        mValue = MappingTools::ClampNormalized(value.GetFloat());
}

} // namespace WrapperLib
} // namespace Velquin
