// JUCE's browser is compiled in for this file only (see jucevelquinlib/CMakeLists.txt).
#include "jucevelquinlib/src/widgets/WebBrowser.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"

#include <juce_gui_extra/juce_gui_extra.h>

#if !JUCE_WEB_BROWSER
#error "WebBrowser.cpp needs JUCE_WEB_BROWSER=1"
#endif

namespace Velquin::JuceVelquinLib {

// Passes JUCE's page callbacks on to the owning WebBrowser, which emits them as signals. The owner
// pointer is not owning and may be null, so each forwarding callback checks it.
class VelquinWebBrowserComponent : public juce::WebBrowserComponent
{
public:
    explicit VelquinWebBrowserComponent(WebBrowser* owner) : mOwner(owner) {}

    bool pageAboutToLoad(const juce::String& url) override
    {
        const std::string address = url.toStdString();
        VLOG(LogChannel::kGui, CLog::kError, "[WebBrowser] Trying to load url " + address);
        if (mOwner != nullptr)
            mOwner->PageAboutToLoad(address);
        // True lets JUCE go on with the navigation; listeners of "newurl" are told but cannot veto
        // it.
        return true;
    }

    void pageFinishedLoading(const juce::String& url) override
    {
        const std::string address = url.toStdString();
        VLOG(LogChannel::kGui, CLog::kError, "[WebBrowser] Finished to load url " + address);
        if (mOwner != nullptr)
            mOwner->PageFinishedLoading(address);
    }

    void newWindowAttemptingToLoad(const juce::String& url) override
    {
        // A request for a new window is only logged: no signal is emitted and the current page
        // stays.
        VLOG(LogChannel::kGui, CLog::kError, "[WebBrowser] Trying to load window " + url.toStdString());
    }

    WebBrowser* mOwner;
};

WebBrowser::WebBrowser(const std::string& name) : SmartComponent(name)
{
    mBackgroundColour = juce::Colours::white;
    SetText("Loading...");
    RegisterSignal("newurl", &mNewUrl);
    RegisterSignal("newurlfinished", &mNewUrlFinished);
}

WebBrowser::~WebBrowser()
{
    CloseBrowser();
}

// Ownership stays with mBrowser, so the pointer dangles once the widget is hidden and CloseBrowser
// runs.
juce::Component* WebBrowser::GetBrowser() const
{
    return mBrowser.get();
}

namespace {

// The browser's callbacks come from JUCE's message loop: what a connected slot throws stops here.
void EmitSafely(boost::signals2::signal<void(const std::string&)>& signal, const char* name, const std::string& url)
{
    try
    {
        // A throwing slot also ends this emission, so slots connected after it are not called for
        // this url.
        signal(url);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, std::string("[WebBrowser] ") + name + " failed: " + e.what());
    }
}

} // namespace

void WebBrowser::PageAboutToLoad(const std::string& url)
{
    EmitSafely(mNewUrl, "newurl", url);
}

void WebBrowser::PageFinishedLoading(const std::string& url)
{
    EmitSafely(mNewUrlFinished, "newurlfinished", url);
}

bool WebBrowser::BrowserRuns(juce::Component& browser) const
{
    // JUCE embeds the child process's window as the browser's only child once that process answered.
    return browser.getNumChildComponents() > 0;
}

void WebBrowser::Navigate()
{
    // Without a browser nothing is lost: OpenBrowser navigates to the current address as its last
    // step.
    if (!mBrowser)
        return;
    mBrowser->goToURL(juce::String::fromUTF8(GetURL().c_str()));
    mBrowser->repaint();
}

void WebBrowser::ShowPlaceholder(const std::string& why, int level)
{
    VLOG(LogChannel::kGui, level, "[WebBrowser] " + why + ": showing the address of " + getName().toStdString() +
                                             " instead of the page",
         VLOG_NAMED("url", GetURL()));
    // While this is set, SetURL keeps the shown text equal to the address, and OpenBrowser does
    // not log the same obstacle again.
    mPlaceholder = true;
    SetText(GetURL());
    repaint();
}

// Runs on every show and on parent changes while visible, so it must tolerate repeated calls. The
// checks go from cheap to costly: existing browser or earlier failure, native window, permission,
// and only then the construction that starts a child process.
void WebBrowser::OpenBrowser()
{
    if (mBrowser || mStartFailed || !isVisible())
        return;
    // The browser's view is a native window of its own, embedded into the editor's window.
    if (getPeer() == nullptr)
    {
        if (!mPlaceholder)
            ShowPlaceholder("No window to embed the browser into", CLog::kNotice);
        return;
    }
    if (!ChildProcessAllowed())
    {
        if (!mPlaceholder)
            ShowPlaceholder("The host refuses the browser's child process", CLog::kError);
        return;
    }
    // Kept local until BrowserRuns accepts it, so a failed one is destroyed on return and mBrowser
    // stays null.
    auto browser = std::make_unique<VelquinWebBrowserComponent>(this);
    if (!BrowserRuns(*browser))
    {
        browser->mOwner = nullptr;
        // Stops parentHierarchyChanged from starting another child process while the widget stays
        // visible; hiding it clears the flag.
        mStartFailed = true;
        ShowPlaceholder("The browser's child process did not start", CLog::kError);
        return;
    }
    mPlaceholder = false;
    SetText("Loading...");
    mBrowser = std::move(browser);
    mBrowser->setOpaque(false);
    mBrowser->setBounds(0, 0, getWidth(), getHeight());
    addAndMakeVisible(mBrowser.get());
    // False brings the browser forward without taking keyboard focus.
    mBrowser->toFront(false);
    Navigate();
}

// The owner is cleared first so that a callback during teardown reaches no listener, then the
// child is detached before it is deleted. Calling it with no browser does nothing, so hiding
// followed by destruction is fine.
void WebBrowser::CloseBrowser()
{
    if (!mBrowser)
        return;
    mBrowser->mOwner = nullptr;
    removeChildComponent(mBrowser.get());
    mBrowser.reset();
}

void WebBrowser::SetURL(const std::string& url)
{
    SmartComponent::SetURL(url);
    if (mPlaceholder)
        SetText(url);
    Navigate();
}

void WebBrowser::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // Hiding wipes both the failure and the placeholder, so the next show makes a fresh attempt
    // and can log its obstacle again.
    if (!isVisible())
    {
        CloseBrowser();
        mPlaceholder = false;
        mStartFailed = false;
        SetText("Loading...");
    }
    else
        OpenBrowser();
}

void WebBrowser::parentHierarchyChanged()
{
    // Covers the widget that was shown before it had a window: OpenBrowser left the placeholder
    // then, and no visibility change follows when the window arrives.
    SmartComponent::parentHierarchyChanged();
    // An editor built off screen and then put in its window gets its browser then.
    if (mBrowser == nullptr && isVisible() && getPeer() != nullptr)
        OpenBrowser();
}

void WebBrowser::UpdateAfterChildrenLoading()
{
    // Does not open a browser; it only sends one that already runs to the current address.
    Navigate();
}

void WebBrowser::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The browser fills the whole widget, so it must follow each resize; one opened later takes
    // the current size in OpenBrowser.
    if (mBrowser)
        mBrowser->setBounds(0, 0, getWidth(), getHeight());
}

} // namespace Velquin::JuceVelquinLib
