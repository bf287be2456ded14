#pragma once
// The plug-in's link to the maker's hardware controllers: their descriptions read from the controllers
// file (names, MIDI ports, feedback actions), the current controller and its MIDI output, the feedback
// that watched parameter changes send to it, and the control changes of synth-type controllers.
// Thread: loading, selection and listener registration on the thread that runs the controller's initialize
// or changes "MIDI Controller"; ParamChangedNotification on the thread that changed the parameter;
// changeListenerCallback on the message thread; HandleIncomingMidi on a MIDI input thread.
#include "basictools/Params/IParamListener.h"
#include "basictools/Singleton.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Midi/MidiAssignmentConfig.h"
#include "jucevelquinlib/src/MidiDevices/MidiDevices.h"
#include "jucevelquinlib/src/MidiDevices/MidiPorts.h"
#include "wrapperlib/src/Params/ParamInterface.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

extern const char* const kControllerActionTypeNames[]; // "set_value" ... "nrpn", indexed by ActionType

class ParamDescriptor;

// What the manager needs of the plug-in controller.
class IOutputMidiHost
{
public:
    virtual ~IOutputMidiHost() = default;
    virtual ParamInterface* FindOutputParam(std::uint32_t id) = 0;
    // Null for an unknown id.
    virtual const ParamDescriptor* FindOutputDescriptor(std::uint32_t id) = 0;
    // A control change of a synth controller: the "MIDI CC helper " parameter of that controller number.
    virtual void SetHelperControllerValue(std::int32_t controller, float value) = 0;
    // A preset load or a busy slot holds back a synth controller's feedback.
    virtual bool IsFeedbackPaused() const = 0;
};

class OutputMidiManager : public IParamListener,
                          public juce::ChangeListener,
                          public JuceVelquinLib::MidiInputHandler
{
public:
    enum ActionType : std::int64_t
    {
        eSetValue = 0,
        eSetLed = 1,
        eSetLedColor = 2,
        eLcd = 3,
        eSendCurrentValues = 4,
        eRPN = 5,
        eNRPN = 6,
        eNbActionTypes = 7,
    };

    enum CcMode : std::uint32_t
    {
        eCcModeNone = 0,
        eCcModeTransmitFromCC = 1,
        eCcModeOnlyFromCC = 2,
    };

    static constexpr std::uint32_t kFlagDisplayValues = 1; // values changed from the hardware go to its display
    static constexpr std::uint32_t kMaxProtocolVersion = 2;

    // One feedback rule: which parameter change sends what to which hardware item.
    struct ControllerAction
    {
        ActionType mType = eSetValue;
        std::uint32_t mVersion = 0;  // protocol version 1 or 2
        std::int32_t mParamId = -1;  // -1 for init actions
        std::uint32_t mItemId = 0;   // 0: the item list is used
        std::vector<std::uint32_t> mItems; // one item per discrete value; 0 turns every item off
        std::int32_t mOnValue = -1;
        std::uint32_t mCcMode = eCcModeNone;
        std::int64_t mLastCcTime = 0; // steady-clock nanoseconds of the last change from the hardware
    };

    struct ControllerDescription
    {
        std::string mName;
        std::vector<std::string> mMidiNames;  // output port names
        std::vector<std::string> mInputNames; // one per output port name
        std::vector<ControllerAction> mParamActions;
        std::vector<ControllerAction> mInitActions;
        bool mOpenOutput = true;
        bool mSynth = false;
        bool mMidiForward = false;
        bool mSubstr = false; // port names match when the device's name contains them
        std::uint32_t mFlags = 0;
    };

    // Parameter name -> global id, -1 (as unsigned) for an unknown name.
    using ParamNameLookup = std::function<std::uint32_t(const std::string&)>;
    // Global id -> live parameter, or nullptr: the plug-in controller's parameter access, which the manager
    // reaches through the controller once it exists.
    using ParamLookup = std::function<ParamInterface*(std::uint32_t)>;

    explicit OutputMidiManager(ParamLookup paramLookup = ParamLookup(), IOutputMidiHost* host = nullptr);
    ~OutputMidiManager() override;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // The default controller's name, then every controller's name in file order; empty when the file can't
    // be parsed or holds no controller. A missing default or name throws.
    std::vector<std::string> ParseControllerNames(const std::string& fileName);

    // The controller's port; set once, before initialize.
    void SetHost(IOutputMidiHost* host) { mHost = host; }

    // Reads the whole file and selects the default controller. A bad description empties the list, is
    // logged and thrown on.
    void LoadMIDIControllersFromFile(const std::string& fileName, const ParamNameLookup& lookup);
    void LoadMIDIControllers(const XmlNode* root, const std::string& fileName, const ParamNameLookup& lookup);

    // The first description of that exact name, else the built-in empty one.
    const ControllerDescription& FindController(const std::string& name) const;

    // Makes the named description current with the MIDI output ports of now.
    void SelectController(const std::string& name);
    // Makes the description current; true when one of its ports was found. inputPort and outputPort name
    // the wanted ports (empty: search by the description's names) and receive the ports found.
    bool SetCurrentController(const ControllerDescription& description,
                              const std::vector<JuceVelquinLib::MidiPortInfo>& outputs, std::string& inputPort,
                              std::string& outputPort);
    // The description that claims this MIDI input device becomes current; false when none claims it.
    bool SelectControllerForDevice(const std::string& inputDevice);
    // The name of the first description whose output port is present, or "".
    std::string FindConnectedController();
    // The input port of the current controller: the one found, else its first input name.
    std::string GetCurrentInputPortName() const;

    void RegisterParamListeners();
    void UnregisterParamListeners();
    // Feedback actions for the learned RPN or NRPN assignments that ask for it.
    void AddActionsFromMidiConfig(const std::string& controllerName,
                                  const JuceVelquinLib::MidiAssignmentConfig::RPNMap& table, bool isNRPN);

    // --- Feedback.
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;
    void SendAction(ControllerAction& action, const ParamValue& value);
    void SendAllParamValues();
    bool HasOutput() const;
    std::shared_ptr<JuceVelquinLib::MidiOutputPort> GetOutput() const;

    using Output = JuceVelquinLib::MidiOutputPort;
    static void SetValue(Output& output, const ControllerAction& action, const ParamValue& value);
    static void SetLed(Output& output, const ControllerAction& action, const ParamValue& value);
    static void SetLedColor(Output& output, const ControllerAction& action, const ParamValue& value);
    static void DisplayString(Output& output, const ControllerAction& action, const ParamValue& value);
    // Return false, sending nothing, for a value out of range.
    bool SendRPN(Output& output, const ControllerAction& action, const ParamValue& value);
    bool SendNRPN(Output& output, const ControllerAction& action, const ParamValue& value);
    // Logs the bytes, then sends at once.
    static void SendLoggedMidiMessage(Output& output, const juce::MidiMessage& message);

    // --- The device registry (synth controllers).
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void HandleIncomingMidi(JuceVelquinLib::MidiInputPort& source, const juce::MidiMessage& message) override;

    const std::vector<ControllerDescription>& GetControllers() const { return mControllers; }
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }

    std::string mCurrentControllerName;
    std::string mCurrentInputPortName;
    std::string mCurrentOutputPortName;

private:
    void ReadControllerActions(const XmlNode* controllerNode, ControllerDescription& description,
                               const ParamNameLookup& lookup);

    ControllerDescription* FindMutableController(const std::string& name);
    bool SendParameterNumber(Output& output, const ControllerAction& action, const ParamValue& value, bool nrpn);
    void SetOutput(std::shared_ptr<Output> output);
    void ForEachWatchedParam(const std::function<void(ParamInterface&)>& call);

    std::vector<ControllerDescription> mControllers;
    ControllerDescription mNoController;
    ParamLookup mParamLookup;
    IOutputMidiHost* mHost = nullptr;
    mutable std::mutex mOutputLock; // the pointer only: sending needs no lock
    std::shared_ptr<Output> mOutput;
    CRefCountedSingleton<JuceVelquinLib::MidiDevices>::DeferredRef mDevicesRef;
    bool mListensToRegistry = false;
};

} // namespace WrapperLib
} // namespace Velquin
