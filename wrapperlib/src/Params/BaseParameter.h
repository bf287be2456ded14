#pragma once
// The common part of live parameters: value, names, items and listeners; and InternalParam, a parameter
// the host never sees.
// Thread: message (Record, HasChanged and a float value's GetFloat from any). Listeners may remove themselves
// (or others) and add listeners while being notified.
#include "basictools/math/mapping/Mapping.h"
#include "wrapperlib/src/Params/ParamInterface.h"
#include "wrapperlib/src/Params/SharedTexts.h"

#include <atomic>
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
    // built with the same texts; a rename gives this parameter a name of its own. The value starts at 0.
    BaseParameter(std::uint32_t id, const std::string& name, std::int32_t kind,
                  const std::vector<std::string>& itemNames, const std::string& unit, float defaultNormalized);
    // The same with the description's record already kept (KeepParamRecord, KeptParamShapes), as an instance
    // builds its thousands; the value starts as the default. Inline: built thousands in a row.
    BaseParameter(std::uint32_t id, const ParamRecord& record) noexcept
        : mRecord(&record)
        , mValue(record.mSettings.mDefaultNormalized)
        , mId(id)
        , mOwnName(false)
        , mOwnUnit(false)
        , mIsHost(false)
        , mHasChanged(false)
    {
    }
    ~BaseParameter() override;
    BaseParameter(const BaseParameter&) = delete;
    BaseParameter& operator=(const BaseParameter&) = delete;

    void AddListener(IParamListener* listener) override;
    bool RemoveListener(IParamListener* listener) override;
    const std::string& GetName() const override { return mOwnName ? OwnTexts().mName : *Record().mTexts->mName; }
    std::uint32_t GetId() const override { return mId; }
    float GetDefaultNormalized() const override { return Record().mSettings.mDefaultNormalized; }
    std::int32_t GetKind() const override { return Record().mSettings.mKind; }
    std::size_t GetNbItemNames() const override { return Record().mTexts->mItemNames->size(); }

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

    const std::vector<std::string>& GetItemNames() const { return *Record().mTexts->mItemNames; }
    const std::string& GetUnit() const { return mOwnUnit ? OwnTexts().mUnit : *Record().mTexts->mUnit; }
    bool IsNotifying() const { return mNotifyDepth > 0; }
    // False when a notification would reach no one: an instance refreshes thousands that have no listener.
    bool HasListeners() const { return Record().mOwnCopy && OwnExtras().mListeners.Count() > 0; }
    bool HasChanged() const { return mHasChanged.load(std::memory_order_relaxed); }
    // A host parameter (VstParam), told without a dynamic_cast: the audio thread asks for thousands.
    bool IsHostParameter() const { return mIsHost; }
    // What a host is shown of the name and unit (ParamTexts), null once the parameter has its own.
    const KeptHostText* GetKeptHostName() const { return mOwnName ? nullptr : &Record().mTexts->mHostName; }
    const KeptHostText* GetKeptHostUnit() const { return mOwnUnit ? nullptr : &Record().mTexts->mHostUnit; }
    // The record the parameter reads its texts and settings from: the description's, shared with every
    // instance, or the parameter's own copy once it has extras. Any thread (the record is published whole).
    const ParamRecord& Record() const { return *mRecord.load(std::memory_order_acquire); }

protected:
    template <typename Call>
    void ForEachListener(Call call);

    // Listeners in the order added, the first few without a block of their own: most listened parameters
    // have one or two. Removal while notifying leaves a null entry, swept when the outermost notification
    // ends, so that the loops running meanwhile stay valid (they index, as the list may grow meanwhile).
    class ListenerList
    {
    public:
        std::size_t Count() const { return mCount; }
        IParamListener*& operator[](std::size_t i) { return i < kInline ? mInline[i] : mMore[i - kInline]; }
        void Add(IParamListener* listener);
        // The position of the listener, or Count().
        std::size_t Find(const IParamListener* listener);
        void EraseAt(std::size_t position);
        void SweepNulls();

    private:
        static constexpr std::size_t kInline = 2;
        IParamListener* mInline[kInline] = {};
        std::size_t mCount = 0;
        std::vector<IParamListener*> mMore;
    };
    struct OwnTextsOf
    {
        std::string mName;
        std::string mUnit;
    };
    // What few parameters have, made on the first need (one block): listeners, a name or unit of its own after
    // a rename or change of unit, a mapping or default of its own. It begins with the parameter's own copy of
    // its record, which the parameter then reads; it stays while the parameter lives.
    struct Extras : ParamRecord
    {
        explicit Extras(const ParamRecord& shared)
            : ParamRecord(shared)
            , mLiveMapping(shared.mMapping)
        {
            mOwnCopy = true;
        }
        // From blocks kept for the process: an instance makes a hundred of them as it starts (its listened
        // parameters), where a heap block each costs several times more.
        static void* operator new(std::size_t size);
        static void operator delete(void* extras) noexcept;
        // The mapping read (VstParam): the record's, or the own one once set; any thread.
        std::atomic<const MappingTools::Mapping*> mLiveMapping;
        ListenerList mListeners;
        std::unique_ptr<OwnTextsOf> mOwnTexts;
        std::unique_ptr<MappingTools::Mapping> mOwnMapping;
    };
    Extras& GetExtras();
    // Only while the record is the parameter's own copy (Record().mOwnCopy).
    const Extras& OwnExtras() const { return static_cast<const Extras&>(Record()); }
    Extras* FindExtras() const
    {
        const ParamRecord* record = mRecord.load(std::memory_order_relaxed);
        return record->mOwnCopy ? static_cast<Extras*>(const_cast<ParamRecord*>(record)) : nullptr;
    }
    void MarkHost() { mIsHost = true; }

    // Ordered and sized for size: an instance holds thousands of parameters (2,080 of them MIDI CC helpers);
    // what doesn't depend on the instance is in the record, and a host parameter's value fills what is left.
    std::atomic<const ParamRecord*> mRecord;
    ParamValue mValue;
    std::uint32_t mId;

private:
    const OwnTextsOf& OwnTexts() const { return *OwnExtras().mOwnTexts; }
    OwnTextsOf& GetOwnTexts();

    // Notifications may nest: a listener may set the value again. Its own bytes, apart from the bits that the
    // audio thread reads (IsHostParameter).
    std::int16_t mNotifyDepth = 0;
    // One byte for all, set by the constructor; a notification writes none of them.
    bool mOwnName : 1; // renamed: the name is the extras' own
    bool mOwnUnit : 1; // unit changed: the unit is the extras' own
    bool mIsHost : 1; // set by VstParam
    // Its own byte: the audio thread reads it while the message thread sets it.
    std::atomic<bool> mHasChanged;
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
