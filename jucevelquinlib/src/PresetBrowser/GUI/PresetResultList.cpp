/*
 * Shows presets as rows of a two-column list with icon squares, under a header that carries the
 * column options, the count and a favourites button. New rows enter through SetRows, whose change
 * callback lays the list out again; drawing, clicks and favourite changes then work on that same
 * row vector. Icon positions are computed from the row height in one place, so what is painted and
 * what is hit agree. User actions leave as calls to registered listeners and as named signals. The
 * browser controller is looked up when needed and may still be absent, and the search bar and
 * favourites button are found after construction, once the component tree is loaded.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/PresetResultList.h"
#include "jucevelquinlib/src/PresetBrowser/GUI/PlaylistComponent.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kNoControllerMessage[] = "The preset Browser Controller hasn't been created yet";

// The products whose second column offers neither bank nor instrument.
bool IsTypeAndDesignerOnly(int productIndex)
{
    static const int products[] = {20, 29, 30, 33, 40, 41, 42, 44, 45, 46, 47, 49, 54, 55, 56};
    return std::find(std::begin(products), std::end(products), productIndex) != std::end(products);
}

// The two numbers go in as ratios, not pixels. The options stay empty here; the header's
// constructor fills them in, the list's does not.
ResultListColumn MakeColumn(float width, float padding)
{
    ResultListColumn column;
    column.widthRatio = width;
    column.paddingRatio = padding;
    column.justification = juce::Justification::centredLeft;
    return column;
}

// Icon glyphs fill at most this much of their square.
constexpr float kGlyphFill = 0.8f;

// A glyph placed in its square by its own outline, made smaller when its outline would not fit: the icon
// heights are multiples of the row font, and a glyph that fills its em would spill over the next rows.
void DrawGlyph(juce::Graphics& g, const char* glyph, const juce::Font& font, juce::Rectangle<int> area,
               juce::Justification justification)
{
    const juce::String text = juce::String::fromUTF8(glyph);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    // The text was laid out at the origin, so the box holds offsets from (0, 0), which the move
    // below subtracts again. The -1 takes in the whole arrangement.
    juce::Rectangle<float> outline = glyphs.getBoundingBox(0, -1, true);
    const juce::Rectangle<float> box = area.toFloat();
    const float largest = std::max(outline.getWidth(), outline.getHeight());
    // With a square 20 high the limit is 16: a glyph measuring 32 gets its font height multiplied
    // by 16 / 32, one measuring 12 keeps its size. The larger side is compared with the height
    // alone, which suffices because the callers pass squares.
    if (largest > box.getHeight() * kGlyphFill && largest > 0.0f)
    {
        // addLineOfText appends, so without the clear both the large and the reduced glyph would
        // be drawn.
        glyphs.clear();
        glyphs.addLineOfText(font.withHeight(font.getHeight() * box.getHeight() * kGlyphFill / largest), text, 0.0f,
                             0.0f);
        outline = glyphs.getBoundingBox(0, -1, true);
    }
    // A left flag puts the glyph's left edge on the square's; other justifications centre it.
    // Vertically it is centred in both cases.
    const float x = justification.testFlags(juce::Justification::left) ? box.getX() - outline.getX()
                                                                         : box.getCentreX() - outline.getCentreX();
    glyphs.moveRangeOfGlyphs(0, -1, x, box.getCentreY() - outline.getCentreY());
    glyphs.draw(g);
}

} // namespace

// ================================================================================== the list

PresetResultList* PresetResultList::Create(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                           IPresetManager* presetManager)
{
    // A controller that exists but is not open yet passes this test. Controller() gives null until
    // it opens, which is why its users check the pointer.
    if (!CanReachBrowserController(presetManager))
        throw std::runtime_error(kNoControllerMessage);
    const ResultListAttributes attributes = GetResultListAttributes(node, name, context);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // The -1 stands for a missing attribute and makes GetFavoriteX place the square at the right
    // edge.
    const int favoriteX = UIBuilderUtils::GetOptionalIntAttribute("favorite-x", node, style, -1, context);
    auto* list = new PresetResultList(name, attributes, presetManager, favoriteX, GetCurrentProductIndex());
    list->repaint();
    return list;
}

// Base classes are constructed before members, so the base constructor receives the address of a
// row source that does not exist yet and may do no more than store it.
PresetResultList::PresetResultList(const std::string& name, const ResultListAttributes& attributes,
                                   IPresetManager* presetManager, int favoriteX, int productIndex)
    : ResultList(name, attributes, &mRowSource), mPresetManager(presetManager), mFavoriteX(favoriteX),
      mProductIndex(productIndex)
{
    // The list starts with one record without a name. It goes in before the callback is set, so no
    // layout runs during construction; the click code treats a nameless row as blank.
    mRowSource.Rows().push_back({});
    // Capturing this is sound because the row source is a member and cannot outlive the list.
    // SetRows reaches UpdateRows through this callback.
    mRowSource.SetOnChanged([this] { UpdateRows(); });
    SetDragEnabled(true);
    // The ratios add up to 0.88, not 1. The icons have no column of their own: their places come
    // from GetFavoriteX, GetSimilarX and the list's width.
    Columns().push_back(MakeColumn(0.5f, 0.02f));
    Columns().push_back(MakeColumn(0.38f, 0.02f));
    RegisterSignal<void()>("StartDraggingPreset", &mStartDraggingPreset);
    RegisterSignal<void(int)>("StartDraggingPresetList", &mStartDraggingPresetList);
    RegisterSignal<void()>("PresetDropped", &mPresetDropped);
    RegisterSignal<void()>("OpenRecommendation", &mOpenRecommendationSignal);
}

PresetResultList::~PresetResultList() = default;

// Asked afresh on each call instead of cached, so a controller that opens after the list was built
// is still found.
PresetBrowserController* PresetResultList::Controller() const
{
    return PeekBrowserController(mPresetManager);
}

// Claims one slot name and leaves the others to the base. The slot body runs inside Guarded, so an
// exception is logged here instead of travelling back into whoever emitted the signal.
bool PresetResultList::CreateSlot(const std::string& name)
{
    if (name == "OpenRecommendation")
    {
        RegisterSlot<void()>(name, std::function<void()>([this] {
                                 Guarded("OpenRecommendation", [this] { OpenRecommendation(); });
                             }));
        return true;
    }
    return ResultList::CreateSlot(name);
}

// Returns true when the call ran to its end and false when it threw; keyPressed relies on the
// difference. Nothing is rolled back, so what the call changed before the throw stays changed.
bool PresetResultList::Guarded(const char* what, const std::function<void()>& call)
{
    try
    {
        call();
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PresetResultList " + getName().toStdString() + " " + what + ": " + e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PresetResultList " + getName().toStdString() + " " + what + ": unknown error");
    }
    return false;
}

// The old rows are moved out first, so the layout started by the notification already sees the new
// ones, and the old vector is still whole while it runs.
void PresetResultList::SetRows(std::vector<SBrowserRow> rows)
{
    std::vector<SBrowserRow> old = std::exchange(mRowSource.Rows(), std::move(rows));
    mRowSource.NotifyRowsChanged();
    // A long list takes milliseconds to free: a message of its own, not the keystroke's.
    constexpr std::size_t kFreedLater = 10000;
    // The shared pointer lets the message's function object be copied without copying the rows.
    // With 9999 old rows the vector is freed on return from here; with 10000 it is freed once the
    // empty message has been handled.
    if (old.size() >= kFreedLater)
        juce::MessageManager::callAsync([freed = std::make_shared<std::vector<SBrowserRow>>(std::move(old))] {});
}

// Changes the mark without telling the listeners, so a controller can call it in answer to
// OnFavoriteToggled without starting a loop. Rows out of range are ignored.
void PresetResultList::SetRowFavorite(std::int32_t row, bool favorite)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mRowSource.Rows().size())
        return;
    SBrowserRow& record = mRowSource.Rows()[static_cast<std::size_t>(row)];
    // Needed for the exclusive-or below: it flips the flag, which gives the wanted state only when
    // the current one differs.
    if (record.Has(SBrowserRow::kFavorite) == favorite)
        return;
    record.mFlags ^= SBrowserRow::kFavorite;
    RepaintRowArea(row);
}

// The controller's port and the list share this method name. The qualified call picks the list's
// version; an unqualified one would call itself.
void PresetResultList::SelectRow(int row)
{
    ResultList::SelectRow(row);
}

void PresetResultList::ScrollToRow(int row)
{
    ResultList::ScrollToRow(row);
}

void PresetResultList::TakeKeyboardFocus()
{
    // JUCE expects a component to be on screen when it takes the focus. For a hidden list the
    // request is dropped, not kept for later.
    if (isShowing())
        grabKeyboardFocus();
}

// ---- Geometry ----

int PresetResultList::GetFavoriteX() const
{
    // Without the attribute the square is the last one in the row: width 300 and row height 20
    // give 280. A given value is in unscaled units, so 200 at scale 1.5 becomes 300.
    if (mFavoriteX == -1)
        return getWidth() - GetRowHeight();
    return static_cast<int>(GetScale() * static_cast<float>(mFavoriteX));
}

// The step is 0.8 of a row height, so the squares overlap slightly: with the favourite at 280 and
// height 20 this one starts at 264 and reaches 284. HandleRowClick tests the favourite first,
// which settles the shared strip.
int PresetResultList::GetSimilarX() const
{
    return static_cast<int>(static_cast<float>(GetFavoriteX()) - 0.8f * static_cast<float>(GetRowHeight()));
}

// Takes one row height off what the base computes for the column.
int PresetResultList::GetColumnWidth(int column) const
{
    return ResultList::GetColumnWidth(column) - GetRowHeight();
}

// Drawing and click handling both ask here, so the button cannot be clicked while it is not shown.
// Two selected rows hide it just as an empty selection does.
bool PresetResultList::HasSimilarButton() const
{
    return mProductIndex == kHostInstrumentProduct && mSelection.size() == 1;
}

// ---- Clicks ----

void PresetResultList::HandleRowClick(int kind)
{
    // The row and x were stored by the base when the click happened. The favourite square is tried
    // first, then the similar-presets square, and what is left goes to the base as an ordinary row
    // click.
    const int row = mClickedRow;
    const int h = GetRowHeight();
    const int fx = GetFavoriteX();
    const int sx = GetSimilarX();
    const bool validRow = row >= 0 && row < GetRowCount();
    // The rows may have been rewritten since the click: a row that is gone toggles nothing.
    if (validRow && fx < mClickX && mClickX < fx + h)
    {
        SBrowserRow& record = mRowSource.Rows()[static_cast<std::size_t>(row)];
        // A click on the square of a blank row is swallowed: it neither toggles nor falls through
        // to the base.
        if (record.mName.empty())
            return;
        // Flipped before the listeners hear of it, so they are given the new state, and a
        // SetRowFavorite call coming back with that state finds nothing to do.
        record.mFlags ^= SBrowserRow::kFavorite;
        const bool favorite = record.Has(SBrowserRow::kFavorite);
        RepaintRowArea(row);
        // The controller may rewrite the rows: nothing of the record is read after this.
        const std::vector<PresetBrowserResultList::IListener*> listeners(mBrowserListeners.begin(),
                                                                         mBrowserListeners.end());
        // Walks a copy, because a listener that removes itself during the call would invalidate
        // the set's iterator. One removed by another listener midway is still called, so it has to
        // outlive the round.
        for (PresetBrowserResultList::IListener* listener : listeners)
            listener->OnFavoriteToggled(row, favorite);
        return;
    }
    if (validRow && sx < mClickX && mClickX < sx + h && HasSimilarButton())
    {
        OpenRecommendation();
        return;
    }
    ResultList::HandleRowClick(kind);
}

// Rows are stacked from y = 0 at one fixed height, so row 3 at height 20 covers 60 to 80. A row of
// -1 falls above the component and repaints nothing.
void PresetResultList::RepaintRowArea(int row)
{
    const int h = GetRowHeight();
    repaint(0, row * h, getWidth(), h);
}

// The base handles the click before the listeners hear of it. They receive the flag as 1 for
// single and 0 otherwise.
void PresetResultList::NotifyRowClicked(int row, bool single)
{
    ResultList::NotifyRowClicked(row, single);
    const std::vector<PresetBrowserResultList::IListener*> listeners(mBrowserListeners.begin(),
                                                                     mBrowserListeners.end());
    for (PresetBrowserResultList::IListener* listener : listeners)
        listener->OnRowClicked(row, single ? 1 : 0);
}

// Listeners get the number of selected rows, not which ones; the row numbers go to the base alone.
void PresetResultList::NotifySelectionChanged(const std::vector<int>& rows)
{
    ResultList::NotifySelectionChanged(rows);
    const std::vector<PresetBrowserResultList::IListener*> listeners(mBrowserListeners.begin(),
                                                                     mBrowserListeners.end());
    for (PresetBrowserResultList::IListener* listener : listeners)
        listener->OnSelectionChanged(static_cast<std::int32_t>(rows.size()));
}

void PresetResultList::OpenRecommendation()
{
    // Clears the tooltip, but emits only if that signal was created.
    if (IsSignalCreated(BuiltInSignal::NewTooltipMessage))
        Emit(BuiltInSignal::NewTooltipMessage, std::string());
    // The connected handlers run inside this call and may change the selection. The scroll below
    // therefore reads the selection as they leave it, and puts its first row at the top of the
    // view.
    mOpenRecommendationSignal();
    if (!mSelection.empty() && GetViewport() != nullptr)
        GetViewport()->setViewPosition(0, GetRowY(mSelection.front()));
}

// ---- Mouse and keys ----

void PresetResultList::mouseMove(const juce::MouseEvent& event)
{
    // Runs outside the guard, so the base's own handling is done before the tooltip logic and does
    // not depend on it.
    ResultList::mouseMove(event);
    Guarded("mouseMove", [&] {
        const int h = GetRowHeight();
        const int sx = GetSimilarX();
        if (!mSelection.empty())
        {
            // Only the first selected row has a tooltip zone, the square at GetSimilarX. The edges
            // themselves do not count, as in HandleRowClick.
            const int top = GetRowY(mSelection.front());
            if (sx < event.x && event.x < sx + h && top < event.y && event.y < top + h)
            {
                mTooltipShown = true;
                Emit(BuiltInSignal::NewTooltipMessage, std::string(kSimilarTooltip));
                return;
            }
        }
        // The flag limits clearing to the first move after leaving the square; later moves
        // elsewhere send no further empty messages.
        if (mTooltipShown)
        {
            mTooltipShown = false;
            Emit(BuiltInSignal::NewTooltipMessage, std::string());
        }
    });
}

void PresetResultList::mouseUp(const juce::MouseEvent& event)
{
    if (IsDragging())
    {
        // Guarded so that a throwing drop handler cannot keep the base call below from ending the
        // drag.
        Guarded("mouseUp", [this] { mPresetDropped(); });
        // The base clears its dragging flag and does nothing else.
    }
    ResultList::mouseUp(event);
}

bool PresetResultList::keyPressed(const juce::KeyPress& key)
{
    // Set from inside the guarded call. Keys are offered in a fixed order: Tab to the search bar,
    // then the controller, then the base list.
    bool consumed = false;
    const bool handled = Guarded("keyPressed", [&] {
        const juce::ModifierKeys mods = key.getModifiers();
        // Shift is left out on purpose of the test, so Shift+Tab goes to the search bar just like
        // Tab.
        const bool plainOrShift = !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
        if (key.getKeyCode() == juce::KeyPress::tabKey && plainOrShift && mSearchBar != nullptr)
        {
            // A hidden search bar gets no focus, yet the key still counts as used, so Tab does not
            // go on to the controller or the base.
            if (mSearchBar->isShowing())
                mSearchBar->grabKeyboardFocus();
            consumed = true;
            return;
        }
        PresetBrowserController* controller = Controller();
        // The controller is given the key code without modifiers, and what it accepts does not
        // reach the list's own key handling.
        if (controller != nullptr && controller->HandlePlaylistKey(key.getKeyCode()))
        {
            consumed = true;
            return;
        }
        consumed = ResultList::keyPressed(key);
    });
    // A key whose handling failed was still meant for the list.
    return handled ? consumed : true;
}

// ---- Dragging out ----

void PresetResultList::StartDrag(juce::DragAndDropContainer* container, const juce::Image& image,
                                 juce::Point<int> offset)
{
    const std::vector<int>& dragged = GetDraggedRows();
    // A drag whose first row has an empty first cell, such as the blank starting row, stops here
    // with no signal sent.
    if (dragged.empty() || container == nullptr || mRows->GetCell(dragged.front(), 0).empty())
        return;
    // JUCE drags only what a held mouse drags; an event made up by a test or a script starts no drag window.
    const juce::MouseInputSource* mouse = juce::Desktop::getInstance().getDraggingMouseSource(0);
    // The false keeps the drag from going to other JUCE windows. The signals and listener calls
    // that follow do not depend on whether a drag was started here.
    if (mouse != nullptr && mouse->isDragging())
        container->startDragging(juce::var(kDragDescription), this, juce::ScaledImage(image), false, &offset);
    // Three dragged rows send this signal with 3 and nothing more; one row still in range sends it
    // with 1 and then the single-preset signal too.
    mStartDraggingPresetList(static_cast<int>(dragged.size()));
    if (dragged.size() == 1 && dragged.front() < GetRowCount())
        mStartDraggingPreset();
    const std::vector<PresetBrowserResultList::IListener*> listeners(mBrowserListeners.begin(),
                                                                     mBrowserListeners.end());
    // Listeners learn the first dragged row only.
    for (PresetBrowserResultList::IListener* listener : listeners)
        listener->OnRowsDragged(dragged.front());
}

// Counts rows, not readable presets: GetDraggedPresets may return fewer, since it skips rows it
// cannot use.
int PresetResultList::GetDraggedPresetCount() const
{
    return static_cast<int>(GetDraggedRows().size());
}

std::vector<PresetData> PresetResultList::GetDraggedPresets() const
{
    std::vector<PresetData> presets;
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return presets;
    // List row numbers index the controller's rows directly, so both must be in the same order.
    // The range check below covers a model that has become shorter than the list.
    const std::vector<PresetRow>& entries = controller->GetModel().mRows;
    for (const int row : GetDraggedRows())
    {
        if (row < 0 || static_cast<std::size_t>(row) >= entries.size())
            continue;
        const PresetRow& entry = entries[static_cast<std::size_t>(row)];
        // A row lacking a name or a pack does not identify a preset and is passed over without a
        // log entry.
        if (entry.mId.mName.empty() || entry.mId.mPack.empty())
            continue;
        PresetData preset;
        // The file is read at this point, on each call. One failure costs that preset alone: it is
        // logged and the rest are still returned.
        if (!PresetData::ReadPresetFile(entry.mFilePath, preset, true, true))
        {
            VLOG(LogChannel::kInternal, CLog::kError, "Preset " + entry.mFilePath + " could not be read");
            continue;
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

// Gives a path only for a drag of exactly one row; an empty string covers several rows, no
// controller and a row outside the model. The file itself is not opened.
std::string PresetResultList::GetDraggedPresetPath() const
{
    const std::vector<int>& dragged = GetDraggedRows();
    PresetBrowserController* controller = Controller();
    if (dragged.size() != 1 || controller == nullptr)
        return std::string();
    const std::vector<PresetRow>& entries = controller->GetModel().mRows;
    const int row = dragged.front();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size())
        return std::string();
    return entries[static_cast<std::size_t>(row)].mFilePath;
}

// ---- Presets dragged back from a playlist ----

bool PresetResultList::isInterestedInDragSource(const SourceDetails& details)
{
    // Drags started by this list carry kDragDescription, so it does not accept its own rows as a
    // drop.
    return details.description.toString() == kPlaylistDragDescription;
}

void PresetResultList::itemDragEnter(const SourceDetails&)
{
    mDragOver = true;
}

void PresetResultList::itemDragMove(const SourceDetails& details)
{
    Guarded("itemDragMove", [&] {
        // No row is rewritten as a preview: a row shows and loads only its own preset.
        const int h = GetRowHeight();
        const int y = details.localPosition.y;
        // With height 20 and ten rows, y = 45 gives row 2 and y = 500 gives row 9. The inner max
        // keeps the upper bound at 0 for an empty list, since std::clamp requires bounds in order.
        const int hovered = y < 0 ? 0 : std::clamp(y / h, 0, std::max(0, GetRowCount() - 1));
        if (hovered != mHoveredRow)
        {
            // The old row has to be repainted before its number is overwritten, or its highlight
            // would stay on screen.
            RepaintRowArea(mHoveredRow);
            mHoveredRow = hovered;
            RepaintRowArea(hovered);
        }
        // The drag position is relative to the list, so the scroll offset is subtracted: y = 450
        // with the view at 400 is 50 in the viewport. At row height 20 scrolling begins within 40
        // pixels of an edge, at up to 10 pixels a call.
        if (juce::Viewport* viewport = GetViewport())
            viewport->autoScroll(details.localPosition.x - viewport->getViewPositionX(),
                                 details.localPosition.y - viewport->getViewPositionY(), 2 * h, h / 2);
    });
}

void PresetResultList::itemDropped(const SourceDetails& details)
{
    // Cleared outside the guard, so the flag is down even when the removal below throws.
    mDragOver = false;
    // Rows dragged out of the playlists are removed from them, after the list's question.
    Guarded("itemDropped", [&] {
        // The source is held weakly and may be gone by the time of the drop. A null or a component
        // of another type makes the cast fail, and nothing is deleted.
        if (auto* playlists = dynamic_cast<BrowserViews::PlaylistComponent*>(details.sourceComponent.get()))
            playlists->DeleteCurrentSelection();
    });
}

// ---- Building and drawing ----

void PresetResultList::InitAfterAllGUILoaded(juce::Component* root)
{
    ResultList::InitAfterAllGUILoaded(root);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    // A root of another type and a missing child both end as null, and then as the exception
    // below; keyPressed needs this pointer for Tab.
    mSearchBar = smartRoot != nullptr ? smartRoot->GetChildByName("searchbar", true) : nullptr;
    if (mSearchBar == nullptr)
        throw CException("[PresetBrowserResultList] cannot find searchbar", __FILE__, __LINE__);
}

void PresetResultList::Draw(juce::Graphics& g)
{
    // The base paints first, so the icons lie on top of its row contents.
    ResultList::Draw(g);
    if (!IsReady())
        return;
    const int w = getWidth();
    const int h = GetRowHeight();
    const int fx = GetFavoriteX();
    const int sx = GetSimilarX();
    const juce::Font rowFont = GetRowFont();
    const juce::Font icons = GetResultListFont(kIconFont);
    const float fontHeight = rowFont.getHeight();
    const juce::Rectangle<int> clip = g.getClipBounds();
    const std::vector<SBrowserRow>& rows = mRowSource.Rows();
    // The end is exclusive and capped by the row vector, because the visible range could reach
    // past the last record.
    const int last = std::min(GetLastVisibleRow(), static_cast<int>(rows.size()));
    for (int row = GetFirstVisibleRow(); row < last; ++row)
    {
        const int top = row * h;
        // RepaintRowArea often asks for a single row, so rows outside the clip are skipped before
        // any glyph is laid out.
        if (!juce::Rectangle<int>(0, top, w, h).intersects(clip))
            continue;
        const SBrowserRow& record = rows[static_cast<std::size_t>(row)];
        const bool selected = IsSelected(row);
        const bool hovered = row == mHoveredRow;
        // Selection wins over hover, and the current row is coloured like a hovered one.
        const juce::Colour colour = selected ? GetActiveTextColour()
                                    : (hovered || row == mCurrentRow) ? GetHoverTextColour()
                                                                      : GetTextColour();
        g.setColour(colour);
        if (mProductIndex == kHostInstrumentProduct && !record.mName.empty() && record.Has(SBrowserRow::kTwoPart))
        {
            // Two overlapping circles mark the row. At height 30 with sx = 264, d is 10, the first
            // circle starts at x = 249 and the second 6.5 further left, so they overlap by 3.5.
            const float d = static_cast<float>(h) / 3.0f;
            const float y = static_cast<float>(top) + (static_cast<float>(h) - d) / 2.0f;
            const float x = static_cast<float>(static_cast<int>(sx - 0.5 * h));
            g.drawEllipse(x, y, d, d, 1.0f);
            g.drawEllipse(x - 0.65f * d, y, d, d, 1.0f);
        }
        if (record.Has(SBrowserRow::kFeatured))
            DrawGlyph(g, kFeaturedGlyph, icons.withHeight(fontHeight * 1.3f), {w / 2 - h, top, h, h},
                      juce::Justification::centredLeft);
        const juce::Font favoriteFont = icons.withHeight(fontHeight * 2.3f);
        if (record.Has(SBrowserRow::kFavorite))
            DrawGlyph(g, kFavoriteGlyph, favoriteFont, {fx, top, h, h}, juce::Justification::centred);
        else if (hovered)
        {
            // Alpha 0x33 is 51 of 255, a fifth of full strength, so the hint on a hovered row
            // stays fainter than a real favourite.
            g.setColour(GetHoverTextColour().withAlpha(static_cast<std::uint8_t>(0x33)));
            DrawGlyph(g, kNotFavoriteGlyph, favoriteFont, {fx, top, h, h}, juce::Justification::centred);
        }
        if (selected && HasSimilarButton())
        {
            // Set again because the hover branch above may have left its faint colour in the
            // graphics context.
            g.setColour(GetActiveTextColour());
            DrawGlyph(g, kSimilarGlyph, icons.withHeight(fontHeight * 1.5f), {sx, top, h, h},
                      juce::Justification::centred);
        }
    }
}

// ================================================================================== the header

PresetResultListHeader* PresetResultListHeader::Create(XmlNode* node, const std::string& name,
                                                       XmlBuildContext& context)
{
    return new PresetResultListHeader(name, GetResultListAttributes(node, name, context), GetCurrentProductIndex());
}

std::vector<std::string> PresetResultListHeader::SecondColumnOptions(int productIndex)
{
    // The variants share their order, so an option keeps its position in each: Type 0, Designer 1,
    // Bank 2, and Instrument 3 for the host instrument alone.
    if (productIndex == kHostInstrumentProduct)
        return {"Type", "Designer", "Bank", "Instrument"};
    if (IsTypeAndDesignerOnly(productIndex))
        return {"Type", "Designer"};
    return {"Type", "Designer", "Bank"};
}

// The plural starts above one, and the selected part appears from two rows on: (1, 1) gives "1
// preset", (3, 12) gives "12 presets ( 3 selected )".
std::string PresetResultListHeader::CountText(std::int64_t selected, std::int64_t total)
{
    const auto number = [](std::int64_t n) { return FormatNumber(static_cast<double>(n), NumberFormat::kFixed, 0); };
    std::string text = number(total) + " preset" + (total > 1 ? "s" : "");
    if (selected > 1)
        text += " ( " + number(selected) + " selected )";
    return text;
}

// The colour is changed on a copy inside the initialiser, because the base needs its attributes
// before this constructor's body runs. The caller's object is left as it was.
PresetResultListHeader::PresetResultListHeader(const std::string& name, const ResultListAttributes& attributes,
                                               int productIndex)
    : ResultListHeader(name, [&] {
          // Column captions are drawn grey.
          ResultListAttributes grey = attributes;
          grey.headerColour = attributes.greyTextColour;
          return grey;
      }())
{
    const std::vector<std::string> options[] = {{"Featured", "Name"}, SecondColumnOptions(productIndex)};
    for (const std::vector<std::string>& list : options)
    {
        ResultListColumn column = MakeColumn(0.5f, 0.06f);
        column.options = list;
        // The first option is the starting caption, so the columns open as "Featured" and "Type".
        column.optionText = list.front();
        Columns().push_back(column);
    }
    // Subscribes the header to its own base, whose option and sort events then arrive in
    // OnColumnOptionChanged and OnSortChanged.
    AddListener(this);
}

PresetResultListHeader::~PresetResultListHeader()
{
    // The button was given a pointer to this header, which must be withdrawn before the header
    // goes. It is null when the children were not loaded.
    if (mFavButton != nullptr)
        mFavButton->RemoveListener(this);
}

void PresetResultListHeader::SetCounts(std::int64_t selected, std::int64_t total)
{
    SetCountText(CountText(selected, total));
}

void PresetResultListHeader::SetFavoritesOnly(bool on)
{
    // Before the button has been found the request is dropped, not remembered.
    if (mFavButton != nullptr)
        mFavButton->SetToggleState(on, false);
}

void PresetResultListHeader::SwitchOffFavorites()
{
    SetFavoritesOnly(false);
}

void PresetResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    // The button is found by a name derived from the header's: a header called "Results" needs a
    // child called "Results Fav Button", otherwise loading fails with the exception below.
    const std::string name = getName().toStdString() + " Fav Button";
    mFavButton = dynamic_cast<Button*>(GetChildByName(name, true));
    if (mFavButton == nullptr)
        throw CException("PRL component is missing : " + name, __FILE__, __LINE__);
    mFavButton->AddListener(this);
}

void PresetResultListHeader::InitAfterAllGUILoaded(juce::Component* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    mMessagePopup = smartRoot != nullptr ? dynamic_cast<MessagePopup*>(smartRoot->GetChildByName("MessagePopup", true))
                                         : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
}

void PresetResultListHeader::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // The null test matters while mFavButton is itself null: comparing the two alone would then
    // take a null component for the button.
    if (component == nullptr || component != mFavButton)
    {
        ResultListHeader::onSmartComponentClicked(component, event);
        return;
    }
    try
    {
        // The header does not flip the button; it passes on the state the button reports at this
        // moment.
        const bool on = mFavButton->GetToggleState();
        const std::vector<PresetBrowserResultListHeader::IListener*> listeners(mBrowserListeners.begin(),
                                                                               mBrowserListeners.end());
        for (PresetBrowserResultListHeader::IListener* listener : listeners)
            listener->OnFavoritesFirstChanged(on);
        repaint();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "PresetResultListHeader " + getName().toStdString() + ": " + e.what());
    }
}

void PresetResultListHeader::OnColumnOptionChanged(int column, std::uint64_t option)
{
    const std::vector<PresetBrowserResultListHeader::IListener*> listeners(mBrowserListeners.begin(),
                                                                           mBrowserListeners.end());
    // The option number is narrowed from 64 to 32 bits for the listeners.
    for (PresetBrowserResultListHeader::IListener* listener : listeners)
        listener->OnColumnKindChanged(column, static_cast<std::int32_t>(option));
}

void PresetResultListHeader::OnSortChanged(int column, std::uint64_t option, bool descending)
{
    const std::vector<PresetBrowserResultListHeader::IListener*> listeners(mBrowserListeners.begin(),
                                                                           mBrowserListeners.end());
    // The direction is inverted on the way out: listeners receive true for ascending, while the
    // base reports true for descending.
    for (PresetBrowserResultListHeader::IListener* listener : listeners)
        listener->OnSortRequested(column, static_cast<std::int32_t>(option), !descending);
}

} // namespace Velquin::JuceVelquinLib
