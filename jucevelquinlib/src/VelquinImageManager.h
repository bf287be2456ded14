#pragma once
// The process-wide image cache of the UI. The GUI XML names images relative to the resource folders, with
// two macros: "__SKIN__" (the current skin) and "__SIZE__" (the current GUI size). An image is cached under
// its key: the absolute folder it was found in followed by the name as written, macros kept, so that one
// key follows the skin and the size when they change. Bitmaps are decoded once through juce::ImageCache;
// the time spent decoding is summed for the start-up log. Images a frame is about to draw can be decoded
// ahead on worker threads (Prefetch); the message thread takes them at their first request.
// Thread: message; only the creation and release of the instance take the singleton's lock.
#include "basictools/Singleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Velquin::JuceVelquinLib {

inline constexpr char kSkinMacro[] = "__SKIN__";
inline constexpr char kSizeMacro[] = "__SIZE__";

class VelquinImageManager : public CSingleton<VelquinImageManager>
{
    friend class CSingleton<VelquinImageManager>;

public:
    ~VelquinImageManager() override;

    // Macros replaced, found as written or in the resource folders, made absolute.
    std::string ResolveImagePath(const std::string& name) const;
    // Whether the image (or, with `tryFrames`, its first numbered frame) exists; gives its key. Throws
    // CException while the case check is on and the path found differs in case from the disk.
    bool FindImageFile(const std::string& name, std::string& key, bool tryFrames, bool warnIfMissing);
    // The cached image or the null image; never loads.
    const juce::Image& FindCachedImage(const std::string& key) const;
    // Loads the key's image into the cache, replacing an earlier one; a prefetched one is taken, waiting
    // for its decoding to end.
    void ReloadImage(const std::string& key);
    // Starts decoding the keys' images off the message thread, each not cached nor under way yet. A key
    // whose file can't be found is left to its request, which reports it.
    void Prefetch(const std::vector<std::string>& keys);
    bool IsPrefetching(const std::string& key) const { return mPrefetched.count(key) != 0; }
    // Decodes one image (null when missing or unreadable) and counts the time spent.
    juce::Image LoadImageFromFile(const std::string& name);
    // One numbered frame of a strip: knob.png, frame 12 is knob12.png. Null when missing.
    juce::Image GetImageFromStrip(const std::string& name, std::uint32_t frame);
    void ReloadImageStrip(const std::string& name);
    // A vector or bitmap drawable owned by the manager, or null; cached even when missing.
    juce::Drawable* GetDrawable(const std::string& name);

    // The pixel size from the header of a PNG, GIF or JPEG file, without decoding it.
    static bool ReadImageSize(const std::string& path, std::int32_t& width, std::int32_t& height);
    static bool IsImageFullyTransparent(const juce::Image& image);

    // A change drops every image and strip frame whose name holds a macro; each loads again, in the new
    // skin and size, when it is next asked for.
    void SetSkin(const std::string& skin);
    void SetSize(const std::string& size);
    void ReloadDependentImages();
    const std::string& GetSkin() const { return mSkin; }
    const std::string& GetSize() const { return mSize; }

    // The name with the macros replaced by the current values.
    std::string ReplaceMacros(const std::string& name) const;

    // Throws CException when a folder or file of the path differs in case from the disk (a checking build's
    // test for files that a case-insensitive disk would find); each path is checked once.
    void CheckPathCase(const std::string& path);

    std::int64_t mTotalLoadingTime = 0; // microseconds
    bool mCheckCase = false;
    std::unordered_set<std::string> mCheckedPaths;

private:
    VelquinImageManager() = default;

    struct Strip
    {
        std::string basePath;
        std::map<std::uint32_t, juce::Image> frames;
    };

    // Takes the key's prefetched image; null when none is under way or its worker made none, and the
    // caller decodes it then.
    juce::Image TakePrefetched(const std::string& key);

    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::unordered_map<std::string, juce::Image> mImages;
    std::unordered_map<std::string, Strip> mStrips;
    struct Decoding
    {
        juce::File file;
        std::shared_future<std::vector<juce::Image>> batch;
        std::size_t index = 0;
    };
    // Decodings under way, by key; the last future of a batch waits for its worker as it goes, so none
    // outlives the manager.
    std::unordered_map<std::string, Decoding> mPrefetched;
    std::string mSkin;
    std::string mSize;
};

} // namespace Velquin::JuceVelquinLib
