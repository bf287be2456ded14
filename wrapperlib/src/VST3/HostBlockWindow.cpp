/*
 * Presents part of a host block as a complete ProcessData without copying audio. Select must run
 * first: it copies the block's descriptor, then redirects its buses, input changes, events and
 * transport to members of this object. Each view remembers the window's start and translates
 * offsets when it is called, fetching points and events from the host's own lists at that moment.
 * A later Select overwrites the same members, so one window has to be finished before the next is
 * selected.
 */
#include "wrapperlib/src/VST3/HostBlockWindow.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace Velquin {
namespace WrapperLib {

using namespace Steinberg;
using namespace Steinberg::Vst;

// --- One parameter queue.

void HostBlockWindow::QueueWindow::Select(IParamValueQueue* source, std::int32_t start, std::int32_t end)
{
    mSource = source;
    mStart = start;
    mFirst = 0;
    mCount = 0;
    const int32 points = source->getPointCount();
    int32 offset = 0;
    Vst::ParamValue value = 0.0;
    // Relies on ascending offsets: the first loop skips points before the window, the second
    // counts those before its end. For points at 0, 100, 4096 and 5000 and the window [4096,
    // 8192), mFirst and mCount both become 2. A failed getPoint ends either scan.
    while (mFirst < points && source->getPoint(mFirst, offset, value) == kResultOk && offset < start)
        ++mFirst;
    while (mFirst + mCount < points && source->getPoint(mFirst + mCount, offset, value) == kResultOk && offset < end)
        ++mCount;
}

ParamID PLUGIN_API HostBlockWindow::QueueWindow::getParameterId()
{
    return mSource->getParameterId();
}

int32 PLUGIN_API HostBlockWindow::QueueWindow::getPointCount()
{
    return mCount;
}

tresult PLUGIN_API HostBlockWindow::QueueWindow::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= mCount)
        return kInvalidArgument;
    // Indexes are relative to mFirst and offsets to mStart, so in the window starting at 4096 a
    // host point at 5000 is read as 904.
    const tresult result = mSource->getPoint(mFirst + index, sampleOffset, value);
    sampleOffset -= mStart;
    return result;
}

tresult PLUGIN_API HostBlockWindow::QueueWindow::addPoint(int32, Vst::ParamValue, int32&)
{
    // The view is read-only; points cannot be added to the host's input queue through it.
    return kResultFalse;
}

// --- The parameter changes.

void HostBlockWindow::ChangesWindow::Select(IParameterChanges* source, std::int32_t start, std::int32_t end)
{
    mCount = 0;
    const int32 queues = source ? std::min<int32>(source->getParameterCount(), kMaxParamQueues) : 0;
    for (int32 i = 0; i < queues; ++i)
    {
        IParamValueQueue* queue = source->getParameterData(i);
        if (!queue)
            continue;
        // The queue is selected into the next free slot, which is kept only if it has points
        // inside the window. Otherwise mCount stays and the next queue reuses the slot, so the
        // kept views are contiguous. mCount never exceeds i, which keeps the index below
        // kMaxParamQueues.
        QueueWindow& window = QueueAt(mCount);
        window.Select(queue, start, end);
        if (window.getPointCount() > 0)
            ++mCount;
    }
}

int32 PLUGIN_API HostBlockWindow::ChangesWindow::getParameterCount()
{
    return mCount;
}

IParamValueQueue* PLUGIN_API HostBlockWindow::ChangesWindow::getParameterData(int32 index)
{
    return index >= 0 && index < mCount ? &QueueAt(index) : nullptr;
}

HostBlockWindow::QueueWindow& HostBlockWindow::ChangesWindow::QueueAt(std::int32_t index)
{
    auto* queues = reinterpret_cast<QueueWindow*>(mQueueBytes);
    // mBuilt is a high-water mark that outlives a Select: slots built for an earlier block are
    // reused, not constructed again. Callers must keep index below kMaxParamQueues, as there is no
    // check here.
    for (; mBuilt <= index; ++mBuilt)
        new (&queues[mBuilt]) QueueWindow();
    return *std::launder(&queues[index]);
}

HostBlockWindow::ChangesWindow::~ChangesWindow()
{
    auto* queues = reinterpret_cast<QueueWindow*>(mQueueBytes);
    // Counts down from mBuilt, not mCount, because slots built for earlier blocks hold live
    // objects too.
    while (mBuilt > 0)
        std::launder(&queues[--mBuilt])->~QueueWindow();
}

IParamValueQueue* PLUGIN_API HostBlockWindow::ChangesWindow::addParameterData(const ParamID&, int32& index)
{
    index = -1;
    return nullptr;
}

// --- Events.

void HostBlockWindow::EventsWindow::SelectInput(IEventList* source, std::int32_t start, std::int32_t end)
{
    mList = source;
    mStart = start;
    mCount = 0;
    const int32 events = source ? source->getEventCount() : 0;
    Event e{};
    // Keeps the positions of matching events, not the events. The whole list is scanned, so events
    // need not be sorted, and the half-open range puts an event at exactly end into the following
    // window. Selection stops once kMaxEvents are held.
    for (int32 i = 0; i < events && mCount < kMaxEvents; ++i)
        if (source->getEvent(i, e) == kResultOk && e.sampleOffset >= start && e.sampleOffset < end)
            mIndex[static_cast<std::size_t>(mCount++)] = i;
}

void HostBlockWindow::EventsWindow::SelectOutput(IEventList* target, std::int32_t start)
{
    mList = target;
    mStart = start;
    // With a count of zero the output view reads as empty, while addEvent still reaches the host's
    // list.
    mCount = 0;
}

int32 PLUGIN_API HostBlockWindow::EventsWindow::getEventCount()
{
    return mCount;
}

tresult PLUGIN_API HostBlockWindow::EventsWindow::getEvent(int32 index, Event& e)
{
    if (!mList || index < 0 || index >= mCount)
        return kInvalidArgument;
    const tresult result = mList->getEvent(mIndex[static_cast<std::size_t>(index)], e);
    e.sampleOffset -= mStart;
    return result;
}

tresult PLUGIN_API HostBlockWindow::EventsWindow::addEvent(Event& e)
{
    if (!mList)
        return kResultFalse;
    // The shift is made on a copy so the caller's event keeps its window offset. In a window
    // starting at 4096, an event at 10 reaches the host at 4106.
    Event moved = e;
    moved.sampleOffset += mStart;
    return mList->addEvent(moved);
}

// --- The block.

HostBlockWindow::HostBlockWindow() = default;

// Anonymous mappings arrive zero-filled and take memory only when touched. The constructor is
// defaulted outside the class, so value-initialising a new object does not zero all of it first,
// which would touch every page.
void* HostBlockWindow::operator new(std::size_t bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return pages;
}

void HostBlockWindow::operator delete(void* object, std::size_t bytes)
{
    // munmap needs the mapping's length, hence the sized form of operator delete.
    if (object)
        munmap(object, bytes);
}

std::int32_t HostBlockWindow::SelectBuses(const AudioBusBuffers* source, std::int32_t count, std::int32_t start,
                                          std::array<AudioBusBuffers, kMaxBuses>& buses,
                                          std::array<std::array<float*, kMaxChannels>, kMaxBuses>& channels)
{
    if (!source)
        return 0;
    const std::int32_t kept = std::min(count, kMaxBuses);
    for (std::int32_t b = 0; b < kept; ++b)
    {
        const AudioBusBuffers& from = source[b];
        AudioBusBuffers& to = buses[static_cast<std::size_t>(b)];
        to = from;
        to.numChannels = std::min(from.numChannels, kMaxChannels);
        if (!from.channelBuffers32)
        {
            // A bus without a channel table keeps its channel count but gets no table, so readers
            // must test the pointer.
            to.channelBuffers32 = nullptr;
            continue;
        }
        auto& table = channels[static_cast<std::size_t>(b)];
        // Only pointers move: the window reads and writes the host's samples in place. A null
        // channel stays null instead of becoming a bogus address at start.
        for (std::int32_t c = 0; c < to.numChannels; ++c)
            table[static_cast<std::size_t>(c)] = from.channelBuffers32[c] ? from.channelBuffers32[c] + start : nullptr;
        to.channelBuffers32 = table.data();
    }
    return kept;
}

void HostBlockWindow::Select(ProcessData& block, std::int32_t start, std::int32_t length, ProcessData& window)
{
    const std::int32_t end = start + length;
    // Copying everything first carries over the fields that are not replaced below, including a
    // null processContext.
    window = block;
    window.numSamples = length;
    window.numInputs = SelectBuses(block.inputs, block.numInputs, start, mInputs, mInputChannels);
    window.inputs = window.numInputs > 0 ? mInputs.data() : nullptr;
    window.numOutputs = SelectBuses(block.outputs, block.numOutputs, start, mOutputs, mOutputChannels);
    window.outputs = window.numOutputs > 0 ? mOutputs.data() : nullptr;

    mChanges.Select(block.inputParameterChanges, start, end);
    // A list the host left out stays null in the window, so the callee sees the same absence as in
    // the full block.
    window.inputParameterChanges = block.inputParameterChanges ? &mChanges : nullptr;
    mInputEvents.SelectInput(block.inputEvents, start, end);
    window.inputEvents = block.inputEvents ? &mInputEvents : nullptr;
    mOutputEvents.SelectOutput(block.outputEvents, start);
    window.outputEvents = block.outputEvents ? &mOutputEvents : nullptr;

    if (block.processContext)
    {
        mContext = *block.processContext;
        mContext.projectTimeSamples += start;
        mContext.continousTimeSamples += start;
        const bool musical = (mContext.state & ProcessContext::kProjectTimeMusicValid) != 0 &&
                             (mContext.state & ProcessContext::kTempoValid) != 0 && mContext.sampleRate > 0.0;
        // Musical time counts quarter notes, so samples become seconds and then beats: 4096
        // samples at 48000 Hz and 120 BPM add 4096 / 48000 * 120 / 60, about 0.171. Without a
        // valid tempo, position or sample rate the host's value is left alone.
        if (musical)
            mContext.projectTimeMusic += static_cast<double>(start) / mContext.sampleRate * mContext.tempo / 60.0;
        window.processContext = &mContext;
    }
}

} // namespace WrapperLib
} // namespace Velquin
