/*
 * Turns a param_reseter element into lists of ready-made writes, then plays them when the source
 * parameter moves. Create resolves names, aliases and expressions once and throws on a description
 * that does not fit the source's items, so a notification has little left but a lookup by item
 * name and the writes. ParamChangedNotification first asks IsResetSkipped, then compares with
 * mLastValue, the state that links one notification to the next, and at last hands the lists to
 * Apply. The action stays registered from construction to destruction, so the controller has to
 * outlive it.
 */
#include "wrapperlib/src/actions/ParamReseter.h"

#include "basictools/CException.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IUndoSystem.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/actions/ActionBuildContext.h"
#include "wrapperlib/src/actions/IActionController.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Velquin::WrapperLib {

namespace {

// Borrowed pointers to the two lists that a group of param elements fills, so that one reader
// serves a child's own lists and the common ones alike. Both lists must live until
// ReadParamElements returns.
struct ParamEntries
{
    std::vector<ResetValue>* values;
    std::vector<ResetData>* data;
};

// Works out the normalised reset value of a float parameter from at most one of three attributes.
// With none of them it falls back to the descriptor's default.
float ComputeResetValue(const ParamDescriptor& desc, const XmlNode* element, const ActionBuildContext& context)
{
    const XmlAttribute* norm = element->first_attribute("defaultvalnorm");
    const XmlAttribute* mapped = element->first_attribute("defaultvalmapped");
    const XmlAttribute* item = element->first_attribute("default_item");
    if ((norm != nullptr) + (mapped != nullptr) + (item != nullptr) > 1)
        VTHROW("[ParamReseter] param " + desc.mName +
               ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.");
    const XmlConstantMap& constants = context.GetNumberConstants();
    if (norm)
        return static_cast<float>(ArithmeticExpression::evaluate(norm->value(), constants));
    // The mapped form is written in the parameter's own units, so it goes through that parameter's
    // mapping. The normalised form above is taken as evaluated, with no clamping here.
    if (mapped)
        return desc.mMapping.ValueToNormalized(static_cast<float>(ArithmeticExpression::evaluate(mapped->value(), constants)));
    if (item)
    {
        const double evaluated = ArithmeticExpression::evaluate(item->value(), constants);
        // Casting a double that does not fit the integer is undefined, so the range is tested
        // first. NaN fails both comparisons and becomes -1, which the check below refuses. The
        // cast drops the fraction: 2.9 selects item 2.
        const std::int64_t k = evaluated > -1e18 && evaluated < 1e18 ? static_cast<std::int64_t>(evaluated) : -1;
        const std::int64_t count = static_cast<std::int64_t>(desc.GetNbItemNames());
        if (k < 0 || k >= count)
            VTHROW("[ParamReseter] " + desc.mName + ": default_item " + std::to_string(k) + " invalid. Parameter has " +
                   std::to_string(count) + " discrete values.");
        // Items are spread evenly over 0 to 1: with 5 items, item 2 gives 2 / 4 = 0.5. A single
        // item would divide by zero, hence its fixed 0.
        return count == 1 ? 0.f : static_cast<float>(k) / static_cast<float>(count - 1);
    }
    return desc.mDefaultValue.IsFloat() ? desc.mDefaultValue.GetFloat() : 0.f;
}

std::string ResetBytes(const ParamDescriptor& desc, const XmlNode* element)
{
    const XmlAttribute* initValue = element->first_attribute("datainitval");
    if (!initValue)
        VTHROW("[ParamReseter] When using data, you must provide a data reset value.");
    // The length comes from the parameter's default data; the attribute supplies a fill for it,
    // not the bytes themselves.
    std::string bytes(desc.mDefaultValue.GetSize(), '\0');
    const XmlAttribute* initType = element->first_attribute("datainitype");
    const std::string type = initType ? initType->value() : "float";
    if (type == "float")
    {
        // The loop below copies 4 bytes at a time, so a rest of 1 to 3 bytes would make its last
        // copy run past the end.
        if (bytes.size() % 4 != 0)
            VTHROW("When using datainitval, the datasize should be a multiple of " + std::to_string(4));
        const float fill = static_cast<float>(ParseLeadingDouble(initValue->value()));
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            std::memcpy(&bytes[i], &fill, 4);
    }
    else if (type == "byte")
    {
        // atoi may return a negative number, which the cast turns into a huge one: -1 becomes
        // 4294967295. The single test against 255 therefore refuses both ends of the range.
        const unsigned int fill = static_cast<unsigned int>(std::atoi(initValue->value()));
        if (fill > 255)
            VTHROW("byte datainitval must be between 0 and 255.");
        std::fill(bytes.begin(), bytes.end(), static_cast<char>(fill));
    }
    return bytes;
}

// The ids of one param element: its "name", or the run of "nb" ids from "first". A run is checked
// against the parameters of its slot before anything is kept for it.
std::vector<std::uint32_t> ReadParamIds(const XmlNode* element, const ParamIdResolver& resolver,
                                        const InstrumentParamDescProxy& descriptors, const ActionBuildContext& context)
{
    const XmlAttribute* name = element->first_attribute("name");
    const XmlAttribute* first = element->first_attribute("first");
    const XmlAttribute* nb = element->first_attribute("nb");
    if (!((name && !first && !nb) || (!name && first && nb)))
        VTHROW("[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and \"nb\" attributes.");
    if (name)
        return {resolver(ApplyStringAliases(name->value(), context.GetAliases()))};

    const std::string firstName = ApplyStringAliases(first->value(), context.GetAliases());
    const std::uint32_t firstId = resolver(firstName);
    if (firstId == kNoParamId)
        VTHROW("[ParamReseter] first names no parameter: " + firstName);
    // Text that is no number reads as 0, and 0 or less yields no ids. The first name has been
    // resolved by then, so a wrong one is reported even for an empty run.
    const int count = std::atoi(nb->value());
    if (count <= 0)
        return {};
    const std::uint32_t slot = GetSlotFromParamId(firstId);
    const bool internal = IsInternalParamId(firstId);
    const std::uint64_t available =
        internal ? descriptors.GetNbInternalParams(slot) : descriptors.GetNbVstParams(slot);
    const std::uint64_t position = GetPositionFromParamId(firstId);
    // The sum is made in 64 bits and cannot wrap. With 8 parameters in the slot and the first at
    // position 6, nb 2 gives 8 and passes, while nb 3 gives 9 and throws.
    if (position + static_cast<std::uint64_t>(count) > available)
        VTHROW("[ParamReseter] nb " + std::to_string(count) + " from " + firstName + " runs past the " +
               std::to_string(available) + " parameters of the slot");
    std::vector<std::uint32_t> ids;
    ids.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ids.push_back(firstId + static_cast<std::uint32_t>(i));
    return ids;
}

void ReadParamElements(XmlNode* group, const ParamIdResolver& resolver, IActionController& controller,
                       ActionBuildContext& context, ParamEntries out)
{
    const InstrumentParamDescProxy& descriptors = controller.GetActionParamTables().GetParamDescProxy();
    context.ForEachChild(group, [&](XmlNode* element) {
        for (const std::uint32_t id : ReadParamIds(element, resolver, descriptors, context))
        {
            // The reset is worked out anew for each id of a run, because parameters differ in
            // mapping, item count and data size: one mapped value may give several normalised
            // ones.
            const ParamDescriptor& desc = descriptors.GetDescriptorFromParamId(id);
            if (desc.mDefaultValue.IsFloat())
                out.values->push_back({id, ComputeResetValue(desc, element, context)});
            else
                out.data->push_back({id, ResetBytes(desc, element)});
        }
    });
}

} // namespace

std::unique_ptr<ParamReseter> ParamReseter::Create(const XmlNode* element, const std::string& tagName,
                                                   ParamIdResolver resolver, IActionController& controller,
                                                   ActionBuildContext& context)
{
    const std::uint32_t srcId = resolver(ParamActions::RequiredName(element, "src", context));
    const ParamDescriptor& src = controller.GetActionParamTables().GetParamDescProxy().GetDescriptorFromParamId(srcId);
    if (!src.mIsDiscrete)
        VTHROW("[ParamReseter] SrcParam must be discrete: " + src.mName + " [" + tagName + "]");
    const ItemList& items = src.GetItems();
    const std::size_t itemCount = src.GetNbItemNames();

    std::vector<ResetChild> children;
    std::vector<ResetValue> commonValues;
    std::vector<ResetData> commonData;
    context.ForEachChild(const_cast<XmlNode*>(element), [&](XmlNode* child) {
        const std::string tag(child->name(), child->name_size());
        if (tag == "child")
        {
            ResetChild entry;
            entry.mName = ParamActions::RequiredName(child, "name", context);
            bool known = false;
            for (const std::string& item : items.mItemNames)
                known = known || item == entry.mName;
            // ParamChangedNotification finds a child by the text of the source's item, so a child
            // whose name matches no item could never be reached.
            if (!known)
                VTHROW("[ParamReseter] Child name:  " + entry.mName + " not in params names.");
            ReadParamElements(child, resolver, controller, context, {&entry.mValues, &entry.mData});
            children.push_back(std::move(entry));
        }
        else if (tag == "all")
        {
            ReadParamElements(child, resolver, controller, context, {&commonValues, &commonData});
        }
        else
        {
            VTHROW("[ParamReseter] Unknown node " + tag);
        }
    });
    // An item without resets of its own still needs its child element: a source with 3 items takes
    // 3 children, some of them possibly empty.
    if (children.size() != itemCount)
        VTHROW("[ParamReseter] Number of child:  " + std::to_string(children.size()) +
               " != Numbers of param values: " + std::to_string(itemCount));

    auto action = std::make_unique<ParamReseter>(srcId, std::move(children), std::move(commonValues),
                                                 std::move(commonData), &controller);
    const XmlAttribute* bypass = element->first_attribute("bypass-on-undo-redo");
    // The element's own attribute wins over the one of its style. With neither, the flag stays
    // false and undo moves do reset.
    if (!bypass)
        if (const XmlNode* style = context.GetStyle(element))
            bypass = style->first_attribute("bypass-on-undo-redo");
    if (bypass)
        action->SetBypassOnUndoRedo(GetBoolAttribute(bypass, "param_reseter"));
    return action;
}

ParamReseter::ParamReseter(std::uint32_t srcId, std::vector<ResetChild> children, std::vector<ResetValue> commonValues,
                           std::vector<ResetData> commonData, IActionController* controller)
    : mCommonValues(std::move(commonValues)),
      mCommonData(std::move(commonData)),
      mSrcParamId(srcId),
      mChildren(std::move(children)),
      mParamManager(controller)
{
    ParamActions::Register(*mParamManager, mSrcParamId, this);
}

ParamReseter::~ParamReseter()
{
    ParamActions::Unregister(*mParamManager, mSrcParamId, this);
}

// Tells whether a notification must not start a reset. The origin and the view build are tested
// first because they need no preset manager; without a manager the remaining reasons cannot be
// asked about, and the reset goes ahead.
bool ParamReseter::IsResetSkipped(std::int32_t origin) const
{
    if (origin == kOriginHost || origin == kOriginHostState || origin == kOriginPreset ||
        mParamManager->IsBuildingSlotView())
        return true;
    JuceVelquinLib::IPresetManager* presets = mParamManager->GetActionPresetManager();
    if (!presets)
        return false;
    if (presets->IsPresetLoading() || presets->IsApplyingHostState())
        return true;
    if (!mBypassOnUndoRedo)
        return false;
    const JuceVelquinLib::IUndoSystem* undo = presets->GetUndoSystem();
    return undo && undo->IsBusy();
}

void ParamReseter::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    if (IsResetSkipped(origin))
    {
        // The source is followed all the same: the next reset comes only from a move to another item.
        if (id == mSrcParamId)
            mLastValue = ParamActions::FloatOf(value);
        return;
    }
    if (id != mSrcParamId)
        return;
    // The comparison is exact. The stored value starts at -1, outside the normalised range, so the
    // first accepted change counts as a move whatever its value, unless a skipped one was recorded
    // before it.
    if (value.IsFloat() && value.GetFloat() == mLastValue)
        return;
    // Stored before the writes: should a reset lead back here with the same source value, the
    // comparison above ends it.
    mLastValue = ParamActions::FloatOf(value);

    const ParamDescriptor& src = mParamManager->GetActionParamTables().GetParamDescProxy().GetDescriptorFromParamId(id);
    const std::int32_t k = ParamActions::ItemIndexOf(mLastValue, src.GetNbItemNames());
    if (k >= 0)
    {
        const std::vector<std::string>& names = src.GetItems().mItemNames;
        const std::string name = static_cast<std::size_t>(k) < names.size() ? names[static_cast<std::size_t>(k)] : std::string();
        const auto child = std::find_if(mChildren.begin(), mChildren.end(),
                                        [&name](const ResetChild& c) { return c.mName == name; });
        if (child != mChildren.end())
            Apply(child->mValues, child->mData);
    }
    // Runs after the child's lists, so a parameter listed in both ends at the common value. It
    // also runs when no item was found for the value.
    Apply(mCommonValues, mCommonData);
}

void ParamReseter::Apply(const std::vector<ResetValue>& values, const std::vector<ResetData>& data)
{
    IParamManager& params = mParamManager->GetActionParamManager();
    // A reset that moves its parameter is a gesture of that parameter's own; one that finds it at its reset
    // value touches nothing.
    for (const ResetValue& reset : values)
        ParamActions::WriteChangedFloat(*mParamManager, kOriginEdit, reset.mId, reset.mValue);
    for (const ResetData& reset : data)
        params.SetParamValue(kOriginEdit, reset.mId,
                             ParamValue(reset.mBytes.data(), reset.mBytes.size()));
}

} // namespace Velquin::WrapperLib
