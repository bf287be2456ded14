#pragma once
// The action "param_info_modifier": each item of a discrete source parameter rewrites the shown name,
// default, mapping curve and unit of a destination parameter (and, when asked, resets it to the new
// default), so that a knob keeps its id while its meaning follows a mode.
// Thread: message.
#include "basictools/math/mapping/Mapping.h"
#include "wrapperlib/src/actions/IParamAction.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {

struct ParamInfoEntry
{
    std::string mName;
    float mDefaultValue = 0.5f;
    bool mResetOnChange = false;
    MappingTools::Mapping mMapping;
    std::string mUnit;
};

class ParamInfoModifier : public IParamAction
{
public:
    // Throws CException for a malformed element, std::out_of_range when the source names no parameter.
    static std::unique_ptr<ParamInfoModifier> Create(const XmlNode* element, std::uint32_t slot,
                                                     ParamIdResolver resolver, IActionController& controller,
                                                     ActionBuildContext& context);

    ParamInfoModifier(std::uint32_t srcId, std::uint32_t destId, std::vector<ParamInfoEntry> entries,
                      IActionController* controller);
    ~ParamInfoModifier() override;

    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;

private:
    std::vector<ParamInfoEntry> mEntries;
    std::vector<std::uint32_t> mParamIds; // source, destination
    IActionController* mParamManager;
};

} // namespace Velquin::WrapperLib
