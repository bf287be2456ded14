/*
 * Stands in for the host side of an effect's audioMasterCallback. Constructing a host makes it the
 * current one, the static Callback routes a call to it, and calls arriving on different threads
 * are appended to one list under a mutex. A test sets the answer members, drives the effect, then
 * reads the records by opcode with Calls() or starts afresh with Clear().
 */
#pragma once
// A VST2 host for tests: answers the version, capability and time queries and records every other call.
// The capability "NIMKPIVendorSpecificCallbacks" gets mNksAnswer; vendor-specific requests (opcode 35) get
// mVendorAnswer and keep their payload; window sizes get mSizeWindowAnswer. One host at a time is current
// (the callback has no user pointer).
#include "platform/vst2/Vst2Interface.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Velquin::Testing {

class Vst2HostDouble
{
public:
    struct Call
    {
        int opcode = 0;
        int index = 0;
        VstIntPtr value = 0;
        float opt = 0.f;
        std::vector<unsigned char> payload;
    };

    Vst2HostDouble() { Current() = this; }
    ~Vst2HostDouble() { Current() = nullptr; }

    static Vst2HostDouble*& Current()
    {
        static Vst2HostDouble* current = nullptr;
        return current;
    }

    static VstIntPtr Callback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        // Before a host is constructed and after it is destroyed, the effect simply gets 0.
        Vst2HostDouble* host = Current();
        if (!host)
            return 0;
        // The version, time and process level queries return ahead of the lock and the list, so
        // Calls() finds nothing for them.
        if (opcode == audioMasterVersion)
            return host->mVersion;
        if (opcode == audioMasterGetTime)
            return host->mTimeValid ? reinterpret_cast<VstIntPtr>(&host->mTime) : 0;
        if (opcode == audioMasterGetCurrentProcessLevel)
            return 0;
        std::lock_guard<std::mutex> lock(host->mMutex);
        Call call{opcode, index, value, opt, {}};
        VstIntPtr answer = 0;
        if (opcode == audioMasterCanDo)
        {
            const std::string capability = ptr ? static_cast<const char*>(ptr) : "";
            call.payload.assign(capability.begin(), capability.end());
            answer = capability == "NIMKPIVendorSpecificCallbacks" ? host->mNksAnswer : 0;
        }
        else if (opcode == audioMasterSizeWindow)
            answer = host->mSizeWindowAnswer;
        else if (opcode == Vst2::kHostVendorSpecific)
        {
            // The bytes are copied because ptr belongs to the caller. A null pointer or a size of
            // 0 leaves the payload empty, but the call is still recorded and answered.
            if (ptr && value > 0)
                call.payload.assign(static_cast<unsigned char*>(ptr), static_cast<unsigned char*>(ptr) + value);
            answer = host->mVendorAnswer;
        }
        host->mCalls.push_back(std::move(call));
        return answer;
    }

    // Returns copies in order of arrival, so a result taken earlier does not grow with later
    // calls.
    std::vector<Call> Calls(int opcode) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<Call> found;
        for (const Call& call : mCalls)
            if (call.opcode == opcode)
                found.push_back(call);
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.clear();
    }

    VstIntPtr mVersion = 2400;
    VstIntPtr mNksAnswer = 0;
    VstIntPtr mVendorAnswer = 1;
    VstIntPtr mSizeWindowAnswer = 1;
    bool mTimeValid = false;
    VstTimeInfo mTime{};

private:
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
};

} // namespace Velquin::Testing
