/*
 * Limits the poly-voice choice according to the unison count, driven by parameter changes. Create
 * reads and checks the XML attributes, sorts the voice list and builds the object, whose
 * constructor checks that both voice parameters have one item per list entry. From then on
 * UpdateViewFromModel copies each reported parameter into cached state and, when the mode calls
 * for it, runs ApplyConstraint. That step compares the cached poly count with what the budget
 * allows, writes a lower choice back and signals the state of each item.
 */
#include "jucevelquinlib/src/actions/UnisonPolyConstrainer.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

namespace {

constexpr char kLabel[] = "[UnisonPolyConstrainer] ";

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
UnisonPolyConstrainer::Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    const std::vector<std::int32_t> ids = params.ids.empty() ? std::vector<std::int32_t>{params.id} : params.ids;
    // The ids are later indexed by Role, so their number and order must match that enum. A node
    // with a single parameter arrives here as a list of one and is refused too.
    if (ids.size() != kRoleCount)
        VTHROW(kLabel + name + " needs five parameters (poly mode, unison voices, poly voices, hold, unison on)");
    bool invert = false;
    if (ActionXml::Find(node, "invert-poly-mode") != nullptr)
        invert = DeclarativeUI::UIBuilderUtils::GetOptionalDoubleAttribute("invert-poly-mode", node, nullptr, 0.0,
                                                                          context) != 0.0;
    std::int32_t maxUnison = 4;
    if (ActionXml::Find(node, "max-unison-voices") != nullptr)
        maxUnison = ActionXml::LeadingInt(ActionXml::Text(node, "max-unison-voices"));
    if (maxUnison < 1)
        VTHROW(kLabel + name + ": max-unison-voices must be at least 1");
    std::vector<std::int32_t> voices = DefaultVoices();
    if (ActionXml::Find(node, "poly-voices") != nullptr)
    {
        std::vector<std::string> pieces;
        SplitString(ActionXml::Text(node, "poly-voices"), pieces, ",", true);
        voices.clear();
        for (const std::string& piece : pieces)
        {
            // Decimal counts only: "8x", "2.5" or "" is no count.
            const NumberPrefix<double> read = ParseNumberPrefix<double>(piece);
            // Only blanks and tabs may follow the number, so "16 " is accepted. A piece that fails
            // becomes -1 and takes the same exception as a count below 1.
            const bool whole = read.length > 0 && !read.outOfRange && read.value == std::floor(read.value) &&
                               piece.find_first_not_of(" \t", read.length) == std::string::npos;
            const std::int32_t count = whole ? ActionXml::LeadingInt(piece) : -1;
            // A count of 0 would divide the budget by zero.
            if (count < 1)
                VTHROW(kLabel + name + ": poly-voices holds no count of at least 1 in \"" + piece + "\"");
            voices.push_back(count);
        }
        if (voices.empty())
            VTHROW(kLabel + name + ": poly-voices lists no count");
    }
    // Ascending order is relied on later: the last entry is the budget, ApplyConstraint looks for
    // the neighbours around the limit, and all positions after the chosen one count as too large.
    // The parameters' items therefore follow the sorted order, not the order written in the XML.
    std::sort(voices.begin(), voices.end());
    return std::make_unique<UnisonPolyConstrainer>(name, context.mBuilder, ids, std::move(voices), invert, maxUnison);
}

// Expects what Create has already ensured: one id per role and a sorted, non-empty list of counts
// of at least 1.
UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<std::int32_t>& ids, std::vector<std::int32_t> voices,
                                             bool invertPolyMode, std::int32_t maxUnisonVoices)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mInvertPolyMode(invertPolyMode),
      mMaxUnisonVoices(maxUnisonVoices), mIds(ids), mVoices(std::move(voices))
{
    // Item k of either voice parameter stands for list entry k: other item counts would read past the list
    // or leave entries out of reach.
    const auto count = static_cast<std::int32_t>(mVoices.size());
    for (const Role role : {kUnisonVoices, kPolyVoices})
    {
        DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, mIds[role]);
        if (controller == nullptr || controller->GetNbDiscreteValues() != count)
            VTHROW(kLabel + name + ": the " + (role == kUnisonVoices ? "unison" : "poly") + " voices parameter has " +
                   ActionXml::IntText(controller != nullptr ? controller->GetNbDiscreteValues() : 0) +
                   " items for a voice list of " + ActionXml::IntText(count));
    }
    RegisterSignal<void(int, int)>("DisableItem", &mDisableItem);
}

std::int32_t UnisonPolyConstrainer::VoiceAt(std::int32_t index) const
{
    const auto last = static_cast<std::int32_t>(mVoices.size()) - 1;
    // An index outside the list gives the nearest end. The list must not be empty, or the clamp
    // bounds would be reversed.
    return mVoices[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

// Turns a list position into the parameter's 0 to 1 value. With the ten default entries, position
// 7 is written as 7/9, about 0.78; a list of one entry gives 0 and avoids dividing by zero.
void UnisonPolyConstrainer::WritePolyPosition(std::size_t position)
{
    const std::size_t n = mVoices.size();
    const float value = n == 1 ? 0.0f : static_cast<float>(position) / static_cast<float>(n - 1);
    ParamWrites::WriteValue(*this, mIds[kPolyVoices], std::clamp(value, 0.0f, 1.0f), false);
}

void UnisonPolyConstrainer::UpdateViewFromModel(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    if (controller == nullptr)
        return;
    const float value = controller->GetValue();
    bool forced = false;
    // For a two-state parameter, plain mode treats 1 as poly and inverted mode treats 0 as poly.
    if (paramId == mIds[kPolyMode])
        mPolyMode = mInvertPolyMode ? value < 0.5f : value > 0.0f;
    else if (paramId == mIds[kUnisonVoices])
    {
        mUnisonVoices = VoiceAt(controller->GetDiscreteIndex());
        if (mUnisonVoices > mMaxUnisonVoices)
        {
            mUnisonVoices = mMaxUnisonVoices;
            ParamWrites::WriteValue(*this, paramId, mMaxUnisonVoices == 1 ? 0.0f : 1.0f, false);
        }
    }
    else if (paramId == mIds[kPolyVoices])
    {
        mPolyVoices = mSavedPolyVoices = VoiceAt(controller->GetDiscreteIndex());
        // Until the poly parameter has been reported once, the saved count is just its initial 1.
        // This flag keeps the unison-off branch from writing that placeholder over the real
        // setting.
        mPolyVoicesUntouched = false;
    }
    else if (paramId == mIds[kHold])
        mHold = value > 0.5f;
    else if (paramId == mIds[kUnisonOn])
    {
        mUnisonOff = value < 0.5f;
        // Switching unison refreshes the item states even during hold or outside poly mode; with
        // unison off, that pass enables all items again.
        forced = true;
        if (mUnisonOff && !mHold && !mPolyVoicesUntouched)
        {
            mPolyVoices = mSavedPolyVoices;
            const std::size_t n = mVoices.size();
            // The loop skips the last entry, so k starts there and stays if no earlier entry
            // matches. Among equal entries the first is chosen.
            std::size_t k = n - 1;
            for (std::size_t p = 0; p + 1 < n; ++p)
                if (mVoices[p] == mPolyVoices)
                {
                    k = p;
                    break;
                }
            WritePolyPosition(k);
        }
    }
    if (forced || (!mHold && mPolyMode))
        ApplyConstraint();
}

// With the default list and 3 unison voices, the limit is 32 / 3 = 10, which lies between 8 and
// 16, so it becomes 8 at position 7. A poly count of 16 is then saved, lowered to 8 and written
// back, and positions 8 and 9 are disabled.
void UnisonPolyConstrainer::ApplyConstraint()
{
    const std::size_t n = mVoices.size();
    std::int32_t limit = mVoices.back() / std::max(1, mUnisonVoices);
    // With one unison voice the limit equals the last entry, no pair of neighbours encloses it,
    // and k stays at the end, so nothing is disabled.
    std::size_t k = n - 1;
    for (std::size_t p = 0; p + 1 < n; ++p)
        if (mVoices[p] <= limit && limit < mVoices[p + 1])
        {
            limit = mVoices[p];
            k = p;
            break;
        }
    if (!mUnisonOff && mPolyVoices > limit)
    {
        // The count is saved before it is overwritten, since UpdateViewFromModel restores from it
        // when unison goes off.
        mSavedPolyVoices = mPolyVoices;
        mPolyVoices = limit;
        WritePolyPosition(k);
    }
    // Each position is signalled on every pass, 1 for disabled and 0 for enabled, so listeners
    // also learn which items have become available again.
    for (std::size_t j = 0; j < n; ++j)
        mDisableItem(static_cast<int>(j), !mUnisonOff && j > k ? 1 : 0);
}

} // namespace Velquin::JuceVelquinLib
