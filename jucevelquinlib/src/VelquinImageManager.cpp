/*
 * Finds, decodes and caches the UI's images, and drops the affected ones when the skin or size
 * changes. Names keep their macros as map keys; these are replaced on the way to the disk, so one
 * key leads to another file after SetSkin or SetSize. A bitmap comes from a prefetched decoding if
 * there is one, otherwise through LoadImageFromFile, and ends up in mImages. Strip frames and
 * drawables have maps of their own, filled at the first request. The maps have no lock: the worker
 * that Prefetch starts uses just its own copy of the file list.
 */
#include "jucevelquinlib/src/VelquinImageManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/xml_tools/StringAliases.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <system_error>
#include <utility>

namespace Velquin::JuceVelquinLib {

namespace {

// FindCachedImage returns a reference, so a miss needs an image that outlives the call.
const juce::Image kNullImage;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool HoldsMacro(const std::string& name)
{
    return Contains(name, kSkinMacro) || Contains(name, kSizeMacro);
}

std::string Absolute(const std::string& path)
{
    // A leading slash marks an absolute path; anything else is taken from the working directory.
    if (!path.empty() && path[0] == '/')
        return path;
    return juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString() + "/" + path;
}

// The name with `insert` placed before its extension (the text from the last dot of the file name).
std::string BeforeExtension(const std::string& name, const std::string& insert)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/knob" with "1" becomes "a.b/knob1",
    // while "a/knob.png" becomes "a/knob1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + insert;
    return name.substr(0, dot) + insert + name.substr(dot);
}

// Ticks of 100 ns on the monotonic clock.
std::int64_t Ticks()
{
    // A steady clock isn't moved when the system time is set, so the difference of two readings
    // can't be negative.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

std::string Upper(std::string text)
{
    // The cast to unsigned char is required: toupper is undefined for most negative values, which
    // the bytes of a UTF-8 name can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

VelquinImageManager::~VelquinImageManager() = default;

std::string VelquinImageManager::ReplaceMacros(const std::string& name) const
{
    const StringAliasMap aliases{{kSizeMacro, mSize}, {kSkinMacro, mSkin}};
    return ApplyStringAliases(name, aliases);
}

std::string VelquinImageManager::ResolveImagePath(const std::string& name) const
{
    const std::string replaced = ReplaceMacros(name);
    std::string path = replaced;
    // A file found from the working directory wins over the resource folders. If FindFile returns
    // false, the name is still made absolute, so a returned path is no proof that the file exists.
    if (!juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(replaced)).existsAsFile())
    {
        std::string folder;
        if (Resources::Instance().FindFile(replaced, folder, true))
            path = folder + replaced;
    }
    return Absolute(path);
}

bool VelquinImageManager::FindImageFile(const std::string& name, std::string& key, bool tryFrames, bool warnIfMissing)
{
    const std::string replaced = ReplaceMacros(name);
    std::string folder;
    std::string found = replaced;
    bool exists = false;
    if (tryFrames)
    {
        // A strip may exist as numbered files alone, so knob.png is looked for as knob1.png first
        // and under its plain name after that.
        const std::string firstFrame = BeforeExtension(replaced, "1");
        if (Resources::Instance().FindFile(firstFrame, folder, warnIfMissing))
        {
            found = firstFrame;
            exists = true;
        }
    }
    if (!exists && !Resources::Instance().FindFile(replaced, folder, warnIfMissing))
        return false;
    if (mCheckCase)
        CheckPathCase(folder + found);
    // The key takes the name as written, not the file found: with skin "dark", "__SKIN__/knob.png"
    // found in "/res/" gives "/res/__SKIN__/knob.png". The frame number stays out too, since
    // GetImageFromStrip inserts its own.
    key = Absolute(folder) + name;
    return true;
}

void VelquinImageManager::CheckPathCase(const std::string& path)
{
    if (mCheckedPaths.count(path) != 0)
        return;
    namespace fs = boost::filesystem;
    boost::system::error_code error;
    // Resolves links and dot elements and fails when the path doesn't exist, so the walk below
    // goes through real folders from the root down.
    const fs::path canonical = fs::canonical(fs::path(path), fs::current_path(), error);
    if (error)
        VTHROW("Internal error: path doesn't exist: " + path);
    fs::path walked = canonical.root_path();
    for (const fs::path& element : canonical.relative_path())
    {
        const std::string wanted = Upper(element.string());
        std::string match;
        bool exists = false;
        // An exact match ends the search, while a match that differs in case is kept and the
        // search goes on. A folder holding both "Knob.png" and "knob.png" therefore accepts either
        // spelling.
        for (fs::directory_iterator entry(walked, error), end; !error && entry != end; entry.increment(error))
        {
            const std::string entryName = entry->path().filename().string();
            if (entryName.size() == wanted.size() && Upper(entryName) == wanted)
            {
                match = entryName;
                exists = true;
                if (entryName == element.string())
                    break;
            }
        }
        if (!exists)
            VTHROW("Internal error: path doesn't exist: " + path);
        if (match != element.string())
        {
            const std::string message = "Path " + path + " doesn't have the right case: expected " + match;
            VLOG(LogChannel::kGui, CLog::kError, message);
            VTHROW(message);
        }
        walked /= element;
    }
    // Reached when no element failed: a path that threw isn't remembered and throws again at its
    // next check.
    mCheckedPaths.insert(path);
}

const juce::Image& VelquinImageManager::FindCachedImage(const std::string& key) const
{
    const auto found = mImages.find(key);
    // Both arms are const lvalues, so no temporary is made. The reference survives a rehash of the
    // map but not the erasing of its entry, which ReloadDependentImages may do.
    return found == mImages.end() ? kNullImage : found->second;
}

juce::Image VelquinImageManager::LoadImageFromFile(const std::string& name)
{
    VLOG(LogChannel::kGui, CLog::kInfo, "[VelquinImageManager] Load image from file ", name);
    const std::string path = ResolveImagePath(name);
    if (path.empty())
        return {};
    const std::int64_t start = Ticks();
    juce::Image image = juce::ImageCache::getFromFile(juce::File(juce::String(path)));
    // Ticks last 100 ns, so ten make a microsecond: 25,000 ticks add 2,500.
    mTotalLoadingTime += (Ticks() - start) / 10;
    return image;
}

void VelquinImageManager::ReloadImage(const std::string& key)
{
    if (key.empty())
        return;
    const std::string replaced = ReplaceMacros(key);
    juce::Image prefetched = TakePrefetched(key);
    const auto found = mImages.find(key);
    if (found != mImages.end())
    {
        // Assigned in place, so a reference handed out earlier by FindCachedImage shows the new
        // image.
        found->second = prefetched.isValid() ? prefetched : LoadImageFromFile(replaced);
        return;
    }
    try
    {
        mImages.emplace(key, prefetched.isValid() ? prefetched : LoadImageFromFile(replaced));
    }
    catch (const std::exception&)
    {
        VLOG(LogChannel::kGui, CLog::kError, "image was not found : ", replaced, "(", key, ")");
    }
}

void VelquinImageManager::Prefetch(const std::vector<std::string>& keys)
{
    std::vector<std::pair<std::string, juce::File>> wanted;
    for (const std::string& key : keys)
    {
        // Catches a key listed twice in one call: mPrefetched would keep one entry, but the worker
        // would decode the file twice.
        const auto known = [&key](const auto& entry) { return entry.first == key; };
        if (key.empty() || mPrefetched.count(key) != 0 || FindCachedImage(key).isValid()
            || std::any_of(wanted.begin(), wanted.end(), known))
            continue;
        std::string path;
        try
        {
            path = ResolveImagePath(ReplaceMacros(key));
        }
        catch (const std::exception&)
        {
            continue;
        }
        const juce::File file{juce::String(path)};
        if (!path.empty() && file.existsAsFile())
            wanted.emplace_back(key, file);
    }
    if (wanted.empty())
        return;
    // The worker gets this list by value and reads no member, so the maps can change while it
    // runs.
    std::vector<juce::File> files;
    for (const auto& entry : wanted)
        files.push_back(entry.second);
    // The entries of a batch share one future, and each has its own index into the result. Taking
    // one image therefore waits for the whole batch: with five files, the first is ready when the
    // fifth is.
    std::shared_future<std::vector<juce::Image>> batch;
    try
    {
        // One worker for the lot, in the order asked: JUCE's decoders keep no state between calls, and
        // images are plain memory on this platform.
        batch = std::async(std::launch::async, [files] {
                    std::vector<juce::Image> images;
                    for (const juce::File& file : files)
                        images.push_back(juce::ImageFileFormat::loadFrom(file));
                    return images;
                }).share();
    }
    catch (const std::system_error&)
    {
        return; // no thread to be had: the requests decode as they always did
    }
    // The worker adds an image for each file, a null one included, so index i in `wanted` is index
    // i in the result.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        mPrefetched.emplace(wanted[i].first, Decoding{wanted[i].second, batch, i});
}

juce::Image VelquinImageManager::TakePrefetched(const std::string& key)
{
    const auto pending = mPrefetched.find(key);
    if (pending == mPrefetched.end())
        return {};
    // Taken out of the map before the wait, so the key no longer counts as under way even if the
    // batch failed.
    const Decoding decoding = std::move(pending->second);
    mPrefetched.erase(pending);
    const juce::File& file = decoding.file;
    const std::int64_t start = Ticks();
    juce::Image image;
    try
    {
        // get() rethrows what the worker threw. That is logged below and ends in a null image,
        // after which ReloadImage decodes the file itself.
        image = decoding.batch.get().at(decoding.index);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kWarning, "[VelquinImageManager] Prefetch of ", file.getFullPathName().toStdString(),
             " failed: ", e.what());
    }
    // Counts how long the caller waited, not how long the worker decoded: a finished batch adds
    // next to nothing.
    mTotalLoadingTime += (Ticks() - start) / 10;
    if (!image.isValid())
        return {};
    // Kept where an ordinary load keeps it, so that another key naming the same file finds it.
    juce::ImageCache::addImageToCache(image, file.hashCode64() + file.getLastModificationTime().toMilliseconds());
    return image;
}

juce::Image VelquinImageManager::GetImageFromStrip(const std::string& name, std::uint32_t frame)
{
    if (mStrips.count(name) == 0)
        ReloadImageStrip(name);
    Strip& strip = mStrips[name];
    const auto found = strip.frames.find(frame);
    if (found != strip.frames.end())
        return found->second;
    const std::string frameFile = BeforeExtension(strip.basePath, std::to_string(frame));
    juce::Image image = LoadImageFromFile(frameFile);
    if (!image.isValid())
    {
        // A missing frame isn't stored, so the next request looks for its file again.
        VLOG(LogChannel::kGui, CLog::kError, "image was not found : ", frameFile, "(", name, ")");
        return {};
    }
    strip.frames[frame] = image;
    return image;
}

void VelquinImageManager::ReloadImageStrip(const std::string& name)
{
    Strip& strip = mStrips[name];
    strip.basePath = ReplaceMacros(name);
    strip.frames.clear();
}

juce::Drawable* VelquinImageManager::GetDrawable(const std::string& name)
{
    const auto cached = mDrawables.find(name);
    if (cached != mDrawables.end())
        return cached->second.get();
    try
    {
        const std::string path = ResolveImagePath(name);
        if (path.empty())
            return nullptr;
        std::unique_ptr<juce::Drawable> drawable;
        juce::MemoryBlock data;
        if (juce::File(juce::String(path)).loadFileAsData(data))
            drawable = juce::Drawable::createFromImageData(data.getData(), data.getSize());
        // A null drawable is stored too, so an unreadable file is tried once; after an exception
        // nothing is stored. The map owns the drawable, and no code here erases it, so the
        // returned pointer lasts as long as the manager.
        return mDrawables.emplace(name, std::move(drawable)).first->second.get();
    }
    catch (const std::exception&)
    {
        VLOG(LogChannel::kGui, CLog::kError, "drawable image was not found : ", name);
        return nullptr;
    }
}

bool VelquinImageManager::ReadImageSize(const std::string& path, std::int32_t& width, std::int32_t& height)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::int64_t size = static_cast<std::int64_t>(file.tellg());
    // A PNG's height ends at byte 23, and the first tests of the other formats read no further
    // than that.
    if (size < 24)
        return false;
    std::array<unsigned char, 24> b{};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(b.data()), 24))
        return false;

    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
    {
        // The offset is the file position of the segment whose first bytes are in b[2] onwards:
        // b[2] is the 0xFF, b[3] the type, b[4] and b[5] the length.
        std::int64_t offset = 2;
        for (;;)
        {
            const unsigned type = b[3];
            // Accepts the frame headers C0 to C3 and C9 to CB, which hold the size. C4, a table
            // segment, gives 0x04 after the addition, and the mask keeps that bit, so it is
            // skipped.
            if ((((type + 0x40u) & 0xFFu) & 0xF4u) == 0 && type != 0xC8u)
            {
                height = b[7] * 256 + b[8];
                width = b[9] * 256 + b[10];
                return true;
            }
            // The length counts its own two bytes but not the two of the marker: a segment of
            // length 16 at offset 2 puts the next at 20.
            offset += b[4] * 256 + b[5] + 2;
            if (offset + 12 > size)
                return false;
            file.seekg(offset);
            // Read to b + 2, so that the indices above hold for each segment. Without 0xFF at its
            // start the chain of segments is broken, and the size stays unknown.
            if (!file.read(reinterpret_cast<char*>(b.data() + 2), 12) || b[2] != 0xFF)
                return false;
        }
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    {
        // GIF puts the low byte first: 64 and 1 make 320.
        width = b[6] + b[7] * 256;
        height = b[8] + b[9] * 256;
        return true;
    }
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(kPng, kPng + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R')
    {
        const auto big = [&](int at) {
            // Widened to unsigned before the shift, because a byte of 128 or more shifted by 24
            // would overflow an int. The bytes 0, 0, 4, 0 make 1024.
            return static_cast<std::int32_t>((std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
                                             (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]));
        };
        width = big(16);
        height = big(20);
        return true;
    }
    return false;
}

bool VelquinImageManager::IsImageFullyTransparent(const juce::Image& image)
{
    // Stops at the first pixel that shows. An image without pixels, the null image included,
    // counts as transparent.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

void VelquinImageManager::SetSkin(const std::string& skin)
{
    if (skin == mSkin)
        return;
    // Set before the reload, which replaces the strips' macros with the current values.
    mSkin = skin;
    ReloadDependentImages();
}

void VelquinImageManager::SetSize(const std::string& size)
{
    if (size == mSize)
        return;
    mSize = size;
    ReloadDependentImages();
}

void VelquinImageManager::ReloadDependentImages()
{
    // Dropped rather than decoded again: a build passes through sizes it never shows, and an image comes
    // back at its next request, in the skin and size then in force.
    for (auto entry = mImages.begin(); entry != mImages.end();)
        entry = HoldsMacro(entry->first) ? mImages.erase(entry) : std::next(entry);
    // These were resolved with the former skin or size and would put the wrong image under the
    // key. Erasing the last entry of a batch still being decoded blocks until its worker ends.
    for (auto entry = mPrefetched.begin(); entry != mPrefetched.end();)
        entry = HoldsMacro(entry->first) ? mPrefetched.erase(entry) : std::next(entry);
    for (auto& [name, strip] : mStrips)
        if (HoldsMacro(name))
        {
            strip.basePath = ReplaceMacros(name);
            strip.frames.clear();
        }
    // Comes last, since JUCE frees only images that nobody else holds, and the maps above have
    // just let go of theirs.
    juce::ImageCache::releaseUnusedImages();
}

} // namespace Velquin::JuceVelquinLib
