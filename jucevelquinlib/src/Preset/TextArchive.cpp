/*
 * Turns values into blank-separated text tokens and back, with a writer and a reader that mirror
 * each other. Tokens carry neither name nor type, so a caller must read fields with the matching
 * calls in the order they were written. On the reading side numbers pass through Token and
 * ParseNumber, and mRemaining drops with the bytes consumed, which gives Text and Count their
 * upper bound. Bad input ends in an ArchiveException, with the stream left wherever reading
 * stopped.
 */
#include "jucevelquinlib/src/Preset/TextArchive.h"

#include "basictools/StringUtils.h"

#include <charconv>
#include <limits>

namespace Velquin::JuceVelquinLib {

const std::string kArchiveSignature = "serialization::archive";

namespace {

// Ample for a number: the largest 64-bit integer has 20 digits. The cap stops a long run without
// blanks from being collected into one string.
constexpr std::size_t kMaxNumberToken = 64;

// Takes an int so that end-of-file can be passed in; it is not blank, which ends the skipping loop
// in Token.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Succeeds only if the whole token is one number in range: "12" passes, "12x" and an empty token
// fail.
template <typename T>
bool ParseNumber(const std::string& token, T& value)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        const NumberPrefix<T> number = ParseNumberPrefix<T>(token);
        value = number.value;
        return number.length != 0 && number.length == token.size() && !number.outOfRange;
    }
    else
    {
        const char* first = token.data();
        const char* last = token.data() + token.size();
        // std::from_chars does not accept a leading plus, so it is stepped over here.
        if (first != last && *first == '+')
            ++first;
        if constexpr (std::is_unsigned_v<T>)
        {
            // A negative number for an unsigned type is an error, not a value that wraps around.
            if (first != last && *first == '-')
                return false;
        }
        if (first == last)
            return false;
        const std::from_chars_result r = std::from_chars(first, last, value, 10);
        return r.ec == std::errc() && r.ptr == last;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------- writer

TextOArchive::TextOArchive(std::string& out)
    : mOut(out)
{
    // Together these give "22 serialization::archive 10", the start that the reader's constructor
    // checks.
    Text(kArchiveSignature);
    UInt(kArchiveLibraryVersion);
}

void TextOArchive::NewToken()
{
    // The blank goes before a token, not after it, so the first token starts the output directly.
    if (mFirstToken)
        mFirstToken = false;
    else
        mOut += ' ';
}

void TextOArchive::Int(std::int64_t value)
{
    NewToken();
    mOut += std::to_string(value);
}

void TextOArchive::UInt(std::uint64_t value)
{
    NewToken();
    mOut += std::to_string(value);
}

void TextOArchive::Bool(bool value)
{
    NewToken();
    mOut += value ? '1' : '0';
}

void TextOArchive::U8(std::uint8_t value)
{
    UInt(value); // a number, never a character
}

void TextOArchive::Float(float value)
{
    NewToken();
    mOut += FormatNumber(value, NumberFormat::kGeneral, 8); // "%.8g"
}

void TextOArchive::Text(const std::string& value)
{
    // The length lets the bytes contain blanks and line breaks. An empty text becomes "0" and one
    // blank; the next token adds its own blank, and the reader skips the extra one.
    UInt(value.size());
    NewToken();
    mOut += value;
}

void TextOArchive::Preamble(ArchiveClass cls, std::uint32_t version)
{
    const auto index = static_cast<std::size_t>(cls);
    // Later values of the class write nothing, so the version passed with the first one holds for
    // the whole archive.
    if (mSeen.test(index))
        return;
    mSeen.set(index);
    Bool(false); // tracking
    UInt(version);
}

void TextOArchive::End()
{
    mOut += '\n';
}

// ---------------------------------------------------------------------------------------------- reader

TextIArchive::TextIArchive(std::istream& stream)
{
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer)
        throw ArchiveException("invalid archive: no stream");
    // Measures what is left by seeking to the end and back. If any of the three seeks fails, the
    // stream is copied instead.
    const auto here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const auto end = here == std::streampos(-1) ? here : buffer->pubseekoff(0, std::ios::end, std::ios::in);
    if (here != std::streampos(-1) && end != std::streampos(-1) && buffer->pubseekpos(here, std::ios::in) == here)
    {
        mBuffer = buffer;
        mRemaining = end >= here ? static_cast<std::uint64_t>(end - here) : 0;
    }
    else
    {
        // A stream that cannot tell its length: take the rest of it, so that the bounds still hold.
        std::string rest;
        char chunk[8192];
        std::streamsize n = 0;
        while ((n = buffer->sgetn(chunk, sizeof chunk)) > 0)
            rest.append(chunk, static_cast<std::size_t>(n));
        // Taken before the move below, which leaves the string's content unspecified.
        mRemaining = rest.size();
        mOwnedBuffer = std::make_unique<std::stringbuf>(std::move(rest), std::ios::in);
        mBuffer = mOwnedBuffer.get();
    }

    if (Text() != kArchiveSignature)
        throw ArchiveException("invalid signature: not a preset archive");
    mLibraryVersion = UInt32();
    if (mLibraryVersion > kArchiveLibraryVersion)
        throw ArchiveException("unsupported version: archive library version " + std::to_string(mLibraryVersion) +
                               " is newer than " + std::to_string(kArchiveLibraryVersion));
}

void TextIArchive::Malformed(const std::string& what) const
{
    throw ArchiveException("invalid archive: " + what + " (" + std::to_string(mRemaining) + " bytes left)");
}

int TextIArchive::Get()
{
    if (mRemaining == 0)
        return std::char_traits<char>::eof();
    // An early end of the buffer is possible although bytes were counted; mRemaining then stays as
    // it is.
    const int c = mBuffer->sbumpc();
    if (c != std::char_traits<char>::eof())
        --mRemaining;
    return c;
}

std::string TextIArchive::Token()
{
    int c = 0;
    do
    {
        c = Get();
    } while (IsBlank(c));
    if (c == std::char_traits<char>::eof())
        Malformed("unexpected end");
    std::string token(1, static_cast<char>(c));
    while (mRemaining > 0)
    {
        // Peeks, so that the blank behind the token stays unread. Text depends on this: it
        // consumes exactly that one blank before its bytes.
        c = mBuffer->sgetc();
        if (c == std::char_traits<char>::eof() || IsBlank(c))
            break;
        if (token.size() >= kMaxNumberToken)
            Malformed("token too long");
        token += static_cast<char>(Get());
    }
    return token;
}

std::int32_t TextIArchive::Int32()
{
    std::int32_t value = 0;
    if (!ParseNumber(Token(), value))
        Malformed("expected a 32-bit integer");
    return value;
}

std::uint32_t TextIArchive::UInt32()
{
    std::uint32_t value = 0;
    if (!ParseNumber(Token(), value))
        Malformed("expected an unsigned 32-bit integer");
    return value;
}

std::uint64_t TextIArchive::UInt64()
{
    std::uint64_t value = 0;
    if (!ParseNumber(Token(), value))
        Malformed("expected an unsigned 64-bit integer");
    return value;
}

bool TextIArchive::Bool()
{
    std::uint32_t value = 0;
    if (!ParseNumber(Token(), value) || value > 1)
        Malformed("expected a bool");
    return value == 1;
}

std::uint8_t TextIArchive::U8()
{
    // Parsed as 16 bits and then cut down: 300 gives 44, while 65536 is refused.
    std::uint16_t value = 0;
    if (!ParseNumber(Token(), value))
        Malformed("expected an unsigned 8-bit value");
    return static_cast<std::uint8_t>(value & 0xFF);
}

float TextIArchive::Float()
{
    float value = 0.0f;
    if (!ParseNumber(Token(), value))
        Malformed("expected a float");
    return value;
}

std::string TextIArchive::Text()
{
    const std::uint64_t size = UInt64();
    if (Get() == std::char_traits<char>::eof()) // the one blank between length and bytes
        Malformed("text without its bytes");
    // Checked before the string is allocated, so a huge length in a damaged archive costs no
    // memory.
    if (size > mRemaining)
        Malformed("text of " + std::to_string(size) + " bytes");
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && mBuffer->sgetn(text.data(), static_cast<std::streamsize>(size)) != static_cast<std::streamsize>(size))
        Malformed("text cut short");
    mRemaining -= size;
    return text;
}

std::uint64_t TextIArchive::Count()
{
    const std::uint64_t count = UInt64();
    if (count > mRemaining) // every element takes at least one byte
        Malformed("collection of " + std::to_string(count) + " elements");
    return count;
}

void TextIArchive::ItemVersion()
{
    // Archives of library version 3 and below have no such token; reading one there would swallow
    // the next field.
    if (mLibraryVersion > 3)
        UInt32();
}

std::uint32_t TextIArchive::Preamble(ArchiveClass cls)
{
    const auto index = static_cast<std::size_t>(cls);
    // The stored version is returned without touching the stream once the class has been seen. The
    // first call for a class must therefore come at the same point as in the writer.
    if (!mSeen.test(index))
    {
        Bool(); // tracking: no object of these classes is archived through a pointer
        mVersions[index] = UInt32();
        mSeen.set(index);
    }
    return mVersions[index];
}

} // namespace Velquin::JuceVelquinLib
