#pragma once
// The process in a German locale, as a GTK host on a German desktop puts it (setlocale(LC_ALL, "")):
// there the C library reads and writes numbers with a decimal comma. The locale in force before comes
// back when the test ends. scripts/install-deps.sh generates the locale; a machine without it fails the
// test instead of passing it unchecked.
//
//   class PresetLocaleTest : public Velquin::Testing::InGermanLocale {};
//   TEST_F(PresetLocaleTest, ...) { const auto inC = InCLocale([] { return Save(); }); EXPECT_EQ(Save(), inC); }
//
// A fixture of its own keeps a GermanLocale and asserts Enter() in its SetUp.
// Thread: the test's main thread (the locale is process-wide).
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>

namespace Velquin::Testing {

inline constexpr const char* kGermanLocale = "de_DE.UTF-8";

class ScopedLocale
{
public:
    explicit ScopedLocale(const char* name)
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        mPrevious = current ? current : "C";
        mActive = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool Active() const { return mActive; }

private:
    std::string mPrevious;
    bool mActive = false;
};

class GermanLocale
{
public:
    ~GermanLocale() { Leave(); }

    ::testing::AssertionResult Enter()
    {
        Leave();
        const char* current = std::setlocale(LC_ALL, nullptr);
        mPrevious = current ? current : "C";
        if (!std::setlocale(LC_ALL, kGermanLocale))
            return ::testing::AssertionFailure()
                   << "the locale " << kGermanLocale << " is missing on this machine: run scripts/install-deps.sh";
        mEntered = true;
        if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
            return ::testing::AssertionFailure() << kGermanLocale << " writes no decimal comma";
        return ::testing::AssertionSuccess();
    }

    void Leave()
    {
        if (mEntered)
            std::setlocale(LC_ALL, mPrevious.c_str());
        mEntered = false;
    }

    // What `run` gives in the "C" locale, the German one back afterwards.
    template <typename F>
    static auto InCLocale(F&& run)
    {
        ScopedLocale c("C");
        return run();
    }

private:
    std::string mPrevious;
    bool mEntered = false;
};

class InGermanLocale : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mGerman.Enter()); }
    void TearDown() override { mGerman.Leave(); }

    template <typename F>
    static auto InCLocale(F&& run)
    {
        return GermanLocale::InCLocale(std::forward<F>(run));
    }

private:
    GermanLocale mGerman;
};

} // namespace Velquin::Testing
