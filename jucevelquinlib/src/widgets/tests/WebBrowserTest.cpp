// The web page widget: built off screen it shows its address and creates no browser; on a window where the
// browser's child process is refused or does not start it shows the address and logs why, and hiding it
// brings back its "Loading..." look. On a window where the child process starts, a local page loads and
// both signals carry it.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"

#include "basictools/Sanitizers.h"
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/WebBrowser.h"

#include <boost/any.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>

#if defined(VELQUIN_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::WebBrowser;

// A host that refuses the browser's child process.
class RefusedWebBrowser : public WebBrowser
{
public:
    using WebBrowser::WebBrowser;

protected:
    bool ChildProcessAllowed() const override { return false; }
};

// A browser whose child process never embeds its view, as where WebKit is missing or its child fails.
class StillbornWebBrowser : public WebBrowser
{
public:
    using WebBrowser::WebBrowser;
    mutable int mTries = 0;

protected:
    bool BrowserRuns(juce::Component&) const override
    {
        ++mTries;
        return false;
    }
};

class WebBrowserTest : public WidgetFixture
{
protected:
    // Puts the widget on a window; a browser made there may start its child process.
    static void Show(std::optional<Window>& window, WebBrowser& web)
    {
#if defined(VELQUIN_ASAN)
        __lsan::ScopedDisabler knownLeak; // GLib keeps what the browser's start allocates
#endif
        window.emplace(web);
    }

    // Records what the widget's two signals carry.
    void Listen(WebBrowser& browser)
    {
        for (const char* name : {"newurl", "newurlfinished"})
        {
            UI::SignalSlotEntry entry;
            ASSERT_TRUE(browser.GetSignal(name, entry)) << name;
            auto* signal = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value);
            signal->connect([this, name = std::string(name)](const std::string& url) { mHeard.push_back(name + " " + url); });
        }
    }

    std::vector<std::string> mHeard;
};

TEST_F(WebBrowserTest, OffScreenItShowsItsAddressAndLoadsNothing)
{
    ASSERT_TRUE(Build(R"(<webbrowser title="Web" x="10" y="10" w="200" h="100" url="file:///tmp/page.html"/>
                         <webbrowser title="Hidden" x="10" y="120" w="200" h="100" url="file:///tmp/page.html"
                                     hide="1"/>)"))
        << Error();
    auto* web = Find<WebBrowser>("Web");
    ASSERT_NE(web, nullptr);
    Listen(*web);
    EXPECT_EQ(web->GetBrowser(), nullptr);
    EXPECT_TRUE(web->IsShowingPlaceholder());
    EXPECT_EQ(web->GetText(), "file:///tmp/page.html");
    EXPECT_EQ(web->GetURL(), "file:///tmp/page.html");

    auto* hidden = Find<WebBrowser>("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetBrowser(), nullptr);
    EXPECT_EQ(hidden->GetText(), "Loading...");
    EXPECT_TRUE(mHeard.empty());
}

TEST_F(WebBrowserTest, ARefusedChildProcessLeavesTheAddressShownAndLogged)
{
    LogCapture log("gui notice\n");
    RefusedWebBrowser web("Web");
    web.setBounds(0, 0, 200, 100);
    web.SetURL("file:///tmp/refused.html");
    Window window(web);
    EXPECT_EQ(web.GetBrowser(), nullptr);
    EXPECT_TRUE(web.IsShowingPlaceholder());
    EXPECT_EQ(web.GetText(), "file:///tmp/refused.html");
    EXPECT_TRUE(log.Contains("[WebBrowser] The host refuses the browser's child process: showing the address of Web"));
    EXPECT_TRUE(log.Contains("file:///tmp/refused.html"));

    // A new address is shown at once; hidden, the widget shows "Loading..." again.
    web.SetURL("file:///tmp/other.html");
    EXPECT_EQ(web.GetText(), "file:///tmp/other.html");
    web.setVisible(false);
    EXPECT_FALSE(web.IsShowingPlaceholder());
    EXPECT_EQ(web.GetText(), "Loading...");
    web.setVisible(true);
    EXPECT_EQ(web.GetText(), "file:///tmp/other.html");
    EXPECT_EQ(web.GetBrowser(), nullptr);
}

TEST_F(WebBrowserTest, AChildProcessThatDoesNotStartLeavesTheAddressShownAndLogged)
{
    // JUCE's clean-up of a child still running 1.5 s after it was asked to quit never ends (it waits again
    // for the child it has reaped), and a loaded machine starts WebKit slowly: this browser's child is
    // made to fail at once, without a display it can open.
    const char* const backend = std::getenv("GDK_BACKEND");
    const std::string kept = backend ? backend : "";
    setenv("GDK_BACKEND", "wayland", 1);
    struct Restore
    {
        bool had;
        std::string value;
        ~Restore() { had ? setenv("GDK_BACKEND", value.c_str(), 1) : unsetenv("GDK_BACKEND"); }
    } restore{backend != nullptr, kept};
    LogCapture log("gui notice\n");
    StillbornWebBrowser web("Web");
    Listen(web);
    web.setBounds(0, 0, 200, 100);
    web.SetURL("file:///tmp/stillborn.html");
    std::optional<Window> window;
    Show(window, web);
    EXPECT_EQ(web.mTries, 1);
    EXPECT_EQ(web.GetBrowser(), nullptr);
    EXPECT_TRUE(web.IsShowingPlaceholder());
    EXPECT_EQ(web.GetText(), "file:///tmp/stillborn.html");
    EXPECT_TRUE(log.Contains(
        "[WebBrowser] The browser's child process did not start: showing the address of Web instead of the page"));
    EXPECT_TRUE(log.Contains("file:///tmp/stillborn.html"));

    // A new address is shown at once, with no browser to load it in; only a new showing tries again.
    web.SetURL("file:///tmp/other.html");
    EXPECT_EQ(web.GetText(), "file:///tmp/other.html");
    EXPECT_EQ(web.mTries, 1);
    web.setVisible(false);
    EXPECT_EQ(web.GetText(), "Loading...");
    web.setVisible(true);
    EXPECT_EQ(web.mTries, 2);
    EXPECT_EQ(web.GetText(), "file:///tmp/other.html");
    EXPECT_EQ(web.GetBrowser(), nullptr);
    EXPECT_TRUE(mHeard.empty());
}

TEST_F(WebBrowserTest, OnAWindowALocalPageLoadsAndBothSignalsCarryItsAddress)
{
    const juce::TemporaryFile page(".html");
    ASSERT_TRUE(page.getFile().replaceWithText("<html><body style=\"background:#2060c0\">Page</body></html>"));
    const std::string url = juce::URL(page.getFile()).toString(false).toStdString();
    LogCapture log("gui error\n");
    WebBrowser web("Web");
    Listen(web);
    web.setBounds(0, 0, 200, 100);
    web.SetURL(url);
    std::optional<Window> window;
    Show(window, web);
    if (web.GetBrowser() == nullptr && log.Contains("The browser's child process did not start"))
        GTEST_SKIP() << (juce::DynamicLibrary("libwebkit2gtk-4.0.so").getNativeHandle() != nullptr
                             ? "WebKitGTK loads, but its child process did not start here (no display for it?)"
                             : "WebKitGTK (libwebkit2gtk-4.0.so) is not installed")
                     << ": the widget shows the address instead, as "
                        "AChildProcessThatDoesNotStartLeavesTheAddressShownAndLogged checks";
    ASSERT_NE(web.GetBrowser(), nullptr) << "the browser's child process did not start";
    EXPECT_FALSE(web.IsShowingPlaceholder());
    const std::string finished = "newurlfinished " + url;
    EXPECT_TRUE(VelquinTest::DispatchUntil(
        [&] { return std::find(mHeard.begin(), mHeard.end(), finished) != mHeard.end(); }, std::chrono::seconds(30)))
        << "heard " << mHeard.size() << " signals";
    EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), "newurl " + url), mHeard.end());
}

} // namespace
} // namespace Velquin::Testing
