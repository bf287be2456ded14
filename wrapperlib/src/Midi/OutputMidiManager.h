#pragma once
// The plug-in's link to the maker's hardware controllers: their descriptions read from the controllers
// file (names, MIDI ports, feedback actions) and the current controller.
// Thread: the thread that runs the controller's initialize (loading and selection).
#include "basictools/xml_tools/XmlTools.h"
#include "wrapperlib/src/Params/ParamInterface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

extern const char* const kControllerActionTypeNames[]; // "set_value" ... "nrpn", indexed by ActionType

class OutputMidiManager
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

    explicit OutputMidiManager(ParamLookup paramLookup = ParamLookup());
    virtual ~OutputMidiManager();
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // The default controller's name, then every controller's name in file order; empty when the file can't
    // be parsed or holds no controller. A missing default or name throws.
    std::vector<std::string> ParseControllerNames(const std::string& fileName);

    // Reads the whole file and selects the default controller. A bad description empties the list, is
    // logged and thrown on.
    void LoadMIDIControllersFromFile(const std::string& fileName, const ParamNameLookup& lookup);
    void LoadMIDIControllers(const XmlNode* root, const std::string& fileName, const ParamNameLookup& lookup);

    // The first description of that exact name, else the built-in empty one.
    const ControllerDescription& FindController(const std::string& name) const;

    // Makes the named description current by name; ports stay unassigned here.
    void SelectController(const std::string& name);

    const std::vector<ControllerDescription>& GetControllers() const { return mControllers; }
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }

    std::string mCurrentControllerName;
    std::string mCurrentInputPortName;
    std::string mCurrentOutputPortName;

private:
    void ReadControllerActions(const XmlNode* controllerNode, ControllerDescription& description,
                               const ParamNameLookup& lookup);

    std::vector<ControllerDescription> mControllers;
    ControllerDescription mNoController;
    ParamLookup mParamLookup;
};

} // namespace WrapperLib
} // namespace Velquin
