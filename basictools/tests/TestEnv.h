#pragma once
// A private HOME for one test: a fresh temporary folder with HOME, XDG_DATA_HOME, XDG_DESKTOP_DIR and
// XDG_DOCUMENTS_DIR pointing inside it. Every variable it sets or unsets is restored, and the folder
// removed, when it goes out of scope. Tests never touch the real user's folders: the password database
// gives no home while it lives (SetPasswordHome gives it one), so that a test without HOME has none.
//
//   Velquin::Testing::TestEnv env;
//   env.WriteFile("home/.local/share/Velquin/Product/log.conf", "init debug\n");
//   env.Unset("XDG_DATA_HOME");
//
// Thread: the test's main thread (the environment is process-wide).
#include "basictools/SysPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Velquin::Testing {

class TestEnv
{
public:
    TestEnv()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velquin-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("TestEnv: cannot create a temporary folder");
        mRoot = pattern;
        PasswordHome().clear();
        mSavedLookup = SetPasswordHomeLookup([] { return PasswordHome(); });
        mHome = MakeDir("home");
        mDataHome = MakeDir("home/.local/share");
        mDesktop = MakeDir("home/Desktop");
        mDocuments = MakeDir("home/Documents");
        Set("HOME", mHome);
        Set("XDG_DATA_HOME", mDataHome);
        Set("XDG_DESKTOP_DIR", mDesktop);
        Set("XDG_DOCUMENTS_DIR", mDocuments);
    }

    ~TestEnv()
    {
        SetPasswordHomeLookup(mSavedLookup);
        PasswordHome().clear();
        for (const auto& [name, value] : mSaved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    const std::string& Root() const { return mRoot; }           // the temporary folder
    const std::string& Home() const { return mHome; }           // Root/home
    const std::string& DataHome() const { return mDataHome; }   // Root/home/.local/share
    const std::string& Desktop() const { return mDesktop; }     // Root/home/Desktop
    const std::string& Documents() const { return mDocuments; } // Root/home/Documents

    // Any variable; the value it had before the first change comes back at destruction.
    void Set(const std::string& name, const std::string& value)
    {
        Remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Remember(name);
        unsetenv(name.c_str());
    }

    // What the password database answers as the user's home from now on.
    void SetPasswordHome(const std::string& path) { PasswordHome() = path; }

    // Root + "/" + relative path, created with its parents; answers the full path.
    std::string MakeDir(const std::string& relative) const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(path);
        return path;
    }

    // Writes a file (parents created) and answers its full path.
    std::string WriteFile(const std::string& relative, const std::string& content = std::string()) const
    {
        const std::filesystem::path path = Path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error("TestEnv: cannot write " + path.string());
        return path.string();
    }

    std::string Path(const std::string& relative) const
    {
        return relative.empty() ? mRoot : mRoot + "/" + relative;
    }

private:
    static std::string& PasswordHome()
    {
        static std::string home;
        return home;
    }

    void Remember(const std::string& name)
    {
        if (mSaved.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        mSaved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::string mRoot;
    std::string mHome;
    std::string mDataHome;
    std::string mDesktop;
    std::string mDocuments;
    std::map<std::string, std::optional<std::string>> mSaved;
    PasswordHomeLookup mSavedLookup = nullptr;
};

} // namespace Velquin::Testing
