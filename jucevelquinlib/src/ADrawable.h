#pragma once
// The drawing attributes a component carries: background colour and gradient, border, rounded corners,
// inner shadow, and a text with its font, colour, box, justification and layout options, readable and
// writable by name through the registry "drawable".
// Geometry is kept relative to the parent component (bounds, text box, corner size, dash length, border
// thickness) and the font relative to the drawable's own height, so a resize needs nothing but
// SetParentSize. Values given in pixels while the parent size is still 0 become relative when it arrives.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/IDrawable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// The soft inner shadow along the inside of an outline: strokes of growing width whose opacities add up to
// a Gaussian falloff from the outline inward. Also used by slider views.
void DrawInnerShadow(juce::Graphics& g, const juce::Path& outline, juce::Colour colour, float size, float thickness);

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

    // ---- Painting ----
    // Background, border, then text without ellipsis; never a gradient.
    void Draw(juce::Graphics& g) override;
    // `colour` replaces the background colour unless it is no colour.
    void DrawBackground(juce::Graphics& g, bool pressed, bool hovered, juce::Colour colour, bool useGradient);
    virtual void DrawGradientOutline(juce::Graphics& g, float x, float y, float width, float height, float radius,
                                     juce::Colour first, juce::Colour second, bool pressed);
    void DrawBorder(juce::Graphics& g);
    // An empty area stands for the drawable's own area.
    void DrawBorderPath(juce::Graphics& g, juce::Colour colour, float thickness, juce::Rectangle<float> area);
    void DrawText(juce::Graphics& g, bool useEllipsis);
    // Word-wrapped layout inside the box; answers the vertical offset that places it by the justification.
    float LayoutMultilineText(juce::GlyphArrangement& glyphs, const juce::String& text, float x, float y, float width,
                              float height, bool useEllipsis) const;
    // Where the multi-line layout of the current text lies in the text box.
    juce::Rectangle<float> GetTextBounds() const;
    // The box the text is drawn in, in the drawable's pixels.
    juce::Rectangle<int> GetTextArea() const { return TextBox(); }
    // The text as one line draws it: upper-cased when asked, without the line feeds that end it (a line
    // feed laid out on one line would take room from the last characters).
    juce::String GetDrawnLine() const;
    // Recolours the text by its colour style in the named skin. A missing skin throws std::out_of_range,
    // a skin without styles or without this style a CException.
    void ApplySkin(const std::string& skin) override;

    // Reads the drawing attributes of a GUI XML element (or of its predefined style). With `keepBounds` the
    // drawable covers the whole parent whatever "x", "y", "w", "h" say. Throws CException on bad values.
    static void GetDrawableAttribute(const XmlNode* node, ADrawable& drawable, DeclarativeUI::XmlBuildContext& context,
                                     bool keepBounds);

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
    // Pixel geometry derived from the fields and the parent size on every paint.
    float CornerRadius() const { return GetRoundedCornerSizePixels(); }
    juce::Rectangle<int> TextBox() const;
    juce::Path TabShape(juce::Rectangle<float> area, float radius, bool close) const;
    juce::Path OutlineShape(juce::Rectangle<float> area, float radius) const;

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
    // The text, upper-cased when asked.
    std::string CasedText() const;
    static DeclarativeUI::AttributeRegistry BuildRegistry();
    void UpdateRelativeFontSize();
};

} // namespace Velquin::JuceVelquinLib
