#pragma once
// The base of the popups that live inside the editor window ("toplevel"): while open, a companion panel
// spread over the popup's parent, below the popup, catches the clicks outside it and may darken the
// editor; the popup can centre itself and lies in front (opaque, in the view's popup layer). A click on
// the panel and Escape (heard on the editor window's keys) close it when its settings say so.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/widgets/OpenGLRenderedSmartComponent.h"

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ATopLevelComponent : public OpenGLRenderedSmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Attributes
    {
        bool closeOnClick = false;
        bool closeOnEscape = false;
        bool darkeningParent = false;
        bool resizeOnNewResOnly = false;
        bool centerOnOpening = true;
    };

    // The factory of "toplevel"; throws CException for a value that is not a boolean.
    static ATopLevelComponent* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // Reads the five settings of the node (or its predefined style); an absent one keeps its value.
    static void GetTopLevelAttributes(const XmlNode* node, const DeclarativeUI::XmlBuildContext& context,
                                      Attributes& attributes);

    ATopLevelComponent(const std::string& name, bool closeOnClick, bool closeOnEscape, bool darkeningParent,
                       bool resizeOnNewResOnly, bool centerOnOpening);
    ATopLevelComponent(const std::string& name, const Attributes& attributes);
    ~ATopLevelComponent() override;

    // Throws CException when the parent is no smart component.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void Show(const std::string& text) override;
    void Hide(const std::string& text) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    OpenGLRenderedSmartComponent& GetTransparentPanel() { return mTransparentPanel; }
    DeclarativeUI::SmartComponent* GetPopupParent() const { return mParent; }
    float GetRatio() const { return mRatio; }

protected:
    void SetRatio(float ratio) { mRatio = ratio; }

private:
    // The keys of the editor's window while the popup is open: the host's window may keep the keyboard
    // focus, so that no component of the editor has it and the keys reach the window's top component.
    struct WindowKeys : juce::KeyListener
    {
        explicit WindowKeys(ATopLevelComponent& popup) : mPopup(popup) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override { return mPopup.keyPressed(key); }
        ATopLevelComponent& mPopup;
    };
    void ListenToWindowKeys(bool listen);

    OpenGLRenderedSmartComponent mTransparentPanel;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    bool mCloseOnClick;
    bool mCloseOnEscape;
    bool mResizeOnNewResOnly;
    float mRatio = 0.0f;
    bool mCenterOnOpening;
    bool mReshowing = false;
    WindowKeys mWindowKeys{*this};
    juce::Component::SafePointer<juce::Component> mKeysSource;
};

} // namespace Velquin::JuceVelquinLib
