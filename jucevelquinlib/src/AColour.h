#pragma once
// The process-wide named colours of the UI library and the reader of colour texts of the GUI XML: the
// default colour table (21 names asked for by the look and feel and the widgets), the skin table (per skin,
// a colour per style name) and the colour syntax (a colour constant of the GUI, a standard colour name,
// hexadecimal RRGGBB made opaque, or AARRGGBB). Transparent white means "no colour" everywhere.
// Thread: message; only the creation and release of the instance take the singleton's lock.
#include "basictools/Singleton.h"
#include "basictools/xml_tools/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// ARGB 0x00FFFFFF: no colour is set.
extern const juce::Colour kNoColour;

inline constexpr char kColourElementName[] = "colour";
inline constexpr char kComboboxText[] = "combobox-text";
inline constexpr char kComboboxBg[] = "combobox-bg";
inline constexpr char kPopupmenuBg[] = "popupmenu-bg";
inline constexpr char kPopupmenuActiveBg[] = "popupmenu-active-bg";
inline constexpr char kPopupmenuText[] = "popupmenu-text";
inline constexpr char kPopupmenuActiveText[] = "popupmenu-active-text";
inline constexpr char kScrollbarBg[] = "scrollbar-bg";
inline constexpr char kScrollbarThumb[] = "scrollbar-thumb";
inline constexpr char kLabelPassive[] = "label-passive";
inline constexpr char kLabelActiveBlue[] = "label-active-blue";
inline constexpr char kLabelActiveOrange[] = "label-active-orange";
inline constexpr char kBgDarkblue[] = "bg-darkblue";
inline constexpr char kQuentaDarkgrey[] = "quenta-darkgrey";
inline constexpr char kQuentaGrey[] = "quenta-grey";
inline constexpr char kQuentaBlue[] = "quenta-blue";
inline constexpr char kScDefaultText[] = "sc-default-text";
inline constexpr char kScHover[] = "sc-hover";
inline constexpr char kWindowBg[] = "window-bg";
inline constexpr char kWindowTitleText[] = "window-title-text";
inline constexpr char kWindowTitleTextInactive[] = "window-title-text-inactive";
inline constexpr char kWindowTitleBg[] = "window-title-bg";

class AColour : public CSingleton<AColour>
{
    friend class CSingleton<AColour>;

public:
    using SkinTable = std::map<std::string, std::map<std::string, juce::Colour>>;

    // The default table's colour; an unknown name is logged on "gui" and answers red.
    juce::Colour GetColour(const std::string& name) const;
    // Replaces an existing entry; throws CException "Colour <name> not defined." for another name.
    void SetColour(const std::string& name, juce::Colour colour);

    // Reads one "skin" element of the look and feel: its "style" entries (from the first "style" child on,
    // every following sibling) merge into the named skin, later values winning.
    void ReadSkin(const XmlNode* skinNode, const DeclarativeUI::XmlBuildContext& context);

    // The colour of a style in a skin. A skin missing from the table throws std::out_of_range
    // "invalid map<K, T> key"; an empty skin or a missing style throws CException.
    juce::Colour GetSkinColour(const std::string& skin, const std::string& style) const;

    const std::map<std::string, juce::Colour>& GetDefaultColours() const { return mColours; }
    const SkinTable& GetSkins() const { return mSkins; }

    // A standard colour name or a hexadecimal value; throws CException "Attribute color malformed <text>".
    static juce::Colour ParseColourString(const std::string& text);
    // A colour constant of the context (raw text, then after the aliases), else the parsed text.
    static juce::Colour ResolveColour(const DeclarativeUI::XmlBuildContext& context, const std::string& text);
    // Throws CException for an absent attribute: callers test for it and keep their default.
    static juce::Colour GetColourFromAttribute(const XmlAttribute* attribute,
                                               const DeclarativeUI::XmlBuildContext& context);

private:
    AColour();

    std::map<std::string, juce::Colour> mColours;
    SkinTable mSkins;
};

} // namespace Velquin::JuceVelquinLib
