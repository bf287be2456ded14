#include "jucevelquinlib/src/AFont.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Velquin::JuceVelquinLib {
namespace {

// JUCE builds a typeface from bytes FreeType cannot open as a face with a character map, and then reads
// through the missing face: such bytes must not reach it.
bool IsReadableFont(const juce::MemoryBlock& data)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool readable = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data.getData()),
                                             static_cast<FT_Long>(data.getSize()), 0, &face) == 0 &&
                          face->num_charmaps > 0 && face->family_name != nullptr;
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return readable;
}

} // namespace

AFont::AFont()
{
    mSystemNames = juce::Font::findAllTypefaceNames();
    mSystemNames.add("<Sans-Serif>");
    mSystemNames.add("<Serif>");
    mSystemNames.add("<Monospaced>");
}

juce::Font AFont::GetFont(const std::string& name)
{
    const auto cached = mCache.find(name);
    if (cached != mCache.end())
        return cached->second;

    juce::Font font;
    if (mSystemNames.contains(juce::String(name)))
    {
        font.setTypefaceName(juce::String(name));
    }
    else
    {
        VLOG(LogChannel::kGui, CLog::kInfo, "Font ", name, " not available on the system");
        const juce::Typeface::Ptr typeface = LoadFont(name);
        font = juce::Font(typeface);
        mLoaded[{typeface->getName().toStdString(), typeface->getStyle().toStdString()}] = typeface;
    }
    mNameMap.emplace(font.getTypefaceName().toStdString(), name);
    mCache.emplace(name, font);
    return font;
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& name)
{
    const std::string relative = kFontsFolder + name;
    std::string folder;
    if (!Resources::Instance().FindFile(relative, folder, true))
        throw CException("Font " + name + " not existing on folder fonts/", "AFont::LoadFont", __LINE__);
    const std::string path = folder + relative;
    juce::FileInputStream stream{juce::File(juce::String(path))};
    if (!stream.openedOk())
        throw CException("Failed to open file " + path, "AFont::LoadFont", __LINE__);
    juce::MemoryBlock data;
    stream.readIntoMemoryBlock(data);
    if (!IsReadableFont(data))
        throw CException("Font " + name + " is not a readable font file: " + path, "AFont::LoadFont", __LINE__);
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

std::string AFont::GetFontName(const juce::Font& font) const
{
    const std::string typefaceName = font.getTypefaceName().toStdString();
    const auto found = mNameMap.find(typefaceName);
    return found == mNameMap.end() ? typefaceName : found->second;
}

juce::Typeface::Ptr AFont::FindLoadedTypeface(const juce::Font& font) const
{
    const auto found =
        mLoaded.find({font.getTypefaceName().toStdString(), font.getTypefaceStyle().toStdString()});
    return found == mLoaded.end() ? nullptr : found->second;
}

juce::StringArray AFont::GetStylesOfFamily(const juce::String& family) const
{
    juce::StringArray styles = juce::Font::findAllTypefaceStyles(family);
    for (const auto& [key, typeface] : mLoaded)
        if (key.first == family.toStdString())
            styles.addIfNotAlreadyThere(juce::String(key.second));
    return styles;
}

juce::Typeface::Ptr AFont::GetTypefaceForFont(const juce::Font& font)
{
    if (AFont::Exists())
    {
        const AFont& fonts = Instance();
        if (juce::Typeface::Ptr loaded = fonts.FindLoadedTypeface(font))
            return loaded;
        // A family known only from its file has no other style on the system: another of its loaded styles
        // keeps the family, where JUCE's choice would be some other family.
        const std::string family = font.getTypefaceName().toStdString();
        if (!fonts.mSystemNames.contains(font.getTypefaceName()))
            for (const auto& [key, typeface] : fonts.mLoaded)
                if (key.first == family)
                    return typeface;
    }
    return juce::Font::getDefaultTypefaceForFont(font);
}

void SetBold(juce::Font& font, bool bold, const std::string& title)
{
    // A placeholder family ("<Sans-Serif>") offers the styles of the typeface it stands for.
    juce::String family = font.getTypefaceName();
    if (family.startsWithChar('<'))
        family = juce::Font(family, juce::Font::getDefaultStyle(), font.getHeight()).getTypefacePtr()->getName();
    const juce::StringArray styles = AFont::Instance().GetStylesOfFamily(family);
    if (styles.contains("bold", true))
    {
        font.setBold(bold);
        return;
    }
    if (bold)
        VTHROW("Component: " + title + ", bold type not available for the following font : " +
               font.getTypefaceName().toStdString() + "<Regular>" + " Available: [" +
               styles.joinIntoString(", ").toStdString() + "]");
}

} // namespace Velquin::JuceVelquinLib
