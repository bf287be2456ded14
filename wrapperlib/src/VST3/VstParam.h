#pragma once
// A host parameter: at once the VST3 SDK parameter object that the host sees and a BaseParameter.
// The host calls the text and plain-value conversions; discrete parameters show their item names.
// Thread: message for values and listeners; GetNormalized and setNormalized from any thread (the host's
// threads read and write the value while the message thread applies changes); the conversions are const
// and may be called from any thread.
#include "basictools/math/mapping/Mapping.h"
#include "wrapperlib/src/Params/BaseParameter.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    // kind 1 for a discrete parameter. Texts are UTF-8 here and at most 127 UTF-16 units for the host.
    VstParam(std::uint32_t id, std::int32_t kind, const std::string& name, const std::string& unit,
             float defaultNormalized, std::int32_t flags, const std::vector<std::string>& itemNames,
             std::int32_t unitId, const MappingTools::Mapping& mapping);

    // The SDK's normalised value, as a float.
    const Velquin::ParamValue& GetParamValue() override;
    // Stores the value clamped to [0, 1] (NaN as 0). Origins 0 and 1 (a host state) store it silently;
    // every later origin goes through setNormalized, which informs the SDK's dependents of a change.
    void ApplyValue(const Velquin::ParamValue& value, std::int32_t origin) override;
    // An empty name becomes "Undefined".
    void SetName(const std::string& name) override;
    void SetUnit(const std::string& unit) override;

    // The host's copy: its texts (title, short title, unit) are converted on the first call, since an
    // instance holds thousands of parameters that a host may never list. Thread: message.
    const Steinberg::Vst::ParameterInfo& getInfo() const override;
    Steinberg::Vst::ParameterInfo& getInfo() override;
    // Whether the host texts have been converted yet.
    bool HostTextsFilled() const { return mHostTextsFilled.load(std::memory_order_acquire); }

    // Adds the parameter to the host's container, which takes a reference of its own. The container reads
    // only the id there, through getInfo: that read leaves the texts unconverted. Thread: message.
    void AddTo(Steinberg::Vst::ParameterContainer& container);

    // The normalised value. The SDK keeps it in a plain member that the host's threads and the message
    // thread would share; here it is atomic, and the SDK's own member is never used.
    double GetNormalized() const { return mNormalized.load(std::memory_order_acquire); }
    // Stores the value clamped to [0, 1] and informs the SDK's dependents when it changed.
    bool setNormalized(Steinberg::Vst::ParamValue value) override;

    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    const MappingTools::Mapping& GetMapping() const { return mMapping; }
    void SetMapping(const MappingTools::Mapping& mapping) { mMapping = mapping; }

    OBJ_METHODS(VstParam, Parameter)

private:
    bool IsDiscrete() const { return mKind != 0; }
    void FillHostTexts() const;

    MappingTools::Mapping mMapping;
    std::atomic<double> mNormalized{0.0};
    mutable std::atomic<bool> mHostTextsFilled{false};
    bool mAdding = false; // inside AddTo: getInfo answers the id without converting the texts
};

// The unit shown to the host: "s-ms..." as "s", "ms-s..." as "ms", any other unchanged.
std::string GetHostUnit(const std::string& unit);

} // namespace WrapperLib
} // namespace Velquin
