#pragma once
// One named set of MIDI learn assignments: channel controllers (CC 0-127, 128 aftertouch, 129 pitch bend),
// RPNs and NRPNs, each driving one parameter within a range, plus the reverse map parameter -> controller.
// A plain value type: copies are deep, edits happen on a copy that the manager stores back.
// Thread: any, one thread per object; lookups neither allocate nor lock, edits allocate.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace Velquin {
namespace JuceVelquinLib {

enum TakeoverMode : std::int32_t
{
    eTakeoverNone = 0,
    eTakeoverHook = 1,
    eTakeoverScale = 2,
    eTakeoverLegacyRelative = 3,
    eTakeoverKnob = 4,
    eTakeoverGlobal = 5, // stands for the manager's default mode
};

// Names of the modes in the learn files.
extern const char* const kTakeoverNoneName;
extern const char* const kTakeoverHookName;
extern const char* const kTakeoverScaleName;
extern const char* const kTakeoverLegacyRelativeName;
extern const char* const kTakeoverKnobName;
extern const char* const kTakeoverGlobalName;

// Exact, case-sensitive match of one of the six names; false leaves mode untouched.
bool TakeoverModeFromName(const std::string& name, TakeoverMode& mode);
// The file name of a mode; "" for a value outside the enumeration.
const char* TakeoverModeName(TakeoverMode mode);

enum ControllerKind : std::int32_t
{
    eCC = 0,
    eRPN = 1,
    eNRPN = 2,
};

class MidiAssignmentConfig
{
public:
    static constexpr std::int32_t kNbChannels = 16;
    static constexpr std::int32_t kNbControllersPerChannel = 130; // 128 aftertouch, 129 pitch bend
    static constexpr std::int32_t kNbAssignableControllers = kNbChannels * kNbControllersPerChannel;
    static constexpr std::int32_t kRPNNumbersPerChannel = 16384; // 14-bit parameter numbers
    static constexpr std::int32_t kNameSize = 128;               // 127 characters and the terminating zero
    static constexpr std::int32_t kInvalidControllerIndex = -1;

    struct CCAssignment
    {
        std::int32_t mParamId = -1;
        std::int32_t mRelative = -1; // only 1 counts as relative
        std::uint8_t mMin = 0;       // steps of 1/127
        std::uint8_t mMax = 127;
        TakeoverMode mTakeover = eTakeoverNone;
    };

    struct RPNAssignment
    {
        bool mSendByAction = false; // the hardware feedback sends changes back as (N)RPN
        std::int32_t mParamId = -1;
        std::uint16_t mMin = 0; // steps of 1/16383
        std::uint16_t mMax = 16383;
    };

    struct ControllerRef
    {
        std::int32_t mControllerKey = -1; // controller index (eCC) or (N)RPN key
        ControllerKind mKind = eCC;
    };

    using CCMap = std::unordered_map<std::uint32_t, CCAssignment>;
    using RPNMap = std::unordered_map<std::uint32_t, RPNAssignment>;
    using ControllerMap = std::unordered_map<std::int32_t, ControllerRef>;

    MidiAssignmentConfig();
    explicit MidiAssignmentConfig(const std::string& name);
    MidiAssignmentConfig(const MidiAssignmentConfig&) = default;
    MidiAssignmentConfig& operator=(const MidiAssignmentConfig&) = default;
    MidiAssignmentConfig(MidiAssignmentConfig&&) noexcept = default;
    MidiAssignmentConfig& operator=(MidiAssignmentConfig&&) noexcept = default;

    // The name up to its terminating zero; the empty name marks the manager's built-in empty configuration.
    std::string GetName() const;
    // Keeps the first 127 bytes without splitting a UTF-8 character; invalid UTF-8 is replaced.
    void SetName(const std::string& name);
    // The name as SetName would store it.
    static std::string CutName(const std::string& name);

    // cc + channel * 130 after range checks reported through the assertion facility on "internal";
    // kInvalidControllerIndex when a check fails and does not throw.
    static std::int32_t GetControllerIndex(std::int32_t inMidiCC, std::int32_t channel);
    // The unchecked keys the lookups use.
    static std::uint32_t CCKey(std::int32_t cc, std::int32_t channel);
    static std::uint32_t RPNKey(std::int32_t number, std::int32_t channel);

    // CC lookups: no entry gives -1, 0, 1, false and none.
    std::int32_t GetCCParamId(std::int32_t cc, std::int32_t channel) const;
    float GetCCMin(std::int32_t cc, std::int32_t channel) const;
    float GetCCMax(std::int32_t cc, std::int32_t channel) const;
    bool IsCCRelative(std::int32_t cc, std::int32_t channel) const;
    TakeoverMode GetCCTakeover(std::int32_t cc, std::int32_t channel) const;
    const CCAssignment* FindCCAssignment(std::int32_t cc, std::int32_t channel) const;

    // Removes the parameter's previous controller (of any kind), then assigns (cc, channel) absolute over 0..1.
    void SetCCAssignment(std::int32_t cc, std::int32_t channel, std::int32_t paramId);
    void RemoveCCAssignment(std::int32_t cc, std::int32_t channel);
    // Existing entries only. Ends are clamped to 0..1 before they are stored in 1/127 steps.
    void SetCCMinMax(std::int32_t cc, std::int32_t channel, float min, float max);
    void SetCCRelative(std::int32_t cc, std::int32_t channel, bool relative);
    // Existing entries only; the file reader sets the mode right after assigning.
    void SetCCTakeover(std::int32_t cc, std::int32_t channel, TakeoverMode mode);

    void SetRPNAssignment(std::int32_t number, std::int32_t channel, std::int32_t paramId, bool sendByAction,
                          bool isNRPN);
    // Existing entries only. Ends are clamped to 0..1 before they are stored in 1/16383 steps.
    void SetRPNMinMax(std::int32_t number, std::int32_t channel, float min, float max, bool isNRPN);
    void RemoveRPNAssignment(std::int32_t number, std::int32_t channel, bool isNRPN);

    // The reverse entry of a parameter, or nullptr.
    const ControllerRef* FindParamController(std::int32_t paramId) const;

    static std::uint8_t ToCCStep(float x);
    static std::uint16_t ToRPNStep(float x);

    char mName[kNameSize];
    CCMap mCCAssignments;
    RPNMap mRPNAssignments;
    RPNMap mNRPNAssignments;
    ControllerMap mParamControllers;

private:
    void RemoveParamController(std::int32_t paramId);
};

} // namespace JuceVelquinLib
} // namespace Velquin
