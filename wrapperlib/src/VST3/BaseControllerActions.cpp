// BaseController: the parameter actions of each slot, read from the product's actions file.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/actions/ActionBuildContext.h"
#include "wrapperlib/src/actions/ParamInfoModifier.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/ParamReseter.h"
#include "wrapperlib/src/actions/XMLDataLoader.h"

#include <algorithm>
#include <filesystem>

namespace Velquin {
namespace WrapperLib {

namespace {

namespace UI = JuceVelquinLib::DeclarativeUI;

// The actions file is expanded as the GUI XML is, over a build context of its own.
class ActionFileContext : public ActionBuildContext
{
public:
    explicit ActionFileContext(const std::string& resourcesFolder) { mContext.mResourcesFolder = resourcesFolder; }

    const StringAliasMap& GetAliases() const override { return mContext.mStringConstants; }
    const XmlConstantMap& GetNumberConstants() const override { return mContext.mNumberConstants; }
    void ForEachChild(XmlNode* node, const ChildVisitor& visitor) override
    {
        UI::UIBuilderUtils::ForEachChild(node, mContext, visitor, UI::UIBuilderUtils::kBindNumbers);
    }
    const XmlNode* GetStyle(const XmlNode* node) const override
    {
        return UI::UIBuilderUtils::GetStyleNode(node->first_attribute(UI::kPredefinedStyleAttribute),
                                                mContext.mPredefinedStyles, mContext.mStringConstants);
    }

private:
    // One instance lives for the whole read of a slot's file. Included files are expanded over the
    // same object, so what it already holds is there for them too.
    UI::XmlBuildContext mContext;
};

// Gives two spellings of one file the same text, so that the include check can compare strings:
// "/r/x/../a.xml" becomes "/r/a.xml". On a file system error the path comes back as it was given,
// and the check then compares that spelling.
std::string CanonicalFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace

// Binds the slot into the name lookup, so that the actions can name parameters without knowing
// which slot they sit in. The returned function captures the controller by pointer and must not be
// called after the controller is gone.
ParamIdResolver BaseController::MakeParamIdResolver(std::uint32_t slot) const
{
    return [this, slot](const std::string& name) -> std::uint32_t {
        std::int32_t inSlotId = -1;
        if (!mParamDescProxy.GetParamIdFromName(static_cast<int>(slot), name, inSlotId))
            return kNoParamId;
        return MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId));
    };
}

// Reads one slot's actions file and fills the slot's record through ReadParamActionsNode. For
// slots above 0 a file that is not found is no error: the method returns and adds nothing. A file
// that fails to parse or holds an unknown tag is logged and rethrown, and actions pushed before
// the failure stay in the record until DestroySlotActions clears them.
void BaseController::CreateAndAddAllParamActions(std::uint32_t slot, const std::string& productName)
{
    if (slot >= kNbSlots)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "Bad slot id ", slot);
        return;
    }
    std::string path;
    if (slot == 0)
    {
        path = mActionsXML;
    }
    else
    {
        const std::string name = productName + kActionsFileSuffix;
        std::string folder;
        if (Resources::Instance().FindFile(name, folder, false))
            path = folder + name;
    }
    if (path.empty())
        return;

    try
    {
        XmlDocument document;
        std::string text;
        ReadXmlFile(path, document, text, false);
        XmlNode* root = GetRequiredNode(&document, kXmlRootNodeName);
        ActionFileContext context(Resources::Instance().GetResourcesFolder());
        // Made canonical only once it includes a file (ReadIncludedActionsFile): most include none.
        mActionFilesBeingRead.assign(1, path);
        // Reset for each root file: a true left by the previous slot would keep this root in its
        // raw spelling, and an include leading back to it might not match.
        mActionRootCanonical = false;
        ReadParamActionsNode(slot, root, context);
        mActionFilesBeingRead.clear();
    }
    catch (const std::exception& e)
    {
        // An exception out of a nested include skips the pop_back calls, so the list is emptied as
        // a whole.
        mActionFilesBeingRead.clear();
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Error on parse file ", path, " : ", e.what());
        throw;
    }
    catch (...)
    {
        mActionFilesBeingRead.clear();
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Error on parse file ", path);
        throw;
    }
}

// Turns the child elements into actions, appended in the order the visitor meets them. It calls
// itself through ReadIncludedActionsFile, so an included file's actions land at the place of the
// include element.
void BaseController::ReadParamActionsNode(std::uint32_t slot, XmlNode* root, ActionBuildContext& context)
{
    const ParamIdResolver resolver = MakeParamIdResolver(slot);
    SlotRecord& record = mSlots[slot];
    context.ForEachChild(root, [&](XmlNode* element) {
        const std::string tag(element->name(), element->name_size());
        std::unique_ptr<IParamAction> action;
        if (tag == "param_info_modifier")
            action = ParamInfoModifier::Create(element, slot, resolver, *this, context);
        else if (tag == "param_reseter")
            action = ParamReseter::Create(element, tag, resolver, *this, context);
        else if (tag == "param_linked")
            action = ParamLinked::Create(element, tag, resolver, *this, context);
        else if (tag == "xml_data_loader")
            action = XMLDataLoader::Create(element, tag, resolver, *this, context);
        else if (tag == "samplesmanager")
        {
            // The manager is kept in its own field and not among the actions. The popup gets a raw
            // pointer to it, which is why DestroySlotActions unregisters it before the reset.
            std::unique_ptr<SamplesManager> manager =
                SamplesManager::Create(element, tag, resolver, this, record.mProductIndex);
            record.mSamplesManager = std::move(manager);
            // A slot loaded under an open editor reports to its popup from now on.
            if (JuceVelquinLib::SampleMissingPopup* popup = mPlugView ? FindSampleMissingPopup() : nullptr)
                popup->RegisterSamplesManager(record.mSamplesManager.get());
            return;
        }
        else if (tag == "xmlfile_actions")
        {
            ReadIncludedActionsFile(slot, element, context);
            return;
        }
        else
        {
            // Tags not handled above go to CreateProductParamAction, and a null from it makes the
            // tag an error. A null from one of the Create calls above is merely skipped.
            action = CreateProductParamAction(element, slot, resolver, context);
            if (!action)
                VTHROW("Unknown action: " + tag);
        }
        if (action)
            record.mParamActions.push_back(std::move(action));
    });
}

// An include that cannot be found is logged and skipped, so the rest of the including file is
// still read. An include cycle throws instead.
void BaseController::ReadIncludedActionsFile(std::uint32_t slot, XmlNode* element, ActionBuildContext& context)
{
    const XmlAttribute* fileName = element->first_attribute("filename");
    CheckRequiredAttribute(fileName, __FILE__, __LINE__, "filename");
    const std::string name = fileName->value();
    std::string folder;
    if (!Resources::Instance().FindFile(name, folder, false))
    {
        CLog::Log(LogChannel::kDescription, CLog::kError, "[XML] Could not get file: ", name);
        return;
    }
    const std::string path = CanonicalFile(folder + name);
    // The root's path is converted once, when the first include turns up, because the comparison
    // below needs both paths in canonical form.
    if (!mActionRootCanonical && !mActionFilesBeingRead.empty())
    {
        mActionFilesBeingRead.front() = CanonicalFile(mActionFilesBeingRead.front());
        mActionRootCanonical = true;
    }
    // An include of a file still being read would never end.
    if (std::find(mActionFilesBeingRead.begin(), mActionFilesBeingRead.end(), path) != mActionFilesBeingRead.end())
        VTHROW("[XML] Actions file included again while it is read: " + name);
    XmlDocument document;
    std::string text;
    ReadXmlFile(path, document, text, false);
    XmlNode* root = GetRequiredNode(&document, kXmlRootNodeName);
    // Only files on the current include chain are listed: B and C, both included by A, may each
    // include D, while D including A throws.
    mActionFilesBeingRead.push_back(path);
    ReadParamActionsNode(slot, root, context);
    mActionFilesBeingRead.pop_back();
}

std::unique_ptr<IParamAction> BaseController::CreateProductParamAction(XmlNode*, std::uint32_t, const ParamIdResolver&,
                                                                       ActionBuildContext&)
{
    return nullptr;
}

void BaseController::DestroySlotActions(std::uint32_t slot)
{
    if (slot >= kNbSlots)
        return;
    mSlots[slot].mParamActions.clear();
    // The popup forgets the manager, and its rows, before it goes.
    if (mSlots[slot].mSamplesManager)
        if (JuceVelquinLib::SampleMissingPopup* popup = FindSampleMissingPopup())
            popup->UnregisterSamplesManager(mSlots[slot].mSamplesManager.get());
    mSlots[slot].mSamplesManager.reset();
}

JuceVelquinLib::IPresetManager* BaseController::GetActionPresetManager()
{
    return mPresetManager.get();
}

// Stores a new unit in both the parameter and its descriptor, which must agree, then tells the
// host. An unchanged unit returns early, so repeated calls cause no host restart.
void BaseController::ApplyParamUnit(std::uint32_t id, const std::string& unit)
{
    BaseParameter* param = FindParamInterface(id);
    if (!param || param->GetUnit() == unit)
        return;
    param->SetUnit(unit);
    mParamDescProxy.GetInstrumentParamDesc(GetSlotFromParamId(id)).GetDescriptor(GetInSlotIdFromParamId(id)).mUnit = unit;
    NoteDescriptionsChanged();
    // The host is told only once the controller is ready, and not for internal parameters.
    if (componentHandler && mReady && !IsInternalParamId(id))
        componentHandler->restartComponent(Steinberg::Vst::kParamTitlesChanged);
}

std::uint32_t BaseController::TakeOriginCode()
{
    return mParameterStore.TakeGuiControllerCode();
}

} // namespace WrapperLib
} // namespace Velquin
