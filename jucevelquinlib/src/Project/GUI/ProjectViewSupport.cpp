/*
 * Small helpers for code that reaches the browser controller or works from JUCE callbacks. The two
 * lookups differ only in how they report a missing controller: one returns null, the other builds
 * on it and throws. The rest contain exceptions, show a refusal and propose an export path, and
 * keep no state between calls.
 */
#include "jucevelquinlib/src/Project/GUI/ProjectViewSupport.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <juce_core/juce_core.h>

#include <exception>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

PresetBrowserController* FindBrowserController(IPresetManager* presetManager)
{
    // Asks whether a controller exists before fetching it, as the getter returns a reference and
    // cannot express "none". A controller of another type gives null as well.
    return presetManager && presetManager->HasPresetBrowserController()
               ? dynamic_cast<PresetBrowserController*>(&presetManager->GetPresetBrowserController())
               : nullptr;
}

PresetBrowserController& GetBrowserController(IPresetManager* presetManager)
{
    PresetBrowserController* controller = FindBrowserController(presetManager);
    if (!controller)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}

void RunProjectGuarded(const std::string& what, const std::function<void()>& call)
{
    try
    {
        // The caller is not told of a failure, so steps that depend on success belong inside the
        // call. A failed load of "Rehearsal" is logged as "ProjectList load Rehearsal: " and the
        // exception's text.
        call();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, what, ": ", e.what());
    }
    catch (...)
    {
        // Catches thrown objects not derived from std::exception, which carry no message to log.
        VLOG(LogChannel::kGui, CLog::kError, what, ": unknown error");
    }
}

void ShowProjectRefusal(MessagePopup* popup, const std::string& text)
{
    if (popup == nullptr)
        return;
    popup->Reset();
    popup->SetTitle("Action canceled");
    popup->SetMessage(text);
    popup->Show(std::string());
}

juce::File ProposedExportFile(const std::string& projectName)
{
    std::string folder;
    const juce::File base = GetKnownFolderPath(KnownFolder::Documents, folder)
                                ? juce::File(juce::String::fromUTF8(folder.c_str()))
                                : juce::File::getCurrentWorkingDirectory();
    // Both paths go through fromUTF8 so that accented letters in a folder or project name survive.
    // This only forms the path; no file is created.
    return base.getChildFile(juce::String::fromUTF8((projectName + kProjectExtension).c_str()));
}

} // namespace Velquin::JuceVelquinLib
