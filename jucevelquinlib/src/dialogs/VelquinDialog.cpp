/*
 * Opens a component in a desktop window of its own and reports how that showing ended. ShowModal
 * and ShowNonModal both build the window in OpenWindow and hand it to AsyncPopups. A modal showing
 * ends when the window's modal state is exited, which runs a lambda that stores the editor texts,
 * closes the window and answers; a non-modal one ends when its window turns invisible, which posts
 * a message that closes it. mShowingModal tells the two paths apart, and mShowings lets the answer
 * of a replaced window be dropped. Buttons, editors and labels are raw pointers that the
 * destructor deletes.
 */
#include "jucevelquinlib/src/dialogs/VelquinDialog.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Becomes part of the text of each CException thrown here, as in "required not
// defined(dialogs/VelquinDialog:" followed by the line.
constexpr char kSource[] = "dialogs/VelquinDialog";
constexpr int kEditorHeight = 25;
constexpr int kNameLength = 32;

// C atoi's reading: leading blanks, a sign and digits; anything else gives 0.
std::int32_t LeadingInteger(const XmlAttribute* attribute)
{
    // An absent attribute reads as 0, the same as text without leading digits.
    if (attribute == nullptr)
        return 0;
    const std::string text = AttributeText(attribute);
    // Reading stops at the first character that is no digit, so "40abc" gives 40.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long has 64 bits, "3000000000" fits it but not the result; the clamp makes it
    // 2147483647 instead of letting the cast wrap.
    return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- TempDialog ----

VelquinDialog::TempDialog::TempDialog(const juce::String& title, juce::Colour background, VelquinDialog* owner,
                                      bool alwaysOnTop)
    : juce::DialogWindow(title, background, true, false), mOwner(owner)
{
    // With a title bar drawn by JUCE the window has a bar area for paint to fill and a close
    // button component.
    setUsingNativeTitleBar(false);
    if (alwaysOnTop)
        setAlwaysOnTop(true);
}

// Skips DocumentWindow's own painting and draws the bar here, with the title on the left, no icon
// and 6 pixels kept free at each end.
void VelquinDialog::TempDialog::paint(juce::Graphics& g)
{
    juce::ResizableWindow::paint(g);
    const juce::Rectangle<int> bar = getTitleBarArea();
    juce::Graphics::ScopedSaveState state(g);
    // The clip comes before the new origin because `bar` is in window coordinates; the look and
    // feel then draws from 0, 0.
    g.reduceClipRegion(bar);
    g.setOrigin(bar.getPosition());
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, bar.getWidth(), bar.getHeight(), 6,
                                                std::max(bar.getWidth() - 12, 1), nullptr, true);
}

// Closes nothing itself: Hide exits the modal state with kClosed or hides the window, and the
// showing's own path does the rest.
void VelquinDialog::TempDialog::closeButtonPressed()
{
    if (mOwner != nullptr)
        mOwner->Hide(std::string());
}

bool VelquinDialog::TempDialog::escapeKeyPressed()
{
    // The window hides itself: a modal showing ends with JUCE's default result 0, without Hide.
    setVisible(false);
    // The key counts as used. For a non-modal showing the hiding above reaches
    // componentVisibilityChanged, which closes the dialog.
    return true;
}

void VelquinDialog::TempDialog::resized()
{
    // Not the dialog window's own: it makes Escape a shortcut of the close button, which would end the
    // dialog a second time, through Hide, after escapeKeyPressed.
    juce::DocumentWindow::resized();
}

// ---- VelquinDialog ----

void VelquinDialog::Panel::SetFill(juce::Colour colour)
{
    mBackgroundColour = colour;
    repaint();
}

VelquinDialog::VelquinDialog(const std::string& name, int width, int height, juce::Component* centreAround,
                             bool alwaysOnTop)
    : SmartComponent(name),
      mTitle(name),
      mDescription("DialogDescription", juce::String()),
      mCentreAround(centreAround),
      mTransparentPanel(name + "_TransparentPanel"),
      mAlwaysOnTop(alwaysOnTop)
{
    // Registered by address: whoever looks the signal up gets a pointer to mClosePressed and
    // connects to the member itself.
    RegisterSignal<void()>("ButtonClosePressed", &mClosePressed);
    setBounds(getX(), getY(), width, height);
    mDescription.setVisible(true);
    addChildComponent(mDescription);
}

VelquinDialog::~VelquinDialog()
{
    // Quietly: nothing listening is told of a dialog that goes.
    DetachWindow();
    // The panel is a member of the dialog but a child of another component, so it has to leave
    // that component's list here.
    if (mPanelParent != nullptr)
        mPanelParent->removeChildComponent(&mTransparentPanel);
    // A JUCE parent does not own its children, so the dialog deletes them; each deleted component
    // leaves its parent by itself.
    for (EditorEntry& entry : mEditors)
    {
        entry.editor->removeListener(this);
        delete entry.editor;
    }
    for (ButtonEntry& entry : mButtons)
    {
        entry.button->removeListener(this);
        delete entry.button;
    }
    for (juce::Label* label : mLabels)
        delete label;
}

VelquinDialog* VelquinDialog::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlAttribute* title = node->first_attribute("window-title");
    if (title == nullptr)
        throw CException(std::string("Attribute (") + "window-title" + ") required not defined", kSource, __LINE__);
    // Held by a unique_ptr so that an exception while the attributes are read deletes the half-set
    // dialog. The name stays the component's name; only the title shown in the window is replaced
    // below.
    auto dialog = std::make_unique<VelquinDialog>(name, 0, 0, context.mRootComponent, !context.mStandalone);
    dialog->mTitle = AttributeText(title);
    // A tag without these two attributes gets 0 for both, not the member defaults of 100 and 128.
    dialog->mEditPadding = LeadingInteger(node->first_attribute("padding-w"));
    dialog->mEditLength = LeadingInteger(node->first_attribute("edit-length"));
    // True gives black at about half opacity, false a fully transparent fill; in both cases the
    // panel still covers the parent.
    if (const XmlAttribute* darkening = node->first_attribute("darkening-parent"))
        dialog->SetBackdrop(GetBoolAttributeWithConstants(darkening, name, context.mNumberConstants)
                                ? juce::Colour(0x7F000000u)
                                : juce::Colour(0x00FFFFFFu));
    // Without the attribute the dialog stays modal, the member's default.
    if (const XmlAttribute* modal = node->first_attribute("modal"))
        dialog->mModal = GetBoolAttributeWithConstants(modal, name, context.mNumberConstants);
    // The caller becomes the owner.
    return dialog.release();
}

void VelquinDialog::SetBackdrop(juce::Colour colour)
{
    mTransparentPanel.SetFill(colour);
}

void VelquinDialog::UpdateAfterChildrenLoading()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() +
                             " should be a smartcomponent",
                         kSource, __LINE__);
    // Remembered because showing moves the dialog into its window, after which getParentComponent
    // no longer leads here. While this is null, the dialog shows without a panel.
    mPanelParent = parent;
    // Position -1 puts the panel in front of the parent's other children; it stays hidden until
    // OpenWindow sizes and shows it.
    parent->addChildComponent(mTransparentPanel, -1);
    // Declared in the editor, it shows only in its own window.
    juce::Component::setVisible(false);
}

void VelquinDialog::AddButton(const juce::String& text, Callback callback)
{
    auto* button = new juce::TextButton(text);
    button->setButtonText(text);
    button->addListener(this);
    // The position in this vector is the result a modal showing ends with, so the order of the
    // AddButton calls matters to callers.
    mButtons.push_back(ButtonEntry{button, std::move(callback)});
    addAndMakeVisible(button);
    // The row is right-aligned, so a new button moves the earlier ones: in a width of 300 the
    // first goes from x 200 to 100 when a second is added.
    UpdateChildrenBounds();
}

void VelquinDialog::AddTextEditor(const std::string& name, const std::string& labelText,
                                  const std::string& initialText, Callback callback)
{
    auto* editor = new juce::TextEditor(juce::String::fromUTF8(name.c_str()), 0);
    addAndMakeVisible(editor);
    editor->setWantsKeyboardFocus(true);
    mEditLength = kNameLength;
    editor->setInputRestrictions(kNameLength, juce::String());
    // The listener is there before the text is set with notification on, so a non-empty initial
    // text also reaches the callback. JUCE posts that notice, and by its delivery the editor is in
    // mEditors.
    editor->addListener(this);
    editor->setText(juce::String::fromUTF8(initialText.c_str()), true);
    // Only the height lasts: UpdateChildrenBounds sets position and width anew but keeps each
    // editor's height.
    editor->setBounds(editor->getX(), editor->getY(), getWidth() - 2 * mEditPadding, kEditorHeight);
    editor->setSelectAllWhenFocused(true);

    const juce::String labelName = juce::String::fromUTF8(labelText.c_str());
    auto* label = new juce::Label(labelName, labelName);
    // An attached label follows its editor, so the layout code places editors only.
    label->attachToComponent(editor, true);
    label->setVisible(true);
    addChildComponent(label);
    mLabels.push_back(label);

    // The three vectors grow together, one element per editor, so an index means the same editor
    // in each.
    mEditorOrder.push_back(editor);
    mEditors.push_back(EditorEntry{editor, std::move(callback)});
    mSkipValidation.push_back(false);
    UpdateChildrenBounds();
}

void VelquinDialog::SetDescription(const juce::String& text, int height)
{
    mDescription.setText(text, juce::dontSendNotification);
    // For a dialog 130 high this gives 130 - 32 - 5 = 93.
    if (height == -1)
        height = getHeight() - mButtonRowHeight - mVerticalMargin;
    mDescription.setBounds(mHorizontalMargin, mVerticalMargin, getWidth() - 2 * mHorizontalMargin, height);
    // An empty description keeps its position but loses its height, so the first editor moves up
    // to y = 5 + 0 + 5 = 10.
    if (text.isEmpty())
        mDescription.setSize(0, 0);
    UpdateChildrenBounds();
}

void VelquinDialog::SetDescriptionBold(const juce::String& text)
{
    SetDescription(text, 30);
    const juce::Font font = mDescription.getFont();
    const juce::Font bold = font.boldened();
    if (!(bold == font))
        mDescription.setFont(bold);
    // Colour and bold font outlast this call: SetDescription changes only text and bounds.
    mDescription.setColour(juce::Label::textColourId, juce::Colour(0xFFFF0000u));
    mDescription.setVisible(true);
}

void VelquinDialog::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const int width = getWidth();
    const int height = getHeight();
    const int count = static_cast<int>(mButtons.size());
    // Also keeps the division by `count` below from meeting a zero.
    if (count > 0)
    {
        int buttonWidth = 80;
        // Three buttons in 300 need exactly 300 and keep 80; four would need 400 and shrink to 300
        // / 4 - 20 = 55.
        if ((mButtonSpacing + 80) * count > width)
            buttonWidth = width / count - mButtonSpacing;
        const int y = height - mButtonRowHeight + mVerticalMargin;
        // Each slot is a button followed by its spacing, counted from the right edge. Visibility
        // is not looked at, so a hidden button keeps its slot.
        for (int i = 0; i < count; ++i)
            mButtons[static_cast<std::size_t>(i)].button->setBounds(
                width - (mButtonSpacing + buttonWidth) * (count - i), y, buttonWidth,
                mButtonRowHeight - 2 * mVerticalMargin);
    }
    int y = mDescription.getY() + mDescription.getHeight() + mVerticalMargin;
    for (juce::TextEditor* editor : mEditorOrder)
    {
        editor->setBounds(mEditPadding, y, width - 2 * mEditPadding, editor->getHeight());
        y += editor->getHeight() + mVerticalMargin;
    }

    // Inside its window the window places it.
    juce::Component* parent = getParentComponent();
    if (parent != nullptr && parent == mWindow.get())
        return;
    juce::Rectangle<int> area;
    if (parent != nullptr)
        area = parent->getLocalBounds();
    else if (const juce::Displays::Display* display =
                 juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
        area = display->userArea;
    // Relative to the parent's own corner: a 300 by 130 dialog in a 400 by 300 parent lands at 50,
    // 85.
    setTopLeftPosition(juce::roundToInt(area.getWidth() * 0.5) - width / 2,
                       juce::roundToInt(area.getHeight() * 0.5) - height / 2);
}

// A modal showing started here has no result callback; the values are still stored for
// GetAttributeValue.
void VelquinDialog::Show(const std::string&)
{
    if (mModal)
        ShowModal(nullptr);
    else
        ShowNonModal();
}

void VelquinDialog::OpenWindow(juce::Colour background)
{
    // One window at a time: an open one goes first, with its "IsNotVisible".
    CloseWindow();
    ++mShowings;
    if (mPanelParent != nullptr)
    {
        // Sized at each showing, since the parent may have been resized after the last one.
        mTransparentPanel.setBounds(mTransparentPanel.getX(), mTransparentPanel.getY(), mPanelParent->getWidth(),
                                    mPanelParent->getHeight());
        mTransparentPanel.setVisible(true);
        mTransparentPanel.toFront(false);
    }
    mWindow = std::make_unique<TempDialog>(juce::String(), background, this, mAlwaysOnTop);
    mWindow->addComponentListener(this);
    setVisible(true);
    // Makes the window fit the dialog without owning it, so deleting the window leaves the dialog
    // alive. It also takes the dialog out of its previous parent.
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(juce::String::fromUTF8(mTitle.c_str()));
    // Needs the window's final size, so it follows the content.
    mWindow->centreAroundComponent(mCentreAround, mWindow->getWidth(), mWindow->getHeight());
}

juce::Component* VelquinDialog::Anchor() const
{
    return mCentreAround != nullptr ? mCentreAround : mPanelParent;
}

void VelquinDialog::ShowModal(ResultCallback onResult)
{
    OpenWindow(juce::Colour(kDefaultWindowColour));
    mShowingModal = true;
    // Replaces the callback of a showing that was still open; that one gets no answer.
    mOnResult = std::move(onResult);
    const std::uint64_t showing = mShowings;
    AsyncPopups::ShowWindow(*this, *mWindow, Anchor(), true, [this, showing](int result) {
        // The answer of an older showing, whose window a newer one replaced.
        if (showing != mShowings)
            return;
        // Stored first, so that the result callback can read the texts through GetAttributeValue.
        StoreValues();
        CloseWindow();
        // Moved to a local because the callback may show the dialog again, which sets mOnResult,
        // or delete the dialog; no member is used after the call.
        const ResultCallback answer = std::move(mOnResult);
        mOnResult = nullptr;
        if (answer)
            answer(result);
    });
    Emit(BuiltInSignal::IsVisible);
    if (!mEditors.empty())
        grabKeyboardFocus();
}

void VelquinDialog::ShowNonModal()
{
    OpenWindow(AColour::Instance().GetColour(kWindowBg));
    mShowingModal = false;
    mOnResult = nullptr;
    AsyncPopups::ShowWindow(*this, *mWindow, Anchor(), false, nullptr);
    // On top whatever mAlwaysOnTop says.
    mWindow->setAlwaysOnTop(true);
    Emit(BuiltInSignal::IsVisible);
    if (!mEditors.empty())
        grabKeyboardFocus();
}

bool VelquinDialog::DetachWindow()
{
    if (mWindow == nullptr)
        return false;
    // Taken out of the member first, so code that runs during the teardown already finds no
    // window; it is deleted on return.
    const std::unique_ptr<TempDialog> window = std::move(mWindow);
    // Without this, taking the window down could look like the user closing it.
    window->removeComponentListener(this);
    window->removeFromDesktop();
    window->clearContentComponent();
    // The qualified calls run no override of setVisible, which keeps the destructor's use of this
    // method silent.
    mTransparentPanel.juce::Component::setVisible(false);
    juce::Component::setVisible(false);
    return true;
}

void VelquinDialog::CloseWindow()
{
    // A second call finds no window, so each showing is reported closed once.
    if (DetachWindow())
        Emit(BuiltInSignal::IsNotVisible);
}

void VelquinDialog::Hide(const std::string&)
{
    setVisible(false);
    // Emitted even when no window is open, because the check comes after it.
    mClosePressed();
    if (mWindow == nullptr)
        return;
    if (mShowingModal)
    {
        // The parent is the window here. JUCE delivers the result later, so the window still
        // exists when Hide returns.
        if (getParentComponent() != nullptr)
            getParentComponent()->exitModalState(kClosed);
        return;
    }
    mWindow->setVisible(false);
    if (juce::Component* content = mWindow->getContentComponent())
        content->setVisible(false);
}

void VelquinDialog::componentVisibilityChanged(juce::Component& component)
{
    if (mShowingModal || mWindow == nullptr || &component != mWindow.get() || mWindow->isVisible())
        return;
    StoreValues();
    // Posted rather than closed at once: the window is still inside its own setVisible and must
    // not be deleted under it. JUCE drops the message if the dialog is gone by then.
    postMessage(new CloseNonModalMessage());
}

void VelquinDialog::handleMessage(const juce::Message& message)
{
    // A modal showing opened since the message was posted is left alone.
    if (dynamic_cast<const CloseNonModalMessage*>(&message) != nullptr && !mShowingModal)
        CloseWindow();
}

bool VelquinDialog::RunCallback(const Callback& callback, const char* what)
{
    if (!callback)
        return false;
    try
    {
        return callback(this);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, what, " of dialog ", getName().toStdString(), " failed: ", e.what());
        // Counts as a refusal, so a modal dialog stays open after a failed button callback.
        return false;
    }
}

void VelquinDialog::ClickButton(std::size_t index)
{
    // The callback may delete the dialog, so this is checked before any member is used again.
    const juce::Component::SafePointer<VelquinDialog> alive(this);
    const Callback callback = mButtons[index].callback; // the callback may change the buttons
    const bool ends = RunCallback(callback, "button");
    if (alive == nullptr || !ends)
        return;
    // Only a modal window ends: a non-modal one has no modal state.
    if (juce::Component* parent = getParentComponent(); parent != nullptr && parent->isCurrentlyModal(false))
        parent->exitModalState(static_cast<int>(index));
}

void VelquinDialog::buttonClicked(juce::Button* button)
{
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].button == button)
        {
            ClickButton(i);
            // Leaves at once, since the click may have changed the buttons or deleted the dialog.
            return;
        }
}

// Serves the editors: text changes, Return and Escape all end up here, and the callback is not
// told which it was. Its return value is ignored, so an editor's callback does not end the dialog
// by returning true.
void VelquinDialog::OnDialogButtonClicked(juce::Component* component)
{
    const juce::Component::SafePointer<VelquinDialog> alive(this);
    for (std::size_t i = 0; i < mEditors.size() && alive != nullptr; ++i)
        if (mEditors[i].editor == component)
        {
            const Callback callback = mEditors[i].callback;
            RunCallback(callback, "text editor");
        }
}

void VelquinDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    OnDialogButtonClicked(&editor);
}

void VelquinDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    OnDialogButtonClicked(&editor);
}

void VelquinDialog::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    OnDialogButtonClicked(&editor);
}

void VelquinDialog::StoreValues()
{
    // Two editors of the same name share one entry and the later one wins; entries from earlier
    // showings stay until overwritten.
    for (const EditorEntry& entry : mEditors)
        mValues[entry.editor->getName().toStdString()] = entry.editor->getText().toStdString();
}

std::string VelquinDialog::GetAttributeValue(const std::string& name) const
{
    // Looks at stored texts only, so what is typed in an open dialog appears here after the next
    // StoreValues.
    const auto found = mValues.find(name);
    if (found != mValues.end())
        return found->second;
    VLOG(LogChannel::kGui, CLog::kError, VLOG_CALLSITE,
         "Attribute " + name + " not found for dialog " + getName().toStdString());
    return std::string();
}

} // namespace Velquin::JuceVelquinLib
