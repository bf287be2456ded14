/*
 * Runs one round of asking for a name: ShowWithCallback opens the popup and stores the receiver, a
 * one-shot timer then puts the editor into edit mode, and either the Ok button or a validated edit
 * leads to Confirm. Confirm hands the text to the callback and hides the popup; Cancel and an
 * abandoned edit only hide it. UpdateAfterChildrenLoading has to find the editor and buttons
 * first, since the events are recognised by comparing against those pointers.
 */
#include "jucevelquinlib/src/Project/GUI/ProjectSavePopup.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Project/GUI/ProjectComponent.h"
#include "jucevelquinlib/src/Project/ProjectVocabulary.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ProjectSavePopup* ProjectSavePopup::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // The style may be null, with or without a node; the attribute then falls back to true.
    const XmlNode* style = node ? UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                               context.mPredefinedStyles, context.mStringConstants)
                                : nullptr;
    const bool darkening = UIBuilderUtils::GetBoolAttributeWithMax("darkening-parent", node, style, true, context);
    return new ProjectSavePopup(name, darkening);
}

ProjectSavePopup::ProjectSavePopup(const std::string& name, bool darkeningParent)
    : ATopLevelComponent(name, true, true, darkeningParent, true, true)
{
}

ProjectSavePopup::~ProjectSavePopup()
{
    stopTimer();
    // The pointers are null if the children were never loaded, hence the test. The title is absent
    // because the popup does not listen to it.
    for (SmartComponent* child : std::initializer_list<SmartComponent*>{mNameEditor, mCancelButton, mOkButton})
        if (child)
            child->RemoveListener(this);
}

void ProjectSavePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mNameEditor = dynamic_cast<JuceVelquinLib::TextBox*>(GetChildByName("Project Save Name Editor", true));
    mCancelButton = dynamic_cast<Button*>(GetChildByName("Project Save Button Cancel", true));
    mOkButton = dynamic_cast<Button*>(GetChildByName("Project Save Button Ok", true));
    mTitle = dynamic_cast<Button*>(GetChildByName("Project Save Title", true));
    // A child with the right name but another type also fails its cast and counts as missing. The
    // test comes before the lines below, which use the parts without checking them.
    if (!mNameEditor || !mCancelButton || !mOkButton || !mTitle)
        VTHROW("Missing mandatory button in ProjectSavePopup");
    // Read once, before SetTexts can replace it, so that an empty title can bring it back later.
    mDefaultTitle = mTitle->GetText();
    // Length and alphabet are restricted in the editor itself; Confirm passes the text on without
    // looking at it.
    mNameEditor->SetInputRestrictions(kProjectNameMaxLength, kProjectNameAlphabet);
    for (SmartComponent* listened : std::initializer_list<SmartComponent*>{mNameEditor, mCancelButton, mOkButton})
        listened->AddListener(this);
}

void ProjectSavePopup::InitAfterAllGUILoaded(juce::Component* root)
{
    OpenGLRenderedSmartComponent::InitAfterAllGUILoaded(root);
    if (auto* smartRoot = dynamic_cast<SmartComponent*>(root))
        mProjectPanel = dynamic_cast<ProjectComponent*>(smartRoot->GetChildByName(kProjectMainPanelName, true));
    // Also reached when the root is no SmartComponent, since the panel was then never looked up.
    if (!mProjectPanel)
        throw std::runtime_error("Mandatory component " + kProjectMainPanelName + " not found");
}

void ProjectSavePopup::SetTexts(const std::string& text, const std::string& title)
{
    if (mNameEditor)
        mNameEditor->SetTextAndResetCaret(text);
    if (mTitle)
    {
        mTitle->SetText(title.empty() ? mDefaultTitle : title);
        mTitle->repaint();
    }
}

void ProjectSavePopup::ShowWithCallback(NameCallback callback, const std::string& signalName)
{
    // Calls the base class by name, because this class's own Show ignores a popup that is not yet
    // visible.
    ATopLevelComponent::Show(signalName);
    // Calling this again before the timer fires starts the half second anew.
    startTimer(500);
    mNameCallback = std::move(callback);
}

void ProjectSavePopup::Show(const std::string& text)
{
    if (isVisible())
        ATopLevelComponent::Show(text);
}

void ProjectSavePopup::Hide(const std::string& text)
{
    // Without this, a popup closed within the half second would still put its hidden editor into
    // edit mode. The callback is kept, so HasCallback stays true after closing.
    stopTimer();
    ATopLevelComponent::Hide(text);
}

void ProjectSavePopup::timerCallback()
{
    // A JUCE timer repeats until stopped; stopping it here makes it fire once per opening and
    // keeps it from selecting the text again while the user types.
    stopTimer();
    if (!mNameEditor)
        return;
    mNameEditor->SetEditMode(true);
    juce::TextEditor& editor = mNameEditor->GetEditor();
    // The order matters: the caret goes to the start without selecting, then moves to the end
    // while selecting, which covers the whole text. The first key typed thus replaces the proposed
    // name.
    editor.setCaretPosition(0);
    editor.moveCaretToEnd(true);
}

void ProjectSavePopup::Confirm()
{
    // The callback may open the message popup or this one again: it runs with the name taken first.
    const std::string name = mNameEditor ? mNameEditor->GetText() : std::string();
    // A copy, because the callback may call ShowWithCallback, which assigns mNameCallback and
    // would destroy the function while it runs.
    const NameCallback callback = mNameCallback;
    // The callback may also delete the popup; Hide is then skipped.
    const juce::Component::BailOutChecker alive(this);
    if (callback)
        callback(name);
    if (!alive.shouldBailOut())
        Hide(std::string());
}

void ProjectSavePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Clicks beside the popup (its transparent panel) leave it open.
    if (component == mCancelButton)
        Hide(std::string());
    else if (component == mOkButton)
        Confirm();
}

void ProjectSavePopup::onSmartComponentEditFinished(SmartComponent* component, bool validated)
{
    // An edit that ends when the popup is already hidden is ignored, so closing it cannot confirm
    // a name.
    if (component != mNameEditor || !isVisible())
        return;
    if (validated)
        Confirm();
    else
        Hide(std::string());
}

} // namespace Velquin::JuceVelquinLib
