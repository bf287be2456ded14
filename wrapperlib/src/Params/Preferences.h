#pragma once
// Values that outlive a plug-in instance and belong to no preset: the values of the parameters kept in the
// preference file (floats and data blocks) and the editor's small settings (named floats and texts). They
// live in "plugin.pref.xml" in the user's "tmp" folder beside the resources (in the user's data folder for
// an installed product, see MidiLearnFiles.h's GetUserFilesFolder). Slot 0's object serves the
// product and holds the editor's settings; slots 1 and 2 point at their engine's own file.
// Thread: the controller's thread and the message thread. No lock: the caller serialises access (what the
// process keeps of the files read has a lock of its own).
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velquin {

template <typename T, typename Stamp>
class FileStampCache;

namespace WrapperLib {

extern const char* const kPreferencesFileName;        // "plugin.pref.xml"
extern const char* const kPreferencesKeptAsideSuffix; // ".bak", after the file's own name

class Preferences
{
public:
    struct FloatPref
    {
        std::string mName;
        float mValue = 0.0f;
    };
    struct DataPref
    {
        std::string mName;
        std::vector<std::uint8_t> mBytes;
    };

    Preferences() = default;
    virtual ~Preferences() = default;

    // The file becomes the parent of resourcesFolder + "/tmp/plugin.pref.xml"; an empty path (nothing is
    // read or written) when resourcesFolder has no parent.
    void SetFilePath(const std::string& resourcesFolder);
    const std::string& GetFilePath() const { return mFilePath; }

    // Replaces every value with the file's. False, with a logged error, when the file is missing or could
    // not be read entirely; what could be read is kept. A file that gave errors is kept aside once, as
    // kPreferencesKeptAsideSuffix, by the next Save, so what could not be read is never lost.
    bool Load();
    // Writes every value through a temporary file renamed over the old one (its folder is created when
    // missing): a failed save leaves the previous file intact. False, with a logged error, on failure.
    // The editor's settings take the file's first (TakeStoredGuiValues), and so do the parameter values not
    // changed here since Load: another instance may have saved its own since, and keeps them.
    bool Save();
    // Takes the editor's settings that the file holds now, other instances' choices made since this one
    // read it, except those set here since: a choice made in one instance holds for the others and is not
    // written back over. Nothing when the file is missing.
    void TakeStoredGuiValues();

    // The first entry of the name gets the value; a new name goes to the end.
    void SetFloatValue(const std::string& name, float value);
    // As SetFloatValue; the bytes are copied (null or size 0 stores an empty block).
    void SetDataValue(const std::string& name, const void* bytes, std::size_t size);
    // In the order the names were first set (or read); the controller applies them in this order.
    const std::vector<FloatPref>& GetParamPrefs() const { return mParamPrefs; }
    const std::vector<DataPref>& GetDataPrefs() const { return mDataPrefs; }

    // An absent name answers false and leaves the output alone.
    bool GetGuiValue(const std::string& name, float& value) const;
    void SetGuiValue(const std::string& name, float value);
    bool GetGuiString(const std::string& name, std::string& value) const;
    void SetGuiString(const std::string& name, const std::string& value);
    // The text entry of that name, else the number entry as its text without the locale ("0.000000"): the
    // editor's switches are written as numbers and read back as text.
    bool GetGuiText(const std::string& name, std::string& value) const;

private:
    struct Read;
    // Which file on disk: another instance may have replaced it since.
    struct FileStamp
    {
        std::uint64_t mDevice = 0;
        std::uint64_t mInode = 0;
        std::int64_t mSize = 0;
        std::int64_t mModifiedNs = 0;
        bool operator==(const FileStamp& other) const;
    };
    static bool GetFileStamp(const std::string& path, FileStamp& stamp);
    // Every instance of a process reads the same file: what a whole, faultless read gave is kept until the
    // file changes (another instance's save replaces it).
    static FileStampCache<Read, FileStamp>& ReadFiles();
    bool KeepFileAside();
    // The file's editor settings not set here; its parameter values not changed here into floats and data
    // when given.
    void TakeStoredValues(std::vector<FloatPref>* floats, std::vector<DataPref>* data);

    std::vector<FloatPref> mParamPrefs;
    std::vector<DataPref> mDataPrefs;
    std::map<std::string, float> mGuiPrefs;
    std::map<std::string, std::string> mGuiStrPrefs;
    // The editor's settings set here since the last Load: the file's own do not replace them.
    std::set<std::string> mGuiSetHere;
    // The parameter values set here to another value than held, or first set here, since the last Load.
    std::set<std::string> mParamsChangedHere;
    std::string mFilePath;
    // The last Load met errors in this file: the next Save moves it aside first, when it is still there.
    bool mKeepFileAside = false;
    FileStamp mFileToKeepAside;
};

} // namespace WrapperLib
} // namespace Velquin
