#pragma once
// The process-wide font registry. A font is asked for by one name: a typeface installed on the system, or
// the file name of a font under the resource folder's "fonts/". Fonts are cached by the name they were
// asked for, and each typeface remembers the name that first produced it, so that a font can be written
// back under the name the GUI XML used.
// A typeface built from a file's bytes cannot be found by name through the system's font list, and JUCE
// drops a font's typeface whenever its style flags change, then looks it up again by family and style:
// so the registry keeps its loaded typefaces by family and style, answers which styles a family offers,
// and offers the look-up that the look and feel installs for JUCE.
// Thread: message; only the creation and release of the instance take the singleton's lock, and
// ReadFontsAhead runs on any one thread while no other reads fonts.
#include "basictools/Singleton.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace Velquin::JuceVelquinLib {

inline constexpr char kFontsFolder[] = "fonts/";

class AFont : public CSingleton<AFont>
{
    friend class CSingleton<AFont>;

public:
    // An installed typeface, or the font file "fonts/<name>" read once. Throws CException
    // "Font <name> not existing on folder fonts/" (also on every later request) or "Failed to open file <path>".
    juce::Font GetFont(const std::string& name);

    // Reads "fonts/<name>" from the resource folders into a typeface.
    static juce::Typeface::Ptr LoadFont(const std::string& name);

    // The name under which the font's typeface was asked for, else its typeface name.
    std::string GetFontName(const juce::Font& font) const;

    // The loaded typeface of the font's family and style, or null.
    juce::Typeface::Ptr FindLoadedTypeface(const juce::Font& font) const;
    // The styles of a family: the system's and those of the loaded typefaces.
    juce::StringArray GetStylesOfFamily(const juce::String& family) const;

    // For JUCE's typeface look-up (the look and feel's getTypefaceForFont): a loaded typeface when one
    // matches, else JUCE's own choice.
    static juce::Typeface::Ptr GetTypefaceForFont(const juce::Font& font);

    const juce::StringArray& GetSystemTypefaceNames() const { return mSystemNames; }

    // What an editor reads on a worker while it waits for its desktop, before the registry exists: the
    // system's font list, the files of the resource folder's "fonts/", and the default sans-serif
    // typeface with glyphs of printable ASCII loaded, the likeliest first (digits, capitals, small letters,
    // signs), until `enough` is set. Loading a glyph reads the font's kerning against every other
    // character the font has: slow enough, for a large system font, to show in an editor's first frame.
    struct ReadAhead
    {
        std::map<std::string, juce::Typeface::Ptr> files; // by file name
        juce::Typeface::Ptr warmDefault;
    };
    static ReadAhead ReadFontsAhead(const std::atomic<bool>& enough);
    // From now on, GetFont takes those files' typefaces and the default font's regular style is that
    // typeface.
    void UseReadAhead(ReadAhead&& fonts);

private:
    AFont();

    std::map<std::string, juce::Font> mCache;
    juce::StringArray mSystemNames;
    std::unordered_map<std::string, std::string> mNameMap;
    std::map<std::pair<std::string, std::string>, juce::Typeface::Ptr> mLoaded; // (family, style)
    ReadAhead mReadAhead;
};

// Sets or clears the bold style of the font when its family offers a style named "bold" (any case). A bold
// request for a family without one throws CException "Component: <title>, bold type not available ...".
void SetBold(juce::Font& font, bool bold, const std::string& title);

} // namespace Velquin::JuceVelquinLib
