#pragma once
// A web page inside the editor ("webbrowser"): JUCE's embedded browser, created while the widget is
// visible on a window and deleted when it is hidden, pointed at the "url" attribute. Navigation is
// reported through the signals "newurl" and "newurlfinished". Where the browser cannot run (no window to
// embed into, or its child process refused or failed), the widget shows the address instead and logs it.
// In a plug-in JUCE forks the host's process (without exec) for the browser's child; a child that dies by a
// signal leaves JUCE waiting for it for good, so the child is only started where the host allows it.
// Thread: message (the browser's callbacks arrive there too).
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

class VelquinWebBrowserComponent;

class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    explicit WebBrowser(const std::string& name);
    ~WebBrowser() override;

    void SetURL(const std::string& url) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // The embedded browser, null while none runs.
    juce::Component* GetBrowser() const;
    bool IsShowingPlaceholder() const { return mPlaceholder; }

    // Called by the browser's callbacks.
    void PageAboutToLoad(const std::string& url);
    void PageFinishedLoading(const std::string& url);

protected:
    // Whether the browser may start its child process here; a host (or a test) that refuses it says no.
    virtual bool ChildProcessAllowed() const { return true; }
    // Whether a freshly made browser got its child process and embedded view.
    virtual bool BrowserRuns(juce::Component& browser) const;

private:
    void OpenBrowser();
    void CloseBrowser();
    void Navigate();
    // Until a browser runs: an editor still being built off screen (notice), or a refused child (error).
    void ShowPlaceholder(const std::string& why, int level);

    std::unique_ptr<VelquinWebBrowserComponent> mBrowser;
    boost::signals2::signal<void(const std::string&)> mNewUrl;
    boost::signals2::signal<void(const std::string&)> mNewUrlFinished;
    bool mPlaceholder = false;
    // The child process did not start: each try forks one, so the next waits until the widget was hidden.
    bool mStartFailed = false;
};

} // namespace Velquin::JuceVelquinLib
