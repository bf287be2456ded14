#include "wrapperlib/src/Params/SharedTexts.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace Velquin {
namespace WrapperLib {

namespace {

struct ListHash
{
    std::size_t operator()(const std::vector<std::string>& texts) const
    {
        std::size_t hash = texts.size();
        for (const std::string& text : texts)
            hash = hash * 31u + std::hash<std::string>()(text);
        return hash;
    }
};

// Node-based sets: an element keeps its address while others are added.
struct Pool
{
    std::mutex mMutex;
    std::unordered_set<std::string> mTexts;
    std::unordered_set<std::vector<std::string>, ListHash> mLists;
};

// Destroyed when the module is unloaded (or at exit): by then every instance has released its parameters,
// and a parameter's destructor never reads its texts. A pool left alive would be reported as a leak once a
// host unloads the module.
Pool& ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

const std::string& KeepText(const std::string& text)
{
    static const std::string empty;
    if (text.empty())
        return empty;
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return *pool.mTexts.insert(text).first;
}

const std::vector<std::string>& KeepTexts(const std::vector<std::string>& texts)
{
    static const std::vector<std::string> empty;
    if (texts.empty())
        return empty;
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mMutex);
    return *pool.mLists.insert(texts).first;
}

} // namespace WrapperLib
} // namespace Velquin
