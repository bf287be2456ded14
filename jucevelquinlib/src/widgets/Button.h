#pragma once
// The editor's push button and toggle switch: a two-valued state, flipped by a click in toggle mode, on
// only while held in monostable mode. The look follows the state: state images (with hover and disabled
// tints), text, text colour, background, border, hover colour, text glow and inner shadow. Every change
// of state is announced through the toggle signals and to the component's listeners; clicks reach the
// listeners as on any smart component.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button : public DeclarativeUI::SmartComponent
{
public:
    // What the GUI XML says of a button's states; no colour (transparent white) for every colour not given.
    struct ToggleAttribute
    {
        std::string imageOn;
        std::string imageHoverOn;
        std::string imageOff;
        std::string imageDisabled;
        std::string imageHoverOff;
        bool toggle = true;
        bool triggerOnMouseDown = false;
        bool rightClickOnly = false;
        juce::Colour textColourOn{0u};
        juce::Colour textColourHover{0u};
        juce::Colour backgroundColourOn{0u};
        juce::Colour borderColourOn{0u};
        juce::Colour borderColourHover{0u};
        juce::Colour hoverColourOn{0u};
        std::string textOn;
        std::string iconTextOn;
        bool glowFollowsState = false;
        std::int32_t innerShadowOn = 0;
    };

    // The icon: a glyph of an icon font beside, above or below the text, in a box that the automatic layout
    // computes or that the GUI XML gives; copied whole between buttons (the font is shared).
    struct TextAttribute
    {
        bool isIcon = false;
        std::string iconText;
        std::string iconFontName;
        juce::Font iconFont;
        float iconSizeRead = 0.0f;
        // Pixels until the children are loaded, then a fraction of the width; 0: the drawable's font height.
        float iconSizeRatio = 0.0f;
        bool spare = false;
        // Pixels as read; fractions of the size once loaded (x, w of the width; y, h of the height).
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
        // -1: not set; pixels until the first layout, then fractions of the width.
        float marginBefore = -1.0f;
        float marginAfter = -1.0f;
        bool verticalIcon = false;
        bool textBeforeIcon = false;
        bool marginsProportional = true;
        bool automaticLayout = true;
        float rotation = 0.0f; // radians; drawn rotated about the box centre when above 0
    };

    Button(const std::string& name, bool toggleMode);
    ~Button() override;

    // "button": the state record read and applied. Throws CException on a bad value or a missing image.
    static Button* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // Reads the state record of an element (then of its predefined style). Throws CException.
    static ToggleAttribute GetToggleAttribute(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    // Stores the images, colours, texts and flags of the record; throws CException "Can't find image for
    // button <name>" at the first image that cannot be loaded (the ones before it stay).
    static void SetToggleAttributes(Button* button, const ToggleAttribute& attributes);
    // Reads the icon record of an element (font "fontawesome-webfont.ttf" unless "icon-font" says
    // otherwise). Throws CException on a box given with margins or placement flags.
    static TextAttribute GetIconAttribute(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    // "icon-button", or "is-icon" true (a constant allowed).
    static bool WantsIcon(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // Gives the button the icon and the icon-button look (rounded, black, a white hover veil). A font that
    // cannot be had is logged and the default font draws the glyph.
    void SetTextAttributes(const TextAttribute& attributes);
    // Shows the glyph beside the text and lays it out again; a button built without an icon font takes the
    // font the glyph's code point selects.
    void SetIconGlyph(const std::string& glyph);
    // The icon font height and the icon and text boxes, after any change of icon, text or size.
    void UpdateTextLayout();
    // Draws the icon glyph, rotated and with its glow when asked.
    using ADrawable::DrawText;
    void DrawText(juce::Graphics& g);
    const TextAttribute& GetIcon() const { return mIcon; }
    void SetIconFontFollowsWidth(bool follows) { mIconFontFollowsWidth = follows; }

    // Sets the state and the look that follows it; without `notify` no signal is emitted and no listener is
    // told. Setting the current state again re-applies the state colours and emits "ToggleStatus" only.
    virtual void SetToggleState(bool state, bool notify = true);
    bool GetToggleState() const { return mState; }
    bool IsToggleMode() const { return mToggleMode; }

    // The image of the look for the state (disabled, hovered or plain); null when none is stored.
    juce::Image GetStateImage(bool state) const;
    // The whole paint of the button given its state image: the image with its tints (or an SVG in the text
    // colour), then the component's own drawing.
    void DrawImages(juce::Graphics& g, const juce::Image& image);

    void Draw(juce::Graphics& g) override;
    void PaintDisabledBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    void UpdateChildrenBounds() override;
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;
    static const DeclarativeUI::AttributeRegistry& GetButtonRegistry();

    // The text colour while off, shown at once when the button is off.
    void SetTextColourInactive(juce::Colour colour);
    juce::Colour GetTextColourOn() const { return mTextColourOn; }
    juce::Colour GetTextColourOff() const { return mTextColourOff; }
    juce::Colour GetTextColourHover() const { return mTextColourHover; }
    juce::Colour GetBackgroundColourOn() const { return mBackgroundColourOn; }
    juce::Colour GetBackgroundColourOff() const { return mBackgroundColourOff; }
    juce::Colour GetBorderColourOn() const { return mBorderColourOn; }
    juce::Colour GetBorderColourOff() const { return mBorderColourOff; }
    juce::Colour GetHoverColour() const { return SmartComponent::GetBackgroundColour(); }
    juce::Colour GetDrawableBackground() const { return mBackgroundColour; }
    juce::Colour GetDrawableBorder() const { return mBorderColour; }
    bool GetDrawableGlow() const { return mTextGlow; }
    std::int32_t GetInnerShadowKind() const { return mInnerShadowKind; }
    const std::string& GetTextOn() const { return mTextOn; }
    const std::string& GetIconTextOn() const { return mIconTextOn; }
    const float* GetTextBox() const { return mTextBox; }
    bool IsRightClickOnly() const { return mRightClickOnly; }

protected:
    bool mToggleMode;
    bool mState = false;
    TextAttribute mIcon;

private:
    static DeclarativeUI::AttributeRegistry BuildRegistry();
    // Swaps the drawable text or the glyph for the state's (texts on are given).
    void SwapStateTexts(bool state);
    juce::Colour IconColour() const;
    void SetIconFont(const std::string& name);

    // The image key of the look for a state: "img-hover-on"/"img-on" or "img-hover-off"/"img-off".
    std::string StateKey(bool state) const;

    bool mRightClickOnly = false;
    bool mStateTextColours = false;
    juce::Colour mTextColourOff{0x00FFFFFFu};
    juce::Colour mTextColourOn{0x00FFFFFFu};
    juce::Colour mTextColourHover{0x00FFFFFFu};
    bool mStateBackgroundColours = false;
    bool mStateBorderColours = false;
    juce::Colour mBackgroundColourOn{0x00FFFFFFu};
    juce::Colour mBackgroundColourOff{0u};
    juce::Colour mEnabledForegroundColour{0u};
    juce::Colour mBorderColourOn{0x00FFFFFFu};
    juce::Colour mBorderColourOff{0u};
    juce::Colour mBorderColourHover{0x00FFFFFFu};
    juce::Colour mSavedHoverColour{0x00FFFFFFu};
    bool mHoverColourSaved = false;
    juce::Colour mHoverColourOn{0x00FFFFFFu};
    std::string mTextOn;
    std::string mTextOff;
    std::string mIconTextOn;
    std::string mIconTextOff;
    bool mIconFontFollowsWidth = true;
    bool mGlowFollowsState = false;
    std::int32_t mInnerShadowOff = 1;
    std::int32_t mInnerShadowOn = 0;

    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedInverted;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOn;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOff;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatus;
};

} // namespace Velquin::JuceVelquinLib
