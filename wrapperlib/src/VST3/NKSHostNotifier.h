#pragma once
// The VST2 entry's way to a host that supports the NKS vendor notifications: it sends vendor-specific
// requests (host opcode 35) with the tag "KI" and a property number, and answers whether the host took
// them. One per VST2 wrapper, a member of it; the controller holds a pointer that the wrapper clears
// before it terminates the controller.
// Thread: whatever thread the caller runs on (the host's calls, the message thread).
#include <cstdint>

struct AEffect;

namespace Velquin {

// The host capability an NKS host answers positively.
extern const char* const kNksHostCapability; // "NIMKPIVendorSpecificCallbacks"

// Vendor-specific request index: a two-letter tag in the upper 16 bits, a property in the lower 16.
constexpr std::int32_t kNksTagRead = 0x4E49;     // "NI": read a property
constexpr std::int32_t kNksTagDescribe = 0x4E69; // "Ni": describe a property
constexpr std::int32_t kNksTagWrite = 0x6E69;    // "ni": write a property
constexpr std::int32_t kNksTagNotify = 0x4B49;   // "KI": notifications to the host
constexpr std::int32_t NksRequest(std::int32_t tag, std::int32_t property)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(tag) << 16) | (static_cast<std::uint32_t>(property) & 0xFFFF));
}

class NKSHostNotifier
{
public:
    // The host callback type of fst (audioMasterCallback), without its header.
    using HostCallback = long (*)(AEffect*, int, int, long, void*, float);

    virtual ~NKSHostNotifier() = default;

    void Attach(AEffect* effect, HostCallback host)
    {
        mEffect = effect;
        mHost = host;
    }
    AEffect* GetEffect() const { return mEffect; }
    HostCallback GetHost() const { return mHost; }

    // Notification 20: the colour code of a key (0 to 127).
    virtual bool SetKeyColour(std::uint8_t key, std::uint8_t colour);
    // Notification 19: whether a key is pressed.
    virtual bool SetKeyState(std::uint8_t key, bool pressed);
    // Notification 22 with one byte.
    virtual bool SetProperty22(std::uint8_t value);
    // Sends one notification; false when the host does not support NKS or did not answer 1.
    virtual bool Notify(std::int32_t property, void* payload, std::int32_t size);

    // The NKS host test: an effect with a host callback whose capability answer is above 0.
    bool IsNksHost() const;
    // The host's answer to the NKS capability query (0 without a host).
    long QueryNksCapability() const;

private:
    AEffect* mEffect = nullptr;
    HostCallback mHost = nullptr;
};

} // namespace Velquin
