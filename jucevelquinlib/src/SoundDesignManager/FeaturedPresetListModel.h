#pragma once
// The data side of the "Featured" tab: a working list of presets ("Featured" or "Candidate") with its
// title, its counts per type and per designer, and the featured-list file the preset browser reads
// ("rootnode" holding one "item" per preset, its "path" relative to the presets root). The tab's list box
// and counter panel show a model and call its operations; the messages go to the sound designer's info
// bar.
// Thread: message.
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager {

class SoundDesigner;

// How many presets of a list have each type and each designer. The types of instruments and variants
// are always listed, at 0 when no preset has them; a designer goes when its count falls to 0.
class FeaturedCounts
{
public:
    FeaturedCounts() { Reset(); }

    void Reset();
    void Add(const PresetDataId& entry);
    void Remove(const PresetDataId& entry);

    const std::map<std::string, int>& GetTypeCounts() const { return mTypes; }
    const std::map<std::string, int>& GetDesignerCounts() const { return mDesigners; }
    // One line per name in byte order: count, blank, name, "\n".
    std::string GetTypeText() const { return Lines(mTypes); }
    std::string GetDesignerText() const { return Lines(mDesigners); }

private:
    static std::string Lines(const std::map<std::string, int>& counts);

    std::map<std::string, int> mTypes;
    std::map<std::string, int> mDesigners;
};

// Moves the entry at row `from` before the entry now at `insertionIndex` (a list box's insertion index,
// 0 to the entry count); out-of-range rows change nothing.
void MoveFeaturedEntry(std::vector<PresetDataId>& entries, int from, int insertionIndex);

// "a/b/Name.xml" -> "Name": the text after the last separator, up to its last ".".
std::string GetFeaturedListTitle(const std::string& path);

class FeaturedPresetListModel
{
public:
    FeaturedPresetListModel(SoundDesigner& designer, std::string title);

    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    const std::vector<PresetDataId>& GetEntries() const { return mEntries; }
    FeaturedCounts& GetCounts() { return mCounts; }
    const FeaturedCounts& GetCounts() const { return mCounts; }
    bool Contains(const PresetDataId& entry) const;
    // Shows these presets instead, counted afresh (the tab's Source list follows the designer's selection).
    void SetEntries(std::vector<PresetDataId> entries);

    // A preset dropped from another list: appended, then moved to the insertion index, with "Added " +
    // name. False, the list unchanged, with name + " is already in list" when it holds that preset.
    bool DropEntry(const PresetDataId& entry, int insertionIndex);
    // A row dropped within the list: moved, counts and message unchanged.
    void MoveEntry(int from, int insertionIndex) { MoveFeaturedEntry(mEntries, from, insertionIndex); }
    // The row's "x" button, with "Removed " + name. False for a row that is not there.
    bool RemoveEntry(int row);

    // Replaces the entries with the presets the file names, counted once per item (an item listed twice
    // is kept once, counted twice); a path without a catalogue row reads "Preset Not Found". A file that
    // cannot be read or has no element leaves the list empty and says so: false then. Throws
    // std::runtime_error without the browser's controller.
    bool LoadFeaturedList(const std::string& path);
    // Writes the entries in order; false (said so) when the file cannot be written.
    bool SaveFeaturedList(const std::string& path) const;

    // "/" + product display name + "/" + "Factory" or "User" + "/" + pack + "/" + name.
    static std::string GetItemPath(const PresetDataId& entry);

private:
    void Say(int status, const std::string& text) const;

    SoundDesigner& mDesigner;
    std::string mTitle;
    std::vector<PresetDataId> mEntries;
    FeaturedCounts mCounts;
};

} // namespace Velquin::JuceVelquinLib::SoundDesignManager
