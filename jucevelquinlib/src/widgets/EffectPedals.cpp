/*
 * Shows a pedal board: one pedal, the effects in the slots after it, and the cable pictures that
 * join whichever of them are in use. Create reads the image names and parameter ids from XML, and
 * UpdateAfterChildrenLoading sorts the loaded children into pedals and effects and builds the
 * cables. After that UpdateViewFromModel picks what is visible from the parameters' discrete
 * indices and calls UpdateCables for the wiring. Position 0 on the board is the pedal and position
 * k + 1 is slot parameter k, a numbering shared by the chain, the layout and the link cables.
 * Cables without a picture stay in mDetachedCables and are not shown.
 */
#include "jucevelquinlib/src/widgets/EffectPedals.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kLoadingFunction[] = "Velquin::JuceVelquinLib::EffectPedals::UpdateAfterChildrenLoading";

std::string AliasedAttribute(const char* name, const XmlNode* node, const XmlNode* style,
                             const XmlBuildContext& context, bool& present)
{
    const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    // Reported apart from the text, so that a missing attribute can be told from an empty one.
    present = attribute != nullptr;
    return present ? ApplyStringAliases(std::string(attribute->value(), attribute->value_size()),
                                        context.mStringConstants)
                   : std::string();
}

// The name at `index`, empty past the list (a missing image then).
const std::string& NameAt(const std::vector<std::string>& names, std::size_t index)
{
    static const std::string kNone;
    return index < names.size() ? names[index] : kNone;
}

template <typename T>
T* At(const std::vector<T*>& list, std::int64_t index)
{
    // The sign is tested before the cast, since a negative index would otherwise turn into a huge
    // unsigned one. Callers get null for anything outside the list.
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

} // namespace

EffectPedalsAttributes EffectPedals::GetEffectPedalsAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    EffectPedalsAttributes attributes;
    bool present = false;
    const std::string in = AliasedAttribute("cable-in-img-path", node, style, context, present);
    // One picture serves the in cable of every slot, so the number is fixed: a prefix "in" becomes
    // "in1.png".
    if (present)
        attributes.inCableImage = in + "1.png";
    const XmlAttribute* slots = UIBuilderUtils::GetAttribute("nb-slots", node, style);
    CheckRequiredAttribute(slots, __FILE__, __LINE__, "nb-slots");
    std::int32_t nbSlots = 0;
    try
    {
        // This count only decides how many image names are made; the number of slots on the board
        // comes from the parameter ids in the constructor.
        nbSlots = std::stoi(std::string(slots->value(), slots->value_size()));
    }
    catch (const std::out_of_range&)
    {
        // Both stoi failures are rethrown through VTHROW, so a bad number is reported like other
        // errors in the XML.
        VTHROW("stoi argument out of range");
    }
    catch (const std::invalid_argument&)
    {
        VTHROW("invalid stoi argument");
    }
    // The read below falls back to 0.0, so a missing width has to be caught here first.
    CheckRequiredAttribute(UIBuilderUtils::GetAttribute("slot-width", node, style), __FILE__, __LINE__, "slot-width");
    attributes.slotWidth = UIBuilderUtils::CheckedInt32(
        UIBuilderUtils::GetOptionalDoubleAttribute("slot-width", node, style, 0.0, context), "slot-width");
    // Appends prefix1.png up to prefixN.png, or nothing when the attribute is absent. With three
    // slots and the prefix "out" the names are out1.png, out2.png and out3.png.
    const auto numbered = [&](const char* name, std::int32_t count, std::vector<std::string>& names) {
        const std::string prefix = AliasedAttribute(name, node, style, context, present);
        if (present)
            for (std::int32_t k = 1; k <= count; ++k)
                names.push_back(prefix + DecimalText(k) + ".png");
    };
    numbered("cable-out-img-path", nbSlots, attributes.outCableImages);
    numbered("cable-direct-out-img-path", nbSlots, attributes.directOutCableImages);
    // Link pictures go by distance between slots, and the longest distance among N slots is N - 1.
    if (nbSlots > 1)
        numbered("cable-link-img-path", nbSlots - 1, attributes.linkCableImages);
    const std::string noStomp = AliasedAttribute("cable-nostomp-img-path", node, style, context, present);
    if (present)
        attributes.noStompImage = noStomp + ".png";
    const std::string noStompDirect = AliasedAttribute("cable-nostomp-direct-img-path", node, style, context, present);
    if (present)
        attributes.noStompDirectImage = noStompDirect + ".png";
    return attributes;
}

EffectPedals* EffectPedals::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::vector<std::int32_t> ids = parameters.ids;
    // A single id is taken over as a list of one, which the size test below then rejects with the
    // message about "param".
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const EffectPedalsAttributes attributes = GetEffectPedalsAttributes(node, context);
    // The routing and the pedal parameters come first; without them there is no board to show.
    if (ids.size() < 2)
        VTHROW("Effect pedals " + name + ": \"param\" must name the routing and the pedal parameters");
    return new EffectPedals(name, context.mBuilder, ids, attributes);
}

EffectPedals::EffectPedals(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids, const EffectPedalsAttributes& attributes)
    : SmartComponent(name), IViewControlled(generator, ids, this),
      mSlotWidth(static_cast<float>(attributes.slotWidth)), mInCableImage(attributes.inCableImage),
      mOutCableImages(attributes.outCableImages), mDirectOutCableImages(attributes.directOutCableImages),
      mLinkCableImages(attributes.linkCableImages), mNoStompImage(attributes.noStompImage),
      mNoStompDirectImage(attributes.noStompDirectImage), mGestures(*this, *this)
{
    // Tested here as well as in Create, because ids[0] and ids[1] are read below whoever
    // constructs the board.
    if (ids.size() < 2)
        VTHROW("Effect pedals " + name + ": \"param\" must name the routing and the pedal parameters");
    // Made in the constructor so that AllCables has no null entries, even before the children are
    // loaded.
    mNoStompCable = NewCable("No Stomp Cable");
    mNoStompDirectCable = NewCable("No Stomp Direct Cable");
    mRoutingParamId = ids[0];
    mPedalParamId = ids[1];
    mSlotParamIds.assign(ids.begin() + 2, ids.end());
    // Everything but the routing id takes a position. Five ids mean routing, pedal and three slot
    // parameters, so four positions.
    mNbSlots = static_cast<std::int32_t>(ids.size()) - 1;
}

// The returned pointer stays valid when ownership moves: mDetachedCables holds the cable until
// AttachCable passes it to the board's owned children.
SmartComponent* EffectPedals::NewCable(const std::string& name)
{
    mDetachedCables.push_back(std::make_unique<SmartComponent>(name));
    return mDetachedCables.back().get();
}

bool EffectPedals::AttachCable(SmartComponent* cable, const std::string& image, const char* what, int line)
{
    // On failure the cable stays in mDetachedCables without a parent, which is how UpdateCables
    // recognises it as not showable.
    if (!cable->AddImage("bg-image", image, false))
    {
        VLOG(LogChannel::kInit, CLog::kError, "There is no background image for the ", what, " cable ", image,
             kLoadingFunction, line);
        return false;
    }
    const auto found = std::find_if(mDetachedCables.begin(), mDetachedCables.end(),
                                    [cable](const auto& held) { return held.get() == cable; });
    if (found != mDetachedCables.end())
    {
        // Released before the erase, which would otherwise delete the cable that is about to
        // become an owned child.
        found->release();
        mDetachedCables.erase(found);
        AddOwnedChild(cable);
    }
    return true;
}

void EffectPedals::UpdateAfterChildrenLoading()
{
    // Runs before any cable is attached, so only children from the XML are sorted. Their order
    // matters: a parameter's discrete index is used directly as the position in mPedals or
    // mEffects.
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
    {
        SmartComponent* child = GetOwnedChild(i);
        const std::string name = child->getName().toStdString();
        // Tested first, so a name containing both words counts as a pedal.
        if (name.find("Pedal") != std::string::npos)
            mPedals.push_back(child);
        else if (name.find("Effect") != std::string::npos)
            mEffects.push_back(child);
        child->setVisible(false);
        // Keeps pedals and effects above the cables, whatever order the cables are added in.
        child->setAlwaysOnTop(true);
    }
    // From now on the slot width is a fraction of the board's width (none for a board without width).
    mSlotWidth = getWidth() > 0 ? mSlotWidth / static_cast<float>(getWidth()) : 0.0f;
    // The last position has no later one to link to, so it needs no list; the inner loop below
    // does not index one for it either.
    mLinkCables.assign(static_cast<std::size_t>(std::max(0, mNbSlots - 1)), {});
    if (mPedals.empty())
    {
        VLOG(LogChannel::kInit, CLog::kError, "The list of pedals is empty ", kLoadingFunction, __LINE__);
        return;
    }
    const float width = static_cast<float>(getWidth());
    const int w = static_cast<int>(width * mSlotWidth);
    // The first pedal's right and top edges are the reference for the in, link and out cables
    // alike.
    const int right = mPedals.front()->getRight();
    const int top = mPedals.front()->getY();
    const auto place = [this](SmartComponent* cable, int x, int y, int cw, int ch, bool atBack) {
        cable->setBounds(x, y, cw, ch);
        cable->setVisible(true);
        // Order 0 is the back and -1 the front among the siblings.
        addChildComponent(cable, atBack ? 0 : -1);
        if (atBack)
            cable->toBack();
    };
    for (std::int32_t i = 0; i < mNbSlots; ++i)
    {
        const auto slot = static_cast<std::size_t>(i);
        SmartComponent* in = NewCable("In Cable " + DecimalText(i));
        // Added before the picture is tried, so a failed in cable still takes its place in the
        // list.
        mInCables.push_back(in);
        if (!AttachCable(in, mInCableImage, "IN", __LINE__))
            continue;
        const juce::Image inImage = in->GetImage("bg-image");
        // The height is subtracted so that the picture's bottom edge lies at top + w / 6 however
        // tall it is.
        place(in, static_cast<int>(width * mSlotWidth * static_cast<float>(i)), w / 6 - inImage.getHeight() + top,
              inImage.getWidth(), inImage.getHeight(), false);
        for (std::int32_t j = i + 1; j < mNbSlots; ++j)
        {
            SmartComponent* link = NewCable("Link Cable " + DecimalText(i) + " to " + DecimalText(j));
            mLinkCables[slot].push_back(link);
            // Chosen by distance: slots 0 to 1 and 1 to 2 both take the first name, 0 to 2 the
            // second. The cable from i to j is found again at mLinkCables[i][j - i - 1].
            if (!AttachCable(link, NameAt(mLinkCableImages, static_cast<std::size_t>(j - i - 1)), "link", __LINE__))
                continue;
            const juce::Image image = link->GetImage("bg-image");
            const float x = width * mSlotWidth * static_cast<float>(i) + static_cast<float>(right - w / 2);
            place(link, static_cast<int>(x), top - w / 4, image.getWidth(), image.getHeight(), false);
        }
        SmartComponent* out = NewCable("Out Cable " + DecimalText(i));
        mOutCables.push_back(out);
        if (!AttachCable(out, NameAt(mOutCableImages, slot), "out", __LINE__))
            continue;
        const juce::Image outImage = out->GetImage("bg-image");
        place(out, right - w / 2, top - w / 3 - 12, outImage.getWidth() + 20, outImage.getHeight() + 10, false);
        SmartComponent* direct = NewCable("Out Cable " + DecimalText(i));
        mDirectOutCables.push_back(direct);
        if (!AttachCable(direct, NameAt(mDirectOutCableImages, slot), "direct out", __LINE__))
            continue;
        const juce::Image directImage = direct->GetImage("bg-image");
        place(direct, right - w / 2, top - w / 3 - 12, directImage.getWidth() + 20, directImage.getHeight() + 10, true);
    }
    if (!AttachCable(mNoStompCable, mNoStompImage, "no stomp", __LINE__))
    {
        // Cables placed so far are still visible, so the early exits also need this call to hide
        // those not in use.
        UpdateViewFromModel(-1);
        return;
    }
    const juce::Image noStomp = mNoStompCable->GetImage("bg-image");
    place(mNoStompCable, static_cast<int>(2.0f * mSlotWidth * width + static_cast<float>(w / 3)) + 128, 2 * w / 5 + 8,
          noStomp.getWidth() + 20, noStomp.getHeight() + 10, true);
    if (!AttachCable(mNoStompDirectCable, mNoStompDirectImage, "no stomp direct", __LINE__))
    {
        UpdateViewFromModel(-1);
        return;
    }
    const juce::Image noStompDirect = mNoStompDirectCable->GetImage("bg-image");
    place(mNoStompDirectCable, static_cast<int>(2.0f * mSlotWidth * width + 30.0f) + 128, 2 * w / 5 + 8,
          noStompDirect.getWidth() + 20, noStompDirect.getHeight() + 10, true);
    // The board shows its parameters from the start, not every picture until the first layout.
    UpdateViewFromModel(-1);
}

void EffectPedals::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Until loading has filled these lists, mSlotWidth is still in pixels, and the positions
    // worked out from it would be wrong.
    if (!mEffects.empty() && !mPedals.empty())
        UpdateViewFromModel(-1); // matches no slot parameter: only re-selects what is shown
}

std::int32_t EffectPedals::IndexOf(std::int32_t id)
{
    IParameterController* controller = FindBoundController(*this, id);
    // A parameter without a controller reads as index 0, which UpdateCables takes as an empty
    // position, or as direct routing.
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void EffectPedals::UpdateViewFromModel(std::int32_t paramId)
{
    const auto changed = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId);
    if (paramId != -1 && changed != mSlotParamIds.end())
    {
        // An effect sits in one slot: the slot that held it lets it go, as a host write of its own.
        const std::int32_t index = IndexOf(paramId);
        const EditGestures::OneOff oneOff(mGestures);
        // With slots holding 3, 5 and 0, setting the third to 5 writes 0 to the second. Clearing a
        // slot matches other empty slots too, but the value test spares them a write.
        for (const std::int32_t other : mSlotParamIds)
            if (other != paramId && IndexOf(other) == index)
                if (IParameterController* controller = FindBoundController(*this, other);
                    controller != nullptr && controller->GetValue() != 0.0f)
                    mGestures.WriteValue(other, 0.0f);
    }
    for (SmartComponent* pedal : mPedals)
        pedal->setVisible(false);
    if (SmartComponent* pedal = At(mPedals, IndexOf(mPedalParamId)))
        pedal->setVisible(true);
    for (SmartComponent* effect : mEffects)
        effect->setVisible(false);
    const float width = static_cast<float>(getWidth());
    for (std::size_t k = 0; k < mSlotParamIds.size(); ++k)
        if (SmartComponent* effect = At(mEffects, IndexOf(mSlotParamIds[k])))
        {
            // Each effect is a single component, so it can be shown in one slot only. Slot
            // parameter k stands at position k + 1: with 0.2 on a width of 1000 the first is at
            // 210. The vertical position is kept.
            effect->setTopLeftPosition(static_cast<int>(width * mSlotWidth * static_cast<float>(k + 1)) + 10,
                                       effect->getY());
            effect->setVisible(true);
        }
    UpdateCables();
    repaint();
}

std::vector<SmartComponent*> EffectPedals::AllCables() const
{
    std::vector<SmartComponent*> cables(mInCables);
    cables.insert(cables.end(), mOutCables.begin(), mOutCables.end());
    cables.insert(cables.end(), mDirectOutCables.begin(), mDirectOutCables.end());
    for (const auto& links : mLinkCables)
        cables.insert(cables.end(), links.begin(), links.end());
    cables.push_back(mNoStompCable);
    cables.push_back(mNoStompDirectCable);
    return cables;
}

void EffectPedals::UpdateCables()
{
    mChain.clear();
    // Index 0 means nothing in that position. A pedal at 1 and slots at 0, 4 and 0 give the chain
    // 0, 2.
    if (IndexOf(mPedalParamId) != 0)
        mChain.push_back(0);
    for (std::size_t k = 0; k < mSlotParamIds.size(); ++k)
        if (IndexOf(mSlotParamIds[k]) != 0)
            mChain.push_back(static_cast<std::int32_t>(k + 1));
    // Hidden first, so only the cables chosen below remain from any earlier chain.
    for (SmartComponent* cable : AllCables())
        cable->setVisible(false);
    const bool direct = IndexOf(mRoutingParamId) == 0;
    // A cable whose picture was never made (a missing image, a slot past the lists) shows nothing.
    const auto show = [](SmartComponent* cable, bool toBack) {
        if (cable == nullptr || cable->getParentComponent() == nullptr)
            return;
        cable->setVisible(true);
        if (toBack)
            cable->toBack();
    };
    if (mChain.empty())
    {
        show(direct ? mNoStompDirectCable : mNoStompCable, true);
        return;
    }
    // For the chain 0, 2 this shows in cable 0, then the link at mLinkCables[0][1], then an out
    // cable for position 2.
    show(At(mInCables, mChain.front()), false);
    for (std::size_t i = 0; i + 1 < mChain.size(); ++i)
    {
        const std::int32_t a = mChain[i];
        const std::int32_t b = mChain[i + 1];
        // The chain is ascending, so b - a - 1 is never negative; the size test matters while
        // loading has not yet filled mLinkCables.
        if (static_cast<std::size_t>(a) < mLinkCables.size())
            show(At(mLinkCables[static_cast<std::size_t>(a)], b - a - 1), false);
    }
    show(At(direct ? mDirectOutCables : mOutCables, mChain.back()), false);
}

std::vector<std::string> EffectPedals::GetShownCables() const
{
    // The names follow the order of AllCables, not of the chain: in, out, direct out, links, then
    // the two for an empty board.
    std::vector<std::string> shown;
    for (SmartComponent* cable : AllCables())
        if (cable->isVisible() && cable->getParentComponent() == this)
            shown.push_back(cable->GetImageName("bg-image"));
    return shown;
}

} // namespace Velquin::JuceVelquinLib
