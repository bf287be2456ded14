/*
 * Prints what a hosted instance shows its host and supplies the lookups that reach behind JUCE's
 * wrapper. PrintPluginInfo writes the lines common to both formats, then takes one of two paths: a
 * non-null effect pointer means VST2 and its record is printed, otherwise the VST3 component is
 * asked for its controller, unit and MIDI mapping interfaces. Ownership differs between the
 * lookups: component and effect pointers are borrowed, while EditControllerOf returns a reference
 * the caller must release.
 */
#include "PluginReport.h"

#include "basictools/StringUtils.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <cstddef>
#include <cstring>

namespace Velquin {
namespace Tools {
namespace {

using namespace Steinberg;

// Takes no length, so `text` must end with a zero. The cast only changes the pointer type: TChar
// and JUCE's character type are both 16-bit units.
std::string Utf8(const Vst::TChar* text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

// Holds one reference to an interface asked of the plug-in.
template <class Interface>
class Query
{
public:
    Query(FUnknown* object, const TUID iid)
    {
        // A null object, such as the component of a non-VST3 instance, gives an empty Query. The
        // reset matters because a refusing queryInterface may leave something in the pointer, and
        // the destructor releases whatever is not null.
        if (!object || object->queryInterface(iid, reinterpret_cast<void**>(&mPointer)) != kResultOk)
            mPointer = nullptr;
    }
    ~Query()
    {
        if (mPointer)
            mPointer->release();
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // Not checked for null: test the Query as a bool first.
    Interface* operator->() const { return mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }

private:
    Interface* mPointer = nullptr;
};

// What a VST2 host reads of the effect record itself.
void PrintVst2Info(juce::AudioPluginInstance& plugin, std::ostream& out)
{
    const auto* effect = static_cast<const AEffect*>(Vst2EffectOf(plugin));
    const auto id = static_cast<std::uint32_t>(effect->uniqueID);
    // The id packs four characters, highest byte first: 0x41424344 prints as "ABCD". The fifth
    // element is the zero that ends the text.
    const char idText[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                            static_cast<char>(id), 0};
    std::int32_t flags = 0;
    std::memcpy(&flags, reinterpret_cast<const char*>(effect) + offsetof(AEffect, flags), sizeof(flags));
    out << "vst2.uniqueId: " << idText << '\n';
    out << "vst2.version: " << effect->version << '\n';
    out << "vst2.inputs: " << effect->numInputs << '\n';
    out << "vst2.outputs: " << effect->numOutputs << '\n';
    out << "vst2.parameters: " << effect->numParams << '\n';
    out << "vst2.programs: " << effect->numPrograms << '\n';
    out << "vst2.flags.hasEditor: " << YesNo(flags & effFlagsHasEditor) << '\n';
    out << "vst2.flags.canReplacing: " << YesNo(flags & effFlagsCanReplacing) << '\n';
    out << "vst2.flags.programChunks: " << YesNo(flags & effFlagsProgramChunks) << '\n';
    out << "parameters.hosted: " << plugin.getParameters().size() << '\n';
    out << "programs.hosted: " << plugin.getNumPrograms() << '\n';
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        out << "program[" << i << "]: " << plugin.getProgramName(i) << '\n';
}

void PrintParameters(Vst::IEditController& controller, std::ostream& out)
{
    const int32 count = controller.getParameterCount();
    out << "parameters.count: " << count << '\n';
    for (int32 i = 0; i < count; ++i)
    {
        // Zeroed anew for each index, so no field carries over from the parameter before.
        Vst::ParameterInfo info{};
        if (controller.getParameterInfo(i, info) != kResultOk)
        {
            // A refused index still gets its line, so the number of parameter lines matches the
            // count above.
            out << "parameter[" << i << "]: unavailable\n";
            continue;
        }
        out << "parameter[" << i << "]: id=" << info.id << " title=\"" << Utf8(info.title) << "\" short=\""
            << Utf8(info.shortTitle) << "\" units=\"" << Utf8(info.units) << "\" steps=" << info.stepCount
            << " default=" << Fixed(info.defaultNormalizedValue) << " unit=" << info.unitId
            << " flags=" << info.flags << '\n';
    }
}

void PrintUnits(Vst::IUnitInfo& units, std::ostream& out)
{
    const int32 unitCount = units.getUnitCount();
    out << "units.count: " << unitCount << '\n';
    for (int32 i = 0; i < unitCount; ++i)
    {
        Vst::UnitInfo info{};
        if (units.getUnitInfo(i, info) == kResultOk)
            out << "unit[" << i << "]: id=" << info.id << " parent=" << info.parentUnitId << " name=\""
                << Utf8(info.name) << "\" programList=" << info.programListId << '\n';
    }
    const int32 listCount = units.getProgramListCount();
    out << "programLists.count: " << listCount << '\n';
    for (int32 i = 0; i < listCount; ++i)
    {
        Vst::ProgramListInfo info{};
        if (units.getProgramListInfo(i, info) != kResultOk)
            continue;
        out << "programList[" << i << "]: id=" << info.id << " name=\"" << Utf8(info.name)
            << "\" programs=" << info.programCount << '\n';
        for (int32 p = 0; p < info.programCount; ++p)
        {
            Vst::String128 name{};
            // getProgramName wants the list's id, whereas the printed line uses the index `i`; the
            // two need not be equal.
            if (units.getProgramName(info.id, p, name) == kResultOk)
                out << "programList[" << i << "].program[" << p << "]: " << Utf8(name) << '\n';
        }
    }
}

} // namespace

std::string Fixed(double value)
{
    return FormatNumber(value, NumberFormat::kFixed, 6);
}

const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

void PrintPluginInfo(juce::AudioPluginInstance& plugin, const juce::PluginDescription& description,
                     std::ostream& out)
{
    out << "plugin.name: " << description.name << '\n';
    out << "plugin.vendor: " << description.manufacturerName << '\n';
    out << "plugin.version: " << description.version << '\n';
    out << "plugin.category: " << description.category << '\n';
    out << "plugin.isInstrument: " << YesNo(description.isInstrument) << '\n';
    out << "plugin.inputChannels: " << plugin.getTotalNumInputChannels() << '\n';
    out << "plugin.outputChannels: " << plugin.getTotalNumOutputChannels() << '\n';
    out << "plugin.acceptsMidi: " << YesNo(plugin.acceptsMidi()) << '\n';
    out << "plugin.producesMidi: " << YesNo(plugin.producesMidi()) << '\n';

    // A VST2 instance has no IComponent to query, so it is finished before the VST3 part.
    if (IsVst2Instance(plugin))
    {
        PrintVst2Info(plugin, out);
        return;
    }
    // JUCE hands out the component; the controller is the same object or one it names.
    Vst::IComponent* component = ComponentOf(plugin);
    // Asked of the component itself, so this finds a controller only when the same object answers
    // for both. Otherwise singleComponent reads no, the parameters.count and parameter lines are
    // left out, and only the hosted count below remains.
    Query<Vst::IEditController> controller(component, Vst::IEditController::iid);
    out << "plugin.singleComponent: " << YesNo(static_cast<bool>(controller)) << '\n';
    if (controller)
        PrintParameters(*controller.operator->(), out);
    out << "parameters.hosted: " << plugin.getParameters().size() << '\n';

    Query<Vst::IUnitInfo> units(component, Vst::IUnitInfo::iid);
    if (units)
        PrintUnits(*units.operator->(), out);
    else
        out << "units.count: none\n";
    Query<Vst::IMidiMapping> midiMapping(component, Vst::IMidiMapping::iid);
    out << "plugin.midiMapping: " << YesNo(static_cast<bool>(midiMapping)) << '\n';

    out << "programs.hosted: " << plugin.getNumPrograms() << '\n';
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        out << "program[" << i << "]: " << plugin.getProgramName(i) << '\n';
}

// getExtensions calls the visitor method for the instance's format before it returns. For a VST2
// instance that is visitVSTClient, which stores the effect; for others the override is not reached
// and the pointer stays null.
void* Vst2EffectOf(juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVSTClient(const VSTClient& client) override { effect = client.getAEffectPtr(); }
        void* effect = nullptr;
    } visitor;
    plugin.getExtensions(visitor);
    return visitor.effect;
}

bool IsVst2Instance(juce::AudioPluginInstance& plugin)
{
    return Vst2EffectOf(plugin) != nullptr;
}

// Same visitor pattern as Vst2EffectOf, for VST3. Releasing the result would take away a reference
// the caller never got.
Steinberg::Vst::IComponent* ComponentOf(juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions(visitor);
    return visitor.component;
}

Steinberg::Vst::IEditController* EditControllerOf(juce::AudioPluginInstance& plugin)
{
    Vst::IComponent* component = ComponentOf(plugin);
    Vst::IEditController* controller = nullptr;
    // The null test comes first, so an instance without a component never reaches queryInterface.
    // On success queryInterface has added the reference that ParameterValues and
    // RestoreAndReadAtOnce give back after use.
    if (!component ||
        component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
        return nullptr;
    return controller;
}

// Two passes, so an id anywhere in the list beats a name: with key "5", a parameter named "5" is
// returned only when no hosted id is 5. Among equal names the first wins. The pointer belongs to
// the instance.
juce::AudioProcessorParameter* FindParameter(juce::AudioPluginInstance& plugin, const juce::String& key)
{
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == key)
                return parameter;
    // Parameters the cast above skipped can still match here. The 1024 is a length limit for
    // getName; a name cut short by it would not equal the full key.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(1024) == key)
            return parameter;
    return nullptr;
}

} // namespace Tools
} // namespace Velquin
