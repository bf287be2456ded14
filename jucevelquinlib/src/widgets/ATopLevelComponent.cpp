/*
 * Builds a popup that lies over its parent smart component with a click-catching panel beneath it,
 * and opens, places and closes the two together. Create reads the flags from the XML node, and
 * UpdateAfterChildrenLoading must then find the parent, since Show does nothing until mParent is
 * set. Show sizes the panel to the parent, raises the panel and then the popup, and starts
 * listening for keys on the window. A click on the panel or a plain Escape leads to Hide, if the
 * matching flag allows it. A bounds update while the popup is visible runs Show again, so panel
 * and position follow the new sizes.
 */
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {
constexpr char kPanelSuffix[] = "_TransparentPanel";
const juce::Colour kDarkening(0x7F000000u);
} // namespace

ATopLevelComponent* ATopLevelComponent::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    Attributes attributes;
    GetTopLevelAttributes(node, context, attributes);
    return new ATopLevelComponent(name, attributes);
}

void ATopLevelComponent::GetTopLevelAttributes(const XmlNode* node, const XmlBuildContext& context,
                                               Attributes& attributes)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto read = [&](const char* attributeName, bool& field) {
        // A field is written only when an attribute is found; otherwise it keeps the value
        // Attributes starts with.
        if (const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(attributeName, node, style))
            field = GetBoolAttributeWithConstants(attribute, attributeName, context.mNumberConstants);
    };
    read("close-on-click", attributes.closeOnClick);
    read("close-on-escape", attributes.closeOnEscape);
    read("darkening-parent", attributes.darkeningParent);
    read("resize-on-new-res-only", attributes.resizeOnNewResOnly);
    read("center-on-opening", attributes.centerOnOpening);
}

ATopLevelComponent::ATopLevelComponent(const std::string& name, const Attributes& attributes)
    : ATopLevelComponent(name, attributes.closeOnClick, attributes.closeOnEscape, attributes.darkeningParent,
                         attributes.resizeOnNewResOnly, attributes.centerOnOpening)
{
}

ATopLevelComponent::ATopLevelComponent(const std::string& name, bool closeOnClick, bool closeOnEscape,
                                       bool darkeningParent, bool resizeOnNewResOnly, bool centerOnOpening)
    : OpenGLRenderedSmartComponent(name),
      ISmartComponentListener(name),
      mTransparentPanel(name + kPanelSuffix),
      mCloseOnClick(closeOnClick),
      mCloseOnEscape(closeOnEscape),
      mResizeOnNewResOnly(resizeOnNewResOnly),
      mCenterOnOpening(centerOnOpening)
{
    mTransparentPanel.AddListener(this);
    mTransparentPanel.SetClickOnMouseDown(true);
    // The panel is used either way, as it also catches clicks: alpha 0x7F darkens the parent by
    // about half, alpha 0x00 leaves it looking unchanged.
    mTransparentPanel.SetAttribute("bg-color", darkeningParent ? kDarkening : juce::Colour(0x00FFFFFFu));
    SetPopup(true);
}

ATopLevelComponent::~ATopLevelComponent()
{
    // The window holds a plain pointer to mWindowKeys, so it must be taken off before this
    // object's members go.
    ListenToWindowKeys(false);
    mTransparentPanel.RemoveListener(this);
}

void ATopLevelComponent::ListenToWindowKeys(bool listen)
{
    // Removing first lets Show run repeatedly without a stale registration. The source is
    // remembered because the popup may sit under another top-level component by now.
    if (mKeysSource != nullptr)
        mKeysSource->removeKeyListener(&mWindowKeys);
    mKeysSource = nullptr;
    if (!listen || !mCloseOnEscape)
        return;
    juce::Component* top = getTopLevelComponent();
    // JUCE returns the component itself when it has no parent, so there is no window to listen to.
    if (top == nullptr || top == this)
        return;
    top->addKeyListener(&mWindowKeys);
    mKeysSource = top;
}

void ATopLevelComponent::UpdateAfterChildrenLoading()
{
    OpenGLRenderedSmartComponent::UpdateAfterChildrenLoading();
    mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParent == nullptr)
        VTHROW("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent");
    // The panel becomes a sibling of the popup, not its child, so it can cover the whole parent.
    mParent->addChildComponent(mTransparentPanel, -1);
    mTransparentPanel.AttachOpenGLContext();
    // The ratio is height over width as loaded: 400 by 300 gives 0.75. With zero width it is not
    // computed, which avoids dividing by zero.
    if (mResizeOnNewResOnly && getWidth() != 0)
        mRatio = static_cast<float>(getHeight()) / static_cast<float>(getWidth());
}

void ATopLevelComponent::Show(const std::string& text)
{
    if (mParent == nullptr)
        return;
    const juce::Component::BailOutChecker alive(this);
    mTransparentPanel.setSize(mParent->getWidth(), mParent->getHeight());
    mTransparentPanel.setVisible(true);
    // With a parent of 800 by 600 and a popup of 300 by 200, the corner lands at 250, 200.
    if (mCenterOnOpening)
    {
        // Placed in the parent's coordinates, also while an open popup lies in the view's popup layer.
        juce::Rectangle<int> area(mParent->getWidth() / 2 - getWidth() / 2, mParent->getHeight() / 2 - getHeight() / 2,
                                  getWidth(), getHeight());
        if (juce::Component* holder = getParentComponent(); holder != nullptr && holder != mParent)
            area = holder->getLocalArea(mParent, area);
        setTopLeftPosition(area.getPosition());
    }
    OpenGLRenderedSmartComponent::Show(text);
    // The base Show may end with this popup deleted, so no member may be touched before this
    // check.
    if (alive.shouldBailOut())
        return;
    // Over the popups already open beside it (always on top themselves), then the popup over its panel.
    mTransparentPanel.setAlwaysOnTop(true);
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    // Escape comes through the editor window's keys: a popup holding the focus would keep a JUCE menu
    // opened from it alive after the editor closes.
    ListenToWindowKeys(true);
}

void ATopLevelComponent::Hide(const std::string& text)
{
    ListenToWindowKeys(false);
    mTransparentPanel.setVisible(false);
    mTransparentPanel.setAlwaysOnTop(false);
    setAlwaysOnTop(false);
    // Called last, so no member is used after it.
    OpenGLRenderedSmartComponent::Hide(text);
}

bool ATopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !modifiers.isShiftDown() && !modifiers.isCtrlDown()
        && !modifiers.isAltDown() && mCloseOnEscape)
    {
        Hide(std::string());
        return true;
    }
    // Returning false leaves the key, Shift+Escape for instance, to other handlers.
    return false;
}

void ATopLevelComponent::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != &mTransparentPanel)
        return;
    VLOG(LogChannel::kGui, CLog::kInfo, "Click on transparent panel ", mTransparentPanel.getName());
    if (mCloseOnClick)
        Hide(std::string());
}

void ATopLevelComponent::UpdateChildrenBounds()
{
    if (mResizeOnNewResOnly && mRatio != 0.0f)
    {
        // At ratio 0.75 a width of 300 gives 225, or 200 if the parent is only that high; the
        // width stays as it is.
        int height = static_cast<int>(static_cast<float>(getWidth()) * mRatio);
        if (mParent != nullptr)
            height = std::min(height, mParent->getHeight());
        setSize(getWidth(), height);
    }
    OpenGLRenderedSmartComponent::UpdateChildrenBounds();
    // Open (the editor's window may be off screen in a test or a render).
    if (isVisible() && !mReshowing)
    {
        const juce::Component::BailOutChecker alive(this);
        // Show can change the bounds and so lead back here; the flag stops that from recursing. It
        // is cleared only if the popup survived, being a member itself.
        mReshowing = true;
        Show(std::string());
        if (!alive.shouldBailOut())
            mReshowing = false;
    }
}

} // namespace Velquin::JuceVelquinLib
