/*
 * Connects signals and slots by name when their signatures are known only at run time. Connect
 * fetches a copy of both entries, which may create them on request, compares their type tags, and
 * switches on the tag to reach the template that unboxes the typed values. The connection is
 * recorded in the source under both names and both objects, and Disconnect and DisconnectAll work
 * from that record. Refusals are logged and answered with false, not thrown.
 */
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include "basictools/Log.h"

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

const char* const kInternal = "internal";
const char* const kDescription = "description";

// Separate failures let the callers log an unknown name as a warning and a creation that broke its
// promise as an error.
enum class Lookup
{
    Found,
    NotCreated,    // nothing created it on request
    NotRegistered, // its creation claimed success but registered nothing
};

// Registry lookup with creation on demand, shared by signals and slots.
template <typename Create>
Lookup LookUp(std::unordered_map<std::string, SignalSlotEntry>& registry, const std::string& name,
              SignalSlotEntry& entry, Create&& create)
{
    auto found = registry.find(name);
    if (found == registry.end())
    {
        // Creation has to register the name as a side effect; its result is only a claim, so the
        // registry is searched again.
        if (!create())
            return Lookup::NotCreated;
        found = registry.find(name);
        if (found == registry.end())
            return Lookup::NotRegistered;
    }
    // Written on success only. Copying the box copies a signal's pointer, but a slot's whole
    // function object.
    entry = found->second;
    return Lookup::Found;
}

// Keeps the first registration of a name.
void Insert(std::unordered_map<std::string, SignalSlotEntry>& registry, SignalSlotEntry entry, const char* tag,
            const char* kind)
{
    if (registry.count(entry.name))
    {
        VLOG(kInternal, CLog::kWarning, "[", tag, "] ", kind, " is registered for the second time : ", entry.name);
        return;
    }
    // The key gets its own copy, so it doesn't depend on the entry that is moved in the next
    // statement.
    const std::string name = entry.name;
    registry.emplace(name, std::move(entry));
}

// The enum can hold any int32, so this guards the index into kSignalTypeNames. It relies on the
// values running from 0 to 10 without gaps.
bool ValidType(SignalType type)
{
    return type >= e_void_void && type <= e_void_double_int;
}

} // namespace

// The order must follow SignalType: index 6 is "e_void_string_int". A new type also needs a
// SignalTypeOf specialisation, a case in Connect and a new upper bound in ValidType.
const char* const kSignalTypeNames[11] = {
    "e_void_void",   "e_void_int",           "e_void_int_int",    "e_void_int_float",
    "e_void_string", "e_void_string_string", "e_void_string_int", "e_void_string_int_int",
    "e_void_double", "e_void_double_double", "e_void_double_int",
};

// ---- Signals ----

Signals::~Signals() = default;

// An override must register the signal before it returns true, otherwise GetSignal logs an error
// and fails.
bool Signals::CreateSignal(const std::string&)
{
    return false;
}

void Signals::Register(SignalSlotEntry entry)
{
    Insert(mSignals, std::move(entry), "RegisterSignal", "signal");
}

bool Signals::GetSignal(const std::string& name, SignalSlotEntry& entry)
{
    switch (LookUp(mSignals, name, entry, [&] { return CreateSignal(name); }))
    {
    case Lookup::Found: return true;
    case Lookup::NotCreated: VLOG(kInternal, CLog::kWarning, "this signal has not been created: ", name); break;
    case Lookup::NotRegistered:
        VLOG(kInternal, CLog::kError, "SHOULD NEVER HAPPEN - this signal is not registered: ", name);
        break;
    }
    return false;
}

// ---- Slots ----

Slots::Slots() : mLifetime(std::make_shared<int>(0)) {}

Slots::~Slots() = default;

// Same contract as CreateSignal: register first, then return true.
bool Slots::CreateSlot(const std::string&)
{
    return false;
}

void Slots::Register(SignalSlotEntry entry)
{
    Insert(mSlots, std::move(entry), "RegisterSlot", "slot");
}

bool Slots::GetSlot(const std::string& name, SignalSlotEntry& entry)
{
    switch (LookUp(mSlots, name, entry, [&] { return CreateSlot(name); }))
    {
    case Lookup::Found: return true;
    case Lookup::NotCreated: VLOG(kInternal, CLog::kWarning, "this slot has not been created: ", name); break;
    case Lookup::NotRegistered:
        VLOG(kInternal, CLog::kError, "SHOULD NEVER HAPPEN - this slot is not registered: ", name);
        break;
    }
    return false;
}

// ---- SignalConnector ----

ConnectionKey SignalConnector::Key(const std::string& signalName, const std::string& slotName) const
{
    return ConnectionKey(slotName, mDestination, signalName, mSource);
}

bool SignalConnector::CheckConnection(const std::string& signalName, const std::string& slotName,
                                      SignalSlotEntry& signal, SignalSlotEntry& slot)
{
    // Both lookups may create entries, so even a refused check can leave new names registered. The
    // slot isn't asked for when the signal is missing.
    if (!mSource->GetSignal(signalName, signal))
    {
        VLOG(kDescription, CLog::kError, "The signal ", signalName, " does not exist in this component");
        return false;
    }
    if (!mDestination->GetSlot(slotName, slot))
    {
        VLOG(kDescription, CLog::kError, "The slot ", slotName, " does not exist in this component");
        return false;
    }
    if (signal.type == slot.type)
        return true;
    VLOG(kDescription, CLog::kError, "The signal type ",
         ValidType(signal.type) ? kSignalTypeNames[signal.type] : "?", " is not compatible with the slot type ",
         ValidType(slot.type) ? kSignalTypeNames[slot.type] : "?");
    return false;
}

template <typename Sig>
bool SignalConnector::ConnectTyped(const SignalSlotEntry& signal, const SignalSlotEntry& slot)
{
    using Signal = boost::signals2::signal<Sig>;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing; the second
    // test catches a null signal that was registered.
    Signal* const* target = boost::any_cast<Signal*>(&signal.value);
    if (!target || !*target)
    {
        VLOG(kInternal, CLog::kError, "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
        return false;
    }
    // Points into the caller's entry. An empty function is refused here, since calling it would
    // throw when the signal fires.
    const std::function<Sig>* function = boost::any_cast<std::function<Sig>>(&slot.value);
    if (!function || !*function)
    {
        VLOG(kInternal, CLog::kError, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
        return false;
    }
    // Entries are stored under their own names, so this equals the key Disconnect builds from the
    // requested names.
    const ConnectionKey key = Key(signal.name, slot.name);
    const auto existing = mSource->mConnections.find(key);
    // A connection whose destination died has expired: it no longer counts.
    if (existing != mSource->mConnections.end() && existing->second.connected())
    {
        VLOG(kInternal, CLog::kError, "[SignalConnector::Connect] connection already exists ", signal.name);
        return false;
    }
    // Copies the function, so the connection outlives the local entries in Connect.
    typename Signal::slot_type wrapped(*function);
    // Signals2 locks this weak pointer before it calls the slot, and drops the slot once the
    // destination's mLifetime is gone. The integer's value is never used.
    wrapped.track_foreign(std::weak_ptr<int>(mDestination->mLifetime));
    // Assignment replaces an expired record under the same key; at_back runs the slot after those
    // connected before it.
    mSource->mConnections[key] = (*target)->connect(wrapped, boost::signals2::at_back);
    return true;
}

bool SignalConnector::Connect(const std::string& signalName, const std::string& slotName)
{
    SignalSlotEntry signal;
    SignalSlotEntry slot;
    if (!CheckConnection(signalName, slotName, signal, slot))
        return false;
    // Each case must name the signature that SignalTypeOf maps to its tag, or the any_cast in
    // ConnectTyped fails. A tag outside the enum falls through to the message below.
    switch (signal.type)
    {
    case e_void_void: return ConnectTyped<void()>(signal, slot);
    case e_void_int: return ConnectTyped<void(int)>(signal, slot);
    case e_void_int_int: return ConnectTyped<void(int, int)>(signal, slot);
    case e_void_int_float: return ConnectTyped<void(int, float)>(signal, slot);
    case e_void_string: return ConnectTyped<void(const std::string&)>(signal, slot);
    case e_void_string_string: return ConnectTyped<void(const std::string&, const std::string&)>(signal, slot);
    case e_void_string_int: return ConnectTyped<void(const std::string&, int)>(signal, slot);
    case e_void_string_int_int: return ConnectTyped<void(const std::string&, int, int)>(signal, slot);
    case e_void_double: return ConnectTyped<void(double)>(signal, slot);
    case e_void_double_double: return ConnectTyped<void(double, double)>(signal, slot);
    case e_void_double_int: return ConnectTyped<void(double, int)>(signal, slot);
    }
    VLOG(kDescription, CLog::kError, "This signal type does not exist");
    return false;
}

bool SignalConnector::Disconnect(const std::string& signalName, const std::string& slotName)
{
    SignalSlotEntry signal;
    SignalSlotEntry slot;
    // Both names must still resolve here too, although only the signal's type is used afterwards.
    if (!CheckConnection(signalName, slotName, signal, slot))
        return false;
    if (!ValidType(signal.type))
    {
        VLOG(kDescription, CLog::kError, "This signal type does not exist");
        return false;
    }
    const auto found = mSource->mConnections.find(Key(signalName, slotName));
    if (found == mSource->mConnections.end())
    {
        VLOG(kInternal, CLog::kError, "[SignalConnector::Disconnect] connection does not exist ", signalName);
        return false;
    }
    // Destroying a connection object doesn't cut the link, so erasing alone would leave the slot
    // running with no record of it.
    found->second.disconnect();
    mSource->mConnections.erase(found);
    return true;
}

std::size_t SignalConnector::DisconnectAll(Signals& source, const Slots* destination)
{
    std::size_t cut = 0;
    for (auto it = source.mConnections.begin(); it != source.mConnections.end();)
    {
        // Element 1 of the key is the destination. It is only compared by address, never
        // dereferenced.
        if (std::get<1>(it->first) != destination)
        {
            ++it;
            continue;
        }
        it->second.disconnect();
        // erase returns the next element, so the iterator advances by hand only for records that
        // are kept. With destinations A, B, A and a call for A, two are cut and B stays.
        it = source.mConnections.erase(it);
        // Records whose connection has already expired are counted as well.
        ++cut;
    }
    return cut;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
