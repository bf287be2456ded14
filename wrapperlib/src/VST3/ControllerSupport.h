#pragma once
// Vocabulary and small helpers shared by the controller's source files.
// Thread: any.
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include "pluginterfaces/vst/vsttypes.h"

#include "basictools/Log.h"

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

namespace Velquin {
namespace JuceVelquinLib {
class IPresetManager;
class PresetBrowserController;
} // namespace JuceVelquinLib

namespace WrapperLib {

extern const char* const kPluginVersion;      // "1.0.0.2146": the module's version, as hosts see it


extern const char* const kSessionCategory;    // "Session": the run's statistics

// Position of "VST_ProgramChange_0" in the reserved host parameter table.
constexpr std::uint32_t kVstProgramChange0 = 3;
// Positions in the reserved internal parameter table that only the controller reads.
constexpr std::uint32_t kCurrentParamIdSelectedForMidiCC = 3;
constexpr std::uint32_t kParamIdMidiAssignmentChanged = 4;
constexpr std::uint32_t kMidiControllerName = 8;
constexpr std::uint32_t kHardwareTorvaneMk2FilterDisplay = 11;

// Each controller parameter, reserved host parameter and reserved internal parameter that stands for a
// block of consecutive ids: table position and block length.
struct ParamIdBlock
{
    std::uint32_t mIndex;
    std::uint32_t mLength;
};

// Descriptor flag bits that only the controller reads.
constexpr std::size_t kNeverUndoableFlag = 5;       // 0x20
constexpr std::size_t kForwardedBeforeInitFlag = 7; // 0x80

// The descriptor side of the undo rule: the origins and flags whose changes the history records.
bool IsUndoableOrigin(std::int32_t origin, const ParamDescriptor& desc);

// Reports a failed condition in the log's assertion form, with named values (VLOG_NAMED) after it, and
// goes on: a host call never throws out of the plug-in.
template <typename... Parts>
void ReportAssertion(const char* channel, const char* condition, const char* file, int line, const Parts&... parts)
{
    std::ostringstream message;
    message.imbue(std::locale::classic());
    ((message << parts), ...);
    CLog::LogAssertFailure(channel, condition, file, line, message.str(), false, false);
}
#define CONTROLLER_ASSERT_FAILED(channel, condition, ...) \
    ::Velquin::WrapperLib::ReportAssertion((channel), (condition), __FILE__, __LINE__, ##__VA_ARGS__)

// A step of the controller whose service belongs to a subsystem that this build does not contain:
// logged (channel "internal", level notice) and skipped.
void LogAbsentService(const char* service, const char* step);

// The manager's preset browser as the product's catalogue; null without one, or for a browser of
// another class (a test's stand-in).
JuceVelquinLib::PresetBrowserController* CatalogueOf(JuceVelquinLib::IPresetManager* manager);

// A host text (UTF-16) as UTF-8; invalid sequences are replaced.
std::string ToUtf8(const Steinberg::Vst::TChar* text);
// UTF-8 into a host text of 128 units (at most 127 and the terminating zero).
void ToString128(const std::string& utf8, Steinberg::Vst::String128 text);

} // namespace WrapperLib
} // namespace Velquin
