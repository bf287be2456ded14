#pragma once
// The popup in which the user types a project name ("project-save-popup", found as "ProjectSavePopup"):
// for a new project, "Save As" and a rename. The project panel sets its texts and opens it with a callback
// that receives the confirmed name; the popup checks nothing. A generic show request cannot open it, and a
// click beside it leaves it open.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib {

class Button;
class ProjectComponent;
class TextBox;

class ProjectSavePopup : public ATopLevelComponent, private juce::Timer
{
public:
    using NameCallback = std::function<void(const std::string& name)>;

    // "darkening-parent" (on when absent), from the node or its predefined style.
    static ProjectSavePopup* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    ProjectSavePopup(const std::string& name, bool darkeningParent);
    ~ProjectSavePopup() override;

    // An empty title puts back the one the GUI XML gave.
    void SetTexts(const std::string& text, const std::string& title);
    // Opens the popup; the confirmed name goes to this callback, which replaces any earlier one. The whole
    // name is selected half a second later.
    virtual void ShowWithCallback(NameCallback callback, const std::string& signalName = std::string());

    // Throws CException "Missing mandatory button in ProjectSavePopup" when a part is missing.
    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error when the GUI has no "Project Main Panel".
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    // Opens nothing: only ShowWithCallback does. An open popup is laid out again.
    void Show(const std::string& text) override;
    void Hide(const std::string& text) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentEditFinished(DeclarativeUI::SmartComponent* component, bool validated) override;

    JuceVelquinLib::TextBox* GetNameEditor() const { return mNameEditor; }
    Button* GetTitle() const { return mTitle; }
    Button* GetOkButton() const { return mOkButton; }
    Button* GetCancelButton() const { return mCancelButton; }
    const std::string& GetDefaultTitle() const { return mDefaultTitle; }
    bool HasCallback() const { return static_cast<bool>(mNameCallback); }

private:
    void timerCallback() override;
    void Confirm();

    JuceVelquinLib::TextBox* mNameEditor = nullptr;
    ProjectComponent* mProjectPanel = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    Button* mTitle = nullptr;
    NameCallback mNameCallback;
    std::string mDefaultTitle;
};

} // namespace Velquin::JuceVelquinLib
