/*
 * Shows the current item of a discrete parameter as text and lets the user pick another from a
 * popup menu. Three numberings meet here: the parameter's item index, the display position, and
 * the menu id, which is the position plus one. mParamToDisplay and mDisplayToParam translate
 * between the first two. Model changes enter through UpdateViewFromModel, which sets mDisplayValue
 * and the text; user choices set mDisplayValue and leave through SetParamFromDisplayValue. The
 * main order must be set before submenus are added, because they take the positions after it.
 */
#include "jucevelquinlib/src/widgets/Combobox.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <sstream>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/Combobox";

template <typename Sig>
bool Make(Signals& owner, const std::string& name, std::unique_ptr<boost::signals2::signal<Sig>>& signal)
{
    // Keeps an existing signal, so asking twice for the same name does not drop its connections.
    // The constant true lets CreateSignal return the call directly.
    if (!signal)
        signal = std::make_unique<boost::signals2::signal<Sig>>();
    owner.RegisterSignal(name, signal.get());
    return true;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, separator, true);
    return pieces;
}

// A decimal token with the standard conversion's errors, in the words the GUI files' authors know.
int Stoi(const std::string& token)
{
    // The what() text of std::stoi differs between standard libraries; rethrowing the same
    // exception type with a fixed text makes the message uniform. Characters after the digits are
    // accepted, so "3x" gives 3.
    try
    {
        return std::stoi(token);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument("invalid stoi argument");
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range("stoi argument out of range");
    }
}

// C's atoi: blanks, a sign, the digits up to the first other character; 0 without digits.
std::int32_t LeadingInt(const std::string& text)
{
    std::size_t i = 0;
    // The cast to unsigned char is required: isspace and isdigit are undefined for negative char
    // values, which UTF-8 bytes can be.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Stops as soon as the value passes the 32-bit maximum, so the 64-bit sum can't overflow
    // however long the text is. "99999999999" stops after ten digits and is then cut to
    // 2147483647; "12px" gives 12.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0 && value <= 0x7FFFFFFFLL)
        value = value * 10 + (text[i++] - '0');
    value = std::min(value, 0x7FFFFFFFLL);
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

Combobox::Combobox(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    // The check comes first because everything after it works on an item count.
    CheckParamIsDiscrete(paramId);
    InitFromParameter();
}

Combobox::~Combobox()
{
    // Done in the destructor body, before the base classes are torn down.
    ClearEntries();
}

IParameterController* Combobox::Controller()
{
    // While the view is built no entry is current yet: the first entry's, without an error for the index.
    const std::int32_t current = GetCurrentIndex();
    return GetParameterController(current >= 0 ? GetParamIdFromIdx(current) : -1);
}

std::int32_t Combobox::ItemCount()
{
    IParameterController* controller = Controller();
    // Zero without a controller, so the callers that size their tables from this get empty ones.
    return controller != nullptr ? controller->GetNbDiscreteValues() : 0;
}

void Combobox::InitFromParameter()
{
    // The menu opens on the press, not on the release.
    SetClickOnMouseDown(true);
    // The flags and both maps get their size before UpdateViewFromModel, which would otherwise
    // find a different item count and reset them. As this runs in the constructor, that call
    // reaches Combobox's own version even if a subclass overrides it.
    mDisabledItems.assign(static_cast<std::size_t>(std::max(0, ItemCount())), false);
    ResetDisplayOrder();
    mDisplayValue = 0;
    UpdateViewFromModel(-1);
    UpdateTextValue();
    // The parameter tooltip would hide the menu's rows.
    SetShowTooltip(false);
}

void Combobox::ResetDisplayOrder()
{
    // Builds the identity order: with 3 items both maps hold 0, 1, 2 and all the rows belong to
    // the main menu.
    const auto n = static_cast<std::uint32_t>(std::max(0, ItemCount()));
    mParamToDisplay.resize(n);
    mDisplayToParam.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        mParamToDisplay[i] = mDisplayToParam[i] = i;
    mNbDisplayValues = n;
    mNbMainMenuValues = n;
}

void Combobox::SetDisplayOrder(const std::string& order)
{
    // The text lists item indices in the order of the rows: "2_0_1" shows item 2 first. More
    // tokens than items can't fit and are refused here.
    const std::vector<std::string> tokens = Split(order, "_");
    if (tokens.size() > static_cast<std::size_t>(std::max(0, ItemCount())))
        throw CException("display-order " + order + " attribute on component " + getName().toStdString()
                             + " not well formed (idxVstX_idxVstY_...)",
                         "Velquin::JuceVelquinLib::Combobox::SetDisplayOrder", __LINE__);
    // All tokens are converted before the maps are touched, so a token that is no number leaves
    // the previous order in place.
    std::vector<int> items;
    items.reserve(tokens.size());
    for (const std::string& token : tokens)
        items.push_back(Stoi(token));
    SetDisplayOrder(items);
}

void Combobox::SetDisplayOrder(const std::vector<int>& items)
{
    const auto n = static_cast<std::uint32_t>(std::max(0, ItemCount()));
    // Everything starts as not displayed, so an item that the list leaves out ends up without a
    // row.
    std::fill(mParamToDisplay.begin(), mParamToDisplay.end(), kNotDisplayed);
    std::fill(mDisplayToParam.begin(), mDisplayToParam.end(), kNotDisplayed);
    const std::string name = getName().toStdString();
    for (std::uint32_t j = 0; j < items.size(); ++j)
    {
        // A negative index becomes a huge unsigned number, -1 for instance 4294967295, so the one
        // upper bound test below refuses it too.
        const auto item = static_cast<std::uint32_t>(items[j]);
        if (item >= n || item >= mParamToDisplay.size())
            throw CException("display-order attribute on component " + name + " out of order for indexParam "
                                 + Decimal(item),
                             "Velquin::JuceVelquinLib::Combobox::SetDisplayOrder", __LINE__);
        if (j >= n || j >= mDisplayToParam.size())
            throw CException("display-order attribute on component " + name + " out of order for indexDisplay "
                                 + Decimal(j),
                             "Velquin::JuceVelquinLib::Combobox::SetDisplayOrder", __LINE__);
        // The two maps are filled as inverses. With 3 items and the order 2, 0, mDisplayToParam
        // becomes {2, 0, none} and mParamToDisplay {1, none, 0}. An item listed twice gets two
        // rows, and mParamToDisplay keeps the later one.
        mParamToDisplay[item] = j;
        mDisplayToParam[j] = item;
    }
    // Both counts are equal here, so a submenu added afterwards starts right behind the main rows.
    mNbDisplayValues = static_cast<std::uint32_t>(items.size());
    mNbMainMenuValues = items.size();
    // The current item may now sit at another position, so mDisplayValue is worked out again.
    UpdateViewFromModel(-1);
}

std::vector<bool> Combobox::ItemsNamed(const std::vector<std::string>& names, const std::string& attribute)
{
    const std::vector<std::string> list = Controller()->GetItemList();
    // All names are checked before any flag is set, so an unknown name throws without a partial
    // result.
    for (const std::string& element : names)
        if (std::find(list.begin(), list.end(), element) == list.end())
            throw CException(getName().toStdString() + ": " + attribute + ": '" + element
                                 + "' not found in text array.",
                             kSource, __LINE__);
    // One flag per item index. Items that share a name are all flagged.
    std::vector<bool> named(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i)
        named[i] = std::find(names.begin(), names.end(), list[i]) != names.end();
    return named;
}

void Combobox::SetExcludeElements(const std::vector<std::string>& names)
{
    const std::vector<bool> excluded = ItemsNamed(names, "exclude-elements");
    // The remaining items keep their natural order and close the gap: leaving B out of A, B, C
    // keeps {0, 2}, so position 1 shows item 2.
    std::vector<int> kept;
    for (std::size_t i = 0; i < excluded.size(); ++i)
        if (!excluded[i])
            kept.push_back(static_cast<int>(i));
    SetDisplayOrder(kept);
}

void Combobox::SetDisableElements(const std::vector<std::string>& names)
{
    const std::vector<bool> disabled = ItemsNamed(names, "disable-elements");
    // Only sets flags and never clears one, so several calls add up. The double bound covers a
    // list and a flag table of different lengths.
    for (std::size_t i = 0; i < disabled.size() && i < mDisabledItems.size(); ++i)
        if (disabled[i])
            mDisabledItems[i] = true;
}

void Combobox::AddSubMenu(const std::string& title, const std::string& order)
{
    const auto n = static_cast<std::uint32_t>(std::max(0, ItemCount()));
    const std::string prefix = "display-order " + order + " attribute on component " + getName().toStdString();
    const std::vector<std::string> tokens = Split(order, "_");
    // Checks this submenu alone; whether it still fits behind the rows already placed is tested
    // per item below.
    if (tokens.size() > n)
        throw CException(prefix + " not well formed (idxVstX_idxVstY_...)",
                         "Velquin::JuceVelquinLib::Combobox::AddSubMenu", __LINE__);
    SubMenu menu{title, {}, true};
    for (const std::string& token : tokens)
    {
        // A negative index turns into a large unsigned one and fails the range test.
        const auto item = static_cast<std::uint32_t>(Stoi(token));
        if (item >= n || item >= mParamToDisplay.size())
            throw CException(prefix + " out of order for indexParam " + Decimal(item),
                             "Velquin::JuceVelquinLib::Combobox::AddSubMenu", __LINE__);
        // Takes the next free position after the main rows and earlier submenus. With 5 items,
        // main order "0_1" and submenu "4_2", items 4 and 2 get positions 2 and 3, while
        // mNbMainMenuValues stays 2.
        const std::uint32_t position = mNbDisplayValues;
        if (position >= n || position >= mDisplayToParam.size())
            throw CException(prefix + " out of order for indexDisplay " + Decimal(position),
                             "Velquin::JuceVelquinLib::Combobox::AddSubMenu", __LINE__);
        menu.mDisplayPositions.push_back(position);
        mParamToDisplay[item] = position;
        mDisplayToParam[position] = item;
        ++mNbDisplayValues;
    }
    mSubMenus.push_back(std::move(menu));
}

void Combobox::UpdateViewFromModel(std::int32_t)
{
    IParameterController* controller = Controller();
    if (controller == nullptr)
        return;
    const std::int32_t n = controller->GetNbDiscreteValues();
    // The item count can change while the view exists. The maps would then index outside the new
    // list, so the order returns to the identity and all items are enabled again.
    if (mParamToDisplay.size() != static_cast<std::size_t>(std::max(0, n)))
    {
        ResetDisplayOrder();
        mDisabledItems.assign(static_cast<std::size_t>(std::max(0, n)), false);
    }
    float value = controller->GetValue();
    // NaN compares false with everything, so it needs its own test; converting it to an integer
    // below would be undefined.
    if (value < 0.0f || std::isnan(value))
    {
        VLOG(LogChannel::kGui, CLog::kError, "Combobox updated to a negative value",
             VLOG_NAMED("getName()", getName().toStdString()), VLOG_NAMED("param_value", value));
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Combobox updated to a > 1 value",
             VLOG_NAMED("getName()", getName().toStdString()), VLOG_NAMED("param_value", value));
        value = 1.0f;
    }
    // Each item owns an equal share of 0..1: with 4 items, 0.5 gives index 2. The value 1.0 gives
    // 4 and is clamped to 3, and a parameter without items uses 0.
    const std::int32_t index =
        n < 1 ? 0 : std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * value), 0, n - 1);
    if (mParamToDisplay.empty())
        mDisplayValue = 0;
    else
    {
        const std::uint32_t position = mParamToDisplay[static_cast<std::size_t>(index)];
        // An item outside the order has no row, which -1 records; SetNextItem and the menu accept
        // that state.
        mDisplayValue = position == kNotDisplayed ? -1 : static_cast<std::int32_t>(position);
    }
    // With update-selected-text off, the position still follows the model but the shown text stays
    // as it was.
    if (mUpdateSelectedText)
        UpdateTextValue();
    // Sends the item index, not the row, so the display order does not affect listeners.
    if (mDiscreteParameterValueChanged)
        (*mDiscreteParameterValueChanged)(index);
}

std::string Combobox::ItemText(std::uint32_t item, const std::vector<std::string>& list) const
{
    // A text set through the SetItemText slot replaces the parameter's own; the key is the item
    // index, so it survives a change of order. An index past the list gives an empty text.
    const auto found = mItemTexts.find(static_cast<std::int32_t>(item));
    if (found != mItemTexts.end())
        return found->second;
    return item < list.size() ? list[item] : std::string();
}

void Combobox::UpdateTextValue()
{
    IParameterController* controller = Controller();
    // Uses the controller's own index rather than mDisplayValue, so an item without a row still
    // shows its text. An index of -1 leads only to the repaint.
    const std::int32_t i = controller != nullptr ? controller->GetDiscreteIndex() : -1;
    if (i != -1)
    {
        const std::vector<std::string> list = controller->GetItemList();
        if (i < 0 || static_cast<std::size_t>(i) >= list.size())
            VLOG(LogChannel::kParameters, CLog::kError, "Combobox::UpdateTextValue failed",
                 VLOG_NAMED("item_index", i), VLOG_NAMED("getName()", getName().toStdString()),
                 VLOG_NAMED("GetParameterController().GetTextArray().size()", list.size()));
        else
        {
            std::string text = ItemText(static_cast<std::uint32_t>(i), list);
            // A byte limit that splits no UTF-8 character.
            if (mNbCharMax >= 0 && text.size() > static_cast<std::size_t>(mNbCharMax))
                text.resize(Utf8CutLength(text, static_cast<std::size_t>(mNbCharMax)));
            // A default text always covers the box, yet the signal below carries the real item's
            // text, after the length cut.
            SmartComponent::SetText(mDefaultText.empty() ? text : mDefaultText);
            // A slot on either signal may delete this component; each emission is followed by a
            // test before members, or repaint, are used again.
            const juce::Component::BailOutChecker alive(this);
            Emit(BuiltInSignal::TextChanged, text);
            if (alive.shouldBailOut())
                return;
            if (mSwitchIdx)
                (*mSwitchIdx)(i);
            if (alive.shouldBailOut())
                return;
        }
    }
    repaint();
}

std::int32_t Combobox::GetParamIdxDisplayed()
{
    // The current item is not in the display order, which is a normal state and so is not logged.
    if (mDisplayValue == -1)
        return -1;
    if (mDisplayValue >= 0 && static_cast<std::size_t>(mDisplayValue) < mDisplayToParam.size())
    {
        const std::uint32_t item = mDisplayToParam[static_cast<std::size_t>(mDisplayValue)];
        return item == kNotDisplayed ? -1 : static_cast<std::int32_t>(item);
    }
    // With empty maps the only position is 0 and stands for item 0, the same convention as in
    // SetParamFromDisplayValue.
    if (mDisplayToParam.empty() && mDisplayValue == 0)
        return 0;
    VLOG(LogChannel::kParameters, CLog::kError, "Combobox::UpdateTextValue failed - invalid mDisplayValue",
         VLOG_NAMED("mDisplayValue", mDisplayValue), VLOG_NAMED("mDisplayToParam.size()", mDisplayToParam.size()));
    return -1;
}

void Combobox::SetParamFromDisplayValue()
{
    // With empty maps the write falls back to item 0.
    std::uint32_t item = 0;
    if (!mDisplayToParam.empty())
    {
        if (mDisplayValue < 0 || static_cast<std::size_t>(mDisplayValue) >= mDisplayToParam.size())
            return;
        item = mDisplayToParam[static_cast<std::size_t>(mDisplayValue)];
    }
    // A position that no item fills leaves the parameter alone.
    if (item == kNotDisplayed)
        return;
    IParameterController* controller = Controller();
    if (controller == nullptr)
        return;
    const std::int32_t id = controller->GetParamId();
    const std::int32_t n = controller->GetNbDiscreteValues();
    // The inverse of the index calculation in UpdateViewFromModel: item 2 of 5 gives 2 / 4 = 0.5,
    // and reading back 5 * 0.5 = 2.5 gives 2. One item alone would divide by zero.
    const float value = n - 1 == 0 ? 0.0f : static_cast<float>(item) / static_cast<float>(n - 1);
    controller->BeginEdit();
    // The controller may be replaced by the view update of the value; the gesture ends on this one's id.
    const bool send = mForceNotifyParam || value != controller->GetValue();
    // An unchanged value is not written unless force-notify-param is set, but the gesture is still
    // opened and closed and the signal below is still sent.
    if (send)
    {
        // If the write throws, the gesture is closed before the exception goes on, so each
        // BeginEdit keeps its EndEdit.
        try
        {
            SetValueOnActive(value, true);
        }
        catch (...)
        {
            GetParameterController(id)->EndEdit();
            throw;
        }
    }
    GetParameterController(id)->EndEdit();
    if (mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(id, value);
}

bool Combobox::SetParamIdx(std::int32_t index)
{
    IParameterController* controller = Controller();
    if (controller == nullptr)
        return false;
    // The index counts the parameter's items, not the rows, so this can also select an item that
    // the menu doesn't show.
    const std::int32_t n = controller->GetNbDiscreteValues();
    if (index < 0 || index >= n)
    {
        VLOG(LogChannel::kGui, CLog::kError, "Combobox refuses an item index outside its items",
             VLOG_NAMED("getName()", getName().toStdString()), VLOG_NAMED("index", index), VLOG_NAMED("items", n));
        return false;
    }
    const std::int32_t id = controller->GetParamId();
    const float value = n - 1 == 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    // Unlike a choice from the menu, this write opens no edit gesture here and is made even when
    // the value is unchanged.
    SetValueOnActive(value, true);
    if (mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(id, value);
    return true;
}

void Combobox::SetNextItem()
{
    if (mNbDisplayValues == 0)
        return;
    // The unsigned sum turns -1, an item without a row, into 0, so stepping starts at the first
    // row. With 5 rows, position 4 goes to 5 % 5 = 0. Submenu rows are part of the count.
    mDisplayValue = static_cast<std::int32_t>((static_cast<std::uint32_t>(mDisplayValue) + 1u) % mNbDisplayValues);
    SetParamFromDisplayValue();
}

void Combobox::SetPreviousItem()
{
    if (mNbDisplayValues == 0)
        return;
    const auto count = static_cast<std::int64_t>(mNbDisplayValues);
    // Signed arithmetic, because the remainder can be negative: with 5 rows, going back from 0
    // gives -1, then 4.
    std::int64_t position = (static_cast<std::int64_t>(mDisplayValue) - 1) % count;
    if (position < 0)
        position += count;
    mDisplayValue = static_cast<std::int32_t>(position);
    SetParamFromDisplayValue();
}

void Combobox::EmitClickOnItem(int value)
{
    // The first signal's slots may delete the box, so the second is reached only if it still
    // exists.
    const juce::Component::BailOutChecker alive(this);
    if (mClickOnItem)
        (*mClickOnItem)(value);
    if (!alive.shouldBailOut() && mClickOnItemString)
        (*mClickOnItemString)(GetText());
}

std::unique_ptr<MenuRequest> Combobox::MakeMenu()
{
    // The refresh may reset the maps when the number of items has changed. The comparison keeps
    // that in mind, and plain main rows are ticked only if the size stayed the same.
    const std::size_t before = mDisplayToParam.size();
    UpdateViewFromModel(-1);
    const bool sameSize = before == mDisplayToParam.size();

    auto request = std::make_unique<MenuRequest>();
    juce::PopupMenu& menu = request->menu;
    IParameterController* controller = Controller();
    // The caller gets an empty request, never a null pointer.
    if (controller == nullptr)
        return request;
    const std::vector<std::string> list = controller->GetItemList();
    const std::string header = mHeaderName.empty() ? controller->GetDisplayName() : mHeaderName;
    if (mHeader)
        menu.addSectionHeader(juce::String::fromUTF8(header.c_str()));

    // Disabled flags are per item index, as SetDisableElements and the custom panel read them.
    const auto disabled = [this](std::uint32_t item) {
        return item < mDisabledItems.size() && mDisabledItems[item];
    };
    // item-height applies to the height the box had when loaded; the ratio carries it over to
    // later sizes. A height of 20 on a 40 pixel box gives 0.5, so the rows are 30 high once the
    // box is 60.
    const int rowHeight = mItemHeight > 0 ? static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio)
                                          : getHeight();
    for (std::size_t i = 0; i < mNbMainMenuValues && i < mDisplayToParam.size(); ++i)
    {
        const std::uint32_t item = mDisplayToParam[i];
        const std::string text = ItemText(item, list);
        // Ids start at 1 because JUCE returns 0 for a menu closed without a choice.
        const int id = static_cast<int>(i) + 1;
        const bool current = static_cast<std::int32_t>(i) == mDisplayValue;
        if (mUsesIcon)
        {
            auto row = std::make_unique<ComboboxIconItem>(text);
            row->SmartComponent::SetText(text);
            juce::Font font = GetFont();
            if (GetRelativeFontSize() > 0.0f)
            {
                const juce::AffineTransform transform = getTransform();
                // The hypotenuse is the length of a unit vertical step after the transform, so the
                // font follows vertical scaling even when the box is rotated: a plain scale by 2
                // gives hypot(0, 2) = 2.
                font = font.withHeight(GetRelativeFontSize() * static_cast<float>(getHeight())
                                       * std::hypot(transform.mat01, transform.mat11));
            }
            row->SetFont(font);
            const juce::Colour hover = GetBackgroundColour();
            row->SetHoverColour(hover);
            row->setOpaque(hover.getAlpha() != 0);
            row->SetForegroundColour(GetTextColour());
            row->setEnabled(true);
            // The current row gets its own background colour and a mark, since custom rows are not
            // drawn with the menu's tick.
            if (current)
            {
                row->SetAttribute("bg-color", AttributeValue(mActiveItemColour));
                row->mCurrent = true;
            }
            row->setSize(getWidth(), rowHeight);
            menu.addCustomItem(id, *row, getWidth(), rowHeight, true, nullptr, juce::String::fromUTF8(text.c_str()));
            // The menu only refers to a component passed this way, so the request owns the rows
            // and must live as long as the menu is open.
            request->rows.push_back(std::move(row));
        }
        else
            menu.addItem(id, juce::String::fromUTF8(text.c_str()), current || !disabled(item), current && sameSize);
    }
    // Submenu ids go on after the main rows. AddSubMenu hands out positions in the same running
    // order, so id minus one is the display position here too.
    int nextId = static_cast<int>(mNbMainMenuValues) + 1;
    for (const SubMenu& sub : mSubMenus)
    {
        juce::PopupMenu subMenu;
        for (const std::uint32_t position : sub.mDisplayPositions)
        {
            const std::uint32_t item = position < mDisplayToParam.size() ? mDisplayToParam[position] : kNotDisplayed;
            // The current item stays selectable even when its disabled flag is set, as in the main
            // menu.
            const bool current = static_cast<std::int32_t>(position) == mDisplayValue;
            subMenu.addItem(nextId++, juce::String::fromUTF8(ItemText(item, list).c_str()),
                            current || !disabled(item), current);
        }
        menu.addSubMenu(juce::String::fromUTF8(sub.mTitle.c_str()), subMenu, sub.mEnabled);
    }
    menu.setLookAndFeel(&getLookAndFeel());
    request->targetArea = getScreenBounds();
    // A fixed row height goes with a single column; the height is multiplied by the current scale.
    if (mItemHeight > 0)
    {
        request->maxColumns = 1;
        request->standardItemHeight = static_cast<int>(GetScale() * static_cast<float>(mItemHeight));
    }
    return request;
}

void Combobox::ShowPopup()
{
    // The menu runs asynchronously and this call returns at once. The box can be deleted while the
    // menu is open, so the callback holds a SafePointer and not a bare pointer.
    juce::Component::SafePointer<Combobox> self(this);
    AsyncPopups::ShowMenu(*this, MakeMenu(), [self](int result) {
        if (self != nullptr)
            self->HandleMenuResult(result);
    });
}

void Combobox::HandleMenuResult(int result)
{
    // Zero means that the menu was closed without a choice.
    if (result <= 0)
        return;
    // The order may have changed while the menu was open: an id past it is stale.
    if (static_cast<std::size_t>(result - 1) >= std::max<std::size_t>(mDisplayToParam.size(), 1))
        return;
    const juce::Component::BailOutChecker alive(this);
    // Back from menu id to display position: id 3 is position 2.
    mDisplayValue = result - 1;
    SetParamFromDisplayValue();
    // The click signals come after the write, so their slots find the parameter already changed.
    if (!alive.shouldBailOut())
        EmitClickOnItem(mDisplayValue);
}

const MidiAssignable* Combobox::CurrentMidi() const
{
    const auto& entries = GetEntries();
    if (entries.empty())
        return nullptr;
    const std::int32_t current = GetCurrentIndex();
    // Without a valid current entry the first one is used, so learn mode also works before an
    // entry has been selected.
    const bool valid = current >= 0 && static_cast<std::size_t>(current) < entries.size();
    return &entries[valid ? static_cast<std::size_t>(current) : 0].midi;
}

bool Combobox::InLearnMode() const
{
    const MidiAssignable* midi = CurrentMidi();
    // Any of the three modes takes the click away from the menu.
    return midi != nullptr && (midi->mMidiLearnOn || midi->mMapAssignModeOn || midi->mMacroAssignOn);
}

void Combobox::mouseDown(const juce::MouseEvent& event)
{
    // Errors from the controller or from building the menu are logged here and do not reach JUCE's
    // event dispatch.
    try
    {
        IParameterController* controller = Controller();
        bool taken = false;
        if (controller != nullptr)
        {
            // Comes before the isEnabled test, so a disabled box still passes the press on for
            // assignment. The learn state is read after it.
            controller->SelectForAssignment(event.mods.isRightButtonDown(), false);
            taken = InLearnMode();
        }
        // A parameter without items opens no menu.
        if (isEnabled() && !taken && controller != nullptr && !controller->GetItemList().empty())
        {
            const juce::Component::BailOutChecker alive(this);
            SmartComponent::mouseDown(event);
            // The base handler may run foreign code that deletes the box.
            if (!alive.shouldBailOut())
                OpenChoice();
        }
        else
            RefuseClick(taken, controller != nullptr);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "combobox click ignored: ", e.what());
    }
}

void Combobox::OpenChoice()
{
    // With show-popup off a press opens nothing here; the OpenDropDown slot calls ShowPopup
    // directly and ignores this setting.
    if (mShowPopup)
        ShowPopup();
}

void Combobox::RefuseClick(bool, bool valid)
{
    // Only a missing controller is worth a message; a disabled box or learn mode is an ordinary
    // refusal. Asking for the log level first avoids building text that nobody reads.
    if (valid || !CLog::Instance().IsEnabled(LogChannel::kParameters, CLog::kError))
        return;
    std::ostringstream message;
    message << "invalid controller for param " << Decimal(GetParamIdFromIdx(GetCurrentIndex()));
    CLog::Instance().Write(LogChannel::kParameters, CLog::kError, message);
}

void Combobox::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const int width = getWidth();
    const int height = getHeight();
    if (mDisplayDropDown && height > 0)
    {
        // Laid out whole: drawText would drop a glyph whose advance is wider than the square.
        juce::GlyphArrangement glyph;
        glyph.addLineOfText(mDropDownFont.withPointHeight(static_cast<float>(height)),
                            juce::String::fromUTF8(kDropDownGlyph), 0.0f, 0.0f);
        // Fits the glyph into a square as wide as the box is high, at the right edge: a box of 120
        // by 20 has it from x = 100.
        glyph.justifyGlyphs(0, glyph.getNumGlyphs(), static_cast<float>(width - height), 0.0f,
                            static_cast<float>(height), static_cast<float>(height), juce::Justification::left);
        g.setColour(mDropDownColour);
        glyph.draw(g);
    }
    const MidiAssignable* midi = CurrentMidi();
    const bool overlay = midi != nullptr && midi->PaintLearnOverlay(g);
    if (overlay)
    {
        // drawImage and the plain fillAll use the opacity or colour currently set in g, so what
        // PaintLearnOverlay leaves there affects both branches.
        if (HasImage(kBgImageKey))
        {
            const juce::Image image = GetImage(kBgImageKey);
            g.drawImage(image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight(), true);
        }
        else
            g.fillAll();
    }
    else if (!isEnabled())
        g.fillAll(GetDisableColour());
}

void Combobox::UpdateAfterChildrenLoading()
{
    // The ratio needs the final height, which is known only after loading; the height test also
    // prevents a division by zero.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    if (mDisplayDropDown)
    {
        const int half = getHeight() / 2;
        // Leaves half the height free for the arrow: a width of 120, a height of 20 and an entry 0
        // of 6 give 120 - 10 - 6 = 104.
        SetTextBoxPixels(2, getWidth() - half - GetTextBoxPixels(0));
    }
}

bool Combobox::CreateSignal(const std::string& name)
{
    // These signals exist only once something asks for them, which is why each emission first
    // tests its pointer.
    if (name == "SwitchIdx")
        return Make(*this, name, mSwitchIdx);
    if (name == "ClickOnItem")
        return Make(*this, name, mClickOnItem);
    if (name == "ClickOnItemString")
        return Make(*this, name, mClickOnItemString);
    return SmartComponent::CreateSignal(name);
}

bool Combobox::CreateSlot(const std::string& name)
{
    // Slots run from other components' signals: a failure is logged, never thrown into them.
    const auto safely = [this, name](const std::function<void()>& call) {
        // The wrapper is copied into the slots and runs long after CreateSlot has returned, so it
        // holds the name by value.
        try
        {
            call();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "slot ", name, " of ", getName().toStdString(), " failed: ",
                 e.what());
        }
    };
    // SetNextItem and SetPreviousItem move through the rows, while SwitchToIdx and the item slots
    // below take item indices.
    if (name == "SetNextItem")
        RegisterSlot<void()>(name, [this, safely] { safely([this] { SetNextItem(); }); });
    else if (name == "SetPreviousItem")
        RegisterSlot<void()>(name, [this, safely] { safely([this] { SetPreviousItem(); }); });
    else if (name == "SwitchToIdx")
        RegisterSlot<void(int)>(name, [this, safely](int index) { safely([this, index] { SetParamIdx(index); }); });
    else if (name == "SetItemDisabled")
        RegisterSlot<void(int, int)>(name, [this](int index, int disabled) {
            // An index outside the table is ignored. The new flag shows the next time a menu is
            // built.
            if (index >= 0 && static_cast<std::size_t>(index) < mDisabledItems.size())
                mDisabledItems[static_cast<std::size_t>(index)] = disabled != 0;
        });
    else if (name == "SetAllItemDisabled")
        RegisterSlot<void(int)>(name, [this](int disabled) {
            std::fill(mDisabledItems.begin(), mDisabledItems.end(), disabled != 0);
        });
    else if (name == "SetItemText")
        RegisterSlot<void(const std::string&, int)>(name, [this, safely](const std::string& text, int index) {
            // Capturing the text by reference is enough because the wrapper runs the call before
            // it returns.
            safely([this, &text, index] {
                mItemTexts[index] = text;
                UpdateTextValue();
            });
        });
    else if (name == "OpenDropDown")
        RegisterSlot<void()>(name, [this, safely] { safely([this] { ShowPopup(); }); });
    else
        return SmartComponent::CreateSlot(name);
    return true;
}

const AttributeRegistry& Combobox::GetAttributeRegistry() const
{
    // Built on the first call and then shared by all comboboxes; the initialisation of a local
    // static happens once, even with several threads.
    static const AttributeRegistry registry = BuildRegistry();
    return registry;
}

AttributeRegistry Combobox::BuildRegistry()
{
    // Starts from the SmartComponent registry, so the common attributes stay available. The
    // default of -1 means no character limit and no fixed row height.
    AttributeRegistry registry("combobox", GetSmartComponentRegistry());
    registry.AddIntMember<Combobox>("nb-char-max", &Combobox::mNbCharMax, -1)
        .AddBoolMember<Combobox>("header", &Combobox::mHeader, true)
        .AddStringMember<Combobox>("header-name", &Combobox::mHeaderName)
        .AddBoolMember<Combobox>("show-popup", &Combobox::mShowPopup, true)
        .AddBoolMember<Combobox>("uses-icon", &Combobox::mUsesIcon, false)
        .AddColourMember<Combobox>("bg-active-color", &Combobox::mActiveItemColour)
        .AddStringMember<Combobox>("default-text", &Combobox::mDefaultText)
        .AddIntMember<Combobox>("item-height", &Combobox::mItemHeight, -1);
    return registry;
}

Combobox* Combobox::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    // Owned here until the attributes are applied, as many of them can throw; release then hands
    // the box to the caller.
    std::unique_ptr<Combobox> combobox(new Combobox(name, context.mBuilder, parameters.id));
    combobox->SetComboboxAttributes(node, context, parameters);
    return combobox.release();
}

void Combobox::SetComboboxAttributes(XmlNode* node, XmlBuildContext& context, const ParametersAttributes& parameters)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* attr) { return UIBuilderUtils::GetAttribute(attr, node, style); };
    // Takes the length from the parser rather than relying on a terminating zero.
    const auto raw = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    const auto text = [&](const XmlAttribute* a) { return ApplyStringAliases(raw(a), context.mStringConstants); };
    const auto boolean = [&](const XmlAttribute* a) {
        return GetBoolAttributeWithConstants(a, name, context.mNumberConstants);
    };

    // The parameter binding comes before the order, exclusion and submenu attributes, whose checks
    // read the items from the controller.
    ParametersAttributes::ApplyTo(node, name, context, parameters, *this, true);
    MidiAssignable::Init(*this, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         this);
    // Reads leading digits only: "12px" is a limit of 12, and a text without digits is a limit of
    // 0, not no limit.
    if (const XmlAttribute* a = attribute("nb-char-max"))
        mNbCharMax = LeadingInt(raw(a));
    // Accepts an expression with the context's constants; the cast drops the fraction.
    if (const XmlAttribute* a = attribute("item-height"))
        mItemHeight = static_cast<std::int32_t>(ArithmeticExpression::evaluate(raw(a), context.mNumberConstants));
    if (const XmlAttribute* a = attribute("header"))
        mHeader = boolean(a);
    if (const XmlAttribute* a = attribute("default-text"))
        mDefaultText = text(a);
    if (const XmlAttribute* a = attribute("uses-icon"))
    {
        mUsesIcon = boolean(a);
        // The active colour is used only by icon rows, so it isn't read without them.
        if (mUsesIcon)
            if (const XmlAttribute* colour = attribute("bg-active-color"))
                mActiveItemColour = AColour::GetColourFromAttribute(colour, context);
    }
    if (const XmlAttribute* a = attribute("header-name"))
        if (const std::string value = text(a); !value.empty())
            mHeaderName = value;

    const XmlAttribute* order = attribute("display-order");
    const XmlAttribute* exclude = attribute("exclude-elements");
    // Both attributes rewrite the same maps, so the second would silently replace the first.
    if (order != nullptr && exclude != nullptr)
        throw CException(name + ": display-order and exclude-elements are not compatible",
                         "Velquin::JuceVelquinLib::Combobox::SetComboboxAttributes", __LINE__);
    if (order != nullptr)
        SetDisplayOrder(text(order));
    if (exclude != nullptr)
        SetExcludeElements(Split(text(exclude), ","));
    if (const XmlAttribute* a = attribute("disable-elements"))
        if (const std::string value = text(a); !value.empty())
            SetDisableElements(Split(value, ","));

    // Submenus come after the main order because they fill the positions it leaves free. With the
    // default order none are free: the first submenu item of a 5-item parameter would get position
    // 5 and throw.
    for (XmlNode* child = node->first_node("submenu"); child != nullptr; child = child->next_sibling("submenu"))
    {
        const XmlAttribute* title = child->first_attribute("title");
        const XmlAttribute* childOrder = child->first_attribute("display-order");
        const std::string titleText = title != nullptr ? text(title) : std::string();
        const std::string orderText = childOrder != nullptr ? text(childOrder) : std::string();
        // A submenu without a title or an order is skipped without an error.
        if (!titleText.empty() && !orderText.empty())
            AddSubMenu(titleText, orderText);
    }

    if (const XmlAttribute* a = attribute("show-popup"))
        mShowPopup = boolean(a);
    if (const XmlAttribute* a = attribute("display-drop-down"))
    {
        const XmlAttribute* colour = attribute("drop-down-color");
        // The colour is required whenever display-drop-down is present, even if that attribute is
        // false.
        if (colour == nullptr)
            throw CException("Attribute (drop-down-color) required not defined", kSource, __LINE__);
        mDropDownColour = AColour::GetColourFromAttribute(colour, context);
        mDisplayDropDown = boolean(a);
        mDropDownFont = AFont::Instance().GetFont("Velquin.ttf");
    }
    if (const XmlAttribute* a = attribute("update-selected-text"))
        mUpdateSelectedText = boolean(a);
    if (const XmlAttribute* a = attribute("force-notify-param"))
        mForceNotifyParam = boolean(a);
    // Comes last, after the parameter binding and all the settings above are in place.
    RegisterParamTooltip(this, *this, context.mParamTooltipManager, parameters);
    // The shown text with this element's default text and limit.
    UpdateTextValue();
}

} // namespace Velquin::JuceVelquinLib
