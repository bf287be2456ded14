/*
 * Keeps a group of parameters at one value, or at its mirror 1 - v for reversed members, with an
 * optional link parameter that turns the coupling on and off. Create checks the members and the
 * constructor listens to all of them and to the link parameter. From then on everything happens in
 * the notification: a moved member is copied to the others, and a link parameter that turns on
 * aligns the group to its first member. The id being handled is kept as a guard, because those
 * writes can notify this same object.
 */
#include "wrapperlib/src/actions/ParamLinked.h"

#include "basictools/CException.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/actions/ActionBuildContext.h"
#include "wrapperlib/src/actions/IActionController.h"

#include <cstring>

namespace Velquin::WrapperLib {

namespace {

constexpr char kCreateLocation[] = "Velquin::WrapperLib::ParamLinked::Create";

// An absent attribute counts as false.
bool BoolAttribute(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute && GetBoolAttribute(attribute, name);
}

} // namespace

std::unique_ptr<ParamLinked> ParamLinked::Create(const XmlNode* element, const std::string& tagName,
                                                 ParamIdResolver resolver, IActionController& controller,
                                                 ActionBuildContext& context)
{
    ApplyStringAliases(tagName, context.GetAliases());
    // An element marked this way is built in one product only; elsewhere the result is null, which
    // is not an error, so the caller has to accept it.
    if (BoolAttribute(element, "pelmira") && GetCurrentProductIndex() != kHostInstrumentProduct)
        return nullptr;
    InstrumentParamDescProxy& descriptors = controller.GetActionParamTables().GetParamDescProxy();
    // Ids are held signed so that -1 can mean no link parameter. Internal ids have bit 31 set and
    // come out negative too, so test against -1 and not for being below 0.
    std::int32_t linkId = -1;
    if (const XmlAttribute* link = element->first_attribute("link"))
    {
        linkId = static_cast<std::int32_t>(resolver(ApplyStringAliases(link->value(), context.GetAliases())));
        if (!descriptors.GetDescriptorFromParamId(static_cast<std::uint32_t>(linkId)).mDefaultValue.IsFloat())
            throw CException("[ParamLinked] Link param must be a float param", kCreateLocation, __LINE__);
    }
    std::vector<LinkedParam> members;
    for (const XmlNode* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        if (tag != "param")
            throw CException("[ParamLinked] Unknown node " + tag, kCreateLocation, __LINE__);
        const std::uint32_t id = resolver(ParamActions::RequiredName(child, "name", context));
        const bool reverse = BoolAttribute(child, "reverse");
        const bool master = BoolAttribute(child, "master");
        std::int32_t slot = -1;
        descriptors.GetSlotIdFromParamId(id, slot);
        // In slot 0 each member must be internal, reversed or not. Otherwise only a reversed
        // member has conditions to meet.
        if (slot == 0)
        {
            if (!IsInternalParamId(id))
                VTHROW("ParamLinked must be used with internal parameters only");
        }
        else if (reverse)
        {
            const ParamDescriptor& desc = descriptors.GetDescriptorFromParamId(id);
            if (desc.mTransmittedToProcessor)
                VTHROW("Reversed ParamLinked must be used with vst non transmitted to processor only");
            if (desc.mVstFlags & 1)
                VTHROW("Reversed ParamLinked must be used with vst non automatable only");
            // Only members already read are searched, so the master must stand before its reversed
            // members in the element. A reversed member cannot serve as its own master, being
            // added further down.
            const LinkedParam* first = nullptr;
            for (const LinkedParam& member : members)
                if (member.master && !first)
                    first = &member;
            if (!first)
                VTHROW("Reversed ParamLinked must be associated with a master parameter");
            // This writes to the slot's descriptor, not to the action, so other readers of that
            // descriptor see the master's id too.
            descriptors.GetInstrumentParamDesc(static_cast<std::uint32_t>(slot))
                .GetDescriptor(GetInSlotIdFromParamId(id))
                .mReversedLinkMasterId = first->id;
        }
        // Turning the link on copies the first member's value to all members without mirroring it,
        // which would not suit a reversed member.
        if (reverse && linkId != -1)
            VTHROW("[ParamLinked] reverse and link_param does not work well together");
        members.push_back({static_cast<std::int32_t>(id), reverse, master});
    }
    // ReadFirstMember takes the front of this list unchecked and relies on it not being empty.
    if (members.empty())
        throw CException("[ParamLinked] Found no parameters to link ", kCreateLocation, __LINE__);
    return std::make_unique<ParamLinked>(linkId, std::move(members), &controller);
}

ParamLinked::ParamLinked(std::int32_t linkParamId, std::vector<LinkedParam> members, IActionController* controller)
    : mLinkParamId(linkParamId), mLinkedParams(std::move(members)), mController(controller)
{
    // The destructor does not run for an object whose constructor throws, so the ids registered so
    // far are noted here for the handler below.
    std::vector<std::uint32_t> registered;
    try
    {
        if (mLinkParamId != -1)
        {
            ParamActions::Register(*mController, static_cast<std::uint32_t>(mLinkParamId), this);
            registered.push_back(static_cast<std::uint32_t>(mLinkParamId));
        }
        for (const LinkedParam& member : mLinkedParams)
        {
            ParamActions::Register(*mController, static_cast<std::uint32_t>(member.id), this);
            registered.push_back(static_cast<std::uint32_t>(member.id));
        }
    }
    catch (...)
    {
        // An action that is not built leaves no listener behind.
        for (const std::uint32_t id : registered)
            ParamActions::Unregister(*mController, id, this);
        throw;
    }
    // Without a link parameter the coupling is on for good. With one it stays off until that
    // parameter reports a value above 0.
    mLinkEnabled = mLinkParamId == -1;
}

ParamLinked::~ParamLinked()
{
    if (mLinkParamId != -1)
        ParamActions::Unregister(*mController, static_cast<std::uint32_t>(mLinkParamId), this);
    for (const LinkedParam& member : mLinkedParams)
        ParamActions::Unregister(*mController, static_cast<std::uint32_t>(member.id), this);
}

void ParamLinked::SetMember(std::int32_t origin, std::int32_t id, float value)
{
    ParamActions::WriteChangedFloat(*mController, origin, static_cast<std::uint32_t>(id), value);
}

// An internal parameter is read as raw bytes, any other through the float table. The result is -1
// when the raw value is not exactly 4 bytes.
float ParamLinked::ReadFirstMember()
{
    const std::uint32_t first = static_cast<std::uint32_t>(mLinkedParams.front().id);
    IParametersModifier& tables = mController->GetActionParamTables();
    if (!IsInternalParamId(first))
        return tables.GetParamFloat(first);
    std::uint32_t size = 0;
    const void* data = nullptr;
    tables.GetParamValueRaw(first, size, data);
    float value = -1.f;
    if (size == 4 && data)
        std::memcpy(&value, data, 4);
    return value;
}

void ParamLinked::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin)
{
    const std::int32_t paramId = static_cast<std::int32_t>(id);
    // Writing one member notifies this object again under that member's id, and such calls end
    // here. Without this the group would answer its own writes, and with reversed members 1 - (1 -
    // v) in floats need not give back v exactly.
    if (mChangingParamId != 0 && mChangingParamId != paramId)
        return;
    mChangingParamId = paramId;
    // Clears the guard on every way out, early returns and exceptions included; a guard left set
    // would block all the other ids.
    struct Reset
    {
        std::int32_t& id;
        ~Reset() { id = 0; }
    } reset{mChangingParamId};

    const float v = ParamActions::FloatOf(value);
    const JuceVelquinLib::IPresetManager* presets = mController->GetActionPresetManager();
    // While a preset loads, the link state is recorded but the members are not aligned, so the
    // loaded values stand. Only a master's change goes on to the copying below.
    if (presets && presets->IsPresetLoading())
    {
        if (paramId == mLinkParamId)
            mLinkEnabled = v > 0.f;
        bool isMaster = false;
        for (const LinkedParam& member : mLinkedParams)
            isMaster = isMaster || (member.id == paramId && member.master);
        if (!isMaster)
            return;
    }
    if (paramId == mLinkParamId)
    {
        const bool enabled = v > 0.f;
        // A repeat of the same state does nothing; members are aligned only when the link goes
        // from off to on. Going off leaves their values alone.
        if (enabled == mLinkEnabled)
            return;
        mLinkEnabled = enabled;
        if (!enabled)
            return;
        const float first = ReadFirstMember();
        for (const LinkedParam& member : mLinkedParams)
            SetMember(origin, member.id, first);
        return;
    }
    if (!mLinkEnabled)
        return;
    // Mirroring depends on both ends. If A is plain and B reversed, A at 0.25 puts B at 0.75, and
    // B at 0.5 puts A at 0.5; two reversed members pass the value on unchanged.
    bool reversed = false;
    for (const LinkedParam& member : mLinkedParams)
        if (member.id == paramId)
            reversed = member.reverse;
    // The origin of the incoming change is handed on with each write, and the member that moved is
    // left out.
    for (const LinkedParam& member : mLinkedParams)
        if (member.id != paramId)
            SetMember(origin, member.id, member.reverse != reversed ? 1.f - v : v);
}

} // namespace Velquin::WrapperLib
