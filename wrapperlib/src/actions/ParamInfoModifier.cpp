/*
 * Builds a table of parameter descriptions from an element and applies one row of it to the
 * destination whenever the source moves. Create reads the rows in document order, the constructor
 * hooks the object to the source alone, and the notification turns the source's value into a row
 * number. The position of a row is therefore its link to a source item.
 */
#include "wrapperlib/src/actions/ParamInfoModifier.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"
#include "wrapperlib/src/actions/ActionBuildContext.h"
#include "wrapperlib/src/actions/IActionController.h"

#include <cstdlib>

namespace Velquin::WrapperLib {

std::unique_ptr<ParamInfoModifier> ParamInfoModifier::Create(const XmlNode* element, std::uint32_t,
                                                             ParamIdResolver resolver, IActionController& controller,
                                                             ActionBuildContext& context)
{
    const std::uint32_t srcId = resolver(ParamActions::RequiredName(element, "src", context));
    const std::uint32_t destId = resolver(ParamActions::RequiredName(element, "dest", context));

    std::vector<ParamInfoEntry> entries;
    // Row order is meaning here: the first child element serves item 0, the next one item 1. Text
    // and comment nodes between them take no position.
    for (const XmlNode* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        if (tag != "child")
            VTHROW("[DISCRETE PARAM CONVERTER] Unknown node " + tag);
        ParamInfoEntry entry;
        entry.mName = ParamActions::RequiredName(child, "name", context);
        // The presence of the attribute is what counts; its text is not read.
        entry.mResetOnChange = child->first_attribute("reset_on_change") != nullptr;
        // The mapping has to be in place before the defaults are read, because defaultvalmapped is
        // converted through it. Without mapping attributes the entry keeps its default-built
        // mapping.
        if (std::optional<MappingTools::Mapping> mapping = ContentLoader::ReadMappingAttributes(child, entry.mName))
            entry.mMapping = *mapping;
        const XmlAttribute* mapped = child->first_attribute("defaultvalmapped");
        const XmlAttribute* norm = child->first_attribute("defaultvalnorm");
        if (mapped && norm)
            VTHROW("Param " + entry.mName + ": can't have both defaultvalnorm and defaultvalmapped.");
        // A mapped default is given in the parameter's own units and normalized here;
        // defaultvalnorm is stored as written. With neither, the entry stays at 0.5.
        if (mapped)
            entry.mDefaultValue =
                entry.mMapping.ValueToNormalized(static_cast<float>(ParseLeadingDouble(mapped->value())));
        else if (norm)
            entry.mDefaultValue = static_cast<float>(ParseLeadingDouble(norm->value()));
        if (const XmlAttribute* unit = child->first_attribute("unit"))
            entry.mUnit = unit->value();
        entries.push_back(std::move(entry));
    }
    return std::make_unique<ParamInfoModifier>(srcId, destId, std::move(entries), &controller);
}

ParamInfoModifier::ParamInfoModifier(std::uint32_t srcId, std::uint32_t destId, std::vector<ParamInfoEntry> entries,
                                     IActionController* controller)
    : mEntries(std::move(entries)), mParamIds{srcId, destId}, mParamManager(controller)
{
    // If this throws, the destructor does not run, and nothing needs undoing since this is the
    // only registration.
    if (mParamManager)
        ParamActions::Register(*mParamManager, mParamIds.front(), this);
}

ParamInfoModifier::~ParamInfoModifier()
{
    if (mParamManager)
        ParamActions::Unregister(*mParamManager, mParamIds.front(), this);
}

void ParamInfoModifier::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t)
{
    if (mParamIds.size() != 2 || id != mParamIds.front() || !mParamManager)
        return;
    // The item count comes from the source's descriptor, not from the table. With 3 items a value
    // of 0.5 selects row 1; with 3 items but 2 rows, a value of 1 gives index 2 and the
    // destination stays as it is.
    const std::size_t items =
        mParamManager->GetActionParamTables().GetParamDescProxy().GetDescriptorFromParamId(id).GetNbItemNames();
    // A table shorter than the items, or a value outside 0 to 1, selects no entry.
    const std::int32_t k = ParamActions::ItemIndexOf(ParamActions::FloatOf(value), items);
    if (k < 0 || static_cast<std::size_t>(k) >= mEntries.size())
        return;
    const ParamInfoEntry& entry = mEntries[static_cast<std::size_t>(k)];
    const std::uint32_t dest = mParamIds[1];
    mParamManager->ApplyParamName(dest, entry.mName);
    mParamManager->ApplyParamDefault(dest, entry.mDefaultValue);
    mParamManager->ApplyParamMapping(dest, entry.mMapping);
    mParamManager->ApplyParamUnit(dest, entry.mUnit);
    // The reset comes last, so whoever hears of the new value finds the new name, default, mapping
    // and unit already applied. A destination that already holds the default is not written.
    if (entry.mResetOnChange)
        ParamActions::WriteChangedFloat(*mParamManager, kOriginEdit, dest, entry.mDefaultValue);
}

} // namespace Velquin::WrapperLib
