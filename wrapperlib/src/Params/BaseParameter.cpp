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
    : BaseParameter(id, KeepParamTexts(name, itemNames, unit), kind, defaultNormalized)
{
}

BaseParameter::BaseParameter(std::uint32_t id, const ParamTexts& kept, std::int32_t kind, float defaultNormalized)
    : mTexts(&kept)
    , mId(id)
    , mDefaultNormalized(defaultNormalized)
    , mKind(static_cast<std::int8_t>(kind))
    , mNotifying(false)
    , mHasChanged(false)
    , mHasRemovedListeners(false)
    , mOwnName(false)
    , mOwnUnit(false)
{
}

void BaseParameter::AddListener(IParamListener* listener)
{
    std::vector<IParamListener*>& listeners = GetExtras().mListeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    static std::vector<IParamListener*> none;
    std::vector<IParamListener*>& listeners = mExtras ? mExtras->mListeners : none;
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
    if (!mExtras || mExtras->mListeners.empty())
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
                auto& listeners = param.mExtras->mListeners;
                listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
                param.mHasRemovedListeners = false;
            }
        }
    } depth(*this);

    // Listeners added meanwhile hear of the next change; removed ones are skipped.
    // The extras stay while the parameter lives; the list may grow meanwhile, so it is indexed.
    const std::vector<IParamListener*>& listeners = mExtras->mListeners;
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        IParamListener* listener = listeners[i];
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

BaseParameter::Extras& BaseParameter::GetExtras()
{
    if (!mExtras)
        mExtras = std::make_unique<Extras>();
    return *mExtras;
}

// The own text is changed in place once there is one; the kept text is never written.
void BaseParameter::SetName(const std::string& name)
{
    GetExtras().mName = name;
    mOwnName = true;
}

void BaseParameter::SetUnit(const std::string& unit)
{
    GetExtras().mUnit = unit;
    mOwnUnit = true;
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
