#pragma once
// A host parameter: a BaseParameter with what the host sees of it (id, flags, unit id, step count, default,
// texts) and the text and plain-value conversions the host calls; discrete parameters show their item names.
// It keeps no host record of its own: the controller fills the host's ParameterInfo from it on each request,
// so thousands of parameters per instance hold none of the SDK's fixed-size texts.
// Thread: message for values, listeners, renames and new units; GetNormalized and setNormalized from any
// thread (the host's threads read and write the value while the message thread applies changes); the
// conversions and FillInfo are const and may be called from any thread (FillInfo copies the process's
// immutable host forms of the texts it was built with; a name or unit of its own is the message thread's).
// What every instance's parameter of one description shares is one record (ParamRecord, SharedTexts.h).
#include "basictools/math/mapping/Mapping.h"
#include "wrapperlib/src/Params/BaseParameter.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class VstParam : public BaseParameter
{
public:
    // kind 1 for a discrete parameter. Texts are UTF-8 here and at most 127 UTF-16 units for the host.
    VstParam(std::uint32_t id, std::int32_t kind, const std::string& name, const std::string& unit,
             float defaultNormalized, std::int32_t flags, const std::vector<std::string>& itemNames,
             std::int32_t unitId, const MappingTools::Mapping& mapping);
    // The same from the description's record already kept (KeepParamRecord, KeptParamShapes), as an instance
    // builds its thousands. Inline: built thousands in a row.
    VstParam(std::uint32_t id, const ParamRecord& record) noexcept
        : BaseParameter(id, record)
        , mNormalized(record.mStartNormalized)
    {
        MarkHost();
    }
    ~VstParam() override;
    VstParam(const VstParam&) = delete;
    VstParam& operator=(const VstParam&) = delete;

    // The normalised value, as a float.
    const Velquin::ParamValue& GetParamValue() override;
    // Stores the value clamped to [0, 1] (NaN as 0).
    void ApplyValue(const Velquin::ParamValue& value, std::int32_t origin) override;
    // An empty name becomes "Undefined".
    void SetName(const std::string& name) override;

    // What the host is told of the parameter: title and short title the name, units as GetHostUnit shows
    // them, each cut to 127 UTF-16 units (never half a surrogate pair); the current default. The kept
    // texts' host forms are copied; only a name or unit of the parameter's own is converted here.
    void FillInfo(Steinberg::Vst::ParameterInfo& info) const;
    std::int32_t GetFlags() const { return Record().mSettings.mFlags; }
    std::int32_t GetUnitId() const { return Record().mSettings.mUnitId; }
    // The number of items less one; 0 without items.
    std::int32_t GetStepCount() const;

    // The normalised value, atomic: the host's threads and the message thread share it.
    double GetNormalized() const { return mNormalized.load(std::memory_order_acquire); }
    // Stores the value clamped to [0, 1]; true when it changed.
    bool setNormalized(Steinberg::Vst::ParamValue value);

    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const;

    // The description's mapping, or the own one once set; a reader on another thread keeps a valid mapping
    // while it is replaced.
    const MappingTools::Mapping& GetMapping() const
    {
        const ParamRecord& record = Record();
        return record.mOwnCopy ? *static_cast<const Extras&>(record).mLiveMapping.load(std::memory_order_acquire)
                               : *record.mMapping;
    }
    void SetMapping(const MappingTools::Mapping& mapping);

private:
    bool IsDiscrete() const { return GetKind() != 0; }

    // The one field of its own beside the base's: the texts, mapping and settings are the record's.
    std::atomic<double> mNormalized;
};


} // namespace WrapperLib
} // namespace Velquin
