#pragma once
// The plug-in's one JUCE look and feel: draws the standard JUCE parts the widgets still use with the named
// colours, the fonts of AFont and six metrics of the GUI XML's "lookandfeel" element, and offers the
// widgets three shared fonts and a glow for paths. Fonts loaded from memory keep their typeface when JUCE
// resolves them again for another style: typefaces are looked up through AFont.
// Thread: message; only the creation and release of the instance take the singleton's lock.
#include "basictools/Singleton.h"
#include "basictools/xml_tools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

inline constexpr char kComboRoundedCorner[] = "combo-roundedcorner";
inline constexpr char kComboTwoTriangles[] = "combo-two-triangles";
inline constexpr char kComboTextPadding[] = "combo-txt-padding";
inline constexpr char kScrollbarRoundedCorner[] = "scrollbar-roundedcorner";
inline constexpr char kScrollbarThumbIndent[] = "scrollbar-thumbindent";
inline constexpr char kPopupMenuItemHeight[] = "popupmenu-item-height";

inline constexpr char kIconFontFile[] = "fontawesome-webfont.ttf";
inline constexpr char kTextFontFile[] = "RobotoCondensed-Regular.ttf";
inline constexpr char kBrandFontFile[] = "Velquin.ttf";

class ALookAndFeel : public juce::LookAndFeel_V3, public CSingleton<ALookAndFeel>
{
    friend class CSingleton<ALookAndFeel>;

public:
    ~ALookAndFeel() override;

    // Applies a "lookandfeel" element (colours, metrics, skins, the toggle drawing); null only re-applies
    // the colours. Throws CException on an unknown element, metric or colour, or a missing attribute.
    virtual bool InitFromXML(const XmlNode* node, const DeclarativeUI::XmlBuildContext& context);
    virtual juce::Font GetIconFont();
    virtual juce::Font GetTextFont();
    virtual juce::Font GetBrandFont();
    virtual void SetPopupMenuFont(const juce::Font& font) { mPopupMenuFont = font; }
    virtual void StrokePathWithGlow(juce::Graphics& g, const juce::Path& path, float strokeThickness,
                                    float glowThickness, juce::Colour colour);
    virtual void FillPathWithGlow(juce::Graphics& g, const juce::Path& path, float glowThickness, juce::Colour colour);
    virtual void DrawPathGlow(juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour);
    virtual void SetDefaultColours();

    float GetMetric(const std::string& name) const { return mMetrics.at(name); }
    bool UsesJuceToggleDrawing() const { return mJuceToggleDrawing; }

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool over, bool down) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override { return 5; }
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled,
                     bool highlighted, bool down) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour colour, bool open,
                                  bool over) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>&, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override { return juce::ComponentPeer::windowIsSemiTransparent; }
    int getAlertWindowButtonHeight() override { return 20; }
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool separator, bool active,
                           bool highlighted, bool ticked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcut, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override { return mPopupMenuFont; }
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool, juce::MenuBarComponent&) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float position, float minPosition,
                          float maxPosition, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawCornerResizer(juce::Graphics&, int w, int h, bool over, bool dragging) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleX, int titleW,
                                    const juce::Image* icon, bool titleOnLeft) override;
    juce::Button* createDocumentWindowButton(int type) override;
    void drawTooltip(juce::Graphics&, const juce::String&, int, int) override;

protected:
    // A window's own instance, not the editor's shared one: the shared colours and fonts stay when it goes.
    struct OwnInstance
    {
    };
    explicit ALookAndFeel(OwnInstance);

private:
    ALookAndFeel();

    // Only the shared instance releases the shared colours and fonts.
    bool mShared = true;
    bool mJuceToggleDrawing = true;
    std::map<std::string, float> mMetrics;
    juce::Font mPopupMenuFont;
    juce::DrawableText mCloseNormal;
    juce::DrawableText mCloseOver;
    juce::DrawableText mCloseDown;
};

} // namespace Velquin::JuceVelquinLib
