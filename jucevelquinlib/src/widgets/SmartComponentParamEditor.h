#pragma once
// The debug toolbar's "Component Param Editor": shows the name, normalised value and display name of the
// selected component's parameter and collects display names typed for parameters; "Save" writes them into
// the parameter description file the plug-in read, beside it first and then renamed over it, so that an
// interrupted save leaves the old description. Only the file changes: the host hears of names through the
// plug-in's own paths.
// Thread: message.
#include "jucevelquinlib/src/widgets/DebugToolbarComponent.h"

#include <functional>
#include <map>
#include <string>

namespace Velquin::JuceVelquinLib {

class SmartComponentParamEditor : public DebugToolbarComponent
{
public:
    static constexpr char kName[] = "Component Param Editor";

    explicit SmartComponentParamEditor(const std::string& name);

    void RefreshFromComponent() override;
    // Keeps the first display name typed for the current parameter since the last save.
    void StoreDisplayName(const std::string& text);
    // True when the description was written; the typed names are then forgotten. False, file and names
    // untouched, for a product outside the table, no path, a missing, read-only, unreadable or incomplete
    // file (all but the first two logged).
    bool SaveDisplayNames();

    void SetDescriptionPathSource(std::function<std::string()> source) { mDescriptionPath = std::move(source); }
    const std::map<std::string, std::string>& GetDisplayNames() const { return mDisplayNames; }
    const std::string& GetCurrentParamName() const { return mCurrentParamName; }

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent*, bool) override { return true; }

private:
    std::string mCurrentParamName;
    std::map<std::string, std::string> mDisplayNames;
    std::function<std::string()> mDescriptionPath;
};

} // namespace Velquin::JuceVelquinLib
