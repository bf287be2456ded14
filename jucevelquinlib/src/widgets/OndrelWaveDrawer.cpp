/*
 * Lays out a row of bar images and turns pointer positions into parameter values. Create checks
 * the node's attributes, the constructor pairs bars with parameter ids, and
 * UpdateAfterChildrenLoading builds the bars and fixes the reference width on which later geometry
 * rests. Mouse events run through DrawAt and ChooseSlider to a controller, while the bars
 * themselves are moved by PlaceSlider, which UpdateViewFromModel calls for a changed parameter. An
 * edit spans all bound controllers from press to release, with mEditOpen keeping begin and end
 * paired.
 */
#include "jucevelquinlib/src/widgets/OndrelWaveDrawer.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSourcePath[] = "jucevelquinlib/src/widgets/OndrelWaveDrawer";

std::string IntText(std::int64_t value)
{
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, 0);
}

// Looks at the node alone, with no fallback to a style. `line` comes from the caller, so the
// exception points to the attribute that was asked for.
const XmlAttribute* RequiredOwnAttribute(XmlNode* node, const char* name, int line)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        throw CException(std::string("Attribute (") + name + ") required not defined", kSourcePath, line);
    return attribute;
}

} // namespace

OndrelWaveDrawer* OndrelWaveDrawer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const XmlAttribute* imageAttribute = RequiredOwnAttribute(node, "image", __LINE__);
    const std::string image =
        ApplyStringAliases(std::string(imageAttribute->value(), imageAttribute->value_size()), context.mStringConstants);
    const XmlAttribute* countAttribute = RequiredOwnAttribute(node, "nb-sliders", __LINE__);
    const std::string countText(countAttribute->value(), countAttribute->value_size());
    // The prefix must cover the whole text: "9" passes, "9px" stops after one character and is
    // refused, and "8.5" fails the floor test. 0 is accepted, and so is 1024.
    const NumberPrefix<double> count = ParseNumberPrefix<double>(countText);
    // A whole, non-negative decimal number of bars; anything else would build a nonsense row.
    if (count.length == 0 || count.length != countText.size() || count.value < 0.0 ||
        count.value != std::floor(count.value) || count.value > 1024.0)
        throw CException("Attribute (nb-sliders) is not a number of bars: " + countText, kSourcePath, __LINE__);

    // Without a list the single id stands in, which suits exactly one bar; any other count makes
    // the drawer inert.
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty())
        ids.push_back(parameters.id);
    return new OndrelWaveDrawer(name, context.mBuilder, ids, image, static_cast<std::int32_t>(count.value));
}

OndrelWaveDrawer::OndrelWaveDrawer(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::vector<std::int32_t>& ids, const std::string& image,
                                   std::int32_t nbSliders)
    : SmartComponent(name), IViewControlled(generator, ids, this), mNbSliders(nbSliders),
      mModifiers([] { return juce::ModifierKeys::getCurrentModifiersRealtime(); })
{
    // On a mismatch the bar indexes serve as ids, so that the maps still have a distinct key per
    // bar. They never reach a parameter: PlaceSlider uses 0.5 and the mouse handlers return early.
    mIdsMismatch = static_cast<std::size_t>(mNbSliders) != ids.size();
    if (mIdsMismatch)
        for (std::int32_t i = 0; i < mNbSliders; ++i)
            mParamIds.push_back(static_cast<std::uint32_t>(i));
    else
        for (const std::int32_t id : ids)
            mParamIds.push_back(static_cast<std::uint32_t>(id));
    // Only the folder of the image path counts: "organ/bar.png" gives "organ", and a path without
    // a slash is taken as the folder itself.
    const std::size_t slash = image.rfind('/');
    mImageFolder = slash == std::string::npos ? image : image.substr(0, slash);
}

OndrelWaveDrawer::~OndrelWaveDrawer()
{
    EndGesture();
}

// In pixels of the reference width, not the current one; 0 for a bad index or before the bars are
// built.
std::int32_t OndrelWaveDrawer::GetReferenceX(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(mParamIds.size()))
        return 0;
    const auto found = mSliderX.find(mParamIds[static_cast<std::size_t>(index)]);
    return found == mSliderX.end() ? 0 : found->second;
}

SmartComponent* OndrelWaveDrawer::GetBar(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(mParamIds.size()))
        return nullptr;
    const auto found = mSliders.find(mParamIds[static_cast<std::size_t>(index)]);
    return found == mSliders.end() ? nullptr : found->second;
}

IParameterController* OndrelWaveDrawer::Controller(std::int32_t paramId)
{
    // By id, never the binding's current entry: every bar has a parameter of its own.
    for (ParamControllerEntry& entry : GetEntries())
        if (entry.paramId == paramId && entry.controller)
            return entry.controller.get();
    return nullptr;
}

float OndrelWaveDrawer::WidthScale() const
{
    // 1 until the bars are built, as mRefWidth is still 0 then and could not divide.
    return mRefWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mRefWidth) : 1.0f;
}

// ---- Bars ----

void OndrelWaveDrawer::UpdateAfterChildrenLoading()
{
    const std::int32_t w = getWidth();
    // The width at this moment becomes the reference: bars keep their image size and these
    // coordinates, and later widths are handled by a transform.
    mRefWidth = w;
    const std::string name = getName().toStdString();
    for (std::int32_t i = 0; i < mNbSliders; ++i)
    {
        const std::string number = IntText(i + 1);
        // Held by a unique_ptr until its image is found, so the exception below does not leak the
        // bar.
        auto bar = std::make_unique<SmartComponent>(name + "Slider" + number);
        const std::string image = mImageFolder + "/" + number + ".png";
        if (!bar->AddImage(kBgImageKey, image, true))
            throw CException("Can't find image " + image + " for ondrel-wavedrawer " + name,
                             "Velquin::JuceVelquinLib::OndrelWaveDrawer::UpdateAfterChildrenLoading", __LINE__);
        bar->SetSizeFromImage(kBgImageKey);
        // Presses fall through to the drawer, which picks the bar itself; otherwise a drag would
        // stay with the bar it began on.
        bar->setInterceptsMouseClicks(false, false);
        SmartComponent* shown = bar.release();
        AddOwnedChild(shown);
        addAndMakeVisible(shown);
        const std::uint32_t id = mParamIds[static_cast<std::size_t>(i)];
        mSliders[id] = shown;
        // Spreads the bars over 98% of the width, which leaves room for the shift to the right in
        // PlaceSlider. With width 1000 and 9 bars, bar 4 is at 980 * 4 / 9, rounded to 436.
        mSliderX[id] = static_cast<std::int32_t>(
            std::round(static_cast<float>(w) * 0.98f * static_cast<float>(i) / static_cast<float>(mNbSliders)));
    }
    // Set once all bars exist, since UpdateChildrenBounds and PlaceSlider rely on complete maps
    // and do nothing before that.
    mSlidersBuilt = true;
    for (const std::uint32_t id : mParamIds)
        PlaceSlider(static_cast<std::int32_t>(id));
}

void OndrelWaveDrawer::UpdateChildrenBounds()
{
    if (!mSlidersBuilt)
        return;
    const float s = WidthScale();
    for (const std::uint32_t id : mParamIds)
    {
        // The transform scales position as well as size: at half the reference width, a bar placed
        // at x = 436 appears at 218.
        mSliders[id]->setTransform(juce::AffineTransform::scale(s));
        PlaceSlider(static_cast<std::int32_t>(id));
    }
}

void OndrelWaveDrawer::UpdateViewFromModel(std::int32_t paramId)
{
    if (!mIdsMismatch)
        PlaceSlider(paramId);
}

// Places a bar in reference coordinates and leaves scaling to its transform. Value 1 puts it at
// the top and 0 at the bottom; an inert drawer, or an id without a controller, gives the middle.
void OndrelWaveDrawer::PlaceSlider(std::int32_t paramId)
{
    // Nothing to place before the bars exist.
    if (!mSlidersBuilt)
        return;
    const std::uint32_t id = static_cast<std::uint32_t>(paramId);
    const auto bar = mSliders.find(id);
    if (bar == mSliders.end())
        return;
    IParameterController* controller = Controller(paramId);
    const float v = mIdsMismatch || controller == nullptr ? 0.5f : controller->GetValue();
    const float d = 1.0f - v;
    const float h = static_cast<float>(getHeight());
    SmartComponent& component = *bar->second;
    const float barHeight = static_cast<float>(component.getHeight());
    // Undoes the transform for the height: 100 pixels at half the reference width are 200 in bar
    // coordinates.
    const float referenceHeight = getWidth() > 0 ? h * static_cast<float>(mRefWidth) / static_cast<float>(getWidth()) : h;
    // A lowered bar moves right by up to 1.5%. With value 0.25, d is 0.75, so x = 436 becomes 440;
    // in a reference height of 200, a bar 80 high gets y = 120 * 0.75 = 90.
    const int x = static_cast<int>((1.0f + 0.015f * d) * static_cast<float>(mSliderX[id]));
    const int y = static_cast<int>((referenceHeight - barHeight) * d);
    component.setBounds(x, y, component.getWidth(), component.getHeight());
}

std::int32_t OndrelWaveDrawer::FindSlider(float x, float y) const
{
    const float h = static_cast<float>(getHeight());
    // The pointer goes back to reference pixels, where the bar positions are kept.
    const float X = x / WidthScale();
    std::int32_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(mParamIds.size()); ++i)
    {
        // Repeats the shift and truncation of PlaceSlider, with the pointer's height standing in
        // for the bar's. Distance is measured to the left edge: among bars at 0, 109 and 218, a
        // pointer at x = 170, y = 0 picks 218, 48 away against 61.
        const float c = std::trunc(((h > 0.0f ? y / h : 0.0f) * 0.015f + 1.0f) * static_cast<float>(GetReferenceX(i)));
        const float distance = std::fabs(X - c);
        // Strictly less, so on a tie the bar with the lower index wins.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return std::clamp(best, 0, std::max(mNbSliders - 1, 0));
}

// ---- Mouse ----

std::int32_t OndrelWaveDrawer::ChooseSlider(float x, float y)
{
    const bool ctrl = mModifiers().isCtrlDown();
    if (mLockedSlider >= 0 && mLockedSlider < mNbSliders)
    {
        if (ctrl)
            return mLockedSlider;
        mLockedSlider = -1;
        return FindSlider(x, y);
    }
    const std::int32_t i = FindSlider(x, y);
    if (ctrl)
        mLockedSlider = i;
    return i;
}

void OndrelWaveDrawer::DrawAt(const juce::MouseEvent& event)
{
    const float h = static_cast<float>(getHeight());
    // The top edge is 1 and the bottom 0, so y = 50 at height 200 gives 0.75; a pointer dragged
    // outside stays at the nearer end.
    const float value = 1.0f - std::clamp(h > 0.0f ? event.position.y / h : 0.0f, 0.0f, 1.0f);
    const std::int32_t i = ChooseSlider(event.position.x, event.position.y);
    // FindSlider returns 0 even when there are no bars, so the index is checked before use.
    if (i >= static_cast<std::int32_t>(mParamIds.size()))
        return;
    if (IParameterController* controller = Controller(static_cast<std::int32_t>(mParamIds[static_cast<std::size_t>(i)])))
        controller->SetValue(value, true);
}

void OndrelWaveDrawer::EndGesture()
{
    if (!mEditOpen)
        return;
    // Cleared first, so a second call, from the destructor after mouseUp for instance, ends
    // nothing twice.
    mEditOpen = false;
    for (ParamControllerEntry& entry : GetEntries())
        if (entry.controller)
            entry.controller->EndEdit();
}

void OndrelWaveDrawer::mouseDown(const juce::MouseEvent& event)
{
    if (mIdsMismatch || !isEnabled())
        return;
    // Every controller begins its edit, as the drag may cross any bar. A press while an edit is
    // open does not begin another, since EndGesture ends each only once.
    if (!mEditOpen)
    {
        mEditOpen = true;
        for (ParamControllerEntry& entry : GetEntries())
            if (entry.controller)
                entry.controller->BeginEdit();
    }
    DrawAt(event);
}

void OndrelWaveDrawer::mouseDrag(const juce::MouseEvent& event)
{
    // Without an open edit the press was ignored, for example while disabled, so the drag that
    // follows writes nothing.
    if (mIdsMismatch || !isEnabled() || !mEditOpen)
        return;
    DrawAt(event);
}

void OndrelWaveDrawer::mouseUp(const juce::MouseEvent&)
{
    // Also when disabled meanwhile: the host would keep the gestures open.
    EndGesture();
}

void OndrelWaveDrawer::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mIdsMismatch || !isEnabled())
        return;
    std::vector<std::int32_t> targets;
    // Shift is read from the event itself, whereas Ctrl in ChooseSlider comes from mModifiers.
    if (event.mods.isShiftDown())
        for (const std::uint32_t id : mParamIds)
            targets.push_back(static_cast<std::int32_t>(id));
    else
        targets.push_back(static_cast<std::int32_t>(
            mParamIds[static_cast<std::size_t>(FindSlider(event.position.x, event.position.y))]));
    // Inside the gestures the second press opened, else each reset is a gesture of its own.
    for (const std::int32_t id : targets)
    {
        IParameterController* controller = Controller(id);
        if (controller == nullptr)
            continue;
        if (!mEditOpen)
            controller->BeginEdit();
        // Replaces the value the second press has just drawn at the pointer's height.
        controller->SetValue(controller->GetDefaultValue(), true);
        if (!mEditOpen)
            controller->EndEdit();
    }
}

} // namespace Velquin::JuceVelquinLib
