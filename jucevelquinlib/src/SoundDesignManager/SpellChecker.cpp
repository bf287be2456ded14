/*
 * Builds a Hunspell speller from dictionary files found through the resource search. A lookup that
 * fails gives an empty path, which the existence test counts as absent, so a missing affix file or
 * main dictionary ends in a null speller and a missing extra dictionary is just skipped.
 */
#include "jucevelquinlib/src/SoundDesignManager/SpellChecker.h"

#include "basictools/Resources.h"

#include <hunspell.hxx>

#include <filesystem>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

const char* const kAffixFile = "dictionary/en_US.aff";
const char* const kDictionaryFile = "dictionary/en_US.dic";
const char* const kMakerWordsFile = "dictionary/en_US_velquin.dic";

namespace {

// The folder the search found the file in, followed by its name; empty when not found.
std::string FindResource(const std::string& name)
{
    std::string folder;
    if (!Resources::Instance().FindFile(name, folder, false))
        return std::string();
    return folder + name;
}

bool Exists(const std::string& path)
{
    // With the error_code overload a file system error counts as "not there" instead of throwing.
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

} // namespace

std::unique_ptr<Hunspell> CreateSpellChecker(const std::string& affixPath, const std::string& dictionaryPath,
                                             const std::string& extraDictionaryPath)
{
    if (!Exists(affixPath) || !Exists(dictionaryPath))
        return nullptr;
    // The main dictionary comes first, since add_dic extends a speller that already exists.
    auto speller = std::make_unique<Hunspell>(affixPath.c_str(), dictionaryPath.c_str());
    if (Exists(extraDictionaryPath))
        speller->add_dic(extraDictionaryPath.c_str());
    return speller;
}

std::unique_ptr<Hunspell> CreateSpellCheckerFromResources()
{
    return CreateSpellChecker(FindResource(kAffixFile), FindResource(kDictionaryFile), FindResource(kMakerWordsFile));
}

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
