/*
 * Paints pictures in memory and judges them against stored ones, returning a gtest result that
 * carries the reason for a mismatch. PaintImage makes the picture that MatchesApproved takes, and
 * WritePng stores whatever the comparison produces. SameImage is the strict alternative, with no
 * tolerance and no files. The including target must define VELQUIN_TEST_DATA_DIR and
 * VELQUIN_BINARY_DIR, which locate the approved images and the outputs.
 */
#pragma once
// Looks checked against approved PNGs: a picture is painted in software, compared channel by channel with
// tests/data/drawing/<name>.png within a small tolerance, and written with a difference image to
// <build>/image-checks/ for a reviewer. VELQUIN_APPROVE_IMAGES=1 writes the approved file instead (open it
// and look before committing it).
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace Velquin::Testing {

inline juce::Image PaintImage(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    // The software image type keeps rendering off the platform's native image backend. The opaque
    // grey fill gives translucent painting a known backdrop.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xFFD8D8D8u));
    paint(g);
    return image;
}

inline bool WritePng(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A JUCE output stream opens an existing file at its end, so an old picture left in place
    // would have the new one appended to it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

// Pixels whose channels differ by more than `tolerance`, at most `allowed` of them.
inline ::testing::AssertionResult MatchesApproved(const juce::Image& actual, const std::string& name,
                                                  int tolerance = 12, int allowed = 0)
{
    const juce::File approved = juce::File(VELQUIN_TEST_DATA_DIR).getChildFile("drawing").getChildFile(name + ".png");
    const juce::File outputs = juce::File(VELQUIN_BINARY_DIR).getChildFile("image-checks");
    const juce::File actualFile = outputs.getChildFile(name + ".actual.png");
    // Written before the first return, so the picture is there to look at even when no approved
    // image exists.
    WritePng(actual, actualFile);
    if (const char* approve = std::getenv("VELQUIN_APPROVE_IMAGES"); approve != nullptr && std::string(approve) == "1")
    {
        WritePng(actual, approved);
        return ::testing::AssertionSuccess();
    }
    const juce::Image expected = juce::ImageFileFormat::loadFrom(approved);
    if (!expected.isValid())
        return ::testing::AssertionFailure() << "no approved image " << approved.getFullPathName()
                                             << "; review " << actualFile.getFullPathName();
    // Sizes must match before the loop, which reads both images at the same coordinates.
    if (expected.getBounds() != actual.getBounds())
        return ::testing::AssertionFailure() << name << ": size " << actual.getWidth() << "x" << actual.getHeight()
                                             << ", approved " << expected.getWidth() << "x" << expected.getHeight();
    juce::Image difference(juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true,
                           juce::SoftwareImageType());
    int off = 0;
    int worst = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const juce::Colour a = actual.getPixelAt(x, y);
            const juce::Colour e = expected.getPixelAt(x, y);
            // The largest of the four channel differences counts, not their sum. Red 200 against
            // 190 and green 100 against 115 give 15, which is over the default tolerance of 12.
            const int d = std::max({std::abs(a.getRed() - e.getRed()), std::abs(a.getGreen() - e.getGreen()),
                                    std::abs(a.getBlue() - e.getBlue()), std::abs(a.getAlpha() - e.getAlpha())});
            worst = std::max(worst, d);
            if (d > tolerance)
                ++off;
            // Pixels over the tolerance are red. The others show their difference as grey, so 12
            // is a nearly black 12/255.
            difference.setPixelAt(x, y, d > tolerance ? juce::Colours::red
                                                      : juce::Colour::greyLevel(static_cast<float>(d) / 255.0f));
        }
    WritePng(difference, outputs.getChildFile(name + ".difference.png"));
    if (off > allowed)
        return ::testing::AssertionFailure() << name << ": " << off << " pixels differ by more than " << tolerance
                                             << " (worst " << worst << "); see " << actualFile.getFullPathName();
    return ::testing::AssertionSuccess();
}

inline bool SameImage(const juce::Image& a, const juce::Image& b)
{
    // Images of different size are unequal, which also keeps the loop within both.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

} // namespace Velquin::Testing
