#pragma once
// The drawing attributes a component carries: background colour and gradient, border, rounded corners,
// inner shadow, and a text with its font, colour, box, justification and layout options, readable and
// writable by name through the registry "drawable".
// Geometry is kept relative to the parent component (bounds, text box, corner size, dash length, border
// thickness) and the font relative to the drawable's own height, so a resize needs nothing but
// SetParentSize. Values given in pixels while the parent size is still 0 become relative when it arrives.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/IDrawable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

// Hexadecimal AARRGGBB read as it is (no alpha forced); any failure gives the no-colour value.
juce::Colour ParseHexColour(const std::string& text);

class ADrawable : public IDrawable, public DeclarativeUI::AttributesHolder
{
public:
    enum Corner : std::int32_t
    {
        kCornerTop = 1,
        kCornerBottom = 2,
        kCornerLeft = 4,
        kCornerRight = 8,
        kCornerAll = 15,
    };

    explicit ADrawable(const std::string& title);
    ADrawable(const ADrawable& other) = default;
    ~ADrawable() override = default;

    void SetParentSize(std::int32_t width, std::int32_t height) override;

    virtual void SetText(const std::string& text) { mText = text; }
    virtual void SetForegroundColour(juce::Colour colour) { mTextColour = colour; }
    virtual const std::string& GetText() const { return mText; }
    // Shares the font; the relative font size follows it once the parent has a height.
    virtual void SetFont(const juce::Font& font);

    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;
    static const DeclarativeUI::AttributeRegistry& GetDrawableRegistry();

    // Relative bounds from pixels inside the parent; throws CException without a parent size.
    void SetRelBounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The font of AFont under that name, at the effective font's point size.
    void SetFontByName(const std::string& name);
    // The stored font, sized to the drawable when the font follows its size.
    juce::Font GetEffectiveFont() const;

    static std::int32_t GetGradientDirectionFromString(const std::string& text, const std::string& title);
    static std::int32_t GetJustificationFromAttribute(const std::string& text, const std::string& title);
    static std::int32_t GetCornerFromAttribute(const std::string& text, const std::string& name);

    // Read access for painting and the XML reader.
    const juce::Font& GetFont() const { return mFont; }
    float GetRelX() const { return mRelX; }
    float GetRelY() const { return mRelY; }
    float GetRelWidth() const { return mRelWidth; }
    float GetRelHeight() const { return mRelHeight; }
    float GetRelativeFontSize() const { return mRelativeFontSize; }
    juce::Colour GetTextColour() const { return mTextColour; }
    bool GetBottomBorder() const { return mBottomBorder; }
    const std::string& GetTooltipText() const { return mTooltipText; }
    void SetTooltipText(const std::string& text) { mTooltipText = text; }

    // Pixel views of the relative fields.
    float GetBorderThicknessPixels() const;
    void SetBorderThicknessPixels(float pixels);
    float GetRoundedCornerSizePixels() const;
    void SetRoundedCornerSizePixels(float pixels);
    float GetDashLengthPixels() const;
    void SetDashLengthPixels(float pixels);
    std::int32_t GetTextBoxPixels(int index) const; // 0 x, 1 y, 2 width, 3 height
    void SetTextBoxPixels(int index, std::int32_t pixels);

protected:
    // The drawable's own width in pixels (parent width times relative width).
    float OwnWidth() const { return static_cast<float>(mParentWidth) * mRelWidth; }

    juce::Font mFont{15.0f};
    float mBorderThickness = 0.0f;
    float mInnerShadowRadius = 0.0f;
    std::int32_t mInnerShadowKind = 0;
    float mRoundedCornerSize = 0.0f;
    bool mBorderResizing = true;
    bool mBottomBorder = true;
    float mRelX = 0.0f;
    float mRelY = 0.0f;
    float mRelWidth = 1.0f;
    float mRelHeight = 1.0f;
    std::int32_t mCornerFlags = 0;
    juce::Colour mBackgroundColour{0x00FFFFFFu}; // no colour
    std::int32_t mGradientDirection = 1;
    bool mGradientDown = false;
    juce::Colour mGradientColour{0x00FFFFFFu};
    float mGradientSize = 0.0f;
    bool mInvertGradientOnHover = false;
    juce::Colour mGradientOutlineColour{0x00FFFFFFu};
    bool mVerticalOutline = false;
    juce::Colour mBorderColour{0x00FFFFFFu};
    bool mBorderOn = false;
    float mBorderDashLength = -1.0f;
    bool mTextDisplayed = true;
    std::string mTooltipText;
    float mRelativeFontSize = -1.0f;
    bool mFontFollowsSize = true;
    std::int32_t mJustification = juce::Justification::centred;
    std::string mText;
    float mTextRotation = 0.0f;
    std::int32_t mTextRotationStyle = 0;
    float mTextBox[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x, y, width, height
    bool mMultiLine = false;
    bool mFitted = false;
    std::int32_t mFittedMaxLines = 1000;
    float mFittedHorizontalSqueeze = 0.0f;
    juce::Colour mTextColour;
    std::string mTextColourStyle;
    std::int32_t mUpperCase = 0;
    bool mTextGlow = false;

private:
    static DeclarativeUI::AttributeRegistry BuildRegistry();
    void UpdateRelativeFontSize();
};

} // namespace Velquin::JuceVelquinLib
