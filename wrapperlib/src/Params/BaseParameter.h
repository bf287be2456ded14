#pragma once
// The common part of live parameters: value, names, items and listeners; and InternalParam, a parameter
// the host never sees.
// Thread: message. Listeners may remove themselves (or others) and add listeners while being notified.
#include "wrapperlib/src/Params/ParamInterface.h"
#include "wrapperlib/src/Params/SharedTexts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

enum ParamNotifyMode : std::int32_t
{
    kNotifyNone = 0,
    kNotifyAlways = 1,
    kNotifyIfChanged = 2, // once any value other than the stored float has been set
};

class BaseParameter : public ParamInterface
{
public:
    // The name, items and unit are kept once per process (SharedTexts.h) and shared with every parameter
    // built with the same texts; a rename gives this parameter a name of its own.
    BaseParameter(std::uint32_t id, const std::string& name, std::int32_t kind,
                  const std::vector<std::string>& itemNames, const std::string& unit, float defaultNormalized);
    // The same with texts already kept (KeepParamTexts, KeptParamShapes).
    BaseParameter(std::uint32_t id, const ParamTexts& kept, std::int32_t kind, float defaultNormalized);
    ~BaseParameter() override = default;
    BaseParameter(const BaseParameter&) = delete;
    BaseParameter& operator=(const BaseParameter&) = delete;

    void AddListener(IParamListener* listener) override;
    bool RemoveListener(IParamListener* listener) override;
    const std::string& GetName() const override { return mOwnName ? mExtras->mName : *mTexts->mName; }
    std::uint32_t GetId() const override { return mId; }
    float GetDefaultNormalized() const override { return mDefaultNormalized; }
    std::int32_t GetKind() const override { return mKind; }
    std::size_t GetNbItemNames() const override { return mTexts->mItemNames->size(); }

    // Tells every listener the current value (asked again for each listener).
    virtual void NotifyValueChanged(std::int32_t origin);
    virtual void AddListenerForward(IParamListener* listener);
    virtual void RemoveListenerForward(IParamListener* listener);
    virtual void ApplyValue(const ParamValue& value, std::int32_t origin) = 0;
    virtual void SetName(const std::string& name);
    virtual void SetDefaultNormalized(float value);
    virtual void SetUnit(const std::string& unit);
    // Tells every listener the given value instead of the current one.
    virtual void NotifyListeners(const ParamValue& value, std::int32_t origin);

    // Stores the value, applies it, and notifies as notifyMode says (ParamNotifyMode).
    void SetParamValue(const ParamValue& value, std::int32_t origin, std::int32_t notifyMode);

    const std::vector<std::string>& GetItemNames() const { return *mTexts->mItemNames; }
    const std::string& GetUnit() const { return mOwnUnit ? mExtras->mUnit : *mTexts->mUnit; }
    bool IsNotifying() const { return mNotifying; }
    // False when a notification would reach no one: an instance refreshes thousands that have no listener.
    bool HasListeners() const { return mExtras && !mExtras->mListeners.empty(); }
    bool HasChanged() const { return mHasChanged; }
    // A host parameter (VstParam), told without a dynamic_cast: the audio thread asks for thousands.
    bool IsHostParameter() const { return mIsHost; }
    // What a host is shown of the name and unit (ParamTexts), null once the parameter has its own.
    const KeptHostText* GetKeptHostName() const { return mOwnName ? nullptr : &mTexts->mHostName; }
    const KeptHostText* GetKeptHostUnit() const { return mOwnUnit ? nullptr : &mTexts->mHostUnit; }

protected:
    template <typename Call>
    void ForEachListener(Call call);

    // What few parameters have, made on the first need: listeners, and a name or unit of its own after a
    // rename or change of unit. Listeners are kept in the order added; removal while notifying leaves a
    // null entry, swept when the outermost notification ends, so that the loops running meanwhile stay valid.
    struct Extras
    {
        std::vector<IParamListener*> mListeners;
        std::string mName;
        std::string mUnit;
    };

    // Ordered and sized for size: an instance holds thousands of parameters (2,080 of them MIDI CC
    // helpers), and a host parameter's own fields fill the bytes these leave (VstParam).
    const ParamTexts* mTexts; // kept: the name and unit it was built with, and its items
    std::unique_ptr<Extras> mExtras;
    ParamValue mValue;
    std::uint32_t mId;
    float mDefaultNormalized;
    std::int8_t mKind; // 0 continuous, 1 discrete
    bool mIsHost = false; // set by VstParam

private:
    Extras& GetExtras();

    std::int16_t mNotifyDepth = 0; // notifications may nest: a listener may set the value again
    // One byte for all, set by the constructor.
    bool mNotifying : 1;
    bool mHasChanged : 1;
    bool mHasRemovedListeners : 1;
    bool mOwnName : 1; // renamed: the name is the extras' own
    bool mOwnUnit : 1; // unit changed: the unit is the extras' own
};

class InternalParam : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;
    const ParamValue& GetParamValue() override { return mValue; }
    // Keeps the value as stored, except that a non-finite float is clamped as a host parameter's is.
    void ApplyValue(const ParamValue& value, std::int32_t origin) override;
};

} // namespace WrapperLib
} // namespace Velquin
