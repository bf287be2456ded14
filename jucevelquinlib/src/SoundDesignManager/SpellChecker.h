#pragma once
// The speller of preset comments: Hunspell over the US English dictionary shipped in the resources, with
// the maker's own words added.
// Thread: any; one speller is used by one thread at a time.
#include <memory>
#include <string>

class Hunspell;

namespace Velquin::JuceVelquinLib::SoundDesignManager {

// The dictionary files, looked up through the resource folders.
extern const char* const kAffixFile;      // "dictionary/en_US.aff"
extern const char* const kDictionaryFile; // "dictionary/en_US.dic"
extern const char* const kMakerWordsFile; // "dictionary/en_US_velquin.dic"

// Null unless the affix file and the main dictionary exist; a missing or unreadable extra dictionary
// leaves the main dictionary alone.
std::unique_ptr<Hunspell> CreateSpellChecker(const std::string& affixPath, const std::string& dictionaryPath,
                                             const std::string& extraDictionaryPath);
// The same from the files the resource search finds.
std::unique_ptr<Hunspell> CreateSpellCheckerFromResources();

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
