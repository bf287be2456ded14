#pragma once
// The VST2 entry of a module: our VST2 wrapper around the module's VST3 class, with what NKS hosts get
// besides (vendor requests, shortened unit labels, the editor rule, the host notifier handed to the
// controller), and the hand-over of host values to the controller on the message thread.
// Thread: the host's calls (see platform/vst2/Vst2Wrapper.h); the value hand-over runs on the message thread.
#include "platform/vst2/Vst2Wrapper.h"
#include "wrapperlib/src/VST3/NKSHostNotifier.h"

#include <memory>

namespace juce {
class Timer;
}

namespace Velquin {
namespace WrapperLib {

class BaseController;

// Whether the VST2 effect may offer the VST3 editor view at all; when on, the editor rule decides.
extern const bool kVst2EditorAvailable;
// The title of the parameter the VST2 programs select.
extern const char* const kVst2ProgramParameterTitle; // "VST_ProgramChange_0"

class NKSVst2Wrapper : public Vst2::Vst2Wrapper
{
public:
    explicit NKSVst2Wrapper(const Config& config);
    ~NKSVst2Wrapper() override;

    NKSHostNotifier& GetNotifier() { return mNotifier; }
    // What the editor rule decided (before kVst2EditorAvailable is applied).
    bool EditorRuleAllowsEditor() const { return mEditorRuleAllows; }

protected:
    bool Init() override;
    void BeforeTerminate() override;
    void GetParameterLabel(std::int32_t index, char* label) override;
    VstIntPtr VendorSpecific(std::int32_t index, VstIntPtr value, void* ptr, float opt) override;

private:
    BaseController* GetBaseController() const;
    VstIntPtr NksRequestAnswer(std::int32_t tag, std::int32_t property, VstIntPtr value, void* ptr);

    NKSHostNotifier mNotifier;
    bool mEditorRuleAllows = false;
    // Hands the host's values to the controller on the message thread.
    std::unique_ptr<juce::Timer> mFlushTimer;
};

// VSTPluginMain: null for a host that does not answer the version query, or when the class cannot be
// wrapped. The factory is the module's GetPluginFactory.
AEffect* CreateVst2Effect(audioMasterCallback host, Steinberg::IPluginFactory* (*getFactory)(),
                          const Steinberg::TUID classId, std::int32_t uniqueId);

} // namespace WrapperLib
} // namespace Velquin
