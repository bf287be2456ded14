/*
 * Supplies the declarative UI builder with what it needs from the plug-in's parameters: it
 * resolves names in the view description to global ids, creates and rebinds the controllers for
 * them, and builds the selector widget that the base builder does not handle. The description
 * proxy, parameter manager and mapping manager are shared by these steps and have to be set before
 * the view is built. A listing of the slot's parameters can also be written to a text file.
 */
#include "wrapperlib/src/GUI/DarovUIBuilder.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"
#include "wrapperlib/src/GUI/DarovGuiParamController.h"
#include "wrapperlib/src/GUI/EditorWidgets.h"
#include "wrapperlib/src/GUI/ParamSelector.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <fstream>
#include <iomanip>

namespace Velquin {
namespace WrapperLib {

namespace {

const char* const kParamListingFileName = "/param.txt";
const char* const kMidiHelperNamePart = "MIDI CC helper ";
const char* const kParamSelectorTag = "param-selector";

// One parameter of the listing: its line, then one line per item.
void WriteListingEntry(std::ofstream& file, const ParamDescriptor& desc, std::int32_t listedId,
                       BaseParameter* live)
{
    // A data value logs its error in GetFloat and lists as 0.
    const float value = live ? live->GetParamValue().GetFloat() : 0.f;
    file << std::left << "Param: " << std::setw(20) << desc.mName << " - Id:" << std::setw(6) << listedId
         << " - Val: " << std::setw(6) << value << "\n";
    for (const std::string& item : desc.GetItems().mItemNames)
        file << " ---- " << item << "\n";
}

} // namespace

DarovUIBuilder::DarovUIBuilder(JuceVelquinLib::IPresetManager* presetManager,
                               JuceVelquinLib::IMidiAssignmentManager* midiAssignmentManager, SmartComponent* root,
                               std::uint32_t slotIndex)
    : UIBuilder(presetManager, midiAssignmentManager, root, slotIndex), mSlotIndex(static_cast<std::int32_t>(slotIndex))
{
    // Done in the constructor, so the widgets are registered before this builder can be asked to
    // create any component.
    RegisterEditorWidgets();
}

DarovUIBuilder::~DarovUIBuilder() = default;

void DarovUIBuilder::SetMappingMgr(ParamMappingMgr* mapping)
{
    mMappingMgr = mapping;
    // The cached host was made from the previous mapping manager, so it is dropped and
    // SelectorHost makes a new one on the next request. Selectors that share the old host keep it
    // alive.
    mSelectorHost.reset();
}

std::shared_ptr<IParamSelectorHost> DarovUIBuilder::SelectorHost()
{
    // The host is made on first use, as the three objects it needs may be set in any order. Until
    // all of them are there the answer is null, and a later call tries again.
    if (!mSelectorHost && mParamManager != nullptr && mMappingMgr != nullptr && mParamDescProxy != nullptr)
        mSelectorHost = MakeParamSelectorHost(*mParamManager, *mMappingMgr, *mParamDescProxy);
    return mSelectorHost;
}

DarovUIBuilder::IParameterController* DarovUIBuilder::CreateParameterController(std::int32_t paramId,
                                                                               juce::Component* component,
                                                                               IViewControlled* view)
{
    // mParamDescProxy must be set by now. The controller keeps the address of this descriptor, so
    // the proxy's descriptors have to outlive it.
    const ParamDescriptor& desc = mParamDescProxy->GetDescriptorFromParamId(static_cast<std::uint32_t>(paramId));
    return new DarovGuiParamController(mParamManager, paramId, component, view, desc, mMappingMgr);
}

void DarovUIBuilder::RebindParameterController(IParameterController* controller, std::int32_t paramId)
{
    auto* own = dynamic_cast<DarovGuiParamController*>(controller);
    // A controller of another type, or a null one, is left alone, as only DarovGuiParamController
    // can be rebound here.
    if (own == nullptr)
        return;
    own->Rebind(paramId, mParamDescProxy->GetDescriptorFromParamId(static_cast<std::uint32_t>(paramId)));
}

std::int32_t DarovUIBuilder::FindParameterForComponent(const std::string& componentName,
                                                       const std::string& parameterName, bool& internal)
{
    std::int32_t id = -1;
    std::int32_t inSlotId = -1;
    const bool slotHasParams = mParamDescProxy != nullptr &&
                               mParamDescProxy->GetInstrumentIndexForSlot(static_cast<std::uint32_t>(mSlotIndex)) != -1;
    // The lookup gives an id that counts within the slot; it is joined with the slot index to form
    // the global id used everywhere else.
    if (slotHasParams && mParamDescProxy->GetParamIdFromName(mSlotIndex, parameterName, inSlotId))
        id = static_cast<std::int32_t>(
            MakeGlobalParamId(static_cast<std::uint32_t>(mSlotIndex), static_cast<std::uint32_t>(inSlotId)));
    // Without strict parameters an unknown name is not an error: the caller gets -1 and has to
    // check for it, and the internal flag keeps the value it came with.
    if (!GetContext().mStrictParameters)
        return id;
    // On the way in, the internal flag only chooses the wording of this error; once the id is
    // known, it is overwritten with what the id itself says.
    if (id == -1)
        VTHROW(std::string(internal ? "Internal" : "Vst") + " Parameter (name:" + parameterName + ",idx:" +
               std::to_string(id) + ") not defined for component " + componentName);
    internal = IsInternalParamId(static_cast<std::uint32_t>(id));
    return id;
}

std::string DarovUIBuilder::GetParamListingPath()
{
    std::string desktop;
    if (!GetKnownFolderPath(KnownFolder::Desktop, desktop) || desktop.empty())
        return std::string();
    // The file name constant begins with the separator, so none is added here.
    return desktop + kParamListingFileName;
}

void DarovUIBuilder::DumpParametersInfo(bool includeMidiControllerParams)
{
    const std::string path = GetParamListingPath();
    if (path.empty())
    {
        VLOG(LogChannel::kGui, CLog::kError, "Parameters Infos skipped: no desktop folder is known");
        return;
    }
    // Opening with trunc replaces the previous listing, so the file holds just the latest one.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    VLOG(LogChannel::kGui, CLog::kNotice, "Parameters Infos");
    if (file.is_open() && mParamDescProxy != nullptr && mParamManager != nullptr)
    {
        const std::uint32_t slot = static_cast<std::uint32_t>(mSlotIndex);
        const auto live = [&](std::uint32_t inSlotId) {
            return mParamManager->GetParameter(MakeGlobalParamId(slot, inSlotId));
        };
        for (std::uint32_t i = 0; i < mParamDescProxy->GetNbVstParams(slot); ++i)
        {
            const ParamDescriptor& desc = mParamDescProxy->GetDescriptorInSlot(mSlotIndex, i);
            // The MIDI helper parameters are recognised by their name alone, so renaming them
            // would bring them into the short listing.
            if (includeMidiControllerParams || desc.mName.find(kMidiHelperNamePart) == std::string::npos)
                WriteListingEntry(file, desc, static_cast<std::int32_t>(i), live(i));
        }
        for (std::uint32_t i = 0; i < mParamDescProxy->GetNbInternalParams(slot); ++i)
        {
            // Internal parameters are counted from 0 but addressed with kInternalParamBit set. The
            // listing shows the id with that bit, which keeps internal entry 3 apart from ordinary
            // entry 3.
            const std::uint32_t id = i | kInternalParamBit;
            WriteListingEntry(file, mParamDescProxy->GetDescriptorInSlot(mSlotIndex, id), static_cast<std::int32_t>(id),
                              live(id));
        }
    }
    VLOG(LogChannel::kGui, CLog::kNotice, "Parameters Infos Done");
}

DarovUIBuilder::SmartComponent* DarovUIBuilder::CreateFallbackComponent(XmlNode* node, const std::string& name)
{
    // Only the selector tag is handled here; any other goes on to the base class, with its own
    // handling of unknown tags.
    if (JuceVelquinLib::DeclarativeUI::UIBuilderInternal::NameOf(node) != kParamSelectorTag)
        return UIBuilder::CreateFallbackComponent(node, name);
    std::shared_ptr<IParamSelectorHost> host = SelectorHost();
    if (!host)
        VTHROW("[ParamSelector] no mapping manager for " + name);
    // The local pointer is moved, but the builder's member still holds the host, so all selectors
    // of this view share one until the mapping manager is replaced.
    return ParamSelector::Create(node, name, std::move(host), GetContext(), mRootIsPluginView);
}

} // namespace WrapperLib
} // namespace Velquin
