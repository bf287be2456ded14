#pragma once
// The one object of a plug-in instance: VST3 component, audio processor and edit controller at once.
// It owns every service of the instance (parameters, presets, MIDI learn, mapping, engines, editor) for
// its whole life, answers the host's calls, and is the one place where parameter values change
// (SetParamValue, with the origin of the change).
//
// Thread:
// - construction, initialize, terminate and destruction: the host's main thread; initialize and
//   terminate run with the JUCE message-manager lock held (PluginMessageThread.h), so their work counts
//   as message-thread work;
// - SetParamValue and PostControllerMessage: any thread; off the message thread a value hops over
//   through the parameter store (ParameterStore.h) and a message is posted;
// - setState: any thread; the state is applied before it returns, with the message-manager lock held;
// - parameter objects, listeners, slot records: the message thread;
// - the IParametersModifier reads: any thread, the audio thread included, without a lock.
#include "basictools/Params/IParamListener.h"
#include "basictools/Params/ParamIds.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "platform/vst3/SingleComponentEffect.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "wrapperlib/src/VST3/IBaseController.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/ParameterStore.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/VstParam.h"
#include "wrapperlib/src/VST3/HostState.h"
#include "wrapperlib/src/VST3/MappingHostPort.h"
#include "wrapperlib/src/VST3/MessageThreadDrainer.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/VST3/StandaloneHostNotifier.h"
#include "wrapperlib/src/actions/IActionController.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/SamplesManager.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
class SmartComponent;
class UIBuilder;
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
namespace Velquin::JuceVelquinLib {
class SampleMissingPopup;
}

namespace Velquin {
class NKSHostNotifier;
namespace WrapperLib {

class BaseControllerMessageListener;
class DarovUIBuilder;
class DarovViewComp;
class HostBlockWindow;
class OutputMidiManager;
class PlugInHandler;
class PlugInsMixer;
class PresetManager;
class ProcessDataManager;

// The name of a MIDI note: pitch class and octave, note 60 is "C3".
std::string MidiNoteName(std::uint32_t note);

// What a validate button of the hardware stands for, given the controller and the host kind
// (HostDetection.h): the one controller whose buttons send a press only toggles on each press, in the one
// host that forwards them so (remembered per parameter, for the process); otherwise the value itself.
float ToggleValueForController(const std::string& controllerName, int hostKind, std::uint32_t id, float value);

// Vocabulary shared by the controller's files.
extern const char* const kDescriptionFileExtension;   // ".xml"
extern const char* const kActionsFileSuffix;          // "_actions.xml"
extern const char* const kGuiFileSuffix;              // "_gui.xml"
extern const char* const kLogConfFileName;            // "log.conf"
extern const char* const kAaxWrapperHostName;         // "Velquin AAX Wrapper"
extern const char* const kVst2WrapperHostName;        // "VST2 Wrapper"
extern const char* const kStandaloneHostName;         // "Standalone Velquin"
extern const char* const kProgramListName;            // "ProgramList"
extern const char* const kProgramNamePrefix;          // "ProgramChange"
constexpr std::int32_t kProgramListId = 0;
constexpr std::int32_t kProgramUnitId = 1;
constexpr std::int32_t kNbPrograms = 128;
constexpr std::uint32_t kFirstGuiControllerCode = 10;

class BaseController : public Steinberg::Vst::SingleComponentEffect,
                       public Steinberg::Vst::IMidiMapping,
                       public IBaseController,
                       public JuceVelquinLib::IMidiAssignmentManager,
                       public IParamListener,
                       public StandaloneHostNotifier,
                       public IStandaloneHostListener,
                       public JuceVelquinLib::IPresetManager::IListener,
                       public IActionController
{
public:
    BaseController();
    ~BaseController() override;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;

    // --- FUnknown: the MIDI mapping is an interface of this same object.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(SingleComponentEffect)

    // --- IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    // --- IComponent / IEditController: the host's state. Thread: whatever thread the host uses; setState
    // applies the state as the message thread before it returns.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // Loads the preset as the whole instance's state; with checkModified, its modified mark is restored.
    // Thread: message.
    virtual bool setStateFromPresetData(JuceVelquinLib::PresetData& presetData, bool checkModified);

    // --- IAudioProcessor. Thread: the host's controller thread, process on its audio thread (it never
    // allocates, locks or waits).
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;

    // --- Engine values back to the parameters. Thread: message.
    // Hands every slot's feedback streams to the parameters that name them (display widgets read them).
    // With `retire`, every one of them gets a null address instead: called before the slot's streams go,
    // so that a widget forgets its stream before the stream is freed.
    void PublishFeedbackStreams(std::int32_t slot, bool retire = false);
    ProcessDataManager* GetProcessDataManager() const { return mProcessDataManager.get(); }
    PlugInsMixer* GetMixerContext() const { return mMixerContext.get(); }

    // --- IEditController
    // The host's parameters are slot 0's host parameters of the parameter model, a host id being the
    // position: each service answers from that parameter object, with no SDK parameter object or container
    // between. An id that is no host parameter is refused (a conversion gives its value back unchanged).
    // Thread: any, as the model's Find; getParameterInfo the message thread (names change there).
    Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
        Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID tag,
                                                                 Steinberg::Vst::ParamValue plainValue) SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    // --- IEditController2
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) SMTG_OVERRIDE;
    // --- IUnitInfo: every bus belongs to the unit that carries the program list.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                    Steinberg::int32 busIndex, Steinberg::int32 channel,
                                    Steinberg::Vst::UnitID& unitId) SMTG_OVERRIDE;
    // --- IMidiMapping: the host's controllers reach the plug-in through the "MIDI CC helper " parameters.
    // Thread: the host's UI thread; it only reads.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   Steinberg::Vst::ParamID& id) SMTG_OVERRIDE;

    // --- Description files.
    // Finds the description, actions, hardware-controllers and GUI files for a module file name.
    virtual void SetDescriptionFiles(const std::string& baseName);
    const std::string& GetParamXmlPath() const { return mParamXML; }
    const std::string& GetActionsXmlPath() const { return mActionsXML; }
    const std::string& GetControllersMidiPath() const { return mControllersMidiXML; }
    const std::string& GetGuiXmlPath() const { return mGUIXML; }

    // --- Host application.
    const std::string& GetHostApplicationName() const { return mHostApplicationName; }
    virtual bool IsAaxWrapper() const;
    bool IsVst2Wrapper() const;
    bool IsStandalone() const;

    // --- Parameter value changes. Thread: any (moves itself to the message thread).
    bool SetParamValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) override;
    void BeginEdit(std::int32_t origin, std::uint32_t id) override;
    void EndEdit(std::int32_t origin, std::uint32_t id) override;
    // Adds the listener to the parameter (when it exists) and answers the next GUI controller code.
    std::uint32_t RegisterParamListener(std::uint32_t id, IParamListener* listener) override;
    void UnregisterParamListener(std::uint32_t id, IParamListener* listener) override;
    void RemoveListener(std::uint32_t id, IParamListener* listener) override;
    void MoveParamListener(IParamListener* listener, std::uint32_t oldId, std::uint32_t newId) override;
    // True for a change that the undo history records.
    bool IsUndoableChange(std::int32_t origin, std::uint32_t id) const;
    // The mapping manager's part in a stored change of a parameter with a mapping role.
    void CallMappingManager(std::int32_t origin, std::uint32_t id, const ParamDescriptor& desc, const ParamValue& value);

    // Controller messages (kinds in BaseControllerMessageListener.h). Kind 2 is a slot refresh of every slot.
    virtual void PostControllerMessage(std::int32_t kind, std::int32_t value, float payload);
    // Marks the slot (slot 0: every slot) as waiting and posts its refresh to the message thread.
    void NotifySlotRefresh(std::int32_t value, std::int32_t slot) override;
    // Re-notifies the listeners of a slot's parameters. Thread: message.
    void RefreshSlotParams(std::uint32_t slot, std::int32_t reason);
    // The message thread's side of the controller messages.
    void HandleSlotRefreshMessage(std::uint32_t slot, std::int32_t reason);
    void HandleMonoStereoDefaultPresetMessage(const ParamValue& payload);
    // Applies the stored host state; false when it could not be applied (logged).
    virtual bool ApplyReceivedHostState();
    // Applies the values that hopped over from other threads. Thread: message.
    void DrainHoppedValues();
    // A value that took the slow road (a controller message): set unless it was set before a host state
    // that since restored the parameter. Thread: message.
    void ApplyPostedValue(std::int32_t origin, std::uint32_t id, const ParamValue& value, std::uint32_t generation);
    // Counts the host states applied; a posted value carries the count of its time.
    std::uint32_t GetStateGeneration() const { return mStateGeneration.load(std::memory_order_acquire); }

    // --- Parameter look-ups.
    // The parameter of an id, or null. A plain look-up: an absent id costs nothing more than a miss.
    BaseParameter* FindParamInterface(std::uint32_t id) const { return mParameterStore.Model().Find(id); }
    // GetParamFloat's answer for a parameter found.
    static float FloatOfParam(BaseParameter& param);
    BaseParameter* GetParameter(std::uint32_t id) override { return FindParamInterface(id); }
    // The parameter of an id; std::out_of_range "ParamInterface <id> not found" when absent.
    BaseParameter* GetParamInterface(std::uint32_t id);
    // Slot 0's controller parameter by table index; null for an index of 47 or more or an absent one.
    BaseParameter* GetReservedParamInterface(std::uint32_t index) override;
    // std::out_of_range "ParamInterface for reserved vst|internal <name> not found" when absent.
    BaseParameter* GetReservedVstParamInterface(std::uint32_t index, std::uint32_t slot);
    BaseParameter* GetReservedInternalParamInterface(std::uint32_t index, std::uint32_t slot) override;
    // The host parameter of a host id, or null (an internal id is an error).
    VstParam* FindParameter(std::uint32_t id) const;
    // Slot 0's host parameter at the position (its host id), or null; never logs.
    VstParam* HostParameterAt(std::int64_t position) const;
    bool GetParamInfo(std::uint32_t id, std::uint8_t& kind, std::size_t& itemCount, std::string& name);
    // Writes "<desktop>/<product base name>_ParamNames.txt"; false only for a slot above 2.
    bool DumpParamNames(std::uint32_t slot);

    // --- Parameter description edits.
    Steinberg::tresult SetParamName(std::uint32_t id, const std::string& name);
    Steinberg::tresult SetParamDefaultNormalized(std::uint32_t id, float value);
    const MappingTools::Mapping& SetParamMapping(std::uint32_t id, const MappingTools::Mapping& mapping);
    void SetParamText(std::uint32_t id, const std::string& text);

    // --- Parameters modifier: reads by any thread, the audio thread included.
    float GetParamFloat(std::uint32_t id, bool& changed) override;
    float GetParamFloat(std::uint32_t id) override;
    void GetHostParamFloats(std::uint32_t slot, float* values, std::uint32_t count) override;
    void GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data, bool& changed) override;
    void GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data) override;
    bool GetParamDataString(std::uint32_t id, std::string& text) override;
    bool IsSlotGuiVisible(std::int32_t slot) override;
    // Fills the slot's row of host-controller parameter ids (slots 1 and 2), from the slot's own
    // parameters and the assignments of the product's MIDI learn file.
    void ResolveVst3MidiParamIds(std::uint32_t slot, const std::string& productName);

    // --- Host parameters.
    // Builds the parameter objects of one slot from its descriptors (slot 0: the host's list).
    void CreateAndAddAllParameters(std::uint32_t slot, std::int32_t instrumentIndex);
    // The units "Root" and "Program" and the program list of 128 programs.
    void CreateUnitsAndProgramList();
    // Throws CException when an instrument-choice item does not name the product of its id.
    void CheckInstrumentIds();
    std::uint32_t GetNbParams(std::uint32_t slot, bool internal) const;

    // --- MIDI assignment manager: the controller's own answers.
    bool IsAftertouchController(std::int32_t cc) const override;
    bool IsPitchBendController(std::int32_t cc) const override;
    bool CheckControllerTableSize(std::int32_t channels, std::int32_t controllers) const override;
    bool IsMidiLearnOn() const override;
    std::int32_t GetMidiLearnParamId() const override;
    std::int32_t GetAssignmentChangedParamId() const override;
    std::int32_t GetSelectedParamIdParam() const override;
    std::string GetParamName(std::int32_t paramId) const override;
    std::string GetParamDisplayName(std::int32_t paramId) const override;
    JuceVelquinLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return this; }
    // --- MIDI learn (BaseControllerMidi.cpp). Thread: the host's calling thread or the message thread;
    // the values they set move to the message thread.
    std::int32_t RemoveConfig(const std::string& name) override;
    void SetCCRelative(bool relative, std::int32_t cc, std::int32_t channel, bool controller) override;
    void SetCCMinMax(float min, float max, std::int32_t cc, std::int32_t channel, bool controller) override;
    // Assigns (cc -1: unassigns) and announces the change to the editor and the host; false when the
    // configuration refused it, and then nothing is announced.
    bool SetMIDICCAssigned(std::int32_t paramId, std::int32_t cc, std::int32_t channel, bool controller) override;
    void ResetParamSelectedForMidiAssign() override;
    // The parameter selected for learning; -1 when none or the selection value is malformed.
    std::int32_t MIDICCAssignmentParamChanged() override;
    // A control clicked for MIDI learn or mapping: selects its parameter (or with unassign, clears its
    // controller), switching learning on or off with toggleLearn.
    void SetLastSelectedParameterId(std::int32_t id, bool unassign, bool toggleLearn,
                                    juce::Component* component) override;
    // The open view's MIDI learn dialog (BaseControllerLearnDialog.cpp): shown beside a control, hidden,
    // refreshed for a parameter whose assignment changed. Nothing without a view or off the message thread.
    virtual void ShowMidiAssignDialog(std::int32_t paramId, juce::Component* control);
    virtual void HideMidiAssignDialog();
    void RefreshMidiAssignDialog(std::int32_t paramId);
    // The parameter the current configuration drives from that controller, -1 when none.
    virtual std::int32_t GetParamAssignedToCC(std::int32_t cc, std::int32_t channel, bool controller);
    // Whether a moving controller may be learned.
    virtual bool AcceptMidiLearn(std::int32_t cc, std::int32_t channel);
    // Learns the controller for the selected parameter while learning is on.
    virtual void LearnMidiCC(std::int32_t cc, std::int32_t channel);
    // The step (-1, 0 or +1) a relative encoder of the hardware controller made with this value.
    // Thread: message (the generic controller's last values are shared by every instance, unlocked).
    std::int32_t GetRelativeEncoderStep(std::uint32_t id, float value);
    // --- Processing: the mapping manager and the engine outputs.
    IParamMappingMgr* GetParamMappingMgr() override { return mMappingMgr.get(); }
    ParamMappingMgr* GetMappingMgr() const { return mMappingMgr.get(); }

    // --- Parameter listener: the controller follows its controller and reserved parameters.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;
    // --- Standalone shell.
    void OnStandaloneHostEvent(std::int32_t event, const char* text) override;
    // Keeps the standalone shell and tells it the current controller's MIDI device.
    void OnStandaloneHostData(IStandaloneHost* host) override;

    // --- Slot preferences, and slot 0's editor settings.
    bool ApplySlotPreferences(std::uint32_t slot);
    bool SaveParamsToPreferences(std::int32_t slot, std::int32_t id) override;
    bool GetPreferenceText(const std::string& key, std::string& value) override;
    bool GetPreferenceInt(const std::string& key, std::int32_t& value) override;
    void SetPreferenceData(const std::string& key, const std::string& value) override;
    void SetPreferenceFloat(const std::string& key, float value) override;
    void TakeStoredPreferences() override;

    // --- Owned services of the preset code.
    PlugInsManager* GetPlugInsManager() override { return mPlugInsManager.get(); }
    JuceVelquinLib::IPresetManager* GetPresetManager() override;
    JuceVelquinLib::UndoSystem* GetUndoSystem() override { return &mUndoSystem; }
    // Records a parameter change for undo when it differs from the value it replaces and the rule holds
    // (or force is set); keeps the preset snapshot of saved-in-preset parameters up to date. Called once
    // the value has been accepted (BaseControllerUndo.cpp).
    void AddParameterUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value, bool force = false);
    // The value the loaded preset (with the edits since) holds for the parameter; false when none.
    bool GetSnapshotValue(std::uint32_t id, ParamValue& value) const;
    // After a parameter change was recorded.
    virtual void OnParameterUndoRecorded(std::int32_t origin, std::uint32_t id, const ParamValue& value) {}

    // --- What a preset load asks of the controller.
    void LoadEngineForSlot(std::int32_t slot, std::int32_t productIndex) override;
    bool RebindSlotParameters(std::int32_t slot) override;
    void UpdateSlotGui(std::int32_t slot) override;
    void RestartComponent(std::int32_t flags) override;
    bool QueryController(std::int32_t slot) override { return false; }
    void BeginPresetLoadUndo(std::int32_t slot) override;
    void EndPresetLoadUndo() override;
    void CancelPresetLoadUndo() override;
    void AddPresetSamplesToExport(JuceVelquinLib::PresetData& preset,
                                  std::vector<JuceVelquinLib::FileToExport>& files) override;
    void RestorePresetSamplesFromImport(JuceVelquinLib::PresetData& preset,
                                        std::vector<JuceVelquinLib::FileToImport>& files) override;
    bool HasSysExBankReader(const std::string&, std::vector<JuceVelquinLib::PresetData>&, const std::string&) override
    {
        return false;
    }

    // --- Preset manager notifications: the controller follows none of them.
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override { OnCurrentPresetChanged(); }
    virtual void OnCurrentPresetChanged() {}

    // --- Process-wide JUCE GUI registration.
    static void InitJuceGui(BaseController* controller);
    static void ShutdownJuceGui(BaseController* controller);
    // Makes the product's look and feel JUCE's default; done by the first editor build of the process,
    // not by initialize. Thread: message.
    static void UseEditorLookAndFeel();
    // What the look and feel stands on: JUCE's Desktop (the X connection, and a settings process where no
    // settings daemon runs) and the product's fonts, read meanwhile. Made once, by the first editor build
    // or, a moment after the first instance started where an X server answers, on the module's message
    // thread. Thread: message.
    static void PrepareEditorGround();
    static int GetInstanceCount();

    // --- Misc.
    void ClearProcessCalledFlag() { mControllerState.mProcessCalled.store(false); }
    bool IsReady() const { return mReady.load(); }
    bool IsTerminating() const { return mTerminating.load(); }
    void SetHardwareDisplayText(const std::string& text) override;
    // The open editor view, or null. Not owned.
    Steinberg::IPlugView* GetPlugView() const { return mPlugView; }

    // --- The editor (BaseControllerView.cpp). Thread: the host's UI thread, as the message thread.
    // Builds the root component, the slot-0 UI builder and the component tree when there is none yet, and
    // wraps them in a new editor view; null (logged) when no view could be made.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
    // A new root component and builder, the tree built from the chosen GUI XML file; true when it built.
    bool BuildGui(bool debug);
    // Asks the open view to rebuild in place; false without a view.
    bool RebuildGui();
    // The GUI XML file name a build reads: a mini view while "Minimalistic View" asks for one, the
    // product's file, or the module's name + "_gui.xml".
    std::string ChooseGuiXmlFile();
    void editorAttached(Steinberg::Vst::EditorView* editor) SMTG_OVERRIDE;
    void editorRemoved(Steinberg::Vst::EditorView* editor) SMTG_OVERRIDE;
    void editorDestroyed(Steinberg::Vst::EditorView* editor) SMTG_OVERRIDE;
    virtual void SetGuiVisible(bool visible);
    bool SetMinimalisticView(bool on);
    bool IsViewLoading() const { return mViewLoading; }
    // The host's content scale, kept past its view: the first fit of the next view and its size check use
    // it as the display scale. 0 until a host gives one.
    void SetHostContentScale(float scale) { mHostContentScale = scale; }
    float GetHostContentScale() const { return mHostContentScale; }
    DarovViewComp* GetRootViewComponent() const { return mRootView.get(); }
    JuceVelquinLib::DeclarativeUI::UIBuilder* GetSlot0Builder() const { return mSlot0Builder.get(); }
    // Destroys the slot-0 builder and the root component (the open view, if any, forgets the root).
    void ReleaseGui();
    std::int32_t GetSlotProductIndex(std::uint32_t slot) const;

    // --- Slot views (slots 1 and 2): the view of the product a slot holds, built from that product's GUI
    // file by a builder of the slot's own into the main GUI's "Slot <n> View". Thread: message.
    // True when the view was built; a toolbar part wider than its place is shown but reported false.
    bool BuildSlotView(std::int32_t slot, const std::string& productName, bool keepImages);
    // Gives the moved toolbar parts back, cuts the root's connections to the slot's GUI, destroys the
    // slot's builder and view. Harmless when the slot has none.
    void RemoveSlotView(std::int32_t slot);
    void RemoveAllSlotViews();
    // --- The main view's missing-sample popup ("SampleMissingPopup"), null without one. Thread: message.
    JuceVelquinLib::SampleMissingPopup* FindSampleMissingPopup() const;
    // Registers every slot's samples manager with the popup and replays the status of each sample.
    void ConnectSampleMissingPopup();
    // The slot builder's last build error; std::runtime_error when the slot has no builder.
    const std::string& GetSlotBuildError(std::int32_t slot) const;
    JuceVelquinLib::DeclarativeUI::UIBuilder* GetSlotBuilder(std::int32_t slot) const;
    // The builder of the main view, then of each slot view that has one.
    void ForEachViewBuilder(const std::function<void(JuceVelquinLib::DeclarativeUI::UIBuilder&)>& visit) const;
    // The product whose view the slot shows; empty when none.
    const std::string& GetShownSlotProduct(std::int32_t slot) const;
    bool IsSlotViewBuilding(std::int32_t slot) const;
    // While a slot view is built its widgets set values: none of them is an edit of the preset.
    bool IsAnySlotViewBuilding() const;

    // --- NKS hosts (VST2 entry). The notifier is the VST2 wrapper's, set while it runs the controller and
    // null otherwise; not owned.
    void SetNKSHostNotifier(NKSHostNotifier* notifier) { mNKSHostNotifier = notifier; }
    NKSHostNotifier* GetNKSHostNotifier() const { return mNKSHostNotifier; }
    // After an editor build: in an NKS host, slot 0's values are sent once more 500 ms later. Thread: message.
    void StartNKSColorUpdater();
    class NKSColorUpdaterTimer;

    // The product's UI builder for a view index, over the root component, bound to this controller's
    // parameters. Thread: message.
    virtual std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder>
    CreateUIBuilder(std::uint32_t viewIndex, const std::string& productName,
                    JuceVelquinLib::DeclarativeUI::SmartComponent* root);

protected:
    // Binds a wrapper builder to this controller's parameters, mapping and slot.
    void ConfigureUIBuilder(DarovUIBuilder& builder, std::uint32_t viewIndex,
                            JuceVelquinLib::DeclarativeUI::SmartComponent* root);
    void CreateViewComponent();
    static bool IsSlotViewSlot(std::int32_t slot);
    // The slot's GUI-visible flag and its "GUI Visible" parameter (left alone while terminating).
    void SetSlotGuiVisibleParam(std::int32_t slot, bool visible);
    // The steps of a slot view's build once its file is found; the resources folder is the caller's.
    bool BuildSlotViewInto(std::int32_t slot, const std::string& productName, const std::string& folder);
    // Moves the slot product's toolbar parts into the main toolbar; false when one does not fit.
    bool MoveSlotToolbarParts(std::int32_t slot);
    void ColourSlotToolbar(std::int32_t slot, JuceVelquinLib::DeclarativeUI::SmartComponent& toolbar);

    // JUCE's GUI support for the whole life of the object (the first one alive starts it, the last one
    // shuts it down), and the module's message thread inside it.
    juce::ScopedJuceInitialiser_GUI mJuceInitialiser;
    PluginMessageThread::Ref mMessageThread;
    JuceVelquinLib::UndoSystem mUndoSystem;

    // One record per slot; its parameters are in the store.
    struct SlotRecord
    {
        std::int32_t mProductIndex = 0; // 0: empty
        std::string mProductName;       // display name
        std::string mSecondName;
        Preferences mPreferences;
        std::atomic<bool> mRefreshPending{false};
        // Built from the slot's actions file, in file order; destroyed before the parameters they watch.
        std::vector<std::unique_ptr<IParamAction>> mParamActions;
        // Built from the slot's actions file; null when the product has none.
        std::unique_ptr<SamplesManager> mSamplesManager;
        // The slot's view (slots 1 and 2): its builder, the product it shows, set while it builds.
        std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder> mViewBuilder;
        std::string mShownProductName;
        bool mViewBuilding = false;
    };

    // Creates the buses and the engine machinery (slot mixer, mixer context, process-data manager) and
    // loads the engines. Answers false when the engines could not be set up.
    virtual bool InitProcessing();
    // Destroys the engine machinery: process data, mixer context, then the slot mixer.
    void ReleaseProcessing();
    // One host block (audio thread): runs the engines, or silences the outputs when they did not run.
    void HandleBlock(Steinberg::Vst::ProcessData& data);
    // HandleBlock's rare steps, out of line so that the usual block stays short.
    __attribute__((noinline)) void ResetPendingRebufferizers();
    __attribute__((noinline)) void CountBlockForLoadRequests(const Steinberg::Vst::ProcessData& data);
    bool RunMixer(Steinberg::Vst::ProcessData& data);
    void SilenceBlock(Steinberg::Vst::ProcessData& data);
    // Reads the description file through the process-wide loader; 2 on failure.
    virtual int LoadDescription(const std::vector<std::string>& controllerNames);
    // Everything of initialize after the SDK part, under the message-thread access.
    Steinberg::tresult InitializeController();
    void TerminateController();
    // Registers the controller on (or removes it from) its controller and reserved parameters of slot 0.
    void ForEachFollowedParamId(const std::function<void(std::uint32_t)>& call) const;
    // The MIDI learn files, the hardware controllers' configurations and descriptions, and the choice of
    // the controller.
    void LoadMidiLearnAndHardwareControllers(const std::vector<std::string>& controllerNames);
    // --- Hardware controllers (BaseControllerHardware.cpp).
    void CreateHardwareServices();
    // Feedback actions of the learned assignments, the parameter listeners, the connected controller and
    // the choice parameter.
    void InitHardwareControllers(const std::vector<std::string>& controllerNames);
    // A value set by a MIDI controller assignment, on a controller whose description shows values.
    void ShowOnHardwareDisplay(std::uint32_t id, float value);
    // Back to no split (slot 0's refresh after a preset load).
    void ResetKeySplit();
    void CountHardwareEvent(const std::string& event);
    void HandleHardwareNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin);
    void HandleKeyboardNote(std::uint32_t note, float value);
    void ShiftPartOctave(std::uint32_t part, std::int32_t step);
    // True while the hardware holds one of its "Live", "Part 1" or "Part 2" buttons.
    bool IsPartButtonHeld() const;
    // A change made while a part button is held goes to the parts whose buttons are held, through the
    // product's "SlotTransfer<part>_<name>" switches, instead of to the slots' own parameters.
    void TransferParamToParts(std::uint32_t id);
    // The host keyboard's key colours after a change of a keyboard parameter (NKS hosts).
    void UpdateKeyColours(std::uint32_t id, float value);
    // The MIDI device the output manager matched last, else the current controller's first MIDI name.
    std::string CurrentMidiDeviceName() const;
    // The products the preset browser shows, from the GUI XML, and the browser controller over the shared
    // preset database. A database that cannot be opened leaves the instance without browser; an unknown
    // product name throws CException.
    void InitPresetDatabase();
    virtual void CreatePresetBrowserController(const std::string& databasePath,
                                               const std::vector<std::string>& productNames);
    // The slot's preference file beside the resources folder; its folder is created when missing.
    void InitSlotPreferences(std::uint32_t slot, const std::string& resourcesFolder);
    void LoadSlotPreferences(std::uint32_t slot);
    // A controller value that arrived through a "MIDI CC helper " parameter; called with the MIDI input
    // mutex held.
    Steinberg::tresult HandleMidiHelperValue(std::uint32_t id, double value, std::int32_t channelFilter);
    // An RPN/NRPN controller (6, 38, 98-101): true when the message is complete and has been answered
    // in result.
    bool HandleRpnController(std::int32_t cc, std::int32_t channel, double value, Steinberg::tresult& result);
    // Sets the parameter the complete RPN/NRPN message names; false when no parameter has it.
    bool ResolveRpnMessage();
    // A reserved value read without the parameter objects: the float, or the float of a 4-byte data
    // value; missing when no parameter has the id; -1 for other data.
    float ReadReservedFloat(std::int32_t id, float missing);
    // A float parameter's value from any thread; false for a missing or data parameter.
    bool ReadFloatOffMessageThread(std::uint32_t id, float& value);
    // A helper controller that the host must not map while the two-part mode edits its first part.
    bool IsHeldByPartPresetParam(std::int32_t cc, std::int32_t channel);
    // The "MIDI Channel" filter read the same way: 0 every channel, n channel n.
    std::int32_t ReadMidiChannelFilter();
    // A program-change parameter on an accepted channel: true when handled.
    bool HandleProgramChange(std::uint32_t id, double value);
    // Hands a value to the engine queue of its slot.
    enum class EnginePush
    {
        kPushed,
        kRefused,  // the queue is full, or the engine side does not take the value
        kNoEngine, // no slot mixer or process-data manager
    };
    EnginePush PushToEngine(std::uint32_t id, const ParamValue& value);
    // The drainer of the message thread: started with the message listener, stopped before the engines
    // go (with applyWaitingValues, what waits is applied first).
    void StartDrainer();
    void StopDrainer(bool applyWaitingValues);
    // The message thread's drain of the engines' outputs, on each tick.
    void DrainEngineOutputs();
    // Tells the host that values changed without its call. Thread: message.
    void NotifyHostOfValueChanges();
    bool IsUndoRecording() const;
    // The end of a preset load in a slot: what follows the refresh of its parameters.
    void RefreshSlotAfterPresetLoad(std::uint32_t slot);
    // Sets slot 0's "Variations" parameters to the mono (1.0) or stereo (0.5) variation, and the mode of
    // the current preset's identity.
    void SetVariation(float value);
    // Loads the initial preset as the instance's state; checkModified: whether a marker of unsaved edits in it
    // applies (a host state's does, a factory default's does not).
    void ApplyInitialPreset(bool checkModified);
    void RemoveUnitsAndProgramLists();
    void FillHostApplicationName(Steinberg::FUnknown* context);
    // Part defaults of slot 0 after an engine reload (never during initialize).
    void ApplyPartDefaults(std::uint32_t slot);
    std::int32_t FindReservedId(std::uint32_t slot, const std::string& name) const;
    // The "MIDI Channel"-style item index of a float parameter: value x count, clamped.
    static std::int32_t ItemIndexOf(float value, std::size_t count);

    // The undo record of the preset load under way, and what parameter edits are recorded against.
    struct PresetLoadUndoState
    {
        bool mOpen = false;
        bool mSavedRecording = false;
        std::int32_t mPart = 0;
        JuceVelquinLib::PresetData mBefore;
        // The preset as loaded, then followed by every change of a saved-in-preset parameter.
        JuceVelquinLib::PresetData mAfter;
        // What an instance's start stored of slot 0's saved-in-preset parameters while mAfter was still empty,
        // in order: part of mAfter, older than all else in it, kept by id instead of a name entered per value.
        std::vector<std::pair<std::uint32_t, ParamValue>> mStartValues;
        bool mModifiedBefore = false;
        std::string mEntryBefore;
        // Parameters whose next change a host change of their mapping source already stands for.
        std::set<std::int32_t> mMacroSkip;
        bool mVoiceAnalysisOpen = false;
    };
    PresetLoadUndoState mLoadUndo;
    // The file of the playlist's current entry; empty without one (or without a browser, logged).
    std::string CurrentPlaylistEntryPath();
    // The undo transaction names some products give their own edits; true when the change is not
    // recorded further.
    bool RunProductUndoHooks(std::int32_t origin, std::uint32_t id, const ParamDescriptor& desc,
                             const ParamValue& value);

    // The RPN/NRPN bytes received so far (0xFF: unset).
    struct RpnState
    {
        std::uint8_t mNumberMsb = 0;
        std::uint8_t mNumberLsb = 0;
        std::uint8_t mDataMsb = 0;
        std::uint8_t mDataLsb = 0;
        std::int32_t mChannel = -1;
        bool mNrpn = false;
    };
    // Serialises the MIDI input of setParamNormalized (RPN/NRPN state, takeover row 0, learning); the
    // audio thread never takes it.
    std::mutex mMidiInputMutex;
    RpnState mRpn;

    std::string mParamXML;
    std::string mActionsXML;
    std::string mControllersMidiXML;
    std::string mGUIXML;

    Steinberg::IPlugView* mPlugView = nullptr;
    // The editor's root component and the slot-0 builder of the last build: kept between views, the
    // builder destroyed before the root.
    std::unique_ptr<DarovViewComp> mRootView;
    std::unique_ptr<JuceVelquinLib::DeclarativeUI::UIBuilder> mSlot0Builder;
    bool mViewLoading = false;
    float mHostContentScale = 0.0f;
    std::array<SlotRecord, kNbSlots> mSlots;
    NKSHostNotifier* mNKSHostNotifier = nullptr;
    // At most one; stopped after its one tick, kept until the next editor build.
    std::unique_ptr<juce::Timer> mNKSColorUpdater;

    // The factory preset loaded at initialisation and for the mono and stereo variations.
    JuceVelquinLib::PresetData mInitialPreset;
    std::unique_ptr<PresetManager> mPresetManager;
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;
    std::unique_ptr<OutputMidiManager> mOutputMidiManager;
    // The output manager's and the hardware display's port on the controller, with the key split state
    // (BaseControllerHardware.cpp). Goes before the output manager.
    class HardwareServices;
    std::unique_ptr<HardwareServices> mHardware;
    // The controller that initialize found connected; empty when none.
    std::string mConnectedControllerName;
    std::string mHostApplicationName;
    std::int32_t mPanicParamId = -1;
    // The state the host last gave; once it holds one the default presets of the channel layout stay off.
    HostStateStore mHostState;
    // Set from setState until the message thread has applied the state it stored.
    std::atomic<bool> mHostStatePending{false};
    std::atomic<std::uint32_t> mStateGeneration{0};
    std::int32_t mSetStateCount = 0;
    // Set while initialize runs between its SDK part and terminate: a second initialize is refused.
    bool mInitializeStarted = false;

    // The parameter objects of every slot, their values and listeners, and the hop of values set off the
    // message thread. Slot 0's host parameters are also in the SDK's `parameters`, which the host reads.
    class StorePort : public IParameterStorePort
    {
    public:
        explicit StorePort(BaseController& owner) : mOwner(owner) {}
        void RecordUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value) override
        {
            mOwner.AddParameterUndo(origin, id, value);
        }
        void ApplyHoppedValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) override;
        void RequestDrain() override;

    private:
        BaseController& mOwner;
    };
    StorePort mStorePort{*this};
    ParameterStore mParameterStore{mParamDescProxy, mStorePort};
    // The macro mapping manager; it listens to parameters of the store, so it goes first.
    MappingHostPort mMappingHost{*this};
    std::unique_ptr<ParamMappingMgr> mMappingMgr;
    // Created by initialize, gone before the engine machinery at terminate.
    std::unique_ptr<MessageThreadDrainer> mDrainer;
    // Slot-0 host values changed by the engines since the host was last told.
    std::atomic<bool> mHostValuesChanged{false};
    // Parameters whose host gesture BeginEdit opened and EndEdit has not closed yet (message thread).
    std::multiset<std::uint32_t> mOpenGestures;

    // The engine machinery, destroyed in the reverse order.
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<PlugInsMixer> mMixerContext;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::unique_ptr<HostBlockWindow> mBlockWindow;
    // The rate of the last set-up, for blocks that come without a process context.
    std::atomic<float> mSetupSampleRate{44100.f};
    // Slots whose rebufferizer still needs the reset of a silenced block.
    std::array<std::atomic<bool>, kNbSlots> mRebufferResetPending{};
    // Whether any slot's is pending: most blocks look at this alone.
    std::atomic<bool> mAnyRebufferResetPending{false};

    // ------------------------------------------------------------ parameter actions
public:
    // Reads the slot's actions file (slot 0: the one found with the description) and builds its actions
    // and samples manager. Throws what a malformed file raises, after logging it.
    void CreateAndAddAllParamActions(std::uint32_t slot, const std::string& productName);
    // Builds one action for each expanded child of an actions file's root; includes are read in place.
    virtual void ReadParamActionsNode(std::uint32_t slot, XmlNode* root, ActionBuildContext& context);
    // The product's own action tags; null for a tag it does not know.
    virtual std::unique_ptr<IParamAction> CreateProductParamAction(XmlNode* element, std::uint32_t slot,
                                                                   const ParamIdResolver& resolver,
                                                                   ActionBuildContext& context);
    // Destroys the slot's actions and samples manager (before its parameters or the preset manager go).
    void DestroySlotActions(std::uint32_t slot);
    const std::vector<std::unique_ptr<IParamAction>>& GetSlotActions(std::uint32_t slot) const
    {
        return mSlots[slot].mParamActions;
    }
    SamplesManager* GetSlotSamplesManager(std::uint32_t slot) const { return mSlots[slot].mSamplesManager.get(); }

    // --- IActionController
    IParamManager& GetActionParamManager() override { return *this; }
    IParametersModifier& GetActionParamTables() override { return *this; }
    JuceVelquinLib::IPresetManager* GetActionPresetManager() override;
    bool IsBuildingSlotView() const override { return false; }
    void ApplyParamName(std::uint32_t id, const std::string& name) override { SetParamName(id, name); }
    void ApplyParamDefault(std::uint32_t id, float normalized) override { SetParamDefaultNormalized(id, normalized); }
    void ApplyParamMapping(std::uint32_t id, const MappingTools::Mapping& mapping) override
    {
        SetParamMapping(id, mapping);
    }
    void ApplyParamUnit(std::uint32_t id, const std::string& unit) override;
    std::uint32_t TakeOriginCode() override;

private:
    ParamIdResolver MakeParamIdResolver(std::uint32_t slot) const;
    // Reads an included actions file into the slot, refusing a file already being read.
    void ReadIncludedActionsFile(std::uint32_t slot, XmlNode* element, ActionBuildContext& context);
    // The actions files being read, outermost first: an include of one of them would never end.
    std::vector<std::string> mActionFilesBeingRead;
    bool mActionRootCanonical = false; // the first of them made canonical yet

    // ------------------------------------------------------------ host state and preset samples
public:
    // The samples configuration of a product: that of the slot holding it (slot 0 for this product),
    // else the one its actions file describes. False when there is none.
    bool GetSamplesConfigForProduct(std::int32_t productIndex, SamplesExportConfig& config);

protected:
    // Called with the state getState has just written.
    virtual void OnGetState(const JuceVelquinLib::PresetData& state);
    // The host application kind (HostDetection.h), detected again on each call.
    virtual int GetHostKind() const;

private:
    // Ableton Live hosts are sent every host parameter's value before each state they save.
    bool ResendsParametersBeforeState() const;
    // Restores the hardware controller that the applied state names.
    void ResetMidiControllerFromState();
    // Sets "MIDI Controller" to the item of that name; nothing when no item has it.
    void SelectMidiControllerItem(const std::string& name);
    // The samples manager of the slot that holds the product (slot 0 for this product); null when no slot
    // holds it or the slot has none.
    const SamplesManager* FindSamplesManager(std::int32_t productIndex, bool& slotHolds) const;
};

} // namespace WrapperLib
} // namespace Velquin
