#pragma once
// One value button of a filter pane: a toggle button that keeps its whole text while it shows a
// shortened one, takes the look its pane decides (state colours, the cursor's colour, the obscured text
// of a value that no longer matches) and draws its own shaded outline.
// Thread: message.
#include "jucevelquinlib/src/widgets/Button.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

namespace BrowserViews {

class FilterItem : public Button
{
public:
    // The colours of the states; no colour (transparent white) leaves the drawable's own.
    struct Look
    {
        juce::Colour backgroundOff{0x00FFFFFFu};
        juce::Colour backgroundOn{0x00FFFFFFu};
        juce::Colour backgroundDisabled{0x00FFFFFFu};
        juce::Colour textOff{0x00FFFFFFu};
        juce::Colour textOn{0x00FFFFFFu};
        // Replaces the state's background while the pane's cursor is on the item.
        juce::Colour cursor{0x00FFFFFFu};
    };

    explicit FilterItem(const std::string& name);

    // "filteritem": a button read as "button" reads it, with "editable" and "nb-char-before-ellipsize".
    static FilterItem* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // Shows a text longer than maxChars whole characters (0: never) as its first maxChars - 4 characters,
    // "..." and its last 4; from 1 to 4 as its first maxChars characters and "...".
    void SetFullText(const std::string& text, std::int32_t maxChars);
    const std::string& GetFullText() const { return mFullText; }
    // The shown form of a text.
    static std::string Shorten(const std::string& text, std::int32_t maxChars);

    void SetEditable(bool editable) { mEditable = editable; }
    bool IsEditable() const { return mEditable; }

    // The pane's justification, corners and border.
    struct Shape
    {
        std::int32_t justification = 0;
        float cornerSize = 0.0f;
        std::int32_t cornerFlags = 0;
        bool borderOn = false;
        juce::Colour borderColour{0x00FFFFFFu};
        float borderThickness = 0.0f;
    };
    void SetShape(const Shape& shape);
    void SetJustification(std::int32_t justification) { mJustification = justification; }
    // The glyph beside the text, in the item's icon font; empty for none.
    void SetIconText(const std::string& glyph);

    // The name a variant last decorated the item for.
    void SetDecoration(const std::string& name) { mDecoration = name; }
    const std::string& GetDecoration() const { return mDecoration; }
    void SetTextShown(bool shown) { mTextDisplayed = shown; }

    void SetLook(const Look& look);
    const Look& GetLook() const { return mLook; }
    juce::Colour GetShownBackground() const { return mBackgroundColour; }

    void SetToggleState(bool state, bool notify = true) override;
    void enablementChanged() override;
    void DrawGradientOutline(juce::Graphics& g, float x, float y, float width, float height, float radius,
                             juce::Colour first, juce::Colour second, bool pressed) override;

private:
    void ApplyLook();

    std::string mFullText;
    std::string mDecoration;
    bool mEditable = false;
    Look mLook;
};

} // namespace BrowserViews
} // namespace Velquin::JuceVelquinLib
