#pragma once
// Menus and file choosers in the browser views' tests: a presenter that keeps the last menu and its answer
// and waits for it,
// a one-line outline of a menu, a menu painted in software as JUCE's look and feel draws its rows, and a
// chooser that the test answers.
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {

using DeclarativeUI::AsyncPopups;
using DeclarativeUI::MenuRequest;

// Keeps the last menu and its answer instead of showing JUCE's window.
class MenuCatcher : public AsyncPopups::MenuPresenter
{
public:
    MenuCatcher() { AsyncPopups::SetMenuPresenter(this); }
    ~MenuCatcher() override { AsyncPopups::SetMenuPresenter(nullptr); }
    void Present(const std::shared_ptr<MenuRequest>& shown, juce::Component&, AsyncPopups::Answer given) override
    {
        request = shown;
        answer = std::move(given);
        ++count;
    }
    // Runs the message loop until the menus shown number n (the preset menus are built on a job and
    // shown when ready), at most ten seconds; whether they do.
    bool WaitFor(int n)
    {
        return VelquinTest::DispatchUntil([&] { return count >= n; }, std::chrono::seconds(10));
    }
    std::shared_ptr<MenuRequest> request;
    AsyncPopups::Answer answer;
    int count = 0;
};

// A menu as one line: "id text" for an item, "text{...}" for a submenu, "-" for a separator (or nothing,
// without separators); "*" marks a tick, "~" a disabled row.
inline std::string Outline(const juce::PopupMenu& menu, bool withSeparators = true)
{
    std::string text;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator && !withSeparators)
            continue;
        if (!text.empty())
            text += "|";
        if (item.isSeparator)
        {
            text += "-";
            continue;
        }
        if (item.subMenu == nullptr)
            text += std::to_string(item.itemID) + " ";
        text += item.text.toStdString() + (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "~");
        if (item.subMenu != nullptr)
            text += "{" + Outline(*item.subMenu, withSeparators) + "}";
    }
    return text;
}

inline const juce::PopupMenu* SubMenu(const juce::PopupMenu& menu, const std::string& name)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.toStdString() == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

// A menu painted in software as JUCE's look and feel draws its rows and section headers, with the opened row
// highlighted.
inline juce::Image PaintMenu(juce::LookAndFeel& look, const juce::PopupMenu& menu, const std::string& opened, int width)
{
    std::vector<std::pair<const juce::PopupMenu::Item*, juce::Rectangle<int>>> rows;
    int y = 4;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        int w = 0;
        int h = 0;
        look.getIdealPopupMenuItemSize(item.text, item.isSeparator, 0, w, h);
        rows.emplace_back(&item, juce::Rectangle<int>(0, y, width, h));
        y += h;
    }
    juce::Image image(juce::Image::ARGB, width, y + 4, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    look.drawPopupMenuBackground(g, width, y + 4);
    for (const auto& [item, area] : rows)
    {
        if (item->isSectionHeader)
            look.drawPopupMenuSectionHeader(g, area, item->text);
        else
            look.drawPopupMenuItem(g, area, item->isSeparator, item->isEnabled,
                                   !item->isSeparator && item->text.toStdString() == opened, item->isTicked,
                                   item->subMenu != nullptr, item->text, {}, nullptr, nullptr);
    }
    return image;
}

// Keeps what each chooser asked for; the test answers.
struct ChooserStandIn : AsyncPopups::ChooserPresenter
{
    ChooserStandIn() { AsyncPopups::SetChooserPresenter(this); }
    ~ChooserStandIn() override { AsyncPopups::SetChooserPresenter(nullptr); }
    void Present(const std::string& t, const juce::File& s, const std::string& p, bool w,
                 AsyncPopups::FileAnswer a) override
    {
        ++count;
        title = t;
        start = s;
        patterns = p;
        save = w;
        answer = std::move(a);
    }
    void Answer(const std::string& path)
    {
        ASSERT_TRUE(answer);
        auto given = std::move(answer);
        answer = nullptr;
        given(path.empty() ? juce::File() : juce::File(juce::String::fromUTF8(path.c_str())));
    }
    int count = 0;
    std::string title;
    juce::File start;
    std::string patterns;
    bool save = false;
    AsyncPopups::FileAnswer answer;
};

} // namespace Velquin::JuceVelquinLib::Testing
