#pragma once
// Named signals and named slots of eleven fixed signatures, connected by name. A `Signals` registers
// Boost.Signals2 signals that its owner keeps; a `Slots` registers function objects; a `SignalConnector`
// checks, makes and breaks one connection between them and reports every refusal in the log.
// A connection lives no longer than its destination: each connected slot tracks the `Slots` it came from,
// so a slot of a destroyed destination never runs.
// Thread: message (Boost.Signals2 locks each signal's own mutex while it connects and emits).
#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

enum SignalType : std::int32_t
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_float = 3,
    e_void_string = 4,
    e_void_string_string = 5,
    e_void_string_int = 6,
    e_void_string_int_int = 7,
    e_void_double = 8,
    e_void_double_double = 9,
    e_void_double_int = 10,
};

// The printed names, indexed by SignalType.
extern const char* const kSignalTypeNames[11];

template <typename Sig>
struct SignalTypeOf;
template <> struct SignalTypeOf<void()> { static constexpr SignalType value = e_void_void; };
template <> struct SignalTypeOf<void(int)> { static constexpr SignalType value = e_void_int; };
template <> struct SignalTypeOf<void(int, int)> { static constexpr SignalType value = e_void_int_int; };
template <> struct SignalTypeOf<void(int, float)> { static constexpr SignalType value = e_void_int_float; };
template <> struct SignalTypeOf<void(const std::string&)> { static constexpr SignalType value = e_void_string; };
template <> struct SignalTypeOf<void(const std::string&, const std::string&)>
{
    static constexpr SignalType value = e_void_string_string;
};
template <> struct SignalTypeOf<void(const std::string&, int)> { static constexpr SignalType value = e_void_string_int; };
template <> struct SignalTypeOf<void(const std::string&, int, int)>
{
    static constexpr SignalType value = e_void_string_int_int;
};
template <> struct SignalTypeOf<void(double)> { static constexpr SignalType value = e_void_double; };
template <> struct SignalTypeOf<void(double, double)> { static constexpr SignalType value = e_void_double_double; };
template <> struct SignalTypeOf<void(double, int)> { static constexpr SignalType value = e_void_double_int; };

// One registered name: for a signal the box holds a non-owning boost::signals2::signal<Sig>*, for a slot a
// copy of a std::function<Sig>.
struct SignalSlotEntry
{
    std::string name;
    SignalType type = e_void_void;
    boost::any value;
};

class Signals;
class Slots;

// (slot name, destination, signal name, source): two connections are the same when all four are equal.
using ConnectionKey = std::tuple<std::string, const Slots*, std::string, const Signals*>;

class Signals
{
public:
    Signals() = default;
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;
    // Discards the connection record; the signals themselves belong to their owners.
    virtual ~Signals();

    // Creates and registers a built-in signal on first request; the default has none.
    virtual bool CreateSignal(const std::string& name);

    // Keeps the first registration of a name (a second one is logged and ignored).
    template <typename Sig>
    void RegisterSignal(const std::string& name, boost::signals2::signal<Sig>* signal)
    {
        Register(SignalSlotEntry{name, SignalTypeOf<Sig>::value, boost::any(signal)});
    }

    // Copies the entry out, creating a built-in signal first when needed.
    bool GetSignal(const std::string& name, SignalSlotEntry& entry);

private:
    friend class SignalConnector;
    void Register(SignalSlotEntry entry);

    std::unordered_map<std::string, SignalSlotEntry> mSignals;
    std::map<ConnectionKey, boost::signals2::connection> mConnections;
};

class Slots
{
public:
    Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    // Every slot connected from here expires with the object.
    virtual ~Slots();

    virtual bool CreateSlot(const std::string& name);

    template <typename Sig>
    void RegisterSlot(const std::string& name, std::function<Sig> function)
    {
        Register(SignalSlotEntry{name, SignalTypeOf<Sig>::value, boost::any(std::move(function))});
    }

    bool GetSlot(const std::string& name, SignalSlotEntry& entry);

private:
    friend class SignalConnector;
    void Register(SignalSlotEntry entry);

    std::unordered_map<std::string, SignalSlotEntry> mSlots;
    // Tracked by every connection to one of these slots.
    std::shared_ptr<int> mLifetime;
};

// An object through which something other than a component supplies the component's signals and slots.
class IRegisterSignalSlotListener
{
public:
    virtual ~IRegisterSignalSlotListener() = default;
    virtual bool CreateSignal(Signals* component, const std::string& name) = 0;
    virtual bool CreateSlot(Slots* component, const std::string& name) = 0;
};

// A component that asks a supplier for the signal and slot names it does not build itself; the binding
// makes itself that supplier. The binding finds it from the component it is given, which must be fully
// built by then (a base of the widget that comes before the binding, as the smart component does).
class ISignalSlotSupplierHost
{
public:
    virtual ~ISignalSlotSupplierHost() = default;
    virtual void SetSignalSlotListener(IRegisterSignalSlotListener* listener) = 0;
};

class SignalConnector
{
public:
    SignalConnector(Signals* source, Slots* destination) : mSource(source), mDestination(destination) {}
    virtual ~SignalConnector() = default;

    bool CheckConnection(const std::string& signalName, const std::string& slotName, SignalSlotEntry& signal,
                         SignalSlotEntry& slot);
    bool Connect(const std::string& signalName, const std::string& slotName);
    bool Disconnect(const std::string& signalName, const std::string& slotName);
    // Cuts every connection from `source` to `destination`; the number cut.
    static std::size_t DisconnectAll(Signals& source, const Slots* destination);

private:
    template <typename Sig>
    bool ConnectTyped(const SignalSlotEntry& signal, const SignalSlotEntry& slot);
    ConnectionKey Key(const std::string& signalName, const std::string& slotName) const;

    Signals* mSource;
    Slots* mDestination;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
