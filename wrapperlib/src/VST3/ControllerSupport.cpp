/*
 * Small stateless helpers for the controller: the undo rule for parameter changes, a log entry for
 * skipped steps, conversion between host UTF-16 and UTF-8, and a checked downcast to the preset
 * catalogue. Text conversion is written so that malformed input does not throw into the host call.
 */
#include "wrapperlib/src/VST3/ControllerSupport.h"

#include "basictools/Log.h"
#include "basictools/ProductVersion.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <iterator>

namespace Velquin {
namespace WrapperLib {

const char* const kPluginVersion = kCurrentProductVersion;


const char* const kSessionCategory = "Session";

bool IsUndoableOrigin(std::int32_t origin, const ParamDescriptor& desc)
{
    // The flag filter comes first, so neither origin below can override it: the never-undoable bit
    // wins, and at least one of the other two must be set.
    if (desc.mFlags.test(kNeverUndoableFlag) ||
        !(desc.mFlags.test(kSavedInPreset) || desc.mFlags.test(kForwardedBeforeInitFlag)))
        return false;
    if (origin == 3) // the engine
        return !desc.mFlags.test(kHistoryIgnoreFromProcessor);
    if (origin > 9) // the editor's controls
        return !desc.mFlags.test(kHistoryIgnoreFromUI);
    // Origins 0 to 9 other than 3, and negative ones, are not recorded.
    return false;
}

void LogAbsentService(const char* service, const char* step)
{
    CLog::Log(LogChannel::kInternal, CLog::kNotice, "Not in this build: ", service, "; skipped: ", step);
}

std::string ToUtf8(const Steinberg::Vst::TChar* text)
{
    if (!text)
        return std::string();
    const Steinberg::Vst::TChar* end = text;
    while (*end)
        ++end;
    std::string utf8;
    try
    {
        utf8::utf16to8(text, end, std::back_inserter(utf8));
    }
    catch (const utf8::exception&)
    {
        // Unpaired surrogates: keep what was converted before them.
    }
    return utf8;
}

void ToString128(const std::string& utf8, Steinberg::Vst::String128 text)
{
    std::u16string wide;
    // Repairing first matters because utf8to16 throws on malformed input.
    const std::string valid = utf8::replace_invalid(utf8);
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
    std::size_t length = std::min<std::size_t>(wide.size(), 127);
    // A cut must not split a surrogate pair: with 200 units and a lead surrogate at index 126,
    // length drops from 127 to 126.
    if (length < wide.size() && length > 0 && utf8::internal::is_lead_surrogate(wide[length - 1]))
        --length;
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(length), text);
    text[length] = 0;
}

JuceVelquinLib::PresetBrowserController* CatalogueOf(JuceVelquinLib::IPresetManager* manager)
{
    if (!manager || !manager->HasPresetBrowserController())
        return nullptr;
    return dynamic_cast<JuceVelquinLib::PresetBrowserController*>(&manager->GetPresetBrowserController());
}

} // namespace WrapperLib
} // namespace Velquin
