/*
 * Resolves font names to JUCE fonts and keeps the typefaces it loads from files, so that JUCE can
 * find them again by family and style. GetFont fills three tables on a miss: the font by requested
 * name, the requested name by family, and the typeface by family and style. The const look-ups
 * read those tables. ReadFontsAhead touches no registry state, so it can run before the instance
 * exists, and its result comes in later through UseReadAhead. SetBold relies on the loaded styles
 * to decide whether bold can be had.
 */
#include "jucevelquinlib/src/AFont.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <string_view>
#include <system_error>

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
    // The order of the tests matters: face is only valid to read once FT_New_Memory_Face has
    // returned 0. FreeType reads from the caller's bytes without copying them, so data must
    // outlive the face, which is released below before its library.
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
    // JUCE's generic family names are not in the installed list. Adding them makes GetFont treat
    // them as system fonts instead of looking for a file called "<Serif>".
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
        // A typeface read ahead saves the disk access. A file that failed then is absent from the
        // map, so LoadFont tries it again here and throws to the caller before any table has
        // changed.
        const auto ahead = mReadAhead.files.find(name);
        const juce::Typeface::Ptr typeface = ahead != mReadAhead.files.end() ? ahead->second : LoadFont(name);
        font = juce::Font(typeface);
        // The key is what the typeface reports about itself, not the file name, because JUCE later
        // asks by family and style.
        mLoaded[{typeface->getName().toStdString(), typeface->getStyle().toStdString()}] = typeface;
    }
    // emplace keeps the first entry. If a regular and then a bold file share one family,
    // GetFontName answers with the regular file's name for both.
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
    // The check comes before the typeface is made, so unreadable bytes end in an exception here
    // and not inside JUCE.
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
    // Exists is asked first so that a look-up from JUCE does not create the registry as a side
    // effect.
    if (AFont::Exists())
    {
        const AFont& fonts = Instance();
        if (juce::Typeface::Ptr loaded = fonts.FindLoadedTypeface(font))
            return loaded;
        if (fonts.mReadAhead.warmDefault != nullptr &&
            font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() &&
            (font.getTypefaceStyle() == "Regular" || font.getTypefaceStyle() == juce::Font::getDefaultStyle()))
            return fonts.mReadAhead.warmDefault;
        // A family known only from its file has no other style on the system: another of its loaded styles
        // keeps the family, where JUCE's choice would be some other family.
        const std::string family = font.getTypefaceName().toStdString();
        // mLoaded is sorted by family, then style, so the first match wins: with "Bold" and
        // "Regular" loaded, a request for "Italic" gets "Bold".
        if (!fonts.mSystemNames.contains(font.getTypefaceName()))
            for (const auto& [key, typeface] : fonts.mLoaded)
                if (key.first == family)
                    return typeface;
    }
    return juce::Font::getDefaultTypefaceForFont(font);
}

AFont::ReadAhead AFont::ReadFontsAhead(const std::atomic<bool>& enough)
{
    ReadAhead fonts;
    // The result is dropped on purpose: the call is made for the font list that JUCE builds while
    // answering.
    juce::Font::findAllTypefaceNames();
    const std::string folder = Resources::Instance().GetResourcesFolder();
    std::error_code error;
    // With the error code passed in, a folder that is missing or empty by name gives an empty
    // range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(
             folder.empty() ? std::filesystem::path() : std::filesystem::path(folder + kFontsFolder), error))
    {
        const std::string name = entry.path().filename().string();
        const juce::String extension = juce::String(entry.path().extension().string()).toLowerCase();
        if (extension != ".ttf" && extension != ".otf")
            continue;
        try
        {
            // Loading goes by name and not by the entry's path, so the typeface is the one GetFont
            // would have loaded for that name.
            fonts.files.emplace(name, LoadFont(name));
        }
        catch (const CException&)
        {
            // left to the request, which reports it
        }
    }
    fonts.warmDefault = juce::Font::getDefaultTypefaceForFont(juce::Font(15.0f));
    if (fonts.warmDefault == nullptr)
        return fonts;
    static constexpr char kLikeliestFirst[] = " 0123456789.%-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "()/:+,'!\"#$&*;<=>?@[\\]^_`{|}~";
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    for (const char c : std::string_view(kLikeliestFirst))
    {
        // Relaxed order is enough because the flag only ends the warming early; no other data is
        // handed over through it.
        if (enough.load(std::memory_order_relaxed))
            break;
        fonts.warmDefault->getGlyphPositions(juce::String::charToString(static_cast<juce::juce_wchar>(c)), glyphs,
                                             offsets);
    }
    return fonts;
}

void AFont::UseReadAhead(ReadAhead&& fonts)
{
    mReadAhead = std::move(fonts);
}

void SetBold(juce::Font& font, bool bold, const std::string& title)
{
    // A placeholder family ("<Sans-Serif>") offers the styles of the typeface it stands for.
    juce::String family = font.getTypefaceName();
    // The placeholder has to become a real family name first, since the loaded typefaces are
    // listed under real names.
    if (family.startsWithChar('<'))
        family = juce::Font(family, juce::Font::getDefaultStyle(), font.getHeight()).getTypefacePtr()->getName();
    const juce::StringArray styles = AFont::Instance().GetStylesOfFamily(family);
    // The whole style name is compared, ignoring case: "BOLD" counts, "Bold Italic" alone does
    // not. Without a match, clearing bold is a silent no-op and only setting it throws.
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
