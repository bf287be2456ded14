#pragma once
// An in-editor popup drawn as a small window ("window"): a title bar with its title, an optional
// separator line under it and a close glyph at its right end; the XML children are the content below.
// The bar's height follows the window's height in the proportion it had when the children were loaded.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/widgets/ATopLevelComponent.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class Button;

class AWindow : public ATopLevelComponent
{
public:
    static constexpr char kCloseGlyph[] = "\xEE\xA4\x85"; // U+E905

    struct Params
    {
        Params();
        ATopLevelComponent::Attributes popup;
        std::string title;
        std::int32_t titleHeight = 26;
        bool showCloseButton = true;
        juce::Colour titleBackgroundColour;
        juce::Colour titleTextColour;
        juce::Colour closeButtonHoverColour{0x00FFFFFFu};
        juce::Colour titleSeparatorColour;
        float titleTextX = -1.0f;
        std::int32_t closeButtonSize = 0; // 0: automatic
    };

    // The factory of "window"; throws CException for a missing title or a bad value.
    static AWindow* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static void GetWindowAttributes(const XmlNode* node, const DeclarativeUI::XmlBuildContext& context, Params& params);

    AWindow(const std::string& name, const Params& params);
    ~AWindow() override;

    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool CreateSlot(const std::string& name) override;

    Button* GetCloseButton() const { return mCloseButton; }
    const std::string& GetTitle() const { return mTitle; }
    float GetTitleRatio() const { return mTitleRatio; }
    // The title bar's height at the current size.
    float GetTitleBarHeight() const { return static_cast<float>(getHeight()) * mTitleRatio; }

private:
    std::string mTitle;
    std::int32_t mTitleHeight;
    float mTitleRatio = 0.0f;
    bool mShowCloseButton;
    Button* mCloseButton = nullptr;
    float mTitleTextX;
    juce::Colour mTitleBackgroundColour;
    juce::Colour mTitleTextColour;
    juce::Colour mTitleSeparatorColour;
};

} // namespace Velquin::JuceVelquinLib
