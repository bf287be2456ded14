// The image manager: finding, caching and reloading images across skins and sizes, strips, drawables,
// sizes read from file headers, the case check and the loading time.
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velquin::JuceVelquinLib {
namespace {

// A count below the size of the data cuts the file short, which is how truncated headers are made.
// The default writes all bytes.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::size_t count = SIZE_MAX)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(std::min(count, bytes.size())));
}

void WriteImage(const std::string& path, int width, int height, juce::Colour colour, juce::ImageFileFormat& format)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    // ASSERT_TRUE returns from this helper only, not from the calling test, and requires the
    // helper to return void.
    ASSERT_TRUE(format.writeImageToStream(image, out));
}

void WritePng(const std::string& path, int width, int height, juce::Colour colour)
{
    juce::PNGImageFormat png;
    WriteImage(path, width, height, colour, png);
}

// A GIF of one colour: each pixel's code follows a clear code, so the code width stays at 3 bits.
std::vector<unsigned char> MakeGif(int width, int height)
{
    std::vector<unsigned char> b = {'G', 'I', 'F', '8', '9', 'a'};
    // Low byte first: 513 is written as 1, 2, because 513 = 2 * 256 + 1.
    const auto le16 = [&](int v) {
        b.push_back(static_cast<unsigned char>(v & 0xFF));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    le16(width);
    le16(height);
    b.insert(b.end(), {0x80, 0, 0, 0x20, 0x60, 0xA0, 0xFF, 0xFF, 0xFF}); // two-colour table
    b.push_back(0x2C);
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    b.push_back(0);
    b.push_back(2); // minimum code size
    std::vector<unsigned char> data;
    std::uint32_t bits = 0;
    int count = 0;
    // Packs 3-bit codes starting at the lowest free bit and emits a byte once 8 bits are held.
    // Codes 4, 0, 4 give 4 + 4 * 64 = 260: byte 4 goes out and one bit, a 1, stays. Fewer than 8
    // bits remain after each call.
    const auto code = [&](std::uint32_t value) {
        bits |= value << count;
        count += 3;
        while (count >= 8)
        {
            data.push_back(static_cast<unsigned char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i)
    {
        // With a minimum code size of 2, code 4 clears the table and 5 ends the data. Clearing
        // before each pixel keeps the table from growing, which would widen the codes.
        code(4);
        code(0);
    }
    code(5);
    // Remaining bits fill the low end of a last byte, and its upper bits stay zero.
    if (count > 0)
        data.push_back(static_cast<unsigned char>(bits & 0xFF));
    // A block's length is stored in one byte, so the data is split into pieces of at most 255. The
    // zero byte after the loop ends the sequence.
    for (std::size_t at = 0; at < data.size(); at += 255)
    {
        const std::size_t size = std::min<std::size_t>(255, data.size() - at);
        b.push_back(static_cast<unsigned char>(size));
        b.insert(b.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + size));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// The manager is a singleton, so it is destroyed before and after each test; otherwise skin, size
// and cached images would carry over.
class ImageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelquinImageManager::Destroy();
        // The trailing slash matters, because file names and expected keys are formed by appending
        // directly to this string.
        mFolder = mEnv.MakeDir("resources") + "/";
        Resources::Instance().AddNewResourcesPath(mFolder);
        // The two skins' knobs differ in size and colour, so a test can tell which file was
        // decoded.
        WritePng(mFolder + "images/red/knob.png", 10, 6, juce::Colours::red);
        WritePng(mFolder + "images/blue/knob.png", 12, 8, juce::Colours::blue);
        WritePng(mFolder + "images/plain.png", 4, 4, juce::Colours::green);
        WritePng(mFolder + "knob150.png", 15, 15, juce::Colours::white);
        WritePng(mFolder + "strip1.png", 3, 3, juce::Colours::red);
        WritePng(mFolder + "strip12.png", 5, 5, juce::Colours::blue);
    }
    void TearDown() override { VelquinImageManager::Destroy(); }

    // Fetched anew on each use, since a stored reference would dangle once Destroy has run.
    VelquinImageManager& Manager() { return VelquinImageManager::Instance(); }

    Testing::TestEnv mEnv;
    std::string mFolder;
};

TEST_F(ImageManagerTest, MacrosAreReplacedByTheCurrentValues)
{
    Manager().SetSize("150");
    EXPECT_EQ(Manager().ReplaceMacros("knob__SIZE__.png"), "knob150.png");
    // No skin has been set, so its macro becomes an empty string and leaves a double slash.
    EXPECT_EQ(Manager().ReplaceMacros("images/__SKIN__/a.png"), "images//a.png");
    EXPECT_EQ(Manager().ResolveImagePath("knob__SIZE__.png"), mFolder + "knob150.png");
}

TEST_F(ImageManagerTest, AKeyKeepsItsMacrosAndFollowsTheSkin)
{
    Manager().SetSkin("red");
    std::string key;
    ASSERT_TRUE(Manager().FindImageFile("images/__SKIN__/knob.png", key, false, true));
    // The key is the full path with the macro left in. One key can therefore stand for the red
    // file now and the blue one after SetSkin, and a widget need not look it up again.
    EXPECT_EQ(key, mFolder + "images/__SKIN__/knob.png");
    std::string plainKey;
    ASSERT_TRUE(Manager().FindImageFile("images/plain.png", plainKey, false, true));

    EXPECT_FALSE(Manager().FindCachedImage(key).isValid()); // never loads by itself
    // ReloadImage is the step that decodes and fills the cache; FindCachedImage only looks there.
    Manager().ReloadImage(key);
    Manager().ReloadImage(plainKey);
    // juce::Image is a shared handle and == compares the pixel data it refers to, not colours. The
    // equality check after the skin change thus shows that this very image was kept, not decoded
    // again.
    const juce::Image plain = Manager().FindCachedImage(plainKey);
    EXPECT_EQ(Manager().FindCachedImage(key).getWidth(), 10);

    // The accumulated loading time serves as a sign of decoding: if it has not moved across
    // SetSkin, no file was loaded.
    const std::int64_t decoded = Manager().mTotalLoadingTime;
    Manager().SetSkin("blue");
    EXPECT_EQ(Manager().mTotalLoadingTime, decoded) << "nothing decoded before it is asked for";
    EXPECT_FALSE(Manager().FindCachedImage(key).isValid());
    EXPECT_EQ(Manager().FindCachedImage(plainKey), plain); // holds no macro: kept as it was
    Manager().ReloadImage(key); // a widget's next paint
    EXPECT_EQ(Manager().FindCachedImage(key).getWidth(), 12);
    EXPECT_EQ(Manager().FindCachedImage(key).getPixelAt(0, 0), juce::Colours::blue);

    Manager().SetSkin("green"); // no such folder: a null image, no exception
    Manager().ReloadImage(key);
    EXPECT_FALSE(Manager().FindCachedImage(key).isValid());
}

TEST_F(ImageManagerTest, APrefetchedImageIsTheOneARequestWouldDecode)
{
    Manager().SetSkin("red");
    std::string key;
    ASSERT_TRUE(Manager().FindImageFile("images/__SKIN__/knob.png", key, false, true));
    const std::string missing = mFolder + "images/__SKIN__/none.png";

    // The key is given twice and one file does not exist. The repeat does no harm, and nothing is
    // started for the missing file.
    Manager().Prefetch({key, key, missing});
    EXPECT_TRUE(Manager().IsPrefetching(key));
    EXPECT_FALSE(Manager().IsPrefetching(missing)) << "left to its request, which reports it";
    EXPECT_FALSE(Manager().FindCachedImage(key).isValid()) << "taken at its request only";
    // The request takes over the prefetched decoding, after which the key no longer counts as
    // prefetching and the image is in the cache.
    Manager().ReloadImage(key);
    EXPECT_FALSE(Manager().IsPrefetching(key));
    const juce::Image image = Manager().FindCachedImage(key);
    EXPECT_EQ(image.getWidth(), 10);
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::red);
    Manager().Prefetch({key});
    EXPECT_FALSE(Manager().IsPrefetching(key)) << "cached already";

    // A decoding of the old skin is dropped with the skin: the request decodes the new one.
    Manager().SetSkin("green");
    // Leaving the red skin and returning drops its cached image. Without that, the key would still
    // be cached and Prefetch would start nothing, as the check above has just shown.
    Manager().SetSkin("red");
    Manager().Prefetch({key});
    ASSERT_TRUE(Manager().IsPrefetching(key));
    Manager().SetSkin("blue");
    EXPECT_FALSE(Manager().IsPrefetching(key));
    Manager().ReloadImage(key);
    EXPECT_EQ(Manager().FindCachedImage(key).getPixelAt(0, 0), juce::Colours::blue);

    // Decodings still under way when the manager goes are waited for.
    Manager().SetSkin("red");
    Manager().Prefetch({key});
    ASSERT_TRUE(Manager().IsPrefetching(key));
    // TearDown destroys the manager once more, so Destroy has to accept that there is no instance.
    VelquinImageManager::Destroy();
}

TEST_F(ImageManagerTest, AMissingImageIsNotFoundAndLeavesTheKey)
{
    std::string key = "kept";
    // A failed search returns false and leaves the caller's key untouched, so an earlier valid key
    // is not lost.
    EXPECT_FALSE(Manager().FindImageFile("images/none.png", key, false, false));
    EXPECT_EQ(key, "kept");
    // There is no strip.png, only numbered frames. With the third argument true, strip1.png is
    // enough for success, and the key names the strip, not the frame.
    EXPECT_TRUE(Manager().FindImageFile("strip.png", key, true, false)); // its first frame
    EXPECT_EQ(key, mFolder + "strip.png");
}

TEST_F(ImageManagerTest, StripFramesLoadOnDemandAndMissingOnesAreRetried)
{
    Testing::LogCapture log("gui debug\n");
    // The frame number goes before the extension, so 12 reads strip12.png. Asking for 12 before 1
    // shows that frames load singly and in any order.
    EXPECT_EQ(Manager().GetImageFromStrip("strip.png", 12).getWidth(), 5);
    EXPECT_EQ(Manager().GetImageFromStrip("strip.png", 1).getWidth(), 3);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(Manager().GetImageFromStrip("strip.png", 7).isValid());
    // Two requests leave two messages, so a missing frame is not remembered as missing and is
    // looked for again.
    EXPECT_EQ(log.Matching("image was not found : strip7.png(strip.png)").size(), 2u);
}

TEST_F(ImageManagerTest, DrawablesAreCachedEvenWhenMissing)
{
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                            R"(<rect width="8" height="8" fill="#ff0000"/></svg>)";
    mEnv.WriteFile("resources/shape.svg", svg);
    juce::Drawable* shape = Manager().GetDrawable("shape.svg");
    ASSERT_NE(shape, nullptr);
    // The same pointer shows that the drawable was cached and not parsed again.
    EXPECT_EQ(Manager().GetDrawable("shape.svg"), shape);
    // The failed lookup is cached as null, so the file created next goes unnoticed. Strip frames
    // behave differently: a missing one is searched for on each request.
    EXPECT_EQ(Manager().GetDrawable("none.svg"), nullptr);
    mEnv.WriteFile("resources/none.svg", svg);
    EXPECT_EQ(Manager().GetDrawable("none.svg"), nullptr); // answered from the cache
}

TEST_F(ImageManagerTest, LoadingTimeGrowsOnlyWhenFilesAreLoaded)
{
    std::string key;
    ASSERT_TRUE(Manager().FindImageFile("images/plain.png", key, false, true));
    Manager().ReloadImage(key);
    // Taken after one real load as the baseline. The ten cache lookups that follow must not add to
    // it.
    const std::int64_t loaded = Manager().mTotalLoadingTime;
    EXPECT_GT(loaded, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Manager().FindCachedImage(key).isValid());
    EXPECT_EQ(Manager().mTotalLoadingTime, loaded);
}

TEST_F(ImageManagerTest, TheCaseCheckRecordsEachPathOnce)
{
    Manager().mCheckCase = true;
    std::string key;
    EXPECT_TRUE(Manager().FindImageFile("images/plain.png", key, false, false));
    EXPECT_EQ(Manager().mCheckedPaths.count(mFolder + "images/plain.png"), 1u);
    // The path is already recorded by the first search. Its replacement is an empty file, so the
    // second success cannot come from reading image data.
    std::filesystem::remove(mFolder + "images/plain.png");
    mEnv.WriteFile("resources/images/plain.png", "");
    EXPECT_TRUE(Manager().FindImageFile("images/plain.png", key, false, false)); // accepted at once
}

TEST_F(ImageManagerTest, FullyTransparentImages)
{
    // The last constructor argument clears the pixels, so the image starts fully transparent
    // instead of with undefined content.
    juce::Image clear(juce::Image::ARGB, 4, 4, true);
    EXPECT_TRUE(VelquinImageManager::IsImageFullyTransparent(clear));
    // Alpha 1 out of 255 in a single pixel away from the corners is enough to make the answer
    // false.
    clear.setPixelAt(3, 2, juce::Colour(0x01000000u));
    EXPECT_FALSE(VelquinImageManager::IsImageFullyTransparent(clear));
    // A null image has no visible pixel and counts as transparent.
    EXPECT_TRUE(VelquinImageManager::IsImageFullyTransparent({}));
}

// ---- Sizes from file headers ----

class ImageSizeTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return mEnv.Path(name); }
    Testing::TestEnv mEnv;
};

// GIFs are left out: JUCE's GIF reader indexes before its buffer on its first block (UBSan stops there).
TEST_F(ImageSizeTest, AgreesWithJucesDecoder)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // Sides above 255 need two bytes, so a wrong byte order shows, and unequal sides reveal
    // swapped width and height.
    WriteImage(Path("a.png"), 300, 17, juce::Colours::red, png);
    WriteImage(Path("a.jpg"), 33, 260, juce::Colours::blue, jpeg);
    for (const char* name : {"a.png", "a.jpg"})
    {
        std::int32_t width = 0;
        std::int32_t height = 0;
        ASSERT_TRUE(VelquinImageManager::ReadImageSize(Path(name), width, height)) << name;
        // JUCE's full decoding is the reference for the size taken from the header alone.
        const juce::Image decoded = juce::ImageFileFormat::loadFrom(juce::File(Path(name)));
        ASSERT_TRUE(decoded.isValid()) << name;
        EXPECT_EQ(width, decoded.getWidth()) << name;
        EXPECT_EQ(height, decoded.getHeight()) << name;
    }
}

TEST_F(ImageSizeTest, HeadersByHand)
{
    // The size fields are big-endian: 0, 0, 1, 2 is 256 + 2 = 258, and 0, 1, 0, 3 is 65536 + 3 =
    // 65539. The height ends at byte 24, so the 23-byte case lacks just its last byte.
    const std::vector<unsigned char> pngHeader = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                                  'I',  'H', 'D', 'R', 0,    0,    1,    2,    0, 1, 0, 3};
    // APP0 of 16 bytes, then an SOF2 frame of 40 by 30 (height first).
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    // Two bytes of start marker, two of segment marker, then 16 of segment, whose length includes
    // the length field itself. The frame therefore begins at offset 20, and the case cut at 24
    // bytes ends before its height.
    jpeg.resize(2 + 2 + 16, 0);
    jpeg.insert(jpeg.end(), {0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x1E, 0x00, 0x28, 0x03, 0x01, 0x22});
    // An SOF5-like marker (0xC5) is only a segment to skip; the file ends before a frame.
    std::vector<unsigned char> skipped = {0xFF, 0xD8, 0xFF, 0xC5, 0x00, 0x0E};
    skipped.resize(40, 0);
    std::vector<unsigned char> badMarker = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0, 0, 0x12};
    // The segment of length 4 ends at offset 8, where 0x12 stands instead of the 0xFF that opens a
    // marker. Padding to 40 bytes makes sure the file is not refused merely for being short.
    badMarker.resize(40, 0);
    // Width 513 needs both of its bytes. The next line changes only the version digit, so both GIF
    // signatures are covered.
    std::vector<unsigned char> gif87 = MakeGif(513, 2);
    gif87[4] = '7';
    struct Case
    {
        // Also the name of the file written for the case, so it must be unique and valid as a file
        // name.
        const char* name;
        std::vector<unsigned char> bytes;
        std::size_t count;
        bool ok;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {
        {"png_header_only", pngHeader, 24, true, 258, 65539},
        {"png_23_bytes", pngHeader, 23, false, 0, 0},
        {"png_without_ihdr", [&] { auto b = pngHeader; b[12] = 'X'; return b; }(), 24, false, 0, 0},
        {"jpeg_app0_then_sof2", jpeg, SIZE_MAX, true, 40, 30},
        {"jpeg_c5_skipped_to_the_end", skipped, SIZE_MAX, false, 0, 0},
        {"jpeg_segment_not_on_a_marker", badMarker, SIZE_MAX, false, 0, 0},
        {"jpeg_truncated_in_a_segment", jpeg, 24, false, 0, 0},
        {"gif87a", gif87, SIZE_MAX, true, 513, 2},
        {"gif89a", MakeGif(7, 5), SIZE_MAX, true, 7, 5},
        {"text", std::vector<unsigned char>(30, 'x'), SIZE_MAX, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        WriteBytes(Path(c.name), c.bytes, c.count);
        // Both start at zero, and the failing cases expect zero, so a failed read must not leave a
        // partial size behind.
        std::int32_t width = 0;
        std::int32_t height = 0;
        EXPECT_EQ(VelquinImageManager::ReadImageSize(Path(c.name), width, height), c.ok) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    EXPECT_FALSE(VelquinImageManager::ReadImageSize(Path("missing.png"), width, height));
}

} // namespace
} // namespace Velquin::JuceVelquinLib
