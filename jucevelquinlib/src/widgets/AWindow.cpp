/*
 * Reads a window's title, bar height, colours and popup settings from the XML into a Params and
 * builds the popup with its close button. The constructor makes the button, but
 * UpdateAfterChildrenLoading places it, hands it to the owned children and fixes the ratio of bar
 * to window that Draw relies on. A click on the button comes back through the listener call and
 * hides the window.
 */
#include "jucevelquinlib/src/widgets/AWindow.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {
constexpr char kCloseSlot[] = "CloseOrOpenCloseButton";
} // namespace

// Colours start from the shared palette, so one that the XML leaves out keeps the palette's value.
AWindow::Params::Params()
    : titleBackgroundColour(AColour::Instance().GetColour(kWindowTitleBg)),
      titleTextColour(AColour::Instance().GetColour(kWindowTitleText)),
      titleSeparatorColour(AColour::Instance().GetColour(kWindowTitleTextInactive))
{
}

AWindow* AWindow::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    Params params;
    GetWindowAttributes(node, context, params);
    return new AWindow(name, params);
}

void AWindow::GetWindowAttributes(const XmlNode* node, const XmlBuildContext& context, Params& params)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute("predefined-style"),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // The "title" attribute only goes into the check below; the text shown in the bar comes from
    // "window-title".
    const std::string name = UIBuilderUtils::GetStringAttribute("title", node, nullptr, std::string(),
                                                                context.mStringConstants);
    const XmlAttribute* title = UIBuilderUtils::GetAttribute("window-title", node, style);
    CheckRequiredAttribute(title, __FILE__, __LINE__, "window-title", name);
    params.title = ApplyStringAliases(std::string(title->value(), title->value_size()), context.mStringConstants);
    params.titleHeight = UIBuilderUtils::GetOptionalIntAttribute("title-height", node, style, 26, context);
    if (const XmlAttribute* a = UIBuilderUtils::GetAttribute("show-close-button", node, style))
        params.showCloseButton = GetBoolAttributeWithConstants(a, "show-close-button", context.mNumberConstants);
    // An absent attribute leaves the field untouched, which is how the defaults set by Params
    // survive.
    const auto colour = [&](const char* attributeName, juce::Colour& field) {
        if (const XmlAttribute* a = UIBuilderUtils::GetAttribute(attributeName, node, style))
            field = AColour::GetColourFromAttribute(a, context);
    };
    colour("title-bg-color", params.titleBackgroundColour);
    colour("title-text-color", params.titleTextColour);
    colour("title-separator-color", params.titleSeparatorColour);
    params.titleTextX = UIBuilderUtils::GetOptionalFloatAttribute("title-text-x", node, style, -1.0f, context);
    colour("close-button-hover-color", params.closeButtonHoverColour);
    params.closeButtonSize = UIBuilderUtils::GetOptionalIntAttribute("close-button-size", node, style, 0, context);
    ATopLevelComponent::GetTopLevelAttributes(node, context, params.popup);
}

AWindow::AWindow(const std::string& name, const Params& params)
    : ATopLevelComponent(name, params.popup),
      mTitle(params.title),
      mTitleHeight(params.titleHeight),
      mShowCloseButton(params.showCloseButton),
      mTitleTextX(params.titleTextX),
      mTitleBackgroundColour(params.titleBackgroundColour),
      mTitleTextColour(params.titleTextColour),
      mTitleSeparatorColour(params.titleSeparatorColour)
{
    auto close = std::make_unique<Button>(name + "_Close", false);
    // Size 0 asks for the automatic size, ten less than the bar but at least 40: a title height of
    // 60 gives 50, one of 45 gives 40.
    const int size = params.closeButtonSize != 0 ? params.closeButtonSize : std::max(params.titleHeight - 10, 40);
    close->setSize(size, size);
    Button::ToggleAttribute look;
    look.toggle = false;
    look.textColourOn = params.titleTextColour;
    if (params.titleTextColour.getAlpha() != 0)
        look.textColourHover = params.closeButtonHoverColour;
    Button::SetToggleAttributes(close.get(), look);
    close->SetForegroundColour(params.titleTextColour);
    close->SetFont(ALookAndFeel::Instance().GetBrandFont());
    close->SetText(kCloseGlyph);
    close->SetAttribute("bg-color", params.titleBackgroundColour);
    close->UpdateAfterChildrenLoading(); // this look is its plain ("off") look: a press keeps it
    close->setVisible(params.showCloseButton);
    // Index -1 puts the button in front of its siblings. addChildComponent leaves the visibility
    // alone, so the setVisible above decides it.
    addChildComponent(*close, -1);
    close->AddListener(this);
    // From here a raw pointer holds the button until AddOwnedChild takes it; the destructor
    // deletes it if that never happened.
    mCloseButton = close.release();
    SetAttribute("bg-color", AColour::Instance().GetColour(kWindowBg));
}

AWindow::~AWindow()
{
    if (mCloseButton == nullptr)
        return;
    // Done before the ownership test, because a button among the owned children is not deleted
    // here and must not keep a listener that is going away.
    mCloseButton->RemoveListener(this);
    // Not yet handed to the owned children: still ours.
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        if (GetOwnedChild(i) == mCloseButton)
            return;
    delete mCloseButton;
}

void AWindow::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->setVisible(mShowCloseButton);
    // The glyph as many points high as the window's text.
    const juce::Font windowFont = GetEffectiveFont();
    const juce::Font buttonFont = mCloseButton->GetEffectiveFont();
    const float windowFactor = windowFont.getTypefacePtr()->getHeightToPointsFactor();
    const float buttonFactor = buttonFont.getTypefacePtr()->getHeightToPointsFactor();
    // Points are height times the typeface's factor: a window font 20 high with factor 0.8 has 16
    // points, so a glyph font with factor 0.5 needs height 32. A factor of 0 would divide by zero,
    // and the font then stays as it is.
    if (buttonFactor > 0.0f)
        mCloseButton->SetFont(buttonFont.withHeight(windowFont.getHeight() * windowFactor / buttonFactor));
    const int side = mCloseButton->getWidth();
    // The same gap is left above the button and at its right: a bar of 60 and a button of 50 give
    // 5, so x is the width less 55.
    const int gap = (mTitleHeight - mCloseButton->getHeight()) / 2;
    mCloseButton->setBounds(getWidth() - side - gap, gap, side, mCloseButton->getHeight());
    AddOwnedChild(mCloseButton);
    // Above the content that the XML placed under the bar's end.
    mCloseButton->toFront(false);
    // A title height of 30 in a window 300 high gives 0.1, so the bar grows to 45 at height 450. A
    // window without height leaves the ratio as it was.
    if (getHeight() != 0)
        mTitleRatio = static_cast<float>(mTitleHeight) / static_cast<float>(getHeight());
}

void AWindow::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const float bar = GetTitleBarHeight();
    const int barHeight = static_cast<int>(bar);
    g.setColour(mTitleBackgroundColour);
    g.fillRect(0, 0, getWidth(), barHeight);
    if (mTitleSeparatorColour.getAlpha() > 0)
    {
        g.setColour(mTitleSeparatorColour);
        g.fillRect(16.0f, bar, static_cast<float>(getWidth() - 32), 1.0f);
    }
    g.setColour(mTitleTextColour);
    g.setFont(GetEffectiveFont());
    const juce::String title = juce::String::fromUTF8(mTitle.c_str());
    if (mTitleTextX < 0.0f)
    {
        g.drawText(title, 0, 0, getWidth(), barHeight, juce::Justification::centred, false);
        return;
    }
    // The offset from the XML is unscaled, hence the factor; the text box is shortened by x so
    // that it still ends at the window's right edge.
    const int x = static_cast<int>(GetScale() * mTitleTextX);
    g.drawText(title, x, 0, getWidth() - x, barHeight, juce::Justification::centredLeft, false);
}

void AWindow::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == mCloseButton)
    {
        Hide(std::string());
        return;
    }
    ATopLevelComponent::onSmartComponentClicked(component, event);
}

bool AWindow::CreateSlot(const std::string& name)
{
    if (name != kCloseSlot)
        return ATopLevelComponent::CreateSlot(name);
    RegisterSlot<void(int)>(name, [this](int value) {
        // 0 shows the button and any other value hides it. The flag is stored too, because
        // UpdateAfterChildrenLoading sets the visibility from it again.
        mShowCloseButton = value == 0;
        mCloseButton->setVisible(mShowCloseButton);
    });
    return true;
}

} // namespace Velquin::JuceVelquinLib
