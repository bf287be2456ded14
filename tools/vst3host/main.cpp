// velquin-host: a command-line VST3 and VST2 host built on JUCE's own hosting. It loads a bundle (or a VST2 .so),
// reports what the module and the plug-in show a host, renders audio through the plug-in and
// checks that a saved state restores the same sound. It opens the plug-in's editor in a window of its own,
// drives it with real X pointer events and shoots it. Every report line is "key: value".
#include "EditLog.h"
#include "EditorHost.h"
#include "MidiInput.h"
#include "ModuleInfo.h"
#include "PluginReport.h"
#include "PluginState.h"
#include "ReportOut.h"
#include "SaveFile.h"
#include "basictools/StringUtils.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velquin {
namespace Tools {
namespace {

// One text serves both ends: ParseOptions writes it to the report for --help or -h and to stderr
// under the message of a bad command line. The option names, defaults and meanings in it are plain
// words that nothing ties to the code, so a change in ParseOptions or in the defaults of Options
// has to be made here too.
const char* const kUsage = R"(usage: velquin-host <bundle.vst3> [options]

Loads a VST3 bundle through JUCE's VST3 hosting, or a VST2 module (a .so file) through JUCE's VST2
hosting, and reports on it, one "key: value" per line. A VST2 module's state is its raw chunk
(effGetChunk), which is the same bytes as the VST3 state of a module that offers both.

  --info                print the module's entry points and factory, the class, the plug-in's
                        buses, parameters, units, program lists and latency (the default when no
                        --render, --input or --state is given)
  --render <out.wav>    render the input through the plug-in into a 32-bit float WAV file
  --input <in.wav>      the audio to render (default: a sine at rate/64 Hz, amplitude 0.5 on the
                        first channel and 0.25 on the others); given, it is played through the
                        plug-in even without --render, as a host plays its track (with --editor, while
                        the editor is open)
  --rate <hz>           sample rate of the generated input (default 48000; a WAV keeps its own)
  --seconds <s>         length of the generated input (default 1)
  --block <n>           block size (default 512)
  --set <param>=<v>     set a parameter (VST3 id or name) to the normalised value v before
                        rendering; may be repeated
  --ramp <param>=<a>:<b>
                        automate a parameter from a to b across the render, one value per block,
                        the first block at a and the last at b; may be repeated
  --edit <param>=<v>    set a parameter through the plug-in's edit controller on the host's thread
                        (IEditController::setParamNormalized) after creating the instances, and
                        report what the controller answers for it (getParamNormalized); may be repeated
  --state               after rendering, save the state, restore it into a fresh instance, render
                        both again without automation and report whether they match
  --save-state <file>   after rendering (or at once without --render), write the first instance's
                        state (IComponent::getState) to a file
  --load-state <file>   before --set and rendering, give every instance the state in the file
                        (IComponent::setState) and report its answer; fails unless it is accepted
  --expect-refusal      with --load-state: the state must be refused, and leave the state as it was
  --restore-reads <n>   restore the state (the one of --load-state, or else the first instance's after
                        --set) and the instance's state from before, n times each, in turn, as a JUCE
                        host restores a plug-in (IComponent::setState, IEditController::setComponentState,
                        then getParamNormalized for every parameter at once), and report how many of
                        those reads differ from the values the state settles to
  --compare-delayed-input
                        report how far the output is from the input delayed by the plug-in's
                        latency (the largest difference of a sample, and "identical" when none)
  --compare-delay <n>   with --compare-delayed-input: n samples of delay beyond the latency
  --compare <ref.wav>   report how far the output is from a WAV file (e.g. an earlier render), and the
                        first and last samples that differ (with MIDI input or automation steps, also
                        the events in force there, counted from 0)
  --midi-cc <ch>,<cc>,<value>@<sample>
                        send a MIDI controller value at a sample of the render, as a host does: through
                        the plug-in's MIDI mapping (IMidiMapping) as a change of the parameter it names, at
                        that sample (the render is cut there). Channels count from 0 (0..15); cc 128 is
                        channel pressure and 129 pitch bend (value 0..16383), others take 0..127; may be
                        repeated
  --midi-cc-ramp <ch>,<cc>,<from>:<to>@<start>:<end>
                        one controller value per step from `from` to `to`, spread evenly from sample
                        `start` to `end`; may be repeated
  --program-change <ch>,<program>@<sample>
                        a program change at a sample: the plug-in's program-change parameter (the one of
                        that channel, or its only one) set through its edit controller; the answer is
                        reported; may be repeated
  --automate-ramp <param>=<from>:<to>@<start>:<end>
                        automation in the steps of a controller ramp: the parameter set to each 7-bit step
                        from `from`/127 to `to`/127 at the samples --midi-cc-ramp would send them; may be
                        repeated
  --print-midi-mapping  print the parameter the plug-in's MIDI mapping names for every channel and
                        controller, and its answers just outside those ranges
  --instances <n>       keep n instances alive at once; each renders the same input (default 1)
  --cycles <n>          load, use and unload the module n times in this process and report
                        whether it was unloaded after each cycle (default 1)
  --editor              open every instance's editor in a top-level window of its own (side by side
                        from the screen's top-left), wait until it painted, keep JUCE's message loop
                        running while the audio renders on a thread of its own, and close it at the
                        end; report the parameter edits the plug-in sends (begin, perform, end, with the
                        parameter's name; JUCE reports a value the plug-in changes outside a gesture
                        as a perform too). Needs an X display (scripts/xvfb-run.sh)
  --click <x>,<y>[+mods]
                        with the editor open: press and release the first mouse button at (x, y) of the
                        first instance's editor (a point outside it reaches a menu the editor opened), as
                        real X pointer events (XTest). Modifiers follow with '+': shift, ctrl and alt
                        hold that key from before the press until after the release, right presses the
                        right button instead (e.g. 120,80+ctrl+right). The pointer inputs, --type
                        and --press run in the order given, before rendering; each may be repeated and
                        implies --editor
  --double-click <x>,<y>[+mods]
                        two quick clicks at (x, y), as a double-click
  --drag <x>,<y>:<dx>,<dy>[+mods]
                        press at (x, y) inside the editor, move by (dx, dy) in ten steps and release,
                        each step from where the pointer is (a plug-in may move it); report where the
                        pointer is after the release ("drag.pointer"). With +held the button stays down
                        until the editors have closed (the last pointer input, as a hand still on a knob
                        when the host closes the editor)
  --wheel <x>,<y>:<n>[+shift][+ctrl][+alt]
                        turn the mouse wheel at (x, y) by n notches in quick succession: n > 0 away from
                        the user (up), n < 0 towards
  --hover <x>,<y>       move the pointer to (x, y) of the editor without pressing and leave it there for
                        800 ms (long enough for a tooltip's value popup to open)
  --type <text>         type the text (printable ASCII) where the keyboard focus is (a click on a text
                        box gives it to the box's window), the pointer and the focus left where they are
  --press <keys>        press keys (names as for --key, e.g. Return, Escape) where the keyboard focus
                        is, as --type does
  --key <keys>          with the editor open, after the pointer inputs and before rendering: type keys into
                        the first instance's editor as real X key events (XTest) with the pointer in its
                        middle, Xlib's key names joined to modifiers by '+' (e.g. ctrl+plus,
                        ctrl+minus), and report the editor's size after; may be repeated; implies
                        --editor
  --screenshot <png>    after rendering, write what the first instance's editor window shows to a PNG
                        file; implies --editor
  --screenshot-display <png>
                        as --screenshot, the whole display: windows the plug-in opened beside its editor
  --settle <ms>         with --screenshot, play half a second of silence after the input, as a stopped
                        host does, and let the editor run that long before the picture, so that level
                        meters have fallen back (2000 after an --input, else 0); 0 shows them as the
                        render left them
  --hold <ms>           with --screenshot, let the editor run that much longer before the picture, the
                        plug-in hearing nothing more (levels stay where the input and --settle left them;
                        a text refreshed on a timer has refreshed)
  --live                with the editor open, play the input no faster than its rate, as a playing host
                        does: displays that read the plug-in's streams by the clock miss nothing
  --after-input         run the pointer inputs, texts and keys once the input has played (a click on
                        what the input lit), not before it
  --small-parent        embed every VST3 editor into a 1x1 window first and give that window the
                        editor's size only 300 ms after the editor was attached, as a host whose own
                        window has no size yet does (a GTK socket); implies --editor
  --gui-visible         with the editors open, after the keys: hide the first instance's window for
                        half a second, then show it again (what the plug-in makes of it is in its
                        log); implies --editor
  --editor-cycles <n>   before everything else of the editor, open and close every instance's editor
                        n times while a thread renders audio blocks and another changes parameters,
                        then set the parameters back; report how many opens painted
  --still-parameters    with --editor-cycles: no thread changes parameters while the editors cycle
  --cycle-click <x>,<y> with --editor-cycles: in every cycle, click at (x, y) of the first instance's
                        editor before the editors close; report in how many cycles a new top-level
                        window (a menu the click opened) was showing then, and how many top-level
                        windows still show two seconds after the last cycle
  --locale <name>       set the process's locale (setlocale(LC_ALL, name)) before loading the plug-in, as a
                        GTK host does with the desktop's (e.g. de_DE.UTF-8, whose numbers have a decimal
                        comma), and report it with its decimal point
  --help                this text

Exit status: 0 when everything asked for worked, 1 when something failed, 2 for a bad command line.
)";

// One parameter named on the command line with the value or values it is to get. For --set and
// --edit ParseParameter fills both ends alike ("gain=0.25" gives from 0.25 and to 0.25) and the
// code applies `from`; for --ramp they are the first and the last block's value.
struct ParameterValue
{
    // Kept as typed and resolved by FindParameter once an instance exists, so an unknown name
    // shows up only after the plug-in has loaded.
    juce::String key;
    float from = 0.0f;
    float to = 0.0f;
};

// A pointer input, typed text or pressed keys, sent to the editor in the order given.
struct EditorAction
{
    // RunActions switches over these kinds twice, once to send the input and once to report it; a
    // new kind needs a case in both, or it ends as "cannot send pointer events".
    enum class Kind
    {
        click,
        doubleClick,
        drag,
        wheel,
        hover,
        type,
        press // `text` names keys
    };
    // Which of the fields below count depends on the kind: a drag reads dx and dy, the wheel reads
    // notches, and typed text or pressed keys read `text` alone.
    Kind kind = Kind::click;
    // In the editor's pixels.
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    int notches = 0;
    PointerModifiers modifiers;
    // The option's value as given: what the report echoes.
    std::string text;
};

// What the command line asks for, filled once by ParseOptions and then read by every cycle. The
// defaults matter: an empty path, a zero count or a false flag means the option was not given, and
// Cycle decides by these values which of its steps run.
struct Options
{
    // Made an absolute path in ParseOptions, so it still names the same module should the working
    // directory change.
    std::string bundle;
    bool info = false;
    bool state = false;
    bool expectRefusal = false;
    bool compareDelayedInput = false;
    bool editor = false;
    bool printMidiMapping = false;
    bool guiVisible = false;
    bool smallParent = false;
    int editorCycles = 0;
    // Cleared by --still-parameters; the automation thread of CycleEditors then ends at its first
    // test, and the join after the cycles still holds.
    bool cycleAutomation = true;
    // Kept apart from `actions`: these clicks are sent again in every editor cycle, while
    // `actions` run once on the editors that stay open.
    std::vector<EditorAction> cycleClicks;
    // Shared by --screenshot and --screenshot-display, so the last of them given decides both the
    // path and what is shot.
    juce::String screenshotPath;
    bool screenshotDisplay = false; // the whole display, not the editor's window
    // Negative means not given, which 0 cannot mean because 0 is a valid request for no settling.
    // FinishEditors then picks 2000 ms after an --input and 0 otherwise.
    int settleMs = -1;
    int holdMs = 0;
    bool afterInput = false;
    bool live = false;
    // Sent after all of `actions`, whatever their order on the command line, since the two are
    // separate lists.
    std::vector<std::string> keys;
    std::vector<EditorAction> actions;
    juce::String saveStatePath;
    juce::String loadStatePath;
    juce::String comparePath;
    juce::String renderPath;
    juce::String inputPath;
    std::string locale;
    double rate = 48000.0;
    double seconds = 1.0;
    int block = 512;
    int compareDelay = 0;
    int instances = 1;
    int cycles = 1;
    int restoreReads = 0;
    std::vector<ParameterValue> sets;
    std::vector<ParameterValue> ramps;
    std::vector<ParameterValue> edits;
    // MIDI input and automation steps, sorted by sample.
    std::vector<HostEvent> events;
};

// Accepts the text only when the number takes up all of it, so "12x" is refused although it starts
// with a number, and an infinity or a NaN is refused too. `value` is written even when the answer
// is false; callers that must keep their old value parse into a local first, as ParseCount and
// ParseNormalised do.
bool ParseNumber(const std::string& text, double& value)
{
    const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
    value = number.value;
    return !text.empty() && number.length == text.size() && std::isfinite(value);
}

bool ParseCount(const std::string& text, int& value, int minimum)
{
    double number = 0.0;
    // The upper limit also keeps the cast to int below within range. "2.5" fails the comparison
    // with its floor. The limit here is the general one; options with a smaller maximum test it
    // after the call.
    if (!ParseNumber(text, number) || number != std::floor(number) || number < minimum || number > 1e6)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Values outside 0..1 are refused, not clamped, so a plain value typed where a normalised one
// belongs ends the run with a message.
bool ParseNormalised(const std::string& text, float& value)
{
    double number = 0.0;
    if (!ParseNumber(text, number) || number < 0.0 || number > 1.0)
        return false;
    value = static_cast<float>(number);
    return true;
}

// "<param>=<v>" or, for a ramp, "<param>=<a>:<b>".
bool ParseParameter(const std::string& text, bool ramp, ParameterValue& result)
{
    const auto equals = text.find('=');
    // An equals sign in first place would leave an empty parameter name. The split is at the first
    // one, so a name that holds an equals sign cannot be given here.
    if (equals == std::string::npos || equals == 0)
        return false;
    result.key = juce::String(text.substr(0, equals));
    const std::string values = text.substr(equals + 1);
    if (!ramp)
    {
        if (!ParseNormalised(values, result.from))
            return false;
        result.to = result.from;
        return true;
    }
    // Without a colon the test fails before substr is reached. "gain=0:1" gives from 0 and to 1; a
    // ramp may also fall, as no order of the two is asked for.
    const auto colon = values.find(':');
    return colon != std::string::npos && ParseNormalised(values.substr(0, colon), result.from) &&
           ParseNormalised(values.substr(colon + 1), result.to);
}

// A whole number between -1e6 and 1e6, not negative unless `signedNumber`.
bool ParseWhole(std::string_view text, int& out, bool signedNumber)
{
    const NumberPrefix<double> number = ParseNumberPrefix<double>(text);
    // The comparison with the floor turns away fractions and also a NaN, which equals nothing, not
    // even itself. `out` stays as it was when the text is refused.
    if (text.empty() || number.length != text.size() || number.value < (signedNumber ? -1e6 : 0.0) ||
        number.value > 1e6 || number.value != std::floor(number.value))
        return false;
    out = static_cast<int>(number.value);
    return true;
}

// "<x>,<y>" of two whole numbers, signed only when `signedNumbers`.
bool ParsePair(std::string_view text, int& x, int& y, bool signedNumbers = false)
{
    // Splits at the first comma, and each half must be a whole number to its end: "120,80" gives
    // 120 and 80, while "120," fails on its empty second half. x may already be written when y is
    // refused.
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && ParseWhole(text.substr(0, comma), x, signedNumbers) &&
           ParseWhole(text.substr(comma + 1), y, signedNumbers);
}

bool ParsePoint(const std::string& text, int& x, int& y)
{
    return ParsePair(text, x, y);
}

// A pointer input of `kind`: "<x>,<y>" (not negative for a drag), then ":<dx>,<dy>" for a drag or ":<n>" for the wheel (n not 0),
// then any of "+shift", "+ctrl", "+alt" and "+right" (the right button; not for the wheel).
bool ParsePointerInput(const std::string& text, EditorAction::Kind kind, EditorAction& action)
{
    action.kind = kind;
    action.text = text;
    std::string_view rest(text);
    // The first '+' ends the position, so a coordinate cannot carry a plus sign of its own:
    // "10,+5" becomes the position "10," and a modifier called "5", and is refused.
    const std::size_t plus = rest.find('+');
    std::string_view position = rest.substr(0, plus);
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus);
    while (!rest.empty())
    {
        // Each round takes one modifier off the front. For "120,80+ctrl+right" the rest is
        // "+ctrl+right": the next '+' is at 5, the name is the four characters "ctrl", and
        // "+right" remains for the second round, where no further '+' is found and the name runs
        // to the end.
        const std::size_t next = rest.find('+', 1);
        const std::string_view name = rest.substr(1, next == std::string_view::npos ? next : next - 1);
        // An unknown name ends up at `right` here as well, which does no harm because the test
        // below checks the names and returns before the flag is set. That test also reads the
        // flag, so a modifier given twice is refused.
        bool& flag = name == "shift"  ? action.modifiers.shift
                     : name == "ctrl" ? action.modifiers.ctrl
                     : name == "alt"  ? action.modifiers.alt
                     : name == "held" ? action.modifiers.held
                                      : action.modifiers.right;
        if ((name != "shift" && name != "ctrl" && name != "alt" && name != "right" && name != "held") || flag ||
            (name == "right" && kind == EditorAction::Kind::wheel) ||
            (name == "held" && kind != EditorAction::Kind::drag))
            return false;
        flag = true;
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    }
    const std::size_t colon = position.find(':');
    // A drag and a wheel turn must have a colon part and a click must not; the comparison below
    // turns away both a missing part and one too many.
    const bool hasMore = kind == EditorAction::Kind::drag || kind == EditorAction::Kind::wheel;
    // A click may land outside the editor (on a menu it opened); a drag starts inside.
    if ((colon != std::string_view::npos) != hasMore ||
        !ParsePair(position.substr(0, colon), action.x, action.y, kind != EditorAction::Kind::drag))
        return false;
    // The distance may be negative, unlike the start: "50,60:0,-40" presses at (50, 60) and drags
    // 40 pixels up.
    if (kind == EditorAction::Kind::drag)
        return ParsePair(position.substr(colon + 1), action.dx, action.dy, true);
    // Zero notches would send no wheel event at all and so is refused, and the cap bounds the
    // number of button events one option can cause. "120,80:-3" turns three notches towards the
    // user.
    if (kind == EditorAction::Kind::wheel)
        return ParseWhole(position.substr(colon + 1), action.notches, true) && action.notches != 0 &&
               std::abs(action.notches) <= 1000;
    return true;
}

// 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options)
{
    // Besides 0 and 2 this returns -1 after printing the help; main turns that into exit status 0
    // and stops. Options are handled in one pass from left to right, and the rules between options
    // are checked after it, so their order on the command line does not matter to those rules.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for before anything else is parsed, so help is printed even beside a faulty option,
    // and also where "--help" stands as the value of another option.
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h")
        {
            ReportOut() << kUsage;
            return -1;
        }
    // Returns the status so that callers can write `return fail(...)`; nothing has been loaded yet
    // when it runs.
    auto fail = [](const std::string& message) {
        std::cerr << "velquin-host: " << message << "\n\n" << kUsage;
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // A reference to this element, not to args[i]: it goes on naming the option after `value`
        // has moved i to the option's value, and the messages below rely on that.
        const std::string& arg = args[i];
        // Takes the next argument, whatever it looks like, and moves the loop past it. In the
        // conditions below it stands after the name test, so && keeps it from taking an argument
        // for an option that did not match. With no argument left it fails, the chain runs on, and
        // the option ends in "unknown or incomplete option".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--info")
            options.info = true;
        else if (arg == "--state")
            options.state = true;
        else if (arg == "--expect-refusal")
            options.expectRefusal = true;
        else if (arg == "--compare-delayed-input")
            options.compareDelayedInput = true;
        else if (arg == "--editor")
            options.editor = true;
        else if (arg == "--print-midi-mapping")
            options.printMidiMapping = true;
        else if ((arg == "--midi-cc" || arg == "--midi-cc-ramp" || arg == "--program-change" ||
                  arg == "--automate-ramp") &&
                 value(text))
        {
            std::string error;
            // All four parsers put what they read into the same list, so controller values,
            // program changes and automation steps share one timeline.
            const bool parsed = arg == "--midi-cc"          ? ParseMidiController(text, options.events, error)
                                : arg == "--midi-cc-ramp"   ? ParseMidiControllerRamp(text, options.events, error)
                                : arg == "--program-change" ? ParseProgramChange(text, options.events, error)
                                                            : ParseAutomationRamp(text, options.events, error);
            if (!parsed)
                return fail(error);
        }
        else if ((arg == "--screenshot" || arg == "--screenshot-display") && value(text))
        {
            options.screenshotPath = text;
            options.screenshotDisplay = arg == "--screenshot-display";
            options.editor = true;
        }
        else if ((arg == "--click" || arg == "--double-click" || arg == "--drag" || arg == "--wheel" ||
                  arg == "--cycle-click") &&
                 value(text))
        {
            // A --cycle-click is parsed as a plain click and may carry no modifiers, because
            // CycleEditors passes on its position alone; the test for '+' below turns them away.
            const EditorAction::Kind kind = arg == "--double-click" ? EditorAction::Kind::doubleClick
                                            : arg == "--drag"       ? EditorAction::Kind::drag
                                            : arg == "--wheel"      ? EditorAction::Kind::wheel
                                                                    : EditorAction::Kind::click;
            EditorAction action;
            if (!ParsePointerInput(text, kind, action) || (arg == "--cycle-click" && text.find('+') != std::string::npos))
                return fail(arg + (arg == "--drag"    ? " wants <x>,<y>:<dx>,<dy>[+shift][+ctrl][+alt][+right], x and y not negative"
                                   : arg == "--wheel" ? " wants <x>,<y>:<notches>[+shift][+ctrl][+alt], notches not 0"
                                   : arg == "--cycle-click" ? " wants <x>,<y>"
                                                            : " wants <x>,<y>[+shift][+ctrl][+alt][+right]"));
            if (arg == "--cycle-click")
                options.cycleClicks.push_back(action);
            else
            {
                options.actions.push_back(action);
                options.editor = true;
            }
        }
        else if (arg == "--press" && value(text))
        {
            EditorAction press;
            press.kind = EditorAction::Kind::press;
            // Not checked here: whether such keys exist is known only to the X server's keyboard,
            // so a wrong name is reported by RunActions when the keys are sent.
            press.text = text;
            options.actions.push_back(press);
            options.editor = true;
        }
        else if (arg == "--hover" && value(text))
        {
            EditorAction hover;
            hover.kind = EditorAction::Kind::hover;
            if (!ParsePoint(text, hover.x, hover.y))
                return fail("--hover wants <x>,<y>");
            options.actions.push_back(hover);
            options.editor = true;
        }
        else if (arg == "--type" && value(text))
        {
            EditorAction typing;
            typing.kind = EditorAction::Kind::type;
            typing.text = text;
            options.actions.push_back(typing);
            options.editor = true;
        }
        else if (arg == "--key" && value(text))
        {
            options.keys.push_back(text);
            options.editor = true;
        }
        else if (arg == "--small-parent")
        {
            options.smallParent = true;
            options.editor = true;
        }
        else if (arg == "--gui-visible")
        {
            options.guiVisible = true;
            options.editor = true;
        }
        else if (arg == "--editor-cycles" && value(text))
        {
            if (!ParseCount(text, options.editorCycles, 1) || options.editorCycles > 1000)
                return fail("--editor-cycles wants a count between 1 and 1000");
        }
        else if (arg == "--still-parameters")
            options.cycleAutomation = false;
        else if (arg == "--save-state" && value(text))
            options.saveStatePath = text;
        else if (arg == "--load-state" && value(text))
            options.loadStatePath = text;
        else if (arg == "--compare" && value(text))
            options.comparePath = text;
        else if (arg == "--render" && value(text))
            options.renderPath = text;
        else if (arg == "--input" && value(text))
            options.inputPath = text;
        else if (arg == "--locale" && value(text))
            options.locale = text;
        else if (arg == "--rate" && value(text))
        {
            if (!ParseNumber(text, options.rate) || options.rate < 1000.0 || options.rate > 768000.0)
                return fail("--rate wants a sample rate between 1000 and 768000");
        }
        else if (arg == "--seconds" && value(text))
        {
            if (!ParseNumber(text, options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0)
                return fail("--seconds wants a length between 0 and 3600");
        }
        else if (arg == "--block" && value(text))
        {
            if (!ParseCount(text, options.block, 1) || options.block > 65536)
                return fail("--block wants a size between 1 and 65536");
        }
        else if (arg == "--compare-delay" && value(text))
        {
            if (!ParseCount(text, options.compareDelay, 0))
                return fail("--compare-delay wants a number of samples");
        }
        else if (arg == "--instances" && value(text))
        {
            if (!ParseCount(text, options.instances, 1) || options.instances > 64)
                return fail("--instances wants a count between 1 and 64");
        }
        else if (arg == "--settle" && value(text))
        {
            if (!ParseCount(text, options.settleMs, 0) || options.settleMs > 60000)
                return fail("--settle wants milliseconds between 0 and 60000");
        }
        else if (arg == "--hold" && value(text))
        {
            if (!ParseCount(text, options.holdMs, 0) || options.holdMs > 60000)
                return fail("--hold wants milliseconds between 0 and 60000");
        }
        else if (arg == "--after-input")
            options.afterInput = true;
        else if (arg == "--live")
            options.live = true;
        else if (arg == "--cycles" && value(text))
        {
            if (!ParseCount(text, options.cycles, 1) || options.cycles > 64)
                return fail("--cycles wants a count between 1 and 64");
        }
        else if (arg == "--restore-reads" && value(text))
        {
            if (!ParseCount(text, options.restoreReads, 1) || options.restoreReads > 10000)
                return fail("--restore-reads wants a count between 1 and 10000");
        }
        else if (arg == "--edit" && value(text))
        {
            ParameterValue parameter;
            if (!ParseParameter(text, false, parameter))
                return fail("--edit wants <param>=<v> with a normalised value");
            options.edits.push_back(parameter);
        }
        else if ((arg == "--set" || arg == "--ramp") && value(text))
        {
            ParameterValue parameter;
            if (!ParseParameter(text, arg == "--ramp", parameter))
                return fail(arg + " wants <param>=" + (arg == "--ramp" ? "<a>:<b>" : "<v>") +
                            " with normalised values");
            (arg == "--ramp" ? options.ramps : options.sets).push_back(parameter);
        }
        else if (!arg.empty() && arg[0] == '-')
            return fail("unknown or incomplete option " + arg);
        else if (options.bundle.empty())
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(arg).getFullPathName().toStdString();
        else
            return fail("more than one bundle given");
    }
    // From here on come the rules that need the whole command line: options that mean nothing
    // without another one are refused, not ignored.
    if (options.bundle.empty())
        return fail("no bundle given");
    if (options.expectRefusal && options.loadStatePath.isEmpty())
        return fail("--expect-refusal needs --load-state");
    if (!options.cycleAutomation && options.editorCycles == 0)
        return fail("--still-parameters needs --editor-cycles");
    if (!options.cycleClicks.empty() && options.editorCycles == 0)
        return fail("--cycle-click needs --editor-cycles");
    if (!options.events.empty() && options.renderPath.isEmpty() && options.comparePath.isEmpty())
        return fail("MIDI input and automation steps need --render or --compare");
    // The events were added in command-line order, with ramps spread over many samples, but the
    // player cuts blocks along the timeline, so they are put in order of sample once the list is
    // complete.
    SortEvents(options.events);
    // When none of the options that make the host do something was given, it prints the
    // information. Options that merely shape a run do not count: with just --rate or --set the
    // information is still what comes out.
    if (options.renderPath.isEmpty() && options.inputPath.isEmpty() && !options.state &&
        !options.compareDelayedInput && options.comparePath.isEmpty() && options.saveStatePath.isEmpty() &&
        options.loadStatePath.isEmpty() && options.restoreReads == 0 && !options.editor && options.editorCycles == 0 &&
        !options.printMidiMapping)
        options.info = true;
    return 0;
}

// What the instances are to hear, generated or read from a file, with the rate the plug-in is
// prepared for. A rate of 0 means nothing has been loaded yet.
struct Input
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
};

// An absolute path comes back unchanged, since getChildFile takes one as it is; a relative one is
// read from where the host was started.
juce::File FileFromWorkingDirectory(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Reads a whole WAV file into memory, for the input to render as well as for the reference of
// --compare. The buffer gets the file's own channel count, and `rate` is written on success alone.
bool ReadWav(const juce::String& path, juce::AudioBuffer<float>& audio, double& rate, std::string& error)
{
    juce::WavAudioFormat wav;
    const juce::File file(FileFromWorkingDirectory(path));
    // Stays null when the file cannot be opened or is no WAV file, and the one test below covers
    // both. The stream is handed over with release because the reader deletes it, also when
    // opening it as a WAV file fails.
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto stream = file.createInputStream())
        reader.reset(wav.createReaderFor(stream.release(), true));
    // The limit of 2^28 frames, about 93 minutes at 48 kHz, keeps the length within an int for the
    // buffer and leaves room for the rounding up to whole blocks in Render.
    if (!reader || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 28) || reader->numChannels == 0)
    {
        error = "cannot read the WAV file " + file.getFullPathName().toStdString();
        return false;
    }
    const int frames = static_cast<int>(reader->lengthInSamples);
    audio.setSize(static_cast<int>(reader->numChannels), frames);
    reader->read(&audio, 0, frames, 0, true, true);
    rate = reader->sampleRate;
    return true;
}

// Fills the input for a plug-in with this many input channels. With no --input the options give
// rate and length; with one the file gives both, and --rate and --seconds have no part in it.
bool LoadInput(const Options& options, int channels, Input& input, std::string& error)
{
    // At least one channel even for a plug-in without inputs: the buffer's length is what sets the
    // length of the render. Render copies no more channels than the plug-in has.
    channels = std::max(1, channels);
    if (options.inputPath.isEmpty())
    {
        input.rate = options.rate;
        // The default of 1 second at 48000 Hz gives 48000 frames; a length that rounds to nothing
        // still gives one, so the render has a sample to work on.
        const int frames = std::max(1, static_cast<int>(std::lround(options.seconds * options.rate)));
        input.audio.setSize(channels, frames);
        for (int c = 0; c < channels; ++c)
        {
            // The channels differ in level so that swapped or mixed channels show up in the
            // channel peaks. The phase is taken from n % 64, which makes each period of 64 samples
            // repeat exactly; at 48000 Hz that is a 750 Hz tone that reaches its full amplitude at
            // sample 16.
            const double amplitude = c == 0 ? 0.5 : 0.25;
            float* samples = input.audio.getWritePointer(c);
            for (int n = 0; n < frames; ++n)
                samples[n] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * (n % 64) / 64.0));
        }
        return true;
    }
    juce::AudioBuffer<float> fileAudio;
    if (!ReadWav(options.inputPath, fileAudio, input.rate, error))
        return false;
    const int frames = fileAudio.getNumSamples();
    const int fileChannels = fileAudio.getNumChannels();
    // The plug-in's channels take the file's in order; missing ones repeat the file's first.
    input.audio.setSize(channels, frames);
    // A mono file feeds both inputs of a stereo plug-in with the same samples. The other way
    // round, channels of the file beyond the plug-in's are left out.
    for (int c = 0; c < channels; ++c)
        input.audio.copyFrom(c, 0, fileAudio, c < fileChannels ? c : 0, 0, frames);
    return true;
}

// Saves the rendered audio as a 32-bit WAV file. The output path is touched by nothing but
// SaveFile at the end, so a failure while encoding leaves an existing file alone.
bool WriteWav(const juce::String& path, const juce::AudioBuffer<float>& audio, double rate, std::string& error)
{
    const juce::File file(FileFromWorkingDirectory(path));
    if (audio.getNumChannels() == 0)
    {
        error = "the plug-in has no output channels to write to " + file.getFullPathName().toStdString();
        return false;
    }
    // Made whole in memory (the writer seeks back to its header), then saved as one file: a device or FIFO
    // named as the output gets the bytes, and a link's target is replaced.
    juce::MemoryBlock bytes;
    {
        // The writer lives in this inner block because it completes the header, and its stream
        // trims the memory to the bytes written, when they are destroyed. `bytes` is read after
        // that; read sooner, it could hold an unfinished file.
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::MemoryOutputStream>(bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), rate, static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0));
        // On this path the stream has not been released yet, so it still belongs to the local
        // pointer and goes with it.
        if (!writer)
        {
            error = "cannot write the WAV file " + file.getFullPathName().toStdString();
            return false;
        }
        stream.release(); // the writer owns it now
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        {
            error = "cannot write the WAV file " + file.getFullPathName().toStdString();
            return false;
        }
    }
    return SaveFile(file, bytes, "WAV file", error);
}

float Peak(const juce::AudioBuffer<float>& audio, int channel, int start, int count)
{
    // An empty range counts as silence, so callers may ask about a render without frames.
    return count > 0 ? audio.getMagnitude(channel, start, count) : 0.0f;
}

// The peak over all channels of the range; 0 for a buffer without channels, which is what a
// plug-in with no outputs gives.
float Peak(const juce::AudioBuffer<float>& audio, int start, int count)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max(peak, Peak(audio, c, start, count));
    return peak;
}

// Compares bit for bit, which is stricter than comparing values: 0.0 and -0.0 differ here. It
// backs the reports that two renders are the same, so not even the smallest rounding difference
// passes.
bool Identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * static_cast<std::size_t>(a.getNumSamples())) != 0)
            return false;
    return true;
}

// The largest difference, over the output's length, between `output` and `reference` delayed by `delay`
// samples. A channel or a sample the reference lacks counts as silence there, and so does a channel the
// output lacks.
float MaxDifference(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int delay)
{
    const int channels = std::max(output.getNumChannels(), reference.getNumChannels());
    const int frames = output.getNumSamples();
    // Reads silence wherever the buffer has no such channel or sample, so the loops below need no
    // bounds of their own. With a delay of 64, output samples 0 to 63 ask for reference samples
    // -64 to -1 and are held against 0, and output sample 64 meets reference sample 0.
    auto sample = [](const juce::AudioBuffer<float>& audio, int c, int n) {
        return c < audio.getNumChannels() && n >= 0 && n < audio.getNumSamples() ? audio.getSample(c, n) : 0.0f;
    };
    float largest = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < frames; ++n)
            largest = std::max(largest, std::abs(sample(output, c, n) - sample(reference, c, n - delay)));
    return largest;
}

using Instance = std::unique_ptr<juce::AudioPluginInstance>;

// Sets the starting values in the order given, so a parameter named twice ends at its last value.
// At an unknown name it stops, with the earlier ones already set; the run ends then. It is called
// on the message thread, where JUCE passes the values to the controller at once.
bool ApplySets(juce::AudioPluginInstance& plugin, const std::vector<ParameterValue>& sets, std::string& error)
{
    for (const auto& set : sets)
    {
        auto* parameter = FindParameter(plugin, set.key);
        if (!parameter)
        {
            error = "no parameter " + set.key.toStdString();
            return false;
        }
        parameter->setValue(set.from);
    }
    return true;
}

// Runs `work` on a thread of its own, as a host's audio thread, while this thread runs JUCE's message loop.
void RunWithMessageLoop(const std::function<void()>& work)
{
    // Set by the worker as its last act and polled between short runs of the message loop. Waiting
    // in join straight away would stop the message loop, and with it the editor's painting and the
    // plug-in's timers, until the audio was done. An exception out of `work` would end the
    // process, as it would leave the thread's function.
    std::atomic<bool> done{false};
    std::thread audio([&] {
        work();
        done = true;
    });
    while (!done)
        PumpMessages(5);
    audio.join();
}

// --editor-cycles needs the X session and the desktop too, even when no editor is to stay open
// afterwards, so tests of `editor` alone would miss it.
bool UsesEditor(const Options& options)
{
    return options.editor || options.editorCycles > 0;
}

// Runs the whole input through the plug-in, block by block, with the ramps applied at the start of
// each block. With events, a block is cut at each event's sample and the events go in there. The plug-in
// is prepared before and released after. With `messageLoop` the blocks run on
// a thread of their own while this thread runs JUCE's message loop (an open editor stays alive).
bool Render(juce::AudioPluginInstance& plugin, const Input& input, int block, const std::vector<ParameterValue>& ramps,
            juce::AudioBuffer<float>& output, std::string& error, bool messageLoop = false,
            EventPlayer* events = nullptr, bool live = false)
{
    // Done first, as is the search for the ramps' parameters below, so that a failure returns
    // before the plug-in was prepared and no releaseResources is owed.
    if (events && !events->Prepare(error))
        return false;
    // Looked up once, index for index with `ramps`, so the blocks need no search by name on the
    // audio thread.
    std::vector<juce::AudioProcessorParameter*> rampParameters;
    for (const auto& ramp : ramps)
    {
        auto* parameter = FindParameter(plugin, ramp.key);
        if (!parameter)
        {
            error = "no parameter " + ramp.key.toStdString();
            return false;
        }
        rampParameters.push_back(parameter);
    }
    // `block` is the largest size promised to the plug-in. The segments below may be shorter where
    // an event cuts a block, but must not be longer.
    plugin.prepareToPlay(input.rate, block);
    const int frames = input.audio.getNumSamples();
    const int inChannels = plugin.getTotalNumInputChannels();
    const int outChannels = plugin.getTotalNumOutputChannels();
    // processBlock works in place, input in and output out of the same channels, so the buffer
    // needs the larger of the two counts, and at least one channel for a plug-in that has neither.
    juce::AudioBuffer<float> work(std::max(1, std::max(inChannels, outChannels)), block);
    juce::MidiBuffer midi;
    output.setSize(outChannels, frames);
    // Rounds up so that the rest gets a block of its own: 1000 frames in blocks of 512 make 2
    // blocks, the second with 488 frames.
    const int blocks = (frames + block - 1) / block;
    auto renderBlocks = [&] {
        const auto started = std::chrono::steady_clock::now();
        for (int k = 0; k < blocks; ++k)
        {
            // A block is due once the ones before it would have played.
            if (live)
                std::this_thread::sleep_until(started + std::chrono::duration<double>(k * block / input.rate));
            // Runs from 0 at the first block to 1 at the last, so both ends of a ramp are hit
            // exactly: with 5 blocks a ramp from 0 to 1 takes 0, 0.25, 0.5, 0.75 and 1. A render
            // of a single block gets the end value, which also avoids dividing by zero.
            const float position = blocks > 1 ? static_cast<float>(k) / static_cast<float>(blocks - 1) : 1.0f;
            for (std::size_t r = 0; r < ramps.size(); ++r)
                rampParameters[r]->setValue(ramps[r].from + (ramps[r].to - ramps[r].from) * position);
            const int blockStart = k * block;
            const int blockCount = std::min(block, frames - blockStart);
            // Goes through the block in segments that start at the events' samples. Each round
            // moves on by the segment's length, so SegmentLength has to answer at least 1 and at
            // most what is left of the block; with 0 the loop would not end.
            for (int done = 0; done < blockCount;)
            {
                const int start = blockStart + done;
                const int count = events ? events->SegmentLength(start, blockCount - done) : blockCount - done;
                // The last argument keeps the memory when the size shrinks, so cutting a block
                // does not allocate on the audio thread. The contents are not kept; the clear
                // after it is what silences channels the input does not fill and removes the
                // previous segment's output.
                work.setSize(work.getNumChannels(), count, false, false, true);
                work.clear();
                for (int c = 0; c < std::min(inChannels, input.audio.getNumChannels()); ++c)
                    work.copyFrom(c, 0, input.audio, c, start, count);
                // Emptied before each segment, since the plug-in may leave messages of its own in
                // the buffer and those must not come back to it as input.
                midi.clear();
                if (events)
                    events->Play(start, midi);
                plugin.processBlock(work, midi);
                for (int c = 0; c < outChannels; ++c)
                    output.copyFrom(c, start, work, c, 0, count);
                done += count;
            }
        }
    };
    // With an editor open the blocks must not run on this thread, as that would hold up its
    // messages until the end of the render. Both ways return with all blocks done, so the release
    // below cannot overlap a block.
    if (messageLoop)
        RunWithMessageLoop(renderBlocks);
    else
        renderBlocks();
    plugin.releaseResources();
    return true;
}

// Reports on the first instance's output. `block` must be the size used in Render, because the
// peaks of the first and the last block are cut by it.
void PrintRender(const Input& input, const juce::AudioBuffer<float>& output, int block, std::ostream& out)
{
    const int frames = output.getNumSamples();
    const float peakIn = Peak(input.audio, 0, input.audio.getNumSamples());
    const float peakOut = Peak(output, 0, frames);
    out << "render.rate: " << input.rate << '\n';
    out << "render.frames: " << frames << '\n';
    out << "render.channels: " << output.getNumChannels() << '\n';
    out << "render.peakIn: " << Fixed(peakIn) << '\n';
    out << "render.peakOut: " << Fixed(peakOut) << '\n';
    // A silent input gives a ratio of 0 instead of a division by zero.
    out << "render.peakRatio: " << Fixed(peakIn > 0.0f ? peakOut / peakIn : 0.0) << '\n';
    out << "render.channelPeaksOut:";
    for (int c = 0; c < output.getNumChannels(); ++c)
        out << ' ' << Fixed(Peak(output, c, 0, frames));
    out << '\n';
    // The start of the last block that holds samples. 1000 frames in blocks of 512 give 999 / 512
    // * 512 = 512, so 488 frames are measured. Going from frames - 1 matters for whole multiples:
    // 1024 frames give 512 as well, not an empty block at 1024.
    const int lastStart = frames > 0 ? ((frames - 1) / block) * block : 0;
    out << "render.firstBlockPeakOut: " << Fixed(Peak(output, 0, std::min(block, frames))) << '\n';
    out << "render.lastBlockPeakOut: " << Fixed(Peak(output, lastStart, frames - lastStart)) << '\n';
}

// One life of the module in this process: Run finds the plug-in class, creates the instances and
// takes them through the steps asked for, and the destructor lets everything go so that the caller
// can see whether the module was unloaded. Later steps use what earlier ones left in the members,
// namely the settled states, the loaded input and the open editors, so their order in Run is part
// of how they work.
class Cycle
{
public:
    Cycle(const Options& options, int number) : mOptions(options), mNumber(number), mFirst(number == 1) {}

    bool Run(std::ostream& out, std::string& error)
    {
        // The factory, the plug-in's description and the MIDI mapping are printed in the first
        // cycle alone, as later ones load the same bundle. The factory belongs to VST3, so this
        // part is left out for a VST2 module.
        if (mFirst && mOptions.info && !mVst2 && !PrintFactoryInfo(mOptions.bundle, out, error))
            return false;

        juce::OwnedArray<juce::PluginDescription> types;
        Format().findAllTypesForFile(types, juce::String(mOptions.bundle));
        if (types.isEmpty())
        {
            error = std::string("JUCE finds no ") + (mVst2 ? "VST2" : "VST3") + " plug-in class in " + mOptions.bundle;
            return false;
        }
        // A bundle may offer several classes; the first one JUCE lists is used for all instances,
        // including the fresh one in CheckState.
        mDescription = *types[0];
        for (int i = 0; i < mOptions.instances; ++i)
            if (!Create(error))
                return false;
        out << "cycle[" << mNumber << "].instances: " << mInstances.size() << '\n';
        // The counterpart of the "unloaded" line printed after the cycle: only when the module is
        // seen as loaded here does its absence there say something.
        out << "cycle[" << mNumber << "].moduleLoaded: "
            << YesNo(IsModuleLoaded(ModuleBinaryPath(mOptions.bundle))) << '\n';

        if (mFirst && mOptions.info)
        {
            PrintPluginInfo(*mInstances[0], mDescription, out);
            // Prepared first, since a plug-in may know its latency and tail only once it has the
            // rate and the block size, and released again because Render prepares it anew.
            mInstances[0]->prepareToPlay(mOptions.rate, mOptions.block);
            out << "plugin.latency: " << mInstances[0]->getLatencySamples() << '\n';
            out << "plugin.tailSeconds: " << Fixed(mInstances[0]->getTailLengthSeconds()) << '\n';
            mInstances[0]->releaseResources();
        }
        // Comes before the settled states are taken below, so what --edit changed is already part
        // of mCreatedStates, the older of the two states --restore-reads switches between.
        if (!ApplyEdits(out, error))
            return false;
        if (mFirst && mOptions.printMidiMapping && !PrintMidiMapping(*mInstances[0], out, error))
            return false;
        // Information, edits and the MIDI mapping need no settled state, so such a run ends here
        // without the waiting that follows.
        if (!Renders() && mOptions.saveStatePath.isEmpty() && mOptions.loadStatePath.isEmpty() &&
            mOptions.restoreReads == 0 && !UsesEditor())
            return true;
        // What the plug-in does on its own after creation (its initial preset) is done before the host
        // changes anything.
        for (auto& instance : mInstances)
            mCreatedStates.push_back(SettledComponentState(*instance));
        mStateSettledAt = juce::Time::getMillisecondCounter();
        if (mOptions.loadStatePath.isNotEmpty() && !LoadState(out, error))
            return false;
        // Taken after a loaded state has been applied: RunActions counts its quiet time from here,
        // so the first pointer input keeps its distance from the state.
        mStateSettledAt = juce::Time::getMillisecondCounter();
        for (auto& instance : mInstances)
            if (!ApplySets(*instance, mOptions.sets, error))
                return false;
        // Opened after the state and the --set values are in, so the editors start out on them,
        // and before anything renders, so they are alive during the audio.
        if (UsesEditor() && !StartEditors(out, error))
            return false;
        // The order is fixed. The restore check runs first and leaves the instance on the state it
        // had, RenderAll loads the input that CheckState renders again, and the state is saved
        // last, so it holds what the render's automation left. The first failure skips the rest.
        const bool ok = (mOptions.restoreReads == 0 || CheckRestoreReads(out, error)) &&
                        (!Renders() || RenderAll(out, error)) && (!mOptions.state || CheckState(out, error)) &&
                        (mOptions.saveStatePath.isEmpty() || SaveState(out, error));
        if (!ok)
            return false;
        if (!mEditors.empty() && mOptions.afterInput && !RunInputs(out, error))
            return false;
        // Without open editors, also after a run of editor cycles alone, there is nothing to shoot
        // or close.
        return mEditors.empty() || FinishEditors(out, error);
    }

private:
    static constexpr int kPaintTimeoutMs = 10000;

    bool UsesEditor() const { return Velquin::Tools::UsesEditor(mOptions); }

    // Editor cycles, then the editors that stay open for the rest of the run, and the inputs on the first.
    bool StartEditors(std::ostream& out, std::string& error)
    {
        // Every editor window, the edit log's wait for the button and the window counts use this
        // session, so it is made first.
        mX = std::make_unique<XSession>();
        if (!mX->IsOpen())
        {
            error = "no X display for the editor (run under scripts/xvfb-run.sh)";
            return false;
        }
        // Watches the first instance, the one that gets the inputs, and is in place before the
        // cycles so that edits during them are logged too.
        mEditLog = std::make_unique<EditLog>(*mInstances[0]);
        if (mOptions.editorCycles > 0 && !CycleEditors(out, error))
            return false;
        if (!mOptions.editor)
            return true;
        int painted = 0;
        if (!OpenEditors(painted, error))
        {
            // A failure can come after some editors did open, for instance when the third one does
            // not paint. The line tells that case from a plug-in whose first editor could not be
            // opened at all.
            out << "editor.available: " << YesNo(!mEditors.empty() || painted > 0) << '\n';
            return false;
        }
        out << "editor.available: yes\n";
        for (std::size_t i = 0; i < mEditors.size(); ++i)
            out << "editor[" << i + 1 << "].size: " << mEditors[i]->Width() << 'x' << mEditors[i]->Height() << '\n';
        out << "editor.painted: " << painted << '\n';
        // With --after-input the inputs are left to Run, which sends them once the audio is
        // through. Hiding and showing the window happens here in either case, before the render.
        return (mOptions.afterInput || RunInputs(out, error)) && (!mOptions.guiVisible || CheckGuiVisible(out, error));
    }

    // The first instance's window hidden (as a minimised host window), then shown again, each for long
    // enough that the plug-in sees it (it looks a few times a second); what it makes of it is its own
    // report (its log).
    bool CheckGuiVisible(std::ostream& out, std::string& error)
    {
        // Hidden first and shown second, so the window is visible again for the render and a
        // screenshot.
        for (const bool shown : {false, true})
        {
            if (!mEditors[0]->SetShown(shown))
            {
                error = "cannot hide or show the editor's window";
                return false;
            }
            PumpMessages(500);
            out << "editor[1]." << (shown ? "shown" : "hidden") << ": yes\n";
        }
        return true;
    }

    // Opens every instance's editor in a row from the screen's top-left, the next row below when one is
    // full, each after the one before painted; `painted` counts those that did. False when one does not
    // open or paint.
    bool OpenEditors(int& painted, std::string& error)
    {
        constexpr int kGap = 8;
        // Only the width is used, to decide when a row is full; rows may run off the bottom of the
        // screen.
        const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (std::size_t i = 0; i < mInstances.size(); ++i)
        {
            auto editor = std::make_unique<EditorWindow>(*mInstances[i], *mX, mOptions.smallParent);
            if (!editor->Open(x, y, error))
                return false;
            // Refers to the window object itself, which stays where it is when its pointer moves
            // into the list, so it remains valid after the next line.
            EditorWindow& opened = *editor;
            mEditors.push_back(std::move(editor));
            // The editor's size is known only once it is open, so one that turns out too wide for
            // the rest of the row is closed and opened again on the next. On a screen 1920 wide,
            // editors 800 wide open at 0 and 808; the third would reach 1616 + 800 = 2416 and
            // moves down. At x = 0 a window stays even if it is wider than the screen, as a new
            // row would not help.
            if (x > 0 && x + opened.Width() > screen.getWidth())
            {
                x = 0;
                y += rowHeight + kGap;
                rowHeight = 0;
                opened.Close();
                if (!opened.Open(x, y, error))
                    return false;
            }
            // A negative answer means no paint within the time. The window is already in mEditors
            // by then, so CloseEditors closes it along with the others.
            if (opened.AwaitPaint(kPaintTimeoutMs) < 0)
            {
                error = "the editor of instance " + std::to_string(i + 1) + " did not paint";
                return false;
            }
            ++painted;
            x += opened.Width() + kGap;
            rowHeight = std::max(rowHeight, opened.Height());
        }
        return true;
    }

    // Closes the windows and then lets the message loop run, so what the closing sets off is still
    // handled. It also works with no editor open, which happens when the first one of a cycle
    // failed to open.
    void CloseEditors()
    {
        for (auto& editor : mEditors)
            editor->Close();
        mEditors.clear();
        // A drag's button held over the close comes up now, on no editor.
        if (mX)
            mX->ReleaseHeldButton([] { PumpMessages(20); });
        // What the plug-in still posts on its way out is handled now, while the module is loaded.
        PumpMessages(20);
    }

    // Opens and closes the editors over and over while one thread renders blocks and another moves
    // parameters, as a host's audio and automation do; then the parameters get their values back.
    bool CycleEditors(std::ostream& out, std::string& error)
    {
        constexpr int kMovingParameters = 8;
        // One list per instance, with `saved` running parallel to it, so that every value that is
        // moved can be put back at the same index afterwards.
        std::vector<std::vector<juce::AudioProcessorParameter*>> moving(mInstances.size());
        std::vector<std::vector<float>> saved(mInstances.size());
        // The bypass is left alone: a host's automation of it is another matter than the plug-in's own
        // parameters, and it changes what the audio path runs.
        for (std::size_t i = 0; i < mInstances.size(); ++i)
            for (auto* parameter : mInstances[i]->getParameters())
                if (parameter->isAutomatable() && parameter != mInstances[i]->getBypassParameter() &&
                    static_cast<int>(moving[i].size()) < kMovingParameters)
                {
                    moving[i].push_back(parameter);
                    saved[i].push_back(parameter->getValue());
                }
        // Before the threads start, because processBlock may run only between prepareToPlay and
        // releaseResources.
        for (auto& instance : mInstances)
            instance->prepareToPlay(mOptions.rate, mOptions.block);
        std::atomic<bool> stop{false};
        std::thread audio([&] {
            // Sized by the first instance for all of them, which fits because they are instances
            // of the same class.
            const int channels = std::max(1, std::max(mInstances[0]->getTotalNumInputChannels(),
                                                      mInstances[0]->getTotalNumOutputChannels()));
            juce::AudioBuffer<float> work(channels, mOptions.block);
            juce::MidiBuffer midi;
            // How long a block plays, 512 / 48000 s or about 10.7 ms by default. The thread sleeps
            // that long after each round, so the blocks come at roughly a host's pace and leave
            // the processor time for the editors.
            const auto period = std::chrono::duration<double>(mOptions.block / mOptions.rate);
            while (!stop)
            {
                for (auto& instance : mInstances)
                {
                    work.clear();
                    midi.clear();
                    instance->processBlock(work, midi);
                }
                std::this_thread::sleep_for(period);
            }
        });
        std::thread automation([&] {
            for (int step = 0; !stop && mOptions.cycleAutomation; ++step)
            {
                // Values jump about within 0 to 1 and differ between the parameters: at step 3 the
                // first gets 1.11 - 1 = 0.11 and the second 0.21. Being set off the message
                // thread, they are kept by JUCE for its timer, which is why HandOverPendingEdits
                // is needed after the join.
                for (std::size_t i = 0; i < moving.size(); ++i)
                    for (std::size_t k = 0; k < moving[i].size(); ++k)
                        moving[i][k]->setValue(static_cast<float>(std::fmod(0.37 * step + 0.1 * k, 1.0)));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        int opened = 0;
        int painted = 0;
        int withMenu = 0;
        bool ok = true;
        for (int cycle = 0; cycle < mOptions.editorCycles && ok; ++cycle)
        {
            ok = OpenEditors(painted, error);
            // Counts the windows that are open now, so an editor that opened but did not paint
            // shows up as a gap between the cyclesOpened and cyclesPainted lines.
            opened += static_cast<int>(mEditors.size());
            if (ok && !mOptions.cycleClicks.empty())
            {
                // Taken after the editors opened, so that their own windows are on the list and do
                // not pass for a menu.
                const std::vector<unsigned long> before = mX->ViewableTopLevel();
                for (const EditorAction& click : mOptions.cycleClicks)
                    ok = ok && mX->Click(mEditors[0]->NativeWindow(), click.x, click.y, [] { PumpMessages(20); });
                if (!ok)
                    error = "cannot click into the editor (no XTest)";
                // Gives the plug-in time to put its menu on the screen before the windows are
                // compared.
                PumpMessages(200);
                // A window that was not there before the click (a menu from an earlier cycle may still be
                // on its way out).
                for (unsigned long window : mX->ViewableTopLevel())
                    if (std::find(before.begin(), before.end(), window) == before.end())
                    {
                        // One per cycle, however many windows the clicks opened; the break sees to
                        // that.
                        ++withMenu;
                        break;
                    }
            }
            // Runs in a failed cycle as well, so no editor is left open when the loop ends.
            CloseEditors();
        }
        // Both threads must have ended before the resources are released and before the parameters
        // are put back; a block still running, or one more automation step, would work against
        // either.
        stop = true;
        audio.join();
        automation.join();
        for (auto& instance : mInstances)
            instance->releaseResources();
        // The automation thread's last values reach the controllers before the values set back, as a
        // host's moves come before its next ones: JUCE would otherwise hand them over later, over these.
        for (auto& instance : mInstances)
            HandOverPendingEdits(*instance);
        for (std::size_t i = 0; i < moving.size(); ++i)
            for (std::size_t k = 0; k < moving[i].size(); ++k)
                moving[i][k]->setValue(saved[i][k]);
        mEditLog->Print(out);
        out << "editor.cycles: " << mOptions.editorCycles << '\n';
        out << "editor.cyclesOpened: " << opened << '\n';
        out << "editor.cyclesPainted: " << painted << '\n';
        if (!mOptions.cycleClicks.empty())
        {
            out << "editor.cyclesWithMenu: " << withMenu << '\n';
            // What the clicks opened goes with the editors, on the module's own time.
            std::size_t left = mX->ViewableTopLevel().size();
            for (int i = 0; i < 40 && left > 0; ++i)
            {
                PumpMessages(50);
                left = mX->ViewableTopLevel().size();
            }
            out << "editor.cyclesWindowsLeft: " << left << '\n';
        }
        return ok;
    }

    // The pointer inputs, typed texts and pressed keys in the order given; each is given time to open what
    // it opens (a menu waits a moment before it takes a click).
    bool RunActions(std::ostream& out, std::string& error)
    {
        EditorWindow& editor = *mEditors[0];
        // A hand comes a moment after the window: what the editor does after its first paint (a size
        // check, a rebuild in place) is done by then, so no click lands in the middle of it.
        // Nor before the plug-in's undo history starts recording again after the state it was given
        // (three seconds): a user's first edit is an undo step.
        if (!mOptions.actions.empty())
        {
            // The counter is unsigned and the difference stays right when it wraps. If 1200 ms
            // have passed since the state settled, the wait is 3500 - 1200 = 2300 ms; after 3000
            // ms the rest would be 500 ms, and the minimum of 1000 ms applies.
            const auto since = static_cast<int>(juce::Time::getMillisecondCounter() - mStateSettledAt);
            PumpMessages(std::max(1000, kUndoQuietMs - since));
        }
        const auto pump = [] { PumpMessages(20); };
        for (const EditorAction& action : mOptions.actions)
        {
            using Kind = EditorAction::Kind;
            const unsigned long window = editor.NativeWindow();
            // Checked here and not with the command line, because the size is known only now and
            // an earlier action may have changed it. Clicks are not checked: they may aim at a
            // menu outside the window.
            if (action.kind == Kind::drag && (action.x >= editor.Width() || action.y >= editor.Height()))
            {
                error = "the drag starts outside the editor (" + std::to_string(editor.Width()) + "x" +
                        std::to_string(editor.Height()) + ")";
                return false;
            }
            bool sent = false;
            switch (action.kind)
            {
            case Kind::click:
                sent = mX->Click(window, action.x, action.y, pump, action.modifiers);
                break;
            case Kind::doubleClick:
                sent = mX->DoubleClick(window, action.x, action.y, action.modifiers, pump);
                break;
            case Kind::drag:
                // Ten steps, with the pump after each. A distance that ten does not divide is
                // spread by whole numbers, so dx = 25 moves by 2, 3, 2, 3 and so on and still
                // comes to 25.
                sent = mX->Drag(window, action.x, action.y, action.dx, action.dy, 10, pump, action.modifiers);
                break;
            case Kind::wheel:
                sent = mX->Wheel(window, action.x, action.y, action.notches, action.modifiers, pump);
                break;
            case Kind::hover:
                sent = mX->Move(window, action.x, action.y, pump);
                break;
            case Kind::press:
                sent = mX->Press(action.text, pump);
                break;
            case Kind::type:
                sent = mX->TypeText(action.text, pump);
                break;
            }
            if (!sent)
            {
                // One bool covers several causes, so the message names those that are possible for
                // the kind of input.
                error = action.kind == Kind::press ? "cannot press " + action.text + " (no XTest, or no such key)"
                        : action.kind == Kind::type
                            ? "cannot type " + action.text + " (no XTest, or a character no key types)"
                            : "cannot send pointer events to the editor's window (no XTest)";
                return false;
            }
            // Long enough for a tooltip's value popup to open after a hover.
            PumpMessages(action.kind == Kind::hover ? 800 : 400);
            // Reported after the pause, so the line means that the input was sent and the plug-in
            // had its time to react; the drag's pointer position is read at that point as well.
            switch (action.kind)
            {
            case Kind::click:
                out << "click: " << action.text << '\n';
                break;
            case Kind::doubleClick:
                out << "double-click: " << action.text << '\n';
                break;
            case Kind::drag:
            {
                out << "drag: " << action.text << '\n';
                // Where the plug-in left the pointer at the release (a knob may put it back on its value).
                int x = 0;
                int y = 0;
                if (mX->Pointer(window, x, y))
                    out << "drag.pointer: " << x << ',' << y << '\n';
                break;
            }
            case Kind::wheel:
                out << "wheel: " << action.text << '\n';
                break;
            case Kind::hover:
                out << "hover: " << action.x << ',' << action.y << '\n';
                break;
            case Kind::press:
                out << "press: " << action.text << '\n';
                break;
            case Kind::type:
                out << "type: " << action.text << '\n';
                break;
            }
        }
        return true;
    }

    // The pointer inputs and texts, then each key, go to the first instance's editor as real X events; the
    // message loop runs between them, so the plug-in takes them as a user's hand.
    bool RunInputs(std::ostream& out, std::string& error)
    {
        EditorWindow& editor = *mEditors[0];
        if (!RunActions(out, error))
            return false;
        for (const std::string& keys : mOptions.keys)
        {
            // A plug-in that resizes asks its frame for the new size; the window follows. The size is read
            // before the keys: a quick plug-in has resized while they were typed. A busy machine may take
            // longer than the usual 300 ms, so a size that hasn't changed gets a few seconds more, and a size
            // that changed is read once it has held for 500 ms (a rebuild may pass through others).
            const int widthBefore = editor.Width();
            // Together with the width, the mark by which the loops below see that the plug-in has
            // resized.
            const int heightBefore = editor.Height();
            if (!mX->Type(editor.NativeWindow(), keys, [] { PumpMessages(20); }))
            {
                error = "cannot type " + keys + " into the editor (no XTest, or no such key)";
                return false;
            }
            // Three waits in a row: 300 ms for the usual case, up to 5 s while the size is still
            // the old one, then until five readings 100 ms apart agree. Keys that change no size
            // therefore cost about 5.8 s each.
            PumpMessages(300);
            for (int i = 0; i < 50 && editor.Width() == widthBefore && editor.Height() == heightBefore; ++i)
                PumpMessages(100);
            // Any change puts the count back to 0, so sizes passed through on the way are not
            // reported. The limit of 50 rounds ends the wait for an editor that never stops
            // resizing.
            for (int held = 0, i = 0; held < 5 && i < 50; ++i)
            {
                const int width = editor.Width();
                const int height = editor.Height();
                PumpMessages(100);
                held = width == editor.Width() && height == editor.Height() ? held + 1 : 0;
            }
            out << "key: " << keys << '\n';
            out << "editor[1].sizeAfterKey: " << editor.Width() << 'x' << editor.Height() << '\n';
        }
        // What the plug-in makes of the last events (a gesture it ends late, on its own timer) comes before
        // anything renders; a busy machine may take a while.
        const double start = juce::Time::getMillisecondCounterHiRes();
        double waited = 0.0;
        do
        {
            // Runs for at least 200 ms, and up to 5 s as long as a gesture is open. A button held
            // by a +held drag is the exception: its gesture stays open until the editors close, so
            // waiting for its end would use up the whole time.
            PumpMessages(50);
            mEditLog->Print(out);
            waited = juce::Time::getMillisecondCounterHiRes() - start;
        } while (waited < 200.0 || (mEditLog->AnyOpen() && !mX->HoldsButton() && waited < 5000.0));
        return true;
    }

    // The screenshot, then the editors close.
    bool FinishEditors(std::ostream& out, std::string& error)
    {
        // A failed screenshot does not return at once: the editors are still closed and the
        // summary is still printed, and the failure is handed on at the end.
        bool ok = true;
        if (mOptions.screenshotPath.isNotEmpty())
        {
            // What the render's edits changed is painted first; meters the input lit fall back meanwhile,
            // so that a picture doesn't depend on how fast the render ran.
            const int settle = mOptions.settleMs >= 0 ? mOptions.settleMs : (mOptions.inputPath.isEmpty() ? 0 : 2000);
            // The silence needs a rate, which mInput has once RenderAll has loaded it. Without a
            // render no meter was lit, and waiting is enough.
            if (settle > 0 && Renders() && !mInstances.empty() && mInput.rate > 0.0)
            {
                // As a stopped host does, the plug-in goes on hearing silence: its meters read 0 then, not
                // whichever level of the input's end reached the editor last.
                Input silence;
                // The same rate and channel count as the input, half a second long: 24000 frames
                // at 48000 Hz. Only the first instance hears it, as its editor is the one in the
                // picture.
                silence.rate = mInput.rate;
                silence.audio.setSize(std::max(1, mInput.audio.getNumChannels()), static_cast<int>(mInput.rate / 2.0));
                silence.audio.clear();
                // The sound of the silence and the call's result are of no interest here, so
                // neither reaches the report. The message loop runs meanwhile so that the editor
                // can follow the falling levels.
                juce::AudioBuffer<float> ignored;
                std::string silenceError;
                Render(*mInstances[0], silence, mOptions.block, {}, ignored, silenceError, true);
            }
            // The waits add up: after an --input with no --settle or --hold it is 200 + 2000 + 0 =
            // 2200 ms. Audio has stopped by now, so this time changes nothing but what the editor
            // draws.
            PumpMessages(200 + settle + mOptions.holdMs);
            const juce::File file(FileFromWorkingDirectory(mOptions.screenshotPath));
            // The size and colours reported are those of what the file holds.
            XPixels pixels;
            ok = mEditors[0]->WriteScreenshot(file, pixels, error, mOptions.screenshotDisplay);
            if (ok)
            {
                out << "editor.screenshot: " << pixels.width << 'x' << pixels.height << '\n';
                // A drawn editor shows text and shading: many colours, where a blank window shows one.
                out << "editor.screenshotDrawn: " << YesNo(pixels.CountColours(16) >= 16) << '\n';
            }
            else if (error.empty())
                error = "cannot read the editor's window";
        }
        CloseEditors();
        out << "editor.closed: yes\n";
        // Windows the plug-in opened of its own (tooltips, popups) go with its editors.
        PumpMessages(200);
        // Counted after the pause that follows the closing, as windows may take a moment to go. It
        // is reported and does not make the run fail.
        out << "editor.windowsLeft: " << mX->CountViewableTopLevel() << '\n';
        mEditLog->PrintSummary(out);
        return ok;
    }

    // Whether RenderAll has to run. --state is on the list because CheckState renders mInput,
    // which RenderAll loads; without that the comparison would have no audio.
    bool Renders() const
    {
        // An input is there to be heard: without it the plug-in would never process a block.
        return mOptions.renderPath.isNotEmpty() || mOptions.inputPath.isNotEmpty() || mOptions.state ||
               mOptions.compareDelayedInput || mOptions.comparePath.isNotEmpty();
    }

    // Adds the new instance at the end of the list, where CheckState finds it with back(). The
    // instances live until the cycle ends, so a plug-in that fails with several alive at once is
    // caught here.
    bool Create(std::string& error)
    {
        juce::String message;
        Instance instance = Format().createInstanceFromDescription(mDescription, mOptions.rate, mOptions.block, message);
        if (!instance)
        {
            error = "cannot create the plug-in: " + message.toStdString();
            return false;
        }
        mInstances.push_back(std::move(instance));
        return true;
    }

    // Each edit goes to the first instance's controller directly, as a host's editor or automation lane
    // would send it; the answer is read back at once.
    bool ApplyEdits(std::ostream& out, std::string& error)
    {
        for (const auto& edit : mOptions.edits)
        {
            // The cast gives null both for an unknown parameter and for one that has no ID to
            // offer, and both are reported as missing.
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(FindParameter(*mInstances[0], edit.key));
            Steinberg::Vst::IEditController* controller = EditControllerOf(*mInstances[0]);
            if (!hosted || !controller)
            {
                error = "no parameter " + edit.key.toStdString();
                return false;
            }
            // Read as a 64-bit number because a VST3 parameter ID is unsigned with 32 bits:
            // 4000000000 does not fit an int but survives the cast from a wider type.
            const auto id = static_cast<Steinberg::Vst::ParamID>(hosted->getParameterID().getLargeIntValue());
            const Steinberg::tresult result = controller->setParamNormalized(id, edit.from);
            // Refused values are reported, not treated as an error: the result code and the value
            // the controller holds now are both part of the line.
            out << "edit[" << edit.key << "]: result=" << result << " value=" << Fixed(controller->getParamNormalized(id))
                << '\n';
            // Gives back the reference this round got from EditControllerOf, after the
            // controller's last use.
            controller->release();
        }
        return true;
    }

    // Loads the input, renders it through the instances one after another and reports on the
    // results. The figures come from the first instance; the others serve to show whether
    // instances that live side by side sound alike.
    bool RenderAll(std::ostream& out, std::string& error)
    {
        const int channels = std::max(mInstances[0]->getTotalNumInputChannels(), 1);
        if (!LoadInput(mOptions, channels, mInput, error))
            return false;
        std::vector<juce::AudioBuffer<float>> outputs(mInstances.size());
        for (std::size_t i = 0; i < mInstances.size(); ++i)
        {
            // Each instance gets a player of its own, since a player sends its events to the one
            // plug-in it was made for. It stays null without events, and Render then leaves the
            // blocks uncut.
            std::unique_ptr<EventPlayer> events;
            if (!mOptions.events.empty())
                events = std::make_unique<EventPlayer>(*mInstances[i], mOptions.events);
            if (!Render(*mInstances[i], mInput, mOptions.block, mOptions.ramps, outputs[i], error, !mEditors.empty(),
                        events.get(), mOptions.live && !mEditors.empty()))
                return false;
            if (events && i == 0)
                events->PrintAnswers(out);
        }
        PrintRender(mInput, outputs[0], mOptions.block, out);
        // Starts as true, so a single instance reports "yes".
        bool identical = true;
        for (std::size_t i = 1; i < outputs.size(); ++i)
            identical = identical && Identical(outputs[0], outputs[i]);
        out << "render.instancesIdentical: " << YesNo(identical) << '\n';
        if (mOptions.compareDelayedInput)
        {
            // Read after the render, when the plug-in has been prepared with the real rate and
            // block size. With a latency of 64 and --compare-delay 10, output sample 74 is held
            // against input sample 0.
            const int latency = mInstances[0]->getLatencySamples();
            const float difference = MaxDifference(outputs[0], mInput.audio, latency + mOptions.compareDelay);
            out << "render.latency: " << latency << '\n';
            out << "render.comparedDelay: " << latency + mOptions.compareDelay << '\n';
            out << "render.delayedInputMaxDiff: " << Fixed(difference) << '\n';
            out << "render.delayedInput: " << (difference == 0.0f ? "identical" : "differs") << '\n';
        }
        // Ahead of the writing, so a reference that cannot be read ends the run before the output
        // file is touched, and a reference at the same path as the render is read before it is
        // replaced.
        if (mOptions.comparePath.isNotEmpty() && !CompareWithFile(outputs[0], out, error))
            return false;
        if (mOptions.renderPath.isNotEmpty() && !WriteWav(mOptions.renderPath, outputs[0], mInput.rate, error))
            return false;
        return true;
    }

    // Fails only when the reference cannot be read. A difference is a finding for the report and
    // leaves the exit status alone.
    bool CompareWithFile(const juce::AudioBuffer<float>& output, std::ostream& out, std::string& error)
    {
        juce::AudioBuffer<float> reference;
        double rate = 0.0;
        if (!ReadWav(mOptions.comparePath, reference, rate, error))
            return false;
        // Needed beside the difference, which covers the output's length alone: a reference that
        // matches and then goes on gives a largest difference of 0, yet the line below must say
        // "differs".
        const bool sameShape = reference.getNumChannels() == output.getNumChannels() &&
                               reference.getNumSamples() == output.getNumSamples() && rate == mInput.rate;
        const float difference = MaxDifference(output, reference, 0);
        out << "compare.sameShape: " << YesNo(sameShape) << '\n';
        out << "compare.maxDiff: " << Fixed(difference) << '\n';
        out << "compare.output: " << (sameShape && difference == 0.0f ? "identical" : "differs") << '\n';
        PrintDifferingSamples(output, reference, out);
        return true;
    }

    // The first and last samples where the output and the reference differ, and the events in force there.
    void PrintDifferingSamples(const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference,
                               std::ostream& out) const
    {
        int first = -1;
        int last = -1;
        const int channels = std::max(output.getNumChannels(), reference.getNumChannels());
        // Sample by sample outside and channels inside, so the first hit is the earliest in time
        // on any channel. One differing channel settles a sample, and the break goes on to the
        // next one.
        for (int n = 0; n < output.getNumSamples(); ++n)
            for (int c = 0; c < channels; ++c)
            {
                const float a = c < output.getNumChannels() ? output.getSample(c, n) : 0.0f;
                const float b = c < reference.getNumChannels() && n < reference.getNumSamples() ? reference.getSample(c, n) : 0.0f;
                if (a != b)
                {
                    first = first < 0 ? n : first;
                    last = n;
                    break;
                }
            }
        auto sample = [](int n) { return n < 0 ? std::string("none") : std::to_string(n); };
        out << "compare.firstDiffSample: " << sample(first) << '\n';
        out << "compare.lastDiffSample: " << sample(last) << '\n';
        if (mOptions.events.empty())
            return;
        // Looks up the event for a sample found above. These lines come only with events, and
        // "none" stands for a comparison without any difference.
        auto event = [this](int n) {
            return n < 0 ? std::string("none") : std::to_string(EventIndexAt(mOptions.events, n));
        };
        out << "compare.firstDiffEvent: " << event(first) << '\n';
        out << "compare.lastDiffEvent: " << event(last) << '\n';
    }

    // Every instance gets the state in the file. An accepted state is awaited until the plug-in reads
    // it back; a refused one must leave the instance's state as it was.
    bool LoadState(std::ostream& out, std::string& error)
    {
        juce::MemoryBlock state;
        const juce::File file(FileFromWorkingDirectory(mOptions.loadStatePath));
        if (!file.existsAsFile() || !file.loadFileAsData(state))
        {
            error = "cannot read the state file " + file.getFullPathName().toStdString();
            return false;
        }
        out << "state.loadBytes: " << state.getSize() << '\n';
        int accepted = 0;
        bool readBack = true;
        bool unchanged = true;
        for (auto& instance : mInstances)
        {
            // Needed on both paths: AwaitAppliedState uses it to see that the plug-in has moved
            // on, and a refused state must read the same as this afterwards.
            const juce::MemoryBlock before = ComponentState(*instance);
            if (SetComponentState(*instance, state))
            {
                ++accepted;
                // The wait stands before `&& readBack` on purpose: the other way round, one
                // instance that reads back differently would let the later ones go on without
                // having applied their state.
                readBack = AwaitAppliedState(*instance, before, state) == state && readBack;
            }
            else
                unchanged = SettledComponentState(*instance) == before && unchanged;
        }
        const int count = static_cast<int>(mInstances.size());
        // With three instances, 3 accepted reads "ok", 0 "false" and 1 or 2 "mixed". The mixed
        // case fails with and without --expect-refusal, since all instances are meant to answer
        // alike.
        out << "state.load: " << (accepted == count ? "ok" : accepted == 0 ? "false" : "mixed") << '\n';
        // Whether getState now gives the very bytes loaded; a plug-in may add details of its own.
        if (accepted > 0)
            out << "state.loadReadBack: " << (readBack ? "identical" : "differs") << '\n';
        if (accepted < count)
            out << "state.loadUnchanged: " << YesNo(unchanged) << '\n';
        if (mOptions.expectRefusal && accepted > 0)
            error = "the plug-in accepted the state in " + file.getFullPathName().toStdString();
        else if (!mOptions.expectRefusal && accepted < count)
            error = "the plug-in refused the state in " + file.getFullPathName().toStdString();
        // The two branches above set `error` only for an unwanted answer, so this relies on the
        // string being empty on entry; Run makes a new one for each cycle.
        return error.empty();
    }

    bool SaveState(std::ostream& out, std::string& error)
    {
        // Settled first, so automation values that JUCE or the plug-in still holds back are part
        // of what is saved.
        const juce::MemoryBlock state = SettledComponentState(*mInstances[0]);
        const juce::File file(FileFromWorkingDirectory(mOptions.saveStatePath));
        // ComponentState answers a failed getState with an empty block, and saving that would
        // replace a good file with nothing.
        if (state.isEmpty())
        {
            error = "the plug-in gives no state";
            return false;
        }
        if (!SaveFile(file, state, "state file", error))
            return false;
        out << "state.savedBytes: " << state.getSize() << '\n';
        return true;
    }

    // Restores two states in turn into the first instance as a JUCE host does, reading every value at
    // once after each, and counts the reads that are not yet the restored values.
    bool CheckRestoreReads(std::ostream& out, std::string& error)
    {
        juce::AudioPluginInstance& plugin = *mInstances[0];
        // The state to restore with the values that belong to it, read while the plug-in is at
        // rest; the reads in the rounds are measured against them.
        const juce::MemoryBlock restored = SettledComponentState(plugin);
        const std::vector<double> restoredValues = ParameterValues(plugin);
        const juce::MemoryBlock& other = mCreatedStates[0];
        std::vector<double> values;
        if (!RestoreAndReadAtOnce(plugin, other, values))
        {
            error = "the plug-in refused its own state from before";
            return false;
        }
        // The values read at once are not used as the measure, since being out of date is just
        // what is tested. The plug-in gets time to apply the state, and its values are read after
        // that.
        AwaitAppliedState(plugin, restored, other);
        const std::vector<double> otherValues = ParameterValues(plugin);
        // Were the values equal, a plug-in that still answered with the old ones would look right
        // in every round, so the check gives up instead of reporting a good result.
        if (otherValues == restoredValues)
        {
            error = "the two states hold the same values: nothing to tell a stale read by";
            return false;
        }
        int staleRounds = 0;
        long staleReads = 0;
        // Every parameter whose value read is not the wanted one counts; a list of another length, all.
        auto count = [&](const std::vector<double>& read, const std::vector<double>& wanted) {
            // The tolerance of 1e-6 lets rounding on the way through the state pass: 0.5 against
            // 0.5000001 is fine, 0.5 against 0.501 is stale. It runs after each restore, so twice
            // a round, and staleRounds can therefore reach twice the number of rounds.
            long stale = 0;
            if (read.size() != wanted.size())
                stale = static_cast<long>(wanted.size());
            else
                for (std::size_t i = 0; i < read.size(); ++i)
                    stale += std::abs(read[i] - wanted[i]) > 1e-6 ? 1 : 0;
            staleReads += stale;
            staleRounds += stale > 0 ? 1 : 0;
        };
        // The two states take turns so that each restore has values to change; the same state
        // twice in a row could not show a late answer.
        for (int round = 0; round < mOptions.restoreReads; ++round)
        {
            if (!RestoreAndReadAtOnce(plugin, restored, values))
            {
                error = "the plug-in refused the state in round " + std::to_string(round + 1);
                return false;
            }
            count(values, restoredValues);
            if (!RestoreAndReadAtOnce(plugin, other, values))
            {
                error = "the plug-in refused its own state from before in round " + std::to_string(round + 1);
                return false;
            }
            count(values, otherValues);
        }
        // The instance ends with the state it was asked to restore.
        if (!RestoreAndReadAtOnce(plugin, restored, values))
        {
            error = "the plug-in refused the state at the end";
            return false;
        }
        out << "state.restoreReads: " << mOptions.restoreReads << '\n';
        out << "state.restoreParameters: " << restoredValues.size() << '\n';
        out << "state.restoreStaleRounds: " << staleRounds << '\n';
        out << "state.restoreStaleReads: " << staleReads << '\n';
        return true;
    }

    // Saves the first instance's state, restores it into a fresh one, and compares the two.
    bool CheckState(std::ostream& out, std::string& error)
    {
        // Two forms of the same state: the component's own bytes are what gets compared, and the
        // block from getStateInformation below is JUCE's form, the one its setStateInformation
        // takes.
        const juce::MemoryBlock componentState = SettledComponentState(*mInstances[0]);
        juce::MemoryBlock state;
        mInstances[0]->getStateInformation(state);
        out << "state.bytes: " << componentState.getSize() << '\n';
        if (!Create(error))
            return false;
        // Taken after Create, which may move the list's contents. The fresh instance gets neither
        // --set nor --edit values, so what it has in common with the first one comes from the
        // state.
        auto& restored = *mInstances.back();
        const juce::MemoryBlock before = SettledComponentState(restored);
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        out << "state.componentIdentical: " << YesNo(AwaitAppliedState(restored, before, componentState) == componentState)
            << '\n';

        juce::AudioBuffer<float> reference;
        juce::AudioBuffer<float> output;
        // Both hear mInput without ramps or events, as automation would cover up values the state
        // failed to restore. Each render prepares its plug-in anew, though the first instance has
        // played before and the restored one has not.
        if (!Render(*mInstances[0], mInput, mOptions.block, {}, reference, error, !mEditors.empty()) ||
            !Render(restored, mInput, mOptions.block, {}, output, error, !mEditors.empty()))
            return false;
        out << "state.outputIdentical: " << YesNo(Identical(reference, output)) << '\n';
        return true;
    }

    juce::AudioPluginFormat& Format()
    {
        // The cast gives both branches one type; the two format classes share only their base, and
        // the expression would not compile without it.
        return mVst2 ? static_cast<juce::AudioPluginFormat&>(mVst2Format) : mVst3Format;
    }

    const Options& mOptions;
    const int mNumber;
    const bool mFirst;
    // Worked out from mOptions, which is declared above it and so is already set when this
    // initialiser runs.
    const bool mVst2 = IsVst2Module(mOptions.bundle);
    // Both formats are declared before mInstances and so outlive the instances they created, as
    // members go in reverse order.
    juce::VST3PluginFormat mVst3Format;
    juce::VSTPluginFormat mVst2Format;
    juce::PluginDescription mDescription;
    // Loaded by RenderAll and used again by CheckState and for the silence before a screenshot.
    Input mInput;
    std::vector<Instance> mInstances;
    // Each instance's state once it settled after creation.
    std::vector<juce::MemoryBlock> mCreatedStates;
    // When the plug-in last came to rest after creation or a loaded state, on JUCE's millisecond
    // counter.
    juce::uint32 mStateSettledAt = 0;
    // The three seconds that RunActions has to wait out, with half a second to spare.
    static constexpr int kUndoQuietMs = 3500;
    // The editor side, gone before the instances.
    std::unique_ptr<XSession> mX;
    // The order of these three counts: the windows use the session and go first, the log follows,
    // and the session closes last.
    std::unique_ptr<EditLog> mEditLog;
    std::vector<std::unique_ptr<EditorWindow>> mEditors;
};

// Runs the cycles one after another and stops at the first that fails. A module that stays loaded
// after its cycle is reported but does not change the exit status.
int Run(const Options& options)
{
    if (!options.locale.empty())
    {
        // Set after the options were parsed and before any plug-in code is loaded, for the whole
        // process, so the plug-in finds it in place from its first call.
        if (!std::setlocale(LC_ALL, options.locale.c_str()))
        {
            std::cerr << "velquin-host: the locale " << options.locale
                      << " is not installed (scripts/install-deps.sh generates de_DE.UTF-8)\n";
            return 1;
        }
        ReportOut() << "host.locale: " << options.locale << '\n'
                    << "host.decimalPoint: " << std::localeconv()->decimal_point << '\n';
    }
    // Worked out once, before loading, so the check after each cycle asks about the same file.
    const std::string binary = ModuleBinaryPath(options.bundle);
    for (int number = 1; number <= options.cycles; ++number)
    {
        std::string error;
        bool ok = false;
        {
            // JUCE keeps a module open until its last initialiser goes; a scope per cycle lets it go.
            juce::ScopedJuceInitialiser_GUI juce;
            // The desktop before the plug-in's threads run: making it may fork a settings process, and a child
            // forked while another thread allocates can hang for good in a sanitizer's allocator.
            if (UsesEditor(options))
                juce::Desktop::getInstance();
            // The cycle is a temporary and is gone at the end of this line, with its instances and
            // windows, while JUCE's message thread still exists. The initialiser follows at the
            // end of the scope, and only then can the test for unloading below mean anything.
            ok = Cycle(options, number).Run(ReportOut(), error);
        }
        if (!ok)
        {
            // The report goes out before the message on stderr, so the two appear in the order
            // they arose when both go to the same place.
            ReportOut().flush();
            std::cerr << "velquin-host: " << error << '\n';
            return 1;
        }
        ReportOut() << "cycle[" << number << "].unloaded: " << YesNo(!IsModuleLoaded(binary)) << '\n';
    }
    return 0;
}

} // namespace
} // namespace Tools
} // namespace Velquin

int main(int argc, char** argv)
{
    Velquin::Tools::Options options;
    const int status = Velquin::Tools::ParseOptions(argc, argv, options);
    // Negative stands for help printed, a success with nothing left to do; a bad command line
    // comes back as 2 and is passed on.
    if (status != 0)
        return status < 0 ? 0 : status;
    return Velquin::Tools::Run(options);
}
