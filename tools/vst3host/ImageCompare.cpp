// velquin-image-compare: compares a PNG (a host screenshot) with an approved PNG, pixel by pixel.
//
//   velquin-image-compare <actual.png> <approved.png> [--levels <n>] [--fraction <f>]
//
// A channel difference up to n levels (default 16) counts as equal; the images match when they have the
// same size and at most the fraction f (default 0.002) of their pixels differ. Prints "image.size",
// "image.differing" and "image.match". With VELQUIN_UPDATE_APPROVED=1 in the environment it copies the
// actual PNG over the approved one instead (once a reviewer has looked at it). Next to a differing PNG it
// leaves "<actual>.diff.png" with the differing pixels in red. Exit status 0 when they match.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool ParseArgs(int argc, char** argv, std::string& actual, std::string& approved, int& levels, double& fraction)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--levels" && i + 1 < argc)
            levels = std::atoi(argv[++i]);
        else if (arg == "--fraction" && i + 1 < argc)
            fraction = std::atof(argv[++i]);
        else if (actual.empty())
            actual = arg;
        else if (approved.empty())
            approved = arg;
        else
            return false;
    }
    return !actual.empty() && !approved.empty() && levels >= 0 && fraction >= 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string actualPath;
    std::string approvedPath;
    int levels = 16;
    double fraction = 0.002;
    if (!ParseArgs(argc, argv, actualPath, approvedPath, levels, fraction))
    {
        std::cerr << "usage: velquin-image-compare <actual.png> <approved.png> [--levels <n>] [--fraction <f>]\n";
        return 2;
    }
    const juce::File actualFile(juce::File::getCurrentWorkingDirectory().getChildFile(actualPath));
    const juce::File approvedFile(juce::File::getCurrentWorkingDirectory().getChildFile(approvedPath));
    const char* update = std::getenv("VELQUIN_UPDATE_APPROVED");
    if (update != nullptr && std::strcmp(update, "1") == 0)
    {
        const bool copied = actualFile.existsAsFile() && actualFile.copyFileTo(approvedFile);
        std::cout << "image.approved: " << (copied ? "written" : "not written") << '\n';
        return copied ? 0 : 1;
    }
    const juce::Image actual = juce::ImageFileFormat::loadFrom(actualFile);
    const juce::Image approved = juce::ImageFileFormat::loadFrom(approvedFile);
    if (!actual.isValid() || !approved.isValid())
    {
        std::cout << "image.match: no (cannot read " << (actual.isValid() ? approvedPath : actualPath) << ")\n";
        return 1;
    }
    std::cout << "image.size: " << actual.getWidth() << 'x' << actual.getHeight() << '\n';
    if (actual.getBounds() != approved.getBounds())
    {
        std::cout << "image.match: no (approved is " << approved.getWidth() << 'x' << approved.getHeight() << ")\n";
        return 1;
    }
    juce::Image difference(juce::Image::RGB, actual.getWidth(), actual.getHeight(), true);
    long differing = 0;
    {
        const juce::Image::BitmapData a(actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(approved, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData d(difference, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const juce::Colour p = a.getPixelColour(x, y);
                const juce::Colour q = b.getPixelColour(x, y);
                const int diff = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                           std::abs(p.getBlue() - q.getBlue())});
                const bool differs = diff > levels;
                differing += differs ? 1 : 0;
                d.setPixelColour(x, y, differs ? juce::Colours::red : q.withMultipliedBrightness(0.35f));
            }
    }
    const long total = static_cast<long>(actual.getWidth()) * actual.getHeight();
    const bool match = static_cast<double>(differing) <= fraction * static_cast<double>(total);
    std::cout << "image.differing: " << differing << " of " << total << '\n';
    std::cout << "image.match: " << (match ? "yes" : "no") << '\n';
    if (!match)
    {
        const juce::File diffFile = actualFile.withFileExtension(".diff.png");
        diffFile.deleteFile();
        juce::FileOutputStream stream(diffFile);
        juce::PNGImageFormat png;
        if (stream.openedOk())
            png.writeImageToStream(difference, stream);
    }
    return match ? 0 : 1;
}
