/*
 * Reads an image name and a tint colour from XML and paints them as one layered picture. The
 * parser turns the name into a key through the image manager, and painting uses that key to fetch
 * the bitmap, so no pixels are held here. Painting stacks background, image, tint, border and text
 * in that order, each layer covering the ones before it.
 */
#include "jucevelquinlib/src/DrawableImage.h"

#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

void DrawableImage::GetDrawableImageAttribute(const XmlNode* node, DrawableImage& image,
                                              DeclarativeUI::XmlBuildContext& context)
{
    GetDrawableAttribute(node, image, context, false);
    const XmlNode* style = Utils::GetStyleNode(node->first_attribute(DeclarativeUI::kPredefinedStyleAttribute),
                                               context.mPredefinedStyles, context.mStringConstants);
    // The result of SetImage is dropped on purpose of the parse going on: a name that is not found
    // raises no error and leaves the earlier key in place. The string is built from pointer and
    // size, so it does not rely on a terminator after the value.
    if (const XmlAttribute* name = Utils::GetAttribute("bg-image", node, style))
        image.SetImage(ApplyStringAliases(std::string(name->value(), name->value_size()), context.mStringConstants));
    if (const XmlAttribute* colour = Utils::GetAttribute("fg-color", node, style))
        image.mForegroundColour = AColour::GetColourFromAttribute(colour, context);
}

bool DrawableImage::SetImage(const std::string& name)
{
    // An empty name counts as success and means no image; Draw then skips the whole image step.
    if (name.empty())
    {
        mImageKey.clear();
        return true;
    }
    return VelquinImageManager::Instance().FindImageFile(name, mImageKey, false, true);
}

void DrawableImage::Draw(juce::Graphics& g)
{
    DrawBackground(g, false, false, kNoColour, false);
    if (!mImageKey.empty())
    {
        VelquinImageManager& images = VelquinImageManager::Instance();
        // The key can outlive the cached bitmap, so a miss triggers a reload and the cache is
        // asked again below. If that still yields an invalid image, the tint, border and text are
        // drawn all the same.
        if (!images.FindCachedImage(mImageKey).isValid())
            images.ReloadImage(mImageKey);
        const juce::Image image = images.FindCachedImage(mImageKey);
        if (image.isValid())
        {
            const float width = static_cast<float>(mParentWidth);
            const float height = static_cast<float>(mParentHeight);
            // Position and size are each cut to whole pixels on their own: a parent width of 101
            // with a relative width of 0.5 gives 50.
            const juce::Rectangle<int> area(static_cast<int>(width * mRelX), static_cast<int>(height * mRelY),
                                            static_cast<int>(width * mRelWidth), static_cast<int>(height * mRelHeight));
            const float radius = CornerRadius();
            // Ends with this block, so the rounded clip does not cut the tint, border and text
            // drawn afterwards.
            juce::Graphics::ScopedSaveState state(g);
            // The clip curves all four corners, whatever the corner flags say.
            if (radius > 0.0f)
            {
                juce::Path clip;
                clip.addRoundedRectangle(area.toFloat(), radius);
                g.reduceClipRegion(clip);
            }
            g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                        image.getHeight(), false);
        }
    }
    // Drawn over the image but under border and text, which therefore keep their own colours.
    if (mForegroundColour.getARGB() != kNoColour.getARGB())
        DrawBackground(g, false, false, mForegroundColour, false);
    DrawBorder(g);
    DrawText(g, false);
}

} // namespace Velquin::JuceVelquinLib
