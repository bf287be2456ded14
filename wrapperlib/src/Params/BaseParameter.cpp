#include "wrapperlib/src/Params/BaseParameter.h"

#include "basictools/Log.h"
#include "basictools/Sanitizers.h"
#include "basictools/math/mapping/Mapping.h"
#include "wrapperlib/src/Params/SharedTexts.h"

#include <boost/pool/pool.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace Velquin {
namespace WrapperLib {

namespace {

const ParamRecord& KeepTextsRecord(const std::string& name, std::int32_t kind,
                                   const std::vector<std::string>& itemNames, const std::string& unit,
                                   float defaultNormalized)
{
    ParamSettings settings;
    settings.mKind = kind;
    settings.mDefaultNormalized = defaultNormalized;
    return KeepParamRecord(KeepParamTexts(name, itemNames, unit), KeepMapping(MappingTools::Mapping()), settings);
}

constexpr std::size_t kExtrasSize = 128;

// Room for extras, taken from blocks of 128 that stay until the module is unloaded (by then every instance has
// released its parameters). Sanitized builds use the heap, so that its checks see each one.
class ExtrasRoom
{
public:
    static ExtrasRoom& Instance()
    {
        static ExtrasRoom room;
        return room;
    }
    void* Take()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (void* room = mPool.malloc())
            return room;
        throw std::bad_alloc();
    }
    void Return(void* room) noexcept
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mPool.free(room);
    }

private:
    std::mutex mMutex;
    // Chunks of 128 bytes from blocks new[] aligns: each as aligned as the heap's.
    boost::pool<> mPool{kExtrasSize, 128, 128};
};

} // namespace

void* BaseParameter::Extras::operator new(std::size_t size)
{
#if VELQUIN_ASAN || VELQUIN_TSAN_BUILD
    return ::operator new(size);
#else
    static_assert(sizeof(Extras) <= kExtrasSize, "extras fit their room");
    (void)size;
    return ExtrasRoom::Instance().Take();
#endif
}

void BaseParameter::Extras::operator delete(void* extras) noexcept
{
#if VELQUIN_ASAN || VELQUIN_TSAN_BUILD
    ::operator delete(extras);
#else
    ExtrasRoom::Instance().Return(extras);
#endif
}

BaseParameter::BaseParameter(std::uint32_t id, const std::string& name, std::int32_t kind,
                             const std::vector<std::string>& itemNames, const std::string& unit,
                             float defaultNormalized)
    : BaseParameter(id, KeepTextsRecord(name, kind, itemNames, unit, defaultNormalized))
{
    mValue = 0.f; // until its owner sets it
}

BaseParameter::~BaseParameter()
{
    delete FindExtras();
}

void BaseParameter::ListenerList::Add(IParamListener* listener)
{
    if (mCount < kInline)
        mInline[mCount] = listener;
    else
        mMore.push_back(listener);
    ++mCount;
}

std::size_t BaseParameter::ListenerList::Find(const IParamListener* listener)
{
    std::size_t i = 0;
    while (i < mCount && (*this)[i] != listener)
        ++i;
    return i;
}

void BaseParameter::ListenerList::EraseAt(std::size_t position)
{
    for (std::size_t i = position; i + 1 < mCount; ++i)
        (*this)[i] = (*this)[i + 1];
    --mCount;
    if (mCount >= kInline)
        mMore.pop_back();
}

void BaseParameter::ListenerList::SweepNulls()
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < mCount; ++i)
        if (IParamListener* listener = (*this)[i])
            (*this)[kept++] = listener;
    mCount = kept;
    mMore.resize(kept > kInline ? kept - kInline : 0);
}

void BaseParameter::AddListener(IParamListener* listener)
{
    ListenerList& listeners = GetExtras().mListeners;
    if (listeners.Find(listener) == listeners.Count())
        listeners.Add(listener);
}

bool BaseParameter::RemoveListener(IParamListener* listener)
{
    Extras* extras = FindExtras();
    const std::size_t found = extras && listener ? extras->mListeners.Find(listener) : 0;
    if (!extras || !listener || found == extras->mListeners.Count())
    {
        CLog::Log(LogChannel::kInternal, CLog::kWarning, "could not find listener to remove ", VLOG_CALLSITE);
        return false;
    }
    if (mNotifyDepth > 0)
    {
        extras->mListeners[found] = nullptr;
    }
    else
    {
        extras->mListeners.EraseAt(found);
    }
    return true;
}

template <typename Call>
void BaseParameter::ForEachListener(Call call)
{
    Extras* extras = FindExtras();
    if (!extras || extras->mListeners.Count() == 0)
        return;
    struct Depth
    {
        BaseParameter& param;
        ListenerList& listeners;
        Depth(BaseParameter& p, ListenerList& l)
            : param(p)
            , listeners(l)
        {
            ++param.mNotifyDepth;
        }
        ~Depth()
        {
            // The listeners removed meanwhile left nulls (most lists hold one or two).
            if (--param.mNotifyDepth == 0)
                listeners.SweepNulls();
        }
    } depth(*this, extras->mListeners);

    // Listeners added meanwhile hear of the next change; removed ones are skipped.
    ListenerList& listeners = extras->mListeners;
    const std::size_t count = listeners.Count();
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
    if (Extras* extras = FindExtras())
        return *extras;
    // Readers on other threads see the shared record or the whole copy, never a part of it.
    auto* extras = new Extras(*mRecord.load(std::memory_order_relaxed));
    mRecord.store(extras, std::memory_order_release);
    return *extras;
}

BaseParameter::OwnTextsOf& BaseParameter::GetOwnTexts()
{
    Extras& extras = GetExtras();
    if (!extras.mOwnTexts)
        extras.mOwnTexts = std::make_unique<OwnTextsOf>();
    return *extras.mOwnTexts;
}

// The own text is changed in place once there is one; the kept text is never written.
void BaseParameter::SetName(const std::string& name)
{
    GetOwnTexts().mName = name;
    mOwnName = true;
}

void BaseParameter::SetUnit(const std::string& unit)
{
    GetOwnTexts().mUnit = unit;
    mOwnUnit = true;
}

void BaseParameter::SetDefaultNormalized(float value)
{
    GetExtras().mSettings.mDefaultNormalized = value;
}

void BaseParameter::SetParamValue(const ParamValue& value, std::int32_t origin, std::int32_t notifyMode)
{
    if (!HasChanged() && !(value.IsFloat() && value == mValue))
        mHasChanged.store(true, std::memory_order_relaxed);
    mValue = value;
    ApplyValue(value, origin);
    if (notifyMode == kNotifyAlways || (notifyMode == kNotifyIfChanged && HasChanged()))
        NotifyValueChanged(origin);
}

void InternalParam::ApplyValue(const ParamValue& value, std::int32_t)
{
    // A corrupt state or preset must not leave a NaN or infinity to be kept and saved again.
    if (value.IsFloat() && !std::isfinite(value.GetFloat()))
    {
        // Through the copy, which sets a float over a float whole (readers on other threads).
        const ParamValue clamped(MappingTools::ClampNormalized(value.GetFloat()));
        mValue = clamped;
    }
}

} // namespace WrapperLib
} // namespace Velquin
