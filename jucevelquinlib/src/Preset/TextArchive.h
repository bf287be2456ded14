#pragma once
// The text archive form the preset files have always had (serialization library version 10): blank
// separated tokens, a class preamble (tracking flag, class version) the first time an archive holds a
// value of a class, texts as their length, one blank and their bytes, floats with 8 significant digits.
// The writer produces exactly those bytes; the reader bounds every count and length by the bytes that
// remain, so a damaged or hostile archive fails instead of allocating or looping without end.
// Thread: any (one archive object per thread).
#include <bitset>
#include <cstdint>
#include <istream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Velquin::JuceVelquinLib {

class ArchiveException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Classes whose first value in an archive is preceded by a preamble.
enum class ArchiveClass
{
    PresetData,
    PresetDataId,
    PresetDataFactoryModified,
    PresetDataIdList,
    PresetDataIdListList,
    TextList,
    TextFloatMap,
    TextTextMap,
    TextFloatPair,
    TextTextPair,
    FileToImport,
    FileToImportList,
    Count
};

constexpr std::uint32_t kArchiveLibraryVersion = 10;
extern const std::string kArchiveSignature; // "serialization::archive"

class TextOArchive
{
public:
    // Starts the archive with its header.
    explicit TextOArchive(std::string& out);

    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    void Bool(bool value);
    void U8(std::uint8_t value);
    void Float(float value);
    void Text(const std::string& value);
    void ItemVersion(std::uint32_t version) { UInt(version); }
    // "0 <version>" the first time a value of the class is written, nothing afterwards.
    void Preamble(ArchiveClass cls, std::uint32_t version);
    // The closing line break.
    void End();

private:
    void NewToken();

    std::string& mOut;
    bool mFirstToken = true;
    std::bitset<static_cast<std::size_t>(ArchiveClass::Count)> mSeen;
};

class TextIArchive
{
public:
    // Reads the header from the stream's current position; throws ArchiveException for a wrong
    // signature or a library version above 10. Reads through the stream's buffer, so the stream's
    // position afterwards is right behind the last token read.
    explicit TextIArchive(std::istream& stream);

    std::int32_t Int32();
    std::uint32_t UInt32();
    std::uint64_t UInt64();
    bool Bool();
    std::uint8_t U8(); // written as a number up to 65535, the low 8 bits kept
    float Float();
    std::string Text();
    // A collection's element count, refused when the archive cannot hold that many elements.
    std::uint64_t Count();
    // The item version that follows a count (archives of library version 4 and above).
    void ItemVersion();
    // The class version of the class, from its preamble the first time, remembered afterwards.
    std::uint32_t Preamble(ArchiveClass cls);

    std::uint32_t LibraryVersion() const { return mLibraryVersion; }
    std::uint64_t Remaining() const { return mRemaining; }

private:
    std::string Token();
    int Get();
    [[noreturn]] void Malformed(const std::string& what) const;

    std::streambuf* mBuffer = nullptr;
    std::unique_ptr<std::stringbuf> mOwnedBuffer; // the rest of a stream that cannot seek
    std::uint64_t mRemaining = 0;
    std::uint32_t mLibraryVersion = 0;
    std::bitset<static_cast<std::size_t>(ArchiveClass::Count)> mSeen;
    std::uint32_t mVersions[static_cast<std::size_t>(ArchiveClass::Count)] = {};
};

} // namespace Velquin::JuceVelquinLib
