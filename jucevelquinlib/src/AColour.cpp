#include "jucevelquinlib/src/AColour.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cstring>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

const juce::Colour kNoColour(0x00FFFFFFu);

namespace {

const XmlAttribute* Find(const XmlNode* node, const char* name)
{
    return node->first_attribute(name, std::strlen(name));
}

} // namespace

AColour::AColour()
    : mColours{
          {kComboboxText, juce::Colours::white},
          {kComboboxBg, juce::Colour(0xFF050505u)},
          {kPopupmenuBg, juce::Colour(0xFF2A2F39u)},
          {kPopupmenuActiveBg, juce::Colours::lightgrey},
          {kPopupmenuText, juce::Colours::lightgrey},
          {kPopupmenuActiveText, juce::Colour(0xFF2A2F39u)},
          {kScrollbarBg, juce::Colours::transparentWhite},
          {kScrollbarThumb, juce::Colour(0xFF6B6B6Fu)},
          {kLabelPassive, juce::Colour(0xFF7AACDEu)},
          {kLabelActiveBlue, juce::Colour(0xFFBFDFFFu)},
          {kLabelActiveOrange, juce::Colour(0xFFFF9900u)},
          {kBgDarkblue, juce::Colour(0xFF0F1D2Au)},
          {kQuentaDarkgrey, juce::Colour(0xFF1A1A1Au)},
          {kQuentaGrey, juce::Colour(0xFFD1D1D1u)},
          {kQuentaBlue, juce::Colour(0xFF008FF7u)},
          {kScDefaultText, juce::Colours::black},
          {kScHover, juce::Colours::transparentWhite},
          {kWindowBg, juce::Colour(0xFF27272Du)},
          {kWindowTitleText, juce::Colour(0xFFB3B3B3u)},
          {kWindowTitleTextInactive, juce::Colour(0xFFB3B3B3u)},
          {kWindowTitleBg, juce::Colour(0xFF111015u)},
      }
{
}

juce::Colour AColour::GetColour(const std::string& name) const
{
    const auto found = mColours.find(name);
    if (found != mColours.end())
        return found->second;
    VLOG(LogChannel::kGui, CLog::kError, "Colour ", name, " not found.");
    return juce::Colours::red;
}

void AColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto found = mColours.find(name);
    if (found == mColours.end())
        VTHROW("Colour " + name + " not defined.");
    found->second = colour;
}

void AColour::ReadSkin(const XmlNode* skinNode, const DeclarativeUI::XmlBuildContext& context)
{
    const XmlAttribute* skinName = Find(skinNode, "name");
    CheckRequiredAttribute(skinName, __FILE__, __LINE__, "name", "skin");
    const XmlNode* entry = skinNode->first_node("style");
    for (; entry; entry = entry->next_sibling())
    {
        if (entry->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* styleName = Find(entry, "name");
        CheckRequiredAttribute(styleName, __FILE__, __LINE__, "name", "style");
        const juce::Colour colour = GetColourFromAttribute(Find(entry, "color"), context);
        mSkins[AttributeText(skinName)][AttributeText(styleName)] = colour;
    }
}

juce::Colour AColour::GetSkinColour(const std::string& skin, const std::string& style) const
{
    // Same text on every platform: the standard library's own message differs between implementations.
    const auto found = mSkins.find(skin);
    if (found == mSkins.end())
        throw std::out_of_range("invalid map<K, T> key");
    const std::map<std::string, juce::Colour> styles = found->second;
    if (styles.empty())
        VTHROW("This skin doesn't exist");
    const auto colour = styles.find(style);
    if (colour == styles.end())
        VTHROW("This font style doesn't exist");
    return colour->second;
}

juce::Colour AColour::ParseColourString(const std::string& text)
{
    const juce::Colour named = juce::Colours::findColourForName(juce::String(text), juce::Colours::white);
    if (named != juce::Colours::white)
        return named;
    // JUCE 7's name table lacks its two transparent colours; a GUI names "no colour" with one of them.
    const juce::String lower = juce::String(text).trim().toLowerCase();
    if (lower == "transparentwhite")
        return juce::Colours::transparentWhite;
    if (lower == "transparentblack")
        return juce::Colours::transparentBlack;
    if (text == "white")
        return juce::Colours::white;
    const std::size_t prefix = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    const std::size_t digits = text.size() - prefix;
    if (digits != 6 && digits != 8)
        VTHROW("Attribute color malformed " + text);
    // std::stoul: leading blanks and "0x" accepted, stops at the first non-digit, throws without a digit.
    const unsigned long value = std::stoul(text, nullptr, 16);
    const auto argb = static_cast<juce::uint32>(value);
    return juce::Colour(digits == 6 ? (argb | 0xFF000000u) : argb);
}

juce::Colour AColour::ResolveColour(const DeclarativeUI::XmlBuildContext& context, const std::string& text)
{
    auto found = context.mNamedColours.find(text);
    if (found != context.mNamedColours.end())
        return found->second;
    const std::string aliased = ApplyStringAliases(text, context.mStringConstants);
    found = context.mNamedColours.find(aliased);
    if (found != context.mNamedColours.end())
        return found->second;
    try
    {
        return ParseColourString(text);
    }
    catch (...)
    {
        return ParseColourString(aliased);
    }
}

juce::Colour AColour::GetColourFromAttribute(const XmlAttribute* attribute,
                                             const DeclarativeUI::XmlBuildContext& context)
{
    if (!attribute)
        VTHROW("Attribute color empty - should be tested before calling function");
    return ResolveColour(context, AttributeText(attribute));
}

} // namespace Velquin::JuceVelquinLib
