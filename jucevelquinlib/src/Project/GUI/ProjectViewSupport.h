#pragma once
// What the project panel and list share: their browser controller, a guard for work that runs inside JUCE's callbacks, the refusal
// popup and where exported projects are proposed.
// Thread: message.
#include <functional>
#include <string>

namespace juce {
class File;
}

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class MessagePopup;
class PresetBrowserController;

// The preset manager's browser controller; null when it has none.
PresetBrowserController* FindBrowserController(IPresetManager* presetManager);
// The same; throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
PresetBrowserController& GetBrowserController(IPresetManager* presetManager);

// Runs the call; a throw is logged on the GUI channel with `what` and dropped.
void RunProjectGuarded(const std::string& what, const std::function<void()>& call);
// "Action canceled" with the text and one "Ok"; nothing without a popup.
void ShowProjectRefusal(MessagePopup* popup, const std::string& text);
// <the user's documents folder>/<name>.pelconcert (the working folder when the documents are unknown).
juce::File ProposedExportFile(const std::string& projectName);

} // namespace Velquin::JuceVelquinLib
