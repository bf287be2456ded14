#pragma once
// Process-wide services created on first use under a mutex.
// Thread: any. Instance() is lock-free once the service exists.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

template <typename T>
class CSingleton
{
public:
    virtual ~CSingleton() = default;

    static T& Instance()
    {
        // Double-checked creation: the acquire load pairs with the release store below so
        // that a thread seeing the pointer also sees the fully constructed object.
        T* p = sInstance.load(std::memory_order_acquire);
        if (p)
            return *p;
        std::lock_guard<std::mutex> lock(sMutex);
        p = sInstance.load(std::memory_order_relaxed);
        if (!p)
        {
            p = new T(); // a throwing constructor leaves the slot empty for a later try
            sInstance.store(p, std::memory_order_release);
            sHolder.owned.reset(p);
        }
        return *p;
    }

    static bool Exists() { return sInstance.load(std::memory_order_acquire) != nullptr; }

    static void Destroy()
    {
        if (!sInstance.load(std::memory_order_acquire))
            return;
        std::unique_ptr<T> doomed;
        {
            std::lock_guard<std::mutex> lock(sMutex);
            sInstance.store(nullptr, std::memory_order_release);
            doomed.reset(static_cast<T*>(sHolder.owned.release()));
        }
    }

protected:
    CSingleton() = default;
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

    static std::mutex& InstanceMutex() { return sMutex; }

private:
    // Deletes a remaining instance at module unload.
    struct Holder
    {
        std::unique_ptr<CSingleton> owned;
        ~Holder() { sInstance.store(nullptr, std::memory_order_release); }
    };
    static inline std::mutex sMutex;
    static inline std::atomic<T*> sInstance{nullptr};
    static inline Holder sHolder;
};

template <typename T>
class CRefCountedSingleton : public CSingleton<T>
{
public:
    // Holds one reference for its whole life.
    class Ref
    {
    public:
        Ref() { Acquire(); }
        virtual ~Ref() { Release(); }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        T& operator*() const { return CSingleton<T>::Instance(); }
        T* operator->() const { return &CSingleton<T>::Instance(); }
    };

    // Takes its reference on first use only.
    class DeferredRef
    {
    public:
        DeferredRef() = default;
        virtual ~DeferredRef()
        {
            if (mAcquired)
                Release();
        }
        DeferredRef(const DeferredRef&) = delete;
        DeferredRef& operator=(const DeferredRef&) = delete;
        T& Get()
        {
            if (!mAcquired)
            {
                Acquire();
                mAcquired = true;
            }
            return CSingleton<T>::Instance();
        }
        T& operator*() { return Get(); }
        T* operator->() { return &Get(); }
        bool IsAcquired() const { return mAcquired; }

    private:
        bool mAcquired = false;
    };

    static std::int64_t RefCount()
    {
        std::lock_guard<std::mutex> lock(sRefMutex);
        return sRefCount;
    }

private:
    // Lock order: the reference mutex first, then the instance mutex (inside Instance/Destroy).
    static void Acquire()
    {
        std::lock_guard<std::mutex> lock(sRefMutex);
        if (sRefCount++ == 0)
            CSingleton<T>::Instance();
    }
    static void Release()
    {
        std::lock_guard<std::mutex> lock(sRefMutex);
        if (--sRefCount == 0)
            CSingleton<T>::Destroy();
    }

    static inline std::mutex sRefMutex;
    static inline std::int64_t sRefCount = 0;
};
